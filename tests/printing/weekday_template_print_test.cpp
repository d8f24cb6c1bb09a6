// The weekday template print-outs on the recording canvas: where bars,
// rules and texts land (mm), how pages break, and a PDF of the sample.
#include "printing/weekday_template_print.h"

#include "data/stored_date.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using Kind = PrintOp::Kind;

ShiftRow Row(int weekday, const char* name, const char* start, const char* end)
{
    ShiftRow r;
    r.date = WeekdayKeyDate(weekday);
    if (name)
        r.name = QString::fromUtf8(name);
    r.start = QString::fromUtf8(start);
    r.end = QString::fromUtf8(end);
    r.dutyId = 0;
    return r;
}

// The base hour is where the time scale begins, so it shifts each bar; 0 starts the scale at
// midnight. The print time is fixed so that the recorded texts do not depend on the clock.
TemplatePrintOptions Options(int baseHour = 0)
{
    TemplatePrintOptions o;
    o.baseHour = baseHour;
    o.printedAt = QDateTime(QDate(2026, 12, 17), QTime(9, 30));
    return o;
}

// The filled bar boxes of a page, in drawing order.
QList<PrintOp> Bars(const RecordingCanvas& c, int page = 0)
{
    QList<PrintOp> bars;
    for (const PrintOp& op : c.Ops()) {
        // Page 0 stands for all pages, since the canvas numbers its pages from 1. Counting filled
        // boxes as bars works only while frames and headings are drawn without a fill.
        if (op.kind == Kind::Box && op.filled && (page == 0 || op.page == page))
            bars << op;
    }
    return bars;
}

// Picks out a column by the left edge of its texts, in drawing order. With one text per row, the y
// values of the result are the row tops. Headings at the same x are found too, so such a column
// counts one more per page.
QList<PrintOp> TextsAt(const RecordingCanvas& c, double x, int page = 0)
{
    QList<PrintOp> texts;
    for (const PrintOp& op : c.Ops()) {
        if (op.kind == Kind::Text && std::abs(op.x1 - x) < 1e-6 && (page == 0 || op.page == page))
            texts << op;
    }
    return texts;
}

// Finds the first text that matches in full, spaces included, or null if there is none. The
// pointer leads into the canvas's list of operations, so use it only while the canvas lives and
// nothing more is printed on it.
const PrintOp* TextNamed(const RecordingCanvas& c, const QString& text)
{
    for (const PrintOp& op : c.Ops()) {
        if (op.kind == Kind::Text && op.text == text)
            return &op;
    }
    return nullptr;
}

// Horizontal rules across the whole frame below the heading.
QList<double> RulesY(const RecordingCanvas& c, double right)
{
    QList<double> ys;
    for (const PrintOp& op : c.Ops()) {
        // The frame's left edge stands at x 7, and its right edge tells the layouts apart: 197 in
        // portrait, 275 in landscape. Exact comparison is enough because these are whole
        // millimetres. A rule that stops short of either edge is not counted.
        if (op.kind == Kind::Line && op.y1 == op.y2 && op.x1 == 7 && op.x2 == right && op.y1 > 14)
            ys << op.y1;
    }
    return ys;
}

// ------------------------------------------------------------ bar geometry

struct BarCase {
    const char* label;
    const char* start;
    const char* end;
    int baseHour;
    // Both ends are measured from the start of the time scale, not from the page edge, and are not
    // yet cut at the frame.
    int startMm;
    int endMm;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BarCase;
// failures then show the label instead of raw bytes.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.label; }

class TemplatePrintBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(TemplatePrintBarTest, Millimetres)
{
    const BarCase c = GetParam();
    const PrintBar bar = TemplatePrintBar(QString::fromUtf8(c.start), QString::fromUtf8(c.end), c.baseHour);
    EXPECT_EQ(bar.startMm, c.startMm);
    EXPECT_EQ(bar.endMm, c.endMm);
}

// An hour is 4.5 mm, and halves round to the even millimetre: 09:00 is 40.5 and gives 40, 17:00 is
// 76.5 and gives 76. An end that is not after the start moves to the next day, so 06:00 after
// 22:00 is 30 hours, 135 mm. With base 5, "e02:00" is 21 hours in, 94.5 and so 94; an unmarked
// 03:00 also counts as the next day, 22 hours or 99 mm. Equal start and end count as ten minutes:
// 10:00 to 10:10 runs from 22.5 to 23.25, giving 22 and 23.
const BarCase kBarCases[] = {
    {"DayHalvesToEven", "09:00", "17:00", 0, 40, 76},
    {"Overnight", "22:00", "06:00", 0, 99, 135},
    {"BlankGetsTenMinutes", "00:00", "00:00", 0, 0, 1},
    {"MarkedStartAfterBase", "e02:00", "07:00", 5, 94, 117},
    {"MarkedStartLandscape", "e01:30", "07:00", 5, 92, 117},
    {"UnmarkedEarlyStartNextDay", "03:00", "07:00", 5, 99, 117},
    {"EndEqualsStart", "10:00", "10:00", 5, 22, 23},
    {"UnreadableStartAtOrigin", "ab", "04:00", 0, 0, 18},
};

// The label becomes part of the test name, so each one must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, TemplatePrintBarTest, ::testing::ValuesIn(kBarCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(TemplatePrintTexts, HoursMinutesAndTimes)
{
    EXPECT_EQ(PrintedHours(8), u"8.00"_s);
    EXPECT_EQ(PrintedHours(7.5), u"7.50"_s);
    EXPECT_EQ(PrintedMinutes(0), u"0"_s);
    EXPECT_EQ(PrintedTime(u"e01:30"_s), u"01:30"_s);
    EXPECT_EQ(PrintedTime(u"09:00"_s), u"09:00"_s);
    // Only the key dates that stand for weekdays have a name here; an ordinary calendar date gives
    // an empty text, although it also falls on some weekday.
    EXPECT_EQ(TemplateWeekdayName(WeekdayKeyDate(7)), u"日曜日"_s);
    EXPECT_TRUE(TemplateWeekdayName(QDate(2026, 1, 1)).isEmpty());
}

// ---------------------------------------------------------- portrait, one day

TEST(DayTemplatePortrait, NamedRowBarAndLabel)
{
    RecordingCanvas c;
    ASSERT_TRUE(PrintDayTemplatePortrait(c, {Row(1, "山田", "09:00", "17:00")}, Options()).ok);
    const QList<PrintOp> bars = Bars(c);
    ASSERT_EQ(bars.size(), 1);
    // The portrait time scale begins at x 82, so the bar runs from 82 + 40 to 82 + 76.
    EXPECT_DOUBLE_EQ(bars[0].x1, 122);
    EXPECT_DOUBLE_EQ(bars[0].x2, 158);
    EXPECT_DOUBLE_EQ(bars[0].y1, 17);
    EXPECT_DOUBLE_EQ(bars[0].y2, 20);
    EXPECT_EQ(bars[0].fillColour, QColor(224, 224, 224));
    const PrintOp* label = TextNamed(c, u"山田 09:00-17:00"_s);
    ASSERT_NE(label, nullptr);
    // The label starts 1 mm inside the bar's left edge, on the row's own y.
    EXPECT_DOUBLE_EQ(label->x1, 123);
    EXPECT_DOUBLE_EQ(label->y1, 17);
    EXPECT_NE(TextNamed(c, u"月曜日"_s), nullptr);
    EXPECT_NE(TextNamed(c, u"　曜日別シフト勤務予定表  "_s), nullptr);
    ASSERT_EQ(c.Pages().size(), 1);
    EXPECT_EQ(c.Pages()[0].orientation, QPageLayout::Portrait);
}

TEST(DayTemplatePortrait, OvernightIsCutAndLabelledWithTheNameOnly)
{
    RecordingCanvas c;
    ASSERT_TRUE(PrintDayTemplatePortrait(c, {Row(1, "山田", "22:00", "06:00")}, Options()).ok);
    const QList<PrintOp> bars = Bars(c);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_DOUBLE_EQ(bars[0].x1, 181);
    // Uncut, the bar would end at 82 + 135 = 217; the portrait scale stops at x 195. Only 14 mm
    // are left for the label, which here drops the times.
    EXPECT_DOUBLE_EQ(bars[0].x2, 195);
    EXPECT_NE(TextNamed(c, u"山田"_s), nullptr);
}

TEST(DayTemplatePortrait, BlankUndecidedRowIsDarkAndOneMillimetre)
{
    RecordingCanvas c;
    ASSERT_TRUE(PrintDayTemplatePortrait(c, {Row(1, nullptr, "00:00", "00:00")}, Options()).ok);
    const QList<PrintOp> bars = Bars(c);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_DOUBLE_EQ(bars[0].x1, 82);
    EXPECT_DOUBLE_EQ(bars[0].x2, 83);
    EXPECT_EQ(bars[0].fillColour, QColor(96, 96, 96));
    // The label keeps the space between name and times even when the name is empty.
    EXPECT_NE(TextNamed(c, u" 00:00-00:00"_s), nullptr);
}

TEST(DayTemplatePortrait, MarkedStartPrintsWithoutMarker)
{
    RecordingCanvas c;
    ASSERT_TRUE(PrintDayTemplatePortrait(c, {Row(1, "山田", "e02:00", "07:00")}, Options(5)).ok);
    const QList<PrintOp> bars = Bars(c);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_DOUBLE_EQ(bars[0].x1, 176);
    // The start is 82 + 94; the end would be 82 + 117 = 199 and is cut to 195.
    EXPECT_DOUBLE_EQ(bars[0].x2, 195);
    ASSERT_EQ(TextsAt(c, 52).size(), 1);
    EXPECT_EQ(TextsAt(c, 52)[0].text, u"02:00"_s);
}

TEST(DayTemplatePortrait, SixtyFourRowsBreakAfterSixtyThree)
{
    QList<ShiftRow> rows;
    for (int i = 0; i < 64; ++i)
        rows << Row(3, "山田", "09:00", "17:00");
    RecordingCanvas c;
    ASSERT_TRUE(PrintDayTemplatePortrait(c, rows, Options()).ok);
    ASSERT_EQ(c.Pages().size(), 2);
    EXPECT_EQ(Bars(c, 1).size(), 63);
    EXPECT_EQ(Bars(c, 2).size(), 1);
    // Rows stand 4 mm apart from y 17, so the 63rd is at 17 + 62 * 4 = 265.
    EXPECT_DOUBLE_EQ(Bars(c, 1).last().y1, 265);
    EXPECT_DOUBLE_EQ(Bars(c, 2).first().y1, 17);
    // The second page repeats the frame, the heading and the weekday name.
    int arcsOnPage2 = 0;
    for (const PrintOp& op : c.OpsOnPage(2))
        arcsOnPage2 += op.kind == Kind::Arc;
    EXPECT_EQ(arcsOnPage2, 4);
    EXPECT_EQ(TextsAt(c, 10, 2).size(), 2);  // "日付" heading and "水曜日"
}

TEST(DayTemplatePortrait, PerDutyModeShowsCaptionAndDuty)
{
    TemplatePrintOptions o = Options();
    o.perDutyMode = true;
    o.dutyCaption = u"≪　ホール　≫"_s;
    ShiftRow r = Row(1, "山田", "09:00", "17:00");
    r.dutyId = 2;
    RecordingCanvas c;
    ASSERT_TRUE(PrintDayTemplatePortrait(c, {r}, o).ok);
    EXPECT_NE(TextNamed(c, u"≪　ホール　≫　曜日別シフト勤務予定表 "_s), nullptr);
    // In per-duty mode the duty number is printed at x 82, the left edge of the time scale. The
    // 09:00 bar begins only at 122, so its label does not count in this column.
    ASSERT_EQ(TextsAt(c, 82).size(), 1);
    EXPECT_EQ(TextsAt(c, 82)[0].text, u"2"_s);
}

// --------------------------------------------------------- portrait, all days

TEST(WeekTemplatePortrait, WeekdaysSetOffByRules)
{
    const QList<ShiftRow> week = {Row(1, "a", "09:00", "17:00"), Row(1, "b", "10:00", "17:00"),
                                  Row(1, "c", "11:00", "17:00"), Row(2, "d", "09:00", "17:00"),
                                  Row(2, "e", "10:00", "17:00")};
    RecordingCanvas c;
    ASSERT_TRUE(PrintWeekTemplatePortrait(c, {}, week, Options()).ok);
    QList<double> rowTops;
    for (const PrintOp& op : TextsAt(c, 52))
        rowTops << op.y1;
    // Within a weekday the step is 4 mm. A change of weekday takes 8 mm, from 25 to 33, with the
    // rule 6 mm below the last row, at 31. The closing rule follows the same distance, 37 + 6 =
    // 43.
    EXPECT_EQ(rowTops, (QList<double>{17, 21, 25, 33, 37}));
    EXPECT_EQ(RulesY(c, 197), (QList<double>{31, 43}));
    const PrintOp* tuesday = TextNamed(c, u"火曜日"_s);
    ASSERT_NE(tuesday, nullptr);
    EXPECT_DOUBLE_EQ(tuesday->y1, 33);
}

TEST(WeekTemplatePortrait, AfterMidnightShiftCarriesIntoTheNextWeekday)
{
    const QList<ShiftRow> week = {Row(1, "山田", "e01:00", "07:00"), Row(2, "佐藤", "09:00", "17:00")};
    RecordingCanvas c;
    ASSERT_TRUE(PrintWeekTemplatePortrait(c, {}, week, Options(5)).ok);
    const QList<PrintOp> bars = Bars(c);
    // Monday's bar, the carry-over and Tuesday's own bar, in that order.
    ASSERT_EQ(bars.size(), 3);
    // 01:00 after midnight is 20 hours past the base hour: 90 mm, so 82 + 90.
    EXPECT_DOUBLE_EQ(bars[0].x1, 172);
    EXPECT_DOUBLE_EQ(bars[0].x2, 195);
    // The carry-over bar at the head of Tuesday: 1.5 mm high, to 07:00.
    EXPECT_DOUBLE_EQ(bars[1].x1, 82);
    // Only the part after the base hour carries over: 05:00 to 07:00 is 120 minutes, 9 mm from x
    // 82.
    EXPECT_DOUBLE_EQ(bars[1].x2, 91);
    EXPECT_DOUBLE_EQ(bars[1].y2 - bars[1].y1, 1.5);
    EXPECT_EQ(bars[1].fillColour, QColor(224, 224, 224));
    const PrintOp* label = TextNamed(c, u"01:00-07:00"_s);
    ASSERT_NE(label, nullptr);
    // The carry-over label stands 1 mm to the right of its bar, not inside it, and gives the
    // shift's full times without the name.
    EXPECT_DOUBLE_EQ(label->x1, 92);
    EXPECT_GT(bars[2].y1, bars[1].y1);
}

TEST(WeekTemplatePortrait, SundayHeadsTheFirstWeekday)
{
    RecordingCanvas c;
    // The first list holds the Sunday before the printed week. Its rows are not printed
    // themselves; they only supply the carry-over for the first weekday.
    ASSERT_TRUE(PrintWeekTemplatePortrait(c, {Row(7, "山田", "e02:00", "06:00")},
                                          {Row(1, "佐藤", "09:00", "17:00")}, Options(5))
                    .ok);
    const QList<PrintOp> bars = Bars(c);
    ASSERT_EQ(bars.size(), 2);
    EXPECT_DOUBLE_EQ(bars[0].x2 - bars[0].x1, 4);  // 60 minutes: 4.5 to even
    EXPECT_DOUBLE_EQ(bars[0].y1, 17);
    // The carry-over takes up a full 4 mm row, although its bar is lower than that, and so pushes
    // Monday's first row from 17 to 21.
    EXPECT_DOUBLE_EQ(bars[1].y1, 21);
}

TEST(WeekTemplatePortrait, EndAtTheBaseHourCarriesNothing)
{
    RecordingCanvas c;
    // One shift ends exactly at the base hour and the other before it, so neither reaches into
    // Monday's scale and the only bar is Monday's own.
    ASSERT_TRUE(PrintWeekTemplatePortrait(c, {Row(7, "a", "e02:00", "05:00"), Row(7, "b", "e01:00", "04:30")},
                                          {Row(1, "佐藤", "09:00", "17:00")}, Options(5))
                    .ok);
    EXPECT_EQ(Bars(c).size(), 1);
}

TEST(WeekTemplatePortrait, NoRowsPrintNothing)
{
    RecordingCanvas c;
    // A carry-over alone does not start a page: with an empty week the print succeeds without
    // drawing anything, even though Sunday's shift runs past the base hour.
    ASSERT_TRUE(PrintWeekTemplatePortrait(c, {Row(7, "a", "e02:00", "06:00")}, {}, Options(5)).ok);
    EXPECT_TRUE(c.Ops().isEmpty());
    EXPECT_TRUE(c.Pages().isEmpty());
}

// ----------------------------------------------------------------- landscape

TEST(TemplateLandscape, RowCellsAndBar)
{
    ShiftRow r = Row(1, "山田", "e01:30", "07:00");
    r.breakMinutes = 0;
    r.workedHours = 5.5;
    r.nightHours = 3.5;
    RecordingCanvas c;
    ASSERT_TRUE(PrintDayTemplateLandscape(c, {r}, Options(5)).ok);
    ASSERT_EQ(c.Pages().size(), 1);
    EXPECT_EQ(c.Pages()[0].orientation, QPageLayout::Landscape);
    const QList<PrintOp> bars = Bars(c);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_DOUBLE_EQ(bars[0].x1, 224);  // 01:30 after midnight, 92 mm from the origin
    // The landscape scale begins at x 132, and 07:00 the next day is 26 hours past the base hour:
    // 132 + 117.
    EXPECT_DOUBLE_EQ(bars[0].x2, 249);
    EXPECT_DOUBLE_EQ(bars[0].y1, 19);   // the first row of a page stands at y 4
    EXPECT_NE(TextNamed(c, u"山田 01:30-07:00"_s), nullptr);
    EXPECT_NE(TextNamed(c, u"0"_s), nullptr);      // the break, always
    EXPECT_NE(TextNamed(c, u"5.50"_s), nullptr);   // worked hours
    EXPECT_NE(TextNamed(c, u"3.50"_s), nullptr);   // night hours
    EXPECT_EQ(TextNamed(c, u"0.00"_s), nullptr);   // zero overtime and early stay empty
    const PrintOp* scale = TextNamed(c, u"  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24  1  2  3  4"
                                        u"  5  6  7  8  9 10 11"_s);
    ASSERT_NE(scale, nullptr);
    EXPECT_DOUBLE_EQ(scale->x1, 130);
}

TEST(TemplateLandscape, BarPastTheFrameEndsAt273)
{
    RecordingCanvas c;
    ASSERT_TRUE(PrintDayTemplateLandscape(c, {Row(1, "山田", "22:00", "10:00")}, Options(0)).ok);
    const QList<PrintOp> bars = Bars(c);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_DOUBLE_EQ(bars[0].x1, 231);
    // 10:00 the next day is 34 hours, 153 mm, which would end at 285; the start at 132 + 99 is not
    // affected by the cut.
    EXPECT_DOUBLE_EQ(bars[0].x2, 273);
}

TEST(TemplateLandscape, FortyFifthRowStartsANewPage)
{
    QList<ShiftRow> rows;
    for (int i = 0; i < 45; ++i)
        rows << Row(4, "山田", "09:00", "17:00");
    RecordingCanvas c;
    ASSERT_TRUE(PrintDayTemplateLandscape(c, rows, Options()).ok);
    ASSERT_EQ(c.Pages().size(), 2);
    EXPECT_EQ(Bars(c, 1).size(), 44);
    EXPECT_EQ(Bars(c, 2).size(), 1);
    EXPECT_EQ(TextsAt(c, 10, 2).size(), 2);  // "曜日" heading and "木曜日" again
}

TEST(TemplateLandscape, WeekRulesBeforeEachNewWeekday)
{
    const QList<ShiftRow> week = {Row(1, "a", "09:00", "17:00"), Row(2, "b", "09:00", "17:00")};
    RecordingCanvas c;
    ASSERT_TRUE(PrintWeekTemplateLandscape(c, week, Options()).ok);
    // Monday at y 4 (text 19); rule 6 mm below, Tuesday 8 mm below; closing rule.
    EXPECT_EQ(RulesY(c, 275), (QList<double>{25, 33}));
    QList<double> tops;
    for (const PrintOp& op : TextsAt(c, 54))
        tops << op.y1;
    EXPECT_EQ(tops, (QList<double>{19, 27}));
}

TEST(TemplateLandscape, NoRowsPrintNothing)
{
    RecordingCanvas c;
    ASSERT_TRUE(PrintWeekTemplateLandscape(c, {}, Options()).ok);
    EXPECT_TRUE(c.Ops().isEmpty());
}

// --------------------------------------------------------------- real output

TEST(TemplatePdf, SampleWeekRendersOnEveryPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QList<ShiftRow> week;
    // Each weekday gets a named row, an undecided one and an overnight one, so both shades and the
    // shifts past midnight go through the real painter.
    for (int d = 1; d <= 7; ++d) {
        week << Row(d, "山田　太郎", "09:00", "17:00") << Row(d, nullptr, "10:00", "15:00")
             << Row(d, "佐藤", "22:00", "06:00");
    }
    const QString portrait = dir.filePath(u"portrait.pdf"_s);
    const QString landscape = dir.filePath(u"landscape.pdf"_s);
    {
        // The inner block destroys the canvas before the file is read back, so that the PDF is
        // finished and closed by then.
        auto canvas = PainterCanvas::ForPdfFile(portrait);
        ASSERT_TRUE(canvas);
        ASSERT_TRUE(PrintWeekTemplatePortrait(*canvas, {}, week, Options()).ok);
    }
    {
        auto canvas = PainterCanvas::ForPdfFile(landscape);
        ASSERT_TRUE(canvas);
        ASSERT_TRUE(PrintWeekTemplateLandscape(*canvas, week, Options()).ok);
    }
    for (const QString& pdf : {portrait, landscape}) {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    }
    // Pictures of the pages for a person to look at, when asked for.
    const QString keep = qEnvironmentVariable("DIVEZ_KEEP_PRINTS");
    // Without the variable nothing is kept. The copies must be made here, while dir exists,
    // because the temporary folder is removed with it.
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        QFile::copy(portrait, keep + u"/weekday_portrait.pdf"_s);
        QFile::copy(landscape, keep + u"/weekday_landscape.pdf"_s);
    }
}

}  // namespace
}  // namespace divez
