// The printed work-record table: page head, entry places, date bands, page
// breaks and bars on the printed axis.
#include "core/attendance/work_record_print.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The employee key is always 1. Name comes last here, though it stands before the times in the
// struct, so that it can be left out.
WorkRecordRow Row(qint64 id, const QDate& date, const QString& start, const QString& end,
                  const QString& name = u"青木"_s)
{
    return WorkRecordRow{id, date, 1, name, start, end};
}

// The print time is fixed, so the page head has a text that can be compared exactly.
WorkRecordPrintHead Head(int baseHour = 8)
{
    return WorkRecordPrintHead{QDate(2025, 4, 1), QDate(2025, 4, 30), baseHour, u"ＭＳ ゴシック"_s,
                               QDateTime(QDate(2025, 5, 1), QTime(10, 20, 30))};
}

// Gives the first operation in drawing order whose whole text is equal; page 0 means any page. The
// pointer goes into the caller's list, so keep that list in a variable while using it.
const PrintOp* FindText(const QList<PrintOp>& ops, const QString& text, int page = 0)
{
    for (const PrintOp& op : ops)
        if (op.kind == PrintOp::Kind::Text && op.text == text && (page == 0 || op.page == page))
            return &op;
    return nullptr;
}

// Keeps the drawing order, on which the tests rely when they pick a bar by index.
QList<PrintOp> Boxes(const QList<PrintOp>& ops)
{
    QList<PrintOp> out;
    for (const PrintOp& op : ops)
        if (op.kind == PrintOp::Kind::Box)
            out << op;
    return out;
}

// ---- Bar geometry ----------------------------------------------------------------

struct BarCase {
    // Also becomes part of the test name, so it has to be unique and made of letters and digits.
    const char* label;
    int baseHour;
    const char* start;
    const char* end;
    // Edges in millimetres on the page. The axis starts at 82 for the base hour and runs 4.5 mm an
    // hour: 8 hours are 36 mm, which gives 118.
    double left;
    double right;
};
// GoogleTest finds this by its name and the type's namespace, and prints the label instead of the
// raw bytes of the struct.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.label; }

class PrintedBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(PrintedBar, LiesOnTheBusinessDayAxis)
{
    const BarCase& c = GetParam();
    const auto bar = WorkRecordPrintBarOf(Row(1, QDate(2025, 4, 1), QString::fromUtf8(c.start),
                                              QString::fromUtf8(c.end)), c.baseHour);
    ASSERT_TRUE(bar.has_value());
    EXPECT_DOUBLE_EQ(bar->left, c.left);
    EXPECT_DOUBLE_EQ(bar->right, c.right);
}

// Times count from the base hour, across midnight if need be. With base 8, 22:00 is 14 hours on,
// 82 + 63 = 145, and 06:00 is 22 hours on, 82 + 99 = 181. The marked e01:30 is 17.5 hours on,
// 78.75 mm, rounded to 79 and so 161. Equal start and end give a bar of no width at 82, not one a
// day long. In the last case 100 minutes are 7.5 mm, which goes to 8 and so 90.
INSTANTIATE_TEST_SUITE_P(
    Examples, PrintedBar,
    ::testing::Values(BarCase{"BaseHourAt82", 0, "00:00", "08:00", 82, 118},
                      BarCase{"DayLater190", 8, "08:00", "08:00", 82, 82},
                      BarCase{"NightRunsPastFrame", 8, "22:00", "06:00", 145, 181},
                      BarCase{"MarkedStart", 8, "e01:30", "06:00", 161, 181},
                      // 20 minutes are 1.5 mm: the half goes to the even millimetre.
                      BarCase{"HalfToEvenDown", 8, "08:20", "09:00", 84, 86},
                      BarCase{"HalfToEvenUp", 8, "09:40", "10:00", 90, 91}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PrintedBar, OpenRowHasNone)
{
    EXPECT_FALSE(WorkRecordPrintBarOf(Row(1, QDate(2025, 4, 1), u"09:00"_s, QString()), 8).has_value());
}

// Each label takes three characters, so 75 characters are 25 labels: the base hour up to the same
// hour a day later. Midnight shows as 24 inside the row and is followed by 1, but as 0 when it is
// the base hour.
TEST(PrintedHead, HourLabels)
{
    EXPECT_EQ(WorkRecordPrintHourLabels(8).left(9), u"  8  9 10"_s);
    EXPECT_EQ(WorkRecordPrintHourLabels(8).size(), 75);
    EXPECT_TRUE(WorkRecordPrintHourLabels(8).contains(u" 24  1  2"_s));
    EXPECT_TRUE(WorkRecordPrintHourLabels(0).startsWith(u"  0  1"_s));
}

// ---- Pages --------------------------------------------------------------------------

TEST(WorkRecordPrint, NothingListedDrawsNothing)
{
    // An empty list must not even start a page, and ending the document is still a success.
    RecordingCanvas canvas;
    DrawWorkRecordTable(canvas, {}, Head());
    EXPECT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 0);
}

TEST(WorkRecordPrint, PageHeadAndFirstEntry)
{
    RecordingCanvas canvas;
    const QDate day(2025, 4, 1);
    // The first row is the attendance, the second the plan it differs from. Their starts, 09:20
    // and 09:00, are apart so that the two bars can be told from each other.
    DrawWorkRecordTable(canvas,
                        {WorkRecordEntry{WorkRecordKind::Differs, Row(1, day, u"09:20"_s, u"17:00"_s),
                                         Row(10, day, u"09:00"_s, u"17:00"_s)}},
                        Head());
    ASSERT_TRUE(canvas.EndDoc());
    ASSERT_EQ(canvas.PagesPrinted(), 1);
    EXPECT_EQ(canvas.Pages().first().size.id(), QPageSize::A4);
    const auto ops = canvas.Ops();
    const PrintOp* title = FindText(ops, u"勤務実績表　　　期間  2025/04/01 ～ 2025/04/30"_s);
    // ASSERT rather than EXPECT wherever a found pointer is used next: the test has to stop before
    // a null pointer is read.
    ASSERT_NE(title, nullptr);
    EXPECT_DOUBLE_EQ(title->x1, 35);
    EXPECT_DOUBLE_EQ(title->y1, 3);
    EXPECT_NE(FindText(ops, u"2025/05/01   10:20:30"_s), nullptr);
    const PrintOp* date = FindText(ops, u"04/01 (火)"_s);
    ASSERT_NE(date, nullptr);
    EXPECT_DOUBLE_EQ(date->y1, 19);
    const PrintOp* name = FindText(ops, u"青木"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_DOUBLE_EQ(name->x1, 31);
    EXPECT_DOUBLE_EQ(name->y1, 19);
    const PrintOp* label = FindText(ops, u"青木 09:20-17:00"_s);
    ASSERT_NE(label, nullptr);
    const QList<PrintOp> boxes = Boxes(ops);
    ASSERT_EQ(boxes.size(), 2);
    // Attendance bar 09:20-17:00 with base hour 8: 82 + 6 (80 min) to 82 + 40 (40.5 to even).
    EXPECT_DOUBLE_EQ(boxes[0].x1, 88);
    EXPECT_DOUBLE_EQ(boxes[0].y1, 19);
    EXPECT_DOUBLE_EQ(boxes[0].x2, 122);
    EXPECT_DOUBLE_EQ(boxes[0].y2, 22);
    EXPECT_EQ(boxes[0].fillColour, QColor(224, 224, 224));
    // The label starts 1 mm inside the left edge of its bar.
    EXPECT_DOUBLE_EQ(label->x1, 89);
    // The planned bar above it, white.
    EXPECT_DOUBLE_EQ(boxes[1].x1, 86);
    // The plan starts 60 minutes after the base hour, 4.5 mm, which goes to the even 4 and gives
    // the 86 above. Its bar is half a millimetre high and ends above the attendance bar, which
    // begins at 19.
    EXPECT_DOUBLE_EQ(boxes[1].y1, 18);
    EXPECT_DOUBLE_EQ(boxes[1].y2, 18.5);
    EXPECT_EQ(boxes[1].fillColour, QColor(255, 255, 255));
}

TEST(WorkRecordPrint, DateBandsAndPageBreaks)
{
    // Entries step by 8 mm, and a page holds 32 of them. The 33rd forces a break within one day,
    // and the last entry a date change in the middle of a page, so the two are tested apart. The
    // numbered names let FindText pick out one entry, as it compares the whole text.
    QList<WorkRecordEntry> entries;
    const QDate first(2025, 4, 1);
    // 33 entries on the first day, then one on the next day.
    for (int i = 0; i < 33; ++i)
        entries.append(WorkRecordEntry{WorkRecordKind::NoShift, Row(i + 1, first, u"09:00"_s, u"17:00"_s,
                                                                   u"社員%1"_s.arg(i + 1)), std::nullopt});
    // A planned-only entry carries its plan in the first row and leaves the second empty.
    entries.append(WorkRecordEntry{WorkRecordKind::PlannedOnly, Row(99, first.addDays(1), u"10:00"_s, u"15:00"_s,
                                                                    u"次の日"_s), std::nullopt});
    RecordingCanvas canvas;
    DrawWorkRecordTable(canvas, entries, Head());
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 2);
    const auto ops = canvas.Ops();
    // 32 entries on the first page: the 32nd at 4 + 31 * 8 + 15.
    const PrintOp* last = FindText(ops, u"社員32"_s);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->page, 1);
    EXPECT_DOUBLE_EQ(last->y1, 267);
    const PrintOp* top = FindText(ops, u"社員33"_s);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->page, 2);
    EXPECT_DOUBLE_EQ(top->y1, 19);
    // The continued date shows again at the top of the new page.
    EXPECT_NE(FindText(ops, u"04/01 (火)"_s, 2), nullptr);
    // The next day gets a band: rule at 4 + 8 + 2 + 15, date and texts 2 below.
    const PrintOp* next = FindText(ops, u"次の日"_s);
    ASSERT_NE(next, nullptr);
    // The entry would stand at 27 by the 8 mm step alone; the band moves the rule to 29 and the
    // texts to 31.
    EXPECT_DOUBLE_EQ(next->y1, 31);
    const PrintOp* nextDate = FindText(ops, u"04/02 (水)"_s, 2);
    ASSERT_NE(nextDate, nullptr);
    EXPECT_DOUBLE_EQ(nextDate->y1, 31);
    // Looks for the rule by kind, both ends and height, since a line has no text to search for.
    bool rule = false;
    for (const PrintOp& op : canvas.OpsOnPage(2))
        rule = rule || (op.kind == PrintOp::Kind::Line && op.x1 == 7 && op.x2 == 192 && op.y1 == 29);
    EXPECT_TRUE(rule);
    // A planned-only entry has its thin white bar and no label.
    EXPECT_EQ(FindText(ops, u"次の日 10:00-15:00"_s), nullptr);
}

TEST(WorkRecordPrint, OpenRowKeepsItsTextsAndStep)
{
    const QDate day(2025, 4, 1);
    RecordingCanvas canvas;
    // The first entry is open, so it has no attendance bar, but its plan still gets one. The
    // second has neither a name nor a plan.
    DrawWorkRecordTable(canvas,
                        {WorkRecordEntry{WorkRecordKind::Differs, Row(1, day, u"e01:00"_s, QString()),
                                         Row(10, day, u"09:00"_s, u"17:00"_s)},
                         WorkRecordEntry{WorkRecordKind::NoShift, Row(2, day, u"10:00"_s, u"12:00"_s, QString()),
                                         std::nullopt}},
                        Head());
    ASSERT_TRUE(canvas.EndDoc());
    const auto ops = canvas.Ops();
    // The start is printed without its e mark.
    const PrintOp* start = FindText(ops, u"01:00"_s);
    ASSERT_NE(start, nullptr);
    EXPECT_DOUBLE_EQ(start->x1, 52);
    const QList<PrintOp> boxes = Boxes(ops);
    ASSERT_EQ(boxes.size(), 2);  // the planned bar of the open row, the nameless row's bar
    // An entry without a shift is filled darker, 96 against the 224 of one that differs from its
    // plan.
    EXPECT_EQ(boxes[1].fillColour, QColor(96, 96, 96));
    // One step of 8 mm below the first entry at 19: the open row takes up its full place although
    // its own bar is missing.
    EXPECT_DOUBLE_EQ(boxes[1].y1, 27);
    // The label keeps the space between name and times even when there is no name.
    EXPECT_NE(FindText(ops, u" 10:00-12:00"_s), nullptr);
}

TEST(WorkRecordPrint, RendersToPdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"work_record.pdf"_s);
    QList<WorkRecordEntry> entries;
    QDate day(2025, 4, 1);
    // Mixes the kinds of entry: the day moves on at every sixth entry, every seventh has a marked
    // start, and every third is planned only. At 8 mm each, 40 entries need 320 mm and so a second
    // page.
    for (int i = 0; i < 40; ++i) {
        if (i % 6 == 5)
            day = day.addDays(1);
        const QString start = i % 7 == 3 ? u"e01:00"_s : u"%1:00"_s.arg(8 + i % 10, 2, 10, QLatin1Char('0'));
        // The explicit std::optional is needed because the two branches of the conditional must
        // share a type, which std::nullopt and a plain row do not.
        entries.append(WorkRecordEntry{i % 3 == 0 ? WorkRecordKind::PlannedOnly : WorkRecordKind::Differs,
                                       Row(i + 1, day, start, u"22:30"_s, u"従業員%1"_s.arg(i % 5 + 1)),
                                       i % 3 == 0 ? std::nullopt
                                                  : std::optional<WorkRecordRow>(Row(100 + i, day, u"09:00"_s,
                                                                                     u"18:00"_s))});
    }
    {
        // The block ends the canvas and then the writer it draws on, so the file is complete
        // before its size is read below.
        QPdfWriter writer(pdf);
        PainterCanvas canvas(&writer);
        DrawWorkRecordTable(canvas, entries, Head());
        ASSERT_TRUE(canvas.EndDoc());
        EXPECT_EQ(canvas.PagesPrinted(), 2);
    }
    EXPECT_GT(QFile(pdf).size(), 1000);
    // Set this variable to an existing directory to keep the PDF for a look, as the temporary one
    // is removed with the test. QFile::copy does not overwrite, so delete an earlier copy first.
    const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS");
    if (!keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(u"work_record.pdf"_s));
}

}  // namespace
}  // namespace divez
