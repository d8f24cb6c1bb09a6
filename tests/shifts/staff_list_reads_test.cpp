// The day screens keep the staff list they read and read it again only when
// the file changed: stepping through days costs no ledger read, while a new,
// renamed or retired employee is still seen on the next step.
#include "shifts/daily_shift_schedule.h"
#include "data/active_employees.h"
#include "data/content_mark.h"
#include "data/database.h"
#include "shift_screen_support.h"
#include "support/fixture.h"
#include "support/statement_watch.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kMonday(2024, 5, 13);

// Counts the statements a connection runs that read the active staff.
class StaffReadCounter {
public:
    explicit StaffReadCounter(const QSqlDatabase& db)
        : watch_(db, [this](const QString& sql) {
              if (sql.contains(u"FROM 従業員情報 WHERE "_s + ActiveEmployeeCondition()))
                  ++reads;
          })
    {
    }

    int reads = 0;

private:
    test::StatementWatch watch_;
};

struct StepCase {
    const char* name;
    // What happens to the file between the first and the second step.
    std::function<void(test::TempWorkplace&)> change;
    int readsOnStep;  // staff reads the second step makes
    QStringList unscheduledAfter;
};

class StaffListReads : public ::testing::TestWithParam<StepCase> {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0), (2, '佐藤', 0);"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(1, '2024-05-14', 0, 1, '山田', '09:00', '17:00')"_s);
    }
    // The reads are counted through the file's own statement trace.
    test::TempWorkplace wp{false, {}, test::WorkplaceKind::File};
    test::ScriptedMessages messages;
};

// Another program (its own connection) writes to the file.
void FromAnotherProgram(const test::TempWorkplace& wp, const QString& sql)
{
    const QString other = u"staff-other-program"_s;
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), other).ok);
    EXPECT_TRUE(ExecScript(QSqlDatabase::database(other, false), sql).ok);
    CloseWorkplaceFile(other);
}

TEST_P(StaffListReads, DayStepReadsTheStaffOnlyAfterAChange)
{
    const StepCase& c = GetParam();
    ShiftScreenSettings settings;
    DailyShiftSchedule screen(wp.db(), settings, EditRights::Full(), nullptr, kMonday);
    screen.show();
    auto* next = screen.findChild<QPushButton*>(u"Command2"_s);
    auto* previous = screen.findChild<QPushButton*>(u"Command1"_s);
    ASSERT_TRUE(next && previous);

    StaffReadCounter counter(wp.db());
    // Plain steps back and forth: the list read at the opening serves them.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(previous, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(counter.reads, 0);
    EXPECT_EQ(screen.ShownDate(), kMonday.addDays(1));
    EXPECT_EQ(screen.UnscheduledStaffNames(), QStringList{u"佐藤"_s});

    if (c.change)
        c.change(wp);
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(counter.reads, c.readsOnStep);
    EXPECT_EQ(screen.ShownDate(), kMonday);
    EXPECT_EQ(screen.UnscheduledStaffNames(), c.unscheduledAfter);
    // Once read again, the next plain step reads nothing.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(counter.reads, c.readsOnStep);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaffListReads,
    ::testing::Values(
        StepCase{"NothingChanged", {}, 0, {u"山田"_s, u"佐藤"_s}},
        StepCase{"EmployeeAddedHere",
                 [](test::TempWorkplace& wp) {
                     wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (3, '鈴木', 0)"_s);
                 },
                 1, {u"山田"_s, u"佐藤"_s, u"鈴木"_s}},
        StepCase{"EmployeeRetiredHere",
                 [](test::TempWorkplace& wp) { wp.Run(u"UPDATE 従業員情報 SET 退職 = -1 WHERE 氏名ID = 2"_s); },
                 1, {u"山田"_s}},
        StepCase{"EmployeeRenamedByAnotherProgram",
                 [](test::TempWorkplace& wp) {
                     FromAnotherProgram(wp, u"UPDATE 従業員情報 SET 氏名 = '佐藤　花子' WHERE 氏名ID = 2"_s);
                 },
                 1, {u"山田"_s, u"佐藤　花子"_s}},
        StepCase{"EmployeeAddedByAnotherProgram",
                 [](test::TempWorkplace& wp) {
                     FromAnotherProgram(wp, u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (4, '田中', 0)"_s);
                 },
                 1, {u"山田"_s, u"佐藤"_s, u"田中"_s}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
