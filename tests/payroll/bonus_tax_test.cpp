/*
 * Checks the tax and net pay of a bonus against small tables built in memory, then the parser and
 * the shipped rate tables. Each BonusCase goes through ComputeBonusTax, which picks the rate
 * table, the monthly table or no tax, and the test compares the figures and the method it reports.
 * Since Rates() and Monthly() hold made-up bounds, the expected yen can be worked out by hand and
 * do not move with the official rates. A second table of cases checks the notice shown when there
 * is no usable previous pay.
 */
#include "core/payroll/bonus_tax.h"

#include "data/paths.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

QByteArray Cp932(const QString& text)
{
    QStringEncoder encode("windows-31j");
    return encode(text);
}

// Five 甲欄 rows: the same bounds for 0-6 dependants, other bounds for 7; the
// fourth row has no 未満 and the last is the catch-all.
QByteArray PrimaryFile()
{
    struct Row {
        const char* rate;
        const char* bounds;   // 以上, 未満 for 0-6 dependants
        const char* bounds7;  // for 7 or more
    };
    // Bounds are in thousands of yen, so 100 to 200 takes keys from 100,000 up to 199,999. Column
    // 7 has shifted bounds: a key of 120,000 falls in the 2.042 row with no dependant but in the 0
    // row with seven, so a wrong column gives a wrong tax.
    const Row rows[] = {
        {"0", "0\t100", "0\t150"},
        {"2.042", "100\t200", "150\t250"},
        {"4.084", "200\t300", "250\t350"},
        {"6.126", "300\t", "350\t"},
        {"10.21", "400\t500", "450\t500"},
    };
    QString text;
    // A line is the rate and eight pairs of bounds. The row without an upper bound keeps its tab,
    // so the later pairs stay in their places.
    for (const Row& r : rows) {
        text += QLatin1String(r.rate);
        for (int d = 0; d < 7; ++d)
            text += QLatin1Char('\t') + QLatin1String(r.bounds);
        text += QLatin1Char('\t') + QLatin1String(r.bounds7) + QStringLiteral("\r\n");
    }
    // Were the blank line taken for a row, it would become the last one and the 10.21 row would no
    // longer be the catch-all.
    return Cp932(text + QStringLiteral("\r\n"));  // a trailing blank line is no row
}

QByteArray SecondaryFile()
{
    return Cp932(QStringLiteral("10.21\t0\t222\r\n20.42\t222\t293\r\n"));
}

const BonusRateTable& Rates()
{
    static const BonusRateTable table = BonusRateTable::FromFileBytes(PrimaryFile(), SecondaryFile());
    return table;
}

// A small monthly table: nothing below 100,000; 1,000 (甲欄, no dependant)
// and 5,000 (乙欄) up to 200,000; 5,000 and 20,000 up to 400,000.
const MonthlyTaxTable& Monthly()
{
    // After the empty first field come 以上, 未満, the tax for 0 to 7 dependants and the 乙欄 tax. These
    // bounds are in yen, not in thousands as in the bonus tables.
    static const MonthlyTaxTable table = MonthlyTaxTable::FromFileBytes(Cp932(QStringLiteral(
        "\t0\t100000\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"
        "\t100000\t200000\t1000\t500\t0\t0\t0\t0\t0\t0\t5000\r\n"
        "\t200000\t400000\t5000\t4000\t3000\t2000\t1000\t0\t0\t0\t20000\r\n")));
    return table;
}

// Percent in millionths, the same scale as the bonus rates, where 2.042 is 2'042'000.
constexpr qint64 kThreePercent = 3'000'000;

// Rows fill this by position, and neighbouring amounts share the type qint64, so two swapped
// values still compile. The name becomes part of the test's name and must be unique, with only
// letters, digits and underscores.
struct BonusCase {
    const char* name;
    qint64 bonus, pension, socialInsurance, adjustment;
    const char* column;
    int dependants;
    std::optional<qint64> previousMonthPay;
    qint64 wantTaxable, wantTax, wantNet;
    // nullopt when no rate row was used. A rate of 0 is different: a row was found and it asks for
    // no tax.
    std::optional<qint64> wantRateMicros;
    BonusTaxMethod wantMethod;
};

class BonusTaxTableTest : public ::testing::TestWithParam<BonusCase> {};

// The previous month's pay only selects the row; the rate applies to the bonus less pension and
// social insurance. First case: 500,000 - 40,000 - 10,000 = 450,000, of which 2.042 percent is
// 9,189, and the net is 450,000 - 9,189 + 1,000 = 441,811. The adjustment joins after the tax and
// is not taxed.
TEST_P(BonusTaxTableTest, ComputesTaxAndNet)
{
    const BonusCase& c = GetParam();
    BonusFigures f;
    f.bonus = c.bonus;
    f.pension = c.pension;
    f.socialInsurance = c.socialInsurance;
    f.adjustment = c.adjustment;
    f.taxColumnText = QString::fromUtf8(c.column);
    f.dependants = c.dependants;
    const BonusTax tax = ComputeBonusTax(Rates(), Monthly(), f, c.previousMonthPay, kThreePercent);
    EXPECT_EQ(tax.taxable, c.wantTaxable);
    EXPECT_EQ(tax.tax, c.wantTax);
    EXPECT_EQ(tax.net, c.wantNet);
    EXPECT_EQ(tax.rateMicros, c.wantRateMicros);
    EXPECT_EQ(tax.method, c.wantMethod);
    EXPECT_FALSE(BonusTaxMethodText(tax).isEmpty());
}

constexpr auto Rate = BonusTaxMethod::RateTable;

// The monthly method adds a sixth of the bonus to the previous pay, takes the tax on the sum less
// the tax on that pay alone, and multiplies by 6. For 1,200,000 and 100,000: 300,000 is taxed
// 5,000 and 100,000 is taxed 1,000, so 4,000 x 6 = 24,000. It applies without a previous pay or
// when the bonus is more than ten times it; exactly ten times, 600,000 against 60,000, stays with
// the rate table.
INSTANTIATE_TEST_SUITE_P(
    Cases, BonusTaxTableTest,
    ::testing::Values(
        BonusCase{"RateOfThePreviousMonthsPay", 500000, 40000, 10000, 1000, "甲欄", 0, 150000, 450000, 9189, 441811,
                  2'042'000, Rate},
        BonusCase{"KeyAtTheLowerBoundTakesTheRow", 100000, 0, 0, 0, "甲欄", 0, 100000, 100000, 2042, 97958, 2'042'000,
                  Rate},
        BonusCase{"KeyBelowTheUpperBoundStaysInTheRowBefore", 100000, 0, 0, 0, "甲欄", 0, 99999, 100000, 0, 100000, 0,
                  Rate},
        BonusCase{"LastRowTakesEveryLargerKey", 1000000, 0, 0, 0, "甲欄", 0, 5000000, 1000000, 102100, 897900,
                  10'210'000, Rate},
        BonusCase{"RowWithoutUpperBoundTakesNothingBeforeTheLast", 100000, 0, 0, 0, "甲欄", 0, 350000, 100000, 0,
                  100000, std::nullopt, BonusTaxMethod::NoRow},
        BonusCase{"SevenOrMoreDependantsUseTheLastColumn", 100000, 0, 0, 0, "甲欄", 9, 120000, 100000, 0, 100000, 0,
                  Rate},
        BonusCase{"FewerDependantsUseTheirColumn", 100000, 0, 0, 0, "甲欄", 0, 120000, 100000, 2042, 97958, 2'042'000,
                  Rate},
        BonusCase{"EmptyColumnTextIsPrimary", 100000, 0, 0, 0, "", 0, 120000, 100000, 2042, 97958, 2'042'000, Rate},
        BonusCase{"SecondaryColumn", 100000, 0, 0, 0, "乙欄", 0, 250000, 100000, 20420, 79580, 20'420'000, Rate},
        BonusCase{"SecondaryCatchAll", 100000, 0, 0, 0, "乙欄", 0, 900000, 100000, 20420, 79580, 20'420'000, Rate},
        BonusCase{"SecondaryFirstRow", 100000, 0, 0, 0, "乙欄", 0, 100000, 100000, 10210, 89790, 10'210'000, Rate},
        BonusCase{"TaxTruncatedAtAnExactHalf", 75000, 0, 0, 0, "甲欄", 0, 150000, 75000, 1531, 73469, 2'042'000, Rate},
        BonusCase{"NoPreviousPayUsesTheMonthlyTable", 600000, 0, 0, 0, "甲欄", 0, std::nullopt, 600000, 6000, 594000,
                  std::nullopt, BonusTaxMethod::MonthlyNoPreviousPay},
        BonusCase{"MoreThanTenTimesUsesTheMonthlyTable", 600000, 0, 0, 0, "甲欄", 0, 10000, 600000, 6000, 594000,
                  std::nullopt, BonusTaxMethod::MonthlyOverTenTimes},
        BonusCase{"MonthlyTableDifferenceOverTheKey", 1200000, 0, 0, 0, "甲欄", 0, 100000, 1200000, 24000, 1176000,
                  std::nullopt, BonusTaxMethod::MonthlyOverTenTimes},
        BonusCase{"ExactlyTenTimesKeepsTheRateTable", 600000, 0, 0, 0, "甲欄", 0, 60000, 600000, 0, 600000, 0, Rate},
        BonusCase{"SecondaryMonthlyTable", 600000, 0, 0, 0, "乙欄", 0, std::nullopt, 600000, 30000, 570000,
                  std::nullopt, BonusTaxMethod::MonthlyNoPreviousPay},
        BonusCase{"SecondaryPercentageBelowTheTable", 300000, 0, 0, 0, "乙欄", 0, std::nullopt, 300000, 9000, 291000,
                  std::nullopt, BonusTaxMethod::MonthlyNoPreviousPay},
        BonusCase{"NoPayButNegativeKeyCountsAsNone", 600000, 0, 0, 0, "甲欄", 0, -5000, 600000, 6000, 594000,
                  std::nullopt, BonusTaxMethod::MonthlyNoPreviousPay},
        BonusCase{"DeductionsReachingTheBonusStillPayTheAdjustment", 100000, 60000, 40000, 500, "甲欄", 0, 150000, 0,
                  0, 500, std::nullopt, BonusTaxMethod::NothingTaxable},
        BonusCase{"DeductionsAboveTheBonusGiveANegativeNet", 100000, 80000, 40000, 0, "甲欄", 0, 150000, -20000, 0,
                  -20000, std::nullopt, BonusTaxMethod::NothingTaxable},
        BonusCase{"NoBonusPaysOnlyTheAdjustment", 0, 0, 0, 700, "甲欄", 0, 150000, 0, 0, 700, std::nullopt,
                  BonusTaxMethod::NothingTaxable}),
    [](const ::testing::TestParamInfo<BonusCase>& info) { return std::string(info.param.name); });

// A half goes to the even neighbour before scaling: 2.5 becomes 2 and 3.5 becomes 4. Unreadable,
// missing and too large bounds all read as 0, a thousands comma is accepted and a surplus field is
// ignored.
TEST(BonusRateTableTest, ReadsBoundsInThousandsRoundedHalfToEven)
{
    const BonusRateTable t = BonusRateTable::FromFileBytes(Cp932(QStringLiteral("1.5\t2.5\t3.5\tx\r\n")),
                                                           Cp932(QStringLiteral("7\t1,000\t99999999\textra\r\n")));
    ASSERT_EQ(t.PrimaryRows().size(), 1);
    const BonusRateRow& p = t.PrimaryRows().first();
    EXPECT_EQ(p.rateMicros, 1'500'000);
    EXPECT_EQ(p.from[0], 2000);
    EXPECT_EQ(p.below[0], 4000);
    EXPECT_EQ(p.from[1], 0);  // not a number
    EXPECT_EQ(p.below[7], 0);  // missing
    ASSERT_EQ(t.SecondaryRows().size(), 1);
    EXPECT_EQ(t.SecondaryRows().first().from[0], 1'000'000);
    EXPECT_EQ(t.SecondaryRows().first().below[0], 0);  // beyond the stored range
}

// Depends on the tables in the program folder, so a change of their row count or of a sampled rate
// fails here. Find takes the 乙欄 flag, the dependants and the key in yen; the ASSERT before each
// read stops the test on a null row.
TEST(BonusRateTableTest, ShippedTablesAreTheOfficialRates)
{
    BonusRateTable t;
    const DbResult r = LoadBonusRateTables(ProgramFolder(), t);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(t.PrimaryRows().size(), 21);
    EXPECT_EQ(t.SecondaryRows().size(), 5);
    const BonusRateRow* row = t.Find(false, 0, 300000);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rateMicros, 8'168'000);
    row = t.Find(false, 7, 307999);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rateMicros, 0);
    row = t.Find(true, 0, 221999);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rateMicros, 10'210'000);
    row = t.Find(false, 0, 50'000'000);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rateMicros, 45'945'000);
}

// Only the 甲欄 file is written, so the error must name the other one, which is really absent.
TEST(BonusRateTableTest, MissingFileIsRefusedWithItsName)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(kPrimaryBonusRateFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\t0\t10\r\n");
    f.close();
    BonusRateTable t;
    const DbResult r = LoadBonusRateTables(dir.path(), t);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(kSecondaryBonusRateFileName));
}

TEST(BonusRateTableTest, RateTextIsTheShortestDecimal)
{
    EXPECT_EQ(BonusRateText(2'042'000), QStringLiteral("2.042"));
    EXPECT_EQ(BonusRateText(10'000'000), QStringLiteral("10"));
}

// The notice under the tax: a previous pay that is missing, and one that is
// there but 0 or less and so counts as 0. A bonus of 600,000 is taxed by the
// monthly table in every row.
struct NoticeCase {
    const char* name;
    std::optional<qint64> previousMonthPay;
    const char* notice;
};

class BonusNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

// BonusTaxMethodText gets nothing but the result, so ComputeBonusTax must carry the previous pay
// in it as given: -5000 counts as 0 in the calculation, yet the notice still shows -5,000円.
TEST_P(BonusNoticeTest, SaysWhyTheMonthlyTableWasUsed)
{
    const NoticeCase& c = GetParam();
    BonusFigures f;
    f.bonus = 600000;
    f.taxColumnText = QStringLiteral("甲欄");
    const BonusTax tax = ComputeBonusTax(Rates(), Monthly(), f, c.previousMonthPay, kThreePercent);
    EXPECT_EQ(tax.method, BonusTaxMethod::MonthlyNoPreviousPay);
    EXPECT_EQ(BonusTaxMethodText(tax), QString::fromUtf8(c.notice));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BonusNoticeTest,
    ::testing::Values(
        NoticeCase{"NoPreviousPay", std::nullopt, "前月の給与がないため、月額表で計算しました。"},
        NoticeCase{"PreviousPayZero", 0,
                   "前月の社会保険料等控除後の給与（0円）が0円以下のため、0円として月額表で計算しました。"},
        NoticeCase{"PreviousPayNegative", -5000,
                   "前月の社会保険料等控除後の給与（-5,000円）が0円以下のため、0円として月額表で計算しました。"}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
