#pragma once

// The rules of the attendance book that need no screen: the rounding of the
// entry's hour and minute boxes, the checks and computation of a hand entry,
// and what finishing the edit of a grid cell does to a row. Nothing here
// reads the database; the store writes what these rules decide.

#include "core/attendance/attendance_row.h"
#include "core/shifts/hour_options.h"
#include "core/shifts/shift_hours.h"

#include <QDate>
#include <QString>

#include <optional>

namespace divez {

struct PayrollRules;

// ---- Messages ----------------------------------------------------------------

QString AttendanceNoEmployeeMessage();        // "従業員氏名が選択されていません。"
QString AttendanceNoTimeMessage();           // "時間が入力されていません。"
QString AttendanceOutsidePeriodQuestion();      // "期間外の日付です。表示期間を変更しますか？"
QString AttendanceBadStartMessage();                // "出勤時刻に誤りがあります。"
QString AttendanceBadEndMessage();                  // "退勤時刻に誤りがあります。"
QString AttendanceBadTimeMessage();       // "時刻に誤りがあります。"
QString AttendanceBadBreakMessage();      // "休憩時間に誤りがあります。"
QString DuplicateAttendanceQuestion();    // "同じ日付の出勤履歴があります。よろしいですか？"
QString AttendanceBreakTooLongMessage();            // "出勤時刻、退勤時刻または休憩時間に誤りがあります。"
QString BadAttendanceDateMessage();       // "日付に誤りがあります。"

// The caption under the list that states the rounding rule in force.
QString AttendanceRoundingCaption(bool graceRounding, const QString& calculationUnitText, int graceMinutes);

// ---- Rounding of the hour and minute boxes ----------------------------------

// An hour and a minute as the entry boxes hold them, as text.
struct AttendanceHourMinute {
    QString hour;
    QString minute;
    bool operator==(const AttendanceHourMinute&) const = default;
};

// While grace rounding is on, moves the start minute to the unit (carrying a
// full hour into the hour as plain digits, 23 becoming 24); a minute in no
// band stays. In every case a one-character hour or minute gets a leading 0.
AttendanceHourMinute RoundAttendanceStart(const AttendanceHourMinute& start, const HourOptions& options);
// The same for the end, with the end bands.
AttendanceHourMinute RoundAttendanceEnd(const AttendanceHourMinute& end, const HourOptions& options);

// ---- Hand entry ---------------------------------------------------------------

// The five small boxes of the entry frame.
struct AttendanceEntryBoxes {
    QString startHour, startMinute, endHour, endMinute, breakMinutes;
    bool operator==(const AttendanceEntryBoxes&) const = default;
};

// The box that gets the focus (and has its text selected) after a refusal.
enum class AttendanceEntryFocus { None, Name, StartHour, StartMinute, EndHour, EndMinute, Break, Date };

struct AttendanceEntryInput {
    QDate pickedDate;
    QString employeeName;            // the name box's text
    std::optional<int> employeeId;   // the chosen employee; none when the name is not one
    AttendanceEntryBoxes boxes;
    bool dateFollowsBaseHour = false;
};

// What a hand entry comes to before anything is asked or stored: a refusal
// with its message, or the row to store. The boxes hold what the entry frame
// shows afterwards: unchanged after a check of the typed text failed, the
// normalised and rounded values once the computation ran (also when the
// computation refused the break).
struct AttendanceEntryPlan {
    bool accepted = false;
    QString message;
    AttendanceEntryFocus focus = AttendanceEntryFocus::None;
    AttendanceEntryBoxes boxes;

    // The row to store when accepted.
    QDate storedDate;  // the business day: the picked date, or the day before
    QString start;     // 'hh:mm' or 'ehh:mm'
    QString end;       // 'hh:mm'
    int breakMinutes = 0;
    ShiftHourColumns hours;
};

// Checks and computes a hand entry, in this order: a chosen employee, both
// hours present, the length of the typed start, end and break, real times
// (digits, minutes 0-59, hours that fold once by 24 into 0-24) and a break of
// 0-999 whole minutes, then empty minutes as 00 and an empty break as 0, the
// rounding of start and end, hours above 24 folded, an end hour below the
// start hour ending on the next day, the hour split and break deduction (a
// break longer than the time worked is refused), the after-midnight marker
// for a start before the base hour, and the business day the row is dated.
AttendanceEntryPlan PlanAttendanceEntry(const AttendanceEntryInput& input, const HourOptions& options,
                                        const PayrollRules& rules);

// ---- Corrections in the grids ---------------------------------------------------

// A typed start or end time made into 'hh:mm': half-width, a typed marker
// dropped, short forms completed (9, 17, 930, 1730, :30, 9:30, empty as
// 00:00), hours from 25 on folded once by 24. Refused (nothing) when the
// hour is above 24, the minutes above 59 or the text is not 'hh:mm'.
std::optional<QString> NormaliseAttendanceTime(const QString& typed);

// A typed break: half-width, empty as 0, else 0-999 whole minutes; nothing
// for anything else.
std::optional<int> ParseAttendanceBreak(const QString& typed);

// What finishing the edit of one cell does.
enum class AttendanceCorrectionAction {
    Discard,        // the row keeps its stored values, nothing is said
    Refuse,         // the row keeps its stored values; `message` is shown
    StoreField,     // the edited field is stored, the hours are not computed
    StoreWithHours, // the edited field and the row's recomputed hours are stored
};

struct AttendanceCorrection {
    AttendanceCorrectionAction action = AttendanceCorrectionAction::Discard;
    QString message;
    AttendanceColumn column = AttendanceColumn::Id;
    QString typed;      // what was typed, to plan the edit again on the row as stored
    QVariant value;     // the edited field's value to store
    QString cellText;   // what the cell shows once stored

    // StoreWithHours: the times and break the hours were computed from,
    // after the rounding (the row keeps its times as corrected).
    QString hoursStart;
    QString hoursEnd;
    int breakMinutes = 0;
    ShiftHourColumns hours;
    // The row as it is once the correction is stored.
    AttendanceRow after;
};

// Decides what an edit of `column` to `typed` does to `row` (as stored).
// 通勤 becomes 1 or 0; 氏名 and 特別手当 edits are discarded, and so is an
// emptied date; a time is normalised, a corrected start before the base
// hour carries the after-midnight marker; a row with both times gets its
// hours computed again from the rounded times and its break, and a break
// longer than the time worked is refused; a row still open stores the edit
// alone.
AttendanceCorrection PlanAttendanceCorrection(const AttendanceRow& row, AttendanceColumn column,
                                              const QString& typed, const HourOptions& options,
                                              const PayrollRules& rules);

// ---- Shown texts -----------------------------------------------------------------

// "m / d (aaa)": the date in the single-row delete question (4 / 1 (月)).
QString AttendanceDeleteQuestionDate(const QDate& date);
// The question of the single-row delete.
QString AttendanceDeleteRowQuestion(const AttendanceRow& row);
// The one-character Japanese weekday name.
QString AttendanceWeekdayName(const QDate& date);

}  // namespace divez
