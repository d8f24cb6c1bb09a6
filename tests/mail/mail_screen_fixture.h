/*
 * Sets up a workplace database, session and screen context for each test, and drives the mail
 * window through a run without a user. Message boxes go to a handler that records their text and
 * picks a button, while modal windows are answered from a timer. A test starts its LocalMailServer
 * first, then calls UseServer, which saves an account pointing at that server's port, and then
 * builds the window and sends. The message handler and the CA file variable are process-wide, so
 * TearDown puts the first back and clears the second.
 */
#pragma once

// The mail screens' tests share this: a workplace with four employees (three
// with addresses, one retired) and their April shifts, a session on it, the
// messages recorded and answered, and the modal windows of a run answered.

#include "local_mail_server.h"

#include "mail/recipient_picker.h"
#include "mail/shift_mail_window.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "ui/screen_table.h"
#include "workplace/mail_account.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace divez::test {

using namespace Qt::StringLiterals;

// Answers the modal windows a run opens: OK in the recipient picker, close
// on the log viewer.
class ModalAnswerer {
public:
    // A modal window holds its caller in a nested event loop, where a timer still fires. So the
    // object must exist before the call that opens the window, and it goes on answering one window
    // after another until it is destroyed.
    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The progress window is modal too but must be left alone, or the answer would close
            // it in the middle of a run.
            if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() != u"MailProgress"_s)
                answer_(w);
        });
        timer_.start();
    }

private:
    QTimer timer_;
    std::function<void(QWidget*)> answer_;
};

class MailScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Of the four, only 1 and 2 can be mailed: 3 has no address and 4 is marked retired (-1).
        w.Run(uR"(INSERT INTO 従業員情報 (氏名ID, 氏名, メールアドレス, 退職, 送信区分) VALUES
                 (1, '山田　太郎', 'yamada@example.com', 0, -1),
                 (2, '佐藤　花子', 'sato@example.com', 0, -1),
                 (3, '鈴木　一郎', '', 0, 0),
                 (4, '高橋　美咲', 'takahashi@example.com', -1, -1);
               INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES
                 ('2024-04-01', 1, 1, '山田　太郎', '09:00', '17:00'),
                 ('2024-04-01', 1, 0, NULL, '10:00', '14:00'),
                 ('2024-04-02', 2, 2, '佐藤　花子', '12:00', '20:00'),
                 ('2024-04-02', 1, 1, '山田　太郎', 'e01:30', '05:00');)"_s);
        session.Period = {QDate(2024, 4, 1), QDate(2024, 4, 30)};
        session.AxisChoice = u"午前５時"_s;
        context.db = w.db();
        context.session = &session;
        context.rights = EditRights::Full();
        context.opener = &opener;
        // The handler reads `answer` and `withoutShifts` when a box appears, so a test may change
        // them at any time before that. The two questions answered No first stay No whatever
        // `answer` holds.
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            if (r.text.contains(u"名前を付けて保存しますか"_s))
                return QMessageBox::No;
            if (r.text.contains(u"アカウントが設定されていません"_s))
                return QMessageBox::No;
            if (r.text == u"該当するシフトがない従業員にも送信しますか？"_s)
                return withoutShifts;
            return answer;
        });
        logPath = logDir.filePath(u"SendMail.csv"_s);
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must not stay installed after the test.
        SetMessageHandler(previous);
        qunsetenv("DIVEZ_CA_FILE");
    }

    // Account 0 on a local server with STARTTLS and a login.
    void UseServer(const LocalMailServer& server)
    {
        // Makes the server's own certificate trusted. Call this after Start, since the port is
        // read from the running server.
        qputenv("DIVEZ_CA_FILE", CertFile().toLocal8Bit());
        MailAccount a;
        a.server = u"127.0.0.1"_s;
        a.port = QString::number(server.port());
        a.from = u"cafe@example.com"_s;
        a.fromName = u"カフェ"_s;
        a.bodyHeader = u"お疲れさまです。"_s;
        a.signature = u"店長"_s;
        a.smtpAuth = 1;
        a.user = u"cafe"_s;
        a.password = u"secret"_s;
        SettingsStore store;
        const SecretBox box;
        ASSERT_TRUE(SaveMailAccount(store, box, 0, a));
    }

    // The login must stay equal to the user and password that UseServer saves.
    const QStringList kTlsAuth{u"--cert"_s, CertFile(), u"--key"_s, KeyFile(), u"--starttls"_s,
                               u"--auth"_s, u"cafe:secret"_s};

    TempWorkplace w;
    SessionState session;
    QStringList opened;
    // Records which form was asked for and opens nothing.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest&, QWidget*) {
        opened << form;
        return 0;
    }};
    ScreenContext context;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QMessageBox::StandardButton withoutShifts = QMessageBox::No;
    MessageHandler previous;
    QTemporaryDir logDir;
    QString logPath;
};

// A missing child fails the test by name, but null is still returned: ASSERT cannot be used in a
// function that returns a value.
template <class T>
T* Find(QWidget* parent, const QString& name)
{
    T* child = parent->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

// OK in the recipient picker; any other modal window is closed.
inline void AcceptPickerCloseOthers(QWidget* w)
{
    if (auto* picker = qobject_cast<RecipientPicker*>(w))
        picker->findChild<QPushButton*>(u"Command1"_s)->click();
    else if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
}

// Sends the free-text mail "お知らせ" to the recipients the picker offers.
inline void SendNotice(ShiftMailWindow& window, const QString& logPath)
{
    window.SetLogPathForTests(logPath);
    window.show();
    Find<QLineEdit>(&window, u"txtSubject"_s)->setText(u"お知らせ"_s);
    // Created before the send, because SendShiftMail does not return until its modal windows are
    // answered.
    ModalAnswerer modal(AcceptPickerCloseOthers);
    window.SendShiftMail();
}

}  // namespace divez::test
