// Column texts on the recording canvas (cell metrics: a full-width character
// one em, a half-width one half an em): kept, made smaller, cut with "…",
// amounts never cut, the baseline kept and the canvas's size left alone.
#include "core/printing/column_text.h"

#include "core/printing/print_canvas.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr double kMmPt = 25.4 / 72;

struct FitCase {
    const char* name;
    double size;
    double room;
    ColumnText text;
    bool smaller;
    bool cut;
    QString printed;  // empty: the joined text unchanged
};

class ColumnTextFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ColumnTextFit, KeepsShrinksThenCuts)
{
    const FitCase& c = GetParam();
    RecordingCanvas canvas;
    canvas.SetFont(u"ＭＳ ゴシック"_s, c.size);
    const double x = 47;
    const double y = 65;
    const FittedText fitted = PrintInColumn(canvas, x, y, x + c.room, c.text);
    EXPECT_EQ(fitted.smaller, c.smaller);
    EXPECT_EQ(fitted.cut, c.cut);
    EXPECT_EQ(fitted.text, c.printed.isEmpty() ? c.text.Joined() : c.printed);
    EXPECT_GE(fitted.size, std::min(c.size, kColumnFloorPoints) - 1e-9);
    EXPECT_LE(fitted.size, c.size);
    EXPECT_DOUBLE_EQ(canvas.Font().size, c.size);  // the canvas's size is kept
    ASSERT_EQ(canvas.Ops().size(), 1);
    const PrintOp& op = canvas.Ops().first();
    EXPECT_EQ(op.text, fitted.text);
    EXPECT_DOUBLE_EQ(op.x1, x);
    EXPECT_NEAR(op.font.size, fitted.size, 1e-9);
    // It ends inside the room unless it is a whole text already at the floor.
    if (c.text.mayCut || fitted.size > kColumnFloorPoints + 1e-9) {
        EXPECT_LE(op.x2, x + c.room + 1e-6);
    }
    // The baseline stays where the form's size has it.
    EXPECT_NEAR(op.y1 + 0.88 * fitted.size * kMmPt, y + 0.88 * c.size * kMmPt, 1e-9);
}

// 10 pt: a full-width character is 3.53 mm; 6 pt: 2.12 mm.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnTextFit,
    ::testing::Values(
        FitCase{"ShortNameAsItIs", 10, 30, ColumnText::Cuttable(u"山田太郎"_s), false, false, {}},
        FitCase{"TenCharactersSmaller", 10, 30, ColumnText::Cuttable(u"一二三四五六七八九十"_s), true, false, {}},
        FitCase{"TwentyCharactersCut", 10, 30, ColumnText::Cuttable(u"山本　アレクサンドラ・エリザベス・ミナミ"_s), true,
                true, u"山本　アレクサンドラ・エリ…"_s},
        FitCase{"BlankBeforeTheCutDropped", 10, 9, ColumnText::Cuttable(u"山本　アレクサンドラ"_s), true, true,
                u"山本…"_s},
        FitCase{"AmountSmallerNeverCut", 9, 15, ColumnText::Whole(u"18,846,955"_s), true, false, {}},
        FitCase{"AmountWholeAtTheFloor", 9, 10, ColumnText::Whole(u"18,846,955"_s), true, false, {}},
        FitCase{"TimeAndPartyKept", 9, 37.5, ColumnText{u" 18:30  "_s, u"株式会社ロングネーム商事　総務部御一行様"_s, u"12名様"_s, true},
                true, true, u" 18:30  株式会社ロングネー…12名様"_s},
        FitCase{"LineBreakReadsAsABlank", 10, 40, ColumnText::Cuttable(u"山田\r\n太郎\r\n"_s), false, false,
                u"山田 太郎"_s},
        FitCase{"SmallFormSizeIsItsOwnFloor", 5, 7, ColumnText::Cuttable(u"一二三四五"_s), false, true, u"一二…"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnText, RightAlignedAmountEndsAtItsEnd)
{
    RecordingCanvas canvas;
    canvas.SetFont(u"ＭＳ ゴシック"_s, 9);
    const FittedText fits = PrintRightInColumn(canvas, 50.5, 65.5, 180, u"953,860"_s);
    const FittedText wide = PrintRightInColumn(canvas, 80.5, 95.5, 180, u"18,846,955"_s);
    ASSERT_EQ(canvas.Ops().size(), 2);
    EXPECT_FALSE(fits.smaller);
    EXPECT_NEAR(canvas.Ops().at(0).x2, 65.5, 1e-9);
    EXPECT_TRUE(wide.smaller);
    EXPECT_FALSE(wide.cut);
    EXPECT_EQ(canvas.Ops().at(1).text, u"18,846,955"_s);
    EXPECT_NEAR(canvas.Ops().at(1).x2, 95.5, 1e-9);
    EXPECT_GE(canvas.Ops().at(1).x1, 80.5 - 1e-9);
}

TEST(ColumnText, NothingDrawnForNoText)
{
    RecordingCanvas canvas;
    PrintInColumn(canvas, 10, 10, 20, QString());
    PrintRightInColumn(canvas, 10, 20, 10, QString());
    EXPECT_TRUE(canvas.Ops().isEmpty());
}

TEST(ColumnText, RealFontsFitTheirRoom)
{
    // With the installed faces' own metrics, as a PDF is measured.
    RecordingCanvas canvas(RecordingCanvas::Metric::Fonts);
    canvas.SetFont(u"ＭＳ ゴシック"_s, 8.25);
    const FittedText fitted = PrintInColumn(canvas, 31, 17, 49.5, u"山本　アレクサンドラ・エリザベス・ミナミ"_s);
    EXPECT_TRUE(fitted.cut);
    EXPECT_TRUE(fitted.text.startsWith(u"山本　アレク"_s)) << fitted.text.toStdString();
    EXPECT_LE(canvas.Ops().first().x2, 49.5 + 1e-6);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A text over the lines of a cell: whole on one line where it fits, over more
// lines at the largest size that holds it, cut with "…" on the last line only
// at the floor; no line wider than its room.
struct LinesCase {
    const char* name;
    double size;
    QList<double> rooms;  // in ems of the form's size
    int length;           // full-width characters
    QStringList printed;  // 'x' stands for a character of the text
    bool cut;
};

class ColumnTextLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ColumnTextLines, WholeOverTheLinesThenCutOnTheLast)
{
    const LinesCase& c = GetParam();
    RecordingCanvas canvas;
    canvas.SetFont(u"ＭＳ ゴシック"_s, c.size);
    const double em = c.size * kMmPt;
    QList<double> rooms;
    for (const double r : c.rooms)
        rooms << r * em;
    const QString text(c.length, QChar(u'ア'));
    const FittedLines fitted = FitColumnLines(canvas, text, rooms);
    QStringList printed;
    for (const QString& line : fitted.lines) {
        QString shown = line;
        printed << shown.replace(QChar(u'ア'), u'x');
    }
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(fitted.cut, c.cut);
    EXPECT_GE(fitted.size, kColumnFloorPoints - 1e-9);
    EXPECT_DOUBLE_EQ(canvas.Font().size, c.size);
    for (qsizetype i = 0; i < fitted.lines.size(); ++i)
        EXPECT_LE(RecordingCanvas::CellWidthMm(fitted.lines[i], fitted.size), rooms[i] + 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ColumnTextLines,
    ::testing::Values(LinesCase{"FitsOnOneLine", 9, {5, 5}, 4, {u"xxxx"_s}, false},
                      LinesCase{"GoesOnTheSecondLine", 9, {5, 5}, 8, {u"xxxxx"_s, u"xxx"_s}, false},
                      // 12 characters in rooms of 5 ems at 9 pt: 6 a line at 7.5 pt.
                      LinesCase{"SmallerOverBoth", 9, {5, 5}, 12, {u"xxxxxx"_s, u"xxxxxx"_s}, false},
                      // At 6 pt a line holds 7; the rest is cut on the second.
                      LinesCase{"CutOnTheLastLine", 9, {5, 5}, 20, {u"xxxxxxx"_s, u"xxxxxx…"_s}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A name in a row of fixed height: on its line where it fits there, else
// over the lines the row holds, whole and inside the row; cut with "…" on
// the last line only when even those lines at the floor cannot hold it.
struct RowNameCase {
    const char* name;
    int length;  // full-width characters, in a column of 8 ems at 9 pt
    int lines;
    bool cut;
};

void PrintTo(const RowNameCase& c, std::ostream* os) { *os << c.name; }

class ColumnTextRowName : public ::testing::TestWithParam<RowNameCase> {};

TEST_P(ColumnTextRowName, OnItsLineElseOverTheRowsLinesThenCut)
{
    const RowNameCase& c = GetParam();
    RecordingCanvas canvas;
    canvas.SetFont(u"ＭＳ ゴシック"_s, 9);
    const double x = 25, y = 30, top = 25.5, bottom = 34.5;
    const double right = x + 8 * 9 * kMmPt;
    const QString text(c.length, QChar(u'ア'));
    const FittedLines fitted = PrintNameInCell(canvas, x, y, right, top, bottom, text);
    EXPECT_EQ(fitted.lines.size(), c.lines);
    EXPECT_EQ(fitted.cut, c.cut);
    EXPECT_DOUBLE_EQ(canvas.Font().size, 9);
    ASSERT_EQ(canvas.Ops().size(), c.lines);
    QString shown;
    for (const PrintOp& op : canvas.Ops()) {
        EXPECT_LE(op.x2, right + 1e-6) << op.text.toStdString();
        EXPECT_GE(op.font.size, kColumnFloorPoints - 1e-9);
        if (c.lines > 1) {
            EXPECT_GE(op.y1, top - 1e-6) << op.text.toStdString();
            EXPECT_LE(op.y2, bottom + 1e-6) << op.text.toStdString();
        } else {
            // On its line: a smaller text keeps the line's baseline.
            EXPECT_GE(op.y1, y - 1e-6);
            EXPECT_LE(op.y2, y + 9 * kMmPt + 1e-6);
        }
        shown += op.text;
    }
    if (c.cut)
        EXPECT_TRUE(shown.endsWith(u'…'));
    else
        EXPECT_EQ(shown, text);
}

INSTANTIATE_TEST_SUITE_P(
    RowName, ColumnTextRowName,
    ::testing::Values(RowNameCase{"OnItsLine", 8, 1, false},
                      RowNameCase{"SmallerOnItsLine", 10, 1, false},
                      RowNameCase{"OverTheRowsLines", 21, 3, false},
                      RowNameCase{"CutOnTheLastLineAtTheFloor", 80, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
