#include "chart/shift_chart.h"
#include "support/fixture.h"

#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct Row {
    const char* name;  // nullptr: undecided shift
    const char* start;
    const char* end;
};

// A model shaped like the grid's: the chart finds its columns by header name.
std::unique_ptr<QStandardItemModel> ShiftModel(std::initializer_list<Row> rows)
{
    auto m = std::make_unique<QStandardItemModel>(0, 4);
    m->setHorizontalHeaderLabels({u"ID"_s, u"氏名"_s, u"出勤時刻"_s, u"退勤時刻"_s});
    int id = 1;
    for (const Row& r : rows) {
        QList<QStandardItem*> items{new QStandardItem(QString::number(id++)), new QStandardItem(),
                                    new QStandardItem(QString::fromUtf8(r.start)),
                                    new QStandardItem(QString::fromUtf8(r.end))};
        if (r.name)
            items[1]->setText(QString::fromUtf8(r.name));
        m->appendRow(items);
    }
    return m;
}

const LayoutProfile& Wide() { return *ProfileFor(u"frmShiftB3x"); }

TEST(BarsFromModel, KindsCurrentRowAndWindow)
{
    auto m = ShiftModel({{"山田", "09:00", "17:30"},
                         {nullptr, "10:00", "15:00"},
                         {"退職者", "e01:00", "05:00"},
                         {"佐藤", "22:00", "06:00"}});
    BarSource src;
    src.activeNames = QSet<QString>{u"山田"_s, u"佐藤"_s};
    src.currentRow = 3;
    const QList<BarItem> bars = BarsFromModel(*m, Wide(), src);
    ASSERT_EQ(bars.size(), 4);
    EXPECT_EQ(bars[0].kind, BarKind::Named);
    EXPECT_EQ(bars[1].kind, BarKind::Unassigned);
    EXPECT_EQ(bars[2].kind, BarKind::Unlisted);
    EXPECT_TRUE(bars[3].current);
    EXPECT_FALSE(bars[0].current);
    EXPECT_EQ(BarText(Wide(), bars[0]), u"山田  09:00 - 17:30");
    EXPECT_EQ(BarText(Wide(), bars[1]), u"   10:00 - 15:00");  // the mark, no name, two spaces
    EXPECT_EQ(BarText(Wide(), bars[2]), u" 退職者  01:00 - 05:00");

    // The bars follow the grid's visible window: first row 2 is slot 0.
    src.firstRow = 2;
    const QList<BarItem> shifted = BarsFromModel(*m, Wide(), src);
    ASSERT_EQ(shifted.size(), 2);
    EXPECT_EQ(shifted[0].row, 2);
    EXPECT_EQ(shifted[0].slot, 0);
}

TEST(BarsFromModel, AtMostTheProfilesSlots)
{
    auto m = ShiftModel({});
    for (int i = 0; i < 25; ++i)
        m->appendRow({new QStandardItem(), new QStandardItem(u"A"_s), new QStandardItem(u"09:00"_s),
                      new QStandardItem(u"10:00"_s)});
    EXPECT_EQ(BarsFromModel(*m, Wide(), {}).size(), 20);
    EXPECT_EQ(BarsFromModel(*m, *ProfileFor(u"frmShiftB2x"), {}).size(), 15);
    BarSource src;
    src.firstRow = 5;  // grid scrolled down five rows: rows 6 to 25
    const auto bars = BarsFromModel(*m, Wide(), src);
    ASSERT_EQ(bars.size(), 20);
    EXPECT_EQ(bars.first().row, 5);
    EXPECT_EQ(bars.last().row, 24);
    // The day views draw only their twenty rows, scrolled inside the chart.
    const auto day = BarsFromModel(*m, *ProfileFor(u"frmCalenSplashX"), src);
    ASSERT_EQ(day.size(), 20);
    EXPECT_EQ(day.first().row, 0);
    EXPECT_EQ(day.first().slot, -5);
}

TEST(BarsFromModel, MissingColumnsGiveNoBars)
{
    QStandardItemModel m(2, 2);
    m.setHorizontalHeaderLabels({u"a"_s, u"b"_s});
    EXPECT_TRUE(BarsFromModel(m, Wide(), {}).isEmpty());
}

TEST(BarColour, Table)
{
    namespace c = chart_colours;
    const LayoutProfile& status = *ProfileFor(u"frmCalenSplashZ");
    struct Case {
        const char* label;
        const LayoutProfile* profile;
        BarKind kind;
        bool current;
        QColor colour;
    };
    const Case cases[] = {
        {"named", &Wide(), BarKind::Named, false, c::kNamed},
        {"undecided", &Wide(), BarKind::Unassigned, false, c::kUnassigned},
        {"unlisted", &Wide(), BarKind::Unlisted, false, c::kUnassigned},
        {"current named", &Wide(), BarKind::Named, true, c::kCurrent},
        {"current undecided", &Wide(), BarKind::Unassigned, true, c::kCurrentUnassigned},
        {"current unlisted", &Wide(), BarKind::Unlisted, true, c::kUnlisted},
        {"status view unlisted", &status, BarKind::Unlisted, false, c::kUnlisted},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.label);
        BarItem b;
        b.kind = cs.kind;
        b.current = cs.current;
        EXPECT_EQ(BarColour(*cs.profile, b), cs.colour);
    }
    // 0xFFC0C0 as the screens wrote it is blue-green-red: light blue.
    EXPECT_EQ(c::kNamed.rgb(), qRgb(0xC0, 0xC0, 0xFF));
}

// Renderer ---------------------------------------------------------------------

QImage PaintChart(const ShiftChartRenderer& r, const QList<BarItem>& bars, int rowCount)
{
    QImage img(r.sizeInUnits().toSize(), QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    r.Paint(p, QRectF(QPointF(0, 0), r.sizeInUnits()), bars, rowCount);
    p.end();
    return img;
}

// A pixel well inside a bar: near its right end, clear of the text, the
// border and the rounding of its edges.
QPoint InsideBar(const LayoutProfile& p, const AxisFrame& f, const BarItem& b)
{
    const auto span = BarGeometry(f, b.start, b.end);
    const QRectF r = BarRect(p.rows, b.slot, *span);
    return QPoint(int((r.right() - 60) / kTwipsPerPixel), int((r.top() + 45) / kTwipsPerPixel));
}

TEST(ShiftChartRenderer, PaintsBarsWhereTheGeometrySays)
{
    auto m = ShiftModel({{"山田", "09:00", "17:30"},
                         {nullptr, "10:00", "15:00"},
                         {"佐藤", "22:00", "06:00"},
                         {"退職者", "e01:00", "05:00"}});
    ShiftChartRenderer r(Wide());
    r.setBaseHour(8);
    BarSource src;
    src.activeNames = QSet<QString>{u"山田"_s, u"佐藤"_s};
    src.currentRow = 2;
    const QList<BarItem> bars = BarsFromModel(*m, Wide(), src);
    const QImage img = PaintChart(r, bars, m->rowCount());
    ASSERT_EQ(img.size(), QSize(817, 529));

    const AxisFrame f = r.frame();
    EXPECT_EQ(img.pixelColor(InsideBar(Wide(), f, bars[0])), chart_colours::kNamed);
    EXPECT_EQ(img.pixelColor(InsideBar(Wide(), f, bars[1])), chart_colours::kUnassigned);
    EXPECT_EQ(img.pixelColor(InsideBar(Wide(), f, bars[2])), chart_colours::kCurrent);
    EXPECT_EQ(img.pixelColor(InsideBar(Wide(), f, bars[3])), chart_colours::kUnassigned);
    // Left of the first bar in its row, between hour lines, stays white.
    EXPECT_EQ(img.pixelColor(int(600 / kTwipsPerPixel), int(560 / kTwipsPerPixel)), QColor(Qt::white));
    // No bar in slot 5 (four rows): white there too.
    EXPECT_EQ(img.pixelColor(int(5000 / kTwipsPerPixel), int(BarTop(Wide().rows, 5) / kTwipsPerPixel) + 3),
              QColor(Qt::white));

    if (qEnvironmentVariableIsSet("DIVEZ_SAVE_CHART_PNG"))
        img.save(QDir::temp().filePath(u"shift_chart_b3x.png"_s));
}

TEST(ShiftChartRenderer, WorkRecordBoxesAndPlannedLines)
{
    const LayoutProfile& profile = *ProfileFor(u"frmShiftA1");
    ShiftChartRenderer r(profile);
    r.setBaseHour(5);
    BarItem actual;
    actual.slot = 0;
    actual.start = u"09:20"_s;
    actual.end = u"17:00"_s;
    actual.label = u"青木"_s;
    actual.fill = chart_colours::kActualWithShift;
    actual.plannedStart = u"09:00"_s;
    actual.plannedEnd = u"17:00"_s;
    BarItem plannedOnly;
    plannedOnly.slot = 1;
    plannedOnly.start = u"10:00"_s;
    plannedOnly.end = u"15:00"_s;
    plannedOnly.boxHidden = true;
    plannedOnly.plannedStart = u"10:00"_s;
    plannedOnly.plannedEnd = u"15:00"_s;
    const QImage img = PaintChart(r, {actual, plannedOnly}, 20);
    const AxisFrame f = r.frame();
    const auto px = [](double twips) { return int(twips / kTwipsPerPixel); };
    // The box of slot 0 in its own colour, the line 20 twips above it.
    EXPECT_EQ(img.pixelColor(px(HourToX(f, 12)), px(460 + 200)), chart_colours::kActualWithShift);
    EXPECT_EQ(img.pixelColor(px(HourToX(f, 9.1)), px(440)), chart_colours::kPlannedLine);
    // Slot 1: the line only.
    EXPECT_EQ(img.pixelColor(px(HourToX(f, 12.5)), px(440 + 360)), chart_colours::kPlannedLine);
    EXPECT_EQ(img.pixelColor(px(HourToX(f, 12.5)), px(460 + 360 + 200)), QColor(Qt::white));
}

TEST(ShiftChartRenderer, ScaledPaintingKeepsTheGeometry)
{
    // A device at twice the pixel density: the same chart, each twip 2/15 px.
    auto m = ShiftModel({{"山田", "09:00", "17:30"}});
    ShiftChartRenderer r(Wide());
    r.setBaseHour(8);
    const QList<BarItem> bars = BarsFromModel(*m, Wide(), {});
    QImage img(QSize(817, 529) * 2, QImage::Format_RGB32);
    img.setDevicePixelRatio(2);
    QPainter p(&img);
    r.Paint(p, QRectF(0, 0, 817, 529), bars, 1);
    p.end();
    const QPoint logical = InsideBar(Wide(), r.frame(), bars[0]);
    EXPECT_EQ(img.pixelColor(logical * 2), chart_colours::kNamed);
}

TEST(ShiftChartRenderer, ZeroWidthAndUnreadableRowsDoNotStopTheOthers)
{
    auto m = ShiftModel({{"A", "e03:00", "05:00"}, {"B", "junk", "17:00"}, {"C", "00:00", "00:00"},
                         {"D", "09:00", "17:00"}});
    const LayoutProfile& z = *ProfileFor(u"frmShiftB3z");
    ShiftChartRenderer r(z);
    const QList<BarItem> bars = BarsFromModel(*m, z, {});
    const QImage img = PaintChart(r, bars, 4);
    EXPECT_EQ(img.pixelColor(InsideBar(z, r.frame(), bars[0])), chart_colours::kNamed);
    EXPECT_EQ(img.pixelColor(InsideBar(z, r.frame(), bars[3])), chart_colours::kNamed);
}

TEST(ShiftChartRenderer, EveryShiftLayoutSkipsOnlyAnUnreadableRow)
{
    // A start that does not read (a hand-edited file, another program's
    // marker) costs its own bar only; the rows after it are still drawn.
    auto m = ShiftModel({{"A", "10:00", "11:00"}, {"B", "xx:00", "17:00"}, {"C", "9:3", "17:00"},
                         {"D", "11:00", "12:30"}});
    for (const LayoutProfile& p : AllLayoutProfiles()) {
        if (p.family != ScreenFamily::Daily && p.family != ScreenFamily::Employee &&
            p.family != ScreenFamily::WeekdayTemplate)
            continue;
        SCOPED_TRACE(p.formName.toStdString());
        ShiftChartRenderer r(p);
        r.setBaseHour(8);
        const QList<BarItem> bars = BarsFromModel(*m, p, {});
        ASSERT_EQ(bars.size(), 4);
        const QImage img = PaintChart(r, bars, 4);
        EXPECT_EQ(img.pixelColor(InsideBar(p, r.frame(), bars[0])), chart_colours::kNamed);
        EXPECT_EQ(img.pixelColor(InsideBar(p, r.frame(), bars[3])), chart_colours::kNamed);
        // Where the unreadable rows' bars would stand, the chart stays white.
        const int y = int((BarTop(p.rows, 1) + 45) / kTwipsPerPixel);
        const int x = int((HourToX(r.frame(), 10.5)) / kTwipsPerPixel);
        EXPECT_EQ(img.pixelColor(x, y), QColor(Qt::white));
    }
}

TEST(ShiftChartRenderer, RowsScrolledOutOfTheChartLeaveNoName)
{
    // Rows scrolled above the first box (negative slots) would put their
    // names over the hour captions; the chart must look exactly as if they
    // were not there.
    for (const char* form : {"frmCalenSplashX", "frmCalenSplashZ", "frmAMain"}) {
        SCOPED_TRACE(form);
        const LayoutProfile& day = *ProfileFor(QString::fromLatin1(form));
        auto m = ShiftModel({});
        for (int i = 0; i < 25; ++i)
            m->appendRow({new QStandardItem(), new QStandardItem(u"長い名前の従業員%1"_s.arg(i)),
                          new QStandardItem(u"%1:00"_s.arg(9 + i % 8, 2, 10, QLatin1Char('0'))),
                          new QStandardItem(u"18:00"_s)});
        BarSource src;
        src.firstRow = 3;
        const QList<BarItem> all = BarsFromModel(*m, day, src);
        ASSERT_EQ(all.first().slot, -3);
        // The row just above the first box lies inside the chart, on the captions.
        ASSERT_GE(BarTop(day.rows, -1), 0);
        QList<BarItem> shown;
        for (const BarItem& b : all) {
            if (b.slot >= 0)
                shown << b;
        }
        ASSERT_LT(shown.size(), all.size());
        ShiftChartRenderer r(day);
        r.setBaseHour(8);
        EXPECT_EQ(PaintChart(r, all, m->rowCount()), PaintChart(r, shown, m->rowCount()));

        // Slots past the last box are not drawn either.
        QList<BarItem> below = shown;
        BarItem extra = shown.first();
        extra.slot = day.rows.slotCount;
        below << extra;
        EXPECT_EQ(PaintChart(r, below, m->rowCount()), PaintChart(r, shown, m->rowCount()));
    }
}

TEST(ShiftChartRenderer, CaptionStripTakesTheGivenColour)
{
    // A pixel in the hour-caption strip, above the caption text.
    const LayoutProfile& day = *ProfileFor(u"frmCalenSplashZ");
    const QPoint strip(1, int(day.captionTop / kTwipsPerPixel) + 1);
    ShiftChartRenderer r(day);
    r.setBaseHour(8);
    EXPECT_EQ(r.captionColour(), chart_colours::kCaptionBack);
    EXPECT_EQ(PaintChart(r, {}, 0).pixelColor(strip), chart_colours::kCaptionBack);

    const QColor green(0xE6, 0xF2, 0xE6);
    r.setCaptionColour(green);
    EXPECT_EQ(PaintChart(r, {}, 0).pixelColor(strip), green);

    // No colour given: back to the chart's own.
    r.setCaptionColour(QColor());
    EXPECT_EQ(PaintChart(r, {}, 0).pixelColor(strip), chart_colours::kCaptionBack);
}

// Widget -----------------------------------------------------------------------

QPoint ToWidget(const ShiftChart& chart, double hour, int slot)
{
    const LayoutProfile& p = chart.renderer().profile();
    const double x = HourToX(chart.renderer().frame(), hour);
    const double y = p.rows.bandTop + p.rows.pitch * (slot + 0.5);
    return QPoint(qRound(x / kTwipsPerPixel), qRound(y / kTwipsPerPixel));
}

TEST(ShiftChart, ClickOnARowReportsRowAndTime)
{
    auto m = ShiftModel({{"山田", "09:00", "17:30"}, {"佐藤", "10:00", "15:00"}, {"鈴木", "11:00", "12:00"},
                         {"高橋", "13:00", "18:00"}, {"田中", "14:00", "20:00"}});
    ShiftChart chart(Wide());
    chart.setBaseHour(8);
    chart.setModel(m.get());
    chart.resize(chart.sizeHint());
    QSignalSpy rows(&chart, &ShiftChart::rowClicked);
    QSignalSpy outside(&chart, &ShiftChart::chartClicked);

    QTest::mouseClick(&chart, Qt::LeftButton, {}, ToWidget(chart, 10.0, 2));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 2);
    EXPECT_NEAR(rows.at(0).at(1).toDouble(), 10.0, 1.0 / 24);  // within a pixel (15 twips = 2.5 min)

    // Band 7 with five rows: no row, nothing for the grid to do.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, ToWidget(chart, 10.0, 7));
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(outside.size(), 1);

    // With the grid scrolled three rows down, band 0 is row 3.
    chart.setFirstRow(3);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, ToWidget(chart, 30.0, 0));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).at(0).toInt(), 3);
    EXPECT_NEAR(rows.at(1).at(1).toDouble(), 30.0, 1.0 / 24);
}

TEST(ShiftChart, DrawingNeverMovesTheCurrentRowAndFollowsTheModel)
{
    auto m = ShiftModel({{"山田", "09:00", "17:30"}, {nullptr, "10:00", "15:00"}});
    ShiftChart chart(Wide());
    chart.setBaseHour(8);
    chart.setModel(m.get());
    chart.setCurrentRow(1);
    chart.resize(chart.sizeHint());
    const QImage first = chart.grab().toImage();
    EXPECT_EQ(first.pixelColor(InsideBar(Wide(), chart.renderer().frame(), chart.bars()[1])),
              chart_colours::kCurrentUnassigned);

    // An edit in the grid's model shows at the next paint.
    m->item(1, 1)->setText(u"佐藤"_s);
    const QImage second = chart.grab().toImage();
    EXPECT_EQ(second.pixelColor(InsideBar(Wide(), chart.renderer().frame(), chart.bars()[1])),
              chart_colours::kCurrent);

    if (qEnvironmentVariableIsSet("DIVEZ_SAVE_CHART_PNG"))
        second.save(QDir::temp().filePath(u"shift_chart_widget.png"_s));
}

// The columns where a text's ink lies between rows top and bottom of the
// picture, looked for from left to right (dark pixels only: the bars'
// borders, the hour lines and the rules are lighter).
std::pair<int, int> InkColumns(const QImage& img, int left, int right, int top, int bottom)
{
    int first = -1;
    int last = -1;
    for (int x = qMax(0, left); x <= qMin(img.width() - 1, right); ++x) {
        for (int y = qMax(0, top); y <= qMin(img.height() - 1, bottom); ++y) {
            if (qGray(img.pixel(x, y)) < 100) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// On every chart a bar too short for its text has the text drawn whole,
// running on past the bar's end (or moved left where the chart ends), never
// cut in the middle of a character.
TEST(ShiftChart, EveryChartDrawsALongTextWholeBesideAShortBar)
{
    const QString name = u"長谷川　太郎左衛門之助"_s;
    for (const LayoutProfile& p : AllLayoutProfiles()) {
        if (!p.Has(ProfileControl::Chart) || p.family == ScreenFamily::WorkRecord)
            continue;
        SCOPED_TRACE(p.formName.toStdString());
        for (const char* start : {"10:00", "e03:30"}) {
            SCOPED_TRACE(start);
            const QString end = QString::fromLatin1(start) == u"10:00"_s ? u"10:30"_s : u"04:00"_s;
            auto m = ShiftModel({});
            m->appendRow({new QStandardItem(u"1"_s), new QStandardItem(name),
                          new QStandardItem(QString::fromLatin1(start)), new QStandardItem(end)});
            ShiftChart chart(p);
            chart.setBaseHour(8);
            chart.setModel(m.get());
            chart.setActiveNames({name});
            chart.resize(chart.sizeHint());
            const QImage img = chart.grab().toImage();
            const QList<BarItem> bars = chart.bars();
            ASSERT_EQ(bars.size(), 1);
            const auto drawn = chart.renderer().BarTextIn(QRectF(chart.rect()), bars[0], &chart);
            if (!drawn)
                continue;  // the bar lies out of this axis's view
            EXPECT_FALSE(drawn->cut);
            EXPECT_EQ(drawn->text, drawn->whole);
            EXPECT_EQ(drawn->whole, BarText(p, bars[0]));
            EXPECT_TRUE(QRectF(chart.rect()).contains(drawn->rect)) << drawn->rect.left() << " " << drawn->rect.right();
            const QRectF bar = chart.renderer().ToUnits(QRectF(chart.rect()), *chart.renderer().BarRectOf(bars[0]));
            EXPECT_GT(drawn->rect.width(), bar.width());  // the bar is too short for it
            // The ink spans the whole text: from its first character to its
            // last, past the bar's end.
            const auto [first, last] = InkColumns(img, int(drawn->rect.left()) - 2, int(drawn->rect.right()) + 2,
                                                  int(drawn->rect.top()), int(drawn->rect.bottom()));
            EXPECT_LE(first, drawn->rect.left() + 3);
            EXPECT_GE(last, drawn->rect.right() - 4);
            EXPECT_TRUE(last > bar.right() + 2 || first < bar.left() - 2);
            if (qEnvironmentVariableIsSet("DIVEZ_SAVE_CHART_PNG"))
                img.save(QDir::temp().filePath(u"shift_chart_short_%1.png"_s.arg(p.formName)));
        }
    }
}

// Where the chart has no room for a text whole, it is cut with "…" within
// the chart, and pointing at the bar gives the whole text.
TEST(ShiftChart, ATextWiderThanTheChartEndsWithAnEllipsisAndTellsItWhole)
{
    const QString name = u"長谷川　太郎左衛門之助"_s;
    auto m = ShiftModel({{"長谷川　太郎左衛門之助", "10:00", "10:30"}});
    ShiftChart chart(*ProfileFor(u"frmShiftB2x"));
    chart.setBaseHour(8);
    chart.setModel(m.get());
    chart.resize(120, chart.sizeHint().height());
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const QList<BarItem> bars = chart.bars();
    ASSERT_EQ(bars.size(), 1);
    const auto drawn = chart.renderer().BarTextIn(QRectF(chart.rect()), bars[0], &chart);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_TRUE(drawn->cut);
    EXPECT_TRUE(drawn->text.endsWith(u'…')) << drawn->text.toStdString();
    EXPECT_TRUE(drawn->whole.startsWith(drawn->text.chopped(1)));
    EXPECT_TRUE(QRectF(chart.rect()).contains(drawn->rect));
    const QImage img = chart.grab().toImage();
    const auto [first, last] = InkColumns(img, 0, img.width() - 1, int(drawn->rect.top()), int(drawn->rect.bottom()));
    EXPECT_GE(first, 1);
    EXPECT_LE(last, img.width() - 2);

    const QRectF bar = chart.renderer().ToUnits(QRectF(chart.rect()), *chart.renderer().BarRectOf(bars[0]));
    const QPoint over = bar.center().toPoint();
    QHelpEvent help(QEvent::ToolTip, over, chart.mapToGlobal(over));
    QCoreApplication::sendEvent(&chart, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), drawn->whole);
    QToolTip::hideText();
}

// The names beside the bars of the day views and the today timeline: a
// name longer than its box ends with "…" inside the box, and pointing at it
// gives it whole; a name that fits is drawn as it is.
TEST(ShiftChart, ANameLongerThanItsBoxEndsWithAnEllipsisAndTellsItWhole)
{
    // Longer than the widest box (5775 twips, 385 pixels).
    const QString longName = u"長谷川　太郎左衛門之助ジョナサン・クリストファー・アレクサンダー・ウィリアムズ三世"_s;
    for (const char* form : {"frmCalenSplashX", "frmCalenSplashZ", "frmAMain"}) {
        SCOPED_TRACE(form);
        auto m = ShiftModel({});
        m->appendRow({new QStandardItem(u"1"_s), new QStandardItem(longName), new QStandardItem(u"09:00"_s),
                      new QStandardItem(u"12:00"_s)});
        m->appendRow({new QStandardItem(u"2"_s), new QStandardItem(u"山田"_s), new QStandardItem(u"18:00"_s),
                      new QStandardItem(u"22:00"_s)});
        ShiftChart chart(*ProfileFor(QString::fromLatin1(form)));
        chart.setBaseHour(8);
        chart.setModel(m.get());
        chart.resize(chart.sizeHint());
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        const QList<BarItem> bars = chart.bars();
        ASSERT_EQ(bars.size(), 2);
        const QRectF area(chart.rect());
        const auto cut = chart.renderer().NameTextIn(area, bars[0], &chart);
        ASSERT_TRUE(cut.has_value());
        EXPECT_TRUE(cut->cut);
        EXPECT_TRUE(cut->text.endsWith(u'…')) << cut->text.toStdString();
        EXPECT_TRUE(longName.startsWith(cut->text.chopped(1)));
        EXPECT_TRUE(area.contains(cut->rect));
        QFont barFont(u"IPAPGothic"_s);
        barFont.setPixelSize(12);  // the bars' 180 twips
        EXPECT_LE(QFontMetricsF(barFont, &chart).horizontalAdvance(cut->text), cut->rect.width());
        const auto whole = chart.renderer().NameTextIn(area, bars[1], &chart);
        ASSERT_TRUE(whole.has_value());
        EXPECT_FALSE(whole->cut);
        EXPECT_EQ(whole->text, u"山田"_s);

        const QPoint over = cut->rect.center().toPoint();
        QHelpEvent help(QEvent::ToolTip, over, chart.mapToGlobal(over));
        QCoreApplication::sendEvent(&chart, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), longName);
        QToolTip::hideText();
        if (qEnvironmentVariableIsSet("DIVEZ_SAVE_CHART_PNG"))
            chart.grab().save(QDir::temp().filePath(u"shift_chart_long_name_%1.png"_s.arg(QString::fromLatin1(form))));
    }
}

TEST(ShiftChart, TenBarsPicture)
{
    // The picture to look at by eye (saved only on request).
    auto m = ShiftModel({{"山田 太郎", "08:00", "12:00"}, {"佐藤 花子", "09:00", "17:30"},
                         {nullptr, "10:00", "15:00"}, {"鈴木 一郎", "11:30", "20:00"},
                         {"高橋 次郎", "13:00", "22:00"}, {"退職 者", "15:00", "19:00"},
                         {"田中 三郎", "17:00", "e01:00"}, {"伊藤 四郎", "22:00", "06:00"},
                         {"渡辺 五郎", "e01:00", "05:00"}, {"小林 六子", "e03:30", "09:00"}});
    for (const char* form : {"frmShiftB3x", "frmShiftB2x", "frmShiftB1z", "frmCalenSplashX"}) {
        ShiftChart chart(*ProfileFor(QString::fromLatin1(form)));
        chart.setBaseHour(8);
        chart.setModel(m.get());
        chart.setActiveNames({u"山田 太郎"_s, u"佐藤 花子"_s, u"鈴木 一郎"_s, u"高橋 次郎"_s, u"田中 三郎"_s,
                              u"伊藤 四郎"_s, u"渡辺 五郎"_s, u"小林 六子"_s});
        chart.setCurrentRow(1);
        chart.resize(chart.sizeHint());
        const QImage img = chart.grab().toImage();
        EXPECT_FALSE(img.isNull());
        if (qEnvironmentVariableIsSet("DIVEZ_SAVE_CHART_PNG"))
            img.save(QDir::temp().filePath(u"shift_chart_%1.png"_s.arg(QString::fromLatin1(form))));
    }
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The break that the 0-24 bars add: rounded up to the unit, nothing beyond
// six hours or below one minute.
struct BreakBandCase {
    int minutes;
    int unit;
    double hours;
};

const BreakBandCase kBreakBands[] = {
    {0, 15, 0},     {1, 15, 0.25},  {15, 15, 0.25}, {16, 15, 0.5}, {40, 15, 0.75}, {60, 15, 1},
    {345, 15, 5.75}, {346, 15, 6},  {360, 15, 6},   {361, 15, 0},  {400, 15, 0},   {-5, 15, 0},
    {1, 30, 0.5},   {30, 30, 0.5},  {31, 30, 1},    {40, 30, 1},   {45, 30, 1},    {331, 30, 6},
    {360, 30, 6},   {400, 30, 0},
};

TEST(RoundedBreakHours, BandsOfBothUnits)
{
    for (const BreakBandCase& c : kBreakBands)
        EXPECT_DOUBLE_EQ(RoundedBreakHours(c.minutes, c.unit), c.hours) << c.minutes << " / " << c.unit;
}

}  // namespace
}  // namespace divez
