// The schedule charts beside their grids, as a user sees them: bar widths on
// the fixed 0-24 axis (worked hours plus the rounded break, a shift to 24:00
// and a blank 00:00 one), the axis scroll bar's arrows on the 0-24 layouts,
// and bars level with their grid rows before and after the grid scrolls.
#include "chart/shift_chart.h"
#include "shift_screen_support.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/employee_schedule_screen.h"
#include "shifts/weekday_template_screen.h"
#include "support/fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kDay(2030, 1, 4);  // a Friday

// Four shifts of one employee on kDay (and on the Friday template): to the
// end of the day, a blank one, a 60-minute break and a 40-minute break.
void InsertShifts(const test::TempWorkplace& wp, const QString& date)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間) VALUES "
           "(801, '%1', 1, 1, '山田太郎', '22:00', '24:00', 0, 2),"
           "(802, '%1', 1, 1, '山田太郎', '00:00', '00:00', 0, 0),"
           "(803, '%1', 1, 1, '山田太郎', '09:00', '18:00', 60, 8),"
           "(804, '%1', 1, 1, '山田太郎', '10:00', '18:00', 40, 7)"_s.arg(date));
}

using Opener = std::function<std::unique_ptr<ShiftScreenBase>(const test::TempWorkplace&, const QString& form,
                                                               const ShiftScreenSettings&)>;

std::unique_ptr<ShiftScreenBase> OpenDaily(const test::TempWorkplace& wp, const QString& form,
                                           const ShiftScreenSettings& settings)
{
    InsertShifts(wp, u"2030-01-04"_s);
    return std::make_unique<DailyShiftSchedule>(wp.db(), settings, EditRights::Full(), nullptr, kDay,
                                                ProfileFor(form));
}

std::unique_ptr<ShiftScreenBase> OpenEmployee(const test::TempWorkplace& wp, const QString& form,
                                              const ShiftScreenSettings& settings)
{
    InsertShifts(wp, u"2030-01-04"_s);
    auto s = std::make_unique<EmployeeScheduleScreen>(wp.db(), *ProfileFor(form), settings, EditRights::Full(),
                                                      nullptr, kDay, kDay);
    s->TypeEmployeeText(u"山田太郎"_s);
    return s;
}

std::unique_ptr<ShiftScreenBase> OpenWeekday(const test::TempWorkplace& wp, const QString& form,
                                             const ShiftScreenSettings& settings)
{
    InsertShifts(wp, u"2000-01-05"_s);  // the Friday template
    return std::make_unique<WeekdayTemplateScreen>(wp.db(), *ProfileFor(form), settings, EditRights::Full(),
                                                   QDate(2000, 1, 5));
}

ShiftScreenSettings Settings(const QString& unit)
{
    ShiftScreenSettings s;
    s.baseHour = 5;
    s.calculationUnit = unit;
    s.activeEmployeeNames = {u"山田太郎"_s};
    return s;
}

struct LayoutCase {
    const char* form;
    Opener open;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.form; }

const LayoutCase kDayAxisLayouts[] = {
    {"frmShiftB3z", OpenDaily},    {"frmShiftB1z", OpenDaily},    {"frmShiftB2z", OpenDaily},
    {"frmShiftC3z", OpenEmployee}, {"frmShiftC1z", OpenEmployee}, {"frmShiftC2z", OpenEmployee},
    {"frmShiftD3z", OpenWeekday},  {"frmShiftD1z", OpenWeekday},  {"frmShiftD2z", OpenWeekday},
};

class DayAxisChartTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    test::TempWorkplace wp{false};
    test::ScriptedMessages messages;

    void SetUp() override { wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田太郎', 0)"_s); }

    static std::optional<QRectF> RectOfStart(const ShiftScreenBase& s, const QString& start, const QString& end)
    {
        for (const BarItem& b : s.chart()->bars()) {
            if (b.start == start && b.end == end)
                return s.chart()->renderer().BarRectOf(b);
        }
        return std::nullopt;
    }
};

// Width in hours and left edge at the clock time, whatever the unit; the
// 40-minute break counts 0.75 h with the 15-minute unit and 1 h with 30.
TEST_P(DayAxisChartTest, BarsAreTheWorkedHoursPlusTheRoundedBreak)
{
    for (const QString& unit : {Unit15Minutes(), Unit30Minutes()}) {
        SCOPED_TRACE(unit.toStdString());
        wp.Run(u"DELETE FROM シフト表"_s);
        auto s = GetParam().open(wp, QString::fromLatin1(GetParam().form), Settings(unit));
        s->resize(1200, 700);
        s->show();
        QCoreApplication::processEvents();
        ASSERT_NE(s->chart(), nullptr);
        const AxisFrame frame = s->chart()->renderer().frame();
        const double pitch = frame.pitch;
        struct Expect {
            const char* start;
            const char* end;
            double left;   // hours
            double width;  // hours
        };
        const Expect expected[] = {
            {"22:00", "24:00", 22, 2},
            {"00:00", "00:00", 0, 0},
            {"09:00", "18:00", 9, 9},
            {"10:00", "18:00", 10, unit == Unit30Minutes() ? 8.0 : 7.75},
        };
        for (const Expect& e : expected) {
            SCOPED_TRACE(e.start);
            const std::optional<QRectF> r = RectOfStart(*s, QString::fromLatin1(e.start), QString::fromLatin1(e.end));
            ASSERT_TRUE(r.has_value()) << "no bar";
            EXPECT_DOUBLE_EQ(r->left(), HourToX(frame, e.left));
            EXPECT_DOUBLE_EQ(r->width(), e.width * pitch);
        }
        // The grab shows the bar of 22:00 to 24:00 where its rectangle says
        // (when that part of the axis is in view).
        const std::optional<QRectF> late = RectOfStart(*s, u"22:00"_s, u"24:00"_s);
        const QRectF onScreen = s->chart()->renderer().ToUnits(QRectF(s->chart()->rect()), *late);
        if (onScreen.right() - 4 > 0 && onScreen.right() - 4 < s->chart()->width()) {
            const QImage grab = s->chart()->grab().toImage();
            const QPoint inside(int(onScreen.right()) - 4, int(onScreen.bottom()) - 3);
            EXPECT_NE(grab.pixelColor(inside), QColor(Qt::white));
        }
        s->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DayAxisChartTest, ::testing::ValuesIn(kDayAxisLayouts),
                         [](const auto& info) { return std::string(info.param.form); });

// The scrolling 0-24 layouts: the right arrow shows later hours, the left
// arrow earlier ones, one hour a click.
const LayoutCase kScrollingLayouts[] = {
    {"frmShiftB1z", OpenDaily},    {"frmShiftB2z", OpenDaily},   {"frmShiftC1z", OpenEmployee},
    {"frmShiftC2z", OpenEmployee}, {"frmShiftD1z", OpenWeekday}, {"frmShiftD2z", OpenWeekday},
};

class DayAxisScrollTest : public DayAxisChartTest {};

TEST_P(DayAxisScrollTest, TheArrowsMoveTheAxisTheirWay)
{
    auto s = GetParam().open(wp, QString::fromLatin1(GetParam().form), Settings(Unit15Minutes()));
    s->resize(1200, 700);
    s->show();
    QCoreApplication::processEvents();
    QScrollBar* bar = s->axisScroll();
    ASSERT_NE(bar, nullptr);
    // Away from both ends, so each arrow has room to move.
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
    QCoreApplication::processEvents();
    const int before = s->chart()->renderer().frame().firstHour;
    const int value = bar->value();
    const QPoint rightArrow(bar->width() - 3, bar->height() / 2);
    const QPoint leftArrow(2, bar->height() / 2);

    QTest::mouseClick(bar, Qt::LeftButton, {}, rightArrow);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), value - 1);
    EXPECT_EQ(s->chart()->renderer().frame().firstHour, before + 1);

    QTest::mouseClick(bar, Qt::LeftButton, {}, leftArrow);
    QTest::mouseClick(bar, Qt::LeftButton, {}, leftArrow);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), value + 1);
    EXPECT_EQ(s->chart()->renderer().frame().firstHour, before - 1);
    s->hide();
}

INSTANTIATE_TEST_SUITE_P(Layouts, DayAxisScrollTest, ::testing::ValuesIn(kScrollingLayouts),
                         [](const auto& info) { return std::string(info.param.form); });

// Bar k stands beside grid row k: its vertical centre lies in the row's band
// on the screen, at the screen's size and another, and after the grid has
// scrolled down.
struct AlignCase {
    const char* form;
    QSize size;
};

const AlignCase kAlignCases[] = {
    {"frmShiftB3x", {1280, 760}}, {"frmShiftB3x", {1000, 620}}, {"frmShiftB1x", {1100, 700}},
    {"frmShiftB3z", {1280, 760}}, {"frmShiftB2x", {900, 560}},
};

TEST(DailyChartRows, EachBarIsLevelWithItsGridRow)
{
    for (const AlignCase& c : kAlignCases) {
        SCOPED_TRACE(c.form);
        test::TempWorkplace wp{false};
        test::ScriptedMessages messages;
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田太郎', 0)"_s);
        for (int i = 0; i < 30; ++i)
            wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間) "
                   "VALUES (%1, '2030-01-04', 1, 1, '山田太郎', '%2:00', '%3:00', 0, 4)"_s.arg(900 + i)
                       .arg(8 + i % 10, 2, 10, QChar(u'0'))
                       .arg(12 + i % 10, 2, 10, QChar(u'0')));
        DailyShiftSchedule s(wp.db(), Settings(Unit15Minutes()), EditRights::Full(), nullptr, kDay,
                             ProfileFor(QString::fromLatin1(c.form)));
        s.resize(c.size);
        s.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(s.model()->rowCount(), 30);

        const auto check = [&s](const char* when) {
            SCOPED_TRACE(when);
            QTableView* grid = s.grid();
            const QImage grab = s.grab().toImage();
            int checked = 0;
            for (const BarItem& b : s.chart()->bars()) {
                const std::optional<QRectF> twips = s.chart()->renderer().BarRectOf(b);
                ASSERT_TRUE(twips.has_value());
                const QRectF bar = s.chart()->renderer().ToUnits(QRectF(s.chart()->rect()), *twips);
                if (bar.bottom() > s.chart()->height())
                    continue;  // below the chart's visible part
                const double centre = s.chart()->mapTo(&s, bar.center().toPoint()).y();
                const QRect row = grid->visualRect(s.model()->index(b.row, s.model()->ColumnOf(ShiftField::Name)));
                if (!row.isValid() || row.bottom() > grid->viewport()->height())
                    continue;  // the grid shows no such row
                const QPoint rowTop = grid->viewport()->mapTo(&s, row.topLeft());
                EXPECT_GE(centre, rowTop.y()) << "row " << b.row;
                EXPECT_LE(centre, rowTop.y() + row.height()) << "row " << b.row;
                // The grab has the bar where its rectangle is.
                const QPoint inBar = s.chart()->mapTo(&s, QPoint(int(bar.right()) - 3, int(bar.center().y())));
                EXPECT_NE(grab.pixelColor(inBar), QColor(Qt::white)) << "row " << b.row;
                ++checked;
            }
            EXPECT_GE(checked, 5);
        };
        check("at the top");
        // Scrolled down by the grid's own scroll bar, as a user drags it.
        QScrollBar* rows = s.grid()->verticalScrollBar();
        ASSERT_GT(rows->maximum(), 0);
        rows->setValue(rows->maximum() / 2 + 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(s.chart()->bars().value(0).row, rows->value());
        check("scrolled");
        s.hide();
    }
}

}  // namespace
}  // namespace divez
