// A step to another day sweeps the day left of its blank rows. When the day
// was read with nothing to sweep and nobody wrote since, the step makes no
// second look at the file; any write in between, by this program or another,
// has the sweep look and do its work as ever.
#include "shifts/daily_shift_schedule.h"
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

// Counts the sweep's looks a connection makes at the shift table.
class SweepLookCounter {
public:
    explicit SweepLookCounter(const QSqlDatabase& db)
        : watch_(db, [this](const QString& sql) {
              if (sql.startsWith(u"SELECT 1 FROM シフト表"_s))
                  ++looks;
          })
    {
    }

    int looks = 0;

private:
    test::StatementWatch watch_;
};

// Another program (its own connection) writes to the file.
void FromAnotherProgram(const test::TempWorkplace& wp, const QString& sql)
{
    const QString other = u"sweep-other-program"_s;
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), other).ok);
    EXPECT_TRUE(ExecScript(QSqlDatabase::database(other, false), sql).ok);
    CloseWorkplaceFile(other);
}

struct StepCase {
    const char* name;
    // What happens to the shown day's rows before the step away from it.
    std::function<void(const test::TempWorkplace&)> change;
    int looks;           // the sweep's looks the step makes
    const char* after;   // the day left's rows after the step: ID/氏名ID/出勤時刻/退勤時刻
};

class DayStepSweep : public ::testing::TestWithParam<StepCase> {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0), (2, '佐藤', 0);"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(1, '2024-05-13', 0, 1, '山田', '09:00', '17:00'),"
               "(2, '2024-05-13', 0, 0, NULL, '10:00', '18:00'),"
               "(3, '2024-05-14', 0, 2, '佐藤', '09:00', '17:00')"_s);
    }
    QString DayRows(const char* day) const
    {
        QSqlQuery q(wp.db());
        EXPECT_TRUE(q.exec(u"SELECT ID, 氏名ID, 出勤時刻, 退勤時刻 FROM シフト表 WHERE 日付 = '"_s
                           + QString::fromUtf8(day) + u"' ORDER BY ID"_s));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()}
                        .join(u'/');
        return rows.join(u' ');
    }
    // The looks are counted through the file's own statement trace.
    test::TempWorkplace wp{false, {}, test::WorkplaceKind::File};
    test::ScriptedMessages messages;
};

TEST_P(DayStepSweep, SweepsWhatWasWrittenSinceTheRead)
{
    const StepCase& c = GetParam();
    ShiftScreenSettings settings;
    DailyShiftSchedule screen(wp.db(), settings, EditRights::Full(), nullptr, kMonday);
    screen.show();
    auto* next = screen.findChild<QPushButton*>(u"Command2"_s);
    ASSERT_TRUE(next);
    ASSERT_EQ(screen.model()->rowCount(), 2);

    if (c.change)
        c.change(wp);
    SweepLookCounter counter(wp.db());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(screen.ShownDate(), kMonday.addDays(1));
    EXPECT_EQ(counter.looks, c.looks);
    EXPECT_EQ(DayRows("2024-05-13"), QString::fromUtf8(c.after));
    EXPECT_EQ(screen.model()->rowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DayStepSweep,
    ::testing::Values(
        StepCase{"NothingWritten", nullptr, 0, "1/1/09:00/17:00 2/0/10:00/18:00"},
        StepCase{"AnotherProgramAddsABlankRow",
                 [](const test::TempWorkplace& wp) {
                     FromAnotherProgram(wp, u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                                            "VALUES (4, '2024-05-13', 0, 2, '佐藤', '00:00', '00:00')"_s);
                 },
                 1, "1/1/09:00/17:00 2/0/10:00/18:00"},
        StepCase{"AnotherProgramTakesAName",
                 [](const test::TempWorkplace& wp) {
                     FromAnotherProgram(wp, u"UPDATE シフト表 SET 氏名 = NULL WHERE ID = 1"_s);
                 },
                 1, "1/0/09:00/17:00 2/0/10:00/18:00"},
        StepCase{"ThisProgramEmptiesATime",
                 [](const test::TempWorkplace& wp) {
                     wp.Run(u"UPDATE シフト表 SET 出勤時刻 = '0', 退勤時刻 = '0' WHERE ID = 2"_s);
                 },
                 1, "1/1/09:00/17:00"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
