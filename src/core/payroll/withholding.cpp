/*
 * Works out the monthly withholding tax by choosing between a plain percentage, a table row and
 * the fixed top rates of old tables. Sums are kept as scaled 128-bit integers and cut to whole yen
 * once at the end, so no fraction is lost between the steps. The basis returned with the tax tells
 * which way was taken, and a missing row is reported through it.
 */
#include "core/payroll/withholding.h"

#include "core/payroll/exact_money.h"

#include <QLocale>

#include <algorithm>

namespace divez {

namespace {

// Tax in millionths times 100 (so that a percent rate multiplies exactly).
using Scaled = __int128;
// One yen in the scaled unit; ToYen divides by it.
constexpr Scaled kScale = static_cast<Scaled>(kMicro) * 100;

Scaled AmountScaled(qint64 amountMicros)
{
    return static_cast<Scaled>(amountMicros) * 100;
}

// Percent millionths times yen already lie in the scaled unit: 31.5 % of 10,000 yen is 31,500,000
// × 10,000 = 315,000,000,000, which is 3,150 yen after ToYen.
Scaled RateOfExcess(qint64 percentMicros, qint64 excess)
{
    return static_cast<Scaled>(percentMicros) * excess;
}

qint64 ToYen(Scaled scaled)
{
    return std::max<qint64>(0, DivideToYen(scaled, kScale, YenRounding::TowardZero));
}

// For 9 dependants this is the amount for 7 less 2 × 1,610 = 3,220 yen. It may fall below 0 here;
// the floor is applied in ToYen, after any rate part has been added.
qint64 PrimaryAmountMicros(const MonthlyTaxRow& row, int dependants)
{
    const int clamped = std::clamp(dependants, 0, 7);
    qint64 amount = row.primaryMicros[clamped];
    if (dependants > 7)
        amount -= static_cast<qint64>(dependants - 7) * kPerExtraDependantDeduction * kMicro;
    return amount;
}

Withholding TaxOf(Scaled scaled, WithholdingBasis basis)
{
    return {ToYen(scaled), basis};
}

}  // namespace

TaxColumn TaxColumnOf(const QString& columnText)
{
    return columnText == QStringLiteral("乙欄") ? TaxColumn::Secondary : TaxColumn::Primary;
}

Withholding MonthlyWithholding(const MonthlyTaxTable& table, const WithholdingRequest& request)
{
    const qint64 x = request.taxable;
    if (x <= 0)
        return {0, WithholdingBasis::NothingTaxable};

    if (request.column == TaxColumn::Secondary) {
        // Without any secondary amount in the table there is no threshold, and the row lookup
        // below decides.
        const std::optional<qint64> tableFrom = table.FirstSecondaryAmountFrom();
        if (tableFrom && x < *tableFrom) {
            return {std::max<qint64>(0, PercentOfTruncated(x, request.secondaryRatePercentMicros)),
                    WithholdingBasis::SecondaryPercentage};
        }
        const MonthlyTaxRow* row = table.Find(x);
        if (!row)
            return {0, WithholdingBasis::NoMatchingRow};
        if (row->secondaryRateMicros) {
            return TaxOf(AmountScaled(row->secondaryMicros) + RateOfExcess(*row->secondaryRateMicros, x - row->from),
                          WithholdingBasis::TableRate);
        }
        return TaxOf(AmountScaled(row->secondaryMicros), WithholdingBasis::TableAmount);
    }

    // Must precede the general lookup, which would apply a plain row to these amounts. Exactly
    // 1,010,000 yen still takes the table's own row.
    if (!table.HasRates() && x > kOldTableRateFrom) {
        const MonthlyTaxRow* base = table.Find(kOldTableRateFrom);
        if (!base)
            return {0, WithholdingBasis::NoMatchingRow};
        // For x = 2,000,000 the middle part is 750,000 and the upper part 240,000, adding 236,250
        // + 91,200 = 327,450 yen to the base amount. Up to 1,760,000 the upper part is 0.
        const qint64 middle = std::min(x, kOldTableUpperRateFrom) - kOldTableRateFrom;
        const qint64 upper = std::max<qint64>(0, x - kOldTableUpperRateFrom);
        return TaxOf(AmountScaled(PrimaryAmountMicros(*base, request.dependants)) +
                          RateOfExcess(kOldTableRatePercentMicros, middle) +
                          RateOfExcess(kOldTableUpperRatePercentMicros, upper),
                      WithholdingBasis::OldTopRates);
    }

    const MonthlyTaxRow* row = table.Find(x);
    if (!row)
        return {0, WithholdingBasis::NoMatchingRow};
    const Scaled amount = AmountScaled(PrimaryAmountMicros(*row, request.dependants));
    if (row->primaryRateMicros)
        return TaxOf(amount + RateOfExcess(*row->primaryRateMicros, x - row->from), WithholdingBasis::TableRate);
    return TaxOf(amount, WithholdingBasis::TableAmount);
}

QString NoTaxRowNotice(const QString& employeeName, qint64 taxable)
{
    // Both values go into one arg() call, so a "%2" inside a name is not taken for a placeholder.
    return QStringLiteral("%1さんの課税対象額（%2円）に当たる行が源泉徴収税額表にありません。所得税を0円としました。")
        .arg(employeeName, QLocale(QLocale::Japanese, QLocale::Japan).toString(taxable));
}

}  // namespace divez
