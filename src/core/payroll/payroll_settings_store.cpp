/*
 * Reads and writes the stored payroll settings in the first row of 給料支払者. Both directions pick
 * that row by the lowest StoredOrderColumn, reading through ORDER BY with LIMIT 1 and saving
 * through MIN, so an edit lands in the row that was read. Saving checks the name, updates inside a
 * write transaction and then reloads the caller's rules.
 */
#include "core/payroll/payroll_settings_store.h"

#include "data/database.h"
#include "data/storage_failure.h"
#include "data/workplace_kind.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace divez {

DbResult ReadPayrollSettings(const QSqlDatabase& db, PayrollSettingsEdit& s, bool& found)
{
    found = false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 会社名, 税率, 残業手当, 深夜手当1, 深夜手当2, 早朝手当1, 早朝手当2 "
                               "FROM 給料支払者 ORDER BY %1 LIMIT 1")
                    .arg(StoredOrderColumn(db))))
        return DbResult::Fail(StorageFailureText(q));
    // An empty table is a success: found stays false and s keeps the caller's values.
    if (!q.next())
        return DbResult::Ok();
    found = true;
    s.companyName = q.value(0).toString();
    s.taxRate = q.value(1).toDouble();
    s.overtimeThreshold = q.value(2).toString();
    s.nightStart = q.value(3).toString();
    s.nightEnd = q.value(4).toString();
    s.earlyStart = q.value(5).toString();
    s.earlyEnd = q.value(6).toString();
    return DbResult::Ok();
}

DbResult SavePayrollSettings(const QSqlDatabase& db, const PayrollSettingsEdit& s, PayrollRules& rules)
{
    if (s.companyName.isEmpty())
        return DbResult::Fail(QStringLiteral("給料支払者（事業所名）が入力されていません。"));
    WriteTransaction transaction(db);
    if (!transaction.Started())
        return DbResult::Fail(transaction.Error());
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM 給料支払者")) || !count.next())
        return DbResult::Fail(StorageFailureText(count));
    // A file without the row (never the template's) gets it here, so the
    // rules the user confirmed are really stored.
    if (count.value(0).toInt() == 0) {
        // The row gets just the name here, leaving the remaining columns to their table defaults;
        // the UPDATE below then finds a row and fills the edited columns.
        if (DbResult r = Exec(db, QStringLiteral("INSERT INTO 給料支払者 (会社名) VALUES (?)"), {s.companyName}); !r)
            return r;
    }
    if (DbResult r = Exec(db,
                          QStringLiteral("UPDATE 給料支払者 SET 会社名 = ?, 税率 = ?, 残業手当 = ?, 深夜手当1 = ?, "
                                         "深夜手当2 = ?, 早朝手当1 = ?, 早朝手当2 = ? "
                                         "WHERE %1 = (SELECT MIN(%1) FROM 給料支払者)")
                              .arg(StoredOrderColumn(db)),
                          {s.companyName, s.taxRate, s.overtimeThreshold, s.nightStart, s.nightEnd, s.earlyStart,
                           s.earlyEnd});
        !r)
        return r;
    if (DbResult r = transaction.Commit(); !r)
        return r;
    // Loading after the commit derives the rules from the stored values. A failure here is
    // returned although the edit is already stored.
    return LoadPayrollRules(db, rules);
}

}  // namespace divez
