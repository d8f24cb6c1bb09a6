// The print canvas: where texts, lines, boxes and rounded boxes land (in mm),
// how jobs and pages start and end, and what a real PDF of a page holds.
#include "core/printing/print_canvas.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Checks drawing in two ways: a recording canvas keeps every operation in millimetres for exact
// comparison, and a PDF canvas writes real files that poppler's tools read back. DrawSamplePage
// and DrawDocument take the common PrintCanvas, so the same calls feed both. Drawing starts the
// job and its pages, EndDoc closes a document, and BeginRun and EndRun put several documents into
// one job. Expected positions with the cell metrics are multiples of this em, 3.175 mm, a
// half-width character taking half of it.
constexpr double kEm9 = 9 * 25.4 / 72;  // one em of a 9 pt font, mm

using Kind = PrintOp::Kind;

// A page like the pay slip and the lists draw: a title, a rounded frame,
// column rules, right-aligned amounts under a measuring text, a shaded bar.
void DrawSamplePage(PrintCanvas& c)
{
    // The shape test finds operations by their position in the list, so a call added, removed or
    // moved here shifts the indices it uses.
    c.SetPaperSize(kPaperA4);
    c.SetOrientation(QPageLayout::Portrait);
    c.SetFont(u"ＭＳ ゴシック"_s, 11);
    c.PrintAt(10, 5, u"　給料明細書　2024年05月分"_s);
    c.SetFontSize(9);
    c.PrintAt(150, 5, u"DATE : 2024/05/31"_s);
    c.SetDrawStyle(LineStyle::Solid);
    c.SetDrawWidth(2);
    c.DrawRoundedBox(7, 10, 197, 275, 1);
    c.SetDrawWidth(1);
    c.Line(7, 20, 197, 20);
    c.SetDrawStyle(LineStyle::Dot);
    c.Line(7, 30, 197, 30);
    c.SetDrawStyle(LineStyle::Solid);
    c.PrintAt(100, 22, u"基本給"_s);
    // The amount ends where the heading printed at 120 ends: 120 + 3 ems = 129.525 mm. Its seven
    // half-width characters take 11.1125 mm, so it starts at 118.4125.
    c.PrintRightAligned(120, u"基本給"_s, 22, u"215,000"_s);
    c.PrintAt(100, 32, u"通勤手当"_s);
    c.PrintRightAligned(120, u"基本給"_s, 32, u"8,400"_s);
    c.SetFillColor(QColor(224, 224, 224));
    c.SetFillStyle(FillStyle::Solid);
    c.Box(100, 40, 140, 43, Qt::black);
    // The fill style stays set until changed; without this the last box would be filled like the
    // bar above it.
    c.SetFillStyle(FillStyle::Transparent);
    c.Box(20, 40, 60, 60);
}

// ---------------------------------------------------------- rounded box

struct RecordedStroke {
    // Tells which fields count: an arc has its centre in both point pairs plus radius and angles,
    // a line has its two ends and zeros for the rest.
    bool arc;
    double x1, y1, x2, y2, r, a0, a1;
};

// Stands in for a drawing surface and keeps the strokes in call order, so the geometry of
// DrawRoundedBox can be checked without a canvas. The colour is not kept.
class StrokeRecorder : public ArcLineSurface {
public:
    void Arc(double cx, double cy, double r, double a0, double a1, const QColor&) override
    {
        strokes.push_back({true, cx, cy, cx, cy, r, a0, a1});
    }
    void Line(double x1, double y1, double x2, double y2, const QColor&) override
    {
        strokes.push_back({false, x1, y1, x2, y2, 0, 0, 0});
    }
    std::vector<RecordedStroke> strokes;
};

struct RoundedBoxCase {
    const char* name;
    float left, top, right, bottom, radius;
    // The expected eight elements: arcs as (cx, cy), lines as (x1, y1, x2, y2).
    double arcs[4][2];
    // In the order top, left, bottom, right. Each edge stops one radius short of the corners,
    // where the arcs take over.
    double lines[4][4];
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const RoundedBoxCase& c, std::ostream* os) { *os << c.name; }

class RoundedBoxTest : public ::testing::TestWithParam<RoundedBoxCase> {};

// Checks the order of the strokes as well as their geometry: the first four must be arcs and the
// last four lines.
TEST_P(RoundedBoxTest, FourArcsThenFourEdges)
{
    const RoundedBoxCase& c = GetParam();
    StrokeRecorder rec;
    DrawRoundedBox(rec, c.left, c.top, c.right, c.bottom, c.radius, Qt::black);
    ASSERT_EQ(rec.strokes.size(), 8u);
    // Quarter turns in radians, counter-clockwise from three o'clock: top-left, bottom-left,
    // bottom-right, top-right. The values are cut after seven decimals, which the tolerance of
    // 1e-6 allows for.
    const double angles[4][2] = {{1.5707963, 3.1415926}, {3.1415926, 4.7123889},
                                 {4.7123889, 6.2831852}, {0, 1.5707963}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const RecordedStroke& s = rec.strokes[i];
        EXPECT_TRUE(s.arc);
        EXPECT_NEAR(s.x1, c.arcs[i][0], 1e-4);
        EXPECT_NEAR(s.y1, c.arcs[i][1], 1e-4);
        EXPECT_NEAR(s.r, c.radius, 1e-6);
        EXPECT_NEAR(s.a0, angles[i][0], 1e-6);
        EXPECT_NEAR(s.a1, angles[i][1], 1e-6);
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The edges follow the four arcs, so edge i is stroke 4 + i.
        const RecordedStroke& s = rec.strokes[4 + i];
        EXPECT_FALSE(s.arc);
        EXPECT_NEAR(s.x1, c.lines[i][0], 1e-4);
        EXPECT_NEAR(s.y1, c.lines[i][1], 1e-4);
        EXPECT_NEAR(s.x2, c.lines[i][2], 1e-4);
        EXPECT_NEAR(s.y2, c.lines[i][3], 1e-4);
    }
}

// Centres are the corners moved inwards by the radius, with no check on the size. In the 4 by 4
// box with radius 3, the left centre is at 0 + 3 = 3 and the right one at 4 - 3 = 1, so the top
// edge runs backwards from 3 to 1. Radius zero still gives all eight strokes, and reversed corners
// keep their order.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundedBoxTest,
    ::testing::Values(
        RoundedBoxCase{"PortraitTemplateFrame", 7, 10, 197, 275, 1,
                       {{8, 11}, {8, 274}, {196, 274}, {196, 11}},
                       {{8, 10, 196, 10}, {7, 11, 7, 274}, {8, 275, 196, 275}, {197, 11, 197, 274}}},
        RoundedBoxCase{"LandscapeTemplateFrame", 7, 10, 275, 200, 1,
                       {{8, 11}, {8, 199}, {274, 199}, {274, 11}},
                       {{8, 10, 274, 10}, {7, 11, 7, 199}, {8, 200, 274, 200}, {275, 11, 275, 199}}},
        RoundedBoxCase{"RadiusZeroIsPlainRectangle", 10, 10, 20, 30, 0,
                       {{10, 10}, {10, 30}, {20, 30}, {20, 10}},
                       {{10, 10, 20, 10}, {10, 10, 10, 30}, {10, 30, 20, 30}, {20, 10, 20, 30}}},
        RoundedBoxCase{"LargeRadiusIsNotClamped", 0, 0, 4, 4, 3,
                       {{3, 3}, {3, 1}, {1, 1}, {1, 3}},
                       {{3, 0, 1, 0}, {0, 3, 0, 1}, {3, 4, 1, 4}, {4, 3, 4, 1}}},
        RoundedBoxCase{"ReversedCornersAreNotNormalised", 20, 30, 10, 10, 1,
                       {{21, 31}, {21, 9}, {9, 9}, {9, 31}},
                       {{21, 30, 9, 30}, {20, 31, 20, 9}, {21, 10, 9, 10}, {10, 31, 10, 9}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundedBoxOnCanvas, KeepsThePenAndFillsNothing)
{
    RecordingCanvas c;
    // Pen and fill are set before the call to show that the strokes use the pen as it stands and
    // leave it so, while the solid fill has no effect.
    c.SetDrawWidth(2);
    c.SetDrawStyle(LineStyle::Dot);
    c.SetFillStyle(FillStyle::Solid);
    c.DrawRoundedBox(7, 10, 197, 275, 1);
    EXPECT_EQ(c.DrawWidth(), 2);
    EXPECT_EQ(c.DrawStyle(), LineStyle::Dot);
    // Eight strokes and nothing else: a filled area would be a further operation.
    ASSERT_EQ(c.Ops().size(), 8);
    for (const PrintOp& op : c.Ops()) {
        EXPECT_TRUE(op.kind == Kind::Arc || op.kind == Kind::Line);
        EXPECT_EQ(op.lineWidth, 2);
        EXPECT_EQ(op.lineStyle, LineStyle::Dot);
        EXPECT_EQ(op.colour, QColor(Qt::black));
    }
}

TEST(ColorRef, RedIsTheLowByte)
{
    EXPECT_EQ(ColorFromColorRef(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromColorRef(0xFF0000), QColor(0, 0, 255));
    // In hexadecimal this is 0xEEEEFF: the low byte FF is red, the two EE bytes are green and
    // blue, 238 each.
    EXPECT_EQ(ColorFromColorRef(15658751), QColor(255, 238, 238));
}

// -------------------------------------------------------------- text

TEST(CanvasText, PlacedByTopLeftAndContinuesTheLine)
{
    RecordingCanvas c;
    c.SetFont(u"ＭＳ ゴシック"_s, 9);
    c.PrintAt(10, 5, u"DATE : "_s);
    // Print takes no position; it goes on from where the text before it ended.
    c.Print(u"2024/05/31"_s);
    ASSERT_EQ(c.Ops().size(), 2);
    const PrintOp& first = c.Ops()[0];
    EXPECT_EQ(first.kind, Kind::Text);
    EXPECT_DOUBLE_EQ(first.x1, 10);
    EXPECT_DOUBLE_EQ(first.y1, 5);
    EXPECT_EQ(first.font.name, u"ＭＳ ゴシック"_s);
    EXPECT_DOUBLE_EQ(first.font.size, 9);
    // "DATE : " is seven half-width characters, so the second text starts 3.5 ems after 10, at
    // 21.1125 mm.
    EXPECT_NEAR(c.Ops()[1].x1, 10 + 7 * kEm9 / 2, 1e-9);
    EXPECT_DOUBLE_EQ(c.Ops()[1].y1, 5);
    // Both texts together are 17 half-width characters, 26.9875 mm, which puts the current point
    // at 36.9875 on the same line.
    EXPECT_NEAR(c.CurrentX(), 10 + 17 * kEm9 / 2, 1e-9);
    EXPECT_DOUBLE_EQ(c.CurrentY(), 5);
}

TEST(CanvasText, PrintLineAndLineBreaksStartAtTheLeftEdge)
{
    RecordingCanvas c;
    c.SetFontSize(9);
    // "\r\n" counts as one break and splits the text into two operations. The second starts at x =
    // 0, not under the 30 of the first, and one em lower.
    c.PrintAt(30, 40, u"一行目\r\n二行目"_s);
    ASSERT_EQ(c.Ops().size(), 2);
    EXPECT_DOUBLE_EQ(c.Ops()[1].x1, 0);
    EXPECT_NEAR(c.Ops()[1].y1, 40 + kEm9, 1e-9);
    // PrintLine writes on the line still open after the second text and only then moves down, so y
    // ends two ems below 40.
    c.PrintLine(u"X"_s);
    EXPECT_DOUBLE_EQ(c.CurrentX(), 0);
    EXPECT_NEAR(c.CurrentY(), 40 + 2 * kEm9, 1e-9);
    EXPECT_NEAR(c.TextHeight(u"a\r\nb"_s), 2 * kEm9, 1e-9);
    // The width of a text with breaks is that of its widest line: "ab" is one em, the two
    // full-width characters are two.
    EXPECT_NEAR(c.TextWidth(u"ab\r\n全角"_s), 2 * kEm9, 1e-9);
}

struct CellCase {
    const char* name;
    const char16_t* text;
    // Expected width in ems, turned into millimetres by kEm9 in the test.
    double ems;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellMetricTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellMetricTest, HalfWidthIsHalfAnEm)
{
    EXPECT_NEAR(RecordingCanvas::CellWidthMm(QString::fromUtf16(GetParam().text), 9),
                GetParam().ems * kEm9, 1e-9);
}

// Half-width kana count half an em like ASCII, and the ideographic space a whole one. "09:00 様"
// has six half-width characters and one full-width: 3 + 1 = 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellMetricTest,
    ::testing::Values(CellCase{"Empty", u"", 0}, CellCase{"Ascii", u"12,345", 3},
                      CellCase{"FullWidth", u"基本給", 3}, CellCase{"HalfWidthKana", u"ｷｬﾝｾﾙ", 2.5},
                      CellCase{"IdeographicSpace", u"　予約表", 4},
                      CellCase{"Mixed", u"09:00 様", 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct RightAlignCase {
    const char* name;
    // Left edge in millimetres of the measuring text, which is measured but not drawn.
    double anchor;
    const char16_t* measuring;
    const char16_t* value;
    double expectedX;  // mm
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const RightAlignCase& c, std::ostream* os) { *os << c.name; }

class RightAlignTest : public ::testing::TestWithParam<RightAlignCase> {};

TEST_P(RightAlignTest, EndsWhereTheMeasuringTextEnds)
{
    const RightAlignCase& p = GetParam();
    RecordingCanvas c;
    c.SetFont(u"ＭＳ ゴシック"_s, 9);
    const QString value = QString::fromUtf16(p.value);
    c.PrintRightAligned(p.anchor, QString::fromUtf16(p.measuring), 22, value);
    ASSERT_EQ(c.Ops().size(), 1);
    EXPECT_NEAR(c.Ops()[0].x1, p.expectedX, 1e-9);
    // The right edge depends on the anchor and the measuring text alone, whatever the width of the
    // value.
    EXPECT_NEAR(c.Ops()[0].x2, p.anchor + c.TextWidth(QString::fromUtf16(p.measuring)), 1e-9);
}

// The start is the anchor plus the heading's width less the value's. "1,234,567" is 4.5 ems under
// a heading of three, so it starts 1.5 ems left of its anchor; a value too wide is neither moved
// nor cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, RightAlignTest,
    ::testing::Values(
        // "基本給" is three ems; "215,000" three and a half.
        RightAlignCase{"BasicPayAnchor120", 120, u"基本給", u"215,000", 120 - 0.5 * kEm9},
        RightAlignCase{"ShortAmount", 120, u"基本給", u"8,400", 120 + 0.5 * kEm9},
        RightAlignCase{"HoursUnderFourCharacterHeading", 110, u"勤務時間", u"7.50", 110 + 2 * kEm9},
        RightAlignCase{"ValueWiderThanHeading", 60, u"所得税", u"1,234,567", 60 - 1.5 * kEm9}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- shapes

TEST(CanvasShapes, BoxesLinesAndFills)
{
    RecordingCanvas c;
    DrawSamplePage(c);
    const QList<PrintOp> ops = c.OpsOnPage(1);
    // 2 titles, 8 rounded-box strokes, 2 rules, 4 texts, 2 boxes.
    ASSERT_EQ(ops.size(), 18);
    // After the two titles come the eight strokes of the frame, at indices 2 to 9.
    EXPECT_EQ(ops[2].kind, Kind::Arc);
    EXPECT_EQ(ops[2].lineWidth, 2);
    // Index 10 is the first rule after the frame, drawn once the width is back at 1.
    const PrintOp& solidRule = ops[10];
    EXPECT_EQ(solidRule.kind, Kind::Line);
    EXPECT_EQ(solidRule.lineWidth, 1);
    EXPECT_EQ(solidRule.lineStyle, LineStyle::Solid);
    EXPECT_EQ(ops[11].lineStyle, LineStyle::Dot);
    EXPECT_DOUBLE_EQ(ops[11].y1, 30);
    // Headings and amounts alternate from index 12, so the amounts are at 13 and 15.
    EXPECT_NEAR(ops[13].x1, 120 - 0.5 * kEm9, 1e-9);   // "215,000"
    EXPECT_NEAR(ops[15].x1, 120 + 0.5 * kEm9, 1e-9);   // "8,400"
    const PrintOp& bar = ops[16];
    EXPECT_EQ(bar.kind, Kind::Box);
    EXPECT_TRUE(bar.filled);
    EXPECT_EQ(bar.fillColour, QColor(224, 224, 224));
    EXPECT_EQ(bar.colour, QColor(Qt::black));
    EXPECT_FALSE(ops[17].filled);

    c.FilledBox(1, 2, 3, 4, QColor(96, 96, 96));
    EXPECT_EQ(c.Ops().last().kind, Kind::FilledBox);
    EXPECT_EQ(c.Ops().last().fillColour, QColor(96, 96, 96));
    // A filled box leaves the current point at its second corner.
    EXPECT_DOUBLE_EQ(c.CurrentX(), 3);
    EXPECT_DOUBLE_EQ(c.CurrentY(), 4);
}

// ------------------------------------------------------------ job and pages

TEST(CanvasJob, NothingDrawnIsNothingPrinted)
{
    RecordingCanvas c;
    c.SetFont(u"ＭＳ 明朝"_s, 10);
    // A page break with nothing drawn does not start a job.
    c.NewPage();
    EXPECT_FALSE(c.JobStarted());
    // Ending an empty document counts as success; only the counts of pages and jobs tell that
    // nothing was printed.
    EXPECT_TRUE(c.EndDoc());
    EXPECT_EQ(c.PagesPrinted(), 0);
    EXPECT_TRUE(c.Ops().isEmpty());
    EXPECT_EQ(c.JobsFinished(), 0);
}

TEST(CanvasJob, NewPageBeforeEndDocAddsNoPage)
{
    RecordingCanvas c;
    c.PrintAt(10, 10, u"1"_s);
    c.NewPage();
    // The current point goes back to the top on a new page.
    EXPECT_DOUBLE_EQ(c.CurrentY(), 0);
    c.PrintAt(10, 10, u"2"_s);
    c.NewPage();
    // Page() has already moved on to 3, but a page is counted only once something is drawn on it,
    // so two are printed.
    EXPECT_EQ(c.Page(), 3);
    EXPECT_TRUE(c.EndDoc());
    EXPECT_EQ(c.PagesPrinted(), 2);
    EXPECT_EQ(c.Pages().size(), 2);
    EXPECT_EQ(c.Ops().last().page, 2);
}

TEST(CanvasJob, SetupHoldsFromTheNextPage)
{
    RecordingCanvas c;
    c.SetOrientation(QPageLayout::Landscape);
    c.Line(0, 0, 1, 1);
    // The first page has begun with the line above, so orientation and paper set from here on
    // apply to the second page only.
    c.SetOrientation(QPageLayout::Portrait);
    EXPECT_TRUE(c.SetPaperSize(kPaperJapanesePostcard));
    c.NewPage();
    c.Line(0, 0, 1, 1);
    c.EndDoc();
    ASSERT_EQ(c.Pages().size(), 2);
    EXPECT_EQ(c.Pages()[0].SizeMm(), QSizeF(297, 210));
    EXPECT_EQ(c.Pages()[1].SizeMm(), QSizeF(100, 148));
    // A paper number that is not known is refused, and the setup keeps the postcard chosen before.
    EXPECT_FALSE(c.SetPaperSize(9999));
    EXPECT_EQ(c.Setup().size.windowsId(), kPaperJapanesePostcard);
}

TEST(CanvasJob, KillDocDropsTheJob)
{
    RecordingCanvas c;
    c.Line(0, 0, 1, 1);
    // Outside a run, dropping the document also removes what was already recorded.
    c.KillDoc();
    EXPECT_TRUE(c.Ops().isEmpty());
    EXPECT_EQ(c.PagesPrinted(), 0);
}

// ------------------------------------------------------------------ runs

// A document of `pages` pages the way the renderers draw one: a page loop
// with a break after each page, then EndDoc. Returns EndDoc's answer and
// the page numbers the document saw.
bool DrawDocument(PrintCanvas& c, const QString& name, int pages, QList<int>* seen = nullptr)
{
    // The break after the last page is harmless because a page begins only with drawing. With zero
    // pages the loop is skipped and EndDoc closes an empty document.
    for (int p = 1; p <= pages; ++p) {
        c.PrintAt(10, 10, name + u" "_s + QString::number(p));
        // Read after drawing and before the break, so this is the number of the page just drawn.
        if (seen)
            *seen << c.Page();
        c.NewPage();
    }
    return c.EndDoc();
}

struct RunCase {
    const char* name;
    QList<int> pagesPerDocument;  // 0: a document that draws nothing
    // Pages of the whole job, the sum over its documents.
    int jobPages;
    // Only documents that drew something count: {1, 0, 2} gives two.
    int documents;
};

class CanvasRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(CanvasRunTest, DocumentsFollowEachOtherInOneJob)
{
    const RunCase& rc = GetParam();
    RecordingCanvas c;
    c.BeginRun();
    EXPECT_TRUE(c.InRun());
    for (int d = 0; d < rc.pagesPerDocument.size(); ++d) {
        QList<int> seen;
        EXPECT_TRUE(DrawDocument(c, u"doc"_s + QString::number(d), rc.pagesPerDocument[d], &seen));
        // Every document counts its own pages from 1.
        for (int i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], i + 1) << "document " << d;
        // Inside a run this is the page count of the document just ended; after EndRun the same
        // call gives the total for the job.
        EXPECT_EQ(c.PagesPrinted(), rc.pagesPerDocument[d]);
        EXPECT_EQ(c.JobsFinished(), 0);  // the job stays open between documents
    }
    EXPECT_EQ(c.DocumentsInRun(), rc.documents);
    EXPECT_TRUE(c.EndRun());
    EXPECT_FALSE(c.InRun());
    // A run whose documents all stayed empty finishes no job, yet EndRun still succeeds.
    EXPECT_EQ(c.JobsFinished(), rc.jobPages > 0 ? 1 : 0);
    EXPECT_EQ(c.PagesPrinted(), rc.jobPages);
    EXPECT_EQ(c.Pages().size(), rc.jobPages);
    // Each document begins on a page of its own: no page holds two.
    for (int page = 1; page <= rc.jobPages; ++page) {
        // Each text starts with its document's name, such as "doc0 1", so the part before the
        // blank tells which document drew on the page.
        QSet<QString> docs;
        for (const PrintOp& op : c.OpsOnPage(page))
            docs << op.text.section(u' ', 0, 0);
        EXPECT_EQ(docs.size(), 1) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CanvasRunTest,
    ::testing::Values(RunCase{"ThreeOnePageBooks", {1, 1, 1}, 3, 3}, RunCase{"TwoCopiesOfTwoPages", {2, 2}, 4, 2},
                      RunCase{"EmptyDocumentAddsNoPage", {1, 0, 2}, 3, 2}, RunCase{"NothingAtAll", {0, 0}, 0, 0},
                      RunCase{"OneDocument", {3}, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasRun, PageSetupOfEachDocumentHoldsForItsPages)
{
    RecordingCanvas c;
    c.BeginRun();
    c.SetPaperSize(kPaperA4);
    c.SetOrientation(QPageLayout::Landscape);
    c.Line(0, 0, 1, 1);
    c.EndDoc();
    // Set between two documents, the new paper and orientation hold from the first page of the
    // next one, though the job is still open.
    c.SetPaperSize(kPaperJapanesePostcard);
    c.SetOrientation(QPageLayout::Portrait);
    c.Line(0, 0, 1, 1);
    c.EndDoc();
    ASSERT_TRUE(c.EndRun());
    ASSERT_EQ(c.Pages().size(), 2);
    EXPECT_EQ(c.Pages()[0].SizeMm(), QSizeF(297, 210));
    EXPECT_EQ(c.Pages()[1].SizeMm(), QSizeF(100, 148));
}

TEST(CanvasRun, ADroppedDocumentFailsTheRunButKeepsTheOthers)
{
    RecordingCanvas c;
    c.BeginRun();
    EXPECT_TRUE(DrawDocument(c, u"a"_s, 1));
    c.PrintAt(0, 0, u"b 1"_s);
    c.KillDoc();  // a renderer that failed half-way
    EXPECT_TRUE(DrawDocument(c, u"c"_s, 1));
    // The documents before and after the dropped one ended well, but EndRun still answers false.
    // The job itself is finished, so a caller must look at the answer and not only at the job
    // count.
    EXPECT_FALSE(c.EndRun());
    EXPECT_EQ(c.JobsFinished(), 1);
    // Unlike outside a run, the dropped document's page stays in the job: a is on page 1, b on
    // page 2 and c on page 3.
    EXPECT_EQ(c.Pages().size(), 3);
    EXPECT_EQ(c.OpsOnPage(3).value(0).text, u"c 1"_s);
}

// ------------------------------------------------------------------- PDF

QString RunTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    // A tool that does not start, takes over 30 seconds or ends with an error gives an empty
    // string, so the caller's search for a text then fails.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Base for the tests that write real PDF files into a temporary folder of their own, which is
// removed with the fixture.
class CanvasPdf : public ::testing::Test {
protected:
    // Without both poppler tools the tests are skipped, not failed. The skip returns from here, so
    // the folder is checked only when the tests will run.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            GTEST_SKIP() << "poppler-utils not installed";
        ASSERT_TRUE(dir_.isValid());
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(CanvasPdf, SamplePageIsOneA4PageWithItsTexts)
{
    const QString pdf = Path(u"sample.pdf"_s);
    auto canvas = PainterCanvas::ForPdfFile(pdf, u"明細"_s);
    DrawSamplePage(*canvas);
    canvas->NewPage();  // the trailing break of a page loop
    ASSERT_TRUE(canvas->EndDoc()) << canvas->ErrorString().toStdString();
    EXPECT_EQ(canvas->PagesPrinted(), 1);

    const QString info = RunTool(u"pdfinfo"_s, {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+1\\n"_s))) << info.toStdString();
    // Accepts A4 in whole points, 595 x 842, as well as 595.276 x 841.89.
    EXPECT_TRUE(info.contains(QRegularExpression(u"Page size:\\s+595(\\.276)? x 84(2|1\\.89) pts \\(A4\\)"_s))) << info.toStdString();

    QString text = RunTool(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    text.replace(u'\u3000', u' ');
    for (const QString& expected : {u"給料明細書"_s, u"2024年05月分"_s, u"DATE : 2024/05/31"_s,
                                    u"基本給"_s, u"215,000"_s, u"通勤手当"_s, u"8,400"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

    // Word boxes in points: the title's top-left corner lies at (10, 5) mm.
    const QString bbox = RunTool(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    // Captures the word's box as xMin, yMin, xMax and yMax, in points from the top left of the
    // page.
    const QRegularExpression word(
        u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">215,000</word>"_s);
    const auto m = word.match(bbox);
    ASSERT_TRUE(m.hasMatch()) << bbox.toStdString();
    const double mmPerPt = 25.4 / 72;
    // The amount ends where "基本給" at anchor 120 ends, within a glyph's side bearing.
    RecordingCanvas fonts(RecordingCanvas::Metric::Fonts);
    // The PDF is set in real faces, so the expected end is measured with their metrics; the cell
    // metrics would not do here.
    fonts.SetFont(u"ＭＳ ゴシック"_s, 9);
    const double end = 120 + fonts.TextWidth(u"基本給"_s);
    // Group 3 is the right edge and group 2 the top. The top may be a whole millimetre off 22, as
    // the word box need not match the line's top exactly.
    EXPECT_NEAR(m.captured(3).toDouble() * mmPerPt, end, 0.6);
    EXPECT_NEAR(m.captured(2).toDouble() * mmPerPt, 22, 1.0);
}

TEST_F(CanvasPdf, OrientationChangesPageByPage)
{
    const QString pdf = Path(u"two.pdf"_s);
    auto canvas = PainterCanvas::ForPdfFile(pdf);
    canvas->SetOrientation(QPageLayout::Landscape);
    canvas->PrintAt(10, 5, u"横"_s);
    // Set while the first page is open, so it takes effect with the break that follows.
    canvas->SetOrientation(QPageLayout::Portrait);
    canvas->NewPage();
    canvas->PrintAt(10, 5, u"縦"_s);
    ASSERT_TRUE(canvas->EndDoc());
    // With a page range pdfinfo lists a size for each page, which shows page 1 lying and page 2
    // upright.
    const QString info = RunTool(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"2"_s, pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(u"Page\\s+1 size:\\s+84(2|1\\.89) x 595"_s))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(u"Page\\s+2 size:\\s+595(\\.276)? x 84(2|1\\.89)"_s))) << info.toStdString();
}

TEST_F(CanvasPdf, NothingDrawnWritesNoFile)
{
    const QString pdf = Path(u"empty.pdf"_s);
    auto canvas = PainterCanvas::ForPdfFile(pdf);
    canvas->NewPage();
    EXPECT_TRUE(canvas->EndDoc());
    EXPECT_EQ(canvas->PagesPrinted(), 0);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(CanvasPdf, UnwritableFileIsReported)
{
    auto canvas = PainterCanvas::ForPdfFile(Path(u"no/such/folder/x.pdf"_s));
    canvas->PrintAt(10, 10, u"x"_s);
    // The folder does not exist. The failure is read from the answer of EndDoc, with no page
    // counted and a text in ErrorString.
    EXPECT_FALSE(canvas->EndDoc());
    EXPECT_EQ(canvas->PagesPrinted(), 0);
    EXPECT_FALSE(canvas->ErrorString().isEmpty());
}

// The books of three employees, two pages each, written as one run: one
// file with all six pages and every name, where a file opened per book
// would have kept only the last.
TEST_F(CanvasPdf, RunOfThreeDocumentsIsOneFile)
{
    const QString pdf = Path(u"run.pdf"_s);
    auto canvas = PainterCanvas::ForPdfFile(pdf);
    canvas->BeginRun();
    for (const QString& name : {u"山田太郎"_s, u"佐藤花子"_s, u"田中一郎"_s})
        ASSERT_TRUE(DrawDocument(*canvas, name, 2));
    ASSERT_TRUE(canvas->EndRun()) << canvas->ErrorString().toStdString();
    // After EndRun the count covers all three documents: 3 x 2 pages.
    EXPECT_EQ(canvas->PagesPrinted(), 6);
    const QString info = RunTool(u"pdfinfo"_s, {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+6\\n"_s))) << info.toStdString();
    const QString text = RunTool(u"pdftotext"_s, {pdf, u"-"_s});
    for (const QString& name : {u"山田太郎 1"_s, u"山田太郎 2"_s, u"佐藤花子 2"_s, u"田中一郎 1"_s})
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
}

TEST_F(CanvasPdf, RunIntoAnUnwritableFileFailsAndNamesIt)
{
    const QString pdf = Path(u"no/such/folder/run.pdf"_s);
    auto canvas = PainterCanvas::ForPdfFile(pdf);
    canvas->BeginRun();
    // Within a run each document reports the failure, and EndRun reports it again, so a caller
    // stopping early or late learns of it.
    EXPECT_FALSE(DrawDocument(*canvas, u"a"_s, 1));
    EXPECT_FALSE(DrawDocument(*canvas, u"b"_s, 1));
    EXPECT_FALSE(canvas->EndRun());
    EXPECT_TRUE(canvas->ErrorString().contains(pdf)) << canvas->ErrorString().toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(CanvasFonts, WindowsFacesMapToIpaFonts)
{
    // The substitutes must be in Qt's font table before they are asked for. Names are compared in
    // lower case, so their spelling in the table does not matter.
    InstallPrintFontSubstitutes();
    EXPECT_EQ(QFont::substitute(u"ＭＳ ゴシック"_s).toLower(), u"ipagothic"_s);
    EXPECT_EQ(QFont::substitute(u"ＭＳ Ｐゴシック"_s).toLower(), u"ipapgothic"_s);
    EXPECT_EQ(QFont::substitute(u"ＭＳ 明朝"_s).toLower(), u"ipamincho"_s);
    EXPECT_EQ(QFont::substitute(u"ＭＳ Ｐ明朝"_s).toLower(), u"ipapmincho"_s);
    // The mapping above holds without the fonts installed; only the face Qt finally picks needs
    // them, so just that last check is skipped.
    if (!QFontDatabase::families().contains(u"IPAGothic"_s))
        GTEST_SKIP() << "IPA fonts not installed";
    EXPECT_EQ(QFontInfo(ToQFont({u"ＭＳ ゴシック"_s, 9})).family(), u"IPAGothic"_s);
}

TEST(CanvasImage, RecordedPageRendersToPng)
{
    RecordingCanvas c(RecordingCanvas::Metric::Fonts);
    DrawSamplePage(c);
    c.EndDoc();
    // At 60 dots per inch the 210 mm of A4 become about 496 pixels.
    const QImage image = c.RenderPage(1, 60);
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(image.width(), 210 * 60 / 25.4, 1.0);
    // Ink on the top edge of the frame at (100, 10) mm, none in the page margin.
    const double d = 60 / 25.4;
    // 100 mm and 10 mm fall on pixel (236, 23). Any grey below 200 counts as ink, so the line need
    // not be pure black.
    EXPECT_LT(qGray(image.pixel(int(100 * d), int(10 * d))), 200);
    // Left of the frame, which starts at 7 mm, the paper must be pure white.
    EXPECT_EQ(qGray(image.pixel(int(3 * d), int(150 * d))), 255);
    // The picture has a fixed name in the system's temporary folder and is not removed here, so it
    // can be looked at after the test.
    const QString out = QDir::temp().filePath(u"divez_print_sample_page.png"_s);
    EXPECT_TRUE(c.SavePagePng(1, out, 60));
}

}  // namespace
}  // namespace divez
