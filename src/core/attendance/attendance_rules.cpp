/*
 * Decides what a hand entry or a grid correction does to an attendance row. Both paths bring typed
 * text to half width, check it, round the times and have ComputeShiftHours split them into hours;
 * a refusal comes back as a message inside the returned plan. They differ in what they keep: an
 * entry stores its rounded times, a correction keeps its times unrounded and uses the rounded ones
 * for the hours only. Checks come before arithmetic, since the number conversions depend on digits
 * and lengths already looked at.
 */
#include "core/attendance/attendance_rules.h"

#include "data/payroll_rules.h"
#include "data/stored_date.h"
#include "core/shifts/time_cell.h"
#include "core/shifts/time_rounding.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

bool AllDigits(const QString& text)
{
    // Without this an empty text would pass the loop and count as a number.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Only ASCII digits pass, so a sign, a space or a decimal point fails; full-width digits
        // have to go through ToHalfWidth first.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// An empty text stays empty; only a single character gets its leading 0.
QString Padded(const QString& text) { return text.size() == 1 ? u"0"_s + text : text; }

QString TwoDigits(int n) { return n >= 0 && n < 10 ? u"0"_s + QString::number(n) : QString::number(n); }

// Shared by both roundings: the rounding applies only while grace rounding
// is on and the minute reads as a whole number in one of the bands.
AttendanceHourMinute RoundBoxes(const AttendanceHourMinute& in, const HourOptions& options, bool start)
{
    AttendanceHourMinute out = in;
    if (options.graceRounding) {
        bool minuteOk = false;
        const int minute = in.minute.toInt(&minuteOk);
        // A unit other than 30 counts as 15.
        const int unit = options.unitMinutes == 30 ? 30 : 15;
        const auto r = !minuteOk ? std::nullopt
                       : start   ? GraceRoundStartMinute(minute, unit, options.roundingGraceMinutes)
                                 : GraceRoundEndMinute(minute, unit, options.roundingGraceMinutes);
        if (r) {
            out.minute = QString::number(r->minute);
            // The carry adds to the hour without folding, so 24 becomes 25. PlanAttendanceEntry
            // needs that plain number to tell how far the rounding moved the hour, and folds it
            // afterwards.
            if (r->nextHour)
                out.hour = QString::number(in.hour.toInt() + 1);
        }
    }
    // Padding runs with rounding off as well, because callers join hour and minute into 'hh:mm'
    // texts.
    out.hour = Padded(out.hour);
    out.minute = Padded(out.minute);
    return out;
}

AttendanceEntryBoxes HalfWidthBoxes(const AttendanceEntryBoxes& b)
{
    return {ToHalfWidth(b.startHour).trimmed(), ToHalfWidth(b.startMinute).trimmed(),
            ToHalfWidth(b.endHour).trimmed(), ToHalfWidth(b.endMinute).trimmed(),
            ToHalfWidth(b.breakMinutes).trimmed()};
}

// An hour typed into an entry box folds once by 24 (an end typed as 30 is
// 06); beyond that it is no time of the day.
bool RealHour(const QString& hour) { return AllDigits(hour) && hour.toInt() <= 48; }
// An empty minute passes because the entry fills it in as 00 later; an empty hour does not.
bool RealMinute(const QString& minute) { return minute.isEmpty() || (AllDigits(minute) && minute.toInt() <= 59); }

// 24 stays 24 and does not become 0; 25 gives 1, 30 gives 6 and 48 gives 24. A single fold leaves
// 49 at 25, which PlanAttendanceEntry refuses.
int FoldHour(int hour) { return hour > 24 ? hour - 24 : hour; }

}  // namespace

QString AttendanceNoEmployeeMessage() { return u"従業員氏名が選択されていません。"_s; }
QString AttendanceNoTimeMessage() { return u"時間が入力されていません。"_s; }
QString AttendanceOutsidePeriodQuestion() { return u"期間外の日付です。表示期間を変更しますか？"_s; }
QString AttendanceBadStartMessage() { return u"出勤時刻に誤りがあります。"_s; }
QString AttendanceBadEndMessage() { return u"退勤時刻に誤りがあります。"_s; }
QString AttendanceBadTimeMessage() { return BadTimeMessage(); }
QString AttendanceBadBreakMessage() { return BadBreakMessage(); }
QString DuplicateAttendanceQuestion() { return u"同じ日付の出勤履歴があります。よろしいですか？"_s; }
QString AttendanceBreakTooLongMessage() { return u"出勤時刻、退勤時刻または休憩時間に誤りがあります。"_s; }
QString BadAttendanceDateMessage() { return u"日付に誤りがあります。"_s; }

QString AttendanceRoundingCaption(bool graceRounding, const QString& calculationUnitText, int graceMinutes)
{
    const bool thirty = CalculationUnit(calculationUnitText) == 30;
    const QString unit = thirty ? u"３０分"_s : u"１５分"_s;
    if (!graceRounding)
        return u"勤務時間は､実働時間を"_s + unit + u"単位で切捨て計算します"_s;
    return u"出勤時刻、退勤時刻を各々"_s + unit + u"単位で切捨て計算します。ただし、前後　"_s +
           QString::number(graceMinutes) + u"分は切上げます。"_s;
}

AttendanceHourMinute RoundAttendanceStart(const AttendanceHourMinute& start, const HourOptions& options)
{
    return RoundBoxes(start, options, true);
}

AttendanceHourMinute RoundAttendanceEnd(const AttendanceHourMinute& end, const HourOptions& options)
{
    return RoundBoxes(end, options, false);
}

AttendanceEntryPlan PlanAttendanceEntry(const AttendanceEntryInput& input, const HourOptions& options,
                                        const PayrollRules& rules)
{
    AttendanceEntryPlan plan;
    plan.boxes = input.boxes;
    // Works on the plan by reference and returns a copy, so whatever plan.boxes holds at that
    // moment goes back with the refusal: the typed text at first, the worked-out values once b has
    // been assigned to it.
    auto refuse = [&plan](const QString& message, AttendanceEntryFocus focus) {
        plan.accepted = false;
        plan.message = message;
        plan.focus = focus;
        return plan;
    };

    if (input.employeeName.trimmed().isEmpty() || !input.employeeId)
        return refuse(AttendanceNoEmployeeMessage(), AttendanceEntryFocus::Name);
    AttendanceEntryBoxes b = HalfWidthBoxes(input.boxes);
    if (b.startHour.isEmpty() || b.endHour.isEmpty())
        return refuse(AttendanceNoTimeMessage(), AttendanceEntryFocus::StartHour);
    // The lengths are checked before the numbers: toInt gives 0 for digits too long for an int, so
    // a very long hour would otherwise pass RealHour as 0.
    if (b.startHour.size() >= 3 || b.startMinute.size() >= 3)
        return refuse(AttendanceBadStartMessage(), AttendanceEntryFocus::StartHour);
    if (b.endHour.size() >= 3 || b.endMinute.size() >= 3)
        return refuse(AttendanceBadEndMessage(), AttendanceEntryFocus::EndHour);
    // At most three characters keep the break within 0 to 999 once its digits are checked below.
    if (b.breakMinutes.size() >= 4)
        return refuse(AttendanceBadBreakMessage(), AttendanceEntryFocus::Break);
    // Only real times and whole minutes go on, as the grid corrections demand.
    if (!RealHour(b.startHour))
        return refuse(AttendanceBadTimeMessage(), AttendanceEntryFocus::StartHour);
    if (!RealMinute(b.startMinute))
        return refuse(AttendanceBadTimeMessage(), AttendanceEntryFocus::StartMinute);
    if (!RealHour(b.endHour))
        return refuse(AttendanceBadTimeMessage(), AttendanceEntryFocus::EndHour);
    if (!RealMinute(b.endMinute))
        return refuse(AttendanceBadTimeMessage(), AttendanceEntryFocus::EndMinute);
    if (!b.breakMinutes.isEmpty() && !AllDigits(b.breakMinutes))
        return refuse(AttendanceBadBreakMessage(), AttendanceEntryFocus::Break);

    // From here on the boxes show the values as they are worked on.
    if (b.startMinute.isEmpty())
        b.startMinute = u"00"_s;
    if (b.endMinute.isEmpty())
        b.endMinute = u"00"_s;
    if (b.breakMinutes.isEmpty())
        b.breakMinutes = u"0"_s;
    // The typed hours on one axis: an end hour below the start hour lies on
    // the next day.
    const int typedStartHour = FoldHour(b.startHour.toInt());
    // From 22 to 6 the end lies at 30 on this axis, and a typed 30 gets there too, since it folds
    // to 6 first. Equal hours stay on the same day.
    int typedEndHour = FoldHour(b.endHour.toInt());
    if (typedEndHour < typedStartHour)
        typedEndHour += 24;
    // The hours are rounded as typed, not folded, so the difference between rounded and typed hour
    // is 0 or 1 and can be added to the hour on the axis.
    const AttendanceHourMinute start = RoundAttendanceStart({b.startHour, b.startMinute}, options);
    AttendanceHourMinute end = RoundAttendanceEnd({b.endHour, b.endMinute}, options);
    const int startHour = FoldHour(start.hour.toInt());
    int endHour = FoldHour(end.hour.toInt());
    // A short stint that the rounding turns round (09:50 to 09:58 becoming
    // 10:00 to 09:45) ends at its rounded start: no time worked, never a
    // shift through the night. The rounding moves each hour on the typed
    // axis, unfolded, so an end rounded up to 25:00 from 24:50 still lies
    // after a start of 22:00.
    const int startOnAxis = typedStartHour + (start.hour.toInt() - b.startHour.toInt());
    const int endOnAxis = typedEndHour + (end.hour.toInt() - b.endHour.toInt());
    // For 09:50 to 09:58 the start is 9 + 1 and the end 9 + 0 on the axis, so the end takes over
    // the whole start time, minutes included.
    if (endOnAxis < startOnAxis) {
        end = start;
        endHour = startHour;
    }
    const int startMinute = start.minute.toInt();
    const int endMinute = end.minute.toInt();
    b.startHour = TwoDigits(startHour);
    b.startMinute = start.minute;
    b.endHour = TwoDigits(endHour);
    b.endMinute = end.minute;
    // A start rounded up past the day's last hour is no time of the day either.
    if (startHour > 24) {
        plan.boxes = b;
        return refuse(AttendanceBadTimeMessage(), AttendanceEntryFocus::StartHour);
    }
    // An end typed with hour 48 whose minute carries becomes 49, folds to 25 and is refused here;
    // hour 24 with a carry folds to 1 and goes on.
    if (endHour > 24) {
        plan.boxes = b;
        return refuse(AttendanceBadTimeMessage(), AttendanceEntryFocus::EndHour);
    }
    // Only the hours decide whether the shift passes midnight.
    const bool overnight = endHour < startHour;
    // The box counts on past midnight: an end at 06:00 after a start at 22:00 shows 30, while the
    // text stored below says 06:00.
    if (overnight)
        b.endHour = QString::number(endHour + 24);
    plan.boxes = b;

    ShiftHoursInput in;
    in.startHour = startHour;
    in.startMinute = startMinute;
    in.endHour = overnight ? endHour + 24 : endHour;
    in.endMinute = endMinute;
    in.breakMinutes = b.breakMinutes.toInt();
    const ShiftHoursResult hours = ComputeShiftHours(in, options, rules);
    // No box gets the focus, because the cause may lie in either time or in the break.
    if (!hours.computed())
        return refuse(AttendanceBreakTooLongMessage(), AttendanceEntryFocus::None);

    plan.accepted = true;
    // These figures stay in the plan; AttendanceStore::AddEntry inserts zeros and has the row
    // calculation fill the hour columns.
    plan.hours = hours.columns;
    plan.breakMinutes = in.breakMinutes;
    // With a base hour of 5, a start at 02:00 is stored as e02:00, and if the date follows the
    // base hour, a picked 2 April becomes the business day 1 April. The rounded hour decides, so a
    // 04:50 that is rounded up to 05:00 gets no marker and keeps the picked date.
    const bool afterMidnight = startHour < options.baseHour;
    plan.start = (afterMidnight ? u"e"_s : QString()) + TwoDigits(startHour) + u':' + b.startMinute;
    // An end in the hour after midnight of a shift begun the evening before
    // is stored as 24:mm, as the time card stores it; later hours are
    // written as the clock shows them.
    plan.end = TwoDigits(overnight && endHour == 0 ? 24 : endHour) + u':' + b.endMinute;
    plan.storedDate = (input.dateFollowsBaseHour && afterMidnight) ? input.pickedDate.addDays(-1)
                                                                   : input.pickedDate;
    return plan;
}

std::optional<QString> NormaliseAttendanceTime(const QString& typed)
{
    // Two traces: e9:30 loses its marker and gains a 0, giving 09:30; 930 reaches the
    // three-character case and gives 09:30 as well.
    QString t = ToHalfWidth(typed).trimmed();
    if (t.startsWith(u'e'))
        t.remove(0, 1);
    // The length is tested first so that t[1] is not read from a text of one character.
    if (t.size() >= 2 && t[1] == u':')
        t.prepend(u'0');
    if (t.startsWith(u':'))
        t.prepend(u"00"_s);
    switch (t.size()) {
    case 2: t += u":00"_s; break;
    case 1: t = u'0' + t + u":00"_s; break;
    case 0: t = u"00:00"_s; break;
    // Meant for four digits. A half-finished 9:5 arrives as 09:5, turns into 09::5 and fails the
    // check below.
    case 4: t = t.left(2) + u':' + t.right(2); break;
    case 3: t = u'0' + t.left(1) + u':' + t.right(2); break;
    default: break;
    }
    // The shape is checked after the completions, not before, so the number conversions below meet
    // two digits on each side of the colon.
    if (t.size() != 5 || t[2] != u':' || !AllDigits(t.left(2)) || !AllDigits(t.right(2)))
        return std::nullopt;
    int hour = t.left(2).toInt();
    // 30:15 becomes 06:15 and 24:30 stays as it is; 49:00 becomes 25:00, which the next check
    // refuses.
    if (hour > 24) {
        hour -= 24;
        t = TwoDigits(hour) + t.right(3);
    }
    if (hour > 24 || t.right(2).toInt() > 59)
        return std::nullopt;
    return t;
}

std::optional<int> ParseAttendanceBreak(const QString& typed)
{
    const QString text = ToHalfWidth(typed).trimmed();
    if (text.isEmpty())
        return 0;
    // The length is checked before toInt, so 999 is the largest break; -5 is refused because the
    // sign is no digit.
    if (text.size() > 3 || !AllDigits(text))
        return std::nullopt;
    return text.toInt();
}

AttendanceCorrection PlanAttendanceCorrection(const AttendanceRow& row, AttendanceColumn column,
                                              const QString& typed, const HourOptions& options,
                                              const PayrollRules& rules)
{
    AttendanceCorrection c;
    c.column = column;
    c.typed = typed;
    // The edit goes into this copy of the stored row first, and the hours are then worked out from
    // the copy, so an edited time is combined with the row's other time and break.
    c.after = row;
    const QString text = ToHalfWidth(typed).trimmed();
    auto discard = [&c] {
        c.action = AttendanceCorrectionAction::Discard;
        return c;
    };
    auto refuse = [&c](const QString& message) {
        c.action = AttendanceCorrectionAction::Refuse;
        c.message = message;
        return c;
    };

    switch (column) {
    // This case has to return at once: the computation further down sets after.commute from its
    // own result and would replace the edited value. Text that does not read as the number 1
    // stores 0.
    case AttendanceColumn::Commute: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        c.after.commute = ok && v == 1.0 ? 1 : 0;
        c.value = c.after.commute;
        c.cellText = QString::number(c.after.commute);
        c.action = AttendanceCorrectionAction::StoreField;
        return c;
    }
    case AttendanceColumn::Id:
    case AttendanceColumn::EmployeeId:
    case AttendanceColumn::Name:
    case AttendanceColumn::Special:
        return discard();
    case AttendanceColumn::Date: {
        if (text.isEmpty())
            return discard();
        // Tries the shown form first, then the stored form. A valid date before FirstBusinessDate
        // is refused as well.
        QDate date = FromShownDate(text);
        if (!date.isValid())
            date = FromStoredDate(text);
        if (!date.isValid() || date < FirstBusinessDate())
            return refuse(BadAttendanceDateMessage());
        c.after.date = date;
        c.value = ToStoredDate(date);
        c.cellText = ToShownDate(date);
        // Leaves the switch instead of returning, so a date edit on a row with both times also
        // goes through the hour computation.
        break;
    }
    case AttendanceColumn::Start:
    case AttendanceColumn::End: {
        const std::optional<QString> time = NormaliseAttendanceTime(text);
        if (!time)
            return refuse(AttendanceBadTimeMessage());
        (column == AttendanceColumn::Start ? c.after.start : c.after.end) = *time;
        // A typed marker is already gone at this point. The base hour alone decides below whether
        // the start gets one, so an e typed by hand has no effect.
        c.value = *time;
        c.cellText = *time;
        break;
    }
    case AttendanceColumn::Break: {
        const std::optional<int> minutes = ParseAttendanceBreak(text);
        if (!minutes)
            return refuse(AttendanceBadBreakMessage());
        c.after.breakMinutes = *minutes;
        c.value = *minutes;
        c.cellText = QString::number(*minutes);
        break;
    }
    case AttendanceColumn::Worked:
    case AttendanceColumn::Overtime:
    case AttendanceColumn::Early:
    case AttendanceColumn::Night: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return discard();
        // A figure typed here lasts only while the row lacks a time; with both times there, the
        // computation below overwrites it.
        switch (column) {
        case AttendanceColumn::Worked: c.after.worked = v; break;
        case AttendanceColumn::Overtime: c.after.overtime = v; break;
        case AttendanceColumn::Early: c.after.early = v; break;
        default: c.after.night = v; break;
        }
        c.value = v;
        c.cellText = QString::number(v);
        break;
    }
    case AttendanceColumn::Duty: {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok)
            return discard();
        c.after.dutyId = v;
        c.value = v;
        c.cellText = QString::number(v);
        break;
    }
    }

    // A corrected start before the base hour lies after midnight of the
    // row's business day, whether or not the row is complete: the clock-out
    // looks for an open row on the business day by its marked start.
    if (column == AttendanceColumn::Start && c.cellText.left(2).toInt() < options.baseHour) {
        // The stored value, the cell text and after.start have to carry the same text. With a base
        // hour of 5, a typed 2:30 arrives here as 02:30 and leaves as e02:30.
        c.cellText.prepend(u'e');
        c.value = c.cellText;
        c.after.start = c.cellText;
    }

    // A row still open, or one whose start was emptied elsewhere, keeps the
    // edit without hours until both times are there.
    if (c.after.start.trimmed().isEmpty() || c.after.end.trimmed().isEmpty()) {
        c.action = AttendanceCorrectionAction::StoreField;
        return c;
    }

    bool breakIsNumber = true;
    // The break is checked even when another cell was edited, because it enters the computation as
    // the database holds it and not as a checked entry.
    const int breakMinutes = ReadBreakMinutes(c.after.breakMinutes, &breakIsNumber);
    if (!breakIsNumber || breakMinutes < 0 || breakMinutes > 999)
        return refuse(AttendanceBadBreakMessage());

    // The row keeps its times as corrected; the hours follow the rounded ones.
    int sh = 0, sm = 0, eh = 0, em = 0;
    ReadCalculationStart(c.after.start, sh, sm);
    ReadCalculationEnd(c.after.end, eh, em);
    const AttendanceHourMinute rs = RoundAttendanceStart({QString::number(sh), QString::number(sm)}, options);
    // An end hour below the start hour, as in 22:00 to 06:00, lies on the next day, so the test
    // below leaves such a row alone and looks only at shifts within one day.
    AttendanceHourMinute re = RoundAttendanceEnd({QString::number(eh), QString::number(em)}, options);
    // A short stint that the rounding turns round counts no time.
    if (!(eh < sh) && re.hour.toInt() < rs.hour.toInt())
        re = rs;
    ShiftHoursInput in;
    in.startHour = rs.hour.toInt();
    in.startMinute = rs.minute.toInt();
    in.endHour = re.hour.toInt();
    in.endMinute = re.minute.toInt();
    in.breakMinutes = breakMinutes;
    const ShiftHoursResult hours = ComputeShiftHours(in, options, rules);

    if (!hours.computed())
        return refuse(AttendanceBreakTooLongMessage());

    c.action = AttendanceCorrectionAction::StoreWithHours;
    c.hoursStart = rs.hour + u':' + rs.minute;
    c.hoursEnd = re.hour + u':' + re.minute;
    c.breakMinutes = breakMinutes;
    c.hours = hours.columns;
    // From here on, after takes what the computation used and gave, the break as the plain number
    // that was read, so it matches the row once stored.
    c.after.breakMinutes = breakMinutes;
    c.after.worked = hours.columns.worked;
    c.after.overtime = hours.columns.overtime;
    c.after.early = hours.columns.earlyMorning;
    c.after.night = hours.columns.lateNight;
    c.after.special = hours.columns.specialAllowance;
    c.after.commute = hours.columns.commute;
    if (column == AttendanceColumn::Worked || column == AttendanceColumn::Overtime ||
        column == AttendanceColumn::Early || column == AttendanceColumn::Night) {
        // The cell shows the computed figure, not the typed one: where the times give 7.5 hours, a
        // 9 typed under Worked ends as 7.5.
        c.cellText = QString::number(c.after.Value(column).toDouble());
        c.value = c.after.Value(column);
    }
    return c;
}

QString AttendanceWeekdayName(const QDate& date)
{
    static const QString names = u"月火水木金土日"_s;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Sunday picks index 6. An invalid date
    // gives 0 and would lead to index -1, hence the check.
    return date.isValid() ? QString(names.at(date.dayOfWeek() - 1)) : QString();
}

QString AttendanceDeleteQuestionDate(const QDate& date)
{
    return QString::number(date.month()) + u" / "_s + QString::number(date.day()) + u" ("_s +
           AttendanceWeekdayName(date) + u')';
}

QString AttendanceDeleteRowQuestion(const AttendanceRow& row)
{
    return AttendanceDeleteQuestionDate(row.date) + u' ' + row.name + u"の出勤を削除します。よろしいですか？"_s;
}

}  // namespace divez
