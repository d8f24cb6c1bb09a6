// The calendar pages on the recording canvas: header, fixed rows, the
// compact rows and their page breaks, and rows that do not fit.
#include "core/printing/calendar_page_render.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using Kind = PrintOp::Kind;

CalendarPageHeader Header()
{
    CalendarPageHeader h;
    h.month = QDate(2024, 5, 1);
    h.printedAt = QDateTime(QDate(2024, 5, 2), QTime(9, 30, 5));
    return h;
}

// Cells with `s`, `p`, `r` lines in cell 1 and those counts.
CalendarCells Filled(int s, int p, int r)
{
    CalendarCells cells;
    cells.shifts.Set(1, 0, u"  1 日"_s);
    for (int i = 1; i <= s; ++i)
        cells.shifts.Set(1, i, u" S"_s + QString::number(i));
    for (int i = 1; i <= p; ++i)
        cells.schedule.Set(1, i, u" P"_s + QString::number(i));
    for (int i = 1; i <= r; ++i)
        cells.reservations.Set(1, i, u" R"_s + QString::number(i));
    cells.maxShiftLines = s;
    cells.maxScheduleLines = p;
    cells.maxReservationLines = r;
    return cells;
}

const PrintOp* TextOp(const RecordingCanvas& c, const QString& text)
{
    for (const PrintOp& op : c.Ops())
        if (op.kind == Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

QList<double> HorizontalRules(const RecordingCanvas& c, int page, LineStyle style)
{
    QList<double> ys;
    for (const PrintOp& op : c.OpsOnPage(page))
        if (op.kind == Kind::Line && op.y1 == op.y2 && op.x1 == 5 && op.x2 == 285 && op.lineStyle == style)
            ys.append(op.y1);
    return ys;
}

TEST(CalendarHeader, TitlesOfTheExamples)
{
    CalendarPageHeader h = Header();
    EXPECT_EQ(CalendarPageTitle(h), u"2024/05月　　　シフト勤務予定表"_s);
    h.perDutyMode = true;
    h.dutyCaption = u"≪　すべての勤務担当　≫　"_s;
    EXPECT_EQ(CalendarPageTitle(h), u"2024/05月　　≪　すべての勤務担当　≫　　シフト勤務予定表"_s);
    h.perDutyMode = false;
    h.peopleOff = true;
    EXPECT_EQ(CalendarPageTitle(h), u"2024/05月　　　休日予定者"_s);
}

TEST(CalendarHeader, FiveWeekFrameAndMondayColumns)
{
    RecordingCanvas c;
    CalendarPageHeader h = Header();
    h.weekStartsMonday = true;
    PrintCalendarHeader(c, h, CalendarHeaderLayout::FiveWeeks);
    ASSERT_TRUE(c.EndDoc());
    const PrintOp* band = nullptr;
    for (const PrintOp& op : c.Ops())
        if (op.kind == Kind::Box && op.filled)
            band = &op;
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->y1, 10);
    EXPECT_EQ(band->y2, 20);
    EXPECT_EQ(band->fillColour, QColor(224, 224, 224));
    const PrintOp* title = TextOp(c, CalendarPageTitle(h));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x1, 10);
    EXPECT_EQ(title->y1, 5);
    EXPECT_EQ(title->font.size, 11);
    ASSERT_NE(TextOp(c, u"DATE : 2024/05/02   09:30:05"_s), nullptr);
    EXPECT_EQ(TextOp(c, u"月"_s)->x1, 22);
    EXPECT_EQ(TextOp(c, u"日"_s)->x1, 262);
}

struct NormalCase {
    const char* name;
    int weekRows;
    std::vector<double> separators;
    double reservationRuleOffset;  // against T + 3(S + P + 1)
};
class NormalRenderTest : public ::testing::TestWithParam<NormalCase> {};

TEST_P(NormalRenderTest, RowsBlocksAndRules)
{
    const NormalCase& n = GetParam();
    const CalendarCells cells = Filled(3, 2, 1);
    RecordingCanvas c;
    RenderCalendarNormal(c, {&cells, true, true, Header()}, n.weekRows);
    ASSERT_TRUE(c.EndDoc());
    EXPECT_EQ(c.PagesPrinted(), 1);
    const double top = n.weekRows == 6 ? 15 : 20;
    QList<double> solid = HorizontalRules(c, 1, LineStyle::Solid);
    EXPECT_EQ(std::vector<double>(solid.begin(), solid.end()), n.separators);
    const QList<double> dotted = HorizontalRules(c, 1, LineStyle::Dot);
    ASSERT_GE(dotted.size(), 2);
    EXPECT_DOUBLE_EQ(dotted[0], top + 3 * (3 + 1));
    EXPECT_DOUBLE_EQ(dotted[1], top + 3 * (3 + 2 + 1) + n.reservationRuleOffset);
    EXPECT_DOUBLE_EQ(TextOp(c, u" S2"_s)->y1, top + 6);
    EXPECT_EQ(TextOp(c, u" S2"_s)->font.size, 9);
    EXPECT_DOUBLE_EQ(TextOp(c, u" P1"_s)->y1, top + 3 * (3 + 1) + 1);
    EXPECT_EQ(TextOp(c, u" P1"_s)->font.size, 7);
    EXPECT_DOUBLE_EQ(TextOp(c, u" R1"_s)->y1, top + 3 * (3 + 2 + 1) + 1);
    EXPECT_EQ(TextOp(c, u" R1"_s)->x1, 7);
}

INSTANTIATE_TEST_SUITE_P(Forms, NormalRenderTest,
                         ::testing::Values(NormalCase{"FiveRows", 5, {55, 90, 125, 160}, 0.5},
                                           NormalCase{"SixRows", 6, {45, 75, 105, 135, 165}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NormalRender, HolidayLineBreakMovesNothing)
{
    CalendarCells cells = Filled(1, 0, 0);
    cells.shifts.Set(2, 0, u"  3 日　憲法記念日\r\n"_s);
    RecordingCanvas c;
    RenderCalendarNormal(c, {&cells, false, false, Header()}, 5);
    ASSERT_TRUE(c.EndDoc());
    const PrintOp* day = TextOp(c, u"  3 日　憲法記念日"_s);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->x1, 47);
    EXPECT_EQ(day->y1, 20);
    EXPECT_TRUE(HorizontalRules(c, 1, LineStyle::Dot).isEmpty());
}

TEST(CompactRender, TheWorkedExample)
{
    // Counts 8, 2 and 1 with both blocks: 40 mm rows, four on the first
    // page and the fifth alone on the second.
    const CalendarCells cells = Filled(8, 2, 1);
    RecordingCanvas c;
    RenderCalendarCompact(c, {&cells, true, true, Header()}, 5);
    ASSERT_TRUE(c.EndDoc());
    EXPECT_EQ(c.PagesPrinted(), 2);
    EXPECT_DOUBLE_EQ(TextOp(c, u"  1 日"_s)->y1, 10);
    EXPECT_DOUBLE_EQ(TextOp(c, u" S8"_s)->y1, 34);
    EXPECT_DOUBLE_EQ(TextOp(c, u" P1"_s)->y1, 38.5);
    EXPECT_DOUBLE_EQ(TextOp(c, u" P2"_s)->y1, 41.5);
    EXPECT_DOUBLE_EQ(TextOp(c, u" R1"_s)->y1, 46.5);
    const QList<double> dotted = HorizontalRules(c, 1, LineStyle::Dot);
    EXPECT_DOUBLE_EQ(dotted.at(0), 37);
    EXPECT_DOUBLE_EQ(dotted.at(1), 45);
    const QList<double> solid = HorizontalRules(c, 1, LineStyle::Solid);
    EXPECT_EQ(std::vector<double>(solid.begin(), solid.end()), (std::vector<double>{50, 90, 130}));
    EXPECT_TRUE(HorizontalRules(c, 2, LineStyle::Solid).isEmpty());
    EXPECT_EQ(HorizontalRules(c, 2, LineStyle::Dot).size(), 2);
}

struct BreakCase {
    const char* name;
    int weekRows;
    int shiftLines;  // no other blocks: the total is this count
    int pages;
};
class CompactBreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(CompactBreakTest, PagesFollowTheTotal)
{
    const BreakCase& b = GetParam();
    const CalendarCells cells = Filled(b.shiftLines, 0, 0);
    RecordingCanvas c;
    RenderCalendarCompact(c, {&cells, false, false, Header()}, b.weekRows);
    ASSERT_TRUE(c.EndDoc());
    EXPECT_EQ(c.PagesPrinted(), b.pages);
    for (const PrintOp& op : c.Ops())
        EXPECT_LE(std::max(op.y1, op.y2), 200.0 + 1e-9) << op.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Totals, CompactBreakTest,
                         ::testing::Values(BreakCase{"SixRowsTen", 6, 10, 2}, BreakCase{"SixRowsEleven", 6, 11, 2},
                                           BreakCase{"FiveRowsThirteen", 5, 13, 2},
                                           BreakCase{"FiveRowsFourteen", 5, 14, 2},
                                           BreakCase{"FiveRowsNineteen", 5, 19, 2},
                                           BreakCase{"FiveRowsTwenty", 5, 20, 3},
                                           BreakCase{"SixRowsTwenty", 6, 20, 3},
                                           BreakCase{"FiveRowsFortyNeedsMore", 5, 40, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompactRender, ARowThatDoesNotFitBreaksToTheNextPage)
{
    // Total 19 with both blocks: 64 mm rows; the table keeps three rows on
    // the first page, which would end at 202 mm.
    const CalendarCells cells = Filled(15, 2, 2);
    RecordingCanvas c;
    RenderCalendarCompact(c, {&cells, true, true, Header()}, 5);
    ASSERT_TRUE(c.EndDoc());
    EXPECT_EQ(c.PagesPrinted(), 3);
    for (const PrintOp& op : c.Ops())
        EXPECT_LE(std::max(op.y1, op.y2), 200.0 + 1e-9);
}

TEST(CompactRender, ARowTallerThanAPageSaysWhatItLeavesOut)
{
    const CalendarCells cells = Filled(45, 10, 10);
    RecordingCanvas c;
    RenderCalendarCompact(c, {&cells, true, true, Header()}, 5);
    ASSERT_TRUE(c.EndDoc());
    // 41 shift lines fit beside the two blocks (3·41 + 3 + 32 + 32 = 190 mm):
    // 40 shown and the last place names the rest.
    EXPECT_NE(TextOp(c, u" S40"_s), nullptr);
    EXPECT_EQ(TextOp(c, u" S41"_s), nullptr);
    EXPECT_NE(TextOp(c, u" …他5件"_s), nullptr);
    EXPECT_NE(TextOp(c, u" P10"_s), nullptr);
    EXPECT_NE(TextOp(c, u" R10"_s), nullptr);
    for (const PrintOp& op : c.Ops())
        EXPECT_LE(std::max(op.y1, op.y2), 200.0 + 1e-9);
}

TEST(CompactRender, ScheduleBlockOffStillCountsButDrawsNothing)
{
    CalendarCells cells = Filled(11, 0, 0);
    cells.maxScheduleLines = 3;
    RecordingCanvas c;
    RenderCalendarCompact(c, {&cells, false, false, Header()}, 5);
    ASSERT_TRUE(c.EndDoc());
    EXPECT_TRUE(HorizontalRules(c, 1, LineStyle::Dot).isEmpty());
    EXPECT_EQ(c.PagesPrinted(), 2);  // total 14: rows 1-3 / 4-5
}

}  // namespace
}  // namespace divez
