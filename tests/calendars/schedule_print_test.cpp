/*
 * Prints schedules on a RecordingCanvas and reads the recorded texts back, so layout choice, page
 * breaks and the cutting of long contents are checked without a printer. The sources come mostly
 * from BusyDay, which puts its entries on one day and so makes that day decide how much room is
 * needed. A source goes to the week list whole, to the period list as its dated rows, and to the
 * month calendar through BuildMonthPrintCells. Tests that draw end the job with EndDoc before they
 * look at the result. The last test draws on a PainterCanvas instead and leaves PDF files to look
 * at.
 */
#include "calendars/schedule_print.h"

#include "core/printing/print_canvas.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace divez {
namespace {

// The end time stays unset, as no check here looks at one. A null start makes an entry without a
// time; a leading "e" marks one that can be moved to the next day.
ScheduleEntryRow Entry(qint64 id, QDate date, std::optional<QString> start, QString content)
{
    return ScheduleEntryRow{id, date, std::move(start), std::nullopt, std::move(content)};
}

// Ids and content numbers run from 1. The start hour is 8 + i % 12 in two digits: i = 0 gives
// 08:00, i = 11 gives 19:00 and i = 12 is back at 08:00. The tests find entries by the fixed
// beginning of the content, so changing that text breaks their counts.
CalendarSource BusyDay(const QDate& day, int entries)
{
    CalendarSource source;
    for (int i = 0; i < entries; ++i)
        source.dated.append(Entry(i + 1, day, QStringLiteral("%1:00").arg(8 + i % 12, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("予定その%1").arg(i + 1)));
    return source;
}

// The printed texts of a job, page by page.
QStringList TextsOnPage(const RecordingCanvas& canvas, int page)
{
    QStringList texts;
    for (const PrintOp& op : canvas.OpsOnPage(page)) {
        if (op.kind == PrintOp::Kind::Text)
            texts << op.text;
    }
    return texts;
}

// Looks at texts alone and stops at the first one too low, so a broken layout gives one message
// with its page instead of one for every line.
bool NothingBelowTheFrame(const RecordingCanvas& canvas, double bottom)
{
    for (const PrintOp& op : canvas.Ops()) {
        // With bottom at 195 a y1 of 192.5 passes and 192.6 fails; the 0.01 keeps rounding in the
        // coordinates from failing a text that just fits.
        if (op.kind == PrintOp::Kind::Text && op.y1 + 2.5 > bottom + 0.01) {
            ADD_FAILURE() << op.text.toStdString() << " at " << op.y1 << " on page " << op.page;
            return false;
        }
    }
    return true;
}

struct LayoutCase {
    const char* name;
    QDate month;
    bool weekStartsMonday;
    int busyEntries;
    MonthLayout layout;
    int pages;
};

class ScheduleMonthLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ScheduleMonthLayoutTest, ChoosesTheLayoutAndStaysInTheFrame)
{
    const LayoutCase& c = GetParam();
    // The month has to be given as its first day: nine days on is then the tenth, which carries
    // the whole load.
    CalendarSource source = BusyDay(c.month.addDays(9), c.busyEntries);
    source.weekStartsMonday = c.weekStartsMonday;
    const MonthPrintCells cells = BuildMonthPrintCells(c.month, source);
    EXPECT_EQ(cells.Layout(), c.layout);
    RecordingCanvas canvas;
    DrawMonthCalendar(canvas, cells, QStringLiteral("ＭＳ ゴシック"), QDate(2024, 5, 1));
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.Pages().size(), c.pages);
    EXPECT_EQ(canvas.Pages().first().orientation, QPageLayout::Landscape);
    // The landscape calendar has its lower limit at 195; the portrait week list below is held to
    // 285.
    EXPECT_TRUE(NothingBelowTheFrame(canvas, 195));
    // Every entry is printed, or counted in a closing "…他N件" line.
    int printed = 0;
    int more = 0;
    for (const PrintOp& op : canvas.Ops()) {
        if (op.kind != PrintOp::Kind::Text)
            continue;
        // An entry's line begins with a space and its time, as in " 08:00  予定その1", so the content
        // is searched for inside the text and not at its start.
        if (op.text.startsWith(QStringLiteral(" ")) && op.text.contains(QStringLiteral("予定その")))
            ++printed;
        // Takes the digits between the three leading characters and the closing 件: " …他12件" has 6
        // characters, so mid(3, 2) gives "12". Text that is no number counts as 0 and makes the
        // sum below fall short.
        if (op.text.startsWith(QStringLiteral(" …他")))
            more += op.text.mid(3, op.text.size() - 4).toInt();
    }
    EXPECT_EQ(printed + more, c.busyEntries);
}

// The pairs sit on both sides of each limit: ten entries still fit the fixed five-week layout and
// eleven do not, while with six weeks nine fit and ten do not. The number of weeks follows from
// the blank days before the first: June 2024 starts on a Saturday, 6 + 30 = 36 cells, hence six
// rows. September 2024 needs six only because its weeks start on Monday. February 2026 fills
// exactly four weeks and still uses the five-week layout.
INSTANTIATE_TEST_SUITE_P(
    Months, ScheduleMonthLayoutTest,
    ::testing::Values(LayoutCase{"FiveRowsFew", {2024, 5, 1}, false, 3, MonthLayout::FixedFiveWeeks, 1},
                      LayoutCase{"FourRowsFebruary", {2026, 2, 1}, false, 10, MonthLayout::FixedFiveWeeks, 1},
                      LayoutCase{"FiveRowsEleven", {2024, 5, 1}, false, 11, MonthLayout::FlowingFiveWeeks, 2},
                      LayoutCase{"SixRowsNine", {2024, 6, 1}, false, 9, MonthLayout::FixedSixWeeks, 1},
                      LayoutCase{"SixRowsTen", {2024, 6, 1}, false, 10, MonthLayout::FlowingSixWeeks, 2},
                      LayoutCase{"SixRowsFromMonday", {2024, 9, 1}, true, 20, MonthLayout::FlowingSixWeeks, 4},
                      LayoutCase{"SixtyOnOneDay", {2024, 5, 1}, false, 60, MonthLayout::FlowingFiveWeeks, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduleMonthPrintCellsTest, LabelsLinesAndWeeklyCarry)
{
    CalendarSource source;
    source.showWeekly = true;
    source.nextDayForMarked = true;
    // The first entry lies in the month before and reaches May only because it is marked and
    // nextDayForMarked is set.
    source.dated = {Entry(1, {2024, 4, 30}, QStringLiteral("e01:30"), QStringLiteral("前月の深夜作業です")),
                    Entry(2, {2024, 5, 10}, std::nullopt, QStringLiteral("とても長い内容の予定です"))};
    source.weekly = {Entry(3, {2000, 1, 3}, QStringLiteral("e02:00"), QStringLiteral("月曜の深夜"))};
    const MonthPrintCells m = BuildMonthPrintCells(QDate(2024, 5, 1), source);
    // The index is the number of blank days before the first plus the day of the month. May 2024
    // starts on a Wednesday, so with weeks from Sunday the third is at 3 + 3.
    EXPECT_EQ(m.dayLines[3 + 3].first(), QStringLiteral("  3 日　憲法記念日"));
    // The cells hold the whole contents; the page fits each into its day.
    EXPECT_EQ(m.dayLines[3 + 1], (QStringList{QStringLiteral("  1 日"), QStringLiteral(" 01:30  前月の深夜作業です")}));
    // Without a start time the content follows a single space, with no gap kept for the time.
    EXPECT_EQ(m.dayLines[3 + 10].last(), QStringLiteral(" とても長い内容の予定です"));
    // April 30 2024 was a Tuesday; the Monday entries move to Tuesdays.
    EXPECT_EQ(m.weeklyLines[3 + 7], QStringList{QStringLiteral(" 02:00  月曜の深夜")});
    // May 6 is the Monday itself: the marked weekly entry is moved, not shown on both days.
    EXPECT_TRUE(m.weeklyLines[3 + 6].isEmpty());
    EXPECT_EQ(m.maxWeeklyLines, 1);
}

TEST(ScheduleListPrintTest, WeekListPrintsSevenDaysOnA4Portrait)
{
    // Thirty entries on the Tuesday are too many for one page, so the break falls inside that day.
    CalendarSource source = BusyDay(QDate(2024, 4, 2), 30);
    RecordingCanvas canvas;
    DrawWeekScheduleList(canvas, QDate(2024, 3, 31), source, QStringLiteral("ＭＳ ゴシック"),
                         QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
    ASSERT_TRUE(canvas.EndDoc());
    ASSERT_EQ(canvas.Pages().size(), 2);
    EXPECT_EQ(canvas.Pages().first().orientation, QPageLayout::Portrait);
    EXPECT_TRUE(TextsOnPage(canvas, 1).contains(QStringLiteral("　予定表　期間 2024/03/31 ～ 2024/04/06")));
    EXPECT_TRUE(TextsOnPage(canvas, 2).contains(QStringLiteral("04/02 (火)")));  // the day goes on
    // Saturday has no entries, yet its label is printed: the list covers all seven days of the
    // week.
    EXPECT_TRUE(TextsOnPage(canvas, 2).contains(QStringLiteral("04/06 (土)")));
    EXPECT_TRUE(NothingBelowTheFrame(canvas, 285));
}

TEST(ScheduleListPrintTest, PeriodListBreaksAfterTwentySevenRowsPortraitAndEighteenLandscape)
{
    // One entry more than a portrait page holds: 27 + 1 upright and 18 + 10 across, two pages
    // either way.
    const CalendarSource source = BusyDay(QDate(2024, 4, 2), 28);
    for (const bool landscape : {false, true}) {
        RecordingCanvas canvas;
        DrawPeriodScheduleList(canvas, source.dated, QDate(2024, 4, 1), QDate(2024, 4, 30), landscape,
                               QStringLiteral("ＭＳ ゴシック"), QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
        ASSERT_TRUE(canvas.EndDoc());
        ASSERT_EQ(canvas.Pages().size(), 2);
        int firstPageRows = 0;
        // In this list the content is a text of its own without a leading space, so startsWith
        // finds it here, unlike in the month calendar.
        for (const QString& t : TextsOnPage(canvas, 1))
            firstPageRows += t.startsWith(QStringLiteral("予定その")) ? 1 : 0;
        EXPECT_EQ(firstPageRows, landscape ? 18 : 27);
        // All entries share one date, so finding it on page 2 shows that the date is repeated
        // after a break.
        EXPECT_TRUE(TextsOnPage(canvas, 2).contains(QStringLiteral("04/02 (火)")));
    }
}

TEST(ScheduleListPrintTest, LongContentGoesOnASecondLineInsideTheFrame)
{
    // 130 characters fit on two lines, 300 do not; both must end up as exactly two.
    for (const int length : {130, 300}) {
        const QString text = QString(length, QChar(u'あ'));
        RecordingCanvas canvas;
        DrawPeriodScheduleList(canvas, {Entry(1, {2024, 4, 1}, QStringLiteral("e01:30"), text)}, QDate(2024, 4, 1),
                               QDate(2024, 4, 1), false, QStringLiteral("ＭＳ ゴシック"), QDateTime::currentDateTime());
        ASSERT_TRUE(canvas.EndDoc());
        QStringList lines;
        for (const PrintOp& op : canvas.OpsOnPage(1)) {
            if (op.kind != PrintOp::Kind::Text || !op.text.startsWith(u'あ'))
                continue;
            lines << op.text;
            EXPECT_LE(op.x2, 200.0) << op.text.size() << " characters run past the frame";
        }
        ASSERT_EQ(lines.size(), 2) << length;
        // Whole when two lines in smaller type hold it, else cut with the mark.
        if (length == 130)
            EXPECT_EQ(lines.join(QString()), text);
        else
            EXPECT_TRUE(lines.last().endsWith(u'…')) << lines.last().toStdString();
        // contains compares whole texts, so this also shows that the "e" of "e01:30" is not
        // printed.
        EXPECT_TRUE(TextsOnPage(canvas, 1).contains(QStringLiteral("01:30")));
    }
}

// Writes every print-out as PDF and, where pdftoppm is installed, as PNG
// under DIVEZ_PRINT_PREVIEW_DIR, to look at them.
TEST(ScheduleListPrintTest, PrintsRenderToPdf)
{
    const QString folder = qEnvironmentVariable("DIVEZ_PRINT_PREVIEW_DIR", QDir::tempPath() + QStringLiteral("/schedule-prints"));
    QDir().mkpath(folder);
    // An ASSERT leaves only this lambda, so one print-out that fails does not keep the others from
    // being written. The lambda has to return void for ASSERT to compile.
    auto pdf = [&](const QString& name, const std::function<void(PrintCanvas&)>& draw) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
        auto canvas = PainterCanvas::ForPdfFile(path, name);
        ASSERT_TRUE(canvas);
        draw(*canvas);
        ASSERT_TRUE(canvas->EndDoc());
        EXPECT_GT(QFileInfo(path).size(), 1000);
    };
    // Shared by the month, week and period print-outs: an overfull day, an entry on the May 3
    // holiday and a weekly Monday entry. The period list gets the dated rows alone, so the weekly
    // one is missing there.
    CalendarSource busy = BusyDay(QDate(2024, 5, 10), 60);
    busy.dated.append(Entry(100, {2024, 5, 3}, QStringLiteral("10:00"), QStringLiteral("祭りの準備")));
    busy.showWeekly = true;
    busy.weekly = {Entry(200, {2000, 1, 3}, QStringLiteral("08:30"), QStringLiteral("朝礼"))};
    const QDate now(2024, 5, 1);
    pdf(QStringLiteral("month-busy"), [&](PrintCanvas& c) {
        DrawMonthCalendar(c, BuildMonthPrintCells(QDate(2024, 5, 1), busy), QStringLiteral("ＭＳ ゴシック"), now);
    });
    const CalendarSource few = BusyDay(QDate(2024, 6, 10), 3);
    pdf(QStringLiteral("month-fixed-six"), [&](PrintCanvas& c) {
        DrawMonthCalendar(c, BuildMonthPrintCells(QDate(2024, 6, 1), few), QStringLiteral("ＭＳ ゴシック"), now);
    });
    pdf(QStringLiteral("month-fixed-five"), [&](PrintCanvas& c) {
        DrawMonthCalendar(c, BuildMonthPrintCells(QDate(2024, 5, 1), BusyDay(QDate(2024, 5, 10), 4)),
                          QStringLiteral("ＭＳ ゴシック"), now);
    });
    pdf(QStringLiteral("month-flowing-six"), [&](PrintCanvas& c) {
        DrawMonthCalendar(c, BuildMonthPrintCells(QDate(2024, 6, 1), BusyDay(QDate(2024, 6, 10), 12)),
                          QStringLiteral("ＭＳ ゴシック"), now);
    });
    // The week from Sunday, May 5 holds the overfull tenth, so this list has to break within a
    // day.
    pdf(QStringLiteral("week-list"), [&](PrintCanvas& c) {
        DrawWeekScheduleList(c, QDate(2024, 5, 5), busy, QStringLiteral("ＭＳ ゴシック"), QDateTime(now, QTime(9, 0)));
    });
    pdf(QStringLiteral("period-landscape"), [&](PrintCanvas& c) {
        DrawPeriodScheduleList(c, busy.dated, QDate(2024, 5, 1), QDate(2024, 5, 31), true,
                               QStringLiteral("ＭＳ ゴシック"), QDateTime(now, QTime(9, 0)));
    });
}

}  // namespace
}  // namespace divez
