/*
 * Opens the daily schedule on a temporary workplace at a fixed Friday, drives it through its
 * public methods and compares the outcome with the stored rows, the model, the messages and the
 * painted pixels. Most tests insert their rows by SQL before opening the screen, because it loads
 * its day while opening. Writes are read back from the table itself, so a value that changed only
 * on the screen would not pass. Questions go to the scripted messages: a queued answer is used
 * first, and with none queued the action goes ahead.
 */
#include "shifts/daily_shift_schedule.h"
#include "shifts/basic_shift_editor.h"
#include "chart/shift_chart.h"
#include "shift_screen_support.h"
#include "support/fixture.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTableView>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Two steps on from this day is a Sunday, and its weekday template is stored under 2000-01-05.
const QDate kFriday(2024, 5, 10);

class DailyScheduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0), (2, '山田　太郎', 0), "
               "(3, '佐藤　花子', 0), (4, '鈴木　退職', -1)"_s);
    }
    std::unique_ptr<DailyShiftSchedule> Open(EditRights rights = EditRights::Full(), int baseHour = 5)
    {
        ShiftScreenSettings s;
        s.baseHour = baseHour;
        return std::make_unique<DailyShiftSchedule>(wp.db(), s, rights, nullptr, kFriday);
    }
    // Reads the saved value past the screen's model. The column name is UTF-8 and becomes part of
    // the SQL text, as does the condition given to Count.
    QVariant Value(qint64 id, const char* column) const
    {
        return wp.Scalar(u"SELECT "_s + QString::fromUtf8(column) + u" FROM シフト表 WHERE ID = "_s
                         + QString::number(id));
    }
    int Count(const QString& where) const
    {
        return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
    }

    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

TEST_F(DailyScheduleTest, LoadsTheDayAndItsSideLists)
{
    // Shift 2 belongs to the next day, so it must not load, and 山田 still counts as unscheduled on
    // the 10th.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-10', 0, 3, '佐藤　花子', '09:00', '17:00'), (2, '2024-05-11', 0, 1, '山田', '09:00', '17:00');"
           "INSERT INTO 予定表 (ID, 日付, 開始時刻, 内容) VALUES (1, '2024-05-10', '09:00', 'X'), (2, '2024-05-10', NULL, '朝礼');"
           "INSERT INTO 予約表 (ID, 日付, 開始時刻, ご予約名) VALUES (1, '2024-05-10', '18:30', 'Y'), "
           "(2, '2024-05-10', 'e00:30', '深夜'), (3, '2024-05-10', '20:00', NULL)"_s);
    auto s = Open();
    EXPECT_EQ(s->objectName(), u"frmShiftB3x"_s);
    EXPECT_EQ(s->windowTitle(), u"シフト勤務予定表"_s);
    ASSERT_EQ(s->model()->rowCount(), 1);
    EXPECT_EQ(s->UnscheduledStaffNames(), (QStringList{u"山田"_s, u"山田　太郎"_s}));
    // The entry without a start time comes first and shows no time, although it was inserted
    // second.
    EXPECT_EQ(s->ScheduleLines(), (QStringList{u"   朝礼"_s, u"   09:00  X"_s}));
    // The after-midnight marker stays as stored; a reservation without a
    // name still gets its honorific.
    EXPECT_EQ(s->ReservationLines(), (QStringList{u"   18:30  Y様"_s, u"   20:00  様"_s, u"   e00:30  深夜様"_s}));
    EXPECT_EQ(DailyShiftSchedule::DutyCaption({}), u"≪　すべての勤務担当　≫　"_s);
}

TEST_F(DailyScheduleTest, DayChangeSweepsOnlyWithRights)
{
    // A shift from 00:00 to 00:00 is what the sweep removes, even with an employee assigned to it.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-10', 0, 3, '佐藤　花子', '00:00', '00:00')"_s);
    {
        auto ro = Open(EditRights::ReadOnly());
        ro->ShowNextDay();
        EXPECT_EQ(ro->ShownDate(), kFriday.addDays(1));
        ro->ShowPreviousDay();
        // Closing is tried as well as both steps: with read-only rights none of them may delete
        // the row.
        ro->reject();
        EXPECT_EQ(Count(u"ID = 1"_s), 1);
    }
    auto s = Open();
    s->ShowNextDay();
    EXPECT_EQ(Count(u"ID = 1"_s), 0);
}

TEST_F(DailyScheduleTest, AddAssignEditDelete)
{
    // A basic shift is a row dated 1999-01-01 whose 氏名 holds the shift's name;
    // ApplyBasicShiftToCurrent finds it by that name below.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
           "(9, '1999-01-01', 0, '日勤', '09:00', '18:00', 60)"_s);
    auto s = Open();
    s->AddDayShift();
    s->AddDayShift();
    ASSERT_EQ(s->model()->rowCount(), 2);
    // New ids go on from the highest stored one: the basic shift has 9, so the added rows get 10
    // and 11.
    EXPECT_EQ(s->model()->Row(0).id, 10);
    EXPECT_EQ(s->model()->Row(1).id, 11);
    EXPECT_EQ(Value(10, "担当ID").toInt(), 0);
    EXPECT_TRUE(Value(10, "氏名").isNull());

    // An exact full name wins although it is part of a longer name.
    s->SetCurrentCell(0, ShiftField::Name);
    s->AssignEmployeeByName(u"山田"_s);
    EXPECT_EQ(Value(10, "氏名ID").toInt(), 1);
    // A part that fits one person only gives the full name.
    s->AssignEmployeeByName(u"花子"_s);
    EXPECT_EQ(Value(10, "氏名").toString(), u"佐藤　花子"_s);
    EXPECT_EQ(Value(10, "氏名ID").toInt(), 3);
    // Several fit: the shift becomes undecided.
    s->AssignEmployeeByName(u"山"_s);
    EXPECT_TRUE(Value(10, "氏名").isNull());
    EXPECT_EQ(Value(10, "氏名ID").toInt(), 0);
    // Retired staff never match.
    s->AssignEmployeeByName(u"退職"_s);
    EXPECT_EQ(Value(10, "氏名ID").toInt(), 0);

    s->ApplyBasicShiftToCurrent(u"日勤"_s);
    EXPECT_EQ(Value(10, "出勤時刻").toString(), u"09:00"_s);
    // 09:00 to 18:00 is 9 hours, less the 60-minute break gives 8.
    EXPECT_DOUBLE_EQ(Value(10, "勤務時間").toDouble(), 8);

    EXPECT_TRUE(s->EditCell(0, ShiftField::End, u"20"_s));
    // 09:00 to 20:00 is 11 hours, less the break 10, of which 2 are overtime.
    EXPECT_DOUBLE_EQ(Value(10, "残業時間").toDouble(), 2);
    EXPECT_FALSE(s->EditCell(0, ShiftField::Start, u"abc"_s));
    EXPECT_EQ(messages.Texts().last(), u"時刻に誤りがあります。"_s);

    s->SetCurrentCell(1, ShiftField::Name);
    s->DeleteDayShift();
    // Row 11 was never given a name, so the question calls the shift 未定. No answer is queued, so
    // the deletion goes ahead.
    EXPECT_EQ(messages.Texts().last(), u"未定のシフトを削除します。よろしいですか？"_s);
    EXPECT_EQ(Count(u"ID = 11"_s), 0);
}

TEST_F(DailyScheduleTest, ShowingARowsNameDoesNotChangeIt)
{
    // The shift belongs to a retired employee, whom the name search never matches. If merely
    // entering and leaving the name cell ran that search, 氏名ID would drop from 4 to 0.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-10', 0, 4, '鈴木　退職', '09:00', '17:00')"_s);
    auto s = Open();
    s->SetCurrentCell(0, ShiftField::Name);
    s->SetCurrentCell(0, ShiftField::Start);
    EXPECT_EQ(Value(1, "氏名ID").toInt(), 4);
}

TEST_F(DailyScheduleTest, UnscheduledStaffClickAsksFirst)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-10', 0, 0, NULL, '09:00', '17:00')"_s);
    auto s = Open();
    s->SetCurrentCell(0, ShiftField::Name);
    // The single No is used up by the first click; the second click finds no queued answer and the
    // change is made.
    messages.answers = {QMessageBox::No};
    s->AssignUnscheduledStaff(u"山田"_s);
    EXPECT_EQ(Value(1, "氏名ID").toInt(), 0);
    s->AssignUnscheduledStaff(u"山田"_s);
    EXPECT_EQ(messages.Texts().last(), u"氏名を変更します。よろしいですか？"_s);
    EXPECT_EQ(Value(1, "氏名ID").toInt(), 1);
    // The list must be renewed after the assignment, as 山田 now has a shift on this day.
    EXPECT_FALSE(s->UnscheduledStaffNames().contains(u"山田"_s));
}

TEST_F(DailyScheduleTest, WeekdayTemplateCopy)
{
    auto s = Open();
    messages.answers = {QMessageBox::No};
    s->CopyWeekdayShifts();
    EXPECT_EQ(messages.Texts(), QStringList{u" 曜日別シフトが登録されていません。曜日別シフトを登録しますか？"_s});

    // Friday's template is keyed 2000-01-05; the copy keeps the stored hours.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間) VALUES "
           "(20, '2000-01-05', 1, 3, '佐藤　花子', 'e01:00', '05:00', 4),"
           "(21, '2000-01-05', 2, 0, NULL, '09:00', '17:00', 8),"
           "(22, '2000-01-01', 2, 0, NULL, '09:00', '17:00', 8)"_s);
    // Rows 20 and 21 are copied; 22 lies under Monday's key and stays out, so the day gets two
    // rows.
    s->CopyWeekdayShifts();
    EXPECT_EQ(Count(u"日付 = '2024-05-10'"_s), 2);
    // The copies are numbered in order of start time, not of template id or 担当ID. As text 'e01:00'
    // sorts after '09:00', so row 21 becomes 23 and row 20 becomes 24.
    EXPECT_EQ(Value(23, "出勤時刻").toString(), u"09:00"_s);
    EXPECT_EQ(Value(24, "出勤時刻").toString(), u"e01:00"_s);
    EXPECT_DOUBLE_EQ(Value(24, "勤務時間").toDouble(), 4);
    EXPECT_EQ(s->model()->rowCount(), 2);
}

TEST_F(DailyScheduleTest, CaptionsAndWeekdayColumns)
{
    const DayCaption sunday = DayCaptionFor(QDate(2025, 5, 11));
    EXPECT_EQ(sunday.date, u"05 / 11 (日）"_s);
    EXPECT_EQ(sunday.weekday, u"Sunday"_s);
    EXPECT_TRUE(sunday.red);
    EXPECT_FALSE(DayCaptionFor(QDate(2025, 5, 10)).red);
    EXPECT_TRUE(DayCaptionFor(QDate(2024, 5, 6)).red);  // substitute holiday
    // With false the week starts on Sunday, so Wednesday is column 3 and Sunday 0. With true it
    // starts on Monday, which makes them 2 and 6.
    EXPECT_EQ(WeekdayTableColumn(QDate(2024, 5, 8), false), 3);
    EXPECT_EQ(WeekdayTableColumn(QDate(2024, 5, 8), true), 2);
    EXPECT_EQ(WeekdayTableColumn(QDate(2024, 5, 12), false), 0);
    EXPECT_EQ(WeekdayTableColumn(QDate(2024, 5, 12), true), 6);
    // The template date is a key counted from Monday as 2000-01-01 to Friday as 2000-01-05. It
    // does not fall on the weekday it stands for: 2000-01-01 was a Saturday.
    EXPECT_EQ(WeekdayTemplateDateFor(QDate(2024, 1, 1)), QDate(2000, 1, 1));
}

// The date and weekday captions show a Sunday or a holiday in red, and go
// back to the ordinary colour on the next working day, as stepped with the
// day buttons.
TEST_F(DailyScheduleTest, RedDaysShowTheirCaptionsInRed)
{
    auto s = Open();
    s->show();
    auto* next = s->findChild<QPushButton*>(u"Command2"_s);
    auto* date = s->findChild<QLabel*>(u"Text17"_s);
    auto* weekday = s->findChild<QLabel*>(u"Text9"_s);
    ASSERT_TRUE(next && date && weekday);
    // One clearly red pixel in the painted label is enough. White ground fails on green and blue,
    // and black text fails on red.
    const auto shownRed = [](QLabel* label) {
        const QImage image = label->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    };
    // Friday, Saturday, Sunday, then Monday the 13th.
    for (const bool red : {false, false, true, false}) {
        SCOPED_TRACE(s->ShownDate().toString(Qt::ISODate).toStdString());
        EXPECT_EQ(shownRed(date), red);
        EXPECT_EQ(shownRed(weekday), red);
        // The step comes after the checks, so the first round sees the Friday the screen opened
        // on.
        QTest::mouseClick(next, Qt::LeftButton);
    }
    // A holiday on a weekday (the substitute holiday of 2024-05-06) is red too.
    s->ShowDay(QDate(2024, 5, 6));
    EXPECT_TRUE(shownRed(date));
    EXPECT_TRUE(shownRed(weekday));
}

TEST_F(DailyScheduleTest, ScreenshotWithBars)
{
    // The rows cover an end on the half hour, a shift without an employee, one that runs past
    // midnight (22:00 to 06:00) and one that starts after it with the e marker. Each must get a
    // bar.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-10', 0, 3, '佐藤　花子', '09:00', '17:30'),"
           "(2, '2024-05-10', 0, 0, NULL, '10:00', '15:00'),"
           "(3, '2024-05-10', 0, 1, '山田', '22:00', '06:00'),"
           "(4, '2024-05-10', 0, 2, '山田　太郎', 'e01:00', '05:00')"_s);
    auto s = Open(EditRights::Full(), 8);
    s->show();
    s->SetCurrentCell(1, ShiftField::Start);
    ASSERT_NE(s->chart(), nullptr);
    EXPECT_EQ(s->chart()->bars().size(), 4);
    const QImage shot = s->grab().toImage();
    // save returns false when the file can't be written, so the test needs a /tmp it can write to.
    EXPECT_TRUE(shot.save(u"/tmp/daily_shift_schedule.png"_s));
}

}  // namespace
}  // namespace divez
