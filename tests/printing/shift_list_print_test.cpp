// The printed shift list on the recording canvas: bar positions, row
// heights, page breaks, reservation rows and the diary column, in mm.
#include "printing/shift_list_print.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using Kind = PrintOp::Kind;

// A fixed day keeps the printed weekday known: the days after it print as Saturday, Sunday and
// Monday in the tests with several days.
const QDate kDay(2024, 5, 3);  // a Friday

ShiftRow Row(const QDate& day, const char* name, const char* start, const char* end)
{
    ShiftRow r;
    r.date = day;
    // Without a name the field stays null and the employee ID is 0, which together make an
    // undecided shift. The printed list gives it a dark bar and no name.
    if (name)
        r.name = QString::fromUtf8(name);
    r.employeeId = name ? 1 : 0;
    r.start = QString::fromUtf8(start);
    r.end = QString::fromUtf8(end);
    r.dutyId = 0;
    return r;
}

ShiftListPrintOptions Options(int baseHour = 0)
{
    ShiftListPrintOptions o;
    o.baseHour = baseHour;
    // The period runs 31 days from May 3 to June 2, which the page title repeats. The print time
    // is fixed as well, so that the stamp can be compared as text.
    o.from = kDay;
    o.to = kDay.addDays(30);
    o.printedAt = QDateTime(QDate(2026, 12, 17), QTime(9, 30));
    return o;
}

// A day that was not filled in yields an empty list, so a test sets up only the days it is about.
class FakeDays : public ShiftListDayData {
public:
    QList<ShiftListReservation> Reservations(const QDate& day) const override { return reservations.value(day); }
    QList<ShiftListDiaryEntry> DiaryEntries(const QDate& day) const override { return diary.value(day); }
    QHash<QDate, QList<ShiftListReservation>> reservations;
    QHash<QDate, QList<ShiftListDiaryEntry>> diary;
};

std::optional<QString> T(const char* text)
{
    // Null stands for a database NULL and differs from an empty string: the diary line prints a
    // dash for an empty start time but not for a missing one.
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

QList<PrintOp> Render(RecordingCanvas& c, ShiftListLayout layout, const QList<ShiftRow>& rows,
                      const ShiftListDayData& days, const ShiftListPrintOptions& o)
{
    // The document is ended before the operations are read. The canvas stays with the caller,
    // which can still ask it for pages and for the operations of one page.
    RenderShiftList(c, layout, rows, days, o);
    EXPECT_TRUE(c.EndDoc());
    return c.Ops();
}

// Text ops with this exact text.
QList<PrintOp> Texts(const QList<PrintOp>& ops, const QString& text)
{
    // The comparison is exact, so a search for a name finds the name column but not a bar label
    // such as the name followed by its times. Matches keep their drawing order.
    QList<PrintOp> found;
    for (const PrintOp& op : ops)
        if (op.kind == Kind::Text && op.text == text)
            found << op;
    return found;
}

QList<PrintOp> FilledBoxes(const QList<PrintOp>& ops)
{
    // Shift bars, carry-over bars and reservation bars are all filled boxes, so an index into this
    // list follows the order in which they were drawn.
    QList<PrintOp> found;
    for (const PrintOp& op : ops)
        if (op.kind == Kind::Box && op.filled)
            found << op;
    return found;
}

// Horizontal lines from x 7 (the day rules and the closing rule).
QList<double> DayRuleYs(const QList<PrintOp>& ops, int page = 0)
{
    QList<double> ys;
    // The bound on y leaves out the rule under the captions at 14, which also starts at x 7. Page
    // 0 stands for all pages.
    for (const PrintOp& op : ops)
        if (op.kind == Kind::Line && op.x1 == 7 && op.y1 == op.y2 && op.y1 > 14 && (page == 0 || op.page == page))
            ys << op.y1;
    return ys;
}

// ---- Arithmetic -------------------------------------------------------------

struct BarCase {
    const char* name;
    ShiftListLayout layout;
    int baseHour;
    const char* start;
    const char* end;
    // Offsets in mm from the start of the hour scale, not from the paper's edge. Portrait has its
    // scale at x 82, so an offset of 18 is printed at x 100.
    int startMm;
    int endMm;  // after the layout's right limit
};

class ShiftBarTable : public ::testing::TestWithParam<BarCase> {};

// An hour is 4.5 mm wide and positions are whole millimetres, with an exact half going to the even
// one. From base hour 5, 09:00 is 4 hours or 18 mm, and 18:00 is 13 hours or 58.5 mm, which
// becomes 58.
TEST_P(ShiftBarTable, BarLiesWhereTheLayoutPutsIt)
{
    const BarCase& c = GetParam();
    ListBar bar = ShiftListBar(QString::fromUtf8(c.start), QString::fromUtf8(c.end), c.baseHour);
    // The bar is worked out without regard to the layout and only its end is cut afterwards, so
    // the start is the same in all layouts.
    bar.end = ClipBarEnd(GeometryOf(c.layout), bar.end);
    EXPECT_EQ(bar.start, c.startMm);
    EXPECT_EQ(bar.end, c.endMm);
}

// An end that is not after the start belongs to the next day: 22:00 to 06:00 at base 5 is 17 to 25
// hours, so 76 to 112. A start marked with e is after midnight already, so e03:00 lies 22 hours
// past 5, at 99. Cutting begins a little beyond the value it cuts to: in the diary layout 135
// becomes 116, but 117 stays.
INSTANTIATE_TEST_SUITE_P(
    Bars, ShiftBarTable,
    ::testing::Values(
        BarCase{"Portrait_Base5_Day", ShiftListLayout::Portrait, 5, "09:00", "18:00", 18, 58},
        BarCase{"Portrait_Base5_Night", ShiftListLayout::Portrait, 5, "22:00", "06:00", 76, 112},
        BarCase{"Portrait_Base0_ClippedAt195", ShiftListLayout::Portrait, 0, "12:00", "08:00", 54, 113},
        BarCase{"Portrait_EqualTimesTenMinutes", ShiftListLayout::Portrait, 0, "00:00", "00:00", 0, 1},
        BarCase{"Portrait_MarkedStartClipped", ShiftListLayout::Portrait, 5, "e03:00", "09:00", 99, 113},
        BarCase{"Diary_Day", ShiftListLayout::PortraitWithDiary, 0, "08:00", "18:00", 36, 81},
        BarCase{"Diary_NightClippedAt148", ShiftListLayout::PortraitWithDiary, 0, "22:00", "06:00", 99, 116},
        BarCase{"Diary_MarkedNotCut", ShiftListLayout::PortraitWithDiary, 4, "e01:20", "06:00", 96, 117},
        BarCase{"LandscapeDiary_NightNotCut", ShiftListLayout::LandscapeWithDiary, 0, "22:00", "06:00", 99, 135},
        BarCase{"LandscapeDiary_ClippedAt223", ShiftListLayout::LandscapeWithDiary, 0, "12:00", "08:00", 54, 141},
        BarCase{"Hours_Day", ShiftListLayout::LandscapeHours, 0, "09:00", "17:00", 40, 76},
        BarCase{"Hours_Night", ShiftListLayout::LandscapeHours, 0, "22:00", "06:00", 99, 135},
        BarCase{"Hours_MarkedStart", ShiftListLayout::LandscapeHours, 5, "e02:00", "03:00", 94, 99},
        BarCase{"NoTimeCountsAsBaseHour", ShiftListLayout::Portrait, 5, "xx", "06:00", 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReservationCase {
    const char* name;
    int baseHour;
    const char* start;
    const char* end;
    // No value means that the reservation gets no bar at all, which is different from a bar of no
    // length.
    std::optional<ListBar> bar;
};

class ReservationBarTable : public ::testing::TestWithParam<ReservationCase> {};

TEST_P(ReservationBarTable, BarOfAReservation)
{
    const ReservationCase& c = GetParam();
    EXPECT_EQ(ReservationBar(T(c.start), T(c.end), c.baseHour), c.bar);
}

// Reservations use the shifts' scale but have rules of their own for missing ends. An end of 00:00
// counts as not given and makes two hours, so 18:00 gives 81 to 90. Equal times make one hour,
// where a shift would get ten minutes. With both times zero, empty or null there is no bar.
INSTANTIATE_TEST_SUITE_P(
    Reservations, ReservationBarTable,
    ::testing::Values(ReservationCase{"Evening", 0, "18:00", "20:00", ListBar{81, 90}},
                      ReservationCase{"PastMidnight", 0, "22:00", "02:00", ListBar{99, 117}},
                      ReservationCase{"MarkedStartBase6", 6, "e01:30", "03:00", ListBar{88, 94}},
                      ReservationCase{"NoEndTwoHours", 0, "18:00", "00:00", ListBar{81, 90}},
                      ReservationCase{"EqualTimesOneHour", 0, "09:00", "09:00", ListBar{40, 45}},
                      ReservationCase{"MarkedBase5", 5, "e01:00", "03:00", ListBar{90, 99}},
                      ReservationCase{"EndBeforeStart", 0, "23:00", "22:00", ListBar{104, 207}},
                      ReservationCase{"BothZeroNoBar", 0, "00:00", "00:00", std::nullopt},
                      ReservationCase{"EmptyTimesNoBar", 0, "", "", std::nullopt},
                      ReservationCase{"NullTimesNoBar", 5, nullptr, nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShiftListTexts, DateLineHourLabelsAndTitle)
{
    EXPECT_EQ(ListDateLine(kDay), u"05/03(金)"_s);
    EXPECT_EQ(ListDateLine(QDate(2024, 12, 15)), u"12/15(日)"_s);
    // Labels are three characters wide whatever the number, so they line up on the scale. The
    // count goes past midnight: 24 is still printed as 24, and 25 starts again at 1.
    EXPECT_EQ(ListHourLabel(0), u" 0 "_s);
    EXPECT_EQ(ListHourLabel(10), u" 10"_s);
    EXPECT_EQ(ListHourLabel(24), u" 24"_s);
    EXPECT_EQ(ListHourLabel(25), u" 1 "_s);
    EXPECT_EQ(ListHourLabel(42), u" 18"_s);

    ShiftListPrintOptions o = Options();
    o.from = QDate(2024, 3, 1);
    o.to = QDate(2024, 3, 1);
    o.dutyCaption = u"≪　すべての勤務担当　≫　"_s;
    // Outside per duty mode the duty caption is ignored even when it is filled in, and the title
    // begins with a wide space. In the mode the caption goes in front of the same text.
    EXPECT_EQ(ListTitle(o), u"　シフト勤務予定表　　　期間  2024/03/01 ～ 2024/03/01"_s);
    o.perDutyMode = true;
    EXPECT_EQ(ListTitle(o), u"≪　すべての勤務担当　≫　　シフト勤務予定表　　　期間  2024/03/01 ～ 2024/03/01"_s);
}

struct DiaryCase {
    const char* name;
    const char* start;
    const char* end;
    const char* content;
    const char* line;
};

class DiaryLineTable : public ::testing::TestWithParam<DiaryCase> {};

TEST_P(DiaryLineTable, LineOfAnEntry)
{
    const DiaryCase& c = GetParam();
    // The entry is built from three optional texts, so null and empty times can be told apart.
    EXPECT_EQ(DiaryLineText({T(c.start), T(c.end), T(c.content)}), QString::fromUtf8(c.line));
}

// A start time that is present, even as an empty string, brings the dash and the wide space with
// it. Without one the end is joined straight to the text, as in 17:00締切. The e marker is not
// printed.
INSTANTIATE_TEST_SUITE_P(
    Entries, DiaryLineTable,
    ::testing::Values(DiaryCase{"BothTimes", "09:00", "10:30", "会議", "09:00-10:30　会議"},
                      DiaryCase{"MarkedStart", "e01:30", "03:00", "棚卸", "01:30-03:00　棚卸"},
                      DiaryCase{"NoEnd", "09:00", nullptr, "朝礼", "09:00-　朝礼"},
                      DiaryCase{"EndOnly", nullptr, "17:00", "締切", "17:00締切"},
                      DiaryCase{"TextOnly", nullptr, nullptr, "定休日", "定休日"},
                      DiaryCase{"EmptyTimes", "", "", "点検", "-　点検"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Page headers ----------------------------------------------------------

struct HeaderCase {
    const char* name;
    ShiftListLayout layout;
    double right;
    double bottom;
    // The x positions of the full-height vertical rules, in drawing order; the comparison fails
    // when the same rules are drawn in another order.
    QList<double> rules;
    double firstLabel;
    // The labels are 4.5 mm apart. In Portrait the 25 labels starting at 80 end at 188, inside the
    // frame's right edge at 197.
    int labels;
    double stamp;
};

class HeaderTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTable, FrameRulesLabelsAndStamp)
{
    const HeaderCase& h = GetParam();
    RecordingCanvas c;
    // The header is drawn by itself here, without rows, so each line and label found belongs to
    // it.
    DrawShiftListHeader(c, GeometryOf(h.layout), Options(5));
    ASSERT_TRUE(c.EndDoc());
    QList<double> rules;
    bool captionRule = false;
    for (const PrintOp& op : c.Ops()) {
        // A rule counts only if it runs from the frame's top at 10 to the layout's bottom edge;
        // shorter vertical lines are passed over.
        if (op.kind == Kind::Line && op.x1 == op.x2 && op.y1 == 10 && op.y2 == h.bottom)
            rules << op.x1;
        captionRule |= op.kind == Kind::Line && op.x1 == 7 && op.x2 == h.right && op.y1 == 14 && op.y2 == 14;
    }
    EXPECT_EQ(rules, h.rules);
    EXPECT_TRUE(captionRule);
    // Hour labels from the base hour 5: " 5 " first, then on around midnight.
    const auto first = Texts(c.Ops(), u" 5 "_s);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first[0].x1, h.firstLabel);
    EXPECT_EQ(first[0].y1, 11);
    int labels = 0;
    // Captions can share the line at y 11 with the hour labels. The form of a label, three
    // characters with a leading space, and its place right of the first one keep the captions out
    // of the count.
    for (const PrintOp& op : c.Ops())
        labels += op.kind == Kind::Text && op.y1 == 11 && op.x1 >= h.firstLabel && op.x1 < h.right && op.text.size() == 3
                  && op.text.startsWith(u' ');
    EXPECT_EQ(labels, h.labels);
    EXPECT_EQ(Texts(c.Ops(), u"2026/12/17   09:30:00"_s)[0].x1, h.stamp);
    EXPECT_EQ(Texts(c.Ops(), u"　シフト勤務予定表　　　期間  2024/05/03 ～ 2024/06/02"_s)[0].y1, 3);
}

// The stamp stands further right in landscape, and the hour scale there has 31 labels where the
// upright pages have 25.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderTable,
    ::testing::Values(
        HeaderCase{"Portrait", ShiftListLayout::Portrait, 197, 275, {30, 50, 65, 80}, 80, 25, 155},
        HeaderCase{"PortraitWithDiary", ShiftListLayout::PortraitWithDiary, 197, 275, {30, 150}, 30, 25, 155},
        HeaderCase{"LandscapeWithDiary", ShiftListLayout::LandscapeWithDiary, 275, 200, {30, 50, 65, 80, 225}, 80, 31,
                   230},
        HeaderCase{"LandscapeHours", ShiftListLayout::LandscapeHours, 275, 200,
                   {30, 50, 65, 80, 90, 100, 110, 120, 130}, 130, 31, 230}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Portrait -------------------------------------------------------------

TEST(ShiftListPortrait, FirstRowHeaderDateLineAndBar)
{
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::Portrait, {Row(kDay, "山田", "09:00", "18:00")}, NoDayData(),
                            Options(5));
    ASSERT_EQ(c.Pages().size(), 1);
    EXPECT_EQ(c.Pages().first().orientation, QPageLayout::Portrait);
    const auto date = Texts(ops, u"05/03(金)"_s);
    ASSERT_EQ(date.size(), 1);
    EXPECT_EQ(date[0].x1, 10);
    // Rows are placed by a cursor that starts at 2 on each page and lies 15 mm above the page
    // position, so cursor 2 prints at y 17. The comments in the tests below count in cursor
    // values.
    EXPECT_EQ(date[0].y1, 17);
    ASSERT_EQ(Texts(ops, u"山田"_s).size(), 1);
    EXPECT_EQ(Texts(ops, u"山田"_s)[0].x1, 31);
    EXPECT_EQ(Texts(ops, u"09:00"_s)[0].x1, 52);
    EXPECT_EQ(Texts(ops, u"18:00"_s)[0].x1, 67);
    const auto bars = FilledBoxes(ops);
    ASSERT_EQ(bars.size(), 1);
    // The scale starts at 82, so the bar offsets 18 and 58 become 100 and 140. The bar is 3 mm
    // high in a row of 4, and its label starts 1 mm inside it.
    EXPECT_EQ(bars[0].x1, 100);
    EXPECT_EQ(bars[0].x2, 140);
    EXPECT_EQ(bars[0].y1, 17);
    EXPECT_EQ(bars[0].y2, 20);
    EXPECT_EQ(bars[0].fillColour, QColor(224, 224, 224));
    const auto label = Texts(ops, u"山田 09:00-18:00"_s);
    ASSERT_EQ(label.size(), 1);
    EXPECT_EQ(label[0].x1, 101);
    // No rule above the first day; the closing rule 2 mm below the line.
    EXPECT_EQ(DayRuleYs(ops), QList<double>{23});
    // The page title and the captions.
    EXPECT_EQ(Texts(ops, u"日付"_s)[0].x1, 10);
    EXPECT_EQ(Texts(ops, u"退勤時刻"_s)[0].x1, 66);
}

TEST(ShiftListPortrait, UndecidedShiftHasNoNameAndDarkBar)
{
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::Portrait, {Row(kDay, nullptr, "10:00", "15:00")}, NoDayData(),
                            Options());
    EXPECT_EQ(FilledBoxes(ops)[0].fillColour, QColor(96, 96, 96));
    // The label keeps the space that would separate name and times, so it begins with a blank when
    // there is no name.
    EXPECT_EQ(Texts(ops, u" 10:00-15:00"_s).size(), 1);
}

TEST(ShiftListPortrait, LateStartShowsNameOnly)
{
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::Portrait, {Row(kDay, "山田", "e03:00", "09:00")}, NoDayData(),
                            Options(5));
    // The start is 22 hours past the base hour, 99 mm, so x 181. The end would lie at 126 mm and
    // is cut to 113, so x 195. The 14 mm that remain hold the name without its times.
    EXPECT_EQ(FilledBoxes(ops)[0].x1, 181);
    EXPECT_EQ(FilledBoxes(ops)[0].x2, 195);
    EXPECT_EQ(Texts(ops, u"山田"_s).size(), 2);  // the name column and the bar
    EXPECT_EQ(Texts(ops, u"03:00"_s).size(), 1);  // the start column, without the marker
}

TEST(ShiftListPortrait, DutyIdStandsAtTheAxis)
{
    RecordingCanvas c;
    ShiftListPrintOptions o = Options(5);
    o.dutyIds = true;
    const auto ops = Render(c, ShiftListLayout::Portrait, {Row(kDay, "山田", "09:00", "18:00")}, NoDayData(), o);
    ASSERT_EQ(Texts(ops, u" 0 "_s).size(), 1);
    // The row's duty ID is 0 and is printed in the form of an hour label, which is why the search
    // text has a blank on both sides.
    EXPECT_EQ(Texts(ops, u" 0 "_s)[0].x1, 82);
}

TEST(ShiftListPortrait, DayChangeRuleAndDateLine)
{
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::Portrait,
                            {Row(kDay, "山田", "09:00", "18:00"), Row(kDay.addDays(1), "佐藤", "09:00", "18:00")},
                            NoDayData(), Options());
    // The first row ends at cursor 6. Two more give the rule at 8, y 23, and another two the new
    // day's line at 10, y 25. That row ends at 14, and the closing rule follows at 16, y 31.
    EXPECT_EQ(DayRuleYs(ops), (QList<double>{23, 31}));
    EXPECT_EQ(Texts(ops, u"05/04(土)"_s)[0].y1, 25);
    EXPECT_EQ(Texts(ops, u"佐藤"_s)[0].y1, 25);
}

TEST(ShiftListPortrait, RowPastTheLimitStartsAPageAndRepeatsTheDate)
{
    QList<ShiftRow> rows;
    for (int i = 0; i < 64; ++i)
        rows << Row(kDay, "山田", "09:00", "18:00");
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::Portrait, rows, NoDayData(), Options());
    // The break comes before the row that no longer fits is drawn, so it appears once, on the new
    // page, and the date is printed again above the continued day.
    ASSERT_EQ(c.Pages().size(), 2);
    // 63 lines fit (cursor 2 to 250); the 64th arrives at 254.
    EXPECT_EQ(FilledBoxes(c.OpsOnPage(1)).size(), 63);
    EXPECT_EQ(FilledBoxes(c.OpsOnPage(1)).last().y1, 265);
    const auto repeated = Texts(c.OpsOnPage(2), u"05/03(金)"_s);
    ASSERT_EQ(repeated.size(), 1);
    EXPECT_EQ(repeated[0].y1, 17);
    EXPECT_EQ(FilledBoxes(c.OpsOnPage(2)).first().y1, 17);
}

TEST(ShiftListPortrait, CarryOverBarAtTheHeadOfTheNextDay)
{
    const QList<ShiftRow> rows{Row(kDay, "山田", "e03:00", "09:00"), Row(kDay.addDays(1), "佐藤", "10:00", "11:00")};
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::Portrait, rows, NoDayData(), Options(5));
    const auto bars = FilledBoxes(ops);
    ASSERT_EQ(bars.size(), 3);
    // Day 2 opens at cursor 10 (y 25): the continuation bar, 2 + 2 mm, then the shift.
    EXPECT_EQ(bars[1].x1, 82);
    // The part from the base hour 5 to 09:00 is 4 hours or 18 mm, starting at the scale's
    // beginning. The bar is half as high as a normal one and its times stand to the right of it.
    EXPECT_EQ(bars[1].x2, 100);
    EXPECT_EQ(bars[1].y1, 25);
    EXPECT_EQ(bars[1].y2, 26.5);
    EXPECT_EQ(Texts(ops, u"03:00-09:00"_s)[0].x1, 101);
    EXPECT_EQ(bars[2].y1, 29);

    ShiftListPrintOptions perEmployee = Options(5);
    perEmployee.perEmployee = true;
    RecordingCanvas c2;
    // On a list for one employee the carried part is left out, so just the two shifts have bars.
    EXPECT_EQ(FilledBoxes(Render(c2, ShiftListLayout::Portrait, rows, NoDayData(), perEmployee)).size(), 2);

    // An end at the base hour is not carried over.
    RecordingCanvas c3;
    EXPECT_EQ(FilledBoxes(Render(c3, ShiftListLayout::Portrait,
                                 {Row(kDay, "山田", "e01:00", "05:00"), Row(kDay.addDays(1), "佐藤", "10:00", "11:00")},
                                 NoDayData(), Options(5)))
                  .size(),
              2);
}

TEST(ShiftListPortrait, GapDaysOnlyWithReservations)
{
    const QList<ShiftRow> rows{Row(kDay, "山田", "09:00", "18:00"), Row(kDay.addDays(3), "佐藤", "09:00", "18:00")};
    ShiftListPrintOptions o = Options();
    RecordingCanvas off;
    const auto withoutGaps = Render(off, ShiftListLayout::Portrait, rows, NoDayData(), o);
    // Days without shifts are skipped when nothing could be printed under them, so the list goes
    // straight from May 3 to May 6.
    EXPECT_TRUE(Texts(withoutGaps, u"05/04(土)"_s).isEmpty());
    o.reservations = true;
    RecordingCanvas on;
    const auto withGaps = Render(on, ShiftListLayout::Portrait, rows, NoDayData(), o);
    // Day 1 ends at 6; 5/4: rule 23, date 25, +3; 5/5: rule 30+... each gap 7 mm.
    EXPECT_EQ(Texts(withGaps, u"05/04(土)"_s)[0].y1, 25);
    EXPECT_EQ(Texts(withGaps, u"05/05(日)"_s)[0].y1, 32);
    EXPECT_EQ(Texts(withGaps, u"05/06(月)"_s)[0].y1, 39);
}

TEST(ShiftListPortrait, ReservationRowsStandardLayout)
{
    FakeDays days;
    // The second reservation has both times at 00:00, the form that counts as no time given.
    days.reservations[kDay] = {{T("18:00"), T("20:00"), u"小林"_s}, {T("00:00"), T("00:00"), u"加藤"_s}};
    ShiftListPrintOptions o = Options();
    o.reservations = true;
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::Portrait, {Row(kDay, "山田", "09:00", "18:00")}, days, o);
    // The shift line ends at 6; +2, dotted rule at y 23, +2, first row at y 25.
    bool dotted = false;
    for (const PrintOp& op : ops)
        if (op.kind == Kind::Line && op.lineStyle == LineStyle::Dot) {
            dotted = true;
            EXPECT_EQ(op.x1, 30);
            EXPECT_EQ(op.x2, 197);
            EXPECT_EQ(op.y1, 23);
        }
    EXPECT_TRUE(dotted);
    const auto first = Texts(ops, u"小林 18:00-20:00"_s);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].x1, 163);
    EXPECT_EQ(first[0].y1, 25);
    const auto bars = FilledBoxes(ops);
    ASSERT_EQ(bars.size(), 2);  // the shift and the one reservation with times
    EXPECT_EQ(bars[1].x1, 163);
    // The reservation's bar is a thin strip of half a millimetre under its text, with the text
    // starting at the same x as the bar. 18:00 is 81 mm, so both begin at 163.
    EXPECT_EQ(bars[1].x2, 172);
    EXPECT_EQ(bars[1].y1, 27.5);
    EXPECT_EQ(bars[1].y2, 28);
    EXPECT_EQ(bars[1].fillColour, QColor(96, 96, 96));
    // Without times: the name alone at the axis, no bar, still 3 mm.
    const auto second = Texts(ops, u"加藤"_s);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].x1, 82);
    EXPECT_EQ(second[0].y1, 28);
    // Two reservation rows of 3 mm take the cursor from 10 to 16, and the closing rule is 2 mm
    // below that, at 18 or y 33.
    EXPECT_EQ(DayRuleYs(ops).last(), 33);
}

TEST(ShiftListPortrait, ReservationRowsSimpleLayoutAreBarsOnly)
{
    FakeDays days;
    for (int i = 0; i < 5; ++i)
        days.reservations[kDay] << ShiftListReservation{T("10:00"), T("12:00"), u"予約"_s};
    ShiftListPrintOptions o = Options();
    o.reservations = true;
    // In the simple form there is no text and each reservation takes 2 mm instead of 3.
    o.standardReservations = false;
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::Portrait, {Row(kDay, "山田", "09:00", "18:00")}, days, o);
    EXPECT_TRUE(Texts(ops, u"予約 10:00-12:00"_s).isEmpty());
    const auto bars = FilledBoxes(ops);
    ASSERT_EQ(bars.size(), 6);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(bars[i].y1, 21 + 2 * (i - 1) + 2.5);
    // Without the dotted rule and its spacing, five steps of 2 mm follow the shift row directly: 6
    // + 10, then 2 for the closing rule and 15 for the page offset, so y 33.
    EXPECT_EQ(DayRuleYs(ops).last(), 6 + 10 + 2 + 15);
}

TEST(ShiftListPortrait, ReservationsPastThePageContinueWithTheDate)
{
    // Ninety rows of 3 mm are 270 mm, more than one page can take, so the break falls among the
    // reservations and not at a shift.
    FakeDays days;
    for (int i = 0; i < 90; ++i)
        days.reservations[kDay] << ShiftListReservation{T("10:00"), T("12:00"), u"予約"_s};
    ShiftListPrintOptions o = Options();
    o.reservations = true;
    RecordingCanvas c;
    Render(c, ShiftListLayout::Portrait, {Row(kDay, "山田", "09:00", "18:00")}, days, o);
    ASSERT_EQ(c.Pages().size(), 2);
    // The date is printed at the top although no shift follows, as the rest of the reservations
    // would otherwise have no day.
    const auto top = Texts(c.OpsOnPage(2), u"05/03(金)"_s);
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0].y1, 17);
    EXPECT_EQ(Texts(c.OpsOnPage(2), u"予約 10:00-12:00"_s).first().y1, 17);
}

// ---- Portrait with the diary column -----------------------------------------

TEST(ShiftListDiary, FirstDayEntriesBesideTheShift)
{
    FakeDays days;
    // The second entry has neither time, so its line is the text alone. Entries have a cursor of
    // their own and advance by 4 mm, starting level with the shift.
    days.diary[kDay] = {{T("09:00"), T("10:30"), T("会議")}, {std::nullopt, std::nullopt, T("定休日")}};
    RecordingCanvas c;
    const auto ops =
        Render(c, ShiftListLayout::PortraitWithDiary, {Row(kDay, "山田", "08:00", "18:00")}, days, Options());
    EXPECT_EQ(Texts(ops, u"05/03(金)"_s)[0].y1, 17);
    const auto first = Texts(ops, u"09:00-10:30　会議"_s);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].x1, 151);
    EXPECT_EQ(first[0].y1, 17);
    EXPECT_EQ(Texts(ops, u"定休日"_s)[0].y1, 21);
    const auto bar = FilledBoxes(ops)[0];
    // With no columns for name and times, the scale starts at x 32 here, so the offsets 36 and 81
    // become 68 and 113.
    EXPECT_EQ(bar.x1, 68);
    EXPECT_EQ(bar.x2, 113);
    EXPECT_EQ(Texts(ops, u"山田 08:00-18:00"_s)[0].x1, 69);
    // No name column in this layout.
    EXPECT_EQ(Texts(ops, u"山田"_s).size(), 0);
    // The list ends below the longer column: 6 + 2 < 10 → 10, rule at 25.
    EXPECT_EQ(DayRuleYs(ops).last(), 25);
}

TEST(ShiftListDiary, NextDayStartsBelowTheLongerColumn)
{
    FakeDays days;
    for (int i = 0; i < 5; ++i)
        days.diary[kDay] << ShiftListDiaryEntry{T("09:00"), T("10:00"), T("予定")};
    const QList<ShiftRow> rows{Row(kDay, "山田", "09:00", "18:00"), Row(kDay, "佐藤", "09:00", "18:00"),
                               Row(kDay.addDays(1), "山田", "09:00", "18:00")};
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::PortraitWithDiary, rows, days, Options());
    // Shifts at 2 and 6 (cursor 10), entries 2..18 (cursor 22): joined 22,
    // +2 → rule at y 39, +2 → date line at y 41.
    EXPECT_EQ(DayRuleYs(ops).first(), 39);
    EXPECT_EQ(Texts(ops, u"05/04(土)"_s)[0].y1, 41);
}

TEST(ShiftListDiary, TimesShownOnlyLeftOf124)
{
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::PortraitWithDiary,
                            {Row(kDay, "山田", "20:10", "22:00"), Row(kDay, "佐藤", "20:30", "22:00")}, NoDayData(),
                            Options());
    EXPECT_EQ(Texts(ops, u"山田 20:10-22:00"_s).size(), 1);
    // 20:10 falls at 91 mm, so x 123, and keeps its times. 20:30 falls at 92 mm, so x 124, the
    // first position where the name stands alone.
    EXPECT_EQ(Texts(ops, u"佐藤"_s).size(), 1);
}

TEST(ShiftListDiary, GapDaysPrintWithoutReservations)
{
    FakeDays days;
    days.diary[kDay.addDays(1)] = {{T("10:00"), T("11:00"), T("点検")}};
    const QList<ShiftRow> rows{Row(kDay, "山田", "09:00", "18:00"), Row(kDay.addDays(2), "佐藤", "09:00", "18:00")};
    RecordingCanvas c;
    // The reservation option is off here. This layout still prints the day between the shifts,
    // because a diary entry may belong to a day on which nobody works.
    const auto ops = Render(c, ShiftListLayout::PortraitWithDiary, rows, days, Options());
    const auto gap = Texts(ops, u"05/04(土)"_s);
    ASSERT_EQ(gap.size(), 1);
    EXPECT_EQ(Texts(ops, u"10:00-11:00　点検"_s)[0].y1, gap[0].y1);
}

TEST(ShiftListDiary, NewDayEntriesPastThePageRepeatAtTheTop)
{
    // Day 1 fills the page to cursor 230 with shifts; day 2 has 8 entries.
    QList<ShiftRow> rows;
    for (int i = 0; i < 57; ++i)
        rows << Row(kDay, "山田", "09:00", "18:00");  // cursor 2..226, then 230
    rows << Row(kDay.addDays(1), "佐藤", "09:00", "18:00");
    FakeDays days;
    for (int i = 0; i < 8; ++i)
        days.diary[kDay.addDays(1)] << ShiftListDiaryEntry{std::nullopt, std::nullopt, u"予定%1"_s.arg(i + 1)};
    RecordingCanvas c;
    Render(c, ShiftListLayout::PortraitWithDiary, rows, days, Options());
    ASSERT_EQ(c.Pages().size(), 2);
    // 230 + 2 = 232: rule at 247, date line at 234 (y 249); entries at 234..254:
    // 234, 238, 242, 246, 250 print, 254 > 251 ends the page.
    EXPECT_EQ(Texts(c.OpsOnPage(1), u"予定5"_s).size(), 1);
    EXPECT_TRUE(Texts(c.OpsOnPage(1), u"予定6"_s).isEmpty());
    // The new day is started over as a whole: the date and the entries from the first one are
    // printed again on page 2, even though five of them are already on page 1. The shift stands
    // beside them at the top.
    EXPECT_EQ(Texts(c.OpsOnPage(2), u"05/04(土)"_s)[0].y1, 17);
    EXPECT_EQ(Texts(c.OpsOnPage(2), u"予定1"_s)[0].y1, 17);
    EXPECT_EQ(Texts(c.OpsOnPage(2), u"予定8"_s)[0].y1, 45);
    EXPECT_EQ(FilledBoxes(c.OpsOnPage(2)).first().y1, 17);
}

TEST(ShiftListDiary, DayWithMoreEntriesThanAPageGoesOnToTheNextPage)
{
    FakeDays days;
    for (int i = 0; i < 70; ++i)
        days.diary[kDay] << ShiftListDiaryEntry{std::nullopt, std::nullopt, u"予定%1"_s.arg(i + 1)};
    RecordingCanvas c;
    Render(c, ShiftListLayout::PortraitWithDiary, {Row(kDay, "山田", "09:00", "18:00")}, days, Options());
    ASSERT_EQ(c.Pages().size(), 2);
    // No operation may begin below the frame's bottom edge at 275. This catches entries that run
    // off the page without a break.
    for (const PrintOp& op : c.Ops())
        EXPECT_LE(op.y1, 275) << op.text.toStdString();
    // Entries at 2..250 (63 of them) on the first page, the rest from y 17.
    EXPECT_EQ(Texts(c.OpsOnPage(1), u"予定63"_s)[0].y1, 265);
    // A day too long for any page cannot be started over like the one in the test before, so the
    // entries go on at number 64 under a repeated date.
    EXPECT_EQ(Texts(c.OpsOnPage(2), u"予定64"_s)[0].y1, 17);
    EXPECT_EQ(Texts(c.OpsOnPage(2), u"05/03(金)"_s)[0].y1, 17);
}

// ---- Landscape with the diary column -----------------------------------------

TEST(ShiftListLandscapeDiary, ColumnsBarAndDiary)
{
    FakeDays days;
    days.diary[kDay] = {{T("09:00"), T("10:00"), T("会議")}};
    RecordingCanvas c;
    const auto ops =
        Render(c, ShiftListLayout::LandscapeWithDiary, {Row(kDay, "山田", "22:00", "06:00")}, days, Options());
    EXPECT_EQ(c.Pages().first().orientation, QPageLayout::Landscape);
    EXPECT_EQ(Texts(ops, u"山田"_s)[0].x1, 31);
    EXPECT_EQ(Texts(ops, u"22:00"_s)[0].x1, 52);
    // The bar crosses midnight but is not cut, as the scale is wide enough: 82 + 99 is 181 and 82
    // + 135 is 217.
    EXPECT_EQ(FilledBoxes(ops)[0].x1, 181);
    EXPECT_EQ(FilledBoxes(ops)[0].x2, 217);
    EXPECT_EQ(Texts(ops, u"山田 22:00-06:00"_s).size(), 1);
    EXPECT_EQ(Texts(ops, u"09:00-10:00　会議"_s)[0].x1, 227);
    bool wideRule = false;
    for (const PrintOp& op : ops)
        wideRule |= op.kind == Kind::Line && op.x1 == 7 && op.x2 == 275 && op.y1 == 23;
    EXPECT_TRUE(wideRule);
}

TEST(ShiftListLandscapeDiary, RowAt176StaysAndAt177Breaks)
{
    QList<ShiftRow> rows;
    for (int i = 0; i < 45; ++i)
        rows << Row(kDay, "山田", "09:00", "18:00");  // cursor 2..174, then 178
    RecordingCanvas c;
    Render(c, ShiftListLayout::LandscapeWithDiary, rows, NoDayData(), Options());
    ASSERT_EQ(c.Pages().size(), 2);
    // Rows are 4 mm apart, so the 44th stands at 174 and the 45th would stand at 178. The page
    // limit lies between the two.
    EXPECT_EQ(FilledBoxes(c.OpsOnPage(1)).size(), 44);
    EXPECT_EQ(Texts(c.OpsOnPage(2), u"05/03(金)"_s)[0].y1, 17);
}

// ---- Landscape with the hour columns ----------------------------------------

TEST(ShiftListHours, HourColumnsAndBar)
{
    ShiftRow r = Row(kDay, "山田", "09:00", "17:00");
    r.breakMinutes = 60;
    r.workedHours = 7;
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::LandscapeHours, {r}, NoDayData(), Options());
    // The times stand 2 mm further right than in Portrait, and the scale starts at x 132 to leave
    // room for the hour columns.
    EXPECT_EQ(Texts(ops, u"09:00"_s)[0].x1, 54);
    EXPECT_EQ(Texts(ops, u"17:00"_s)[0].x1, 69);
    const auto breakText = Texts(ops, u"60"_s);
    ASSERT_EQ(breakText.size(), 1);
    // Right alignment derives the left edge from the measured text width, so the right edge is
    // compared with a tolerance.
    EXPECT_NEAR(breakText[0].x2, 89, 1e-9);  // right-aligned to 89
    const auto worked = Texts(ops, u"7.00"_s);
    ASSERT_EQ(worked.size(), 1);
    EXPECT_NEAR(worked[0].x2, 99, 1e-9);
    EXPECT_TRUE(Texts(ops, u"0.00"_s).isEmpty());  // zero overtime, early, late stay blank
    EXPECT_EQ(FilledBoxes(ops)[0].x1, 172);
    EXPECT_EQ(FilledBoxes(ops)[0].x2, 208);
    EXPECT_EQ(Texts(ops, u"山田 09:00-17:00"_s)[0].x1, 174);
    EXPECT_EQ(Texts(ops, u"休憩"_s)[0].x1, 81);
}

TEST(ShiftListHours, NewDayAt172GetsARuleAt173Breaks)
{
    // A day of 43 lines ends at cursor 174; the next day then breaks.
    QList<ShiftRow> rows;
    for (int i = 0; i < 43; ++i)
        rows << Row(kDay, "山田", "09:00", "18:00");
    rows << Row(kDay.addDays(1), "佐藤", "09:00", "18:00");
    RecordingCanvas c;
    Render(c, ShiftListLayout::LandscapeHours, rows, NoDayData(), Options());
    ASSERT_EQ(c.Pages().size(), 2);
    EXPECT_EQ(Texts(c.OpsOnPage(2), u"05/04(土)"_s)[0].y1, 17);
    // The page is changed before the day rule is drawn, so page 1 ends without one and the new day
    // starts at the top of page 2 like a first day.
    EXPECT_TRUE(DayRuleYs(c.Ops(), 1).isEmpty());
}

TEST(ShiftListHours, ReservationRowsOnTheHourScale)
{
    FakeDays days;
    days.reservations[kDay] = {{T("10:00"), T("12:00"), u"小林"_s}};
    ShiftListPrintOptions o = Options();
    o.reservations = true;
    RecordingCanvas c;
    const auto ops = Render(c, ShiftListLayout::LandscapeHours, {Row(kDay, "山田", "09:00", "17:00")}, days, o);
    // On this layout's scale 10:00 is 45 mm from x 132, so 177, and 12:00 is 54 mm, so 186. The
    // box at index 1 is the reservation, since the shift's bar is drawn first.
    EXPECT_EQ(Texts(ops, u"小林 10:00-12:00"_s)[0].x1, 177);
    EXPECT_EQ(FilledBoxes(ops)[1].x1, 177);
    EXPECT_EQ(FilledBoxes(ops)[1].x2, 186);
}

// ---- Copies ------------------------------------------------------------------

TEST(ShiftListCopies, EachCopyOnItsOwnPageWithoutATrailingBlank)
{
    RecordingCanvas c;
    const QList<ShiftRow> rows{Row(kDay, "山田", "09:00", "18:00")};
    for (int copy = 0; copy < 3; ++copy) {
        RenderShiftList(c, ShiftListLayout::Portrait, rows, NoDayData(), Options());
        // Each copy ends with a page change, the last one too. The page opened then receives
        // nothing and must not be counted or printed, so three copies remain three pages.
        c.NewPage();
    }
    ASSERT_TRUE(c.EndDoc());
    EXPECT_EQ(c.PagesPrinted(), 3);
    EXPECT_EQ(Texts(c.OpsOnPage(3), u"05/03(金)"_s).size(), 1);
}

}  // namespace
}  // namespace divez
