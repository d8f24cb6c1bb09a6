#pragma once

// Exact decimal arithmetic for pay amounts. Money is whole yen; the rates and
// hours that multiply it carry fractions (41.25 hours, 5.5 per mille, 45.945
// percent, a table amount of 1,477,815.5 yen). They are held as whole numbers
// of millionths, so that a product such as 318,181.5 is exactly a half and
// rounds the way the rule says, never by the accident of a binary fraction.

#include <QString>
#include <QStringView>

#include <optional>

namespace divez {

// One millionth: the unit of every fractional quantity below.
inline constexpr qint64 kMicro = 1'000'000;

// How a quotient becomes whole yen.
enum class YenRounding {
    TowardZero,     // pay components and every withholding amount
    HalfEven,       // 2.5 gives 2, 3.5 gives 4
    HalfTowardZero, // deductions from wages: 50 sen or less is dropped, more rounds up
};

// numerator / denominator (denominator > 0) as whole yen by the rounding.
qint64 DivideToYen(__int128 numerator, __int128 denominator, YenRounding rounding);

// Millionths of a double (hours as stored, a rate as stored): the nearest
// millionth, which is exact for every value the screens can enter.
qint64 MicrosOf(double value);

// Millionths of a number written in decimal ("1,477,815.5", "-3", "45.945");
// thousands separators are commas; digits beyond the sixth decimal round half
// to even. Nothing when the text is not such a number.
std::optional<qint64> ParseMicros(QStringView text);

// truncated(yen × hours): a pay component from an hourly rate.
qint64 YenTimesHours(qint64 yen, double hours);

// yen × ratePerMille / 1000, rounded as deductions from wages are (half and
// below dropped): the employment insurance of a wage total.
qint64 PerMilleDeduction(qint64 yen, qint64 ratePerMilleMicros);

// truncated(yen × percent / 100).
qint64 PercentOfTruncated(qint64 yen, qint64 percentMicros);

// The decimal text of millionths, without trailing zeros ("1477815.5").
QString MicrosText(qint64 micros);

}  // namespace divez
