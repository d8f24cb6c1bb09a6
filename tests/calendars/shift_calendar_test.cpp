/*
 * Tests the shift calendar at two levels: the functions that lay out months and weeks and fill the
 * cells with text, and the screen itself, driven by method calls, mouse and keyboard. The layout
 * tests pass rows in by hand and compare whole strings, so spacing, line ends and cut lengths are
 * part of what is fixed. The screen tests share a fixture that gives each test its own temporary
 * workplace and session, and an opener that records requests instead of opening forms. Expected
 * cells are computed with the same frame functions that the first tests check. The last test
 * starts this test program again as a child process, because it needs a screen of a known width.
 */
#include "calendars/calendar_cells.h"
#include "calendars/month_frame.h"
#include "calendars/shift_calendar.h"
#include "calendars/weekday_shift_table.h"
#include "data/database.h"
#include "data/stored_date.h"
#include "support/fixture.h"
#include "workplace/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHelpEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// A month and the grid expected for it: offset is the number of empty cells before the 1st, and
// rows is offset plus days, divided by seven and rounded up. August 2026 starts on a Saturday, so
// with Sunday first 6 + 31 = 37 cells need 6 rows, while February 2026 fits 0 + 28 into exactly 4.
struct FrameCase {
    const char* label;
    int year, month;
    bool monday;
    int offset, days, rows;
};
// GoogleTest finds this by argument lookup and prints the label in failures; without it a
// parameter of this type would be shown as raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.label; }
class MonthFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(MonthFrameTest, OffsetDaysAndWeekRows)
{
    const FrameCase& c = GetParam();
    // The 17th is passed on purpose: a day inside the month must give the same frame as its 1st,
    // which the start check below confirms.
    const MonthFrame f = MonthFrameFor(QDate(c.year, c.month, 17), c.monday);
    EXPECT_EQ(f.start, QDate(c.year, c.month, 1));
    EXPECT_EQ(f.offset, c.offset);
    EXPECT_EQ(f.days, c.days);
    EXPECT_EQ(f.weekRows, c.rows);
    EXPECT_EQ(f.end, QDate(c.year, c.month, c.days));
}

// Months starting on every weekday, Sunday first and Monday first, and
// February in leap and other years.
INSTANTIATE_TEST_SUITE_P(
    Months, MonthFrameTest,
    ::testing::Values(FrameCase{"Feb2026SundayStartFourRows", 2026, 2, false, 0, 28, 4},
                      FrameCase{"Feb2026MondayFirst", 2026, 2, true, 6, 28, 5},
                      FrameCase{"Feb2024Leap", 2024, 2, false, 4, 29, 5},
                      FrameCase{"Feb2021MondayStartFourRows", 2021, 2, true, 0, 28, 4},
                      FrameCase{"Jun2026Monday", 2026, 6, false, 1, 30, 5},
                      FrameCase{"Sep2026Tuesday", 2026, 9, false, 2, 30, 5},
                      FrameCase{"Apr2026Wednesday", 2026, 4, false, 3, 30, 5},
                      FrameCase{"Jan2026Thursday", 2026, 1, false, 4, 31, 5},
                      FrameCase{"May2026FridaySixRows", 2026, 5, false, 5, 31, 6},
                      FrameCase{"Aug2026SaturdaySixRows", 2026, 8, false, 6, 31, 6},
                      FrameCase{"Nov2026SundayMondayFirstSixRows", 2026, 11, true, 6, 30, 6},
                      FrameCase{"Dec2026EndsOnThe31st", 2026, 12, false, 2, 31, 5}),
    [](const auto& info) { return std::string(info.param.label); });

// Fixes the small conversions that the cell builders and the screen rely on: the line that opens a
// day's cell, the day read back from a cell's text, the cell of a day, and the sizes in twips.
TEST(MonthFrame, DayLinesCellsRowHeightsAndColumns)
{
    EXPECT_EQ(MonthDayLine(1, QString()), u"  1  \r\n"_s);
    EXPECT_EQ(MonthDayLine(12, u"元日"_s), u"  12  元日\r\n"_s);
    // The day is read from the first line alone, so the 09 of a time or the name of a holiday does
    // not disturb it. An empty cell gives 0, which is no valid day and so can stand for a cell
    // outside the month.
    EXPECT_EQ(DayOfCellText(u"  9  \r\n 09:00"_s), 9);
    EXPECT_EQ(DayOfCellText(u"  12  元日"_s), 12);
    EXPECT_EQ(DayOfCellText(QString()), 0);
    const MonthFrame f = MonthFrameFor(QDate(2026, 5, 1), false);  // offset 5
    // Rows count from 1 and columns from 0. With offset 5, day 1 has index 5 and lands in row 1,
    // column 5; day 3 has index 7 and wraps to row 2, column 0. Callers that address the grid
    // itself have to subtract 1 from the row.
    EXPECT_EQ(CellOfDay(f, 1), std::make_pair(1, 5));
    EXPECT_EQ(CellOfDay(f, 3), std::make_pair(2, 0));
    // With six week rows, raising the second argument from 7 to 13 raises the height from 1500 to
    // 2580 twips, so the busier month gets taller rows.
    EXPECT_EQ(MonthRowHeightTwips(6, 7), 1500);
    EXPECT_EQ(MonthRowHeightTwips(6, 13), 2580);
    EXPECT_EQ(MonthRowHeightTwips(5, 8), 1800);
    EXPECT_EQ(MonthRowHeightTwips(4, 10), 2160);
    // Seven columns of 1990 twips come to 13930, more than the 13000 passed as second argument: on
    // a narrow screen the columns keep their width and the grid has to scroll instead.
    const MonthColumns narrow = MonthColumnLayout(15400, 13000);
    EXPECT_EQ(narrow.widths, QList<int>(7, 1990));
    EXPECT_EQ(narrow.cellLineChars, 10);
    const MonthColumns wide = MonthColumnLayout(19000, 17500);
    // In the wide layout the columns are not all equal: the last one is wider than the first, 2755
    // against 2463.
    EXPECT_EQ(wide.widths.first(), 2463);
    EXPECT_EQ(wide.widths.last(), 2755);
    EXPECT_EQ(wide.cellLineChars, 12);
    EXPECT_EQ(wide.reservationNameChars, 6);
    EXPECT_EQ(MonthHeadings(true).first(), u"　月"_s);
    EXPECT_EQ(MonthHeadings(false).first(), u"　日"_s);
}

// Builds one shift row from UTF-8 literals. Id 0 stands for a shift nobody is assigned to: name
// and nickname then become null, whatever strings were passed.
ShiftCalendarRow Shift(const QDate& d, const char* start, const char* end, int id, const char* name, const char* nick)
{
    return ShiftCalendarRow{d, QString::fromUtf8(start), QString::fromUtf8(end), id,
                         id ? std::optional(QString::fromUtf8(name)) : std::nullopt,
                         id ? std::optional(QString::fromUtf8(nick)) : std::nullopt};
}

TEST(MonthCells, ShiftLinesMarkerDisplayAndCounts)
{
    const MonthFrame f = MonthFrameFor(QDate(2026, 5, 1), false);
    // A leading "e" on the start marks a shift that begins after midnight. The row of 30 April
    // lies outside the frame but is needed, since with the next-day option it belongs to 1 May.
    const QList<ShiftCalendarRow> rows{Shift(QDate(2026, 4, 30), "e01:00", "05:00", 3, "上田", "うえ"),
                                    Shift(QDate(2026, 5, 5), "09:00", "17:00", 1, "青木", "あお"),
                                    Shift(QDate(2026, 5, 5), "e01:30", "06:00", 2, "井上", "いの"),
                                    Shift(QDate(2026, 5, 31), "e02:00", "06:00", 2, "井上", "いの")};
    CalendarOptions o;
    o.nicknames = false;
    MonthCells off = BuildMonthShiftCells(f, rows, {}, {}, o);
    // Without the option a marked start stays on its day, after the others.
    EXPECT_EQ(off.text[DayPosition(f, 5)], u"  5  こどもの日\r\n 09:00 - 17:00  青木\r\n 01:30 - 06:00  井上\r\n"_s);
    EXPECT_EQ(off.text[DayPosition(f, 1)], u"  1  \r\n"_s);
    // The count is that of the fullest day, not the month's sum: 5 May has two lines and 31 May
    // one, which gives 2 and not 3. The row of 30 April is dropped while the option is off.
    EXPECT_EQ(off.counts.shifts, 2);
    o.midnightNextDay = true;
    MonthCells on = BuildMonthShiftCells(f, rows, {}, {}, o);
    // The marked start of 30 April now appears on 1 May, with the "e" removed. In the same way the
    // 01:30 shift leaves 5 May for 6 May.
    EXPECT_EQ(on.text[DayPosition(f, 1)], u"  1  \r\n 01:00 - 05:00  上田\r\n"_s);
    EXPECT_EQ(on.text[DayPosition(f, 6)], u"  6  振替休日\r\n 01:30 - 06:00  井上\r\n"_s);
    EXPECT_FALSE(on.text[DayPosition(f, 31)].contains(u"井上"_s));  // goes to June 1st
    o.unassignedOnly = true;
    // A shift without an employee ends right after its times, with no trailing blanks where the
    // name would stand. The next-day option is still on here and leaves an unmarked start on its
    // own day.
    EXPECT_EQ(BuildMonthShiftCells(f, {Shift(QDate(2026, 5, 8), "10:00", "15:00", 0, "", "")}, {}, {}, o)
                  .text[DayPosition(f, 8)],
              u"  8  \r\n 10:00 - 15:00\r\n"_s);
}

// Covers how schedule entries and reservations are cut and ordered below a day's shifts. Each
// block opens with a dashed line, and an entry without a time comes before a timed one and is
// printed without one.
TEST(MonthCells, ScheduleAndReservationLinesOnANarrowScreen)
{
    const MonthFrame f = MonthFrameFor(QDate(2026, 6, 1), false);
    // The untimed text is cut to 10 characters, which drops 資料. The timed one loses its last two
    // characters and keeps 7, because the time and the blanks after it use up part of the line.
    const QList<BookEntry> entries{{QDate(2026, 6, 3), std::nullopt, std::nullopt, u"全体会議と打ち合わせ資料"_s},
                                   {QDate(2026, 6, 3), u"09:30"_s, std::nullopt, u"棚卸しの準備をする"_s}};
    // A name that already ends in 様 loses it when a party size follows, giving 山本太郎 4名様, while 佐々木
    // without a size gets a single 様. The third reservation has no time and does not appear in the
    // cell.
    const QList<ReservationEntry> reservations{
        {QDate(2026, 6, 3), u"18:00"_s, std::nullopt, u"山本太郎様"_s, u"4"_s, std::nullopt, std::nullopt},
        {QDate(2026, 6, 3), u"19:00"_s, std::nullopt, u"佐々木"_s, std::nullopt, std::nullopt, std::nullopt},
        {QDate(2026, 6, 3), std::nullopt, std::nullopt, u"匿名"_s, std::nullopt, std::nullopt, std::nullopt}};
    CalendarOptions o;
    o.schedule = true;
    o.reservations = true;
    const MonthCells cells = BuildMonthShiftCells(f, {}, entries, reservations, o);
    EXPECT_EQ(cells.text[DayPosition(f, 3)],
              u"  3  \r\n-------------------- \r\n 全体会議と打ち合わせ\r\n 09:30  棚卸しの準備を\r\n"
              u"-------------------- \r\n 18:00  山本太郎 4名様\r\n 19:00  佐々木様\r\n"_s);
    // The dashed line counts as a line of its block, so two entries make 3. The total of 7 is 3 +
    // 3 and one more for the line with the day's number, which matches the seven lines of the text
    // above.
    EXPECT_EQ(cells.counts.schedule, 3);
    EXPECT_EQ(cells.counts.reservations, 3);
    EXPECT_EQ(cells.counts.Total(), 7);
}

TEST(MonthCells, PeopleOffAreDecidedByKeyNotByName)
{
    const MonthFrame f = MonthFrameFor(QDate(2026, 6, 1), false);
    // 青木 was renamed in the ledger; the shift still carries the old name.
    const QList<CalendarCandidate> staff{{1, u"青木新"_s, u"あお"_s}, {2, u"井上"_s, u"あお"_s}, {3, u"上田"_s, QString()}};
    const QList<ShiftCalendarRow> rows{Shift(QDate(2026, 6, 10), "09:00", "17:00", 1, "青木旧", "あお")};
    CalendarOptions o;
    o.nicknames = false;
    const MonthCells cells = BuildMonthOffDutyCells(f, rows, staff, {}, {}, o);
    // On the 10th key 1 is on shift, so 青木新 is left out although the shift row says 青木旧; comparing
    // names would have listed him as off. The 11th has no shift, so all three appear under their
    // ledger names.
    EXPECT_EQ(cells.text[DayPosition(f, 10)], u"  10  \r\n 井上\r\n 上田\r\n"_s);
    EXPECT_EQ(cells.text[DayPosition(f, 11)], u"  11  \r\n 青木新\r\n 井上\r\n 上田\r\n"_s);
    EXPECT_EQ(cells.counts.shifts, 4);
    // With nicknames, two people sharing one are still told apart, and one
    // without a nickname is never listed.
    o.nicknames = true;
    const MonthCells nick = BuildMonthOffDutyCells(f, rows, staff, {}, {}, o);
    EXPECT_EQ(nick.text[DayPosition(f, 10)], u"  10  \r\n あお\r\n"_s);
}

// A day, the choice of first weekday, and the start expected for its week.
struct WeekCase {
    const char* label;
    QDate chosen;
    bool monday;
    QDate start;
};
void PrintTo(const WeekCase& c, std::ostream* os) { *os << c.label; }
class WeekStartTest : public ::testing::TestWithParam<WeekCase> {};
TEST_P(WeekStartTest, WeekStartsOnItsFirstDay) { EXPECT_EQ(WeekStartOf(GetParam().chosen, GetParam().monday), GetParam().start); }
// The cases take the longest steps back: a Saturday with Sunday first and a Sunday with Monday
// first both go back six days, 3 February 2024 to 28 January and 4 February to 29 January. The
// third shows that the week of 1 January 2027 starts in the old year.
INSTANTIATE_TEST_SUITE_P(Weeks, WeekStartTest,
                         ::testing::Values(WeekCase{"SaturdaySundayFirst", QDate(2024, 2, 3), false, QDate(2024, 1, 28)},
                                           WeekCase{"SundayMondayFirst", QDate(2024, 2, 4), true, QDate(2024, 1, 29)},
                                           WeekCase{"AcrossTheYear", QDate(2027, 1, 1), true, QDate(2026, 12, 28)}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(WeekCells, HeadingsNavigationGapsAndLineCounts)
{
    EXPECT_EQ(WeekDayHeading(QDate(2024, 1, 29)), u"  ０１　／　２９　　（月）　  \r\n\r\n"_s);
    EXPECT_TRUE(WeekDayHeading(QDate(2026, 1, 1)).contains(u"元日"_s));
    const QDate start(2024, 1, 29);
    QList<ShiftCalendarRow> rows;
    // Nine shifts on one day make that day the fullest of the week. It is the third day, so its
    // text is in cell 2.
    for (int i = 0; i < 9; ++i)
        rows << Shift(start.addDays(2), "09:00", "17:00", 1, "青木", "あお");
    const QList<LedgerGap> gaps{{start.addDays(1), u"消えた人"_s}};
    CalendarOptions o;
    // The week is ten cells, laid out on the screen as five rows of two: 0 to 6 are the days, 7
    // holds the shifts of people gone from the ledger, and 8 and 9 step back and forward. Cell i
    // is therefore at row i / 2, column i % 2, which puts the step cells at (4, 0) and (4, 1).
    const WeekCells w = BuildWeekCells(start, rows, {}, {}, gaps, o);
    EXPECT_EQ(w.text[8], u"  前週へ\r\n\r\n"_s);
    EXPECT_EQ(w.text[9], u"  翌週へ\r\n\r\n"_s);
    EXPECT_TRUE(w.text[7].contains(u"　01 / 30 (火)　　消えた人"_s));
    EXPECT_TRUE(w.text[2].contains(u"　09:00 - 17:00　　あお\r\n"_s));
    EXPECT_EQ(w.counts.shifts, 9);
    EXPECT_EQ(WeekRowHeightTwips(w.counts.Total()), 2160);
    EXPECT_EQ(WeekRowHeightTwips(5), 1800);
    // Only the digit changes; a character that is already wide passes through as it is.
    EXPECT_EQ(ToFullWidth(u"2名"_s), u"２名"_s);
}

// ---- Screen ----------------------------------------------------------------

class ShiftCalendarScreenTest : public ::testing::Test {
protected:
    // Opens the calendar on a day with full edit rights and shows it. The context holds pointers
    // to the fixture's session and opener, so the returned calendar must be destroyed before the
    // fixture; a local variable in the test body sees to that.
    std::unique_ptr<ShiftCalendar> Open(const QDate& day)
    {
        ScreenContext c;
        c.db = wp.db();
        c.session = &session;
        c.rights = EditRights::Full();
        c.opener = &opener;
        auto s = std::make_unique<ShiftCalendar>(c, DayScheduleRequest{day});
        s->show();
        return s;
    }
    test::TempWorkplace wp{true};
    SessionState session;
    QStringList opened;
    QList<ScreenRequest> requests;
    // Records the form name and the request and returns 0, so a test can check what would have
    // been opened without a second window. It writes to the two lists declared above it, and the
    // two stay in step, one entry each per call.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest& r, QWidget*) {
        opened << form;
        requests << r;
        return 0;
    }};
};

TEST_F(ShiftCalendarScreenTest, MonthViewShowsTheSampleAndACellOpensItsDay)
{
    // The date is read once, so that the calendar and the expected cell are worked out from the
    // same day.
    const QDate today = QDate::currentDate();
    auto s = Open(today);
    EXPECT_EQ(s->Mode(), ShiftCalendar::ViewMode::Month);
    const MonthFrame f = MonthFrameFor(today, false);
    EXPECT_EQ(s->RowCount(), f.weekRows);
    const auto [row, column] = CellOfDay(f, today.day());
    // The frame counts rows from 1 while the screen's cells count from 0, hence row - 1 here and
    // in the click below.
    EXPECT_EQ(DayOfCellText(s->CellText(row - 1, column)), today.day());
    // The line with the day's number ends in one line break of its own, so only a second one
    // proves that a shift line follows.
    EXPECT_GT(s->CellText(row - 1, column).count(u'\n'), 1);  // the sample has shifts every day
    s->ClickCell(row - 1, column);
    ASSERT_EQ(opened, QStringList{u"frmCalenSplashX"_s});
    EXPECT_EQ(requests.last().As<DayEditorRequest>()->date, today);
}

TEST_F(ShiftCalendarScreenTest, WeekStepsMoveTheMonthPickerToTheWeeksMonth)
{
    auto s = Open(QDate(2026, 12, 23));
    s->ToggleView();
    ASSERT_EQ(s->Mode(), ShiftCalendar::ViewMode::Week);
    // 23 December 2026 is a Wednesday, so with Sunday first its week starts on the 20th.
    EXPECT_EQ(s->WeekStart(), QDate(2026, 12, 20));
    s->StepForward();
    EXPECT_EQ(s->WeekStart(), QDate(2026, 12, 27));
    // This week runs from 27 December to 2 January; the month shown goes by its first day and
    // stays December until the next step.
    EXPECT_EQ(s->ShownMonth(), QDate(2026, 12, 1));
    s->StepForward();
    EXPECT_EQ(s->WeekStart(), QDate(2027, 1, 3));
    EXPECT_EQ(s->ShownMonth(), QDate(2027, 1, 1));
    EXPECT_EQ(s->ChosenDate(), QDate(2027, 1, 3));
    s->StepBack();
    s->StepBack();
    EXPECT_EQ(s->ShownMonth(), QDate(2026, 12, 1));
    // The navigation cells step too.
    s->ClickCell(4, 1);
    // The two steps back had returned to 20 December, so the forward cell leads to the 27th and
    // the back cell to the 20th again.
    EXPECT_EQ(s->WeekStart(), QDate(2026, 12, 27));
    s->ClickCell(4, 0);
    EXPECT_EQ(s->WeekStart(), QDate(2026, 12, 20));
}

TEST_F(ShiftCalendarScreenTest, DeletedEmployeesShiftRaisesTheWarningAndHandOffsCarryThePeriod)
{
    const QDate day(2030, 3, 12);
    // Key 999 is in no ledger row, which is what makes this shift a gap. It is written before the
    // calendar opens, because the warning is checked right after opening, without a step.
    wp.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('2030-03-12', 0, 999, '消えた人', '09:00', '12:00');"_s);
    auto s = Open(day);
    EXPECT_TRUE(s->GapWarningShown());
    EXPECT_EQ(s->GapText(), u"03 / 12 (火)　　消えた人\n"_s);
    s->HandOffHoursSummary();
    ASSERT_EQ(opened.last(), u"DialogSyuukei"_s);
    // The summary is handed the whole month shown, 1 to 31 March, and not the day the calendar was
    // opened on.
    EXPECT_EQ(requests.last().As<HoursSummaryRequest>()->from, QDate(2030, 3, 1));
    EXPECT_EQ(requests.last().As<HoursSummaryRequest>()->to, QDate(2030, 3, 31));
    // A text that matches no employee leaves nobody chosen.
    s->SetEmployeeText(u"該当者なし"_s);
    EXPECT_FALSE(s->ChosenEmployee().has_value());
}

TEST_F(ShiftCalendarScreenTest, ALongNicknameCutInItsCellShowsWholeInATooltip)
{
    // At 18 characters the nickname is longer than a cell's line, so it has to be cut on screen,
    // while the cell's text still holds it whole.
    const QString nickname = u"アレクサンドラ明日香ヴィクトリア花子"_s;
    wp.Run(u"UPDATE 従業員情報 SET 愛称 = '%1' WHERE 氏名ID = 1"_s.arg(nickname));
    wp.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('2030-03-12', 0, 1, "
           "(SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 1), '09:30', '20:00');"_s);
    auto s = Open(QDate(2030, 3, 12));
    // The cell's rectangle and the tooltip's place are only meaningful once the window is really
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.get()));
    auto* nicknames = s->findChild<QAction*>(u"mnuNickName"_s);
    ASSERT_NE(nicknames, nullptr);
    // Triggering the action toggles it, and the calendar may already have turned nicknames on when
    // it opened, so it is triggered only when it is off.
    if (!nicknames->isChecked())
        nicknames->trigger();
    auto* grid = s->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    const MonthFrame f = MonthFrameFor(QDate(2030, 3, 12), false);
    const auto [row, column] = CellOfDay(f, 12);
    ASSERT_TRUE(s->CellText(row - 1, column).contains(nickname));
    // The cell may lie below or beside the visible part of the grid; scrolling to it first makes
    // its rectangle fall inside the viewport that receives the events.
    grid->scrollTo(grid->model()->index(row - 1, column));
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
    // The pointer goes down the cell: over the nickname's line the tooltip
    // shows the line whole; over the day's number there is none.
    QStringList tips;
    for (int y = cell.top() + 1; y < cell.bottom(); y += 2) {
        const QPoint at(cell.left() + cell.width() / 2, y);
        // Hiding the previous tip first ties the visibility check to the event sent just now; a
        // tip left over from the line above would otherwise be counted again. Sending the help
        // event directly avoids waiting for the hover delay.
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        if (QToolTip::isVisible())
            tips << QToolTip::text();
    }
    QToolTip::hideText();
    ASSERT_FALSE(tips.isEmpty()) << "cell " << cell.width() << " px wide";
    // The first tip met on the way down must already be that of the shift line. A tip over the
    // day's number would come earlier and fail this check.
    EXPECT_TRUE(tips.first().contains(u"09:30 - 20:00"_s)) << tips.first().toStdString();
    EXPECT_TRUE(tips.first().endsWith(nickname)) << tips.first().toStdString();
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty())
        s->grab().save(out + QStringLiteral("/calendar_long_nickname.png"));
}

// ---- Navigation as the user drives it ------------------------------------------

class ShiftCalendarNavigationTest : public ShiftCalendarScreenTest {
protected:
    // Finds a child widget or action by its object name and reports a missing one by that name.
    // The check is an EXPECT because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    template <class T>
    static T* Child(QWidget& w, const QString& name)
    {
        T* child = w.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    static void Click(QWidget& w, const QString& name) { QTest::mouseClick(Child<QPushButton>(w, name), Qt::LeftButton); }
    static void Trigger(QWidget& w, const QString& name) { Child<QAction>(w, name)->trigger(); }
    static QDate Picker(QWidget& w) { return Child<QDateEdit>(w, u"DTPicker1"_s)->date(); }
};

TEST_F(ShiftCalendarNavigationTest, MonthButtonsStepTheMonthAndTheChosenDay)
{
    auto s = Open(QDate(2026, 12, 23));
    Click(*s, u"Command2"_s);
    EXPECT_EQ(s->Mode(), ShiftCalendar::ViewMode::Month);
    // A month step moves the chosen day to the 1st instead of keeping the 23rd: one step on gives
    // 1 January, and two back from there give 1 November.
    EXPECT_EQ(Picker(*s), QDate(2027, 1, 1));
    EXPECT_EQ(s->ChosenDate(), QDate(2027, 1, 1));
    Click(*s, u"Command1"_s);
    Click(*s, u"Command1"_s);
    EXPECT_EQ(Picker(*s), QDate(2026, 11, 1));
    EXPECT_EQ(s->ChosenDate(), QDate(2026, 11, 1));
    // The week switched to next shows the week of that day.
    Trigger(*s, u"mnuWeek2"_s);
    // 1 November 2026 is a Sunday, so with Sunday first the week starts on the chosen day itself.
    EXPECT_EQ(s->WeekStart(), QDate(2026, 11, 1));
}

// A shift of someone gone from the ledger, written while the calendar is
// open (by this program or another), shows in the warning at the next step,
// though the steps before it found none.
class ShiftCalendarGapWrittenTest : public ShiftCalendarNavigationTest,
                                    public ::testing::WithParamInterface<bool> {
protected:
    // Written on the test's own connection, or by another program's.
    void Write(const QString& sql, bool byAnotherProgram)
    {
        // On a server the second connection is not used and both parameters write through the
        // test's own. Otherwise the other connection is opened, used and closed again within this
        // branch, so that it is gone before the calendar takes its next step.
        if (byAnotherProgram && !wp.onServer()) {
            const QString other = u"calendar-other-program"_s;
            ASSERT_TRUE(OpenWorkplaceFile(wp.path(), other).ok);
            EXPECT_TRUE(ExecScript(QSqlDatabase::database(other, false), sql).ok);
            CloseWorkplaceFile(other);
        } else {
            wp.Run(sql);
        }
    }
};

TEST_P(ShiftCalendarGapWrittenTest, ShowsAtTheNextStep)
{
    const bool byAnotherProgram = GetParam();
    auto s = Open(QDate(2030, 3, 12));
    EXPECT_FALSE(s->GapWarningShown());
    // Steps to April, so that the later step back has to ask for March again after the row was
    // written.
    Click(*s, u"Command2"_s);
    EXPECT_FALSE(s->GapWarningShown());
    const QString sql =
        u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('2030-03-12', 0, 999, '消えた人', '09:00', '12:00');"_s;
    Write(sql, byAnotherProgram);
    Click(*s, u"Command1"_s);
    EXPECT_TRUE(s->GapWarningShown());
    EXPECT_EQ(s->GapText(), u"03 / 12 (火)　　消えた人\n"_s);
    // Gone again: the warning goes with it.
    wp.Run(u"DELETE FROM シフト表 WHERE 氏名ID = 999;"_s);
    Click(*s, u"Command2"_s);
    Click(*s, u"Command1"_s);
    EXPECT_FALSE(s->GapWarningShown());
}

// The answer "no shift of anyone gone" is kept on the connection from one
// calendar to the next (it is asked ahead at idle), and a shift written
// between two openings still shows in the second.
TEST_P(ShiftCalendarGapWrittenTest, ShowsInTheNextCalendarOpened)
{
    const bool byAnotherProgram = GetParam();
    {
        // The inner scopes destroy each calendar before the next one opens, so only what is kept
        // outside the calendars can carry over to the last opening.
        auto first = Open(QDate(2030, 3, 12));
        EXPECT_FALSE(first->GapWarningShown());
    }
    {
        auto again = Open(QDate(2030, 3, 12));
        EXPECT_FALSE(again->GapWarningShown());
    }
    const QString sql =
        u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('2030-03-12', 0, 998, '去った人', '09:00', '12:00');"_s;
    Write(sql, byAnotherProgram);
    auto second = Open(QDate(2030, 3, 12));
    EXPECT_TRUE(second->GapWarningShown());
    EXPECT_EQ(second->GapText(), u"03 / 12 (火)　　去った人\n"_s);
}

INSTANTIATE_TEST_SUITE_P(Writers, ShiftCalendarGapWrittenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("AnotherProgram") : std::string("ThisProgram");
                         });

TEST_F(ShiftCalendarNavigationTest, EnterInTheMonthPickerMovesToTheEmployeeBoxAndStepsNothing)
{
    auto s = Open(QDate(2026, 12, 23));
    auto* picker = Child<QDateEdit>(*s, u"DTPicker1"_s);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Return);
    // In the month view the picker holds the 1st while the chosen day stays the 23rd. Both are
    // checked, since a step would have moved them, and the visible window shows that Enter did not
    // close it.
    EXPECT_EQ(s->focusWidget(), Child<QComboBox>(*s, u"dbcName"_s));
    EXPECT_EQ(Picker(*s), QDate(2026, 12, 1));
    EXPECT_EQ(s->ChosenDate(), QDate(2026, 12, 23));
    EXPECT_TRUE(s->isVisible());
    // Enter in the employee box does not step the calendar either.
    QTest::keyClick(Child<QComboBox>(*s, u"dbcName"_s), Qt::Key_Return);
    EXPECT_EQ(Picker(*s), QDate(2026, 12, 1));
    EXPECT_TRUE(s->isVisible());
}

// The week preference follows the view in both directions, along with the window title and the
// tips of the two step buttons.
TEST_F(ShiftCalendarNavigationTest, SwitchSetsCaptionTipsAndTheWeekPreference)
{
    auto s = Open(QDate(2026, 12, 23));
    auto* weekPreferred = Child<QAction>(*s, u"mnuCheckWeek"_s);
    ASSERT_FALSE(weekPreferred->isChecked());
    Trigger(*s, u"mnuWeek2"_s);
    ASSERT_EQ(s->Mode(), ShiftCalendar::ViewMode::Week);
    EXPECT_EQ(s->windowTitle(), u"今週のシフト勤務予定表"_s);
    EXPECT_EQ(Child<QPushButton>(*s, u"Command1"_s)->toolTip(), u"前週へ移動"_s);
    EXPECT_EQ(Child<QPushButton>(*s, u"Command2"_s)->toolTip(), u"翌週へ移動"_s);
    EXPECT_TRUE(weekPreferred->isChecked());
    EXPECT_EQ(Child<QTableWidget>(*s, u"MSFlexGrid1"_s)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    Trigger(*s, u"mnuWeek2"_s);
    // Coming back from the week gives MonthToWeek, a mode of its own that also shows the month.
    // Code that asks for the month view has to allow for both, or test for "not Week".
    EXPECT_EQ(s->Mode(), ShiftCalendar::ViewMode::MonthToWeek);
    EXPECT_EQ(s->windowTitle(), u"今月のシフト勤務予定表"_s);
    EXPECT_EQ(Child<QPushButton>(*s, u"Command1"_s)->toolTip(), u"前月へ移動"_s);
    EXPECT_FALSE(weekPreferred->isChecked());
}

TEST_F(ShiftCalendarNavigationTest, WeekStepsKeepThePickersDayAndFollowOnlyANewMonth)
{
    auto s = Open(QDate(2026, 12, 23));
    Trigger(*s, u"mnuWeek2"_s);
    ASSERT_EQ(s->WeekStart(), QDate(2026, 12, 20));
    // A day picked in the week view anchors the week on it.
    Child<QDateEdit>(*s, u"DTPicker1"_s)->setDate(QDate(2026, 12, 16));
    EXPECT_EQ(s->ChosenDate(), QDate(2026, 12, 16));
    // 16 December 2026 is a Wednesday, so its week starts on the 13th.
    EXPECT_EQ(s->WeekStart(), QDate(2026, 12, 13));
    Click(*s, u"Command2"_s);
    EXPECT_EQ(s->WeekStart(), QDate(2026, 12, 20));
    EXPECT_EQ(s->ChosenDate(), QDate(2026, 12, 20));
    EXPECT_EQ(Picker(*s), QDate(2026, 12, 16));  // the same month: untouched
    Click(*s, u"Command2"_s);
    Click(*s, u"Command2"_s);
    EXPECT_EQ(s->WeekStart(), QDate(2027, 1, 3));
    // The week of 27 December leaves the picker alone, as the month is the same. At 3 January the
    // picker moves to the new month but keeps its day number, 16, while the chosen day is the
    // week's first.
    EXPECT_EQ(Picker(*s), QDate(2027, 1, 16));
    EXPECT_EQ(s->Mode(), ShiftCalendar::ViewMode::Week);
    // The preference switch shows the month of the week's first day.
    Click(*s, u"Command1"_s);
    ASSERT_EQ(s->WeekStart(), QDate(2026, 12, 27));
    Trigger(*s, u"mnuCheckWeek"_s);
    // The week of 27 December reaches into January, yet the month shown is December, and in the
    // month view the picker goes back to the 1st.
    EXPECT_EQ(Picker(*s), QDate(2026, 12, 1));
    EXPECT_EQ(s->windowTitle(), u"今月のシフト勤務予定表"_s);
}

// The heading row reads the weekdays of the view shown after every step
// and switch: months stepped, the week and back, the week's first day
// changed.
TEST_F(ShiftCalendarNavigationTest, HeadingsFollowEveryStepAndSwitch)
{
    auto s = Open(QDate(2026, 12, 23));
    auto* grid = Child<QTableWidget>(*s, u"MSFlexGrid1"_s);
    // Reads the headings afresh on each call. A column without a header item yields "(none)", so a
    // lost heading shows up as a readable difference instead of a null access.
    const auto headings = [grid] {
        QStringList texts;
        for (int c = 0; c < grid->columnCount(); ++c)
            texts << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : u"(none)"_s);
        return texts;
    };
    const QStringList sundayFirst = MonthHeadings(false);
    const QStringList mondayFirst = MonthHeadings(true);
    const QStringList week{u"　"_s, u"　"_s};
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList expected;
    };
    // The steps build on one another: each starts in the state the previous one left, so their
    // order matters and a step inserted here changes what the later ones must expect. The
    // comparison covers the number of columns too, seven for the month and two for the week.
    const QList<Step> steps{
        {"opened", [] {}, sundayFirst},
        {"a month back", [&] { Click(*s, u"Command1"_s); }, sundayFirst},
        {"a month on", [&] { Click(*s, u"Command2"_s); }, sundayFirst},
        {"to the week", [&] { Trigger(*s, u"mnuWeek2"_s); }, week},
        {"back to the month", [&] { Trigger(*s, u"mnuWeek2"_s); }, sundayFirst},
        {"Monday first", [&] { Trigger(*s, u"mnuWeek"_s); }, mondayFirst},
        {"a month back, Monday first", [&] { Click(*s, u"Command1"_s); }, mondayFirst},
        {"Sunday first again", [&] { Trigger(*s, u"mnuWeek"_s); }, sundayFirst},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(headings(), step.expected) << step.what;
    }
}

TEST_F(ShiftCalendarNavigationTest, NewFirstWeekdayAnchorsTheWeekAgainOnTheChosenDay)
{
    auto s = Open(QDate(2026, 12, 23));  // a Wednesday
    Trigger(*s, u"mnuWeek2"_s);
    ASSERT_EQ(s->WeekStart(), QDate(2026, 12, 20));
    Trigger(*s, u"mnuWeek"_s);
    EXPECT_TRUE(session.WeekStartsMonday);
    // The chosen Wednesday stays and only the start moves, from Sunday the 20th to Monday the
    // 21st. The choice is written to the shared session, and the first cell is drawn again with
    // the new date in full-width digits.
    EXPECT_EQ(s->WeekStart(), QDate(2026, 12, 21));
    EXPECT_EQ(s->ChosenDate(), QDate(2026, 12, 23));
    EXPECT_TRUE(s->CellText(0, 0).contains(u"２１"_s));
}

TEST_F(ShiftCalendarNavigationTest, UndecidedShiftsReleaseTheEmployeeAndBulkChangeFollowsTheFilter)
{
    auto s = Open(QDate(2026, 12, 23));
    auto* names = Child<QComboBox>(*s, u"dbcName"_s);
    auto* change = Child<QAction>(*s, u"mnuChange"_s);
    s->SetEmployeeText(u"山田"_s);
    ASSERT_TRUE(s->ChosenEmployee().has_value());
    EXPECT_TRUE(change->isEnabled());
    // Several matches: nobody to change in bulk, the view stays as it is.
    s->SetEmployeeText(u"　"_s);
    EXPECT_FALSE(s->ChosenEmployee().has_value());
    EXPECT_FALSE(change->isEnabled());
    s->SetEmployeeText(u"山田"_s);
    ASSERT_TRUE(s->ChosenEmployee().has_value());
    auto* undecided = Child<QCheckBox>(*s, u"Check1"_s);
    QTest::mouseClick(undecided, Qt::LeftButton);
    ASSERT_TRUE(undecided->isChecked());
    // Showing undecided shifts resets the employee box to everyone and locks it. Bulk change stays
    // enabled without a chosen employee, because the filter now says which shifts are meant.
    EXPECT_EQ(names->currentText(), u"すべての従業員"_s);
    EXPECT_FALSE(names->isEnabled());
    EXPECT_FALSE(s->ChosenEmployee().has_value());
    EXPECT_TRUE(change->isEnabled());
    QTest::mouseClick(undecided, Qt::LeftButton);
    EXPECT_FALSE(undecided->isChecked());
    EXPECT_TRUE(names->isEnabled());
    // Clearing the box unlocks the names but does not bring 山田 back, so with neither a filter nor
    // an employee there is nothing to change in bulk.
    EXPECT_EQ(names->currentText(), u"すべての従業員"_s);
    EXPECT_FALSE(change->isEnabled());
}

TEST_F(ShiftCalendarNavigationTest, NarrowMonthScrollsSidewaysAndTheWeekNever)
{
    auto s = Open(QDate(2026, 12, 23));
    auto* grid = Child<QTableWidget>(*s, u"MSFlexGrid1"_s);
    s->resize(700, 600);
    // Widths are compared at 15 twips to the pixel: a window of 700 pixels gives at most 10500,
    // below the 14000 at which the month stops scrolling sideways. The asserts check the grid's
    // real width, so that a layout change cannot make the test miss its case.
    ASSERT_LT(grid->width() * 15, 14000);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    Trigger(*s, u"mnuWeek2"_s);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    Trigger(*s, u"mnuWeek2"_s);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // A narrow month keeps its columns at 1990 twips, 132 pixels after integer division.
    EXPECT_EQ(grid->columnWidth(0), 1990 / 15);
    s->resize(1100, 600);
    ASSERT_GE(grid->width() * 15, 14000);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // A wider window widens the month's columns at once.
    EXPECT_GT(grid->columnWidth(0), 1990 / 15);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Draws both views without opener or edit rights and compares the image sizes, so switching the
// view must not resize the window. The images are written to disk only when a directory is named
// in the environment.
TEST(ShiftCalendarScreenshot, MonthAndWeekOfTheSample)
{
    test::TempWorkplace wp(true);
    SessionState session;
    ScreenContext c;
    c.db = wp.db();
    c.session = &session;
    ShiftCalendar calendar(c, DayScheduleRequest{QDate::currentDate()});
    calendar.show();
    const QImage month = calendar.grab().toImage();
    calendar.ToggleView();
    const QImage week = calendar.grab().toImage();
    EXPECT_EQ(month.size(), week.size());
    EXPECT_EQ(calendar.RowCount(), 5);  // four rows of days and the step row
    const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        month.save(out + QStringLiteral("/calendar_month.png"));
        week.save(out + QStringLiteral("/calendar_week.png"));
    }
}


// The week's step cells and a day cell, clicked with the mouse, and a month
// stepped in the picker with the keyboard.
TEST_F(ShiftCalendarNavigationTest, CellsClickedAndAMonthPickedWithTheKeyboard)
{
    auto s = Open(QDate(2026, 12, 23));
    // The picker is driven by the keyboard further down, and key handling depends on the window
    // being active.
    QApplication::setActiveWindow(s.get());
    Trigger(*s, u"mnuWeek2"_s);
    ASSERT_EQ(s->Mode(), ShiftCalendar::ViewMode::Week);
    ASSERT_EQ(s->WeekStart(), QDate(2026, 12, 20));
    auto* grid = Child<QTableWidget>(*s, u"MSFlexGrid1"_s);
    // Clicks the middle of a cell in the viewport's coordinates, so the events take the same way
    // as a user's click, unlike ClickCell, which calls the screen directly.
    auto click = [grid](int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    };
    click(4, 1);  // 翌週へ
    EXPECT_EQ(s->WeekStart(), QDate(2026, 12, 27));
    EXPECT_EQ(s->ChosenDate(), QDate(2026, 12, 27));
    EXPECT_EQ(Picker(*s).month(), 12);
    click(4, 1);
    EXPECT_EQ(s->WeekStart(), QDate(2027, 1, 3));
    EXPECT_EQ(Picker(*s).year(), 2027);
    EXPECT_EQ(Picker(*s).month(), 1);
    click(4, 0);  // 前週へ
    EXPECT_EQ(s->WeekStart(), QDate(2026, 12, 27));
    EXPECT_EQ(Picker(*s).month(), 12);
    // A day cell opens that day's editor: row 2, column 1 is the sixth day.
    click(2, 1);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last(), u"frmCalenSplashX"_s);
    // Row 2, column 1 is cell 5, and 27 December plus five days is 1 January. The editor receives
    // the date of the day clicked although the picker still shows December.
    EXPECT_EQ(requests.last().As<DayEditorRequest>()->date, QDate(2027, 1, 1));

    // Back in the month view a month stepped in the picker shows that month.
    Trigger(*s, u"mnuWeek2"_s);
    ASSERT_NE(s->Mode(), ShiftCalendar::ViewMode::Week);
    auto* picker = Child<QDateEdit>(*s, u"DTPicker1"_s);
    picker->setFocus(Qt::MouseFocusReason);
    // The arrow key changes the section that is current, so the month section is selected first;
    // otherwise the key could change the year or the day.
    picker->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(s->ShownMonth().month(), Picker(*s).month());
    EXPECT_EQ(s->ShownMonth().year(), Picker(*s).year());
    EXPECT_EQ(s->ChosenDate().month(), Picker(*s).month());
    EXPECT_TRUE(s->isVisible());
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Shifts of keys the ledger no longer holds, among shifts of every other
// kind of key, on days in and out of the period and of two duties.
struct GapCase {
    const char* name;
    int dutyId;
    QStringList want;  // "date name", by date then key
};

class LedgerGapsTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(LedgerGapsTest, OnlyKeysTheLedgerLacks)
{
    test::TempWorkplace wp;
    // Keys 7, -3 and 99 are missing from the ledger and must be found, also below zero, above the
    // largest key, and with no start time. Not to be found are the retired employee, who is still
    // in the ledger, the shifts with key 0 or NULL, which belong to nobody, the row of 28 February
    // outside the period, and key 50, the largest one present.
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '在籍', 0), (2, '退職者', -1), (50, '最後', 0);"
           "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻) VALUES "
           "(1, '2030-03-02', 1, 1, '在籍', '09:00'), (2, '2030-03-02', 1, 2, '退職者', '09:00'),"
           "(3, '2030-03-03', 1, 0, NULL, '09:00'), (4, '2030-03-03', 1, NULL, '鍵なし', '09:00'),"
           "(5, '2030-03-04', 2, 7, '消えた七', '09:00'), (6, '2030-03-02', 1, 7, '消えた七', NULL),"
           "(7, '2030-03-05', 1, -3, '負の鍵', '09:00'), (8, '2030-02-28', 1, 9, '期間外', '09:00'),"
           "(9, '2030-03-05', 1, 99, '最大', '09:00'), (10, '2030-03-05', 1, 50, '最後', '09:00');"_s);
    const auto gaps = FindShiftsOfDeletedEmployees(wp.db(), QDate(2030, 3, 1), QDate(2030, 3, 31), GetParam().dutyId);
    ASSERT_TRUE(gaps.ok) << gaps.error.toStdString();
    QStringList got;
    for (const LedgerGap& g : *gaps)
        got << g.date.toString(Qt::ISODate) + u' ' + g.name;
    EXPECT_EQ(got, GetParam().want);
}

// For duty 1 the row of 4 March drops out, as it is the one of duty 2. On 5 March key -3 comes
// before 99, which shows the order by key within a day.
INSTANTIATE_TEST_SUITE_P(
    Keys, LedgerGapsTest,
    ::testing::Values(GapCase{"EveryDuty", 0,
                              {u"2030-03-02 消えた七"_s, u"2030-03-04 消えた七"_s, u"2030-03-05 負の鍵"_s,
                               u"2030-03-05 最大"_s}},
                      GapCase{"OneDuty", 1, {u"2030-03-02 消えた七"_s, u"2030-03-05 負の鍵"_s, u"2030-03-05 最大"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// Run by the case below in a program of its own, on a screen 1366 pixels
// wide: the screens that choose between names and nicknames by their room
// as they open (the month calendar, the weekday table), opened maximised
// there, have room for the names and keep the stored choice of names;
// opened at their own narrow size they still show nicknames.
TEST(ScreensOnAWideScreen, DISABLED_OpenedMaximisedKeepTheStoredNames)
{
    // The prefix DISABLED_ keeps this out of normal runs, and the variable, set only by the parent
    // test, skips it when someone runs all disabled tests on a screen of another width.
    if (qEnvironmentVariable("DIVEZ_WIDE_SCREEN_CHILD").isEmpty())
        GTEST_SKIP() << "run by ScreensOnAWideScreen.MaximisedTheyKeepTheStoredNames only";
    struct Case {
        const char* what;
        WindowState state;
        bool nicknames;
    };
    // Whether each screen, opened on `context`, shows nicknames.
    const std::vector<std::pair<const char*, std::function<bool(const ScreenContext&)>>> screens = {
        {"month calendar",
         [](const ScreenContext& context) {
             ShiftCalendar calendar(context, DayScheduleRequest{QDate::currentDate()});
             calendar.show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(&calendar));
             auto* nicknames = calendar.findChild<QAction*>(u"mnuNickName"_s);
             return nicknames && nicknames->isChecked();
         }},
        {"weekday table",
         [](const ScreenContext& context) {
             WeekdayShiftTable table(context, WeekdayTableRequest{0, std::nullopt});
             table.show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(&table));
             const QString cells = QStringList(table.Cells().begin(), table.Cells().end()).join(u'\n');
             // Exactly one of the two must appear: the inequality fails both when name and
             // nickname are shown together and when the shift is missing altogether, so the answer
             // returned below rests on a row that was really drawn.
             EXPECT_TRUE(cells.contains(u"長谷川"_s) != cells.contains(u"はせ"_s)) << cells.toStdString();
             return cells.contains(u"はせ"_s);
         }},
    };
    for (const auto& [screen, showsNicknames] : screens) {
        for (const Case& c : {Case{"maximised", WindowState::Maximised, false},
                              Case{"at a narrow size", WindowState::Normal, true}}) {
            SCOPED_TRACE(std::string(screen) + ", " + c.what);
            // Written again before every case, because a screen opened narrow may store nicknames
            // as on, and the next case would then start from that instead of from names.
            ASSERT_TRUE(SettingsStore().Write(keys::CalenNickName, OnOff::Off));
            test::TempWorkplace wp{true};
            // Neither text contains the other, so searching the cells for 長谷川 or はせ tells clearly
            // which of the two a screen shows.
            wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (901, '長谷川　長名', 'はせ', 0);"
                   "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                   "(990001, '2000-01-03', 0, 901, '長谷川　長名', '09:00', '17:00');"_s);
            SessionState session;
            session.Geometry.State = c.state;
            // The width is the same in both cases and only the state differs, so a maximised
            // screen that judged itself by its stored size would show nicknames and fail.
            session.Geometry.Width = 12000;
            ScreenContext context;
            context.db = wp.db();
            context.session = &session;
            context.rights = EditRights::Full();
            EXPECT_EQ(showsNicknames(context), c.nicknames);
        }
    }
}

// The screens judge whether they are narrow by the width they are shown at:
// shown maximised, their screen's room, not the size they had before the
// window manager maximised them (which turned the calendar's nicknames on,
// and stored them on, on every screen).
TEST(ScreensOnAWideScreen, MaximisedTheyKeepTheStoredNames)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(u"wide.json"_s);
    QFile json(config);
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1366, "height": 768,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing flushes the file; the child reads it as it starts.
    json.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings meant for the parent's run would disturb the child: sharding could assign its
    // single test to another shard, and the output setting could make it overwrite the parent's
    // report.
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER",
                             "GTEST_OUTPUT"})
        env.remove(QString::fromLatin1(name));
    // The window's width is the case, not where the workplace lies.
    env.remove(u"DIVEZ_TEST_WORKPLACE"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config);
    env.insert(u"DIVEZ_WIDE_SCREEN_CHILD"_s, u"1"_s);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter spells out the full name of the disabled test, so renaming that test means
    // changing it here too.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_also_run_disabled_tests"_s,
                 u"--gtest_filter=ScreensOnAWideScreen.DISABLED_OpenedMaximisedKeepTheStoredNames"_s});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // Exit code 0 alone is not enough: a filter that matches nothing and a skipped test also end
    // with 0. The line with one passed test proves that the child really ran it.
    EXPECT_TRUE(out.contains(u"[  PASSED  ] 1 test."_s)) << out.toStdString();
}

}  // namespace
}  // namespace divez
