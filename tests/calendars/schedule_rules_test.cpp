/*
 * Checks the rules behind the schedule screens on plain values, with no window or database. Typed
 * times become stored texts, in which a leading "e" marks a start before the base hour. The month
 * and week builders take such rows from a CalendarSource, drop the marker from the text and, when
 * nextDayForMarked is set, show the entry a day later. Weekly entries are stored under the dates
 * 2000-01-01 to 2000-01-07, which stand for weekdays, and the builders add them below the dated
 * ones. Row heights follow from the line count of the busiest day.
 */
#include "calendars/schedule_rules.h"

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace divez {
namespace {

struct EntryTimeCase {
    const char* name;
    const char16_t* typed;
    TimeColumn column;
    int baseHour;
    // Null and an empty text differ here: null expects the parser to return nothing at all.
    const char16_t* stored;  // null: rejected
};

class EntryTimeCellTest : public ::testing::TestWithParam<EntryTimeCase> {};

TEST_P(EntryTimeCellTest, StoresTheTypedTime)
{
    const EntryTimeCase& c = GetParam();
    const auto parsed = ParseEntryTimeCell(QString::fromUtf16(c.typed), c.column, c.baseHour);
    if (!c.stored) {
        // value_or is for the message only: it shows what was accepted when the text should have
        // been refused.
        EXPECT_FALSE(parsed.has_value()) << parsed.value_or(QString()).toStdString();
        return;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, QString::fromUtf16(c.stored));
}

// The last two of three or four digits are the minutes, while one or two digits alone are an hour.
// Hours above 24 lose 24 once: 2530 becomes 01:30 and 4800 becomes 24:00, but 4900 would still be
// 25 and is refused. 24:00 itself stays as it is. The marker is worked out afresh from the base
// hour: with 5, 0130 is marked and 0500 is not, and a typed "e" is dropped when the base hour is
// 0. End times stay unmarked even before the base hour.
INSTANTIATE_TEST_SUITE_P(
    Typed, EntryTimeCellTest,
    ::testing::Values(EntryTimeCase{"ThreeDigits", u"930", TimeColumn::Start, 0, u"09:30"},
                      EntryTimeCase{"FourDigits", u"0930", TimeColumn::Start, 0, u"09:30"},
                      EntryTimeCase{"OneDigitHour", u"9:30", TimeColumn::Start, 0, u"09:30"},
                      EntryTimeCase{"FullWidth", u"９３０", TimeColumn::Start, 0, u"09:30"},
                      EntryTimeCase{"HourOnly", u"9", TimeColumn::Start, 0, u"09:00"},
                      EntryTimeCase{"TwoDigitHour", u"09", TimeColumn::Start, 0, u"09:00"},
                      EntryTimeCase{"MinutesOnly", u":30", TimeColumn::Start, 0, u"00:30"},
                      EntryTimeCase{"DotSeparator", u"09.30", TimeColumn::Start, 0, u"09:30"},
                      EntryTimeCase{"FoldedOnce", u"2530", TimeColumn::Start, 0, u"01:30"},
                      EntryTimeCase{"Thirty", u"3000", TimeColumn::Start, 0, u"06:00"},
                      EntryTimeCase{"ThirtyFour", u"3400", TimeColumn::Start, 0, u"10:00"},
                      EntryTimeCase{"FortyEight", u"4800", TimeColumn::Start, 0, u"24:00"},
                      EntryTimeCase{"TwentyFour", u"2400", TimeColumn::Start, 0, u"24:00"},
                      EntryTimeCase{"TooLate", u"4900", TimeColumn::Start, 0, nullptr},
                      EntryTimeCase{"SixtyMinutes", u"0960", TimeColumn::Start, 0, nullptr},
                      EntryTimeCase{"Letters", u"ab", TimeColumn::Start, 0, nullptr},
                      EntryTimeCase{"TooLong", u"123456", TimeColumn::Start, 0, nullptr},
                      EntryTimeCase{"MarkedBeforeBaseHour", u"0130", TimeColumn::Start, 5, u"e01:30"},
                      EntryTimeCase{"AtBaseHour", u"0500", TimeColumn::Start, 5, u"05:00"},
                      EntryTimeCase{"EndNeverMarked", u"0130", TimeColumn::End, 5, u"01:30"},
                      EntryTimeCase{"TypedMarkerDropped", u"e0130", TimeColumn::Start, 0, u"01:30"},
                      EntryTimeCase{"MarkerAlone", u"e", TimeColumn::Start, 0, u"00:00"},
                      EntryTimeCase{"MarkerAloneWithBaseHour", u"e", TimeColumn::Start, 5, u"e00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// January 1, 2000 was a Saturday, so the seven stored dates run from Saturday to Friday whatever
// day the calendar's weeks start on. A name that is no weekday gives an invalid date, which
// callers have to check for.
TEST(WeeklyDatesTest, SaturdayIsTheFirstWeeklyDate)
{
    EXPECT_EQ(WeeklyDateOf(QDate(2024, 4, 6)), QDate(2000, 1, 1));   // Saturday
    EXPECT_EQ(WeeklyDateOf(QDate(2024, 3, 31)), QDate(2000, 1, 2));  // Sunday
    EXPECT_EQ(WeeklyDateOf(QDate(2024, 4, 1)), QDate(2000, 1, 3));   // Monday
    EXPECT_EQ(WeeklyDateOf(QDate(2024, 4, 5)), QDate(2000, 1, 7));   // Friday
    EXPECT_EQ(WeeklyDateOfName(QStringLiteral("土曜日")), QDate(2000, 1, 1));
    EXPECT_EQ(WeeklyDateOfName(QStringLiteral("金曜日")), QDate(2000, 1, 7));
    EXPECT_FALSE(WeeklyDateOfName(QStringLiteral("祝日")).isValid());
    EXPECT_EQ(JapaneseWeekdayName(QDate(2000, 1, 3)), QStringLiteral("月曜日"));
}

// Both from and to belong to the period, and expected is compared in order, earliest year first.
struct BirthdayCase {
    const char* name;
    QDate birth, from, to;
    QList<QDate> expected;
};

class BirthdaysInPeriodTest : public ::testing::TestWithParam<BirthdayCase> {};

TEST_P(BirthdaysInPeriodTest, OnePerYearOfThePeriod)
{
    const auto& c = GetParam();
    EXPECT_EQ(BirthdaysInPeriod(c.birth, c.from, c.to), c.expected);
}

// The year of a birthday has to be tried for each year the period touches: from December 20, 2024
// to January 10, 2025 a December birthday falls in 2024 and a January one in 2025. Over two year
// ends the middle year counts as well, while July 2025 lies past the end and is left out. February
// 29 is kept on February 28 in a common year.
INSTANTIATE_TEST_SUITE_P(
    Periods, BirthdaysInPeriodTest,
    ::testing::Values(
        BirthdayCase{"DecemberAcrossYearEnd", {1990, 12, 25}, {2024, 12, 20}, {2025, 1, 10}, {QDate(2024, 12, 25)}},
        BirthdayCase{"JanuaryAcrossYearEnd", {1990, 1, 5}, {2024, 12, 20}, {2025, 1, 10}, {QDate(2025, 1, 5)}},
        BirthdayCase{"OutsideAcrossYearEnd", {1990, 6, 1}, {2024, 12, 20}, {2025, 1, 10}, {}},
        BirthdayCase{"FirstDayCounts", {1980, 4, 1}, {2024, 4, 1}, {2024, 4, 30}, {QDate(2024, 4, 1)}},
        BirthdayCase{"LastDayCounts", {1980, 4, 30}, {2024, 4, 1}, {2024, 4, 30}, {QDate(2024, 4, 30)}},
        BirthdayCase{"DayAfter", {1980, 5, 1}, {2024, 4, 1}, {2024, 4, 30}, {}},
        BirthdayCase{"LongerThanAYear", {1980, 3, 1}, {2023, 2, 1}, {2024, 3, 31},
                     {QDate(2023, 3, 1), QDate(2024, 3, 1)}},
        BirthdayCase{"OverTwoYearEndsCoversTheMiddleYear", {1980, 7, 1}, {2023, 6, 1}, {2025, 3, 31},
                     {QDate(2023, 7, 1), QDate(2024, 7, 1)}},
        BirthdayCase{"LeapDayInCommonYear", {1992, 2, 29}, {2023, 2, 1}, {2023, 3, 31}, {QDate(2023, 2, 28)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Content can be null here, which a weekly entry below needs. The end time comes last so that it
// can be left out, although the row itself holds it before the content.
ScheduleEntryRow Entry(qint64 id, QDate date, std::optional<QString> start, std::optional<QString> content,
                    std::optional<QString> end = std::nullopt)
{
    return ScheduleEntryRow{id, date, std::move(start), std::move(end), std::move(content)};
}

TEST(ScheduleMonthCellsTest, LinesOfAMonthWithHolidayAndMarkedEntry)
{
    CalendarSource source;
    source.dated = {Entry(1, {2024, 4, 30}, QStringLiteral("e01:00"), QStringLiteral("前日の夜勤")),
                    Entry(2, {2024, 4, 3}, std::nullopt, QStringLiteral("誕生日　　山田")),
                    Entry(3, {2024, 4, 3}, QStringLiteral("09:00"), QStringLiteral("朝礼のお知らせです")),
                    Entry(4, {2024, 4, 3}, QStringLiteral("e01:30"), QStringLiteral("棚卸"))};
    // Any day of the month will do: the 17th still gives the cells of May 1 to 31. The 10 is the
    // number of characters for a line.
    const ScheduleMonthCells m = BuildScheduleMonthCells(QDate(2024, 5, 17), source, 10);
    EXPECT_EQ(m.first, QDate(2024, 5, 1));
    EXPECT_EQ(m.last, QDate(2024, 5, 31));
    EXPECT_EQ(m.firstColumn, 3);  // Wednesday with weeks from Sunday
    // Three blank days and 31 days make 34 cells, which need five rows of seven.
    EXPECT_EQ(m.rows, 5);
    // Cells are counted from 1, so a day is found at firstColumn plus its number; May 3 is at 3 +
    // 3.
    EXPECT_EQ(m.cells[3 + 3], QStringLiteral("  3  憲法記念日\r\n"));
    EXPECT_EQ(m.headers.first(), QStringLiteral("　日"));

    const ScheduleMonthCells april = BuildScheduleMonthCells(QDate(2024, 4, 1), source, 10);
    EXPECT_EQ(april.firstColumn, 1);
    // The entries keep the order of the source, so the marked 01:30 stays last and is not sorted
    // before 09:00. Its "e" is not shown. At 10 characters a line, the nine characters of the
    // timed content are cut to seven.
    EXPECT_EQ(april.cells[1 + 3], QStringLiteral("  3  \r\n 誕生日　　山田\r\n 09:00  朝礼のお知らせ\r\n 01:30  棚卸\r\n"));
    // The day's own label counts as a line: 1 + 3 entries on April 3. That is few enough for the
    // lowest row height of 1800.
    EXPECT_EQ(april.lineSum, 4);
    EXPECT_EQ(april.rowHeightTwips, 1800);

    // The same source now shows the April 30 entry in May, so a source for a month needs the last
    // day of the month before as well.
    source.nextDayForMarked = true;
    const ScheduleMonthCells moved = BuildScheduleMonthCells(QDate(2024, 5, 1), source, 10);
    EXPECT_EQ(moved.cells[3 + 1], QStringLiteral("  1  \r\n 01:00  前日の夜勤\r\n"));
}

TEST(ScheduleMonthCellsTest, WeeklyEntriesGetOneSeparatorAndRowsGrow)
{
    CalendarSource source;
    source.showWeekly = true;
    source.weekStartsMonday = true;
    // January 3, 2000 stands for Monday. The third entry has neither time nor content and must
    // leave no line in the cell.
    source.weekly = {Entry(10, {2000, 1, 3}, QStringLiteral("08:30"), QStringLiteral("朝礼とミーティング")),
                     Entry(11, {2000, 1, 3}, std::nullopt, QStringLiteral("掃除")),
                     Entry(12, {2000, 1, 3}, std::nullopt, std::nullopt)};
    for (int i = 0; i < 9; ++i)
        source.dated.append(Entry(20 + i, {2024, 4, 1}, QStringLiteral("10:00"), QStringLiteral("予定")));
    const ScheduleMonthCells m = BuildScheduleMonthCells(QDate(2024, 4, 1), source, 10);
    EXPECT_EQ(m.headers.first(), QStringLiteral("　月"));
    EXPECT_EQ(m.firstColumn, 0);
    // April 8 is a Monday without dated entries, so the separator appears even where only weekly
    // ones follow, and once for all of them. In this part the content is cut to eight characters,
    // one more than for a timed dated entry.
    EXPECT_TRUE(m.cells[8].endsWith(QStringLiteral("\r\n-------------------- \r\n 08:30  朝礼とミーティン\r\n  掃除\r\n")));
    EXPECT_EQ(m.lineSum, 10 + 3);
    // Each line beyond eight adds 180: 13 lines give 1800 + 5 * 180 = 2700.
    EXPECT_EQ(m.rowHeightTwips, 1800 + (13 - 8) * 180);
}

TEST(ScheduleWeekCellsTest, LabelsEntriesNavigationAndSpareCell)
{
    CalendarSource source;
    source.showWeekly = true;
    source.nextDayForMarked = true;
    // The first and last entries lie at the edges of the week: the one on March 30 moves into
    // Sunday, and the one on April 6 moves out to April 7. The third has a start that is set but
    // empty, which is not the same as none and still gets the dash of a time range.
    source.dated = {Entry(1, {2024, 3, 30}, QStringLiteral("e02:00"), QStringLiteral("前夜")),
                    Entry(2, {2024, 3, 31}, QStringLiteral("09:00"), QStringLiteral("会議"), QStringLiteral("10:00")),
                    Entry(3, {2024, 3, 31}, QString(), QStringLiteral("空の開始")),
                    Entry(4, {2024, 4, 6}, QStringLiteral("e01:00"), QStringLiteral("見えない"))};
    source.weekly = {Entry(5, {2000, 1, 1}, QStringLiteral("e03:00"), QStringLiteral("土曜の深夜"))};
    const QDate first = FirstDayOfWeek(QDate(2024, 4, 3), false);
    EXPECT_EQ(first, QDate(2024, 3, 31));
    const ScheduleWeekCells w = BuildScheduleWeekCells(first, source);
    EXPECT_TRUE(w.cells[0].startsWith(QStringLiteral("  ０３　／　３１　　（日）　  \r\n\r\n"))) << w.cells[0].toStdString();
    // The Saturday entry after midnight comes in from the day before the week, too.
    EXPECT_TRUE(w.cells[0].endsWith(QStringLiteral("　02:00 - 　前夜\r\n　09:00 - 10:00　会議\r\n　 - 　空の開始\r\n\r\n") +
                                    QString(57, QLatin1Char('-')) + QStringLiteral("\r\n 03:00  土曜の深夜\r\n")));
    // Days are counted from 0 here, unlike in the month cells, so 6 is Saturday. Its marked entry
    // belongs to the next day and must be gone from this one.
    EXPECT_FALSE(w.cells[6].contains(QStringLiteral("見えない")));
    // The cell after Saturday has no date label, but still takes the weekly entry carried over
    // from Saturday. The two cells after it lead to the week before and the week after.
    EXPECT_EQ(w.cells[7], QStringLiteral("\r\n") + QString(57, QLatin1Char('-')) + QStringLiteral("\r\n 03:00  土曜の深夜\r\n"));
    EXPECT_EQ(w.cells[8], QStringLiteral("  前週へ\r\n\r\n"));
    EXPECT_EQ(w.cells[9], QStringLiteral("  翌週へ\r\n\r\n"));
    // With weeks from Monday a Sunday is the last day, so March 31 goes back six days to the 25th.
    EXPECT_EQ(FirstDayOfWeek(QDate(2024, 3, 31), true), QDate(2024, 3, 25));
}

TEST(ScheduleMonthCellsTest, CharactersPerLineFollowTheWindowWidth)
{
    // The second width is 1475 less than the first in both calls; 4600 more in each gives three
    // more characters, 13 instead of 10.
    EXPECT_EQ(CellLineCharsFor(20000, 20000 - 1475), 13);
    EXPECT_EQ(CellLineCharsFor(15400, 15400 - 1475), 10);
}

TEST(ScheduleWeekCellsTest, RowHeightFollowsTheBusiestDay)
{
    CalendarSource source;
    // Without any entries the rows still have the least height of 1800.
    EXPECT_EQ(BuildScheduleWeekCells(QDate(2024, 3, 31), source).rowHeightTwips, 1800);
    for (int i = 0; i < 9; ++i)
        source.dated.append(Entry(i + 1, {2024, 4, 2}, QStringLiteral("10:00"), QStringLiteral("予定")));
    const ScheduleWeekCells w = BuildScheduleWeekCells(QDate(2024, 3, 31), source);
    EXPECT_EQ(w.lineSum, 10);
    // Ten lines, nine entries and one more, give 2520. The month rule would give 1800 + 2 * 180 =
    // 2160, so the two views cannot share one formula.
    EXPECT_EQ(w.rowHeightTwips, 2520);
}

}  // namespace
}  // namespace divez
