/*
 * Checks the holiday calendar in three ways: by single dates, by the equinox formulas and by a
 * count over whole years. The date table puts each row through both HolidayNameWithSubstitute and
 * IsPublicHoliday, so the name and the yes-or-no answer cannot drift apart. The equinox tests
 * compare the formulas with known days and then look the same days up by name, which ties the
 * formulas to the calendar. The yearly count walks each day from 2000 to 2030 and so can catch a
 * holiday missing or doubled on a date that no row lists.
 */
#include "data/holidays.h"
#include "support/fixture.h"

#include <QTime>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// One date and the name it must have. A day off without a festival of its own still has a name,
// 振替休日 or 国民の休日. Many rows stand on either side of a rule change, such as 11 February in 1966 and
// 1967, so that a boundary moved by one year fails; a new rule needs such a pair too.
struct HolidayCase {
    const char* label;
    int year, month, day;
    const char* name;  // empty: no holiday
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const HolidayCase& c, std::ostream* os) { *os << c.label; }

// Dates as the Cabinet Office calendar has them, across every rule change.
const HolidayCase kHolidays[] = {
    // Before and at the start of the law.
    {"DayBeforeLaw", 1948, 7, 19, ""},
    {"LawStartDay", 1948, 7, 20, ""},
    {"FirstAutumnEquinox1948", 1948, 9, 23, "秋分の日"},
    {"NewYear1949", 1949, 1, 1, "元日"},
    // Coming of age: fixed day, then second Monday.
    {"ComingOfAgeFixed1999", 1999, 1, 15, "成人の日"},
    {"NoComingOfAgeOn15th2000", 2000, 1, 15, ""},
    {"ComingOfAgeSecondMonday2000", 2000, 1, 10, "成人の日"},
    {"ComingOfAge2030", 2030, 1, 14, "成人の日"},
    // Foundation day from 1967.
    {"NoFoundationDay1966", 1966, 2, 11, ""},
    {"FoundationDay1967", 1967, 2, 11, "建国記念の日"},
    // The emperor's birthday moves with the reign; none in 2019.
    {"EmperorBirthdayApril1988", 1988, 4, 29, "天皇誕生日"},
    {"EmperorBirthdayDecember1989", 1989, 12, 23, "天皇誕生日"},
    {"EmperorBirthdaySunday2018", 2018, 12, 23, "天皇誕生日"},
    {"SubstituteAfterEmperorBirthday2018", 2018, 12, 24, "振替休日"},
    {"NoEmperorBirthday2019", 2019, 12, 23, ""},
    {"EmperorBirthdayFebruary2020", 2020, 2, 23, "天皇誕生日"},
    {"SubstituteAfterEmperorBirthday2020", 2020, 2, 24, "振替休日"},
    {"NoDecemberHoliday2020", 2020, 12, 23, ""},
    // 29 April and 4 May.
    {"Greenery29April2006", 2006, 4, 29, "みどりの日"},
    {"Showa29April2007", 2007, 4, 29, "昭和の日"},
    {"Greenery4May2007", 2007, 5, 4, "みどりの日"},
    {"SundayAfterGoldenWeek2007", 2007, 5, 6, ""},
    // Golden week substitutes and in-between days.
    {"MondayFourthMay1987", 1987, 5, 4, "振替休日"},
    {"CitizensHoliday1988", 1988, 5, 4, "国民の休日"},
    {"SundayFourthMay1986", 1986, 5, 4, ""},
    {"Substitute6MayTuesday2008", 2008, 5, 6, "振替休日"},
    {"Substitute6MayWednesday2009", 2009, 5, 6, "振替休日"},
    {"Substitute6MayMonday2013", 2013, 5, 6, "振替休日"},
    {"Substitute6MayTuesday2014", 2014, 5, 6, "振替休日"},
    {"Substitute6MayWednesday2015", 2015, 5, 6, "振替休日"},
    {"Substitute6May2019", 2019, 5, 6, "振替休日"},
    {"Substitute6May2020", 2020, 5, 6, "振替休日"},
    {"Substitute6May2026", 2026, 5, 6, "振替休日"},
    {"NoSubstitute7May2026", 2026, 5, 7, ""},
    // The 2019 enthronement.
    {"Showa2019", 2019, 4, 29, "昭和の日"},
    {"RestDay30April2019", 2019, 4, 30, "国民の休日"},
    {"Enthronement2019", 2019, 5, 1, "天皇の即位の日"},
    {"RestDay2May2019", 2019, 5, 2, "国民の休日"},
    {"Constitution2019", 2019, 5, 3, "憲法記念日"},
    {"Greenery2019", 2019, 5, 4, "みどりの日"},
    {"Children2019", 2019, 5, 5, "こどもの日"},
    {"EnthronementCeremony2019", 2019, 10, 22, "即位礼正殿の儀"},
    // One-off ceremonial days.
    {"RoyalWedding1959", 1959, 4, 10, "皇太子明仁親王の結婚の儀"},
    {"StateFuneral1989", 1989, 2, 24, "昭和天皇の大喪の礼"},
    {"EnthronementCeremony1990", 1990, 11, 12, "即位礼正殿の儀"},
    {"RoyalWedding1993", 1993, 6, 9, "皇太子徳仁親王の結婚の儀"},
    // Marine day.
    {"NoMarineDay1995", 1995, 7, 20, ""},
    {"MarineDayFixed1996", 1996, 7, 20, "海の日"},
    {"MarineDayThirdMonday2003", 2003, 7, 21, "海の日"},
    {"MarineDayMoved2020", 2020, 7, 23, "海の日"},
    {"NoMarineDayThirdMonday2020", 2020, 7, 20, ""},
    {"MarineDayMoved2021", 2021, 7, 22, "海の日"},
    {"NoMarineDayThirdMonday2021", 2021, 7, 19, ""},
    // Mountain day.
    {"NoMountainDay2015", 2015, 8, 11, ""},
    {"MountainDay2016", 2016, 8, 11, "山の日"},
    {"MountainDayMoved2020", 2020, 8, 10, "山の日"},
    {"No11August2020", 2020, 8, 11, ""},
    {"MountainDayMovedSunday2021", 2021, 8, 8, "山の日"},
    {"SubstituteAfterMountainDay2021", 2021, 8, 9, "振替休日"},
    {"SubstituteAfterMountainDay2024", 2024, 8, 12, "振替休日"},
    // September.
    {"NoRespectForAged1965", 1965, 9, 15, ""},
    {"RespectForAged1966", 1966, 9, 15, "敬老の日"},
    {"RespectForAgedSunday2002", 2002, 9, 15, "敬老の日"},
    {"SubstituteAfterRespectForAged2002", 2002, 9, 16, "振替休日"},
    {"RespectForAgedThirdMonday2003", 2003, 9, 15, "敬老の日"},
    {"CitizensHolidaySeptember2009", 2009, 9, 22, "国民の休日"},
    {"CitizensHolidaySeptember2015", 2015, 9, 22, "国民の休日"},
    {"AutumnEquinox2012", 2012, 9, 22, "秋分の日"},
    {"RespectForAged2026", 2026, 9, 21, "敬老の日"},
    {"CitizensHolidaySeptember2026", 2026, 9, 22, "国民の休日"},
    {"AutumnEquinox2026", 2026, 9, 23, "秋分の日"},
    {"SubstituteAfterAutumnEquinox2024", 2024, 9, 23, "振替休日"},
    // Sports day.
    {"NoSportsDay1965", 1965, 10, 10, ""},
    {"SportsDayFixed1966", 1966, 10, 10, "体育の日"},
    {"SubstituteAfterSportsDay1999", 1999, 10, 11, "振替休日"},
    {"SportsDaySecondMonday2000", 2000, 10, 9, "体育の日"},
    {"SportsDayLastOldName2019", 2019, 10, 14, "体育の日"},
    {"SportsDayMoved2020", 2020, 7, 24, "スポーツの日"},
    {"NoOctoberHoliday2020", 2020, 10, 12, ""},
    {"SportsDayMoved2021", 2021, 7, 23, "スポーツの日"},
    {"NoOctoberHoliday2021", 2021, 10, 11, ""},
    {"SportsDayNewName2022", 2022, 10, 10, "スポーツの日"},
    // November.
    {"Culture", 2000, 11, 3, "文化の日"},
    {"Labour", 2000, 11, 23, "勤労感謝の日"},
    {"SubstituteAfterLabour2025", 2025, 11, 24, "振替休日"},
    // Substitute holidays: the start of the rule and ordinary Mondays.
    {"NoSubstituteBeforeRule1973", 1973, 2, 12, ""},
    {"FirstSubstitute1973", 1973, 4, 30, "振替休日"},
    {"SubstituteNewYear2012", 2012, 1, 2, "振替休日"},
    {"SubstituteNewYear2017", 2017, 1, 2, "振替休日"},
    {"SubstituteFoundationDay2024", 2024, 2, 12, "振替休日"},
    {"SubstituteVernalEquinox2010", 2010, 3, 22, "振替休日"},
    // Equinoxes.
    {"VernalEquinox2024", 2024, 3, 20, "春分の日"},
    {"VernalEquinox2027", 2027, 3, 21, "春分の日"},
    {"NotVernalEquinox2027", 2027, 3, 20, ""},
    {"AutumnEquinoxMonday2030", 2030, 9, 23, "秋分の日"},
    // Plain days.
    {"Christmas2023", 2023, 12, 25, ""},
    {"PlainTuesday2030", 2030, 9, 24, ""},
};

class HolidayTable : public ::testing::TestWithParam<HolidayCase> {};

TEST_P(HolidayTable, NamesTheDay)
{
    const HolidayCase& c = GetParam();
    const QDate date(c.year, c.month, c.day);
    ASSERT_TRUE(date.isValid());
    // A substitute day has to pass over the holidays that follow the Sunday. 3 May 2026 is a
    // Sunday and 4 and 5 May are holidays themselves, so the day off lands on Wednesday 6 May and
    // 7 May stays plain. The rule also has a start: 11 February 1973 was a Sunday, yet the 12th is
    // plain, and 30 April 1973 is the first substitute. A day between two holidays is named as
    // well, as 22 September 2026 is between the 21st and the 23rd.
    EXPECT_EQ(HolidayNameWithSubstitute(date), QString::fromUtf8(c.name));
    // The expected answer comes from the same row, so substitute and in-between days must count as
    // public holidays too, not just the named festivals.
    EXPECT_EQ(IsPublicHoliday(date), c.name[0] != '\0');
}

// The label becomes part of the test's name, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Dates, HolidayTable, ::testing::ValuesIn(kHolidays),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Holidays, TimeOfDayDoesNotMatter)
{
    const QDate day(2020, 2, 23);
    // One second before midnight must not slip into 24 February, which has a different name, 振替休日.
    EXPECT_EQ(HolidayNameWithSubstitute(QDateTime(day, QTime(23, 59, 59))), u"天皇誕生日"_s);
    EXPECT_EQ(HolidayNameWithSubstitute(QDateTime(day, QTime(0, 0))), HolidayNameWithSubstitute(day));
}

TEST(Holidays, InvalidDateIsNoHoliday)
{
    EXPECT_TRUE(HolidayNameWithSubstitute(QDate()).isEmpty());
    EXPECT_TRUE(HolidayNameWithSubstitute(QDateTime()).isEmpty());
}

TEST(Holidays, EquinoxFormulaEdges)
{
    // The formulas answer for 1948 onwards, the vernal one up to 2150. Outside that they give 99,
    // which is no day of any month, so a caller comparing it with a date's day finds no match. It
    // must not be used to build a date.
    EXPECT_EQ(VernalEquinoxDay(1948), 21);
    EXPECT_EQ(VernalEquinoxDay(2024), 20);
    EXPECT_EQ(VernalEquinoxDay(2150), 21);
    EXPECT_EQ(VernalEquinoxDay(2151), 99);
    EXPECT_EQ(VernalEquinoxDay(1947), 99);
    EXPECT_EQ(AutumnalEquinoxDay(1948), 23);
    EXPECT_EQ(AutumnalEquinoxDay(2012), 22);
    EXPECT_EQ(AutumnalEquinoxDay(2025), 23);
    EXPECT_EQ(AutumnalEquinoxDay(1947), 99);
    // The autumnal day is not always the 22nd or 23rd: 1979 gives the 24th.
    EXPECT_EQ(AutumnalEquinoxDay(1979), 24);
}

// The formula against the days the observatory announced, 1990-2030.
TEST(Holidays, EquinoxFormulaMatchesAnnouncedDays1990To2030)
{
    // One digit per year from 1990: vernal 0 = 20 March, 1 = 21 March;
    // autumnal 0 = 22 September, 1 = 23 September.
    const char* vernal = "11001100110011001100110011001100110001000";
    // 41 digits for the 41 years, so a longer loop needs longer strings. The first 0 is at index
    // 22, which is 2012, and the others follow every fourth year up to 2028.
    const char* autumnal = "11111111111111111111110111011101110111011";
    for (int year = 1990; year <= 2030; ++year) {
        const int i = year - 1990;
        // Index 34 is 2024: both strings hold 0 there, which gives 20 March and 22 September.
        EXPECT_EQ(VernalEquinoxDay(year), 20 + (vernal[i] - '0')) << year;
        EXPECT_EQ(AutumnalEquinoxDay(year), 22 + (autumnal[i] - '0')) << year;
        // The equinox keeps its own name on a Sunday too: in 2010 that is 21 March, and the
        // substitute goes to the 22nd.
        EXPECT_EQ(HolidayNameWithSubstitute(QDate(year, 3, VernalEquinoxDay(year))), u"春分の日"_s);
        EXPECT_EQ(HolidayNameWithSubstitute(QDate(year, 9, AutumnalEquinoxDay(year))), u"秋分の日"_s);
    }
}

// The number of named national holidays per year: 14 until 2006, one more
// with 4 May as みどりの日, one more with 山の日, and one less in 2019,
// which had no emperor's birthday.
TEST(Holidays, NationalHolidayCountPerYear)
{
    // Days that vary from year to year or came once are left out of the count. The other one-off
    // days in the table fall before 2000, so they need no entry here.
    const QStringList extra = {u"振替休日"_s, u"国民の休日"_s, u"天皇の即位の日"_s,
                               u"即位礼正殿の儀"_s};
    for (int year = 2000; year <= 2030; ++year) {
        int named = 0;
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
            const QString name = HolidayNameWithSubstitute(d);
            if (!name.isEmpty() && !extra.contains(name))
                ++named;
        }
        // 2019 has to be asked first, or it would fall under 2016 and later and expect 16. The
        // holidays moved in 2020 and 2021 change their dates, not the count.
        const int expected = year == 2019 ? 15 : year >= 2016 ? 16 : year >= 2007 ? 15 : 14;
        EXPECT_EQ(named, expected) << year;
    }
}

}  // namespace
}  // namespace divez
