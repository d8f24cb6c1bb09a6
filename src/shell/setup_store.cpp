#include "shell/setup_store.h"

#include "data/shift_row.h"
#include "data/stored_date.h"
#include "shell/guarded_navigation.h"

#include <QSqlQuery>
#include <QVariant>

namespace divez {

namespace {

std::optional<int> Count(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    if (!db.isValid() || !db.isOpen())
        return std::nullopt;
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return std::nullopt;
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

}  // namespace

SetupCounts ReadSetupCounts(const QSqlDatabase& db)
{
    SetupCounts c;
    c.activeEmployees = ActiveEmployeeQuery(db);
    c.weekdayTemplates = Count(db, QStringLiteral("SELECT COUNT(*) FROM シフト表 WHERE 日付 >= ? AND 日付 <= ?"),
                               {ToStoredDate(WeekdayKeyDate(1)), ToStoredDate(WeekdayKeyDate(7))});
    c.duties = Count(db, QStringLiteral("SELECT COUNT(*) FROM 担当 WHERE 担当ID <> 0"), {});
    c.basicShifts = Count(db, QStringLiteral("SELECT COUNT(*) FROM シフト表 WHERE 日付 = ?"),
                          {ToStoredDate(BasicShiftKeyDate())});
    return c;
}

}  // namespace divez
