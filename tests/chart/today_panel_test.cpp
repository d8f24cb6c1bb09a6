/*
 * Checks how a day's shifts and schedule entries become what the today panel shows. The first
 * tests call free functions that turn times, dates and names into bar positions and texts, with no
 * database. The fixture tests then write rows into a temporary workplace, hand its database to a
 * panel, draw, and read back the bars, the off-today list and the schedule lines. A panel gets its
 * database before its first draw, and its inputs run in the order panel date, today, base hour,
 * duty, active names.
 */
#include "workplace/session_state.h"
#include "workplace/workplace_connect.h"
#include "chart/today_panel.h"
#include "data/stored_date.h"
#include "chart/shift_chart.h"
#include "support/fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Times are UTF-8 text as stored, where a leading "e" marks an hour after midnight. The three
// positions are in twips, and text is the caption expected on the bar, without that mark.
struct BarCase {
    const char* name;
    int baseHour;
    const char* start;
    const char* end;
    bool named;
    double left;
    double width;
    double nameLeft;
    const char* text;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class TodayBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(TodayBarTest, GeometryInTwips)
{
    const BarCase& c = GetParam();
    // No name means an unassigned shift: the bar is still made, but with its unassigned flag set
    // and an empty name.
    const std::optional<QString> name =
        c.named ? std::optional<QString>(QStringLiteral("佐藤")) : std::nullopt;
    const auto bar = TodayBarGeometry(c.baseHour, 2, QString::fromUtf8(c.start), QString::fromUtf8(c.end), name);
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(bar->left, c.left);
    EXPECT_DOUBLE_EQ(bar->width, c.width);
    EXPECT_DOUBLE_EQ(bar->nameLeft, c.nameLeft);
    EXPECT_EQ(bar->text, QString::fromUtf8(c.text));
    // The row is fixed at 2 and rows are 360 twips apart, so the bar's top is 120 + 720 = 840 and
    // the name sits 30 lower.
    EXPECT_DOUBLE_EQ(bar->top, 120 + 360 * 2);
    EXPECT_DOUBLE_EQ(bar->nameTop, 150 + 360 * 2);
    EXPECT_EQ(bar->unassigned, !c.named);
    EXPECT_EQ(bar->name, c.named ? QStringLiteral("佐藤") : QString());
}

// An hour is 240 twips and a minute 4, counted from the base hour at 300. With base 5, "e01:00" is
// hour 25, so left is 300 + 20 * 240 = 5100. An end earlier than the start falls on the next day:
// 22:00 to 06:00 is 8 hours, or 1920. The name stands at 400 unless the bar starts less than six
// hours after the base hour, when it moves to 4680; 05:59 and 06:00 pin that limit.
const BarCase kBars[] = {
    {"Base0Day", 0, "09:00", "17:30", true, 2460, 2040, 400, "09:00 - 17:30"},
    {"Base5AfterMidnight", 5, "e01:00", "04:00", true, 5100, 720, 400, "01:00 - 04:00"},
    {"Base0Overnight", 0, "22:00", "06:00", true, 5580, 1920, 400, "22:00 - 06:00"},
    {"StartAtBaseHour", 5, "05:00", "09:00", true, 300, 960, 4680, "05:00 - 09:00"},
    {"FiveHours59", 0, "05:59", "09:00", true, 300 + 240 * 5 + 236, 240 * 4 - 236, 4680, "05:59 - 09:00"},
    {"SixHours", 0, "06:00", "09:00", true, 300 + 240 * 6, 720, 400, "06:00 - 09:00"},
    {"OneDigitHour", 0, "9:00", "17:30", true, 2460, 2040, 400, "9:00 - 17:30"},
    {"OneDigitMarked", 5, "e1:30", "04:00", true, 5220, 600, 400, "1:30 - 04:00"},
    {"Unassigned", 0, "09:00", "12:00", false, 2460, 720, 400, "09:00 - 12:00"},
};

// GoogleTest builds test names from these labels, so each must be unique and made of plain letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Examples, TodayBarTest, ::testing::ValuesIn(kBars),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TodayPanelTexts, UnreadableTimeGivesNoBar)
{
    EXPECT_FALSE(TodayBarGeometry(0, 0, QString(), QStringLiteral("10:00"), std::nullopt));
    EXPECT_FALSE(TodayBarGeometry(0, 0, QStringLiteral("x"), QStringLiteral("10:00"), std::nullopt));
}

TEST(TodayPanelTexts, AxisTextGroups)
{
    // Nine labels three hours apart, eight characters each, give the 72 checked below. Midnight
    // reached along the axis is written 24:00, and later hours start again from the small numbers,
    // so base 5 runs 23:00, 2:00, 5:00.
    EXPECT_EQ(TodayAxisText(0),
              QStringLiteral("  0:00    3:00    6:00    9:00   12:00   15:00   18:00   21:00   24:00  "));
    EXPECT_EQ(TodayAxisText(5),
              QStringLiteral("  5:00    8:00   11:00   14:00   17:00   20:00   23:00    2:00    5:00  "));
    EXPECT_EQ(TodayAxisText(12),
              QStringLiteral(" 12:00   15:00   18:00   21:00   24:00    3:00    6:00    9:00   12:00  "));
    EXPECT_EQ(TodayAxisText(5).size(), 72);
}

TEST(TodayPanelTexts, RowsTopFollowsScroll)
{
    // One scroll step moves the rows up by one row of 360: 350 - 15 * 360 = -5050.
    EXPECT_EQ(TodayRowsTop(0), 350);
    EXPECT_EQ(TodayRowsTop(15), -5050);
    EXPECT_EQ(TodayRowsTop(10), -3250);
}

TEST(TodayPanelTexts, HeadingAndTooltip)
{
    EXPECT_EQ(TodayHeading(QDate(2024, 7, 5)), QStringLiteral("  07 / 05 (金） 今日のシフト状況"));
    // Sunday is day 7 in Qt, the far end of the week for a lookup by weekday number.
    EXPECT_EQ(TodayHeading(QDate(2024, 7, 7)), QStringLiteral("  07 / 07 (日） 今日のシフト状況"));
    EXPECT_EQ(TodayHeading(QDate(2024, 12, 30)), QStringLiteral("  12 / 30 (月） 今日のシフト状況"));
    EXPECT_EQ(TodayTooltip(QDate(2024, 7, 5)), QStringLiteral("2024/07/05　今日のシフト状況"));
}

TEST(TodayPanelTexts, ScheduleLines)
{
    EXPECT_EQ(ScheduleLine(std::nullopt, QStringLiteral("棚卸し")), QStringLiteral("   棚卸し"));
    // Unlike a bar's caption, a schedule line keeps the "e" mark.
    EXPECT_EQ(ScheduleLine(QStringLiteral("e00:30"), QStringLiteral("搬入")), QStringLiteral("   e00:30  搬入"));
}

TEST(TodayPanelTexts, OffTodayRemovesEachShiftOnce)
{
    const QStringList active{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")};
    // The null is an unassigned shift and "Z" is not an active name; neither takes anyone off the
    // list.
    const QList<std::optional<QString>> shifts{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"),
                                               std::nullopt, QStringLiteral("Z")};
    // Two employees of one name: two shifts remove both, the third nothing.
    EXPECT_EQ(OffTodayNames(active, shifts), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(OffTodayNames(active, {std::nullopt}), active);
}

class TodayPanelDbTest : public ::testing::Test {
protected:
    // Binding follows the column order of the statement, so nameId goes before name although the
    // parameters come the other way round. A failed ASSERT here ends only this helper, and the
    // calling test runs on.
    void AddShift(const QString& date, int duty, const QString& start, const QString& end, const QVariant& name,
                  int nameId)
    {
        QSqlQuery q(wp.db());
        q.prepare(QStringLiteral("INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (?,?,?,?,?,?)"));
        for (const QVariant& v : QVariantList{date, duty, nameId, name, start, end})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    }

    test::TempWorkplace wp{false};
    QDate day{2024, 7, 5};
    // Built from day, so it must stay declared after it: members are initialised in order of
    // declaration.
    QString d = ToStoredDate(day);
};

TEST_F(TodayPanelDbTest, DrawsTwentyBarsAndLeavesOutEveryWorker)
{
    QStringList active;
    for (int i = 1; i <= 27; ++i) {
        const QString name = QStringLiteral("社員%1").arg(i, 2, 10, QLatin1Char('0'));
        active.append(name);
        // Start hours run from 08 to 17 by the last digit of i, so numbers 10 and 20 share 08:00
        // and the order between them rests on 氏名ID.
        if (i <= 25)
            AddShift(d, 1, QStringLiteral("%1:00").arg(i % 10 + 8, 2, 10, QLatin1Char('0')), QStringLiteral("20:00"),
                     name, i);
    }
    AddShift(d, 2, QStringLiteral("e01:00"), QStringLiteral("04:00"), QVariant(QMetaType(QMetaType::QString)), 0);
    // A shift on the next day must not count as work today, so 社員26 is still expected in the off
    // list.
    AddShift(ToStoredDate(day.addDays(1)), 1, QStringLiteral("09:00"), QStringLiteral("10:00"),
             QStringLiteral("社員26"), 26);

    TodayPanel panel;
    panel.SetDatabase(wp.db());
    panel.DrawTodayTimeline({day, day, 0, 0, active});
    // 26 shifts fall on this day but 20 bars are drawn. The off list is taken from the whole day,
    // so workers beyond the twentieth bar are not listed as off. ASSERT stops the test before
    // first() could be called on an empty list.
    ASSERT_EQ(panel.Bars().size(), 20);
    // Start, end, 氏名ID order: 08:00 first (社員10, 社員20), after-midnight last.
    EXPECT_EQ(panel.Bars().first().name, QStringLiteral("社員10"));
    EXPECT_EQ(panel.Bars().at(1).name, QStringLiteral("社員20"));
    EXPECT_EQ(panel.OffTodayList(), (QStringList{QStringLiteral("社員26"), QStringLiteral("社員27")}));
    EXPECT_EQ(panel.Heading(), QStringLiteral("  07 / 05 (金） 今日のシフト状況"));
    EXPECT_EQ(panel.AxisText(), TodayAxisText(0));
    EXPECT_EQ(panel.RowScroll()->value(), 0);

    // Only duty 2 today: one unassigned bar; everyone is off.
    panel.DrawTodayTimeline({day, day, 5, 2, active});
    ASSERT_EQ(panel.Bars().size(), 1);
    EXPECT_TRUE(panel.Bars().first().unassigned);
    EXPECT_DOUBLE_EQ(panel.Bars().first().left, 5100);
    EXPECT_EQ(panel.OffTodayList(), active);
}

TEST_F(TodayPanelDbTest, TwoShiftsOfOnePersonRemoveTheNameOnce)
{
    AddShift(d, 1, QStringLiteral("09:00"), QStringLiteral("12:00"), QStringLiteral("山田"), 1);
    AddShift(d, 1, QStringLiteral("17:00"), QStringLiteral("21:00"), QStringLiteral("山田"), 1);
    TodayPanel panel;
    panel.SetDatabase(wp.db());
    panel.DrawTodayTimeline({day, day, 0, 0, {QStringLiteral("山田"), QStringLiteral("鈴木")}});
    EXPECT_EQ(panel.Bars().size(), 2);
    // The second shift finds no 山田 left to remove and must leave 鈴木 alone.
    EXPECT_EQ(panel.OffTodayList(), QStringList{QStringLiteral("鈴木")});
}

TEST_F(TodayPanelDbTest, ScheduleListLinesAndHiddenWhenEmpty)
{
    // The rows go in out of order on purpose: the untimed entry must come first and the
    // after-midnight one last, behind 10:00. One arg() call fills all three %1 places.
    wp.Run(QStringLiteral("INSERT INTO 予定表 (日付, 開始時刻, 内容) VALUES ('%1', 'e00:30', '搬入'), ('%1', NULL, '棚卸し'), "
                          "('%1', '10:00', '会議')").arg(d));
    TodayPanel panel;
    panel.SetDatabase(wp.db());
    panel.ShowTodaysSchedule(day);
    EXPECT_EQ(panel.ScheduleLines(),
              (QStringList{QStringLiteral("   棚卸し"), QStringLiteral("   10:00  会議"), QStringLiteral("   e00:30  搬入")}));
    // The panel is never shown here, so isVisible() would be false in either case; isHidden()
    // tells whether the list itself was hidden.
    EXPECT_FALSE(panel.findChild<QListWidget*>(QStringLiteral("List1"))->isHidden());
    panel.ShowTodaysSchedule(day.addDays(1));
    EXPECT_TRUE(panel.findChild<QListWidget*>(QStringLiteral("List1"))->isHidden());
}

TEST_F(TodayPanelDbTest, ClicksAskForTheDayEditorAndTheScheduleBook)
{
    wp.Run(QStringLiteral("INSERT INTO 予定表 (日付, 開始時刻, 内容) VALUES ('%1', '10:00', '会議')").arg(d));
    AddShift(d, 1, QStringLiteral("09:00"), QStringLiteral("12:00"), QStringLiteral("山田"), 1);
    TodayPanel panel;
    panel.SetDatabase(wp.db());
    // Today differs from the panel's day so that the signals can be told apart: the day editor is
    // asked for today, the schedule book for the day shown.
    const QDate today(2024, 7, 6);
    panel.DrawTodayTimeline({day, today, 0, 0, {}});
    panel.ShowTodaysSchedule(day);
    panel.resize(800, 400);
    panel.show();
    QSignalSpy editor(&panel, &TodayPanel::dayEditorRequested);
    QSignalSpy book(&panel, &TodayPanel::scheduleBookRequested);
    // Twips become pixels at 15 to one. The bar spans 2460 to 3180 across and starts at 350 + 120
    // = 470 down, so this click lands on it; the next one lands away from any bar, and both must
    // ask for the editor.
    QTest::mouseClick(panel.Chart(), Qt::LeftButton, {}, QPoint(2500 / 15, 500 / 15));
    QTest::mouseClick(panel.Chart(), Qt::LeftButton, {}, QPoint(10, 200));
    ASSERT_EQ(editor.count(), 2);
    EXPECT_EQ(editor.first().first().toDate(), today);
    auto* list = panel.findChild<QListWidget*>(QStringLiteral("List1"));
    // Item views take mouse input on their viewport, so the click is sent there and not to the
    // list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(book.count(), 1);
    EXPECT_EQ(book.first().first().toDate(), day);

    // The off-today caption shows and hides the list.
    auto* caption = panel.findChild<QLabel*>(QStringLiteral("Label7"));
    auto* off = panel.findChild<QListWidget*>(QStringLiteral("lstStaff"));
    EXPECT_TRUE(off->isHidden());
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_FALSE(off->isHidden());
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_TRUE(off->isHidden());
}

TEST_F(TodayPanelDbTest, RedrawFromTheSession)
{
    AddShift(d, 1, QStringLiteral("09:00"), QStringLiteral("12:00"), QStringLiteral("山田"), 1);
    AddShift(d, 2, QStringLiteral("13:00"), QStringLiteral("17:00"), QStringLiteral("鈴木"), 2);
    SessionState session;
    session.TodayPanelDate = day;
    session.BaseHour = 5;
    session.PickerDutyId = 2;
    session.ActiveEmployeeNames = {QStringLiteral("山田"), QStringLiteral("鈴木")};
    EXPECT_EQ(TodayPanelInputsFrom(session, day.addDays(1)).today, day.addDays(1));
    // A session without a panel date falls back to the given today.
    EXPECT_EQ(TodayPanelInputsFrom(SessionState{}, day).panelDate, day);
    TodayPanel panel;
    panel.SetDatabase(wp.db());
    // The bars follow the session's panel date, so the result does not depend on the day the test
    // is run.
    panel.Redraw(session);
    ASSERT_EQ(panel.Bars().size(), 1);
    EXPECT_EQ(panel.Bars().first().name, QStringLiteral("鈴木"));
    EXPECT_EQ(panel.AxisText(), TodayAxisText(5));
    // With a duty picked, those working only in another duty are off.
    EXPECT_EQ(panel.OffTodayList(), QStringList{QStringLiteral("山田")});
}

TEST(TodayPanelScreen, SampleFileToday)
{
    test::TempWorkplace wp(true);
    ActiveEmployees employees;
    ASSERT_TRUE(LoadActiveEmployees(wp.db(), &employees).ok);
    TodayPanel panel;
    panel.SetDatabase(wp.db());
    // The sample workplace is expected to hold shifts and schedule entries for the current date,
    // which is read once so that panel date and today agree.
    const QDate today = QDate::currentDate();
    panel.DrawTodayTimeline({today, today, 0, 0, employees.names});
    panel.ShowTodaysSchedule(today);
    // The off-today list starts hidden and is opened here so that it appears in the pictures,
    // which no expectation reads.
    panel.findChild<QListWidget*>(QStringLiteral("lstStaff"))->show();
    EXPECT_FALSE(panel.Bars().isEmpty());
    EXPECT_FALSE(panel.ScheduleLines().isEmpty());
    panel.resize(760, 330);
    panel.show();
    panel.grab().save(QStringLiteral("/tmp/divez_today_panel.png"));
    panel.RowScroll()->setValue(2);
    panel.grab().save(QStringLiteral("/tmp/divez_today_panel_scrolled.png"));
}

}  // namespace
}  // namespace divez
