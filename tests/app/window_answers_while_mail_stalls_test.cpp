// The mail window of the linked program against a mail server that stalls on
// the second of three recipients, driven from the main menu: while the
// server says nothing the program keeps handling events and its progress
// window shows the message under way; 中止 ends the run at once, what went is
// logged and what did not is told and kept for another try.
#include "app/app_driver.h"

#include "core/mail/sent_mail_log.h"
#include "mail/recipient_picker.h"
#include "mail/shift_mail_window.h"
#include "workplace/mail_account.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

using test::Find;

// The mail tests' SMTP server (tests/mail/mail_servers.py), plain, no login.
class StallingMailServer {
public:
    // Starts the script and reads its output up to the first newline, expecting a line such as
    // "PORT 2525", which sets port_ to 2525. If the process does not start or the line has another
    // form, port_ stays 0, so the test must check the port before using it.
    StallingMailServer()
    {
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                : QStringLiteral("python3");
        process_.start(python, {QStringLiteral(DIVEZ_SOURCE_DIR "/../tests/mail/mail_servers.py"),
                                QStringLiteral("smtp"), QStringLiteral("--spool"), spool_.path()});
        if (!process_.waitForStarted(5000))
            return;
        QByteArray out;
        // The line may arrive in pieces, so output is gathered until a newline is in it. The loop
        // also ends when nothing new comes for 15 seconds or the process exits.
        while (!out.contains('\n') && process_.waitForReadyRead(15000))
            out += process_.readAllStandardOutput();
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (line.startsWith("PORT "))
            port_ = line.mid(5).toInt();
    }
    // Closes the child's standard input and gives it five seconds to exit by itself; only then is
    // it killed, so that no server outlives the test.
    ~StallingMailServer()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    int port() const { return port_; }
    // The envelope recipients of the messages received, in order.
    QStringList Received() const
    {
        QStringList out;
        // The spool files are numbered from 1 without gaps, and the first number that cannot be
        // opened ends the list. The test can therefore call this while the run is still going on.
        for (int n = 1;; ++n) {
            QFile f(spool_.filePath(QStringLiteral("%1.rcpt").arg(n)));
            if (!f.open(QIODevice::ReadOnly))
                break;
            out << QString::fromUtf8(f.readAll()).trimmed();
        }
        return out;
    }

private:
    // Declared before process_ and so destroyed after it: the folder is still there while the
    // server shuts down.
    QTemporaryDir spool_;
    QProcess process_;
    int port_ = 0;
};

// The progress window is found by its object name among the top-level widgets. Null means that it
// is absent or hidden, which the ticker also uses to tell that the run is over.
QWidget* VisibleMailProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("MailProgress") && w->isVisible())
            return w;
    }
    return nullptr;
}

TEST(MailStallStopTest, TheProgramAnswersWhileTheServerStallsAndStopEndsTheRun)
{
    test::AppDriver app;
    StallingMailServer server;
    ASSERT_GT(server.port(), 0);
    // Gives person 2 the address the server stalls on and takes everyone above 3 out of the
    // mailing, which leaves the three recipients that "(2 / 3)" counts.
    app.workplace().Run(QStringLiteral("UPDATE 従業員情報 SET メールアドレス = 'stall@example.com' WHERE 氏名ID = 2;"
                                       "UPDATE 従業員情報 SET 送信区分 = 0 WHERE 氏名ID > 3;"));
    {
        MailAccount a;
        a.server = QStringLiteral("127.0.0.1");
        a.port = QString::number(server.port());
        a.from = QStringLiteral("cafe@example.com");
        a.fromName = QStringLiteral("カフェ");
        a.bodyHeader = QStringLiteral("お疲れさまです。");
        a.signature = QStringLiteral("店長");
        a.smtpAuth = 0;
        SettingsStore store;
        ASSERT_TRUE(SaveMailAccount(store, SecretBox(), 0, a));
    }
    const QString logPath = app.OutputPath(QStringLiteral("SendMail.csv"));
    // The question about saving under a name gets No; any other message gets Yes where it offers
    // that, otherwise Ok.
    app.answer = [](const MessageRequest& r) {
        if (r.text.contains(QStringLiteral("名前を付けて保存しますか")))
            return QMessageBox::No;
        return (r.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    QAction* outlook = app.window().Command(QStringLiteral("mnuMailer"));
    ASSERT_NE(outlook, nullptr);
    // Triggering toggles the entry, so it is done only when checked; on an unchecked one it would
    // switch the setting on.
    if (outlook->isChecked())
        outlook->trigger();

    int ticks = 0;
    // -1 stands for "not reached yet" in both marks, since a tick count is never negative.
    int ticksAtStall = -1;
    int ticksAtClick = -1;
    QString headingAtClick;
    QElapsedTimer sinceClick;
    QTimer ticker;
    ticker.setInterval(10);
    // The modal windows below block this function, so the timer does the watching and clicking
    // from inside their event loops. Its ticks are also the measure: they advance only while the
    // program handles events.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        if (ticksAtClick >= 0) {
            // After the stop, the sent log's viewer is closed as a user does.
            if (QWidget* modal = QApplication::activeModalWidget();
                modal && modal->objectName() != QStringLiteral("frmMailAll") && VisibleMailProgress() == nullptr)
                QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        QWidget* progress = VisibleMailProgress();
        const auto* heading = progress ? progress->findChild<QLabel*>(QStringLiteral("MailProgressText")) : nullptr;
        // The stall has begun when the heading names the second message while the spool holds just
        // the first.
        if (!heading || !heading->text().contains(QStringLiteral("(2 / 3)")) || server.Received().size() != 1)
            return;
        if (ticksAtStall < 0)
            ticksAtStall = ticks;
        // Waits 25 more ticks of 10 ms, about a quarter of a second: a stall first seen at tick 40
        // leads to the click at tick 65. A blocked event loop would never get there.
        if (ticks - ticksAtStall < 25)
            return;
        // Set before the click, so that every later tick takes the closing branch above and 中止 is
        // clicked only once.
        ticksAtClick = ticks;
        headingAtClick = heading->text();
        sinceClick.start();
        QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("MailStop")), Qt::LeftButton);
    });
    ticker.start();

    QStringList kept;
    const bool opened = app.WhenModal([&] { app.window().Command(QStringLiteral("mnuMail"))->trigger(); },
                                      [&](QWidget* modal) {
        auto* window = qobject_cast<ShiftMailWindow*>(modal);
        ASSERT_NE(window, nullptr) << modal->objectName().toStdString();
        window->SetLogPathForTests(logPath);
        test::TypeInto(Find<QLineEdit>(window, QStringLiteral("txtSubject")), QStringLiteral("年末のお知らせ"));
        const bool picked = app.WhenModal([&] { test::Click(Find<QPushButton>(window, QStringLiteral("Command1"))); },
                                          [&](QWidget* picker) {
            ASSERT_NE(qobject_cast<RecipientPicker*>(picker), nullptr) << picker->objectName().toStdString();
            test::Click(Find<QPushButton>(picker, QStringLiteral("Command1")));
        });
        ASSERT_TRUE(picked);
        // Read after the inner WhenModal has returned, when the run is over, so the list holds the
        // recipients left for another try.
        for (const MailRecipient& r : window->Recipients())
            kept << r.address;
    });
    ticker.stop();
    ASSERT_TRUE(opened);

    // Still -1 here if the stall was never seen; the messages shown meanwhile are printed to help
    // find out why.
    ASSERT_GE(ticksAtClick, 0) << app.MessageTexts().join(QStringLiteral("|")).toStdString();
    EXPECT_GE(ticksAtClick - ticksAtStall, 25);
    EXPECT_EQ(headingAtClick, QStringLiteral("メールを送信しています… (2 / 3)"));
    // The time runs from the click to this line, so it includes closing the log viewer as well as
    // ending the run.
    EXPECT_LT(sinceClick.elapsed(), 10'000);
    EXPECT_EQ(server.Received(), QStringList{QStringLiteral("yamada@example.com")});
    const Result<SentMailLog> log = ReadSentMailLog(logPath);
    ASSERT_TRUE(log.ok) << log.error.toStdString();
    ASSERT_EQ(log->records.size(), 1);
    EXPECT_EQ(log->records[0].status, QStringLiteral("送信済"));
    const QStringList told = app.MessageTexts().filter(QStringLiteral("送信を中止しました。"));
    ASSERT_EQ(told.size(), 1) << app.MessageTexts().join(QStringLiteral("|")).toStdString();
    // The stalled message counts as unsent: one sent and two unsent make up the three, and both
    // unsent ones are listed in sending order.
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("送信を中止しました。送信済み 1件、未送信 2件です。")));
    EXPECT_TRUE(told.first().contains(QStringLiteral("・佐藤　花子 <stall@example.com>\n・鈴木　一郎 <suzuki@example.com>")))
        << told.first().toStdString();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("stall@example.com"), QStringLiteral("suzuki@example.com")}));
}

}  // namespace
}  // namespace divez
