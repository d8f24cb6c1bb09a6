// The main window's server commands, driven as a user does: the ファイル
// entries by the kind of workplace open, the connect form typed into, a
// server that does not answer, and (with a throwaway server cluster) a new
// workplace made in an empty database, a file copied to a server and a
// server workplace written to a file.
#include "data/database.h"
#include "data/server_address.h"
#include "data/workplace_kind.h"
#include "shell/main_window.h"
#include "ui/server_connect_dialog.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "workplace/server_passwords.h"
#include "workplace/settings.h"

#include "support/server_cluster.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Scripted answers: file dialogs return the queued paths, questions the
// queued answers (No when none is left); every text shown is recorded.
class Answers {
public:
    Answers()
    {
        previousMessage_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            texts.append(r.text);
            if (r.buttons & QMessageBox::Yes) {
                questions.append(r.text);
                return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
            }
            return QMessageBox::Ok;
        });
        previousFile_ = SetFileHandler([this](QWidget*, const FileRequest& r) {
            titles.append(r.title);
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    ~Answers()
    {
        SetMessageHandler(previousMessage_);
        SetFileHandler(previousFile_);
    }
    QStringList texts, questions, titles, files;
    QList<QMessageBox::StandardButton> answers;

private:
    MessageHandler previousMessage_;
    FileHandler previousFile_;
};

// What a user types into the server form.
struct FormEntry {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
    int tls = 0;  // 使用しない
    bool savePassword = false;
};

void TypeInto(QWidget* form, const QString& name, const QString& text)
{
    auto* box = form->findChild<QLineEdit*>(name);
    ASSERT_TRUE(box) << name.toStdString();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

void FillAndAccept(ServerConnectDialog* form, const FormEntry& e)
{
    TypeInto(form, u"ServerHost"_s, e.host);
    TypeInto(form, u"ServerPort"_s, e.port);
    TypeInto(form, u"ServerDatabase"_s, e.database);
    TypeInto(form, u"ServerUser"_s, e.user);
    TypeInto(form, u"ServerPassword"_s, e.password);
    auto* tls = form->findChild<QComboBox*>(u"ServerTls"_s);
    tls->setFocus();
    while (tls->currentIndex() > e.tls)
        QTest::keyClick(tls, Qt::Key_Up);
    while (tls->currentIndex() < e.tls)
        QTest::keyClick(tls, Qt::Key_Down);
    if (e.savePassword) {
        auto* save = form->findChild<QCheckBox*>(u"ServerSavePassword"_s);
        ASSERT_TRUE(save && save->isEnabled());
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        ASSERT_TRUE(save->isChecked());
    }
    QTest::mouseClick(form->findChild<QPushButton*>(u"cmdOK"_s), Qt::LeftButton);
}

// Chooses the menu entry `command` and fills the server form it shows with
// `entry`; true when the form showed.
bool ChooseWithServerForm(MainWindow& window, const QString& command, const FormEntry& entry,
                          QString* formTitle = nullptr)
{
    bool shown = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* form = qobject_cast<ServerConnectDialog*>(QApplication::activeModalWidget());
        if (shown || !form || !form->isVisible())
            return;
        shown = true;
        if (formTitle)
            *formTitle = form->windowTitle();
        FillAndAccept(form, entry);
        // A form the entry could not be finished on is cancelled, so the
        // command returns and the test fails instead of waiting.
        if (form->isVisible())
            form->reject();
    });
    watch.start();
    window.Command(command)->trigger();
    watch.stop();
    return shown;
}

bool Enabled(const MainWindow& w, const char* command)
{
    return w.Command(QString::fromLatin1(command))->isEnabled();
}

class ServerWorkplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, u"divez"_s, u"divez"_s).clear();
    }
};

TEST_F(ServerWorkplaceTest, TheFileMenuOffersTheServerCommandsByKind)
{
    test::TempWorkplace wp(true);
    Answers answers;
    MainWindow window({wp.path()});
    window.Activate();
    ASSERT_TRUE(window.IsDatabaseOpen());
    auto* file = window.findChild<QMenu*>(u"mnuFileOpen"_s);
    QStringList captions;
    for (QAction* a : file->actions())
        captions << a->text();
    EXPECT_TRUE(captions.contains(u"サーバーに接続(&K)..."_s)) << captions.join(u"|"_s).toStdString();
    EXPECT_TRUE(captions.contains(u"サーバーへコピー(&R)..."_s));
    EXPECT_TRUE(captions.contains(u"ファイルに書き出す(&W)..."_s));
    // A file workplace: it can go to a server; writing out is for a server.
    EXPECT_TRUE(Enabled(window, "mnuServerConnect"));
    EXPECT_TRUE(Enabled(window, "mnuCopyToServer"));
    EXPECT_FALSE(Enabled(window, "mnuWriteToFile"));
    EXPECT_TRUE(Enabled(window, "mnuSave"));
    EXPECT_EQ(window.windowTitle(), MainWindow::BaseTitle());
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u"\n"_s).toStdString();
}

TEST_F(ServerWorkplaceTest, AFailedStartOffersTheServerBesideTheFile)
{
    Answers answers;
    MainWindow window({u"/nonexistent/x.qrd"_s});
    EXPECT_FALSE(window.IsDatabaseOpen());
    auto* connect = window.findChild<QPushButton*>(u"Command27"_s);
    ASSERT_TRUE(connect);
    EXPECT_TRUE(connect->isVisibleTo(&window));
    EXPECT_FALSE(Enabled(window, "mnuCopyToServer"));
    EXPECT_FALSE(Enabled(window, "mnuWriteToFile"));
}

TEST_F(ServerWorkplaceTest, AServerGivenWithItsPasswordGoesOnWithoutIt)
{
    Answers answers;
    MainWindow window({u"postgresql://tanaka:pw-given@127.0.0.1:1/cafe?sslmode=disable"_s});
    EXPECT_FALSE(window.IsDatabaseOpen());
    EXPECT_EQ(window.DatabasePath(), u"postgresql://tanaka@127.0.0.1:1/cafe?sslmode=disable"_s);
    EXPECT_EQ(window.windowTitle(), MainWindow::BaseTitle() + u"　－　cafe (サーバー 127.0.0.1:1)"_s);
    EXPECT_EQ(window.findChild<QLabel*>(u"Label18"_s)->text(), u"FILE NAME : cafe@127.0.0.1"_s);
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_TRUE(answers.texts.first().startsWith(u"サーバーのワークプレースに接続できませんでした。"_s))
        << answers.texts.first().toStdString();
    EXPECT_FALSE(test::HasDriverSentence(answers.texts.first())) << answers.texts.first().toStdString();
    for (const QString& text : answers.texts + QStringList{window.windowTitle(), SettingsStore().Read(keys::cdbFileName)})
        EXPECT_FALSE(text.contains(u"pw-given"_s)) << text.toStdString();
    // The way out is another server or a file; repairing is for a file.
    EXPECT_TRUE(window.findChild<QPushButton*>(u"Command27"_s)->isVisibleTo(&window));
    EXPECT_TRUE(window.findChild<QPushButton*>(u"Command4"_s)->isVisibleTo(&window));
    EXPECT_FALSE(window.findChild<QPushButton*>(u"Command23"_s)->isVisibleTo(&window));

    // The server button opens the form on the address that failed.
    QStringList prefilled;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* form = qobject_cast<ServerConnectDialog*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        for (const char* name : {"ServerHost", "ServerPort", "ServerDatabase", "ServerUser", "ServerPassword"})
            prefilled << form->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        QTest::mouseClick(form->findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton);
    });
    watch.start();
    QTest::mouseClick(window.findChild<QPushButton*>(u"Command27"_s), Qt::LeftButton);
    watch.stop();
    EXPECT_EQ(prefilled, (QStringList{u"127.0.0.1"_s, u"1"_s, u"cafe"_s, u"tanaka"_s, QString()}));
    EXPECT_EQ(answers.texts.size(), 1);
}

TEST_F(ServerWorkplaceTest, AServerThatDoesNotAnswerIsNamedInJapaneseAndTheFileStaysOpen)
{
    test::TempWorkplace wp(true);
    Answers answers;
    MainWindow window({wp.path()});
    window.Activate();
    QString title;
    ASSERT_TRUE(ChooseWithServerForm(window, u"mnuServerConnect"_s,
                                     {u"127.0.0.1"_s, u"1"_s, u"cafe"_s, u"tanaka"_s, u"pw-typed"_s, 0, false}, &title));
    EXPECT_EQ(title, u"サーバーに接続"_s);
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n"_s).toStdString();
    const QString said = answers.texts.first();
    EXPECT_TRUE(said.startsWith(u"サーバーに接続できませんでした。"_s)) << said.toStdString();
    EXPECT_FALSE(test::HasDriverSentence(said)) << said.toStdString();
    EXPECT_FALSE(said.contains(u"pw-typed"_s));
    EXPECT_TRUE(window.IsDatabaseOpen());
    EXPECT_EQ(window.DatabasePath(), wp.path());
    EXPECT_EQ(window.windowTitle(), MainWindow::BaseTitle());
}

TEST_F(ServerWorkplaceTest, CopyingToAServerThatDoesNotAnswerChangesNothing)
{
    test::TempWorkplace wp(true);
    Answers answers;
    MainWindow window({wp.path()});
    window.Activate();
    QString title;
    ASSERT_TRUE(ChooseWithServerForm(window, u"mnuCopyToServer"_s,
                                     {u"127.0.0.1"_s, u"1"_s, u"cafe"_s, u"tanaka"_s, u"pw"_s, 0, false}, &title));
    EXPECT_EQ(title, u"サーバーへコピー"_s);
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_TRUE(answers.texts.first().startsWith(u"サーバーに接続できませんでした。"_s));
    EXPECT_FALSE(test::HasDriverSentence(answers.texts.first()));
    EXPECT_EQ(window.DatabasePath(), wp.path());
}

FormEntry EntryFor(const ServerAddress& a)
{
    return {a.host, QString::number(a.port), a.database, a.user, a.password, 0, false};
}

int Count(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    return q.exec(u"SELECT COUNT(*) FROM "_s + QuotedName(db, table)) && q.next() ? q.value(0).toInt() : -1;
}

const QStringList& CountedTables()
{
    static const QStringList tables{u"従業員情報"_s, u"シフト表"_s, u"出勤簿"_s, u"予定表"_s, u"担当"_s, u"給料支払者"_s};
    return tables;
}

class ServerClusterWorkplaceTest : public ServerWorkplaceTest {
protected:
    void SetUp() override
    {
        ServerWorkplaceTest::SetUp();
        DIVEZ_REQUIRE_SERVER();
    }
};

TEST_F(ServerClusterWorkplaceTest, ConnectingToAnEmptyDatabaseMakesTheWorkplaceAndShowsIt)
{
    const QString given = test::NewServerDatabase();
    const Result<ServerAddress> address = ParseServerAddress(given);
    ASSERT_TRUE(address) << address.error.toStdString();
    test::TempWorkplace wp(true);
    Answers answers;
    MainWindow window({wp.path()});
    window.Activate();
    answers.answers << QMessageBox::Yes;  // make the workplace; the base-hour question gets No
    ASSERT_TRUE(ChooseWithServerForm(window, u"mnuServerConnect"_s, EntryFor(*address)));
    ASSERT_FALSE(answers.questions.isEmpty()) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_EQ(answers.questions.first(),
              u"このデータベースにはワークプレースがありません。新しいワークプレースを作成しますか？"_s);

    ServerAddress withoutPassword = *address;
    withoutPassword.password.clear();
    withoutPassword.sslMode = u"disable"_s;
    const QString uri = ServerUri(withoutPassword);
    ASSERT_TRUE(window.IsDatabaseOpen()) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_TRUE(OnServer(window.Database()));
    EXPECT_EQ(window.DatabasePath(), uri);
    EXPECT_TRUE(window.windowTitle().contains(address->database)) << window.windowTitle().toStdString();
    EXPECT_EQ(window.findChild<QLabel*>(u"Label18"_s)->text(),
              u"FILE NAME : "_s + WorkplaceShortName(uri));
    // The workplace is the template's: its fixed rows came along.
    EXPECT_GT(Count(window.Database(), u"担当"_s), 0);
    EXPECT_GT(Count(window.Database(), u"給料支払者"_s), 0);
    // The stored last workplace is the address without its password.
    const QString stored = SettingsStore().Read(keys::cdbFileName);
    EXPECT_EQ(stored, uri);
    if (!address->password.isEmpty()) {
        EXPECT_FALSE(stored.contains(address->password));
    }
    EXPECT_TRUE(Enabled(window, "mnuWriteToFile"));
    EXPECT_FALSE(Enabled(window, "mnuCopyToServer"));
    EXPECT_FALSE(Enabled(window, "mnuDataBase"));
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty())
        window.grab().save(QDir(out).filePath(u"main_window_server.png"_s));

    // The next start opens it again as it does a file.
    window.close();
    MainWindow again({});
    again.Activate();
    EXPECT_TRUE(again.IsDatabaseOpen()) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_EQ(again.DatabasePath(), uri);
}

// A role of its own with a password, owning a new empty database: its URI
// (without the password) and the password.
struct PasswordServer {
    ServerAddress address;
    QString password;
};

PasswordServer NewPasswordDatabase()
{
    const QString role = u"clerk_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
    PasswordServer made;
    made.password = u"pw-"_s + QUuid::createUuid().toString(QUuid::Id128).left(10);
    QString error;
    EXPECT_TRUE(test::ServerAdminExec(u"CREATE ROLE "_s + role + u" LOGIN PASSWORD '"_s + made.password + u"'"_s,
                                      u"postgres"_s, &error))
        << error.toStdString();
    const Result<ServerAddress> address = ParseServerAddress(test::NewServerDatabase(role));
    EXPECT_TRUE(address) << address.error.toStdString();
    made.address = address.ValueOr({});
    made.address.password.clear();
    return made;
}

TEST_F(ServerClusterWorkplaceTest, AWrongPasswordIsToldInJapaneseAndARightOneIsSealedWhenAsked)
{
    const PasswordServer server = NewPasswordDatabase();
    ASSERT_FALSE(server.address.user.isEmpty());
    test::TempWorkplace wp(true);
    Answers answers;
    MainWindow window({wp.path()});
    window.Activate();

    FormEntry wrong = EntryFor(server.address);
    wrong.password = u"not-the-password"_s;
    ASSERT_TRUE(ChooseWithServerForm(window, u"mnuServerConnect"_s, wrong));
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_TRUE(answers.texts.first().startsWith(u"サーバーに接続できませんでした。"_s)) << answers.texts.first().toStdString();
    EXPECT_FALSE(test::HasDriverSentence(answers.texts.first())) << answers.texts.first().toStdString();
    EXPECT_FALSE(answers.texts.first().contains(u"not-the-password"_s));
    EXPECT_EQ(window.DatabasePath(), wp.path());
    ServerAddress typedWrong = server.address;
    typedWrong.sslMode = u"disable"_s;
    EXPECT_TRUE(StoredServerPassword(typedWrong).isEmpty());

    // The right one, with パスワードを保存する ticked: made, opened, sealed.
    answers.texts.clear();
    answers.answers << QMessageBox::Yes;
    FormEntry right = EntryFor(server.address);
    right.password = server.password;
    right.savePassword = true;
    ASSERT_TRUE(ChooseWithServerForm(window, u"mnuServerConnect"_s, right));
    ASSERT_TRUE(window.IsDatabaseOpen()) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_TRUE(OnServer(window.Database()));
    // Sealed for the address the form made (encryption off, as typed).
    ServerAddress typed = server.address;
    typed.sslMode = u"disable"_s;
    EXPECT_EQ(StoredServerPassword(typed), server.password);
    // Nowhere in the settings in the clear.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, u"divez"_s, u"divez"_s);
    settings.sync();
    QFile ini(settings.fileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(server.password.toUtf8()));
}

TEST_F(ServerClusterWorkplaceTest, ADatabaseOfSomethingElseIsRefusedWithTheCause)
{
    const Result<ServerAddress> address = ParseServerAddress(test::NewServerDatabase());
    ASSERT_TRUE(address) << address.error.toStdString();
    QString error;
    ASSERT_TRUE(test::ServerAdminExec(u"CREATE TABLE 在庫 (品番 integer)"_s, address->database, &error))
        << error.toStdString();
    test::TempWorkplace wp(true);
    Answers answers;
    MainWindow window({wp.path()});
    window.Activate();
    ASSERT_TRUE(ChooseWithServerForm(window, u"mnuServerConnect"_s, EntryFor(*address)));
    EXPECT_TRUE(answers.questions.isEmpty()) << answers.questions.join(u"\n"_s).toStdString();
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_TRUE(answers.texts.first().startsWith(u"このデータベースは使用できません。"_s));
    EXPECT_EQ(window.DatabasePath(), wp.path());
    // Nothing was written into it.
    EXPECT_EQ(test::ServerAdminExec(u"SELECT 1 FROM 従業員情報"_s, address->database), false);
}

TEST_F(ServerClusterWorkplaceTest, AFileCopiedToAServerOpensThereWithTheSameRows)
{
    const QString given = test::NewServerDatabase();
    const Result<ServerAddress> address = ParseServerAddress(given);
    ASSERT_TRUE(address) << address.error.toStdString();
    test::TempWorkplace wp(true);
    Answers answers;
    MainWindow window({wp.path()});
    window.Activate();
    answers.answers << QMessageBox::Yes;  // open the server workplace now
    ASSERT_TRUE(ChooseWithServerForm(window, u"mnuCopyToServer"_s, EntryFor(*address)));
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_TRUE(answers.texts.first().startsWith(u"サーバーへコピーしました"_s)) << answers.texts.join(u"\n"_s).toStdString();
    ASSERT_TRUE(window.IsDatabaseOpen());
    ASSERT_TRUE(OnServer(window.Database()));
    for (const QString& table : CountedTables())
        EXPECT_EQ(Count(window.Database(), table), Count(wp.db(), table)) << table.toStdString();
}

TEST_F(ServerClusterWorkplaceTest, WritingToAFileMakesAQrdThatOpensWithTheSameRows)
{
    test::TempWorkplace server(true, u"server-source"_s, test::WorkplaceKind::Server);
    QTemporaryDir folder;
    const QString target = folder.filePath(u"書き出し.qrd"_s);
    Answers answers;
    MainWindow window({server.path()});
    window.Activate();
    ASSERT_TRUE(window.IsDatabaseOpen()) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_TRUE(window.windowTitle().contains(WorkplaceDisplayName(server.path())));
    ASSERT_TRUE(Enabled(window, "mnuWriteToFile"));
    answers.files << target;
    window.Command(u"mnuWriteToFile"_s)->trigger();
    EXPECT_EQ(answers.titles, QStringList{u"ファイルに書き出す"_s});
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_TRUE(answers.texts.last().startsWith(u"ファイルに書き出しました"_s)) << answers.texts.join(u"\n"_s).toStdString();
    ASSERT_TRUE(QFileInfo::exists(target));
    {
        ASSERT_TRUE(OpenWorkplaceFile(target, u"written-check"_s, true));
        const QSqlDatabase written = QSqlDatabase::database(u"written-check"_s, false);
        for (const QString& table : CountedTables())
            EXPECT_EQ(Count(written, table), Count(server.db(), table)) << table.toStdString();
    }
    CloseWorkplaceFile(u"written-check"_s);
    // The server workplace stays open.
    EXPECT_EQ(window.DatabasePath(), server.path());

    // Written again over the same file once the replacement is confirmed:
    // the new rows replace the old ones and no work file is left beside it.
    server.Run(u"DELETE FROM 予定表;"_s);
    answers.texts.clear();
    answers.files << target;
    answers.answers << QMessageBox::Yes;
    window.Command(u"mnuWriteToFile"_s)->trigger();
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_TRUE(answers.texts.last().startsWith(u"ファイルに書き出しました"_s)) << answers.texts.join(u"\n"_s).toStdString();
    {
        ASSERT_TRUE(OpenWorkplaceFile(target, u"written-again"_s, true));
        EXPECT_EQ(Count(QSqlDatabase::database(u"written-again"_s, false), u"予定表"_s), 0);
    }
    CloseWorkplaceFile(u"written-again"_s);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"書き出し.qrd"_s});
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An older file the system will not let anyone replace: read-only for a
// user, immutable for the administrator (who may write anything else). Put
// back as it was when the test ends, so the folder can be removed.
class UnreplaceableFile {
public:
    explicit UnreplaceableFile(const QString& path) : path_(path)
    {
        if (::geteuid() != 0) {
            made_ = QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
            return;
        }
        made_ = SetImmutable(true);
    }
    ~UnreplaceableFile()
    {
        if (::geteuid() == 0)
            SetImmutable(false);
        else
            QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    UnreplaceableFile(const UnreplaceableFile&) = delete;
    UnreplaceableFile& operator=(const UnreplaceableFile&) = delete;
    bool Made() const { return made_; }

private:
    bool SetImmutable(bool on) const { return test::SetImmutable(path_, on); }
    QString path_;
    bool made_ = false;
};

// An existing file the new copy cannot be put in place of, or a copy that
// fails on the way: the older file stays byte for byte, the cause is told
// in Japanese without the system's words, and no work file is left.
TEST_F(ServerClusterWorkplaceTest, AFailedWriteOverAnOlderFileLeavesItByteForByte)
{
    test::TempWorkplace server(true, u"server-source"_s, test::WorkplaceKind::Server);
    QTemporaryDir folder;
    const QString target = folder.filePath(u"書き出し.qrd"_s);
    Answers answers;
    MainWindow window({server.path()});
    window.Activate();
    ASSERT_TRUE(window.IsDatabaseOpen()) << answers.texts.join(u"\n"_s).toStdString();
    answers.files << target;
    window.Command(u"mnuWriteToFile"_s)->trigger();
    ASSERT_TRUE(QFileInfo::exists(target)) << answers.texts.join(u"\n"_s).toStdString();
    const QByteArray older = FileBytes(target);
    ASSERT_FALSE(older.isEmpty());
    server.Run(u"DELETE FROM 予定表;"_s);

    {
        UnreplaceableFile locked(target);
        if (!locked.Made())
            GTEST_SKIP() << "the file system takes neither a read-only nor an immutable file";
        answers.texts.clear();
        answers.files << target;
        answers.answers << QMessageBox::Yes;  // replace it
        window.Command(u"mnuWriteToFile"_s)->trigger();
        ASSERT_FALSE(answers.texts.isEmpty());
        const QString told = answers.texts.last();
        EXPECT_TRUE(told.startsWith(u"ファイルに書き出せませんでした。元のファイルは変更されていません。\n"_s))
            << told.toStdString();
        EXPECT_FALSE(test::HasDriverSentence(told)) << told.toStdString();
        EXPECT_FALSE(told.contains(u"Operation not permitted"_s) || told.contains(u"Permission denied"_s))
            << told.toStdString();
    }
    EXPECT_EQ(FileBytes(target), older);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"書き出し.qrd"_s});

    // A copy that fails on the way (a row the file's key refuses: the
    // server's key was dropped and a row doubled) never reaches the older
    // file either.
    server.Run(u"DO $$ DECLARE c text; BEGIN SELECT conname INTO c FROM pg_constraint "
               "WHERE conrelid = '担当'::regclass AND contype = 'p'; "
               "EXECUTE format('ALTER TABLE 担当 DROP CONSTRAINT %I', c); END $$"_s);
    server.Run(u"INSERT INTO 担当 (担当ID, 担当) SELECT 担当ID, 担当 FROM 担当 ORDER BY 担当ID LIMIT 1"_s);
    answers.texts.clear();
    answers.files << target;
    answers.answers << QMessageBox::Yes;
    window.Command(u"mnuWriteToFile"_s)->trigger();
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_TRUE(answers.texts.last().startsWith(u"ファイルに書き出せませんでした。"_s)) << answers.texts.last().toStdString();
    EXPECT_FALSE(test::HasDriverSentence(answers.texts.last())) << answers.texts.last().toStdString();
    EXPECT_EQ(FileBytes(target), older);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"書き出し.qrd"_s});
}

// A link chosen as the target: the file it points to is replaced where it
// lies, the link stays a link, and nothing is left beside either.
TEST_F(ServerClusterWorkplaceTest, WritingOverALinkReplacesTheFileItPointsTo)
{
    test::TempWorkplace server(true, u"server-source"_s, test::WorkplaceKind::Server);
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(u"本体.qrd"_s);
    {
        QFile older(real);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString link = folder.filePath(u"書き出し.qrd"_s);
    ASSERT_TRUE(QFile::link(real, link));
    Answers answers;
    MainWindow window({server.path()});
    window.Activate();
    ASSERT_TRUE(window.IsDatabaseOpen()) << answers.texts.join(u"\n"_s).toStdString();
    answers.files << link;
    answers.answers << QMessageBox::Yes;
    window.Command(u"mnuWriteToFile"_s)->trigger();
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_TRUE(answers.texts.last().startsWith(u"ファイルに書き出しました"_s)) << answers.texts.join(u"\n"_s).toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(FileBytes(real).startsWith("SQLite format 3"));
    // The replaced file's own rights, not a new file's.
    EXPECT_EQ(QFile::permissions(real) & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"書き出し.qrd"_s});
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"本体.qrd"_s});
}

}  // namespace
}  // namespace divez
