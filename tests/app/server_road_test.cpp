// The main program on a workplace on the server, as a person uses it: it
// opens and names the server's database, a shift added on the daily
// schedule is stored there, and the workplace copied back into a file holds
// what the server holds. (The time card, the payroll run and the exports run
// on the server in their own cases, in the server run of these tests.)
#include "app/app_driver.h"

#include "data/server_address.h"
#include "data/workplace_copy.h"
#include "shifts/daily_shift_schedule.h"
#include "support/server_cluster.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

qint64 Count(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

TEST(ServerRoadTest, OpensAddsADayShiftAndCopiesBackToAFile)
{
    DIVEZ_REQUIRE_SERVER();
    test::AppDriver app(test::WorkplaceKind::Server);
    const QString uri = app.workplace().path();
    ASSERT_TRUE(IsServerAddress(uri));
    const QString database = ParseServerAddress(uri)->database;
    EXPECT_TRUE(app.window().windowTitle().contains(database)) << app.window().windowTitle().toStdString();
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString todays = QStringLiteral("SELECT count(*) FROM シフト表 WHERE 日付 = '%1'").arg(today);
    const qint64 before = Count(app.workplace().db(), todays);
    // シフトの追加 on today's schedule, for all duties: the duty chooser
    // comes first, and its first duty is taken with Enter.
    test::OpenDailySchedule(app, [&](DailyShiftSchedule* s) {
        auto* add = test::Find<QPushButton>(s, QStringLiteral("Command8"));
        ASSERT_NE(add, nullptr);
        app.WhenModal([&] { test::Click(add); },
                      [&](QWidget* chooser) { QTest::keyClick(chooser, Qt::Key_Return); }, 1500);
        QCoreApplication::processEvents();
        // Counted while the day is shown: a row still without a person is
        // swept away when the day is left, on a server as on a file.
        EXPECT_EQ(Count(app.workplace().db(), todays), before + 1)
            << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    });
    EXPECT_EQ(Count(app.workplace().db(), todays), before);

    // What the server holds now, written back into a file and read by sqlite3.
    QTemporaryDir dir;
    const QString back = dir.filePath(QStringLiteral("back.qrd"));
    const Result<CopyOutcome> copied = CopyWorkplace(uri, back);
    ASSERT_TRUE(copied.ok) << copied.error.toStdString();
    const QStringList rows = test::DumpedDataRows(back);
    const qint64 onServer = Count(app.workplace().db(), QStringLiteral("SELECT count(*) FROM シフト表"));
    qint64 shiftRows = 0;
    for (const QString& row : rows)
        shiftRows += row.startsWith(QStringLiteral("INSERT INTO \"シフト表\"")) ? 1 : 0;
    EXPECT_EQ(shiftRows, onServer);
    EXPECT_EQ(qint64(rows.size()), copied->rows);
}

}  // namespace
}  // namespace divez
