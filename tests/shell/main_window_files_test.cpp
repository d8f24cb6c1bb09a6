// The file commands of the main window, driven with scripted answers to its
// dialogs and questions.
#include "data/database.h"
#include "data/paths.h"
#include "data/storage_failure.h"
#include "workplace/rebase.h"
#include "workplace/session_state.h"
#include "workplace/file_lock.h"
#include "workplace/settings.h"
#include "workplace/workplace_file.h"
#include "workplace/workplace_messages.h"
#include "shell/admin_login.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "shell/window_controls.h"
#include "ui/messages.h"
#include "support/fixture.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

// Scripted answers: file dialogs return the queued paths, questions the
// queued answers (No when none is left); every text shown is recorded.
class Script {
public:
    Script()
    {
        previousMessage_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            texts.append(r.text);
            if (r.buttons & QMessageBox::Yes)
                return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
            return QMessageBox::Ok;
        });
        previousFile_ = SetFileHandler([this](QWidget*, const FileRequest& r) {
            titles.append(r.title);
            folders.append(r.folder);
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    ~Script()
    {
        SetMessageHandler(previousMessage_);
        SetFileHandler(previousFile_);
    }
    QStringList texts, titles, folders, files;
    QList<QMessageBox::StandardButton> answers;

private:
    MessageHandler previousMessage_;
    FileHandler previousFile_;
};

class MainWindowFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"),
                  QStringLiteral("divez"))
            .clear();
    }
    // The screens the commands open afterwards are not what is tested here.
    void StubScreens(MainWindow& window)
    {
        for (const QString& form : {QStringLiteral("frmWiz"), QStringLiteral("frmTekiyo")})
            window.Screens().Add(form, [this, form](const ScreenContext&, const ScreenRequest&) -> QDialog* {
                opened.append(form);
                return nullptr;
            });
    }
    test::TempWorkplace sample_{true};
    QStringList opened;
};

// The window left on a file it could not open offers データベースの修復; a
// click on it, the copy named `copy`, fails: `failed` is the one failure told.
void RepairFromAFailedOpen(MainWindow& window, Script& script, const QString& copy, QString& failed)
{
    window.WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window.IsDatabaseOpen());
    window.show();
    auto* repair = window.findChild<QPushButton*>(QStringLiteral("Command23"));
    ASSERT_NE(repair, nullptr);
    ASSERT_TRUE(repair->isVisible());
    script.texts.clear();
    script.files << copy;
    QTest::mouseClick(repair, Qt::LeftButton);
    window.WaitForBackup();
    const QStringList told = script.texts.filter(kMsgRepairFailed);
    ASSERT_EQ(told.size(), 1) << script.texts.join(u'|').toStdString();
    failed = told.first();
}

int Count(const MainWindow& w, const QString& sql)
{
    QSqlQuery q(w.Database());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

TEST_F(MainWindowFilesTest, OpenAsksTheRebaseQuestionAndNoLeavesTimes)
{
    test::TempWorkplace other(true);
    // A start stored for a later base hour: it does not fit the default one.
    other.Run(QStringLiteral("UPDATE シフト表 SET 出勤時刻 = 'e03:30' WHERE ID = 1;"));
    const QString otherPath = other.path();
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    script.files << otherPath;
    script.answers << QMessageBox::No;
    window.OpenFile();
    EXPECT_EQ(window.DatabasePath(), otherPath);
    EXPECT_TRUE(window.IsDatabaseOpen());
    EXPECT_TRUE(script.texts.contains(kMsgRebaseToDefault));
    EXPECT_EQ(SettingsStore().Read(keys::cdbFileName), otherPath);
}

// Another PC opening a workplace whose stored times already fit its base
// hour is not asked to rewrite them (nothing would change).
TEST_F(MainWindowFilesTest, OpenDoesNotAskWhenEveryStartFitsTheBaseHour)
{
    const struct {
        const char* how;
        const char* start;
        bool asked;
    } cases[] = {
        {"times of the default hour", "03:30", false},
        {"a time stored for a later hour", "e03:30", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        test::TempWorkplace other(true);
        other.Run(QStringLiteral("UPDATE シフト表 SET 出勤時刻 = '%1';").arg(QString::fromLatin1(c.start)));
        Script script;
        MainWindow window({sample_.path()});
        StubScreens(window);
        script.files << other.path();
        window.OpenFile();
        EXPECT_EQ(window.DatabasePath(), other.path());
        EXPECT_EQ(script.texts.contains(kMsgRebaseToDefault), c.asked) << script.texts.join(u'|').toStdString();
        EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM シフト表 WHERE 出勤時刻 = '%1'")
                                    .arg(QString::fromLatin1(c.start))),
                  Count(window, QStringLiteral("SELECT count(*) FROM シフト表")));
    }
}

TEST_F(MainWindowFilesTest, OpenRebasesForTheStoredBaseHourOnYes)
{
    SettingsStore store;
    SaveBaseTime(store, QStringLiteral("午前５時"), 5);
    store.Sync();
    test::TempWorkplace other;
    other.Run(QStringLiteral("INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) "
                             "VALUES (1, '2024-05-02', 0, 0, '03:30', '06:00');"));
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    script.files << other.path();
    script.answers << QMessageBox::Yes;
    window.OpenFile();
    EXPECT_TRUE(script.texts.contains(RebaseQuestion(QStringLiteral("午前５時"))));
    QSqlQuery q(window.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 日付, 出勤時刻 FROM シフト表 WHERE ID = 1")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-05-01"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("e03:30"));
}

TEST_F(MainWindowFilesTest, OpenRefusesTheTemplateAndCancelChangesNothing)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    script.files << TemplatePath();
    window.OpenFile();
    EXPECT_EQ(script.texts, QStringList{kMsgTemplateChosenOpen});
    EXPECT_EQ(window.DatabasePath(), sample_.path());
    window.OpenFile();  // cancelled: no file queued
    EXPECT_EQ(window.DatabasePath(), sample_.path());
    EXPECT_TRUE(window.IsDatabaseOpen());
}

TEST_F(MainWindowFilesTest, SaveAsCopiesAndOpensTheCopy)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    const QString copy = sample_.folder() + QStringLiteral("/copy of sample.qrd");
    const int shifts = Count(window, QStringLiteral("SELECT count(*) FROM シフト表"));
    script.files << sample_.path();  // the open file itself is refused
    window.SaveAs();
    EXPECT_TRUE(script.texts.contains(kMsgSameFileChosen));
    script.files << copy;
    window.SaveAs();
    EXPECT_EQ(window.DatabasePath(), copy);
    EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM シフト表")), shifts);
}

TEST_F(MainWindowFilesTest, NewFileAsksBeforeOverwritingAndNoKeepsBoth)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    test::TempWorkplace existing(true);
    script.files << existing.path();
    script.answers << QMessageBox::No;
    window.NewFile();
    EXPECT_TRUE(script.texts.contains(kMsgOverwriteQuestion));
    EXPECT_EQ(window.DatabasePath(), sample_.path());
    EXPECT_GT(existing.Scalar(QStringLiteral("SELECT count(*) FROM 従業員情報")).toInt(), 0);
}

TEST_F(MainWindowFilesTest, NewFileFromTemplateIsEmptyAndAsksForEmployees)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    const QString target = sample_.folder() + QStringLiteral("/new.qrd");
    script.files << target;
    window.NewFile();
    EXPECT_EQ(window.DatabasePath(), target);
    EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM 従業員情報")), 0);
    EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM 給料支払者")), 1);
    EXPECT_TRUE(script.texts.contains(kMsgNoEmployees));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmWiz"), QStringLiteral("frmTekiyo")}));
}

TEST_F(MainWindowFilesTest, TheNoEmployeesCheckCountsWhatTheWizardRegistered)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    window.Screens().Add(QStringLiteral("frmWiz"),
                         [this, &window](const ScreenContext&, const ScreenRequest&) -> QDialog* {
                             opened.append(QStringLiteral("frmWiz"));
                             QSqlQuery q(window.Database());
                             EXPECT_TRUE(q.exec(QStringLiteral(
                                 "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0), "
                                 "(2, '田中', 0)")));
                             return nullptr;
                         });
    script.files << sample_.folder() + QStringLiteral("/new.qrd");
    window.NewFile();
    EXPECT_FALSE(script.texts.contains(kMsgNoEmployees));
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmWiz")});
}

TEST_F(MainWindowFilesTest, StartingOnAnOlderLayoutShowsTheRepairHint)
{
    Script script;
    sample_.Run(QStringLiteral("DROP TABLE 担当"));
    MainWindow window({sample_.path()});
    EXPECT_FALSE(window.IsDatabaseOpen());
    ASSERT_FALSE(script.texts.isEmpty());
    EXPECT_EQ(script.texts.first(), kMsgNeedsRepair);
}

TEST_F(MainWindowFilesTest, ABadFileGetsOneClearMessageAndKeepsTheBackup)
{
    Script script;
    {
        MainWindow first({sample_.path()});
        first.WaitForBackup();
    }
    QFile backup(BackupCopyPath());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const QByteArray good = backup.readAll();
    backup.close();

    const QString bad = sample_.folder() + QStringLiteral("/empty.qrd");
    ASSERT_TRUE(QFile(bad).open(QIODevice::WriteOnly));
    MainWindow window({sample_.path()});
    window.WaitForBackup();
    script.texts.clear();
    EXPECT_FALSE(window.OpenDatabaseFile(bad));
    window.WaitForBackup();
    QCoreApplication::processEvents();
    // The text of the failure, and on the next line what is wrong with the file.
    EXPECT_EQ(script.texts, QStringList{kMsgConnectFailed + QStringLiteral(
                                "\nファイルが空です（0 バイト）。保存やコピーが最後まで終わらなかった可能性があります。")});
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_TRUE(backup.readAll() == good);
}

// A workplace file with a damaged page, opened at start-up or from the menu:
// the message says it is damaged and where the last good backup is, the file
// is open for reading only, nothing is written into it (neither an edit nor
// the rebase), and the last good backup stays as it was.
struct DamagedOpenCase {
    const char* label;
    bool fromMenu;
};

const DamagedOpenCase kDamagedOpens[] = {
    {"at_start_up", false},
    {"from_the_menu", true},
};

class MainWindowDamagedFileTest : public MainWindowFilesTest,
                                  public ::testing::WithParamInterface<DamagedOpenCase> {};

TEST_P(MainWindowDamagedFileTest, OpensReadOnlyWritesNothingAndKeepsTheBackup)
{
    Script script;
    {
        MainWindow first({sample_.path()});
        first.WaitForBackup();
    }
    const QByteArray goodBackup = test::FileDigest(BackupCopyPath());
    ASSERT_FALSE(goodBackup.isEmpty());
    test::TempWorkplace damaged(true);
    // Times on another base hour: a writable file would be offered the rebase.
    damaged.Run(QStringLiteral("UPDATE シフト表 SET 出勤時刻 = '03:30' WHERE ID = 1;"));
    ASSERT_GT(test::DamageTablePage(damaged.path(), QStringLiteral("給料明細履歴")), 2);
    const QByteArray damagedBytes = test::FileDigest(damaged.path());
    script.texts.clear();
    script.answers << QMessageBox::Yes << QMessageBox::Yes;  // yes to any question

    std::unique_ptr<MainWindow> window;
    if (GetParam().fromMenu) {
        window = std::make_unique<MainWindow>(QStringList{sample_.path()});
        StubScreens(*window);
        window->WaitForBackup();
        QCoreApplication::processEvents();
        script.texts.clear();
        script.files << damaged.path();
        window->Command(QStringLiteral("mnuOpen"))->trigger();
    } else {
        window = std::make_unique<MainWindow>(QStringList{damaged.path()});
        StubScreens(*window);
    }
    window->WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->IsDatabaseOpen());
    EXPECT_EQ(window->DatabasePath(), damaged.path());
    ASSERT_EQ(script.texts.size(), 1) << script.texts.join(u'|').toStdString();
    const QString& text = script.texts.first();
    EXPECT_TRUE(text.startsWith(QStringLiteral("ファイルが破損しています。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(BackupCopyPath()));
    for (const QString& shown : script.texts)
        EXPECT_FALSE(shown.startsWith(kMsgBackupFailed)) << shown.toStdString();
    EXPECT_TRUE(window->State().session.FileReadOnly);
    EXPECT_FALSE(window->State().session.Rights().CanEdit());
    EXPECT_FALSE(window->Command(QStringLiteral("mnuDataBase"))->isEnabled());

    // An edit that got through anyway is refused by the connection itself.
    EXPECT_FALSE(Exec(window->Database(),
                      QStringLiteral("UPDATE 従業員情報 SET 氏名 = '書き換え' WHERE 氏名ID = 1"))
                     .ok);
    // Saving a copy of a damaged file fails with the cause, and makes nothing.
    const QString copy = sample_.folder() + QStringLiteral("/copy of damaged.qrd");
    script.texts.clear();
    script.files << copy;
    window->Command(QStringLiteral("mnuSave"))->trigger();
    ASSERT_EQ(script.texts.size(), 1);
    EXPECT_TRUE(script.texts.first().startsWith(kMsgRetryWhenAvailable));
    EXPECT_TRUE(script.texts.first().contains(QStringLiteral("ファイルが破損しています。")));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(window->DatabasePath(), damaged.path());

    window.reset();
    EXPECT_EQ(test::FileDigest(damaged.path()), damagedBytes);
    EXPECT_EQ(test::FileDigest(BackupCopyPath()), goodBackup);
}

INSTANTIATE_TEST_SUITE_P(Opens, MainWindowDamagedFileTest, ::testing::ValuesIn(kDamagedOpens),
                         [](const auto& info) { return std::string(info.param.label); });

// The advice for a file open for reading only is to save it elsewhere: the
// ファイル menu with 名前を付けて保存 stays reachable, also for the
// administrator, while its commands on the data stay off; a writable file
// opened afterwards has them all back.
TEST_F(MainWindowFilesTest, AReadOnlyFileKeepsSaveAsReachable)
{
    Script script;
    test::TempWorkplace damaged(true);
    ASSERT_GT(test::DamageTablePage(damaged.path(), QStringLiteral("給料明細履歴")), 2);
    MainWindow window({damaged.path()});
    StubScreens(window);
    window.WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.IsDatabaseOpen());
    ASSERT_TRUE(window.State().session.FileReadOnly);
    auto reachable = [&window](const QString& name) {
        return ControlEnabled(&window, QStringLiteral("mnuFileOpen")).value_or(false) &&
               window.Command(name)->isEnabled();
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round == 0 ? "opened" : round == 1 ? "administrator logged in" : "logged out again");
        for (const char* name : {"mnuSave", "mnuOpen", "mnuNew", "mnuDenQuit"})
            EXPECT_TRUE(reachable(QString::fromLatin1(name))) << name;
        for (const char* name : {"mnuExport", "mnuInportNet", "mnuYotei", "mnuPrintShift"})
            EXPECT_FALSE(window.Command(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_FALSE(window.Command(QStringLiteral("mnuDataBase"))->isEnabled());
        SettingsStore store;
        (void)ToggleAdminLogin(&window, window.State().session, store);
    }
    window.WaitForBackup();
    script.files << sample_.path();
    window.Command(QStringLiteral("mnuOpen"))->trigger();
    window.WaitForBackup();
    ASSERT_EQ(window.DatabasePath(), sample_.path()) << script.texts.join(u'|').toStdString();
    EXPECT_FALSE(window.State().session.FileReadOnly);
    for (const char* name : {"mnuSave", "mnuExport", "mnuInportNet", "mnuYotei", "mnuPrintShift"})
        EXPECT_TRUE(reachable(QString::fromLatin1(name))) << name;
}

// A folder this test cannot write even as the superuser: a small file
// system of its own, mounted read-only once the file is in it. Empty when
// the machine lets the test mount nothing.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& file)
    {
        if (!dir_.isValid() || !Run({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                     QStringLiteral("size=8m"), QStringLiteral("tmpfs"), dir_.path()}))
            return;
        mounted_ = true;
        path_ = dir_.filePath(QFileInfo(file).fileName());
        if (!QFile::copy(file, path_) ||
            !Run({QStringLiteral("-o"), QStringLiteral("remount,ro"), dir_.path()}))
            path_.clear();
    }
    ~ReadOnlyFolder()
    {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir_.path()});
    }
    const QString& FilePath() const { return path_; }

private:
    static bool Run(const QStringList& arguments)
    {
        QProcess p;
        p.start(QStringLiteral("mount"), arguments);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString path_;
};

// What of the window a login decides: each command's state, the payroll
// frame, the login button's caption.
QStringList LoginLayout(MainWindow& window)
{
    QStringList seen;
    for (const QStringList* names : {&LoggedInEnabledControls(), &LoggedOutDisabledControls()})
        for (const QString& name : *names)
            seen << name + QStringLiteral("=") + QString::number(ControlEnabled(&window, name).value_or(false));
    auto* frame = window.findChild<QWidget*>(QStringLiteral("Frame4"));
    seen << QStringLiteral("Frame4=") + QString::number(frame && frame->isVisibleTo(&window));
    auto* login = window.findChild<QGroupBox*>(QStringLiteral("Frame1"));
    seen << QStringLiteral("Frame1=") + (login ? login->title() : QString());
    return seen;
}

// The advice for a read-only file is 名前を付けて保存: the copy it makes opens
// as that copy opened afresh does (no password: every command usable), not
// in the locked layout of the read-only file.
TEST_F(MainWindowFilesTest, TheWritableCopyOfAReadOnlyFileOpensAsItWouldAfresh)
{
    const ReadOnlyFolder readOnly(sample_.path());
    if (readOnly.FilePath().isEmpty())
        GTEST_SKIP() << "no file system can be mounted here";
    const QString copy = QFileInfo(sample_.path()).absolutePath() + QStringLiteral("/writable-copy.qrd");
    QStringList fresh;
    {
        Script script;
        MainWindow window({readOnly.FilePath()});
        StubScreens(window);
        window.WaitForBackup();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.IsDatabaseOpen());
        ASSERT_TRUE(window.State().session.FileReadOnly);
        EXPECT_TRUE(script.texts.contains(kMsgReadOnlyFile)) << script.texts.join(u'|').toStdString();
        EXPECT_FALSE(ControlEnabled(&window, QStringLiteral("mnuShift")).value_or(true));
        script.files << copy;
        window.Command(QStringLiteral("mnuSave"))->trigger();
        window.WaitForBackup();
        QCoreApplication::processEvents();
        ASSERT_EQ(window.DatabasePath(), copy) << script.texts.join(u'|').toStdString();
        EXPECT_FALSE(window.State().session.FileReadOnly);
        EXPECT_TRUE(window.State().session.Rights().CanEdit());
        fresh = LoginLayout(window);
    }
    Script script;
    MainWindow again({copy});
    StubScreens(again);
    again.WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_TRUE(again.IsDatabaseOpen());
    EXPECT_EQ(fresh, LoginLayout(again));
    EXPECT_TRUE(ControlEnabled(&again, QStringLiteral("mnuShift")).value_or(false));
    EXPECT_EQ(again.findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(), OpenLoginCaption());
}

// データベースの最適化 and データベースの修復 that fail say why under their
// first line, as every other write of the file does.
TEST_F(MainWindowFilesTest, CompactionThatFailsSaysWhy)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    window.WaitForBackup();
    QCoreApplication::processEvents();
    // Something that is no work file of ours sits where compaction writes.
    const QString work = sample_.path() + QStringLiteral(".compacting");
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/kept")));
    script.texts.clear();
    window.Command(QStringLiteral("mnuDataBase"))->trigger();
    window.WaitForBackup();
    const QStringList failed = script.texts.filter(kMsgCompactFailed);
    ASSERT_EQ(failed.size(), 1) << script.texts.join(u'|').toStdString();
    EXPECT_TRUE(failed.first().startsWith(kMsgCompactFailed + QStringLiteral("\n\n"))) << failed.first().toStdString();
    EXPECT_GT(failed.first().size(), kMsgCompactFailed.size() + 4) << failed.first().toStdString();
    EXPECT_TRUE(window.IsDatabaseOpen());
    QDir(work).removeRecursively();
}

TEST_F(MainWindowFilesTest, RepairThatCannotWriteItsCopySaysWhy)
{
    Script script;
    test::TempWorkplace old(true);
    old.Run(QStringLiteral("DROP TABLE 担当;"));
    MainWindow window({old.path()});
    StubScreens(window);
    QString failed;
    RepairFromAFailedOpen(window, script, sample_.folder() + QStringLiteral("/no such folder/copy.qrd"), failed);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(failed.startsWith(kMsgRepairFailed + QStringLiteral("\n\n書き込み先のフォルダーが見つかりません")))
        << failed.toStdString();
}

// データベースの修復 of a file that is no database at all: the failure says
// what the file is, does not send the user to the repair that just failed,
// and names no copy, since none was written.
TEST_F(MainWindowFilesTest, RepairOfAFileThatIsNoDatabaseSaysSo)
{
    Script script;
    const QString bogus = sample_.folder() + QStringLiteral("/bogus.qrd");
    {
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(81920, 'q'));
    }
    MainWindow window({bogus});
    StubScreens(window);
    const QString copy = sample_.folder() + QStringLiteral("/bogus-backup.qrd");
    QString failed;
    RepairFromAFailedOpen(window, script, copy, failed);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(failed.startsWith(kMsgRepairFailed + QStringLiteral("\n\nこのファイルはデータベースではありません")))
        << failed.toStdString();
    EXPECT_FALSE(failed.contains(QStringLiteral("「データベースの修復(R)」を行なって"))) << failed.toStdString();
    EXPECT_FALSE(failed.contains(QStringLiteral("書き込み先"))) << failed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The failed open before it names the cause under a line that fits it.
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("Command23"))->isVisible());
}

// A workplace a newer program wrote opens (it reads), and says at once that
// nothing can be written to it here, as every write then says.
TEST_F(MainWindowFilesTest, ANewerProgramsFileIsToldWhenItOpens)
{
    Script script;
    test::TempWorkplace newer(true);
    {
        QFile f(newer.path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(18));
        ASSERT_EQ(f.write("\x03", 1), 1);
    }
    MainWindow window({sample_.path()});
    StubScreens(window);
    window.WaitForBackup();
    script.texts.clear();
    script.files << newer.path();
    window.Command(QStringLiteral("mnuOpen"))->trigger();
    window.WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_EQ(window.DatabasePath(), newer.path());
    EXPECT_TRUE(script.texts.contains(NewerFormatText(NewerFormat::ReadOnly))) << script.texts.join(u'|').toStdString();
}

TEST_F(MainWindowFilesTest, ADamagedFileThatCannotBeLoadedSaysWhy)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    window.WaitForBackup();
    QCoreApplication::processEvents();
    const QByteArray goodBackup = test::FileDigest(BackupCopyPath());
    test::TempWorkplace damaged(true);
    // The employees' page: the load at open cannot read it.
    ASSERT_GT(test::DamageTablePage(damaged.path(), QStringLiteral("従業員情報")), 1);
    const QByteArray damagedBytes = test::FileDigest(damaged.path());
    script.texts.clear();
    script.files << damaged.path();
    window.Command(QStringLiteral("mnuOpen"))->trigger();
    window.WaitForBackup();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.IsDatabaseOpen());
    ASSERT_EQ(script.texts.size(), 1) << script.texts.join(u'|').toStdString();
    // The usual text, then the cause.
    EXPECT_TRUE(script.texts.first().startsWith(QStringLiteral("データベースの接続に失敗しました。\n\nファイルが破損しています。")))
        << script.texts.first().toStdString();
    EXPECT_EQ(test::FileDigest(damaged.path()), damagedBytes);
    EXPECT_EQ(test::FileDigest(BackupCopyPath()), goodBackup);
}

TEST_F(MainWindowFilesTest, AFailedBackupNamesItsCauseAfterTheUsualText)
{
    Script script;
    // Another program is replacing the backup copy just now.
    WorkplaceFileLock other;
    ASSERT_EQ(other.AcquireExclusive(BackupCopyPath()), WorkplaceFileLock::Outcome::Locked);
    MainWindow window({sample_.path()});
    window.WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_EQ(script.texts.size(), 1) << script.texts.join(u'|').toStdString();
    EXPECT_TRUE(script.texts.first().startsWith(kMsgBackupFailed + QStringLiteral("\n\n原因: ")))
        << script.texts.first().toStdString();
    EXPECT_TRUE(script.texts.first().contains(QStringLiteral("使用中")));
    EXPECT_TRUE(window.IsDatabaseOpen());
}

// Collects Qt's own warnings while alive.
class QtWarnings {
public:
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::Record); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& Seen()
    {
        static QStringList seen;
        return seen;
    }

private:
    static void Record(QtMsgType, const QMessageLogContext&, const QString& text) { Seen() << text; }
    QtMessageHandler previous_ = nullptr;
};

TEST_F(MainWindowFilesTest, ReconnectingAndQuittingLeaveNoQueryBehind)
{
    Script script;
    test::TempWorkplace other(true);
    QtWarnings::Seen().clear();
    {
        QtWarnings warnings;
        {
            MainWindow window({sample_.path()});
            window.Activate();  // today's panel reads from the connection
            ASSERT_TRUE(window.OpenDatabaseFile(other.path()));
            window.Activate();
            window.close();
        }
    }
    for (const QString& w : QtWarnings::Seen())
        EXPECT_FALSE(w.contains(QStringLiteral("still in use"))) << w.toStdString();
}

TEST_F(MainWindowFilesTest, TheRecoveryHelpButtonShowsTheConnectionTips)
{
    Script script;
    sample_.Run(QStringLiteral("DROP TABLE 担当"));
    MainWindow window({sample_.path()});
    auto* help = window.findChild<QPushButton*>(QStringLiteral("Command26"));
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisibleTo(&window));
    QString title;
    QTimer::singleShot(50, [&title] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* label = modal->findChild<QLabel*>(QStringLiteral("Label1")))
                title = label->text();
            modal->close();
        }
    });
    help->click();
    EXPECT_EQ(title, QStringLiteral("データベースの接続の失敗について"));
}

TEST_F(MainWindowFilesTest, CompactKeepsTheDataAndReopens)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    const int shifts = Count(window, QStringLiteral("SELECT count(*) FROM シフト表"));
    window.CompactDatabase();
    EXPECT_TRUE(script.texts.contains(kMsgCompactDone));
    EXPECT_TRUE(window.IsDatabaseOpen());
    EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM シフト表")), shifts);
}

// データベースの最適化 acts on the file that is open: when another program
// has put another file at its path, or moved it away, the command refuses
// with the cause, rewrites nothing and keeps the working connection.
struct CompactAwayCase {
    const char* name;
    bool replaced;  // else moved away
    const char* cause;
};

class CompactionOfAFileNoLongerAtItsPath : public MainWindowFilesTest,
                                           public ::testing::WithParamInterface<CompactAwayCase> {};

TEST_P(CompactionOfAFileNoLongerAtItsPath, IsRefusedWithTheCauseAndKeepsTheConnection)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    window.WaitForBackup();
    QCoreApplication::processEvents();
    const int shifts = Count(window, QStringLiteral("SELECT count(*) FROM シフト表"));
    const QString path = sample_.path();
    const QString moved = path + QStringLiteral(".moved");
    test::FileWorkplace other(true);
    other.Run(QStringLiteral("DELETE FROM シフト表"));
    if (GetParam().replaced) {
        ASSERT_EQ(::rename(QFile::encodeName(other.path()).constData(), QFile::encodeName(path).constData()), 0);
    } else {
        ASSERT_EQ(::rename(QFile::encodeName(path).constData(), QFile::encodeName(moved).constData()), 0);
    }
    const QString atPath = GetParam().replaced ? path : moved;
    const QByteArray before = test::FileBytes(atPath);
    script.texts.clear();
    window.Command(QStringLiteral("mnuDataBase"))->trigger();
    QCoreApplication::processEvents();
    const QStringList failed = script.texts.filter(kMsgCompactFailed);
    ASSERT_EQ(failed.size(), 1) << script.texts.join(u'|').toStdString();
    EXPECT_TRUE(failed.first().startsWith(kMsgCompactFailed + QStringLiteral("\n\n") +
                                          QString::fromUtf8(GetParam().cause)))
        << failed.first().toStdString();
    EXPECT_TRUE(failed.first().contains(QDir::toNativeSeparators(path))) << failed.first().toStdString();
    EXPECT_FALSE(script.texts.contains(kMsgCompactDone));
    EXPECT_EQ(test::FileBytes(atPath), before);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".compacting")));
    // Still the file it opened, with its rows, not the other one.
    ASSERT_TRUE(window.IsDatabaseOpen());
    EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM シフト表")), shifts);
    if (!GetParam().replaced)
        ::rename(QFile::encodeName(moved).constData(), QFile::encodeName(path).constData());
}

INSTANTIATE_TEST_SUITE_P(
    Away, CompactionOfAFileNoLongerAtItsPath,
    ::testing::Values(CompactAwayCase{"ReplacedByAnother", true, "開いているファイルが、別のファイルに置き換えられています"},
                      CompactAwayCase{"MovedAway", false, "開いているファイルが見つかりません"}),
    [](const auto& info) { return std::string(info.param.name); });

// A start beside what a killed run left (a compaction's and a save-as
// copy's work files next to the file, a backup's in the user folder) clears
// them; the user's own files stay.
TEST_F(MainWindowFilesTest, AStartClearsWhatAKilledRunLeft)
{
    const QByteArray sqlite("SQLite format 3\0", 16);
    const QStringList left = {sample_.path() + QStringLiteral(".compacting"),
                              sample_.folder() + QStringLiteral("/copy.qrd.copying"),
                              BackupCopyPath() + QStringLiteral(".copying")};
    QDir().mkpath(UserFolder());
    for (const QString& path : left) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(sqlite);
    }
    const QString mine = sample_.folder() + QStringLiteral("/mine.copying");
    {
        QFile file(mine);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    window.WaitForBackup();
    ASSERT_TRUE(window.IsDatabaseOpen());
    for (const QString& path : left)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(mine));
}

TEST_F(MainWindowFilesTest, RepairKeepsRowsAndClearsDuties)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    const int shifts = Count(window, QStringLiteral("SELECT count(*) FROM シフト表"));
    const int employees = Count(window, QStringLiteral("SELECT count(*) FROM 従業員情報"));
    script.files << sample_.folder() + QStringLiteral("/before repair.qrd");
    window.RepairDatabase();
    EXPECT_TRUE(script.texts.contains(kMsgRepairDone)) << script.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(window.IsDatabaseOpen());
    EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM シフト表")), shifts);
    EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM シフト表 WHERE 担当ID <> 0")), 0);
    EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM 従業員情報")), employees);
    EXPECT_TRUE(QFile::exists(sample_.folder() + QStringLiteral("/before repair.qrd")));
}

TEST_F(MainWindowFilesTest, RepairOntoTheOpenFileIsRefused)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    script.files << sample_.path();
    window.RepairDatabase();
    EXPECT_TRUE(script.texts.contains(kMsgInvalidFileName));
    EXPECT_TRUE(window.IsDatabaseOpen());
}

// A start without a file named opens the file the settings name (the one
// used last), and the sample copy only when they name none.
TEST_F(MainWindowFilesTest, StartWithoutFileReopensTheFileUsedLast)
{
    test::TempWorkplace own(true);
    Script script;
    {
        MainWindow first({});
        StubScreens(first);
        EXPECT_EQ(first.DatabasePath(), UserFile(kSampleFileName));
        script.files << own.path();
        script.answers << QMessageBox::No;
        first.OpenFile();
        ASSERT_EQ(first.DatabasePath(), own.path());
    }
    MainWindow second({});
    StubScreens(second);
    EXPECT_EQ(second.DatabasePath(), own.path());
    EXPECT_TRUE(second.IsDatabaseOpen());
}

// New file and save as start beside the open file, whatever folder the
// settings kept from another day; never in the working directory.
TEST_F(MainWindowFilesTest, FileDialogsStartInTheFolderOfTheOpenFile)
{
    SettingsStore().Write(keys::FileParth1, QStringLiteral("/nonexistent/elsewhere/"));
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString folder = QFileInfo(sample_.path()).absolutePath();
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(script.folders.size(), 1);
    EXPECT_EQ(QDir(script.folders.at(0)).absolutePath(), folder);
    window.SaveAs();
    ASSERT_EQ(script.folders.size(), 2);
    EXPECT_EQ(QDir(script.folders.at(1)).absolutePath(), folder);
}

// After an open without a password the window shows the logged-in panel
// alone; with the time card kept usable at logout, a locked window shows
// its small time-card frame instead of the payroll frame.
TEST_F(MainWindowFilesTest, OpenShowsOnePanelAsTheLoginSays)
{
    test::TempWorkplace other(true);
    SettingsStore().Write(keys::LoginCheck4, 1);
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    window.show();
    auto shown = [&window](const char* name) {
        return window.findChild<QWidget*>(QString::fromLatin1(name))->isVisible();
    };
    script.files << other.path();
    script.answers << QMessageBox::No;
    window.OpenFile();
    ASSERT_EQ(window.DatabasePath(), other.path());
    EXPECT_TRUE(shown("Frame4"));
    EXPECT_FALSE(shown("Frame9"));

    auto* login = window.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(login, nullptr);
    QTest::mouseClick(login, Qt::LeftButton);  // no password: logs out
    EXPECT_FALSE(shown("Frame4"));
    EXPECT_TRUE(shown("Frame9"));
    script.files << sample_.path();
    script.answers << QMessageBox::No;
    window.OpenFile();
    EXPECT_FALSE(shown("Frame4"));
    EXPECT_TRUE(shown("Frame9"));
}

TEST_F(MainWindowFilesTest, BackupFileOpensWithItsWarningAndIsNotRemembered)
{
    Script script;
    {
        MainWindow first({sample_.path()});
        StubScreens(first);  // makes the automatic backup copy
    }
    ASSERT_TRUE(QFile::exists(BackupCopyPath()));
    SettingsStore().Write(keys::cdbFileName, sample_.path());
    MainWindow window({sample_.path()});
    StubScreens(window);
    auto* label = window.findChild<QLabel*>(QStringLiteral("Label3"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    script.answers << QMessageBox::No;
    window.OpenBackupFile();
    EXPECT_EQ(window.DatabasePath(), BackupCopyPath());
    EXPECT_EQ(label->text(), kMsgBackupFileOpen);
    EXPECT_TRUE(label->isVisibleTo(&window));
    // The warning is written in red.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xc0, 0x00, 0x00));
    EXPECT_EQ(SettingsStore().Read(keys::cdbFileName), sample_.path());
}

TEST_F(MainWindowFilesTest, NoAutoBackupToggleDisablesOpeningTheBackup)
{
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    QAction* toggle = window.Command(QStringLiteral("mnuBackupFile"));
    toggle->trigger();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(window.Command(QStringLiteral("mnuBackup"))->isEnabled());
    toggle->trigger();
    EXPECT_TRUE(window.Command(QStringLiteral("mnuBackup"))->isEnabled());
}

// ---- The base hour recorded in the file ------------------------------------------

int BaseHourFollowedNotices(const QStringList& texts)
{
    int n = 0;
    for (const QString& t : texts)
        n += t.contains(QStringLiteral("基準時刻の設定をファイルに合わせて")) ? 1 : 0;
    return n;
}

QString BaseTimeCaption(MainWindow& window)
{
    const auto* label = window.findChild<QLabel*>(QStringLiteral("Label8"));
    return label ? label->text() : QString();
}

// A base-hour change that wrote the file and ended before it saved the
// settings: the next start finds the file on 午前５時 and the settings on
// the default. The setting follows the file, the user is told once.
TEST_F(MainWindowFilesTest, StartingOnAFileOfAnotherBaseHourMakesTheSettingFollowIt)
{
    ASSERT_TRUE(RebaseStoredTimes(sample_.db(), 5).committed);
    {
        Script script;
        MainWindow window({sample_.path()});
        ASSERT_TRUE(window.IsDatabaseOpen());
        EXPECT_EQ(BaseHourFollowedNotices(script.texts), 1);
        EXPECT_EQ(window.State().session.BaseHour, 5);
        EXPECT_EQ(window.State().session.AxisChoice, QStringLiteral("午前５時"));
        EXPECT_EQ(BaseTimeCaption(window), QStringLiteral("基準時刻 : 午前５時"));
        SettingsStore store;
        EXPECT_EQ(store.Read(keys::StartTime), 5);
        EXPECT_EQ(store.Read(keys::CmbStartTime), QStringLiteral("午前５時"));
    }
    Script again;
    MainWindow window({sample_.path()});
    EXPECT_EQ(BaseHourFollowedNotices(again.texts), 0);
    EXPECT_EQ(BaseTimeCaption(window), QStringLiteral("基準時刻 : 午前５時"));
}

TEST_F(MainWindowFilesTest, AnOlderFileIsTakenAsOnTheSettingsHour)
{
    SettingsStore store;
    SaveBaseTime(store, QStringLiteral("午前３時"), 3);
    store.Sync();
    Script script;
    MainWindow window({sample_.path()});
    EXPECT_EQ(BaseHourFollowedNotices(script.texts), 0);
    EXPECT_EQ(window.State().session.BaseHour, 3);
    EXPECT_EQ(SettingsStore().Read(keys::StartTime), 3);
}

TEST_F(MainWindowFilesTest, OpeningAFileOfAnotherBaseHourFollowsItBeforeTheRebaseQuestion)
{
    test::TempWorkplace other;
    other.Run(QStringLiteral("INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 出勤時刻, 退勤時刻) "
                             "VALUES (1, '2024-05-02', 0, 0, '02:30', '06:00');"));
    ASSERT_TRUE(RebaseStoredTimes(other.db(), 3).committed);
    Script script;
    MainWindow window({sample_.path()});
    StubScreens(window);
    script.files << other.path();
    script.answers << QMessageBox::Yes;
    window.OpenFile();
    EXPECT_EQ(BaseHourFollowedNotices(script.texts), 1);
    EXPECT_EQ(window.State().session.BaseHour, 3);
    EXPECT_EQ(BaseTimeCaption(window), QStringLiteral("基準時刻 : 午前３時"));
    EXPECT_EQ(SettingsStore().Read(keys::StartTime), 3);
    // The file's times already follow the hour it records: nothing to ask.
    EXPECT_FALSE(script.texts.contains(RebaseQuestion(QStringLiteral("午前３時"))));
    QSqlQuery q(window.Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 日付 || ' ' || 出勤時刻 FROM シフト表 WHERE ID = 1")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-05-01 e02:30"));
}

// The base-time caption of the main window changes as soon as the payroll
// rules dialog has applied a choice, while the dialog is still open.
TEST_F(MainWindowFilesTest, TheBaseTimeCaptionChangesWhenTheChoiceIsApplied)
{
    Script script;
    MainWindow window({sample_.path()});
    ASSERT_TRUE(window.IsDatabaseOpen());
    EXPECT_EQ(BaseTimeCaption(window), QStringLiteral("基準時刻 : 既定　0-24ﾜｲﾄﾞ"));
    QString captionWhileOpen;
    bool dialogSeen = false;
    QTimer::singleShot(0, &window, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogSeen = true;
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("Combo2"));
        if (list) {
            script.answers << QMessageBox::Yes;
            list->setFocus();
            QTest::keyClick(list, Qt::Key_End);  // the last entry, "正午"
            captionWhileOpen = BaseTimeCaption(window);
        }
        dialog->reject();
    });
    window.OpenForm(QStringLiteral("DialogSetting"));
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(captionWhileOpen, QStringLiteral("基準時刻 : 正午"));
    EXPECT_EQ(BaseTimeCaption(window), QStringLiteral("基準時刻 : 正午"));
    EXPECT_EQ(ReadRecordedBaseHour(window.Database()).hour, std::optional<int>(12));
    EXPECT_EQ(SettingsStore().Read(keys::StartTime), 12);
    EXPECT_EQ(BaseHourFollowedNotices(script.texts), 0);
}

// A rewrite that fails in the dialog changes nothing in the file; the base
// hour goes back to the one the file's times still follow, for an older
// file without a record as for one with.
TEST_F(MainWindowFilesTest, ARewriteThatFailsInTheDialogPutsTheBaseHourBack)
{
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "recorded" : "older file");
        test::TempWorkplace file(true);
        if (recorded) {
            ASSERT_TRUE(RebaseStoredTimes(file.db(), 0).committed);
        }
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("divez"), QStringLiteral("divez"))
            .clear();
        Script script;
        MainWindow window({file.path()});
        ASSERT_TRUE(window.IsDatabaseOpen());
        QSqlQuery refuse(window.Database());
        ASSERT_TRUE(refuse.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.予約表 "
                                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
        // A reservation that the change to noon must rewrite.
        ASSERT_TRUE(refuse.exec(QStringLiteral(
            "INSERT INTO main.予約表 (ID, 日付, 開始時刻) VALUES (9999, '2024-05-03', '02:00')")));
        bool dialogSeen = false;
        QTimer::singleShot(0, &window, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogSeen = true;
            if (auto* list = dialog->findChild<QComboBox*>(QStringLiteral("Combo2"))) {
                script.answers << QMessageBox::Yes;
                list->setFocus();
                QTest::keyClick(list, Qt::Key_End);
            }
            dialog->reject();
        });
        window.OpenForm(QStringLiteral("DialogSetting"));
        ASSERT_TRUE(dialogSeen);
        EXPECT_EQ(BaseTimeCaption(window), QStringLiteral("基準時刻 : 既定　0-24ﾜｲﾄﾞ"));
        EXPECT_EQ(window.State().session.BaseHour, 0);
        EXPECT_EQ(SettingsStore().Read(keys::StartTime), 0);
        EXPECT_EQ(Count(window, QStringLiteral("SELECT count(*) FROM 予約表 WHERE 開始時刻 = '02:00'")), 1);
    }
}

}  // namespace
}  // namespace divez
