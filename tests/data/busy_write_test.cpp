// Three programs adding rows to one workplace file at once, and a program
// holding a long read while others write: no add may fail.
//
// The writers are this test program started again as child processes (one
// connection each, as the three programs have), running the case
// BusyWriterProcess.Adds, which does nothing unless started that way.
#include "data/database.h"
#include "data/shift_row.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace divez {
namespace {

const char* const kFileVariable = "DIVEZ_BUSY_WRITER_FILE";
const char* const kAddsVariable = "DIVEZ_BUSY_WRITER_ADDS";

// The child's side: adds the asked number of shift rows and fails on the
// first add that does not go through.
TEST(BusyWriterProcess, Adds)
{
    const QString path = qEnvironmentVariable(kFileVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as a child of the busy-write cases";
    const int adds = qEnvironmentVariableIntValue(kAddsVariable);
    const QString connection = QUuid::createUuid().toString();
    ASSERT_TRUE(OpenWorkplaceFile(path, connection).ok);
    {
        const QSqlDatabase db = QSqlDatabase::database(connection, false);
        for (int i = 0; i < adds; ++i) {
            ShiftRow row;
            row.date = QDate(2026, 12, 1).addDays(i % 28);
            const DbResult added = AddShiftRow(db, row);
            ASSERT_TRUE(added.ok) << "add " << i << ": " << added.error.toStdString();
        }
    }
    CloseWorkplaceFile(connection);
}

std::unique_ptr<QProcess> StartWriter(const QString& path, int adds)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFileVariable), path);
    env.insert(QString::fromLatin1(kAddsVariable), QString::number(adds));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=BusyWriterProcess.Adds"),
                    QStringLiteral("--gtest_brief=1")});
    return process;
}

// A workplace file in memory-backed storage where there is one, so the
// thousands of commits measure the locking, not the disk.
class FastWorkplace {
public:
    FastWorkplace()
        : dir_(QDir(QStringLiteral("/dev/shm")).exists() &&
                       QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                   ? QStringLiteral("/dev/shm/divez-busy-XXXXXX")
                   : QDir::tempPath() + QStringLiteral("/divez-busy-XXXXXX")),
          path_(dir_.filePath(QStringLiteral("busy.qrd")))
    {
        const DbResult created = CreateWorkplaceFile(path_, WorkplaceScripts(false));
        EXPECT_TRUE(created.ok) << created.error.toStdString();
    }
    const QString& path() const { return path_; }
    qint64 Scalar(const QString& sql) const
    {
        const QString connection = QUuid::createUuid().toString();
        if (!OpenWorkplaceFile(path_, connection, true).ok)
            return -1;
        qint64 n = -1;
        {
            QSqlQuery q(QSqlDatabase::database(connection, false));
            if (q.exec(sql) && q.next())
                n = q.value(0).toLongLong();
        }
        CloseWorkplaceFile(connection);
        return n;
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

void ExpectCleanEnd(QProcess& p)
{
    ASSERT_TRUE(p.waitForFinished(120000));
    const std::string output = p.readAll().toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(p.exitCode(), 0) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
}

TEST(BusyWriteTest, ThreeProgramsAddingAtOnceNeverFail)
{
    FastWorkplace w;
    constexpr int kAdds = 2000;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < 3; ++i)
        writers.push_back(StartWriter(w.path(), kAdds));
    for (auto& p : writers)
        ExpectCleanEnd(*p);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT count(*) FROM シフト表")), 3 * kAdds);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT count(DISTINCT ID) FROM シフト表")), 3 * kAdds);
}

TEST(BusyWriteTest, AWriteOutlastsAnotherProgramsLongRead)
{
    test::FileWorkplace w(true);
    const QString reader = QUuid::createUuid().toString();
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), reader, true).ok);
    auto writer = StartWriter(w.path(), 20);
    {
        // A read left open for longer than a connection waits by itself.
        QSqlQuery q(QSqlDatabase::database(reader, false));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM シフト表")));
        ASSERT_TRUE(q.next());
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 7000)
            writer->waitForFinished(100);
    }
    ExpectCleanEnd(*writer);
    CloseWorkplaceFile(reader);
}

}  // namespace
}  // namespace divez
