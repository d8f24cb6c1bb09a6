/*
 * Checks the printed attendance book of one employee and the combined list of everybody. Most
 * tests print made-up rows onto a recording canvas and then look up which texts landed at which
 * height of a page, while two draw real PDF files. The page tests tie together three things that
 * must agree: where a row is placed, how many pages are predicted, and how many are really
 * printed.
 */
#include "core/attendance/attendance_print.h"

#include "core/printing/print_canvas.h"
#include "support/fixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// An empty end makes an open row. The hours are fixed and not worked out from the times, so a test
// sees the stored figures come out in print whatever start and end it passes.
AttendanceRow Row(int day, const char16_t* start = u"09:00", const char16_t* end = u"17:30", int breakMinutes = 60)
{
    AttendanceRow r;
    r.id = day;
    // Dates wrap after 30 rows so that they stay within April: row 31 is dated 1 April again,
    // while its ID stays 31.
    r.date = QDate(2024, 4, 1).addDays((day - 1) % 30);
    r.employeeId = 3;
    r.name = u"山田太郎"_s;
    r.start = QString::fromUtf16(start);
    r.end = QString::fromUtf16(end);
    r.breakMinutes = breakMinutes;
    r.worked = 7.5;
    r.overtime = 0;
    r.early = 0.25;
    r.night = 0;
    return r;
}

QList<AttendanceRow> Rows(int n)
{
    QList<AttendanceRow> rows;
    for (int i = 1; i <= n; ++i)
        rows << Row(i);
    return rows;
}

AttendancePrintHead Head()
{
    return {u"テスト商店"_s, u"ＭＳ ゴシック"_s, QDate(2024, 4, 1), QDate(2024, 4, 30)};
}

// The texts printed on a page at a height, left to right.
QStringList TextsAt(const RecordingCanvas& canvas, int page, double y)
{
    QList<PrintOp> ops;
    for (const PrintOp& op : canvas.OpsOnPage(page)) {
        // Heights are doubles, so they are compared with a small tolerance.
        if (op.kind == PrintOp::Kind::Text && std::abs(op.y1 - y) < 1e-6)
            ops << op;
    }
    // The canvas records operations as they are drawn, which need not be left to right; sorting by
    // x makes the expected lists independent of drawing order.
    std::sort(ops.begin(), ops.end(), [](const PrintOp& a, const PrintOp& b) { return a.x1 < b.x1; });
    QStringList texts;
    for (const PrintOp& op : ops)
        texts << op.text;
    return texts;
}

struct PlaceCase {
    const char* name;
    // Counted from 0, whereas the page is counted from 1.
    int index;
    int page;
    double y;
};

class AttendancePrintRowPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(AttendancePrintRowPlaces, FollowThePageRows)
{
    const PlaceCase& c = GetParam();
    EXPECT_EQ(PlaceOfAttendancePrintRow(c.index), (AttendancePrintRowPlace{c.page, c.y}));
}

// Rows are 5 apart. The first page starts at 65, so index 41 lands on 65 + 41 * 5 = 270 and the
// page holds 42 rows. Later pages start at 45 and reach 270 after 46 rows, so page 2 ends with
// index 42 + 45 = 87.
INSTANTIATE_TEST_SUITE_P(Table, AttendancePrintRowPlaces,
                         ::testing::Values(PlaceCase{"FirstRow", 0, 1, 65}, PlaceCase{"LastOfFirstPage", 41, 1, 270},
                                           PlaceCase{"FirstOfSecondPage", 42, 2, 45},
                                           PlaceCase{"LastOfSecondPage", 87, 2, 270},
                                           PlaceCase{"FirstOfThirdPage", 88, 3, 45}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PageCountCase {
    const char* name;
    int rows;
    int pages;
};

class AttendancePrintPages : public ::testing::TestWithParam<PageCountCase> {};

// The same row count goes through the real printing and the page calculation, and both must give
// the expected number.
TEST_P(AttendancePrintPages, StartOnlyWhenARowFollows)
{
    const PageCountCase& c = GetParam();
    RecordingCanvas canvas;
    ASSERT_TRUE(PrintEmployeeAttendanceBook(canvas, Rows(c.rows), Head()).ok);
    EXPECT_EQ(canvas.PagesPrinted(), c.pages);
    EXPECT_EQ(AttendancePrintPageCount(c.rows), c.pages);
    // The page number of the last page.
    EXPECT_EQ(TextsAt(canvas, c.pages, 283), QStringList{u' ' + QString::number(c.pages) + u' '});
}

// Exactly 42 or 88 rows fill their last page and must not open an empty one; one more row, 43 or
// 89, does.
INSTANTIATE_TEST_SUITE_P(Table, AttendancePrintPages,
                         ::testing::Values(PageCountCase{"OneRow", 1, 1}, PageCountCase{"FullFirstPage", 42, 1},
                                           PageCountCase{"OneRowOver", 43, 2}, PageCountCase{"TwoFullPages", 88, 2},
                                           PageCountCase{"ThirdPage", 89, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AttendancePrint, BookHeadAndRow)
{
    RecordingCanvas canvas;
    // The two rows cover a marked start with a zero break, and a row without an end.
    QList<AttendanceRow> rows{Row(1, u"e01:30", u"06:00", 0)};
    rows << Row(2, u"09:00", u"", 60);
    ASSERT_TRUE(PrintEmployeeAttendanceBook(canvas, rows, Head()).ok);
    EXPECT_EQ(TextsAt(canvas, 1, 20), QStringList{u"出勤簿"_s});
    EXPECT_EQ(TextsAt(canvas, 1, 25), QStringList{u"テスト商店"_s});
    // The print head carries no employee name, so the one shown here has to come from the rows.
    EXPECT_EQ(TextsAt(canvas, 1, 32), QStringList{u"山田太郎　　　殿"_s});
    EXPECT_EQ(TextsAt(canvas, 1, 40),
              (QStringList{u"期間　"_s, u"2024/04/01"_s, u"～"_s, u"2024/04/30"_s}));
    // The marked start prints without its marker, a 0 break prints nothing.
    EXPECT_EQ(TextsAt(canvas, 1, 65),
              (QStringList{u"04/01 (月)"_s, u"01:30"_s, u"06:00"_s, u"7.50"_s, u"0.00"_s, u"0.25"_s, u"0.00"_s}));
    // An open row prints nothing for its end.
    EXPECT_EQ(TextsAt(canvas, 1, 70),
              (QStringList{u"04/02 (火)"_s, u"09:00"_s, u"60"_s, u"7.50"_s, u"0.00"_s, u"0.25"_s, u"0.00"_s}));
}

TEST(AttendancePrint, ListShowsNamesAndTheDayCount)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(PrintCombinedAttendanceList(canvas, Rows(2), Head()).ok);
    EXPECT_EQ(TextsAt(canvas, 1, 32), QStringList{u"すべての従業員"_s});
    // The 30 days come from the period, 1 to 30 April with both ends counted, and not from the two
    // rows printed.
    EXPECT_TRUE(TextsAt(canvas, 1, 40).contains(u"(日数　 30 　日)"_s));
    EXPECT_TRUE(TextsAt(canvas, 1, 65).contains(u"山田太郎"_s));
}

TEST(AttendancePrint, BreakRightAlignedUnderItsHeading)
{
    RecordingCanvas canvas;
    ASSERT_TRUE(PrintEmployeeAttendanceBook(canvas, {Row(1)}, Head()).ok);
    for (const PrintOp& op : canvas.OpsOnPage(1)) {
        if (op.kind == PrintOp::Kind::Text && op.text == u"60"_s && op.y1 == 65) {
            // The expected right edge is derived from the width of the heading text at size 10,
            // starting at 88, so a change to the heading moves the figures with it.
            const double headingWidth = RecordingCanvas::CellWidthMm(u"休憩時間"_s, 10);
            EXPECT_NEAR(op.x2, 88 + headingWidth, 1e-6);
        }
    }
}

TEST(AttendancePrint, MonthOfOneEmployeeAsPdf)
{
    // A month of rows drawn to a PDF file that can be looked at.
    QTemporaryDir dir;
    const QString path = qEnvironmentVariableIsSet("DIVEZ_KEEP_PRINTS")
                             ? qEnvironmentVariable("DIVEZ_KEEP_PRINTS") + u"/attendance_month.pdf"_s
                             : dir.filePath(u"attendance_month.pdf"_s);
    auto canvas = PainterCanvas::ForPdfFile(path, u"出勤簿"_s);
    ASSERT_TRUE(canvas);
    // 30 rows fit the 42 places of the first page. The changes below put a marked start on 4 April
    // and an open row on 5 April.
    QList<AttendanceRow> rows = Rows(30);
    rows[3].start = u"e01:30"_s;
    rows[4].end.clear();
    ASSERT_TRUE(PrintEmployeeAttendanceBook(*canvas, rows, Head()).ok);
    EXPECT_EQ(canvas->PagesPrinted(), 1);
    // The size is read while the canvas still exists, so printing must already have written the
    // file out by then.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

TEST(AttendancePrint, CombinedListOverTwoPagesAsPdf)
{
    // Declared before the canvas, so the directory is removed only after the canvas has let go of
    // its file.
    QTemporaryDir dir;
    const QString path = qEnvironmentVariableIsSet("DIVEZ_KEEP_PRINTS")
                             ? qEnvironmentVariable("DIVEZ_KEEP_PRINTS") + u"/attendance_list.pdf"_s
                             : dir.filePath(u"attendance_list.pdf"_s);
    auto canvas = PainterCanvas::ForPdfFile(path, u"出勤簿"_s);
    ASSERT_TRUE(canvas);
    // 60 rows take the 42 places of page 1 and 18 of page 2. Every second row gets another name,
    // so the names alternate down the list.
    QList<AttendanceRow> rows = Rows(60);
    for (int i = 0; i < rows.size(); i += 2)
        rows[i].name = u"佐藤花子"_s;
    ASSERT_TRUE(PrintCombinedAttendanceList(*canvas, rows, Head()).ok);
    EXPECT_EQ(canvas->PagesPrinted(), 2);
}

}  // namespace
}  // namespace divez
