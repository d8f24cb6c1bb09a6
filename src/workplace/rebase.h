#pragma once

// The base hour (the hour at which the business day begins) and the rewrite
// of every stored start time and row date when it changes.
//
// A start whose hour lies before the base hour carries the marker "e" and
// its row is dated with the business day, the calendar day before. The row
// rule needs no knowledge of the previous base hour: drop the marker (one
// day later), then mark again for the new base hour (one day earlier), so
// running it twice with the same base hour changes nothing the second time.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace divez {

// The time-axis entries and their base hours are in axis_choice.h.

// How a stage moves the date of a row whose marker changes.
enum class DateMove {
    None,           // basic shifts: the marker only
    Linear,         // one calendar day
    WeekdayCyclic,  // within the seven weekday key dates, Sunday <-> Monday
};

struct RebasedRow {
    QString start;
    QDate date;
    bool changed = false;
};

// The row rule. A start that is not a stored time ('hh:mm' or 'ehh:mm'), or
// a date that cannot move, leaves the row as it is.
RebasedRow RebaseRow(const QString& start, const QDate& date, int baseHour, DateMove move);

// The six stages, in the order they run.
enum class RebaseStage {
    BasicShifts = 1,
    Attendance,
    WeekdayTemplates,
    DatedShifts,
    ScheduleBook,
    Reservations,
};

struct [[nodiscard]] RebaseResult {
    int rowsChanged = 0;
    QList<RebaseStage> failedStages;  // skipped stages (e.g. a table missing, file busy)
    QStringList errors;
    bool ok() const { return failedStages.isEmpty(); }
};

// Progress of stages 2 to 6: maximum is the stage's row count plus one and
// value the position of the row (from 1); after stage 2 the value goes back
// to 0.
using RebaseProgress = std::function<void(RebaseStage stage, int value, int maximum)>;

// Rewrites every stored start time of the open workplace file for
// `baseHour` (0-12): basic shifts (marker only), attendance, weekday
// templates (cyclic), dated shifts, the schedule book (its weekly entries
// cyclic within their week) and reservations from 2000/01/08 on that have a
// start time. End times, hours and money are
// never touched. Each stage is one transaction; a stage that fails is
// rolled back and skipped, the others go on (running again completes it).
RebaseResult RebaseStoredTimes(const QSqlDatabase& db, int baseHour,
                               const RebaseProgress& progress = {});

}  // namespace divez
