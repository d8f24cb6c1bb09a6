#pragma once

// The rules of the time clock that need no database: rounding the clock to
// the calculation unit, the business day a stamp belongs to, the break
// entry, the automatic break and the hours of a clock-out. Everything here
// is a pure function of its arguments, so the window, the tests and a
// second process all compute the same values.

#include "data/payroll_rules.h"
#include "core/shifts/hour_options.h"
#include "core/shifts/shift_hours.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace divez {

// A stamp of the clock after rounding: the hour is not wrapped, so a
// rounding up during hour 23 gives 24:00.
struct ClockStamp {
    int hour = 0;
    int minute = 0;

    int Minutes() const { return hour * 60 + minute; }
    bool operator==(const ClockStamp&) const = default;
};

// The start of a clock-in: the clock's hour and minute (seconds dropped),
// rounded up to the unit with the grace when grace rounding is on.
ClockStamp ClockInStamp(const QTime& now, const HourOptions& options);
// The end of a clock-out: rounded down to the unit with the grace (an end
// at most `grace` minutes before a mark counts as that mark).
ClockStamp ClockOutStamp(const QTime& now, const HourOptions& options);

// The business date a clock-in is stored under: the day before `today` when
// attendance is dated by the business day and the (rounded) start hour lies
// before the base hour.
QDate ClockInDate(const QDate& today, const ClockStamp& start, int baseHour,
                  bool datedByBusinessDay);

// The stored start: "hh:mm", with the after-midnight marker when the hour
// lies before the base hour (whatever the dating option says).
QString ClockInStartText(const ClockStamp& start, int baseHour);

// The day a clock-out looks on first (the day before it is searched next).
QDate ClockOutSearchDate(const QDate& today, const ClockStamp& end, int baseHour,
                         bool datedByBusinessDay);

// The business day shown by the grid, the shift line and the day's lists:
// before the base hour it is still yesterday's.
QDate ShownBusinessDate(const QDateTime& now, int baseHour);

// Whether a further clock-in may follow the last row of the business day:
// the row must be closed and have ended before now. Both times are placed on
// one axis counted from midnight of the row's date: an end hour below the
// start hour lies on the next day, an end written 24:mm too, and `dayOffset`
// (the days from the row's date to today) carries now and a marked start
// over to the day they belong to. So a row ending at 24:10 never blocks a
// clock-in at 00:30.
bool FollowsLastRow(const QString& storedStart, const QString& storedEnd, const QTime& now,
                    int dayOffset);

// The break as typed: whole minutes 0-999, digits only (full-width digits
// count); an empty box is 0. Nothing for any other text.
std::optional<int> ParseBreakEntry(const QString& text);

// The automatic break for a shift of `lengthMinutes`: below 4 hours none,
// below 8 hours 30 minutes, from 8 hours on 60 minutes.
int AutomaticBreakMinutes(int lengthMinutes);

// What a clock-out computes for the open row. The stint is measured on the
// real timeline: from the moment the row started (its 日付 at its start
// time) to the moment of the clock-out (its calendar date at the rounded
// time), so a clock-out forgotten until the next day is a long stint, not a
// short one.
struct ClockOutInput {
    QString storedStart;   // 出勤時刻 of the row
    ClockStamp end;        // the rounded clock
    int breakMinutes = 0;  // the typed break (ignored with the automatic break)
    bool automaticBreak = false;
    QDate rowDate;         // 日付 of the row
    QDate clockDate;       // the calendar date the clock shows at the clock-out
    // Without both dates the row and the clock-out are taken as one day.
};

enum class ClockOutOutcome {
    Computed,
    NegativeHours,  // the break is longer than the shift
    TooLong,        // 23.5 hours or more, or a day or more on the clock: nothing is stored
    BeforeStart,    // more than one unit before the start: nothing is stored
};

struct ClockOutHours {
    ClockOutOutcome outcome = ClockOutOutcome::Computed;
    ShiftHourColumns columns;  // meaningful only when computed
    QString storedEnd;         // 退勤時刻: an end hour of 25 and more loses 24, 24 stays
    int breakMinutes = 0;      // 休憩時間 to store
    bool computed() const { return outcome == ClockOutOutcome::Computed; }
};

// The moment a row started, in minutes from midnight of its 日付. A stored
// 24:00 is the next day's 00:00. A start with the after-midnight marker may
// also lie on the next calendar day (the clock-in dated the row back to its
// business day): of the two moments the later one that lies at most one
// unit after `clockOut` (minutes from the same midnight) is taken.
int StartMoment(const QString& storedStart, int clockOut, int unitMinutes);

// The hours of the stint from the row's start to the clock-out. A span of
// a day or more, or hours of 23.5 or more after the break, is TooLong; a
// clock-out at most one unit before the start closes the row at its start
// with no hours, unless a break was typed (NegativeHours: the break is
// longer than no work); one further before it is BeforeStart.
ClockOutHours ComputeClockOut(const ClockOutInput& input, const HourOptions& options,
                              const PayrollRules& rules);

// "03/07(金)" + three blanks + "08:05", and the time alone.
QString ClockDisplayText(const QDateTime& now);
QString ClockTimeText(const QTime& now);

// The line above the clock-in button for the employee's first planned shift
// of the day (marker dropped), or the no-shift line when there is none.
QString TodaysShiftText(const std::optional<QPair<QString, QString>>& firstShift);

// The rule lines of the administrator panel.
struct RuleLines {
    QString baseTime;     // Label7
    QString unit;         // Label13
    QString rounding;     // Label6
    QString night;        // Label17
    QString early;        // Label18
    QString overtime;     // Label19
};
struct RuleTexts {
    QString night1, night2, early1, early2, overtime;  // the 給料支払者 times as stored
};
RuleLines MakeRuleLines(const QString& axisChoice, const QString& unitText, bool graceRounding,
                        const QString& graceText, const RuleTexts& times);

}  // namespace divez
