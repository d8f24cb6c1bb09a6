// The form that names a server workplace, typed into as a user types: the
// address it makes, the URI without the password, the CA file only for the
// checked encryption, the connection test's Japanese answer, the checks of
// OK, and captions that fit.
#include "ui/server_connect_dialog.h"

#include "data/server_address.h"
#include "support/cut_off.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "support/server_cluster.h"
#include "ui/messages.h"
#include "ui/number_typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Each test gets a fresh dialog on screen. Message boxes and file dialogs are answered by
// handlers, so a click that would open one returns at once and leaves its text or title to be
// checked.
class ServerConnectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousMessage_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            shown << r.text;
            return QMessageBox::Ok;
        });
        previousFile_ = SetFileHandler([this](QWidget*, const FileRequest& r) {
            fileTitles << r.title;
            // Files are handed out in the order they were queued; with none left the file dialog
            // counts as cancelled.
            return files.isEmpty() ? QString() : files.takeFirst();
        });
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    void TearDown() override
    {
        SetMessageHandler(previousMessage_);
        SetFileHandler(previousFile_);
    }

    template <class T>
    T* Field(const QString& name)
    {
        // Widgets are found by object name and type, so renaming one in the dialog breaks these
        // tests. A failed search is reported with the name and yields null.
        T* found = dialog.findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Types into a box as a user does: the box is emptied first (a
    // selected text is replaced by the first key).
    void Type(const QString& name, const QString& text)
    {
        auto* box = Field<QLineEdit>(name);
        box->setFocus();
        // Real key events go through the box's own input handling, which setText would bypass.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // Moves the encryption choice with the arrow keys to `index`.
    void ChooseTls(int index)
    {
        // The list's order as these tests rely on it: 0 is disable, 1 require, 2 verify-full, 3
        // leaves the choice to the server.
        auto* combo = Field<QComboBox>(u"ServerTls"_s);
        combo->setFocus();
        // At most one of the two loops runs. The index must exist in the list, since a key at
        // either end no longer moves the choice and the loop would not finish.
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
    }

    ServerConnectDialog dialog{u"サーバーに接続"_s};
    // A test fills files before the click that needs one; shown and fileTitles are filled by the
    // handlers.
    QStringList shown, files, fileTitles;

private:
    MessageHandler previousMessage_;
    FileHandler previousFile_;
};

// A driver's own sentence: two lower-case English words in a row.
TEST_F(ServerConnectDialogTest, TypedFieldsMakeTheAddressAndAUriWithoutThePassword)
{
    // The port is proposed before anything is typed.
    EXPECT_EQ(Field<QLineEdit>(u"ServerPort"_s)->text(), u"5432"_s);
    EXPECT_EQ(Field<QLineEdit>(u"ServerPassword"_s)->echoMode(), QLineEdit::Password);
    Type(u"ServerHost"_s, u"db.example.jp"_s);
    Type(u"ServerPort"_s, u"6543"_s);
    Type(u"ServerDatabase"_s, u"cafe"_s);
    Type(u"ServerUser"_s, u"tanaka"_s);
    Type(u"ServerPassword"_s, u"S3cret-pw"_s);
    ChooseTls(0);

    // The address carries the password for connecting, while the URI made from the same fields
    // leaves it out.
    const ServerAddress a = dialog.Address();
    EXPECT_EQ(a.host, u"db.example.jp"_s);
    EXPECT_EQ(a.port, 6543);
    EXPECT_EQ(a.database, u"cafe"_s);
    EXPECT_EQ(a.user, u"tanaka"_s);
    EXPECT_EQ(a.password, u"S3cret-pw"_s);
    EXPECT_EQ(a.sslMode, u"disable"_s);

    const QString uri = dialog.Uri();
    EXPECT_EQ(uri, u"postgresql://tanaka@db.example.jp:6543/cafe?sslmode=disable"_s);
    EXPECT_FALSE(uri.contains(u"S3cret"_s));
    // The URI reads back as the same address.
    const Result<ServerAddress> back = ParseServerAddress(uri);
    ASSERT_TRUE(back) << back.error.toStdString();
    // Equal although a holds the typed password and the parsed address holds none: the comparison
    // of addresses must leave the password out.
    EXPECT_EQ(*back, a);
    EXPECT_TRUE(back->password.isEmpty());
}

TEST_F(ServerConnectDialogTest, APortCommittedFullWidthByTheInputMethodIsTaken)
{
    // As the programs' mains do.
    AcceptFullWidthNumbersEverywhere(qApp);
    QLineEdit* port = Field<QLineEdit>(u"ServerPort"_s);
    port->setFocus(Qt::MouseFocusReason);
    // The proposed 5432 is removed first, so the committed digits are all the box holds.
    port->selectAll();
    QTest::keyClick(port, Qt::Key_Delete);
    test::ComposeAndCommit(port, u"６５４３"_s);
    // Both the box and the address are checked: the full-width digits must have become plain ones
    // on screen, not just in the parsed number.
    EXPECT_EQ(port->text(), u"6543"_s);
    EXPECT_EQ(dialog.Address().port, 6543);
}

TEST_F(ServerConnectDialogTest, TheCaFileIsChosenOnlyForTheCheckedEncryption)
{
    auto* caFile = Field<QLineEdit>(u"ServerCaFile"_s);
    auto* choose = Field<QPushButton>(u"ServerCaChoose"_s);
    ChooseTls(0);
    // Neither of the first two choices uses a CA file, so its box and button stay disabled until
    // verify-full is chosen.
    EXPECT_FALSE(caFile->isEnabled());
    EXPECT_FALSE(choose->isEnabled());
    ChooseTls(1);
    EXPECT_FALSE(caFile->isEnabled());
    EXPECT_EQ(dialog.Address().sslMode, u"require"_s);
    ChooseTls(2);
    EXPECT_TRUE(caFile->isEnabled());
    EXPECT_TRUE(choose->isEnabled());

    // Queued before the click, because the handler takes it while the click is being handled.
    files << u"/etc/divez/ca.pem"_s;
    QTest::mouseClick(choose, Qt::LeftButton);
    // Comparing the whole list also proves that the one click opened one file dialog.
    EXPECT_EQ(fileTitles, QStringList{u"CA 証明書ファイルを開く"_s});
    EXPECT_EQ(caFile->text(), u"/etc/divez/ca.pem"_s);

    Type(u"ServerHost"_s, u"db.example.jp"_s);
    Type(u"ServerDatabase"_s, u"cafe"_s);
    const ServerAddress a = dialog.Address();
    EXPECT_EQ(a.sslMode, u"verify-full"_s);
    EXPECT_EQ(a.caFile, u"/etc/divez/ca.pem"_s);
    // The CA file's path has to survive being written into the URI and read back.
    const Result<ServerAddress> back = ParseServerAddress(dialog.Uri());
    ASSERT_TRUE(back) << back.error.toStdString();
    EXPECT_EQ(back->caFile, u"/etc/divez/ca.pem"_s);

    // Back to plain encryption: the CA file is not part of the address.
    ChooseTls(1);
    // Only the address is checked; whether the box still shows the path is left open.
    EXPECT_TRUE(dialog.Address().caFile.isEmpty());
}

// An address without an encryption mode (libpq's default: encrypted when
// the server offers it) is shown as that choice and kept as it was, never
// turned into a required encryption a plain server would refuse.
TEST_F(ServerConnectDialogTest, AnAddressWithoutAModeKeepsLibpqsDefault)
{
    // Two different modes share choice 3, so the index alone can't tell them apart: the dialog has
    // to remember which one it was given, and write sslmode=prefer into the URI only for the
    // second.
    const struct {
        const char* mode;
        int shown;
        const char* uriEnd;
    } cases[] = {
        {"", 3, "/cafe"},
        {"prefer", 3, "/cafe?sslmode=prefer"},
        {"require", 1, "/cafe?sslmode=require"},
        {"disable", 0, "/cafe?sslmode=disable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ServerAddress a;
        a.host = u"127.0.0.1"_s;
        a.port = 5432;
        a.database = u"cafe"_s;
        a.user = u"tanaka"_s;
        a.sslMode = QString::fromLatin1(c.mode);
        // The same form is reused for each case, so every call must replace what the last one
        // left; from "prefer" to "require" the choice goes from 3 back to 1.
        dialog.SetAddress(a);
        EXPECT_EQ(Field<QComboBox>(u"ServerTls"_s)->currentIndex(), c.shown);
        if (c.shown == 3) {
            EXPECT_EQ(Field<QComboBox>(u"ServerTls"_s)->currentText(), u"サーバーに合わせる（使用できれば使用する）"_s);
        }
        EXPECT_EQ(dialog.Address().sslMode, a.sslMode);
        EXPECT_TRUE(dialog.Uri().endsWith(QString::fromLatin1(c.uriEnd))) << dialog.Uri().toStdString();
    }
    // Chosen from the list as a user does, it means the same.
    ChooseTls(1);
    // The loop ended with disable shown. Reaching choice 3 by keys must give an empty mode, with
    // nothing left over from the addresses set before.
    ChooseTls(3);
    EXPECT_TRUE(dialog.Address().sslMode.isEmpty()) << dialog.Address().sslMode.toStdString();
}

TEST_F(ServerConnectDialogTest, ATestOfAServerThatDoesNotAnswerSaysSoInJapanese)
{
    Type(u"ServerHost"_s, u"127.0.0.1"_s);
    // The test counts on nothing listening on port 1 of this machine, so the connection fails
    // without a server being needed.
    Type(u"ServerPort"_s, u"1"_s);
    Type(u"ServerDatabase"_s, u"cafe"_s);
    Type(u"ServerUser"_s, u"tanaka"_s);
    Type(u"ServerPassword"_s, u"pw"_s);
    ChooseTls(0);
    QTest::mouseClick(Field<QPushButton>(u"ServerTest"_s), Qt::LeftButton);
    // Read straight after the click, so the test counts on the answer being in the label by the
    // time the click returns.
    const QString text = Field<QLabel>(u"ServerTestResult"_s)->text();
    EXPECT_TRUE(text.startsWith(u"接続できませんでした。"_s)) << text.toStdString();
    // The label may hold neither the driver's own English words nor, as the next line checks, the
    // password.
    EXPECT_FALSE(test::HasDriverSentence(text)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"pw"_s));
    // The answer belongs in the form's label; a message box would have been recorded here.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ServerConnectDialogTest, ATestSaysWhetherTheDatabaseIsEmptyOrHoldsAWorkplace)
{
    DIVEZ_REQUIRE_SERVER();
    // Types a server's address into the form part by part, runs the connection test and returns
    // the answer. The form is reused, so the second call also shows that the first answer is
    // replaced.
    auto testOn = [this](const QString& uri) {
        const Result<ServerAddress> a = ParseServerAddress(uri);
        EXPECT_TRUE(a) << a.error.toStdString();
        Type(u"ServerHost"_s, a->host);
        Type(u"ServerPort"_s, QString::number(a->port));
        Type(u"ServerDatabase"_s, a->database);
        Type(u"ServerUser"_s, a->user);
        ChooseTls(0);
        QTest::mouseClick(Field<QPushButton>(u"ServerTest"_s), Qt::LeftButton);
        return Field<QLabel>(u"ServerTestResult"_s)->text();
    };
    EXPECT_EQ(testOn(test::NewServerDatabase()),
              u"接続できました。\nこのデータベースは空です（ワークプレースを作成できます）。"_s);
    // The workplace lives until the end of the test, so its database is still there when the form
    // looks into it.
    test::TempWorkplace workplace(false, u"probed-workplace"_s, test::WorkplaceKind::Server);
    EXPECT_EQ(testOn(workplace.path()), u"接続できました。\nこのデータベースにはワークプレースがあります。"_s);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
}

TEST_F(ServerConnectDialogTest, OkNamesWhatIsMissingAndTheFormStays)
{
    auto* ok = Field<QPushButton>(u"cmdOK"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    // Host and database are both missing, yet one click gives one message: the checks stop at the
    // first fault, in the order host, database, port.
    EXPECT_EQ(shown, QStringList{u"ホスト名を入力してください。"_s});
    EXPECT_TRUE(dialog.isVisible());

    Type(u"ServerHost"_s, u"db.example.jp"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(shown.last(), u"データベース名を入力してください。"_s);
    EXPECT_TRUE(dialog.isVisible());

    Type(u"ServerDatabase"_s, u"cafe"_s);
    // 0 is the nearest value below the allowed range of 1 to 65535.
    Type(u"ServerPort"_s, u"0"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(shown.last(), u"ポート番号は 1～65535 の数字を入力してください。"_s);
    EXPECT_TRUE(dialog.isVisible());

    Type(u"ServerPort"_s, u"5432"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    // Still the three messages from before: the accepted click adds none.
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ServerConnectDialogTest, AnAddressFillsTheFieldsAndEveryCaptionFits)
{
    ServerAddress a;
    a.host = u"db.example.jp"_s;
    a.port = 6543;
    a.database = u"cafe"_s;
    a.user = u"tanaka"_s;
    a.sslMode = u"verify-full"_s;
    a.caFile = u"/etc/divez/ca.pem"_s;
    dialog.SetAddress(a);
    // What SetAddress puts in must come out of Address unchanged, with the CA file kept because
    // the mode is verify-full.
    EXPECT_EQ(dialog.Address(), a);
    EXPECT_TRUE(Field<QLineEdit>(u"ServerCaFile"_s)->isEnabled());
    EXPECT_TRUE(Field<QCheckBox>(u"ServerSavePassword"_s)->text().contains(u"パスワードを保存する"_s));

    // The answer of a test takes its lines without cutting the form's captions.
    Type(u"ServerHost"_s, u"127.0.0.1"_s);
    Type(u"ServerPort"_s, u"1"_s);
    ChooseTls(0);
    QTest::mouseClick(Field<QPushButton>(u"ServerTest"_s), Qt::LeftButton);
    // Lets the layout make room for the answer before the captions are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(test::CutOffTexts(&dialog), QStringList());
    // A picture is saved only if the variable names a folder; the test's result doesn't depend on
    // it.
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty())
        dialog.grab().save(QDir(out).filePath(u"server_connect_dialog.png"_s));
}

}  // namespace
}  // namespace divez
