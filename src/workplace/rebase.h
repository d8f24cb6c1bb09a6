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
#include <optional>

namespace divez {

class SettingsStore;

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
    // Stages not applied: a stage whose table cannot be read is passed over
    // while the others are applied; any other failure (the file busy, a row
    // that cannot be written, the commit) applies none of them.
    QList<RebaseStage> failedStages;
    QStringList errors;
    // The rewrite and the file's record of its base hour reached the file.
    bool committed = false;
    bool ok() const { return failedStages.isEmpty(); }
};

// Progress of stages 2 to 6: maximum is the stage's row count plus one and
// value the position of the row (from 1); after stage 2 the value goes back
// to 0.
using RebaseProgress = std::function<void(RebaseStage stage, int value, int maximum)>;

// Rewrites every stored start time of the open workplace file for
// `baseHour` (0-12): basic shifts (marker only), attendance, weekday
// templates (cyclic), dated shifts, the schedule book and reservations from
// 2000/01/08 on that have a start time. The weekly rows of the schedule book
// (2000/01/01-07), end times, hours and money are never touched.
//
// All stages and the file's record of the base hour (below) are one
// transaction: a kill or a failure at any point leaves the file wholly as it
// was or wholly on the new hour, and the record always names the hour its
// times follow. A file that records an hour is thus the truth about it; the
// settings follow it at the next open (CompareWithFile below) should the
// program end before it saves them.
RebaseResult RebaseStoredTimes(const QSqlDatabase& db, int baseHour,
                               const RebaseProgress& progress = {});

// Whether the rewrite for `baseHour` would change any stored start (a start
// whose marker does not fit that hour); nothing when a table cannot be read.
// Reads only the distinct start times, so a large workplace answers quickly.
std::optional<bool> RebaseWouldChangeRows(const QSqlDatabase& db, int baseHour);

// ---- The base hour recorded in the file -------------------------------------

// The file's own small table of facts about itself (created by the first
// rewrite; older files lack it), and the key under which it keeps the base
// hour its stored times follow, as decimal text 0-12.
inline const QString kFileFactsTable = QStringLiteral("ファイル情報");
inline const QString kFileFactBaseHour = QStringLiteral("基準時刻");

struct [[nodiscard]] RecordedBaseHour {
    std::optional<int> hour;  // nullopt: the file records none (an older file)
    QString error;            // the record could not be read
    bool ok() const { return error.isEmpty(); }
};

// Reads the record. A missing table, a missing row or a value that is not an
// hour 0-12 reads as no record: such a file is taken as being on the hour of
// the settings, as every file was before the record existed.
RecordedBaseHour ReadRecordedBaseHour(const QSqlDatabase& db);

// What the base-hour settings must become for a file just opened.
struct BaseHourFollowUp {
    bool differs = false;  // the file records another hour than the setting's
    int fileHour = 0;      // the hour its times follow (the setting's when it records none)
    QString axisChoice;    // the choice that goes with fileHour
};

// Compares the file's record with the base hour in force (`settingHour`, and
// the choice text `settingChoice` shown for it). When they differ the file
// is right: the result names its hour and a choice for it (the current
// choice when it already stands for that hour, the default 0-24 axis for
// hour 0, else the entry of the hour).
BaseHourFollowUp CompareWithFile(const RecordedBaseHour& recorded, int settingHour,
                                 const QString& settingChoice);

// Saves a follow-up in the shared settings (StartTime, CmbStartTime, and
// the midnight-date display switched off where the choice does not allow
// it), as the base-hour change itself saves them. False when a key could
// not be written.
bool SaveFollowedBaseHour(SettingsStore& store, const BaseHourFollowUp& followUp);

// The notice shown once when the settings followed the file.
QString BaseHourFollowedMessage(const BaseHourFollowUp& followUp);

}  // namespace divez
