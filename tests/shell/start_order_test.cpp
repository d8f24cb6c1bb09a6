// The program shows its window before the file's check of every page; what
// follows the check must be just what the start that checks first does: the
// same messages, the same read-only state for a damaged file, the same
// backup copy (none of a damaged file), and nothing written into the file.
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "ui/messages.h"
#include "workplace/workplace_file.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

struct StartCase {
    const char* name;
    const char* damagedTable;  // nullptr: a sound file
    bool failsAtLoad;          // the file cannot be loaded: said at once, as before
};

struct StartSeen {
    bool openBeforePaint = false;
    int messagesBeforePaint = 0;
    QStringList messages;
    bool open = false;
    bool readOnly = false;
    QString company;
    bool backupMade = false;
};

StartSeen Start(MainWindow::StartOrder order, const QString& path)
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez")).clear();
    QFile::remove(BackupCopyPath());
    StartSeen seen;
    const MessageHandler previous = SetMessageHandler([&seen](QWidget*, const MessageRequest& r) {
        seen.messages << r.text;
        return r.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    });
    {
        MainWindow window({path}, nullptr, order);
        seen.openBeforePaint = window.IsDatabaseOpen();
        seen.messagesBeforePaint = int(seen.messages.size());
        window.show();
        if (order == MainWindow::StartOrder::CheckFirst)
            window.Activate();
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
        window.WaitForBackup();
        QCoreApplication::processEvents();
        seen.open = window.IsDatabaseOpen();
        seen.readOnly = window.State().session.FileReadOnly;
        seen.company = window.State().session.CompanyName;
        seen.backupMade = QFileInfo::exists(BackupCopyPath());
    }
    SetMessageHandler(previous);
    return seen;
}

class StartOrderTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartOrderTest, WindowFirstEndsAsCheckFirst)
{
    test::TempWorkplace file(true);
    if (GetParam().damagedTable) {
        ASSERT_GT(test::DamageTablePage(file.path(), QString::fromUtf8(GetParam().damagedTable)), 1);
    }
    const QByteArray bytes = test::FileDigest(file.path());

    const StartSeen checkFirst = Start(MainWindow::StartOrder::CheckFirst, file.path());
    if (GetParam().damagedTable) {
        EXPECT_EQ(test::FileDigest(file.path()), bytes);
    }
    const StartSeen windowFirst = Start(MainWindow::StartOrder::WindowFirst, file.path());
    if (GetParam().damagedTable) {
        EXPECT_EQ(test::FileDigest(file.path()), bytes);
    }

    // Nothing is said before the window has been painted, unless the file
    // cannot even be loaded.
    EXPECT_EQ(windowFirst.messagesBeforePaint, GetParam().failsAtLoad ? 1 : 0)
        << windowFirst.messages.join(u'|').toStdString();
    EXPECT_EQ(windowFirst.messages, checkFirst.messages) << windowFirst.messages.join(u'|').toStdString();
    EXPECT_EQ(windowFirst.open, checkFirst.open);
    EXPECT_EQ(windowFirst.readOnly, checkFirst.readOnly);
    EXPECT_EQ(windowFirst.company, checkFirst.company);
    EXPECT_EQ(windowFirst.backupMade, checkFirst.backupMade);
    if (!GetParam().damagedTable) {
        EXPECT_TRUE(windowFirst.openBeforePaint);
        EXPECT_TRUE(windowFirst.messages.isEmpty());
        EXPECT_FALSE(windowFirst.readOnly);
        EXPECT_TRUE(windowFirst.backupMade);
    } else {
        EXPECT_FALSE(windowFirst.backupMade);
        ASSERT_FALSE(windowFirst.messages.isEmpty());
        EXPECT_TRUE(windowFirst.messages.join(u'\n').contains(QStringLiteral("ファイルが破損しています。")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartOrderTest,
    ::testing::Values(StartCase{"Sound", nullptr, false},
                      // Read at open without trouble: found by the check after the paint.
                      StartCase{"DamagedHistory", "給料明細履歴", false},
                      // The load at open fails: checked at once, as before.
                      StartCase{"DamagedEmployees", "従業員情報", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
