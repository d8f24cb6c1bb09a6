#pragma once
// The schedule book's rows (予定表): ordinary entries on real dates, weekly
// entries on the seven weekly dates 2000/01/01 (Saturday) … 2000/01/07
// (Friday), and birthday entries. Every statement binds its values; every
// change of more than one row runs in one transaction.

#include "data/result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace divez {

struct ScheduleEntryRow {
    qint64 id = 0;
    QDate date;
    std::optional<QString> start;    // 'hh:mm' or 'ehh:mm'; may be an empty text
    std::optional<QString> end;      // 'hh:mm'; may be an empty text
    std::optional<QString> content;  // no text: a blank entry
    bool IsBlank() const { return !content || content->isEmpty(); }
    bool operator==(const ScheduleEntryRow&) const = default;
};

// Entries dated from..to, in the book's order (date, start, end, key).
Result<QList<ScheduleEntryRow>> LoadBookEntriesOfPeriod(const QSqlDatabase& db, const QDate& from, const QDate& to);
// Every weekly entry, Saturday's first.
Result<QList<ScheduleEntryRow>> LoadWeeklyEntries(const QSqlDatabase& db);

// Adds an entry with the next free key and gives the key back.
Result<qint64> AddScheduleEntry(const QSqlDatabase& db, const ScheduleEntryRow& entry);
// Writes every column of the entry with its key.
DbResult UpdateScheduleEntry(const QSqlDatabase& db, const ScheduleEntryRow& entry);
DbResult DeleteScheduleEntry(const QSqlDatabase& db, qint64 id);
// Deletes every entry dated from..to; gives back how many went.
Result<int> DeleteScheduleEntriesOfPeriod(const QSqlDatabase& db, const QDate& from, const QDate& to);
// Deletes the blank entries among `ids` (all or none).
Result<int> PurgeBlankScheduleEntries(const QSqlDatabase& db, const QList<qint64>& ids);
// Deletes the blank entries of one date (a weekday's weekly entries).
Result<int> PurgeBlankEntriesOfDate(const QSqlDatabase& db, const QDate& date);
// Turns start times and contents that hold only a NUL character into empty
// texts (such texts came from an older program's grid).
Result<int> ClearNulTexts(const QSqlDatabase& db);

// The birthday command: every employed person's birthday in from..to, one
// entry per birthday in each year of the period. A birthday already entered
// with the same text on the same day is not added again.
struct BirthdayRun {
    int found = 0;  // birthdays in the period
    int added = 0;  // of these, newly entered
};
Result<BirthdayRun> AddBirthdayEntries(const QSqlDatabase& db, const QDate& from, const QDate& to);

}  // namespace divez
