/*
 * Checks the printed reservation calendar, the week list and the period list, both by recorded
 * drawing operations and through real PDF files. Booking() makes the rows, and Page(), Week() and
 * ListOf() wrap them in the data a draw function takes. Most tests draw onto a RecordingCanvas,
 * require EndDoc() to succeed, and then search the recorded operations with TextsOn() or
 * HasLine(). The PDF tests draw through a PainterCanvas, and one of them reads the words back with
 * their positions. The unnamed namespace is reopened several times, so later sections use helpers
 * defined in earlier ones, and a helper has to stay above its first use.
 */
#include "calendars/reservation_calendar_print.h"
#include "calendars/reservation_week_print.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"
#include "support/local_cups.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;
using C = ReservationColumn;

// The party maximum is preset to 2, which is why expected calendar lines end in "2名様" unless a
// test overrides it. Columns not set here stay as ReservationRow creates them.
ReservationRow Booking(const QDate& day, const QString& start, const QString& name)
{
    ReservationRow r;
    r.date = day;
    r.At(C::Start) = start;
    r.At(C::Name) = name;
    r.At(C::PartyMax) = u"2"_s;
    return r;
}

// The font and the date line are filled in after the page is built. The date line is a fixed text,
// so the tests can look for it on paper without depending on the clock.
ReservationCalendarPage Page(const QDate& month, const QList<ReservationRow>& rows)
{
    ReservationCalendarPage page = BuildReservationCalendarPage(MonthFrameFor(month, false), rows, false);
    page.fontName = u"ＭＳ ゴシック"_s;
    page.dateLine = u"DATE : 2024/05/01"_s;
    return page;
}

// Page numbers start at 1. Texts come back in the order they were recorded, one entry per text
// operation, so contains() on the result matches a whole printed text and not a part of one.
QStringList TextsOn(const RecordingCanvas& canvas, int page)
{
    QStringList texts;
    for (const PrintOp& op : canvas.OpsOnPage(page))
        if (op.kind == PrintOp::Kind::Text)
            texts << op.text;
    return texts;
}

// Draws into a PDF and gives the pages printed (-1 when the job failed);
// with DIVEZ_KEEP_PRINTS set the file is kept there to be looked at.
int PrintToPdf(const QString& keepName, const std::function<void(PrintCanvas&)>& draw)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(keepName);
    int pages = -1;
    {
        // The canvas lives only in this block, so it is destroyed before the file is copied below.
        // The page count has to be taken while it still exists.
        auto canvas = PainterCanvas::ForPdfFile(path);
        draw(*canvas);
        if (canvas->EndDoc())
            pages = canvas->PagesPrinted();
    }
    // The copy must be made before the function returns, because QTemporaryDir deletes its folder
    // with the PDF when it goes out of scope.
    const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS");
    if (!keep.isEmpty())
        QFile::copy(path, QDir(keep).filePath(keepName));
    return pages;
}

// The day number is padded to three places, and a holiday's name follows it. In the cell, the "e"
// of "e01:30" is not printed, and a booking without a name still takes up a line, which is empty.
TEST(ReservationCalendarPrint, CaptionsAndLines)
{
    EXPECT_EQ(ReservationPrintCaption(QDate(2024, 1, 1)), u"  1 日　元日"_s);
    EXPECT_EQ(ReservationPrintCaption(QDate(2024, 1, 2)), u"  2 日"_s);
    ReservationRow nameless = Booking(QDate(2024, 5, 10), u"13:00"_s, {});
    // Booking() has just stored an empty string here. reset() removes the value altogether, which
    // is the case this row stands for.
    nameless.At(C::Name).reset();
    const auto page = Page(QDate(2024, 5, 1), {Booking(QDate(2024, 5, 10), u"e01:30"_s, u"長谷川花子"_s), nameless});
    QStringList cell;
    // The frame is made with the same month and flag as in Page(), so that DayPosition() gives the
    // index of the 10th in the cells that were built.
    for (const ColumnText& line : page.cells[DayPosition(MonthFrameFor(QDate(2024, 5, 1), false), 10)])
        cell << line.Joined();
    // The whole name is kept; only the printed column may shorten it.
    EXPECT_EQ(cell, (QStringList{u"  10 日"_s, u" 01:30  長谷川花子2名様"_s, QString()}));
    // The fullest cell holds three lines, the caption and two bookings. The value is 2, so the
    // caption is not counted as a further line.
    EXPECT_EQ(page.maxCellLine, 2);
}

// May without bookings has to fit on one sheet, lying on its side at 297 by 210 mm.
TEST(ReservationCalendarPrint, QuietMonthIsOneLandscapeA4Page)
{
    RecordingCanvas canvas;
    DrawReservationCalendar(canvas, Page(QDate(2024, 5, 1), {}));
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 1);
    const QSizeF size = canvas.Pages().first().SizeMm();
    EXPECT_NEAR(size.width(), 297, 0.5);
    EXPECT_NEAR(size.height(), 210, 0.5);
    EXPECT_TRUE(TextsOn(canvas, 1).contains(u"2024/05月　　予約表"_s));
}

// One day with 120 bookings cannot fit on a page, so its cell has to continue. No line may be
// lost, no text may be placed below 195, and the date line must be on every page. The caption of
// the 31st shows that the weeks after the busy one are still printed.
TEST(ReservationCalendarPrint, BusyDayGoesOnToFurtherPagesAndKeepsEveryLine)
{
    QList<ReservationRow> rows;
    for (int i = 0; i < 120; ++i)
        rows << Booking(QDate(2024, 5, 10), u"12:00"_s, u"客%1"_s.arg(i, 3, 10, QLatin1Char('0')));
    RecordingCanvas canvas;
    DrawReservationCalendar(canvas, Page(QDate(2024, 5, 1), rows));
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_GE(canvas.PagesPrinted(), 3);
    QStringList all;
    for (int p = 1; p <= canvas.PagesPrinted(); ++p) {
        all << TextsOn(canvas, p);
        for (const PrintOp& op : canvas.OpsOnPage(p)) {
            if (op.kind == PrintOp::Kind::Text) {
                EXPECT_LE(op.y1, 195.0) << op.text.toStdString();
            }
        }
        EXPECT_TRUE(TextsOn(canvas, p).contains(u"DATE : 2024/05/01"_s)) << p;
    }
    // The number is padded to three digits as in the rows above: i = 5 gives " 12:00  客0052名様",
    // which is the name 客005 followed by the party of 2.
    for (int i = 0; i < 120; ++i)
        EXPECT_TRUE(all.contains(u" 12:00  客"_s + u"%1"_s.arg(i, 3, 10, QLatin1Char('0')) + u"2名様"_s)) << i;
    EXPECT_TRUE(all.contains(u"  31 日"_s));
}

// Runs the same kind of overflow through the PDF canvas. The hours run from 10 to 21 and start
// again at i = 12, and the booking on the 3rd has an empty start time.
TEST(ReservationCalendarPrint, BusyDayToPdf)
{
    QList<ReservationRow> rows;
    for (int i = 0; i < 70; ++i)
        rows << Booking(QDate(2024, 5, 10), u"%1:00"_s.arg(10 + i % 12), u"予約%1"_s.arg(i));
    rows << Booking(QDate(2024, 5, 3), u""_s, u"小林"_s);
    // A failed job returns -1, so it fails this comparison as well as a job that prints too few
    // pages.
    EXPECT_GE(PrintToPdf(u"reservation_calendar.pdf"_s,
                         [&](PrintCanvas& c) { DrawReservationCalendar(c, Page(QDate(2024, 5, 1), rows)); }),
              2);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;
using C = ReservationColumn;

// The week runs from Sunday 7 to Saturday 13 January 2024, so tests pick their dates inside or
// just outside that range. The midnight flag is off unless a test asks for it.
ReservationWeekList Week(const QList<ReservationRow>& rows, bool midnight = false)
{
    ReservationWeekList list;
    list.weekStart = QDate(2024, 1, 7);  // Sunday
    list.midnightNextDay = midnight;
    list.fontName = u"ＭＳ ゴシック"_s;
    list.dateLine = u"DATE : 2024/01/01   12:00:00"_s;
    list.rows = rows;
    return list;
}

// Days without bookings still print their date, and the title's period ends six days after
// weekStart. A height of 297 mm means the sheet stands upright.
TEST(ReservationWeekListPrint, EmptyWeekIsOnePageWithSevenDays)
{
    RecordingCanvas canvas;
    DrawReservationWeekList(canvas, Week({}));
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 1);
    const QStringList texts = TextsOn(canvas, 1);
    EXPECT_TRUE(texts.contains(u"01/08 (月)"_s));
    EXPECT_TRUE(texts.contains(u"01/13 (土)"_s));
    EXPECT_TRUE(texts.contains(u"　予約表　期間 2024/01/07 ～ 2024/01/13"_s));
    EXPECT_NEAR(canvas.Pages().first().SizeMm().height(), 297, 0.5);
}

// The 40 bookings of Monday the 8th do not fit on one page. The second page has to repeat the
// date, since its rows could not be placed otherwise.
TEST(ReservationWeekListPrint, BusyDayContinuesOnANewPageWithItsDateAgain)
{
    QList<ReservationRow> rows;
    for (int i = 0; i < 40; ++i)
        rows << Booking(QDate(2024, 1, 8), u"12:00"_s, u"客%1"_s.arg(i));
    RecordingCanvas canvas;
    DrawReservationWeekList(canvas, Week(rows));
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 2);
    EXPECT_TRUE(TextsOn(canvas, 2).contains(u"01/08 (月)"_s));
    QStringList all = TextsOn(canvas, 1) + TextsOn(canvas, 2);
    // The names are not padded, but contains() compares whole entries, so 客1 is not satisfied by
    // 客10.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(all.contains(u"客%1"_s.arg(i))) << i;
    // The bound covers every kind of operation, rules as well as texts, but only by its starting
    // y.
    for (int p = 1; p <= 2; ++p)
        for (const PrintOp& op : canvas.OpsOnPage(p))
            EXPECT_LE(op.y1, 285.0);
}

// An "e" start belongs to the night after its date. With the flag on, the row of the 6th at e01:30
// moves to the 7th and enters the week as 01:30, while the row of the 13th at e02:00 moves to the
// 14th and leaves it. With the flag off both keep their dates, so the first is outside the week
// and the second is printed as 02:00.
TEST(ReservationWeekListPrint, AfterMidnightRowsMoveToTheNextDay)
{
    const QList<ReservationRow> rows{Booking(QDate(2024, 1, 6), u"e01:30"_s, u"前夜"_s),
                                     Booking(QDate(2024, 1, 13), u"e02:00"_s, u"翌週"_s),
                                     Booking(QDate(2024, 1, 7), u""_s, u"時刻なし"_s)};
    RecordingCanvas on;
    DrawReservationWeekList(on, Week(rows, true));
    ASSERT_TRUE(on.EndDoc());
    EXPECT_TRUE(TextsOn(on, 1).contains(u"前夜"_s));
    EXPECT_TRUE(TextsOn(on, 1).contains(u"01:30"_s));
    EXPECT_FALSE(TextsOn(on, 1).contains(u"翌週"_s));
    RecordingCanvas off;
    DrawReservationWeekList(off, Week(rows, false));
    ASSERT_TRUE(off.EndDoc());
    EXPECT_FALSE(TextsOn(off, 1).contains(u"前夜"_s));
    EXPECT_TRUE(TextsOn(off, 1).contains(u"02:00"_s));
}

// Long names and many filled columns put the row layout under load in a real PDF. The page count
// is compared exactly, so a change in row height or in the space for empty days can show up here.
TEST(ReservationWeekListPrint, BusyWeekToPdf)
{
    QList<ReservationRow> rows;
    for (int i = 0; i < 35; ++i) {
        ReservationRow r = Booking(QDate(2024, 1, 9), u"%1:30"_s.arg(11 + i % 10), u"長いお名前の団体様ご一行その%1"_s.arg(i));
        r.At(C::End) = u"22:00"_s;
        r.At(C::PartyMin) = u"8"_s;
        r.At(C::Seat) = u"座敷"_s;
        r.At(C::Content) = u"宴会コース飲み放題付き"_s;
        r.At(C::Price) = u"50000"_s;
        r.At(C::Remarks) = u"アレルギー：えび、かに"_s;
        rows << r;
    }
    EXPECT_EQ(PrintToPdf(u"reservation_week.pdf"_s, [&](PrintCanvas& c) { DrawReservationWeekList(c, Week(rows)); }), 2);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The first 27 bookings fill a portrait page, so the 28th, still on 1 May, opens page two and must
// bring its date with it. The 29th starts 2 May below it.
TEST(ReservationPortraitListPrint, DatesRepeatAtPageTopsAndEveryRowPrints)
{
    using namespace Qt::Literals::StringLiterals;
    ReservationListPrint list;
    list.from = QDate(2024, 5, 1);
    list.to = QDate(2024, 5, 2);
    list.fontName = u"ＭＳ ゴシック"_s;
    list.dateLine = u"DATE : 2024/05/01   12:00:00"_s;
    for (int i = 0; i < 27; ++i)
        list.rows << Booking(QDate(2024, 5, 1), u"12:00"_s, u"一日%1"_s.arg(i));
    list.rows << Booking(QDate(2024, 5, 1), u"13:00"_s, u"次頁"_s);
    list.rows << Booking(QDate(2024, 5, 2), u"13:00"_s, u"二日"_s);
    RecordingCanvas canvas;
    DrawReservationList(canvas, list);
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 2);
    // Within a page the date is printed once for a run of rows with the same date, not once per
    // row.
    EXPECT_EQ(TextsOn(canvas, 1).count(u"05/01 (水)"_s), 1);
    EXPECT_TRUE(TextsOn(canvas, 2).contains(u"05/01 (水)"_s));
    EXPECT_TRUE(TextsOn(canvas, 2).contains(u"次頁"_s));
    EXPECT_TRUE(TextsOn(canvas, 2).contains(u"05/02 (木)"_s));
    EXPECT_TRUE(TextsOn(canvas, 1).contains(u"　予約表　期間 2024/05/01 ～ 2024/05/02"_s));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// All rows share 1 May, so the list is one unbroken date run until a test changes or adds rows. A
// count of 0 gives just the heading data, to be filled by the caller.
ReservationListPrint ListOf(int count, bool landscape)
{
    ReservationListPrint list;
    list.from = QDate(2024, 5, 1);
    list.to = QDate(2024, 5, 31);
    list.fontName = u"ＭＳ ゴシック"_s;
    list.dateLine = u"DATE : 2024/05/01   12:00:00"_s;
    list.landscape = landscape;
    for (int i = 0; i < count; ++i)
        list.rows << Booking(QDate(2024, 5, 1), u"12:00"_s, u"客%1"_s.arg(i));
    return list;
}

// The name becomes the end of the test's name, so it has to be unique within the suite and made of
// letters, digits or underscores.
struct ListPagingCase {
    const char* name;
    bool landscape;
    int rows;
    int pages;
};

class ReservationListPaging : public ::testing::TestWithParam<ListPagingCase> {};

// A full last page adds no blank page; one more row begins the next.
TEST_P(ReservationListPaging, PagesHoldTheirRows)
{
    RecordingCanvas canvas;
    DrawReservationList(canvas, ListOf(GetParam().rows, GetParam().landscape));
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), GetParam().pages);
}

// The cases sit on both sides of each page limit: 18 rows for landscape and 27 for portrait. A
// change in row height or page margins moves these numbers, and they must then be changed in
// pairs.
INSTANTIATE_TEST_SUITE_P(Layouts, ReservationListPaging,
                         ::testing::Values(ListPagingCase{"Landscape18", true, 18, 1},
                                           ListPagingCase{"Landscape19", true, 19, 2},
                                           ListPagingCase{"Portrait27", false, 27, 1},
                                           ListPagingCase{"Portrait28", false, 28, 2}),
                         [](const auto& info) { return info.param.name; });

// Finds a horizontal rule by exact comparison, without tolerance. A rule drawn from right to left,
// or in several pieces, does not match.
bool HasLine(const RecordingCanvas& canvas, int page, double x1, double y, double x2, LineStyle style, int width)
{
    for (const PrintOp& op : canvas.OpsOnPage(page))
        if (op.kind == PrintOp::Kind::Line && op.x1 == x1 && op.y1 == y && op.x2 == x2 && op.y2 == y &&
            op.lineStyle == style && op.lineWidth == width)
            return true;
    return false;
}

// secondPageDate is the date of the 28th booking, the one that opens page two. Style and width
// describe the rule expected above it.
struct PageTopRuleCase {
    const char* name;
    QDate secondPageDate;
    LineStyle style;
    int width;
};

class ReservationListPageTopRule : public ::testing::TestWithParam<PageTopRuleCase> {};

// The rule above the first row of a continuation page.
TEST_P(ReservationListPageTopRule, RuleOfTheContinuationPage)
{
    // Exactly 27 rows fill the first portrait page. With any other number the added booking would
    // not be the first row of page two.
    ReservationListPrint list = ListOf(27, false);
    list.rows << Booking(GetParam().secondPageDate, u"13:00"_s, u"次頁"_s);
    RecordingCanvas canvas;
    DrawReservationList(canvas, list);
    ASSERT_TRUE(canvas.EndDoc());
    ASSERT_EQ(canvas.PagesPrinted(), 2);
    EXPECT_TRUE(HasLine(canvas, 1, 10, 15, 200, LineStyle::Solid, 2));
    EXPECT_TRUE(HasLine(canvas, 2, 10, 15, 200, GetParam().style, GetParam().width));
    // The widths in use are 1 and 2, so 3 minus the expected one is the other: 3 - 2 = 1 and 3 - 1
    // = 2. This catches a page top drawn in both widths, and it only works while the cases keep to
    // those two values.
    EXPECT_FALSE(HasLine(canvas, 2, 10, 15, 200, GetParam().style, 3 - GetParam().width));
}

// A date carried over from page one gets the thick rule, the same as the top of page one. A date
// that begins at the page top gets the thin one.
INSTANTIATE_TEST_SUITE_P(Dates, ReservationListPageTopRule,
                         ::testing::Values(PageTopRuleCase{"SameDateCarriedOver", QDate(2024, 5, 1), LineStyle::Solid, 2},
                                           PageTopRuleCase{"NewDateAtThePageTop", QDate(2024, 5, 2), LineStyle::Solid, 1}),
                         [](const auto& info) { return info.param.name; });

// Rows are 10 apart and start at y = 15, so the rule above row n, counted from 0, is at 15 + 10 *
// n. After 18 rows that gives 15 + 180 = 195, where the closing rule is expected.
TEST(ReservationLandscapeList, TenColumnsRulesAndTheClosingLine)
{
    ReservationListPrint list = ListOf(18, true);
    // This refers to the row inside the list, so the values must be set before rows are added,
    // which could move the storage.
    ReservationRow& first = list.rows[0];
    first.At(ReservationColumn::End) = u"00:00"_s;
    first.At(ReservationColumn::Staff) = u"佐藤"_s;
    first.At(ReservationColumn::Tel) = u"03-1234-5678"_s;
    first.At(ReservationColumn::Mobile) = u"090-1111-2222"_s;
    first.At(ReservationColumn::Address1) = u"東京都港区"_s;
    first.At(ReservationColumn::Address2) = u"芝公園1-1"_s;
    list.rows[1].date = QDate(2024, 5, 2);
    RecordingCanvas canvas;
    DrawReservationList(canvas, list);
    ASSERT_TRUE(canvas.EndDoc());
    const QSizeF size = canvas.Pages().first().SizeMm();
    EXPECT_NEAR(size.width(), 297, 0.5);
    const QStringList texts = TextsOn(canvas, 1);
    for (const QString& t : {u"ご担当者名"_s, u"TEL／携帯"_s, u"ご住所"_s, u"佐藤"_s, u"03-1234-5678"_s,
                             u"090-1111-2222"_s, u"東京都港区"_s, u"芝公園1-1"_s})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    EXPECT_FALSE(texts.contains(u"00:00"_s));  // a landscape end of 00:00 stays blank
    EXPECT_TRUE(HasLine(canvas, 1, 10, 15, 285, LineStyle::Solid, 2));  // first row of the page
    EXPECT_TRUE(HasLine(canvas, 1, 10, 25, 285, LineStyle::Solid, 1));  // a new date
    EXPECT_TRUE(HasLine(canvas, 1, 10, 35, 285, LineStyle::Solid, 1));  // back to 05/01: a new date too
    EXPECT_TRUE(HasLine(canvas, 1, 10, 45, 285, LineStyle::Dot, 1));    // same date
    EXPECT_TRUE(HasLine(canvas, 1, 10, 195, 285, LineStyle::Dot, 1));   // closing rule on the frame edge

    // The same rows drawn upright: the end time 00:00 is printed here, and the staff and address
    // columns are left out.
    ReservationListPrint portrait = list;
    portrait.landscape = false;
    RecordingCanvas upright;
    DrawReservationList(upright, portrait);
    ASSERT_TRUE(upright.EndDoc());
    const QStringList uprightTexts = TextsOn(upright, 1);
    EXPECT_TRUE(uprightTexts.contains(u"00:00"_s));
    EXPECT_FALSE(uprightTexts.contains(u"佐藤"_s));
    EXPECT_FALSE(uprightTexts.contains(u"ご住所"_s));
}

// Four bookings share each date, from 1 May to 7 May for i = 24. The 19th row (i = 18) is the
// third of 5 May, so the page break falls inside a date. With 18 rows to a page, 25 rows need two.
TEST(ReservationLandscapeList, BusyListToPdf)
{
    ReservationListPrint list = ListOf(0, true);
    for (int i = 0; i < 25; ++i) {
        ReservationRow r = Booking(QDate(2024, 5, 1 + i / 4), u"%1:00"_s.arg(11 + i % 8), u"長いお名前の団体様ご一行その%1"_s.arg(i));
        r.At(ReservationColumn::End) = u"22:00"_s;
        r.At(ReservationColumn::PartyMin) = u"8"_s;
        r.At(ReservationColumn::Seat) = u"座敷"_s;
        r.At(ReservationColumn::Content) = u"宴会コース飲み放題付き"_s;
        r.At(ReservationColumn::Price) = u"50000"_s;
        r.At(ReservationColumn::Staff) = u"佐藤"_s;
        r.At(ReservationColumn::Tel) = u"03-1234-5678"_s;
        r.At(ReservationColumn::Address1) = u"東京都港区芝公園1-1"_s;
        list.rows << r;
    }
    EXPECT_EQ(PrintToPdf(u"reservation_list_landscape.pdf"_s, [&](PrintCanvas& c) { DrawReservationList(c, list); }),
              2);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// A month read back from the PDF: every line of a day stays inside its
// 40 mm column; the time and the party size come out whole, and a long name
// keeps as much of itself as the column holds.
TEST(ReservationCalendarPrint, LongNamesStayInTheirDayColumnOnPaper)
{
    // The words are read back with an outside program, so a machine without it skips the test
    // instead of failing.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QList<ReservationRow> rows;
    ReservationRow party = Booking(QDate(2024, 5, 10), u"18:30"_s, u"株式会社ロングネーム商事　総務部御一行様"_s);
    party.At(C::PartyMax) = u"12"_s;
    rows << party;
    rows << Booking(QDate(2024, 5, 11), u"12:00"_s, u"山本　アレクサンドラ・エリザベス・ミナミ"_s);
    rows << Booking(QDate(2024, 5, 11), u"13:00"_s, u"小林"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"reservation_long_names.pdf"_s);
    {
        // The canvas must be finished and gone before the file is copied and read back.
        auto canvas = PainterCanvas::ForPdfFile(path);
        DrawReservationCalendar(*canvas, Page(QDate(2024, 5, 1), rows));
        ASSERT_TRUE(canvas->EndDoc());
    }
    const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS");
    if (!keep.isEmpty())
        QFile::copy(path, QDir(keep).filePath(u"reservation_long_names.pdf"_s));
    const test::PdfLayout layout = test::ReadPdfLayout(path);
    // Without any words the loop below would check nothing and pass.
    ASSERT_FALSE(layout.words.isEmpty());
    // Turns PDF points, 72 to the inch, into millimetres.
    constexpr double kMm = 25.4 / 72;
    QStringList words;
    for (const test::PdfWordBox& w : layout.words) {
        words << w.text;
        const double top = w.top * kMm;
        if (top < 20)
            continue;  // the heading band
        const double left = w.left * kMm;
        const double right = w.right * kMm;
        // The day columns start at 5 mm and are 40 mm wide. A word starting at 207 mm gives (207 -
        // 5) / 40 = 5.05, so column 5, whose right edge is 45 + 200 = 245 mm. The further 0.25 mm
        // allows for small differences in measurement.
        const int column = static_cast<int>((left - 5) / 40);
        EXPECT_LE(right, 45 + 40 * column + 0.25)
            << w.text.toStdString() << " " << left << "–" << right << " mm runs over the day's rule";
    }
    EXPECT_TRUE(words.contains(u"18:30"_s));
    EXPECT_TRUE(words.contains(u"12:00"_s));
    // A printed line may come back as several words, so they are joined without gaps before
    // looking for text that could span them. The times above are checked as words of their own.
    const QString all = words.join(QString());
    EXPECT_TRUE(all.contains(u"12名様"_s));
    EXPECT_TRUE(all.contains(u"株式会社ロングネ"_s)) << all.toStdString();  // more than four characters of the name
    EXPECT_TRUE(all.contains(u"…12名様"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"小林2名様"_s)) << all.toStdString();
}

}  // namespace
}  // namespace divez
