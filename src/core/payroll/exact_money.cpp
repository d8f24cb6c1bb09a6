/*
 * Turns fractional factors into whole millionths and brings their products back to yen by integer
 * division. MicrosOf and ParseMicros produce the millionths, the pay helpers multiply them by yen,
 * and DivideToYen does the one rounding at the end. The products are formed in 128 bits because
 * yen times millionths can pass 64 bits. The functions share no state and can be called in any
 * order.
 */
#include "core/payroll/exact_money.h"

#include <cmath>

namespace divez {

qint64 DivideToYen(__int128 numerator, __int128 denominator, YenRounding rounding)
{
    // Rounding works on the magnitude and the sign is put back last, so opposite amounts round
    // alike: half to even turns 2.5 into 2 and -2.5 into -2.
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    __int128 whole = magnitude / denominator;
    const __int128 rest = magnitude % denominator;
    switch (rounding) {
    case YenRounding::TowardZero:
        break;
    case YenRounding::HalfEven:
        if (rest * 2 > denominator || (rest * 2 == denominator && whole % 2 == 1))
            ++whole;
        break;
    case YenRounding::HalfTowardZero:
        if (rest * 2 > denominator)
            ++whole;
        break;
    }
    return static_cast<qint64>(negative ? -whole : whole);
}

qint64 MicrosOf(double value)
{
    return std::llround(value * static_cast<double>(kMicro));
}

std::optional<qint64> ParseMicros(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    __int128 whole = 0;
    __int128 fraction = 0;  // millionths
    int decimals = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    int roundDigit = -1;  // the seventh decimal, for rounding
    bool stickyBeyond = false;
    for (const QChar c : text) {
        // A comma is skipped only after a digit and before the point. Its spacing is not checked,
        // so "1,2" reads as 12.
        if (c == u',' && !seenPoint && seenDigit)
            continue;
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - u'0';
        if (!seenPoint) {
            whole = whole * 10 + digit;
            if (whole > (static_cast<__int128>(1) << 62))
                return std::nullopt;
        } else if (decimals < 6) {
            fraction = fraction * 10 + digit;
            ++decimals;
        } else if (roundDigit < 0) {
            roundDigit = digit;
        } else if (digit != 0) {
            stickyBeyond = true;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    for (; decimals < 6; ++decimals)
        fraction *= 10;
    __int128 value = whole * kMicro + fraction;
    // A tie is a seventh decimal of 5 with nothing but zeros after it: "0.0000025" stays at 2
    // millionths and "0.0000015" goes up to 2, while "0.00000251" is past the half and gives 3.
    if (roundDigit > 5 || (roundDigit == 5 && (stickyBeyond || value % 2 == 1)))
        ++value;
    return static_cast<qint64>(negative ? -value : value);
}

qint64 YenTimesHours(qint64 yen, double hours)
{
    return DivideToYen(static_cast<__int128>(yen) * MicrosOf(hours), kMicro, YenRounding::TowardZero);
}

qint64 PerMilleDeduction(qint64 yen, qint64 ratePerMilleMicros)
{
    // The divisor takes out both the millionths and the per mille: 301,000 yen at 5.5 per mille is
    // 1,655.5, which gives 1,655.
    return DivideToYen(static_cast<__int128>(yen) * ratePerMilleMicros,
                       static_cast<__int128>(kMicro) * 1000, YenRounding::HalfTowardZero);
}

qint64 PercentOfTruncated(qint64 yen, qint64 percentMicros)
{
    return DivideToYen(static_cast<__int128>(yen) * percentMicros, static_cast<__int128>(kMicro) * 100,
                       YenRounding::TowardZero);
}

QString MicrosText(qint64 micros)
{
    const bool negative = micros < 0;
    const qint64 magnitude = negative ? -micros : micros;
    QString text = QString::number(magnitude / kMicro);
    qint64 fraction = magnitude % kMicro;
    if (fraction != 0) {
        // The zero padding keeps the place value: 5,050,000 leaves 50,000, written "050000" and
        // trimmed to "05", so the text is "5.05" and not "5.5".
        QString digits = QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

}  // namespace divez
