/*
 * Checks how much income tax is withheld from a month's pay, how employment insurance is rounded,
 * and the exact decimal arithmetic beneath them. Amounts are looked up in two tables that are
 * built once and shared: Old(), a small one made from bytes here, and Shipped(), loaded from the
 * program folder. The parameterized tests turn one line of a case array into a request and compare
 * the tax in whole yen and, for the monthly rule, the basis it was taken from. Rates are integers
 * in millionths, so the expected values hold to the last yen.
 */
#include "core/payroll/withholding.h"

#include "core/payroll/exact_money.h"

#include "data/paths.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace divez {
namespace {

// An old-style table without rate fields: a heading line, a row from 0, two
// adjacent rows, two overlapping ones, the row that holds 1,010,000 and a
// 乙欄-only top row.
QByteArray OldTable()
{
    // Eleven amounts and bounds follow the empty first field and no rates come after them, which
    // is what makes this an old table. Nothing covers 91,000 to 1,009,000, so 95,000 can be used
    // for an amount without a row.
    const QString text = QStringLiteral(
        "区分\t以上\t未満\t0人\t1人\t2人\t3人\t4人\t5人\t6人\t7人\t乙欄\r\n"
        "\t0\t88,000\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"
        "\t88000\t89000\t130\t0\t0\t0\t0\t0\t0\t0\t3200\r\n"
        "\t89000\t90000\t180\t0\t0\t0\t0\t0\t0\t0\t3200\r\n"
        "\t90000\t91000\t250\t200\t150\t100\t80\t60\t40\t5000\t3300\r\n"
        "\t90000\t91000\t999\t999\t999\t999\t999\t999\t999\t999\t9999\r\n"
        "\t1009000\t1011000\t200000\t190000\t180000\t170000\t160000\t150000\t140000\t130000\t400000\r\n"
        "\t1011000\t2147483647\t0\t0\t0\t0\t0\t0\t0\t0\t500000\r\n");
    QStringEncoder encode("windows-31j");
    return encode(text);
}

const MonthlyTaxTable& Old()
{
    // Built on first use and kept. FromFileBytes accepts the gap and the overlapping rows;
    // LoadMonthlyTaxTable refuses a file whose brackets do not join.
    static const MonthlyTaxTable table = MonthlyTaxTable::FromFileBytes(OldTable());
    return table;
}

const MonthlyTaxTable& Shipped()
{
    static const MonthlyTaxTable table = [] {
        MonthlyTaxTable t;
        const DbResult r = LoadMonthlyTaxTable(ProgramFolder(), t);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns one. A failed load is reported in the test that first asks for the
        // table; later ones just see it without rows.
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return t;
    }();
    return table;
}

// Cases name their table instead of holding it, so the file is read while a test is running and
// not during static initialisation.
enum class Table { Old, Shipped };

struct TaxCase {
    const char* name;
    Table table;
    TaxColumn column;
    int dependants;
    qint64 taxable;
    qint64 wantTax;
    WithholdingBasis wantBasis;
};

void PrintTo(const TaxCase& c, std::ostream* os) { *os << c.name; }

class MonthlyWithholdingTest : public ::testing::TestWithParam<TaxCase> {};

TEST_P(MonthlyWithholdingTest, GivesTheTaxOfTheRule)
{
    const TaxCase& c = GetParam();
    WithholdingRequest request;
    request.taxable = c.taxable;
    request.column = c.column;
    request.dependants = c.dependants;
    // Counts only for 乙欄 pay below the first amount in that column: 87,999 × 3.063 % = 2,695.4,
    // withheld as 2,695.
    request.secondaryRatePercentMicros = 3'063'000;  // 3.063 %
    const Withholding w = MonthlyWithholding(c.table == Table::Old ? Old() : Shipped(), request);
    EXPECT_EQ(w.tax, c.wantTax);
    // The basis is compared too, because different rules can give the same yen: 200,000 comes from
    // the table at 1,010,000 and from the top rates one yen later.
    EXPECT_EQ(w.basis, c.wantBasis);
}

constexpr auto P = TaxColumn::Primary;
constexpr auto S = TaxColumn::Secondary;
using B = WithholdingBasis;

// Nine dependants pay the amount for seven less 1,610 for each one beyond: 5,000 − 3,220 = 1,780;
// with twelve the result would be −3,050 and becomes 0. The old top rate adds to the table amount
// at 1,010,000: for 1,010,004 that is 200,000 + 4 × 31.5 % = 200,001.26, cut to 200,001. In the
// shipped table the tax grows by 10,210 from 740,000 to 790,000, that is 20.42 %, so 789,999 gives
// 81,889.79 and is cut to 81,889.
const TaxCase kCases[] = {
    {"NothingTaxableAtZero", Table::Old, P, 0, 0, 0, B::NothingTaxable},
    {"NothingTaxableBelowZeroInSecondary", Table::Old, S, 0, -5000, 0, B::NothingTaxable},
    {"RowFromZero", Table::Old, P, 0, 50000, 0, B::TableAmount},
    {"LastYenOfARowStaysInIt", Table::Old, P, 0, 88999, 130, B::TableAmount},
    {"LowerBoundBelongsToTheNextRow", Table::Old, P, 0, 89000, 180, B::TableAmount},
    {"EarlierOfTwoOverlappingRowsWins", Table::Old, P, 0, 90500, 250, B::TableAmount},
    {"DependantsPickTheirColumn", Table::Old, P, 3, 90500, 100, B::TableAmount},
    {"BeyondSevenDependantsLessPerExtra", Table::Old, P, 9, 90500, 5000 - 2 * 1610, B::TableAmount},
    {"BeyondSevenDependantsNeverNegative", Table::Old, P, 12, 90500, 0, B::TableAmount},
    {"NegativeDependantsCountAsNone", Table::Old, P, -1, 90500, 250, B::TableAmount},
    {"AmountOutsideEveryRow", Table::Old, P, 0, 95000, 0, B::NoMatchingRow},
    {"OldTableAtTheRateThresholdTakesTheTable", Table::Old, P, 0, 1010000, 200000, B::TableAmount},
    // 31.5 % of the excess, not of the whole amount (which gave 318,150).
    {"OldTableOneYenAboveThreshold", Table::Old, P, 0, 1010001, 200000, B::OldTopRates},
    {"OldTableRateOfExcessTruncated", Table::Old, P, 0, 1010004, 200001, B::OldTopRates},
    {"OldTableLastYenBeforeUpperRate", Table::Old, P, 0, 1759999, 436249, B::OldTopRates},
    // 236,250 on top of the table amount (the whole-amount rule gave 668,800).
    {"OldTableAtUpperRateThreshold", Table::Old, P, 0, 1760000, 436250, B::OldTopRates},
    {"OldTableUpperRateOfExcess", Table::Old, P, 0, 1760003, 436251, B::OldTopRates},
    {"OldTableUsesTheDependantsAmountAtThreshold", Table::Old, P, 1, 1010100, 190031, B::OldTopRates},
    {"SecondaryBelowFirstAmountUsesPercentage", Table::Old, S, 0, 87999, 2695, B::SecondaryPercentage},
    {"SecondaryAtFirstAmountUsesTable", Table::Old, S, 0, 88000, 3200, B::TableAmount},
    {"SecondaryHasNoTopRates", Table::Old, S, 0, 2000000, 500000, B::TableAmount},
    // 2026 table, amounts read off the official table.
    {"ShippedRowFromZero", Table::Shipped, P, 0, 104999, 0, B::TableAmount},
    {"ShippedFirstAmount", Table::Shipped, P, 0, 105000, 170, B::TableAmount},
    {"ShippedFirstRateRow", Table::Shipped, P, 0, 740000, 71680, B::TableRate},
    {"ShippedRateOfExcessTruncated", Table::Shipped, P, 0, 789999, 81889, B::TableRate},
    {"ShippedNextRateRow", Table::Shipped, P, 0, 790000, 81890, B::TableRate},
    {"ShippedTopRowSevenDependants", Table::Shipped, P, 7, 3500001, 1080000, B::TableRate},
    {"ShippedSecondaryBelowFirstAmount", Table::Shipped, S, 0, 104999, 3216, B::SecondaryPercentage},
    {"ShippedSecondaryFirstAmount", Table::Shipped, S, 0, 105000, 3800, B::TableAmount},
    {"ShippedSecondaryInsideItsRateBracket", Table::Shipped, S, 0, 800000, 283704, B::TableRate},
    {"ShippedSecondaryRowStartingInsideBracket", Table::Shipped, S, 0, 790000, 279620, B::TableRate},
    {"ShippedSecondaryExactHalfAmountTruncated", Table::Shipped, S, 0, 3500000, 1477815, B::TableRate},
};

INSTANTIATE_TEST_SUITE_P(Rows, MonthlyWithholdingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PercentCase {
    const char* name;
    qint64 taxable;
    // Percent times a million: 3'000'000 is 3 %.
    qint64 ratePercentMicros;
    qint64 want;
};

void PrintTo(const PercentCase& c, std::ostream* os) { *os << c.name; }

class SecondaryPercentageTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(SecondaryPercentageTest, IsTruncatedToWholeYen)
{
    const PercentCase& c = GetParam();
    WithholdingRequest request;
    request.taxable = c.taxable;
    request.column = TaxColumn::Secondary;
    request.secondaryRatePercentMicros = c.ratePercentMicros;
    // The taxable amounts used here are all below 88,000, where the old table's 乙欄 amounts begin;
    // from there on the table would answer and the rate would not matter.
    EXPECT_EQ(MonthlyWithholding(Old(), request).tax, c.want);
}

// 12,150 × 3 % = 364.5 gives 364 both by cutting and by rounding half to even. 12,250 × 3 % =
// 367.5 tells them apart: cutting gives 367, half to even would give 368.
const PercentCase kPercentCases[] = {
    {"WholeYen", 50000, 3'000'000, 1500},
    {"ExactHalfBelowEven", 12150, 3'000'000, 364},
    {"ExactHalfAboveOddIsNotRoundedUp", 12250, 3'000'000, 367},
    {"DecimalRate", 10000, 3'063'000, 306},
};

INSTANTIATE_TEST_SUITE_P(Rows, SecondaryPercentageTest, ::testing::ValuesIn(kPercentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MonthlyTaxTableTest, KeepsAtMostFiveHundredLines)
{
    QByteArray bytes;
    // Row i runs from 10i up to but not including 10i + 10. The last one kept is row 499, from
    // 4,990 to 4,999, so 4,995 is found and 5,000, the start of row 500, is not.
    for (int i = 0; i < 600; ++i)
        bytes += "\t" + QByteArray::number(i * 10) + "\t" + QByteArray::number(i * 10 + 10) + "\t" +
                 QByteArray::number(i) + "\r\n";
    const MonthlyTaxTable table = MonthlyTaxTable::FromFileBytes(bytes);
    EXPECT_EQ(table.Rows().size(), 500);
    EXPECT_NE(table.Find(4995), nullptr);
    EXPECT_EQ(table.Find(5000), nullptr);
}

TEST(MonthlyTaxTableTest, ReadsOldFilesWithoutRates)
{
    EXPECT_FALSE(Old().HasRates());
    // The row from 0 has 0 in its 乙欄 field and does not count as a first amount. The result
    // decides where the percentage stops and the table takes over.
    EXPECT_EQ(Old().FirstSecondaryAmountFrom(), 88000);
    EXPECT_TRUE(Shipped().HasRates());
    EXPECT_EQ(Shipped().FirstSecondaryAmountFrom(), 105000);
}

TEST(MonthlyTaxTableTest, ShippedTableCoversEveryAmount)
{
    // Takes amounts from the bottom to the top of the table; 2,147,483,646 is the last one below
    // the upper bound of the top row.
    for (const qint64 x : {qint64(1), qint64(104999), qint64(740000), qint64(1709999), qint64(2147483646)}) {
        EXPECT_NE(Shipped().Find(x), nullptr) << x;
    }
    EXPECT_LE(Shipped().Rows().size(), kMonthlyTaxTableMaxRows);
}

TEST(MonthlyTaxTableTest, FindsTheFileWithOrWithoutTrailingSeparator)
{
    EXPECT_EQ(MonthlyTaxTablePath(QStringLiteral("/opt/divez")), QStringLiteral("/opt/divez/2007_01.txt"));
    // The strings are compared as they are, so a doubled separator would fail even though it names
    // the same file.
    EXPECT_EQ(MonthlyTaxTablePath(QStringLiteral("/opt/divez/")), QStringLiteral("/opt/divez/2007_01.txt"));
}

TEST(MonthlyTaxTableTest, MissingFileIsReported)
{
    // A copy, so the shared table stays untouched whatever the load does. It starts filled to show
    // that a failed load does not clear it.
    MonthlyTaxTable table = Old();
    const DbResult r = LoadMonthlyTaxTable(QStringLiteral("/nonexistent-folder"), table);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("2007_01.txt")));
    EXPECT_FALSE(table.IsEmpty());  // what was loaded before stays
}

struct RoundingCase {
    const char* name;
    qint64 wages;
    // Per mille times a million: 5'500'000 is 5.5 ‰.
    qint64 ratePerMilleMicros;
    qint64 want;
};

void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.name; }

class EmploymentInsuranceRoundingTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(EmploymentInsuranceRoundingTest, DropsHalfAndBelowRoundsAboveUp)
{
    const RoundingCase& c = GetParam();
    EXPECT_EQ(PerMilleDeduction(c.wages, c.ratePerMilleMicros), c.want);
}

// An exact half goes down whatever digit stands before it: 1,000 × 5.5 ‰ = 5.5 gives 5 and 250 × 6
// ‰ = 1.5 gives 1, where half to even would give 6 and 2. Anything above a half goes up, unlike
// the income tax, which is always cut.
const RoundingCase kRoundingCases[] = {
    {"WholeRate", 210000, 6'000'000, 1260},
    {"ExactHalfIsDropped", 1000, 5'500'000, 5},
    {"JustAboveHalfRoundsUp", 1001, 5'500'000, 6},  // 5.5055
    {"BelowHalfIsDropped", 1100, 5'500'000, 6},  // 6.05
    {"DecimalRateWholeResult", 200000, 5'500'000, 1100},
    {"WholeRateHalf", 250, 6'000'000, 1},  // 1.5 → 1
    {"WholeRateAboveHalf", 260, 6'000'000, 2},  // 1.56 → 2
};

INSTANTIATE_TEST_SUITE_P(Rows, EmploymentInsuranceRoundingTest, ::testing::ValuesIn(kRoundingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExactMoneyTest, ReadsDecimalText)
{
    // Micros are millionths kept in an integer, so the half yen survives exactly as 500'000.
    // Commas in the text are skipped.
    EXPECT_EQ(ParseMicros(u"1,477,815.5"), 1'477'815'500'000);
    EXPECT_EQ(ParseMicros(u"45.945"), 45'945'000);
    EXPECT_EQ(ParseMicros(u"-3"), -3'000'000);
    EXPECT_EQ(ParseMicros(u"0.0000005"), 0);   // half to even
    EXPECT_EQ(ParseMicros(u"0.0000015"), 2);
    // Unreadable and empty text give no value at all, which a caller can tell from a real 0.
    EXPECT_FALSE(ParseMicros(u"abc"));
    EXPECT_FALSE(ParseMicros(u""));
    // The way back drops the commas and the trailing zeros, so the text is not the one that was
    // parsed.
    EXPECT_EQ(MicrosText(1'477'815'500'000), QStringLiteral("1477815.5"));
    EXPECT_EQ(YenTimesHours(1000, 0.3), 300);  // never 299 from a binary fraction
}

}  // namespace
}  // namespace divez
