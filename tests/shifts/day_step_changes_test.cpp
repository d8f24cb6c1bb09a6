// A day step shows the workplace as it then stands: whatever another
// program wrote since the last step (a shift on the next day, an employee
// who joined or left, a blank row on the day left) is seen on that very
// step, on a file and on a server alike, also after steps that found
// nothing new and kept what they had read.
#include "shifts/daily_shift_schedule.h"
#include "data/database.h"
#include "shift_screen_support.h"
#include "support/fixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kChangesMonday(2024, 5, 13);

struct ChangeCase {
    const char* name;
    const char* otherProgram;  // what another program writes before the second step; empty: nothing
    int rows;                  // the rows of Wednesday, the day stepped onto
    QStringList unscheduled;   // the staff without a shift on Wednesday
    const char* tuesday;       // the rows left on Tuesday, the day left: ID/氏名ID
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// What another program writes to the file on its own connection.
void WriteAsAnotherProgram(const QString& path, const QString& sql)
{
    const QString other = u"day-step-other-program"_s;
    ASSERT_TRUE(OpenWorkplaceFile(path, other).ok);
    EXPECT_TRUE(ExecScript(QSqlDatabase::database(other, false), sql).ok);
    CloseWorkplaceFile(other);
}

class DayStepChanges : public ::testing::TestWithParam<ChangeCase> {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0), (2, '佐藤', 0);"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(1, '2024-05-13', 0, 1, '山田', '09:00', '17:00'),"
               "(2, '2024-05-14', 0, 1, '山田', '09:00', '17:00'),"
               "(3, '2024-05-15', 0, 2, '佐藤', '10:00', '18:00')"_s);
    }
    QString Tuesday() const
    {
        QSqlQuery q(wp.db());
        EXPECT_TRUE(q.exec(u"SELECT ID, 氏名ID FROM シフト表 WHERE 日付 = '2024-05-14' ORDER BY ID"_s));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u'/' + q.value(1).toString();
        return rows.join(u' ');
    }
    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

TEST_P(DayStepChanges, TheNextStepShowsWhatAnotherProgramWrote)
{
    const ChangeCase& c = GetParam();
    ShiftScreenSettings settings;
    DailyShiftSchedule screen(wp.db(), settings, EditRights::Full(), nullptr, kChangesMonday);
    screen.show();
    auto* next = screen.findChild<QPushButton*>(u"Command2"_s);
    ASSERT_TRUE(next);
    // A first step that finds nothing new: what it read is kept.
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(screen.ShownDate(), kChangesMonday.addDays(1));
    ASSERT_EQ(screen.model()->rowCount(), 1);
    ASSERT_EQ(screen.UnscheduledStaffNames(), QStringList{u"佐藤"_s});

    if (*c.otherProgram)
        WriteAsAnotherProgram(wp.path(), QString::fromUtf8(c.otherProgram));
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(screen.ShownDate(), kChangesMonday.addDays(2));
    EXPECT_EQ(screen.model()->rowCount(), c.rows);
    EXPECT_EQ(screen.UnscheduledStaffNames(), c.unscheduled);
    EXPECT_EQ(Tuesday(), QString::fromUtf8(c.tuesday));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DayStepChanges,
    ::testing::Values(
        ChangeCase{"NothingWritten", "", 1, {u"山田"_s}, "2/1"},
        ChangeCase{"ShiftAddedOnTheNextDay",
                   "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                   "VALUES (4, '2024-05-15', 0, 1, '山田', '12:00', '20:00')",
                   2, {}, "2/1"},
        ChangeCase{"EmployeeJoined", "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (3, '鈴木', 0)", 1,
                   {u"山田"_s, u"鈴木"_s}, "2/1"},
        ChangeCase{"EmployeeLeft", "UPDATE 従業員情報 SET 退職 = -1 WHERE 氏名ID = 1", 1, {}, "2/1"},
        ChangeCase{"BlankRowOnTheDayLeft",
                   "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                   "VALUES (5, '2024-05-14', 0, 2, '佐藤', '00:00', '00:00')",
                   1, {u"山田"_s}, "2/1"},
        ChangeCase{"NameTakenOnTheDayLeft", "UPDATE シフト表 SET 氏名 = NULL WHERE ID = 2", 1, {u"山田"_s},
                   "2/0"}),
    [](const auto& info) { return std::string(info.param.name); });


// The day's plans and reservations that cannot be read are said so in their
// lists, not shown as a day without any.
struct UnreadListCase {
    const char* name;
    const char* table;  // taken away by another program before the step
    const char* list;   // the list that tells it
    const char* first;  // its first line
};

void PrintTo(const UnreadListCase& c, std::ostream* os) { *os << c.name; }

class DayListsUnread : public ::testing::TestWithParam<UnreadListCase> {
protected:
    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

TEST_P(DayListsUnread, TheListSaysItCouldNotBeRead)
{
    const UnreadListCase& c = GetParam();
    ShiftScreenSettings settings;
    DailyShiftSchedule screen(wp.db(), settings, EditRights::Full(), nullptr, kChangesMonday);
    screen.show();
    auto* next = screen.findChild<QPushButton*>(u"Command2"_s);
    auto* list = screen.findChild<QListWidget*>(QString::fromUtf8(c.list));
    ASSERT_TRUE(next && list);
    WriteAsAnotherProgram(wp.path(), u"ALTER TABLE "_s + QString::fromUtf8(c.table) + u" RENAME TO 取り外し"_s);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(screen.ShownDate(), kChangesMonday.addDays(1));
    ASSERT_GE(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QString::fromUtf8(c.first));
    EXPECT_FALSE(list->item(1)->text().trimmed().isEmpty());
    EXPECT_FALSE(list->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Cases, DayListsUnread,
                         ::testing::Values(UnreadListCase{"Plans", "予定表", "List3", "   予定を読み込めませんでした。"},
                                           UnreadListCase{"Reservations", "予約表", "List2",
                                                          "   予約を読み込めませんでした。"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
