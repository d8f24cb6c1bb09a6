#include "data/program_log.h"
#include "support/fixture.h"

#include <QFile>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Each case runs with its own user folder (the test main sets DIVEZ_USER_DIR).

TEST(ProgramLogTest, KeepsTheActionAndTheDriverTextOnOneLine)
{
    QFile::remove(ProgramLogPath());
    LogFailure(QStringLiteral("シフトの追加"), QStringLiteral("database or disk is full\nUnable to fetch row"));
    const QString text = QString::fromUtf8(test::FileBytes(ProgramLogPath()));
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("[シフトの追加] database or disk is full / Unable to fetch row")))
        << text.toStdString();
}

TEST(ProgramLogTest, StaysBoundedWhenAFailureRepeats)
{
    QFile::remove(ProgramLogPath());
    const QString detail(2000, QLatin1Char('x'));
    for (int i = 0; i < 1200; ++i)
        LogFailure(QStringLiteral("loop"), detail);
    EXPECT_LE(QFile(ProgramLogPath()).size(), 1024 * 1024 + 4096);
    EXPECT_TRUE(test::FileBytes(ProgramLogPath()).endsWith('\n'));
}

// Qt's own English (a driver's complaint) goes to the log, never to the
// terminal the program was started from.
TEST(ProgramLogTest, QtsOwnMessagesGoToTheLog)
{
    QFile::remove(ProgramLogPath());
    const QtMessageHandler before = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(before);
    SendQtMessagesToLog();
    qWarning("Unable to free statement: no connection to the server");
    qInstallMessageHandler(before);
    const QString text = QString::fromUtf8(test::FileBytes(ProgramLogPath()));
    EXPECT_TRUE(text.contains(QStringLiteral("[Qt] Unable to free statement: no connection to the server")))
        << text.toStdString();
}

}  // namespace
}  // namespace divez
