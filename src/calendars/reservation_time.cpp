/*
 * Reshapes a typed time in one string: widths are folded, short hours padded, the length picks how
 * the colon goes in, hours over 24 wrap, and only then are the digits checked. The order matters,
 * since the later steps read fixed positions that the earlier ones set up.
 */
#include "calendars/reservation_time.h"

namespace divez {

namespace {

// Two characters read as a whole number only when both are digits.
std::optional<int> TwoDigits(const QString& two)
{
    if (two.size() != 2 || !two[0].isDigit() || !two[1].isDigit())
        return std::nullopt;
    return (two[0].unicode() - u'0') * 10 + (two[1].unicode() - u'0');
}

QString HalfWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            out += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

void PadBeforeColon(QString& t)
{
    if (t.size() >= 2 && t[1] == QLatin1Char(':'))
        t.prepend(QLatin1Char('0'));
    if (!t.isEmpty() && t[0] == QLatin1Char(':'))
        t.prepend(QStringLiteral("00"));
}

}  // namespace

ReservationTimeEntry NormaliseReservationTime(const QString& typed, bool isStart, int baseHour)
{
    QString t = HalfWidth(typed);
    if (t.isEmpty())
        return {true, {}};
    if (isStart && t == QStringLiteral(" "))
        return {true, {}};
    // Drops the marker of a value typed or stored before; whether it comes back is decided afresh
    // from the base hour at the end.
    if (isStart && t.startsWith(QLatin1Char('e')))
        t = t.mid(1, 5);
    PadBeforeColon(t);
    PadBeforeColon(t);
    // Goes by length: "930" and "0930" both give "09:30", and "09.30" has its third character
    // replaced. Unpadded, "9:30" would count as four characters and become "9::30".
    if (t.size() == 2)
        t += QStringLiteral(":00");
    else if (t.size() == 1)
        t = QLatin1Char('0') + t + QStringLiteral(":00");
    else if (t.isEmpty())
        t = QStringLiteral("00:00");
    else if (t.size() == 4)
        t = t.left(2) + QLatin1Char(':') + t.mid(2);
    else if (t.size() == 3)
        t = QLatin1Char('0') + t.left(1) + QLatin1Char(':') + t.mid(1);
    else
        t = t.left(2) + QLatin1Char(':') + t.mid(3);

    // Hour 24 itself stays; "25:30" becomes "01:30", which as a start with base hour 5 ends as
    // "e01:30".
    if (const auto h = TwoDigits(t.left(2)); h && *h > 24)
        t = QStringLiteral("%1").arg(*h - 24, 2, 10, QLatin1Char('0')) + t.right(3);

    const auto hour = TwoDigits(t.left(2));
    const auto minute = TwoDigits(t.right(2));
    if (!hour || *hour > 24 || !minute || *minute > 59 || t.size() > 5)
        return {false, t};
    if (isStart && *hour < baseHour)
        t.prepend(QLatin1Char('e'));
    return {true, t};
}

}  // namespace divez
