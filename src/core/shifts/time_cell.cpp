#include "core/shifts/time_cell.h"

#include "core/shifts/time_rounding.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The two characters as a number, or -1 when they are not two digits.
int TwoDigitNumber(QStringView two)
{
    if (two.size() != 2 || !IsDigit(two[0]) || !IsDigit(two[1]))
        return -1;
    return (two[0].unicode() - u'0') * 10 + (two[1].unicode() - u'0');
}

QString TwoDigits(int n) { return n < 10 ? u"0"_s + QString::number(n) : QString::number(n); }

TimeCellResult Refused(const QString& message) { return {false, {}, message}; }

TimeCellResult ParseBreak(const QString& typed)
{
    const QString text = ToHalfWidth(typed).trimmed();
    if (text.isEmpty())
        return {true, u"0"_s, {}};
    // Whole minutes from 0 up: a negative break or text would be stored in
    // the minutes column and silently count as no break at all.
    if (text.size() > 6)
        return Refused(BadBreakMessage());
    for (QChar c : text) {
        if (!IsDigit(c))
            return Refused(BadBreakMessage());
    }
    return {true, QString::number(text.toInt()), {}};
}

}  // namespace

QString ToTypedTime(const QString& typed)
{
    QString text = ToHalfWidth(typed).trimmed();
    const qsizetype hourMark = text.indexOf(u'時');
    const bool minuteMark = text.endsWith(u'分');
    if (hourMark < 0 && !minuteMark)
        return text;
    if (minuteMark)
        text.chop(1);
    const QString hour = hourMark < 0 ? QString() : text.left(hourMark).trimmed();
    QString minutes = hourMark < 0 ? text.trimmed() : text.mid(hourMark + 1).trimmed();
    // 9時30分, 9時 and 30分 only; a mark left over (9時30時, 9分30分) stays
    // in the text for the reader to refuse, and a mark alone (時, 分) is no
    // time at all.
    if (hourMark >= 0 ? hour.isEmpty() : minutes.isEmpty())
        return ToHalfWidth(typed).trimmed();
    if (minutes.isEmpty())
        minutes = u"00"_s;
    else if (minutes.size() == 1 && IsDigit(minutes.at(0)))
        minutes.prepend(u'0');
    return hour + u':' + minutes;
}

QString BadTimeMessage() { return u"時刻に誤りがあります。"_s; }
QString BadBreakMessage() { return u"休憩時間に誤りがあります。"_s; }

TimeCellResult ParseTimeCell(const QString& typed, TimeCellColumn column, const HourOptions& options)
{
    if (column == TimeCellColumn::Break)
        return ParseBreak(typed);
    const bool start = column == TimeCellColumn::Start;

    // 1. Half-width, a kanji time as hours and minutes.
    QString t = ToTypedTime(typed);

    // 2. A typed marker is dropped; it is set again below where it belongs.
    // Only the marker goes: whatever follows is checked whole, never cut short.
    // Where the marker may not be typed at all, its time is refused.
    if (t.startsWith(u'e')) {
        if (options.refuseTypedMarker)
            return Refused(BadTimeMessage());
        t = t.mid(1);
    }

    // 3. A lost leading zero (9:30, :30), checked twice.
    for (int pass = 0; pass < 2; ++pass) {
        if (t.size() >= 2 && t[1] == u':')
            t.prepend(u'0');
        if (t.startsWith(u':'))
            t.prepend(u"00"_s);
    }

    // 4. Short forms by their length.
    switch (t.size()) {
    case 2: t += u":00"_s; break;
    case 1: t = u'0' + t + u":00"_s; break;
    case 0: t = u"00:00"_s; break;
    case 4: t = t.left(2) + u':' + t.right(2); break;
    case 3: t = u'0' + t.left(1) + u':' + t.right(2); break;
    default: break;
    }

    // Only the exact form hh:mm goes on: folding or reading the parts of
    // anything else ("252:30", "2400:00") would store another time than typed.
    if (t.size() != 5 || t[2] != u':' || TwoDigitNumber(QStringView(t).left(2)) < 0 ||
        TwoDigitNumber(QStringView(t).right(2)) < 0)
        return Refused(BadTimeMessage());

    // 5. Hours beyond the day, folded once: a start from 24 on, an end from
    // 25 on (an end of 24:xx is the end of the business day's last hour).
    int hour = TwoDigitNumber(QStringView(t).left(2));
    if (hour >= (start ? 24 : 25)) {
        hour -= 24;
        t = TwoDigits(hour) + t.right(3);
    }

    // 6, 7. Hour 0-24 and minutes 0-59, in the form hh:mm. Anything longer
    // (9:300) would otherwise be stored as a different time than typed.
    const int minute = TwoDigitNumber(QStringView(t).right(2));
    if (hour < 0 || hour > 24 || minute < 0 || minute > 59 || t.size() != 5 || t[2] != u':')
        return Refused(BadTimeMessage());

    // 8. A start before the base hour lies after midnight (never on the
    // fixed 0:00-24:00 axis, which has no business-day morning after it).
    if (start && !options.fixedDayAxis && hour < options.baseHour)
        t.prepend(u'e');

    // 9. The grace rounding (and the two-digit form).
    const TimeRounding rounding = !start                  ? TimeRounding::End
                                  : options.fixedDayAxis ? TimeRounding::WideStart
                                                         : TimeRounding::Start;
    t = RoundTime(t, rounding, options);
    return {true, t, {}};
}

}  // namespace divez
