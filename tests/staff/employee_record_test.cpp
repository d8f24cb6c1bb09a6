/*
 * Checks the rules behind an employee's row without a window or a database: column order, values
 * of a new row, and how typed texts are read, limited or refused. The functions take the text of a
 * box as typed, so many cases are about empty, non-numeric or oddly written input. Those that can
 * refuse return an empty optional, while the caption and the cap on dependants answer with a text.
 */
#include "staff/employee_record.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

TEST(EmployeeRecord, ColumnsInTableOrder)
{
    // ASSERT, because the index 15 and last() below rely on the list having its full length.
    ASSERT_EQ(EmployeeColumns().size(), 36);
    EXPECT_EQ(EmployeeColumns().first(), u"氏名ID"_s);
    EXPECT_EQ(EmployeeColumns()[15], u"税表区分"_s);
    EXPECT_EQ(EmployeeColumns().last(), u"雇用保険料率"_s);
}

TEST(EmployeeRecord, NewRowDefaults)
{
    // The key passed in becomes the first value; the others follow in the order of
    // EmployeeColumns, which is why EmployeeColumnIndex can be used to find them.
    const QVariantList v = NewEmployeeValues(13);
    ASSERT_EQ(v.size(), 36);
    EXPECT_EQ(v[0].toInt(), 13);
    EXPECT_EQ(v[EmployeeColumnIndex(u"氏名"_s)].toString(), u""_s);
    EXPECT_EQ(v[EmployeeColumnIndex(u"税表区分"_s)].toString(), u"甲欄"_s);
    EXPECT_EQ(v[EmployeeColumnIndex(u"給料"_s)].toInt(), 0);
    EXPECT_EQ(v[EmployeeColumnIndex(u"退職"_s)].toInt(), 0);
    EXPECT_EQ(v[EmployeeColumnIndex(u"送信区分"_s)].toInt(), 0);
    EXPECT_EQ(v[EmployeeColumnIndex(u"雇用保険料率"_s)].toInt(), 0);
    // Checks the type and not the text: a new row's birth date is held as a string, not as a date
    // value.
    EXPECT_EQ(v[EmployeeColumnIndex(u"生年月日"_s)].typeId(), QMetaType::QString);
}

struct TextCase {
    const char* name;
    QString in;
    QString out;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Dependants : public ::testing::TestWithParam<TextCase> {};
TEST_P(Dependants, Capped) { EXPECT_EQ(CapDependantsText(GetParam().in), GetParam().out); }
// 8 and 120 are cut to 7. Letters also end as 7, but an empty box stays empty instead of being
// filled with a number.
INSTANTIATE_TEST_SUITE_P(
    Table, Dependants,
    ::testing::Values(TextCase{"eight_becomes_seven", u"8"_s, u"7"_s},
                      TextCase{"seven_stays", u"7"_s, u"7"_s},
                      TextCase{"zero_stays", u"0"_s, u"0"_s},
                      TextCase{"empty_stays_empty", u""_s, u""_s},
                      TextCase{"letters_become_seven", u"abc"_s, u"7"_s},
                      TextCase{"large_becomes_seven", u"120"_s, u"7"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmployeeRecord, PayTypeIsTheExactTextZero)
{
    EXPECT_FALSE(IsMonthlyPaid(u"0"_s));
    // The text is compared, not its value: 00 counts as monthly paid although it equals zero, and
    // so does an empty box.
    EXPECT_TRUE(IsMonthlyPaid(u"00"_s));
    EXPECT_TRUE(IsMonthlyPaid(u""_s));
    EXPECT_TRUE(IsMonthlyPaid(u"250000"_s));
}

TEST(EmployeeRecord, LabourInsuranceOverridesRate)
{
    EXPECT_FALSE(LabourInsuranceOverridesRate(u"0"_s));
    EXPECT_TRUE(LabourInsuranceOverridesRate(u"1500"_s));
    // A text that is no number overrides the rate as well, just as 1500 does.
    EXPECT_TRUE(LabourInsuranceOverridesRate(u"x"_s));
}

TEST(EmployeeRecord, DefaultNickname)
{
    // The first three characters of the name; 山田 has two and is kept whole.
    EXPECT_EQ(DefaultNickname(u"山田太郎"_s), u"山田太"_s);
    EXPECT_EQ(DefaultNickname(u"山田"_s), u"山田"_s);
}

TEST(EmployeeRecord, WholeNumbers)
{
    EXPECT_EQ(ParseWholeNumber(u"250000"_s), 250000);
    // Full-width digits, as a Japanese input method types them, count like ordinary ones, and
    // spaces around a number are ignored.
    EXPECT_EQ(ParseWholeNumber(u"２５００"_s), 2500);
    EXPECT_EQ(ParseWholeNumber(u" 12 "_s), 12);
    EXPECT_FALSE(ParseWholeNumber(u""_s));
    EXPECT_FALSE(ParseWholeNumber(u"12a"_s));
    EXPECT_FALSE(ParseWholeNumber(u"1.5"_s));
}

TEST(EmployeeRecord, LedgerDates)
{
    // Month and day are padded to two digits, so ledger dates kept as text also sort in date
    // order.
    EXPECT_EQ(NormalizeLedgerDate(u"1980/3/5"_s), u"1980/03/05"_s);
    EXPECT_EQ(NormalizeLedgerDate(u"2024/03/31"_s), u"2024/03/31"_s);
    // Well formed, but no real day: even in the leap year 2024 February ends on the 29th.
    EXPECT_FALSE(NormalizeLedgerDate(u"2024/02/30"_s));
    EXPECT_FALSE(NormalizeLedgerDate(u"あした"_s));
}

struct AgeCase {
    const char* name;
    QString birth;
    QDate today;
    std::optional<int> age;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.name; }
class Age : public ::testing::TestWithParam<AgeCase> {};
TEST_P(Age, OnDate) { EXPECT_EQ(EmployeeAge(GetParam().birth, GetParam().today), GetParam().age); }
// The difference in years, 2024 - 1980 = 44, less one until the birthday is reached: 43 on 14
// March, 44 from 15 March on. A birth date that cannot be read gives no age.
INSTANTIATE_TEST_SUITE_P(
    Table, Age,
    ::testing::Values(AgeCase{"day_before_birthday", u"1980/03/15"_s, QDate(2024, 3, 14), 43},
                      AgeCase{"on_birthday", u"1980/03/15"_s, QDate(2024, 3, 15), 44},
                      AgeCase{"after_birthday", u"1980/03/15"_s, QDate(2024, 12, 1), 44},
                      AgeCase{"not_a_date", u"昭和55年"_s, QDate(2024, 3, 15), std::nullopt},
                      AgeCase{"empty", u""_s, QDate(2024, 3, 15), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmployeeRecord, Eras)
{
    EXPECT_EQ(EraToWesternYear(u"昭和"_s, 1), 1926);
    EXPECT_EQ(EraToWesternYear(u"平成"_s, 1), 1989);
    // 昭和 1 is 1926, so 昭和 64 is 1925 + 64 = 1989, the same year as 平成 1: two era years can give
    // one caption.
    EXPECT_EQ(EraYearCaption(u"昭和"_s, u"64"_s), u"1989年"_s);
    EXPECT_EQ(EraYearCaption(u"平成"_s, u"1"_s), u"1989年"_s);
    // An empty or unreadable year gives an empty caption, so no wrong year is shown beside the
    // box.
    EXPECT_EQ(EraYearCaption(u"平成"_s, u""_s), u""_s);
    EXPECT_EQ(EraYearCaption(u"平成"_s, u"x"_s), u""_s);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

TEST(EmploymentInsuranceRateTest, AcceptsPerThousandWithDecimals)
{
    EXPECT_EQ(EmploymentInsuranceRateValue(QStringLiteral("5.5")), QVariant(5.5));
    EXPECT_EQ(EmploymentInsuranceRateValue(QStringLiteral("6")), QVariant(6));
    // 6 and 6.0 have to give equal values.
    EXPECT_EQ(EmploymentInsuranceRateValue(QStringLiteral("6.0")), QVariant(6));
    EXPECT_EQ(EmploymentInsuranceRateValue(QStringLiteral(" 15.25 ")), QVariant(15.25));
    EXPECT_FALSE(EmploymentInsuranceRateValue(QStringLiteral("abc")));
    EXPECT_FALSE(EmploymentInsuranceRateValue(QStringLiteral("-1")));
    // A point needs digits after it, and four decimals are too many, while the two of 15.25 are
    // accepted.
    EXPECT_FALSE(EmploymentInsuranceRateValue(QStringLiteral("5.")));
    EXPECT_FALSE(EmploymentInsuranceRateValue(QStringLiteral("1.2345")));
}

}  // namespace
}  // namespace divez
