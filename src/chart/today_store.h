#pragma once
// What today's timeline reads: one day's shifts and schedule entries. Used by
// the main window's panel and by the viewer program; it only reads.

#include "data/database.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

struct TodayShift {
    QString start;
    QString end;
    std::optional<QString> name;  // absent for an unassigned shift
    int nameId = 0;
};

// Today's shifts in business-day order (start, end, 氏名ID); dutyId 0 means
// every duty.
DbResult LoadTodayShifts(const QSqlDatabase& db, const QDate& date, int dutyId, QList<TodayShift>* out);

struct ScheduleEntry {
    std::optional<QString> start;
    QString content;
};
DbResult LoadScheduleEntries(const QSqlDatabase& db, const QDate& date, QList<ScheduleEntry>* out);

}  // namespace divez
