#pragma once
// The reservation book's rows (予約表): reading a period, adding a row under
// the next key, writing one row, deleting rows by their keys and the sweep
// that runs when the entry dialog closes. Every value is bound; every change
// of more than one row runs in one transaction.

#include "data/result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>

namespace divez {

// The sixteen columns of a reservation in their stored order.
enum class ReservationColumn {
    Id, Date, Start, End, Name, PartyMax, PartyMin, Seat, Content, Staff, Price, Tel, Mobile, Address1,
    Address2, Remarks
};
inline constexpr int kReservationColumns = 16;

// The stored column name of a column ("ID", "日付", "開始時刻" …).
QString ReservationColumnName(ReservationColumn column);

struct ReservationRow {
    qint64 id = 0;
    QDate date;
    // Columns 2 to 15; nothing: no value stored.
    std::array<std::optional<QString>, kReservationColumns> text;

    std::optional<QString>& At(ReservationColumn c) { return text[static_cast<int>(c)]; }
    const std::optional<QString>& At(ReservationColumn c) const { return text[static_cast<int>(c)]; }
    // The stored text, empty when missing.
    QString Text(ReservationColumn c) const;
};

// A value counts as missing when it is null or the single character U+0000;
// the empty text is present.
bool IsMissingValue(const std::optional<QString>& value);

// The rows dated from `from` to `to`, in the book's order: date, start time
// as text, end time as text, key.
Result<QList<ReservationRow>> LoadReservationRows(const QSqlDatabase& db, const QDate& from, const QDate& to);

// One day's reservations as the day lists show them (the daily schedule's
// and the time card's "今日の予約"): three blanks, the start time without
// its after-midnight marker and two blanks when there is a time, then the
// name and "様" when there is a name. In the book's order.
Result<QStringList> ReservationDayLines(const QSqlDatabase& db, const QDate& day);

// One row by its key; nothing when it is gone.
Result<std::optional<ReservationRow>> LoadReservationRow(const QSqlDatabase& db, qint64 id);

// Adds a reservation on `day` under the highest key + 1 (1 in an empty book)
// with an empty party size and every other column unset; gives its key.
Result<qint64> AddReservationRow(const QSqlDatabase& db, const QDate& day);

// Writes columns 1 to 15 of the row with `row.id`; fails when no row has it.
DbResult SaveReservationRow(const QSqlDatabase& db, const ReservationRow& row);

// Deletes exactly the rows with these keys, all or none.
DbResult DeleteReservationRows(const QSqlDatabase& db, const QList<qint64>& ids);

// What closing the entry dialog does to the rows it showed (by key): a
// missing party size becomes the empty text, and with `dropNameless` a row
// without a name (missing or empty) or without a date is deleted. One
// transaction; gives the number of rows deleted.
Result<int> SweepShownReservations(const QSqlDatabase& db, const QList<qint64>& ids, bool dropNameless);

// Start times and names stored as the single character U+0000 become the
// empty text (older files hold them).
DbResult ClearNullCharReservationFields(const QSqlDatabase& db);

}  // namespace divez
