/*
 * Runs four count queries against the workplace database for the setup wizard and collects them in
 * one struct. A query that fails leaves only its own count absent, so the others are still read,
 * and all of them share one failure text.
 */
#include "shell/setup_store.h"

#include "data/active_employees.h"
#include "data/shift_row.h"
#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "shell/guarded_navigation.h"

#include <QSqlQuery>
#include <QVariant>

namespace divez {

namespace {

std::optional<int> Count(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* failure)
{
    if (!db.isValid() || !db.isOpen())
        return std::nullopt;
    QSqlQuery q(db);
    bool ran = q.prepare(sql);
    if (ran) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ran = q.exec() && q.next();
    }
    // A COUNT(*) query gives one row, so having no row to step to is treated as a failure too.
    if (!ran) {
        // The text is shared by all counts; an earlier failure is kept and later ones do not
        // overwrite it.
        if (failure->isEmpty())
            *failure = StorageFailureText(q, QStringLiteral("登録件数の読み込み"));
        return std::nullopt;
    }
    return q.value(0).toInt();
}

}  // namespace

SetupCounts ReadSetupCounts(const QSqlDatabase& db)
{
    SetupCounts c;
    if (db.isValid() && db.isOpen()) {
        if (const Result<int> active = CountActiveEmployees(db))
            c.activeEmployees = *active;
        else
            c.failure = active.error;
    }
    // Both ends belong to the range: key dates 1 to 7.
    c.weekdayTemplates = Count(db, QStringLiteral("SELECT COUNT(*) FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?"),
                               {ToStoredDate(WeekdayKeyDate(1)), ToStoredDate(WeekdayKeyDate(7))}, &c.failure);
    c.duties = Count(db, QStringLiteral("SELECT COUNT(*) FROM 担当 WHERE 担当ID <> 0"), {}, &c.failure);
    c.basicShifts = Count(db, QStringLiteral("SELECT COUNT(*) FROM シフト表 WHERE 日付 = ?"),
                          {ToStoredDate(BasicShiftKeyDate())}, &c.failure);
    return c;
}

}  // namespace divez
