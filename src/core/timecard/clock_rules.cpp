#include "core/timecard/clock_rules.h"

#include "data/stored_time.h"
#include "core/shifts/hour_split.h"
#include "core/shifts/time_rounding.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr int kDay = 24 * 60;
// A clock-out of 23.5 hours or more is taken for a forgotten clock-out.
constexpr int kLongestShiftMinutes = 23 * 60 + 30;

int UnitOf(const HourOptions& options) { return options.unitMinutes == 30 ? 30 : 15; }

QString TwoDigits(int n)
{
    return n >= 0 && n < 10 ? u"0"_s + QString::number(n) : QString::number(n);
}

}  // namespace

ClockStamp ClockInStamp(const QTime& now, const HourOptions& options)
{
    ClockStamp s{now.hour(), now.minute()};
    if (!options.graceRounding)
        return s;
    if (const auto r = GraceRoundStartMinute(s.minute, UnitOf(options), options.roundingGraceMinutes)) {
        s.minute = r->minute;
        if (r->nextHour)
            ++s.hour;
    }
    return s;
}

ClockStamp ClockOutStamp(const QTime& now, const HourOptions& options)
{
    ClockStamp s{now.hour(), now.minute()};
    if (!options.graceRounding)
        return s;
    if (const auto r = GraceRoundEndMinute(s.minute, UnitOf(options), options.roundingGraceMinutes)) {
        s.minute = r->minute;
        if (r->nextHour)
            ++s.hour;
    }
    return s;
}

QDate ClockInDate(const QDate& today, const ClockStamp& start, int baseHour,
                  bool datedByBusinessDay)
{
    return datedByBusinessDay && start.hour < baseHour ? today.addDays(-1) : today;
}

QString ClockInStartText(const ClockStamp& start, int baseHour)
{
    return FormatStoredTime(start.hour, start.minute, start.hour < baseHour);
}

QDate ClockOutSearchDate(const QDate& today, const ClockStamp& end, int baseHour,
                         bool datedByBusinessDay)
{
    return datedByBusinessDay && end.hour < baseHour ? today.addDays(-1) : today;
}

QDate ShownBusinessDate(const QDateTime& now, int baseHour)
{
    return now.time().hour() < baseHour ? now.date().addDays(-1) : now.date();
}

bool FollowsLastRow(const QString& storedStart, const QString& storedEnd, const QTime& now,
                    int dayOffset)
{
    if (storedEnd.trimmed().isEmpty())
        return false;  // still at work
    int startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
    ReadCalculationStart(storedStart, startHour, startMinute);
    ReadCalculationEnd(storedEnd.trimmed(), endHour, endMinute);
    int end = endHour * 60 + endMinute;
    if (endHour < startHour)
        end += kDay;
    // A marked start on a row dated by the business day lies on the next
    // calendar day, and so does its end.
    if (storedStart.startsWith(kAfterMidnightMarker) && dayOffset > 0)
        end += kDay;
    const int nowOnAxis = now.hour() * 60 + now.minute() + dayOffset * kDay;
    return nowOnAxis > end;
}

std::optional<int> ParseBreakEntry(const QString& text)
{
    if (text.isEmpty())
        return 0;
    if (text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)  // full-width ０-９
            digit = c.unicode() - 0xFF10;
        if (digit < 0)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

int AutomaticBreakMinutes(int lengthMinutes)
{
    if (lengthMinutes < 4 * 60)
        return 0;
    if (lengthMinutes < 8 * 60)
        return 30;
    return 60;
}

int StartMoment(const QString& storedStart, int clockOut, int unitMinutes)
{
    int startHour = 0, startMinute = 0;
    ReadCalculationStart(storedStart, startHour, startMinute);
    const int sameDay = startHour * 60 + startMinute;  // 24:00 is the next midnight
    const int nextDay = sameDay + kDay;
    if (storedStart.startsWith(kAfterMidnightMarker) && nextDay <= clockOut + unitMinutes)
        return nextDay;
    return sameDay;
}

ClockOutHours ComputeClockOut(const ClockOutInput& input, const HourOptions& options,
                              const PayrollRules& rules)
{
    ClockOutHours out;
    const int unit = UnitOf(options);
    int startHour = 0, startMinute = 0;
    ReadCalculationStart(input.storedStart, startHour, startMinute);
    const int startClock = startHour * 60 + startMinute;

    // Both moments in minutes from midnight of the row's date.
    const int days = input.rowDate.isValid() && input.clockDate.isValid()
                         ? int(input.rowDate.daysTo(input.clockDate))
                         : 0;
    const int clockOut = days * kDay + input.end.Minutes();
    const int start = StartMoment(input.storedStart, clockOut, unit);
    const int span = clockOut - start;

    // A day or more on the clock is never one stint, whatever the break:
    // the clock-out was forgotten and the administrator has to set it.
    if (span >= kDay) {
        out.outcome = ClockOutOutcome::TooLong;
        return out;
    }
    if (span < -unit) {
        out.outcome = ClockOutOutcome::BeforeStart;
        return out;
    }
    if (span < 0) {
        // A typed break longer than no work at all is a wrong break or a
        // wrong clock-out: refused as any break longer than the stint, so
        // nothing is stored and the break is not dropped without a word.
        if (!input.automaticBreak && input.breakMinutes > 0) {
            out.outcome = ClockOutOutcome::NegativeHours;
            return out;
        }
        // A clock-out a few minutes before the rounded start (23:50 rounded
        // to 24:00, out at 23:58) is no work at all: the rounding moves a
        // start by less than one unit. The row closes at its start.
        out.columns.commute = 1;
        out.storedEnd = TwoDigits(startHour) + u':' + TwoDigits(startMinute);
        return out;
    }

    out.breakMinutes = input.automaticBreak ? AutomaticBreakMinutes(span) : input.breakMinutes;

    // The hour split counts from the start's own clock hour; an end on the
    // next day carries its hour plus 24.
    const int splitEnd = startClock + span;
    HourCalculation calc;
    calc.startHour = startHour;
    calc.startMinute = startMinute;
    calc.endHour = splitEnd / 60;
    calc.endMinute = splitEnd % 60;
    calc.breakMinutes = out.breakMinutes;
    calc.unitMinutes = unit;
    calc.graceRounding = options.graceRounding;
    // Every clock-out starts from a fresh calculation, so the allowance flag
    // of an earlier row is never carried over.
    SplitShiftHours(calc, rules);
    DeductBreak(calc);

    const int total = calc.TotalMinutes();
    if (total < 0) {
        out.outcome = ClockOutOutcome::NegativeHours;
        return out;
    }
    if (total >= kLongestShiftMinutes) {
        out.outcome = ClockOutOutcome::TooLong;
        return out;
    }

    const int threshold = static_cast<int>(std::lround(rules.OvertimeThreshold * 60.0));
    out.columns.worked = total / 60.0;
    out.columns.earlyMorning = calc.EarlyHours();
    out.columns.lateNight = calc.NightHours();
    out.columns.overtime = total > threshold ? (total - threshold) / 60.0 : 0.0;
    out.columns.specialAllowance = calc.specialAllowance;
    out.columns.commute = 1;

    // The end is written as the clock shows it; the first hour after the
    // midnight that follows the start's hour, or an end rounded up from
    // 23:xx, keeps the hour 24.
    const int endHour = splitEnd / 60;
    const int storedHour = endHour > 24 ? endHour - 24 : endHour;
    out.storedEnd = TwoDigits(storedHour) + u':' + TwoDigits(splitEnd % 60);
    return out;
}

QString ClockDisplayText(const QDateTime& now)
{
    static const char16_t* const kWeekdays[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    const QDate d = now.date();
    return d.toString(u"MM/dd"_s) + u'(' + QString::fromUtf16(kWeekdays[d.dayOfWeek() - 1]) +
           u')' + u"   "_s + ClockTimeText(now.time());
}

QString ClockTimeText(const QTime& now) { return now.toString(u"HH:mm"_s); }

QString TodaysShiftText(const std::optional<QPair<QString, QString>>& firstShift)
{
    if (!firstShift)
        return u"　今日のシフトはありません　"_s;
    return u"　今日のシフト予定　"_s + WithoutMarker(firstShift->first) + u" - "_s +
           firstShift->second;
}

RuleLines MakeRuleLines(const QString& axisChoice, const QString& unitText, bool graceRounding,
                        const QString& graceText, const RuleTexts& times)
{
    RuleLines lines;
    lines.baseTime = u"日付を変更する基準時刻：　"_s + axisChoice;
    lines.unit = u"勤務時間の計算単位：　"_s + unitText;
    lines.rounding = graceRounding
                         ? u"出勤時刻、退勤時刻を各々給料計算単位で切捨てます 前後　"_s + graceText +
                               u"分は切上げます"_s
                         : u"勤務時間は、実働時間を給料計算単位で切捨て計算します"_s;
    lines.night = u"深夜手当　"_s + times.night1 + u" から翌　"_s + times.night2 + u" まで"_s;
    lines.early = u"早朝手当　"_s + times.early1 + u" から　　"_s + times.early2 + u" まで"_s;
    lines.overtime = u"残業手当　"_s + times.overtime + u" 時間以上の勤務"_s;
    return lines;
}

}  // namespace divez
