/*
 * Prints small sets of pair lines onto a RecordingCanvas and checks the recorded drawing
 * operations: texts, bars, positions and page breaks. Line and Heading build the input,
 * PrintShiftPairs draws it, and FindText and Boxes pick out the operations to compare. Each test
 * closes the document with EndDoc before it reads pages or operations. The parameterised test
 * covers two ways in which a new day lands on page 2.
 */
#include "shifts/shift_pair_print.h"

#include "core/printing/print_canvas.h"

#include <QDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// A null name leaves row.name a default QString, which is how a test asks for the undecided shift
// with the dark bar. Names are decoded as UTF-8 because they are Japanese; the times, with or
// without a leading e, are plain ASCII.
PairLine Line(const QDate& day, bool opens, const char* name, const char* start, const char* end, int duty = 1)
{
    PairLine line;
    line.row.date = day;
    if (name)
        line.row.name = QString::fromUtf8(name);
    line.row.start = QString::fromLatin1(start);
    line.row.end = QString::fromLatin1(end);
    line.row.dutyId = duty;
    line.opensDay = opens;
    return line;
}

PairPrintHeading Heading(int baseHour)
{
    // Filled by position: base hour, font, first and last day of the period, time of printing. The
    // title and the time stamp expected below repeat these dates, so change them together.
    return {baseHour, u"ＭＳ ゴシック"_s, QDate(2024, 4, 1), QDate(2024, 4, 30),
            QDateTime(QDate(2024, 5, 1), QTime(9, 30))};
}

// Matches the whole text, not a part of it. The result points into ops, so a caller that reads
// through it must keep the list in a local; a temporary list will do only for a comparison with
// nullptr.
const PrintOp* FindText(const QList<PrintOp>& ops, const QString& text)
{
    for (const PrintOp& op : ops) {
        if (op.kind == PrintOp::Kind::Text && op.text == text)
            return &op;
    }
    return nullptr;
}

QList<PrintOp> Boxes(const QList<PrintOp>& ops)
{
    QList<PrintOp> boxes;
    for (const PrintOp& op : ops) {
        if (op.kind == PrintOp::Kind::Box)
            boxes.append(op);
    }
    return boxes;
}

TEST(PairPrint, OnePairOnOnePage)
{
    RecordingCanvas canvas;
    const QDate d(2024, 4, 5);
    PrintShiftPairs(canvas, {Line(d, true, "佐藤花子", "09:00", "17:00"), Line(d, false, "鈴木一郎", "13:00", "22:00")},
                    Heading(5));
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 1);
    const QList<PrintOp> ops = canvas.Ops();
    const PrintOp* title = FindText(ops, u"　シフト勤務予定表（シフトの組合せ）　　　期間  2024/04/01 ～ 2024/04/30"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_DOUBLE_EQ(title->x1, 15);
    EXPECT_DOUBLE_EQ(title->y1, 3);
    const PrintOp* date = FindText(ops, u"2024/04/05"_s);
    ASSERT_NE(date, nullptr);
    EXPECT_DOUBLE_EQ(date->x1, 10);
    EXPECT_DOUBLE_EQ(date->y1, 17);
    EXPECT_EQ(date->font.size, 10);
    // The second line: no date, its bar 4 mm lower.
    const QList<PrintOp> bars = Boxes(ops);
    // The count also shows that nothing but the bars is drawn as a Box. An hour is 4.5 mm wide,
    // counted from x = 82: at base 5, 09:00 is 4 hours in (82 + 18 = 100) and 17:00 is 12 hours in
    // (82 + 54 = 136).
    ASSERT_EQ(bars.size(), 2);
    EXPECT_DOUBLE_EQ(bars[0].x1, 100);
    EXPECT_DOUBLE_EQ(bars[0].x2, 136);
    EXPECT_DOUBLE_EQ(bars[0].y1, 17);
    EXPECT_DOUBLE_EQ(bars[0].y2, 20);
    EXPECT_EQ(bars[0].fillColour, QColor(224, 224, 224));
    EXPECT_DOUBLE_EQ(bars[1].y1, 21);
    EXPECT_NE(FindText(ops, u"佐藤花子 09:00-17:00"_s), nullptr);
    EXPECT_NE(FindText(ops, u" 5 "_s), nullptr);
    EXPECT_NE(FindText(ops, u"2024/05/01   09:30:00"_s), nullptr);
}

TEST(PairPrint, UndecidedBarIsDarkAndLateBarLabelShowsTheNameOnly)
{
    RecordingCanvas canvas;
    const QDate d(2024, 4, 5);
    PrintShiftPairs(canvas, {Line(d, true, nullptr, "09:00", "17:00"), Line(d, false, "鈴木", "e01:00", "06:00")},
                    Heading(5));
    ASSERT_TRUE(canvas.EndDoc());
    const QList<PrintOp> bars = Boxes(canvas.Ops());
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[0].fillColour, QColor(96, 96, 96));
    // e01:00 is 20 hours after 05:00, so 82 + 90 = 172. 06:00 is 25 hours after it: 112.5 rounds
    // to the even 112, giving 194.
    EXPECT_DOUBLE_EQ(bars[1].x1, 172);
    EXPECT_DOUBLE_EQ(bars[1].x2, 194);
    EXPECT_NE(FindText(canvas.Ops(), u"鈴木"_s), nullptr);
    EXPECT_NE(FindText(canvas.Ops(), u"01:00"_s), nullptr);  // the start without its marker
}

struct BreakCase {
    const char* label;
    int firstDayLines;
    double secondDayTop;    // where the next day's date prints on page 2
    bool ruleAboveIt;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.label; }

class PairPageBreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(PairPageBreakTest, NextDayOnTheNextPage)
{
    const BreakCase& c = GetParam();
    RecordingCanvas canvas;
    QList<PairLine> lines;
    const QDate first(2024, 4, 1);
    for (int i = 0; i < c.firstDayLines; ++i)
        lines.append(Line(first, i == 0, "佐藤", "09:00", "17:00"));
    lines.append(Line(first.addDays(1), true, "鈴木", "09:00", "17:00"));
    PrintShiftPairs(canvas, lines, Heading(0));
    ASSERT_TRUE(canvas.EndDoc());
    EXPECT_EQ(canvas.PagesPrinted(), 2);
    const QList<PrintOp> page2 = canvas.OpsOnPage(2);
    const PrintOp* secondDay = FindText(page2, u"2024/04/02"_s);
    ASSERT_NE(secondDay, nullptr);
    EXPECT_DOUBLE_EQ(secondDay->y1, c.secondDayTop);
    bool rule = false;
    // With the rule at 19 the date moves from 17 down to 21, one line lower.
    for (const PrintOp& op : page2)
        rule = rule || (op.kind == PrintOp::Kind::Line && op.y1 == 19 && op.y2 == 19);
    EXPECT_EQ(rule, c.ruleAboveIt);
    if (qEnvironmentVariableIsSet("DIVEZ_SAVE_PRINTS")) {
        canvas.SavePagePng(1, QDir::temp().filePath(u"pair_print_1.png"_s), 60);
        canvas.SavePagePng(2, QDir::temp().filePath(u"pair_print_2.png"_s), 60);
    }
}

// 62 lines end at y = 250: a new day there would start below 251 mm, so it
// opens the next page without a rule. 63 lines fill the page (y = 254): the
// next line opens a page and, as a new day, draws its rule at 19 mm.
INSTANTIATE_TEST_SUITE_P(Pages, PairPageBreakTest,
                         ::testing::Values(BreakCase{"NewDayTooLowForThePage", 62, 17, false},
                                           BreakCase{"FullPage", 63, 21, true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
