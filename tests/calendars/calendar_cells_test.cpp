// The calendar cells' lines as the user reads them: where the separator of
// the schedule-book and reservation blocks stands, and the week's people-off
// lines with the count that sizes their row.

#include "calendars/calendar_cells.h"
#include "calendars/month_frame.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// The rule is compared as part of the whole cell text, so the space after the hyphens matters as
// much as the hyphens themselves.
const QString kMonthRule = u"-------------------- "_s;
const QString kWeekRule = QString(57, u'-') + u" "_s;

// Ends each line with CR LF, the last one included, since the expected cell text is built by plain
// concatenation after the day's heading. An empty list gives an empty string, which leaves the
// heading alone.
QString Lines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return text;
}

// A null pointer stands for an absent field, while "" would give a present but empty string. The
// cases below rely on this to tell a missing 内容 or name from a written one.
std::optional<QString> Opt(const char* text)
{
    return text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
}

BookEntry Entry(const QDate& day, const char* start, const char* end, const char* content)
{
    return BookEntry{day, Opt(start), Opt(end), Opt(content)};
}

// The end time and the last two fields stay absent, so a booking line can show no more than start,
// name and party size.
ReservationEntry Booking(const QDate& day, const char* start, const char* name, const char* party)
{
    return ReservationEntry{day, Opt(start), std::nullopt, Opt(name), Opt(party), std::nullopt, std::nullopt};
}

// ---- Month cells --------------------------------------------------------------

struct MonthBookCase {
    // Doubles as the test name through the lambda at the instantiation, so it must be unique
    // within the suite and hold only letters, digits and underscores.
    const char* label;
    bool midnightNextDay;
    QList<BookEntry> entries;
    QList<ReservationEntry> reservations;
    int day;
    QStringList lines;  // under the day line
    // Counts the separator along with the entry lines: one rule and two entries give 3. It does
    // not drop below 1, as the cases without entries or without reservations show.
    int scheduleCount;
    int reservationCount;
};
// GoogleTest finds this overload through the namespace and prints the label on a failure; without
// it the parameter would appear as a dump of its bytes.
void PrintTo(const MonthBookCase& c, std::ostream* os) { *os << c.label; }

class MonthBookLinesTest : public ::testing::TestWithParam<MonthBookCase> {};

TEST_P(MonthBookLinesTest, SeparatorOpensTheDaysBlock)
{
    const MonthBookCase& c = GetParam();
    const MonthFrame f = MonthFrameFor(QDate(2026, 5, 1), false);
    CalendarOptions o;
    o.midnightNextDay = c.midnightNextDay;
    o.schedule = true;
    o.reservations = true;
    // Ten characters is the width at which 全体会議と打ち合わせ資料 loses its last two. Behind a start time
    // less fits: 棚卸しの準備をする keeps seven characters after 09:30.
    o.cellLineChars = 10;
    // 山本太郎様 is cut to its first four characters, so the 様 stored with the name drops out and the
    // one in " 4名様" is not doubled.
    o.reservationNameChars = 4;
    const MonthCells cells = BuildMonthShiftCells(f, {}, c.entries, c.reservations, o);
    // The whole cell is compared, so a stray separator or a missing line break fails too. The day
    // line comes from MonthDayLine itself, so its wording is not tested here.
    EXPECT_EQ(cells.text[DayPosition(f, c.day)], MonthDayLine(c.day, QString()) + Lines(c.lines));
    EXPECT_EQ(cells.counts.schedule, c.scheduleCount);
    EXPECT_EQ(cells.counts.reservations, c.reservationCount);
}

const QDate kMay12(2026, 5, 12);
// Lies before the month of the frame on purpose: its late entries have to cross the month boundary
// to reach May 1.
const QDate kApr30(2026, 4, 30);
const QDate kMay1(2026, 5, 1);

// In a month cell the separator and the lines follow different conditions. An entry without 内容
// writes no line, and a reservation needs both a start and a name for one, yet a name alone
// already brings the separator. With midnightNextDay on, an "e01:00" entry of April 30 lands on
// May 1 as 01:00, ahead of that day's own entries, while the 09:00 entry of April 30 stays out of
// the cell.
INSTANTIATE_TEST_SUITE_P(
    Cells, MonthBookLinesTest,
    ::testing::Values(
        MonthBookCase{"EntryWithContentAfterTheSeparator", false,
                      {Entry(kMay12, nullptr, nullptr, "全体会議と打ち合わせ資料"), Entry(kMay12, "09:30", nullptr, "棚卸しの準備をする")},
                      {},
                      12,
                      {kMonthRule, u" 全体会議と打ち合わせ"_s, u" 09:30  棚卸しの準備を"_s},
                      3,
                      1},
        // The day's first entry has no 内容: the walk has reached the day, so
        // the later entry is written without a separator.
        MonthBookCase{"FirstEntryWithoutContentLeavesNoSeparator", false,
                      {Entry(kMay12, "09:00", nullptr, nullptr), Entry(kMay12, "10:00", nullptr, "打合せ")},
                      {},
                      12,
                      {u" 10:00  打合せ"_s},
                      1,
                      1},
        MonthBookCase{"DayBeforeLendsItsSeparatorEvenWithoutContent", true,
                      {Entry(kApr30, "e01:00", nullptr, nullptr), Entry(kMay1, "09:00", nullptr, "朝礼")},
                      {},
                      1,
                      {kMonthRule, u" 09:00  朝礼"_s},
                      2,
                      1},
        MonthBookCase{"DayBeforeAndTheDaysOwnShareOneSeparator", true,
                      {Entry(kApr30, "09:00", nullptr, "前日分"), Entry(kApr30, "e01:00", nullptr, "夜間点検"),
                       Entry(kMay1, "09:00", nullptr, "朝礼")},
                      {},
                      1,
                      {kMonthRule, u" 01:00  夜間点検"_s, u" 09:00  朝礼"_s},
                      3,
                      1},
        MonthBookCase{"ReservationsAfterTheScheduleBlock", false,
                      {Entry(kMay12, nullptr, nullptr, "会議")},
                      {Booking(kMay12, "18:00", "山本太郎様", "4"), Booking(kMay12, "19:00", "佐々木", nullptr),
                       Booking(kMay12, nullptr, "匿名", nullptr)},
                      12,
                      {kMonthRule, u" 会議"_s, kMonthRule, u" 18:00  山本太郎 4名様"_s, u" 19:00  佐々木様"_s},
                      2,
                      3},
        MonthBookCase{"FirstReservationWithoutNameLeavesNoSeparator", false,
                      {},
                      {Booking(kMay12, "17:00", nullptr, "2"), Booking(kMay12, "18:00", "山本", "4")},
                      12,
                      {u" 18:00  山本 4名様"_s},
                      1,
                      1},
        MonthBookCase{"ReservationWithNameOnlyShowsTheSeparator", false,
                      {},
                      {Booking(kMay12, nullptr, "匿名", nullptr)},
                      12,
                      {kMonthRule},
                      1,
                      1}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Week cells ---------------------------------------------------------------

const QDate kWeekStart(2026, 5, 11);  // a Monday

struct WeekBookCase {
    const char* label;
    bool midnightNextDay;
    QList<BookEntry> entries;
    QList<ReservationEntry> reservations;
    // Must lie in the week from kWeekStart, because its distance in days is used as the cell
    // index.
    QDate day;
    QStringList lines;  // under the heading and its empty line
    int scheduleCount;  // at least 1 with the book lines on
};
void PrintTo(const WeekBookCase& c, std::ostream* os) { *os << c.label; }

class WeekBookLinesTest : public ::testing::TestWithParam<WeekBookCase> {};

TEST_P(WeekBookLinesTest, SeparatorStandsBeforeTheDaysFirstEntry)
{
    const WeekBookCase& c = GetParam();
    CalendarOptions o;
    o.midnightNextDay = c.midnightNextDay;
    o.schedule = true;
    o.reservations = true;
    const WeekCells w = BuildWeekCells(kWeekStart, {}, c.entries, c.reservations, {}, o);
    // Monday is cell 0, so May 13 is read from cell 2.
    EXPECT_EQ(w.text[kWeekStart.daysTo(c.day)], WeekDayHeading(c.day) + Lines(c.lines));
    EXPECT_EQ(w.counts.schedule, c.scheduleCount);
}

const QDate kMay13(2026, 5, 13);
// The Sunday just before the week, whose late entries fall on Monday's cell.
const QDate kMay10(2026, 5, 10);

// Unlike the month cell, the week cell keeps the line of an entry without 内容 and of a reservation
// without a name; a missing first 内容 or name costs the separator alone. The lines start with a
// full-width space, and a party of "2" is written with a full-width digit. Cases with reservations
// but no entries still expect a schedule count of 1.
INSTANTIATE_TEST_SUITE_P(
    Cells, WeekBookLinesTest,
    ::testing::Values(
        WeekBookCase{"WithContent", false,
                     {Entry(kMay13, "09:00", "10:00", "会議"), Entry(kMay13, nullptr, nullptr, "棚卸し")},
                     {},
                     kMay13,
                     {kWeekRule, u"　09:00 - 10:00　会議"_s, u"　棚卸し"_s},
                     3},
        // The first entry of the day is appended without 内容 and without a
        // separator; the next entry is no longer the day's first.
        WeekBookCase{"FirstEntryWithoutContent", false,
                     {Entry(kMay13, "09:00", "10:00", nullptr), Entry(kMay13, "11:00", "12:00", "打合せ")},
                     {},
                     kMay13,
                     {u"　09:00 - 10:00　"_s, u"　11:00 - 12:00　打合せ"_s},
                     2},
        WeekBookCase{"DayBeforeLendsItsSeparator", true,
                     {Entry(kMay10, "e01:00", "03:00", nullptr), Entry(kWeekStart, "09:00", "10:00", "朝礼")},
                     {},
                     kWeekStart,
                     {kWeekRule, u"　01:00 - 03:00　"_s, u"　09:00 - 10:00　朝礼"_s},
                     3},
        WeekBookCase{"ReservationWithoutNameFirst", false,
                     {},
                     {Booking(kMay13, "17:00", nullptr, nullptr), Booking(kMay13, "18:00", "山本", "2")},
                     kMay13,
                     {u"　17:00 - 　様   "_s, u"　18:00 - 　山本 ２名様    "_s},
                     1},
        WeekBookCase{"ReservationWithNameFirst", false,
                     {},
                     {Booking(kMay13, "18:00", "山本", "2")},
                     kMay13,
                     {kWeekRule, u"　18:00 - 　山本 ２名様    "_s},
                     1}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- The week's people off ----------------------------------------------------

TEST(WeekPeopleOff, HalfWidthSpaceAndNameThenTheBookBlock)
{
    const QList<CalendarCandidate> staff{{1, u"青木"_s, u"あお"_s}, {2, u"井上"_s, u"いの"_s}, {3, u"上田"_s, u"うえ"_s}};
    // One shift on Wednesday: 青木 is missing from that day's list and stands in Monday's, where
    // nobody works.
    const QList<ShiftCalendarRow> rows{{kMay13, u"09:00"_s, u"17:00"_s, 1, u"青木"_s, u"あお"_s}};
    CalendarOptions o;
    o.nicknames = false;
    o.schedule = true;
    const WeekCells w =
        BuildWeekCells(kWeekStart, rows, {Entry(kMay13, nullptr, nullptr, "棚卸し")}, {}, {}, o, true, staff);
    // The people off come before the separator and are indented with a half-width space, the book
    // line with a full-width one.
    EXPECT_EQ(w.text[2], WeekDayHeading(kMay13) + Lines({u" 井上"_s, u" 上田"_s, kWeekRule, u"　棚卸し"_s}));
    EXPECT_EQ(w.text[0], WeekDayHeading(kWeekStart) + Lines({u" 青木"_s, u" 井上"_s, u" 上田"_s}));
    // The seven days fill cells 0 to 6, so the eighth must stay empty even though people off are
    // listed on days without shifts.
    EXPECT_TRUE(w.text[7].isEmpty());
    // The heading and its empty line count with the three people off.
    EXPECT_EQ(w.counts.shifts, 5);
    // The separator and one entry. The people off are counted under shifts and do not add to this.
    EXPECT_EQ(w.counts.schedule, 2);
}

// Who is off is decided by the employee a shift belongs to, not by the name
// text the shift row carries: a renamed employee with a shift under the old
// name works that day, and two employees who share a name are told apart.
TEST(WeekPeopleOff, DecidedByTheShiftsEmployeeNotByItsNameText)
{
    // IDs 2 and 3 agree in both name and nickname, so nothing but the ID can separate them.
    const QList<CalendarCandidate> staff{
        {1, u"青木新"_s, u"あお"_s}, {2, u"井上"_s, u"いの"_s}, {3, u"井上"_s, u"いの"_s}, {4, QString(), QString()}};
    // Matching by name text would list 青木新 as off, since the row says 青木旧, and would drop both 井上
    // because one of them works.
    const QList<ShiftCalendarRow> rows{{kMay13, u"09:00"_s, u"17:00"_s, 1, u"青木旧"_s, u"あお"_s},
                                       {kMay13, u"10:00"_s, u"15:00"_s, 3, u"井上"_s, u"いの"_s}};
    CalendarOptions o;
    o.nicknames = false;
    const WeekCells w = BuildWeekCells(kWeekStart, rows, {}, {}, {}, o, true, staff);
    // Only the first 井上 (ID 2) is off; the one without a name is never listed.
    EXPECT_EQ(w.text[2], WeekDayHeading(kMay13) + Lines({u" 井上"_s}));
    // Nobody works on Tuesday, so the shared name appears twice, once for each employee.
    EXPECT_EQ(w.text[1], WeekDayHeading(kWeekStart.addDays(1)) + Lines({u" 青木新"_s, u" 井上"_s, u" 井上"_s}));
    // Switching to nicknames changes the text printed, not who is off: ID 2 is still the one
    // listed on Wednesday.
    o.nicknames = true;
    const WeekCells nick = BuildWeekCells(kWeekStart, rows, {}, {}, {}, o, true, staff);
    EXPECT_EQ(nick.text[2], WeekDayHeading(kMay13) + Lines({u" いの"_s}));
}

struct PeopleOffCountCase {
    const char* label;
    int peopleOff;
    // The heading and its empty line plus one line for each person off, so five people give 7.
    int lineCount;
    // Two and seven lines share the height 1800, so short weeks do not shrink the row; the eighth
    // line raises it by 180.
    int rowHeightTwips;
};
void PrintTo(const PeopleOffCountCase& c, std::ostream* os) { *os << c.label; }

class PeopleOffCountTest : public ::testing::TestWithParam<PeopleOffCountCase> {};

TEST_P(PeopleOffCountTest, BusiestDaySizesTheRows)
{
    const PeopleOffCountCase& c = GetParam();
    QList<CalendarCandidate> staff;
    // With no shifts in the week everybody is off each day, so the staff size sets the line count
    // directly. For zero people the list stays empty while the people-off lines remain switched
    // on.
    for (int i = 1; i <= c.peopleOff; ++i)
        staff.append({i, u"社員%1"_s.arg(i), u"社%1"_s.arg(i)});
    CalendarOptions o;
    const WeekCells w = BuildWeekCells(kWeekStart, {}, {}, {}, {}, o, true, staff);
    EXPECT_EQ(w.counts.shifts, c.lineCount);
    EXPECT_EQ(WeekRowHeightTwips(w.counts.Total()), c.rowHeightTwips);
}

// Five and six people sit on either side of the point where the row starts to grow.
INSTANTIATE_TEST_SUITE_P(Cells, PeopleOffCountTest,
                         ::testing::Values(PeopleOffCountCase{"Nobody", 0, 2, 1800},
                                           PeopleOffCountCase{"FivePeople", 5, 7, 1800},
                                           PeopleOffCountCase{"SixPeople", 6, 8, 1980}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
