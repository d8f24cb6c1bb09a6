// The time card and the main program write the same file at once: a second
// process runs the time card's clock-in 1,000 times while this one adds and
// recomputes attendance rows and edits shifts as the main program's screens
// do. Afterwards every row is there once, the keys are distinct, every
// recomputation that reported itself stored is in the file (one that ran out
// of its wait says so) and the file is intact.
#include "core/timecard/time_card_store.h"

#include "data/database.h"
#include "data/payroll_rules.h"
#include "data/record_ids.h"
#include "core/shifts/shift_row_calculation.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr int kClockIns = 1000;
constexpr int kWorkerEmployees = 10;
const char* const kWorkerVariable = "DIVEZ_CLOCK_IN_WORKER_FILE";

QDate WorkerDate(int i) { return QDate(2030, 1, 1).addDays(i / kWorkerEmployees); }

// The second process: only runs when the test below starts this program
// with the file to work on.
TEST(ConcurrentClockInWorker, ClocksInAThousandTimes)
{
    const QString path = qEnvironmentVariable(kWorkerVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of ConcurrentClockIn";
    ASSERT_TRUE(OpenWorkplaceFile(path, u"worker"_s));
    const QSqlDatabase db = QSqlDatabase::database(u"worker"_s);
    int stored = 0;
    for (int i = 0; i < kClockIns; ++i) {
        ClockInRequest r;
        r.employee = {1 + i % kWorkerEmployees, u"時計"_s};
        r.date = WorkerDate(i);
        r.startText = u"09:00"_s;
        r.now = QTime(9, 0);
        const ClockInOutcome o = StoreClockIn(db, r);
        EXPECT_EQ(o.status, ClockInStatus::Stored) << i << ' ' << o.error.toStdString();
        stored += o.status == ClockInStatus::Stored;
        // People clock in one after another, never back to back. Without a
        // moment between two clock-ins the loop would hold the file's write
        // lock nearly all the time, and the main program's writes would get
        // their turn only after the whole run, not in between.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(stored, kClockIns);
}

// 1 when the recomputation was stored; 0 when it was not, which it must
// then say with a reason a screen can show (a busy file waited out).
int StoredOrTold(const RowCalculationResult& r)
{
    if (r.stored())
        return 1;
    EXPECT_TRUE(r.status == RowCalculationStatus::DatabaseError && !r.error.isEmpty())
        << "a recomputation not stored without a word: " << int(r.status);
    return 0;
}

TEST(ConcurrentClockIn, EveryRowOnceWithDistinctKeysAndAnIntactFile)
{
    test::TempWorkplace wp;
    wp.Run(u"DELETE FROM 出勤簿; DELETE FROM シフト表;"_s);

    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWorkerVariable), wp.path());
    // The worker runs its one case whatever shard this program runs as.
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE",
                             "GTEST_FILTER", "GTEST_OUTPUT"})
        env.remove(QString::fromLatin1(name));
    worker.setProcessEnvironment(env);
    worker.setProcessChannelMode(QProcess::MergedChannels);
    worker.start(QCoreApplication::applicationFilePath(),
                 {u"--gtest_filter=ConcurrentClockInWorker.*"_s});
    ASSERT_TRUE(worker.waitForStarted(10000));

    // Meanwhile: attendance-book entries recomputed, and shift edits.
    const QSqlDatabase db = wp.db();
    PayrollRules rules;
    ASSERT_TRUE(LoadPayrollRules(db, rules));
    HourOptions options;
    QList<qint64> mine;
    int recomputed = 0;
    int shiftEdits = 0;
    int shiftEndsMoved = 0;
    for (int i = 0; worker.state() != QProcess::NotRunning || i < 20; ++i) {
        qint64 id = 0;
        if (AddRowWithNextId(db, u"出勤簿"_s,
                             {{u"日付"_s, u"2029-12-01"_s}, {u"氏名ID"_s, 500}, {u"氏名"_s, u"帳簿"_s},
                              {u"出勤時刻"_s, u"09:00"_s}, {u"退勤時刻"_s, u"17:30"_s}, {u"休憩時間"_s, 30}},
                             &id)) {
            mine << id;
            recomputed += StoredOrTold(ShiftHoursCalculation(db, HourRowTable::Attendance, id, options, rules));
        }
        qint64 shiftId = 0;
        if (AddRowWithNextId(db, u"シフト表"_s,
                             {{u"日付"_s, u"2029-12-01"_s}, {u"氏名ID"_s, 500}, {u"出勤時刻"_s, u"10:00"_s},
                              {u"退勤時刻"_s, u"15:00"_s}},
                             &shiftId)) {
            ++shiftEdits;
            shiftEndsMoved += StoredOrTold(ShiftHoursCalculation(
                db, HourRowTable::Shift, shiftId, options, rules,
                ShiftRowEdit{std::nullopt, u"16:00"_s, std::nullopt, std::nullopt, std::nullopt}));
        }
        worker.waitForFinished(5);
    }
    if (worker.state() != QProcess::NotRunning) {
        ASSERT_TRUE(worker.waitForFinished(300000));
    }
    ASSERT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 0) << worker.readAll().toStdString();

    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE 日付 >= '2030-01-01'"_s).toInt(), kClockIns);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM (SELECT DISTINCT 氏名ID, 日付 FROM 出勤簿 "
                        "WHERE 日付 >= '2030-01-01') AS stamped"_s)
                  .toInt(),
              kClockIns);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE 氏名ID = 500"_s).toInt(), mine.size());
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE 氏名ID = 500 AND 勤務時間 = 8.0"_s).toInt(),
              recomputed);
    // Taking turns, every write of the main side got in between clock-ins:
    // none waited out its budget.
    EXPECT_EQ(recomputed, mine.size());
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 氏名ID = 500"_s).toInt(), shiftEdits);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 氏名ID = 500 AND 退勤時刻 = '16:00'"_s).toInt(),
              shiftEndsMoved);
    EXPECT_EQ(shiftEndsMoved, shiftEdits);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(DISTINCT ID) = COUNT(*) FROM 出勤簿"_s).toInt(), 1);
    // Only a file has pages of its own to check; the server keeps its own.
    if (!wp.onServer()) {
        EXPECT_EQ(wp.Scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
    }
    EXPECT_GT(mine.size(), 0);
}

}  // namespace
}  // namespace divez
