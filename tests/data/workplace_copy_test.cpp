// A workplace copied into a new file: the target appears only once the copy
// is whole, so a copy stopped on the way leaves nothing at the target and
// the same copy can run again.
#include "data/workplace_copy.h"

#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

class WorkplaceCopyFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
    }
    QString Target() const { return dir.filePath(u"copy.qrd"_s); }
    // Every file the copy left in its folder.
    QStringList Left() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // The shifts a copied file holds (-1 when it does not open).
    static int ShiftsIn(const QString& path)
    {
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"copy-check"_s);
            db.setDatabaseName(path);
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(u"SELECT COUNT(*) FROM シフト表"_s) && q.next())
                    n = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(u"copy-check"_s);
        return n;
    }

    test::FileWorkplace wp{true};
    QTemporaryDir dir;
};

TEST_F(WorkplaceCopyFileTest, TheTargetAppearsOnlyWhenTheCopyIsWhole)
{
    int calls = 0;
    int targetSeen = 0;
    const Result<CopyOutcome> copied = CopyWorkplace(wp.path(), Target(), [&](const CopyProgress&) {
        ++calls;
        targetSeen += QFileInfo::exists(Target()) ? 1 : 0;
        return true;
    });
    ASSERT_TRUE(copied.ok) << copied.error.toStdString();
    EXPECT_GT(calls, 1);
    EXPECT_EQ(targetSeen, 0);
    EXPECT_EQ(Left(), QStringList{u"copy.qrd"_s});
    EXPECT_EQ(ShiftsIn(Target()), wp.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt());
}

// Stopped at each point of the way: nothing at the target, nothing beside
// it, and the next copy goes through.
TEST_F(WorkplaceCopyFileTest, ACopyStoppedOnTheWayLeavesNoTargetAndRunsAgain)
{
    for (int stopAt = 1; stopAt <= 4; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int calls = 0;
        const Result<CopyOutcome> stopped =
            CopyWorkplace(wp.path(), Target(), [&](const CopyProgress&) { return ++calls < stopAt; });
        EXPECT_FALSE(stopped.ok);
        EXPECT_TRUE(Left().isEmpty()) << Left().join(u", "_s).toStdString();
    }
    const Result<CopyOutcome> again = CopyWorkplace(wp.path(), Target());
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(Left(), QStringList{u"copy.qrd"_s});
}

// What a killed copy leaves (its work file half written, its journal, its
// lock of a process that is gone) stands in the way of nothing.
TEST_F(WorkplaceCopyFileTest, WhatAKilledCopyLeftIsClearedByTheNextCopy)
{
    for (const QString& name : {u"copy.qrd.copying"_s, u"copy.qrd.copying-journal"_s}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a copy");
    }
    {
        // A lock whose process is gone (no process has the number 0x7ffffffe).
        QFile f(dir.filePath(u"copy.qrd.copying.lock"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2147483646\ndivez\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    const Result<CopyOutcome> copied = CopyWorkplace(wp.path(), Target());
    ASSERT_TRUE(copied.ok) << copied.error.toStdString();
    EXPECT_EQ(Left(), QStringList{u"copy.qrd"_s});
    EXPECT_GT(copied.value.rows, 100);
    EXPECT_EQ(ShiftsIn(Target()), wp.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt());
}

// A file that exists is never replaced, before or after the copy.
TEST_F(WorkplaceCopyFileTest, AnExistingTargetIsLeftAsItWas)
{
    {
        QFile f(Target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    EXPECT_FALSE(CopyWorkplace(wp.path(), Target()).ok);
    EXPECT_EQ(test::FileBytes(Target()), QByteArray("mine"));
    EXPECT_EQ(Left(), QStringList{u"copy.qrd"_s});
    // Made while the copy runs: the copy ends refused, the file untouched.
    QFile::remove(Target());
    bool made = false;
    const Result<CopyOutcome> late = CopyWorkplace(wp.path(), Target(), [&](const CopyProgress&) {
        if (!made) {
            QFile f(Target());
            made = f.open(QIODevice::WriteOnly) && f.write("late") == 4;
        }
        return true;
    });
    EXPECT_FALSE(late.ok);
    EXPECT_TRUE(late.error.contains(u"既にあります"_s)) << late.error.toStdString();
    EXPECT_EQ(test::FileBytes(Target()), QByteArray("late"));
    EXPECT_EQ(Left(), QStringList{u"copy.qrd"_s});
}

}  // namespace
}  // namespace divez
