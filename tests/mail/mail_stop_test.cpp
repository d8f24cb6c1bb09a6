// Sending against a server that stalls: the run goes on a thread of its
// own, the window thread keeps handling events, and a stop asked for ends
// the run after the message under way — at once while the server cannot
// have had that message whole (or while POP before SMTP logs in), else once
// the server has answered for it. A message the server has whole but never
// answers for is told as maybe delivered, neither logged nor kept for the
// retry. Also the planned count while the window asks about those mailed
// before.

#include "local_mail_server.h"
#include "mail_screen_fixture.h"
#include "mail_test_support.h"

#include "core/mail/mail_run.h"
#include "core/mail/mail_transport.h"
#include "core/mail/sent_mail_log.h"
#include "mail/mail_sending.h"
#include "mail/shift_mail_window.h"
#include "ui/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using test::LocalMailServer;

QList<OutgoingMail> StopTestMails(const QStringList& addresses)
{
    QList<OutgoingMail> mails;
    int id = 0;
    for (const QString& address : addresses) {
        ++id;
        mails.append({id, QStringLiteral("従業員%1").arg(id), {}, address, u"お知らせ"_s, u"本文\r\n"_s});
    }
    return mails;
}

TEST(MailRunStopTest, AStopWhileTheServerStallsBreaksTheMessageOffAtOnce)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s));
    QTemporaryDir dir;
    const MailRunSetup setup = test::LocalMailRun(server.port(), dir.filePath(u"SendMail.csv"_s));
    ASSERT_EQ(setup.timeoutSeconds, 30);
    const QList<OutgoingMail> mails =
        StopTestMails({u"one@example.com"_s, u"stall@example.com"_s, u"three@example.com"_s});
    // The stop is asked once the second message has waited a moment.
    int underWay = -1;
    QElapsedTimer waited;
    QElapsedTimer run;
    run.start();
    const MailRunReport report = RunMailing(
        setup, mails,
        [&](int index, int) {
            underWay = index;
            waited.start();
            return true;
        },
        [&](qint64, qint64) { return !(underWay == 1 && waited.elapsed() > 300); });
    EXPECT_LT(run.elapsed(), 10'000) << "the stalled message was waited out instead of broken off";
    EXPECT_EQ(report.end, MailRunEnd::Cancelled);
    EXPECT_EQ(report.sentIndexes, QList<int>{0});
    EXPECT_EQ(report.handledIndexes, QList<int>{0});
    EXPECT_EQ(server.Messages().size(), 1);
    const Result<SentMailLog> log = ReadSentMailLog(setup.logPath);
    ASSERT_TRUE(log.ok);
    ASSERT_EQ(log->records.size(), 1);
    EXPECT_EQ(log->records[0].address, u"one@example.com"_s);
    EXPECT_EQ(log->records[0].status, u"送信済"_s);
    const QString summary = MailRunSummary(report, mails);
    EXPECT_TRUE(summary.startsWith(u"送信を中止しました。送信済み 1件、未送信 2件です。"_s)) << summary.toStdString();
    EXPECT_TRUE(summary.contains(u"送信しなかった宛先：\n・従業員2 <stall@example.com>\n・従業員3 <three@example.com>"_s))
        << summary.toStdString();
}

TEST(MailRunStopTest, AStopOnceTheMessageIsHandedOverWaitsForTheServersAnswer)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, {u"--stall-seconds"_s, u"1.2"_s}));
    QTemporaryDir dir;
    const MailRunSetup setup = test::LocalMailRun(server.port(), dir.filePath(u"SendMail.csv"_s));
    const QList<OutgoingMail> mails = StopTestMails({u"slow@example.com"_s, u"two@example.com"_s});
    bool stopAsked = false;
    const MailRunReport report = RunMailing(
        setup, mails, [&](int, int) { return !stopAsked; },
        [&](qint64 sent, qint64 total) {
            // Asked while the server takes its time over the whole message.
            stopAsked = stopAsked || (total > 0 && sent == total);
            return !stopAsked;
        });
    ASSERT_TRUE(stopAsked);
    EXPECT_EQ(report.end, MailRunEnd::Cancelled);
    // The message under way went and is logged; the next was not begun.
    EXPECT_EQ(report.sentIndexes, QList<int>{0});
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_EQ(server.Recipients(1), QStringList{u"slow@example.com"_s});
    const Result<SentMailLog> log = ReadSentMailLog(setup.logPath);
    ASSERT_TRUE(log.ok);
    ASSERT_EQ(log->records.size(), 1);
    EXPECT_EQ(log->records[0].status, u"送信済"_s);
}

const QStringList kPopStallsAfterGreeting{u"--cert"_s, test::CertFile(), u"--key"_s, test::KeyFile(), u"--auth"_s,
                                          u"cafe:secret"_s, u"--stall-after-greeting"_s};

// A run with POP before SMTP on `pop`, sending on `smtp`, the full limit.
MailRunSetup PopFirstRun(const LocalMailServer& smtp, const LocalMailServer& pop, const QString& logPath)
{
    MailRunSetup setup = test::LocalMailRun(smtp.port(), logPath);
    setup.account.popBeforeSmtp = 1;
    MailServer popServer;
    popServer.host = u"127.0.0.1"_s;
    popServer.port = pop.port();
    popServer.login = true;
    popServer.user = u"cafe"_s;
    popServer.password = u"secret"_s;
    popServer.caFile = test::CertFile();
    setup.popServer = popServer;
    return setup;
}

const QString kStoppedAtPop =
    u"送信を中止しました。POP Before SMTP の認証の途中で止めたため、メールは1件も送信していません（未送信 2件）。"_s;

TEST(MailRunStopTest, AStopWhilePopBeforeSmtpStallsEndsTheRunAtOnceWithNothingSent)
{
    LocalMailServer smtp;
    ASSERT_TRUE(smtp.Start(u"smtp"_s));
    LocalMailServer pop;
    ASSERT_TRUE(pop.Start(u"pop3"_s, kPopStallsAfterGreeting));
    QTemporaryDir dir;
    const MailRunSetup setup = PopFirstRun(smtp, pop, dir.filePath(u"SendMail.csv"_s));
    ASSERT_EQ(setup.timeoutSeconds, 30);
    const QList<OutgoingMail> mails = StopTestMails({u"one@example.com"_s, u"two@example.com"_s});
    QElapsedTimer run;
    run.start();
    QList<int> asked;
    const MailRunReport report = RunMailing(setup, mails, [&](int index, int) {
        asked.append(index);
        return !(index < 0 && run.elapsed() > 300);
    });
    EXPECT_LT(run.elapsed(), 2'500) << "the stalled login was waited out instead of broken off";
    EXPECT_EQ(report.end, MailRunEnd::CancelledBeforeSending);
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_FALSE(asked.contains(0)) << "a message was begun";
    EXPECT_EQ(report.sent, 0);
    EXPECT_TRUE(report.handledIndexes.isEmpty());
    EXPECT_TRUE(smtp.Messages().isEmpty());
    EXPECT_FALSE(QFile::exists(setup.logPath)) << "the sent log was begun";
    EXPECT_EQ(MailRunSummary(report, mails), kStoppedAtPop);
}

// The server has the whole message and stays silent past the limit: it may
// deliver it yet, so the run neither logs it as sent nor goes on, and tells
// it as unknown. (A stop asked while the answer is awaited changes nothing
// of this: see the window's case below.)
TEST(MailRunStopTest, AMessageTheServerHasWholeButNeverAnswersForIsToldAsMaybeDelivered)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, {u"--stall-seconds"_s, u"5"_s}));
    QTemporaryDir dir;
    MailRunSetup setup = test::LocalMailRun(server.port(), dir.filePath(u"SendMail.csv"_s));
    setup.timeoutSeconds = 1;
    const QList<OutgoingMail> mails = StopTestMails({u"slow@example.com"_s, u"two@example.com"_s});
    bool handedOver = false;
    QElapsedTimer run;
    run.start();
    const MailRunReport report = RunMailing(setup, mails, {}, [&](qint64 sent, qint64 total) {
        handedOver = handedOver || (total > 0 && sent == total);
        return true;
    });
    EXPECT_LT(run.elapsed(), 3'500);
    ASSERT_TRUE(handedOver);
    EXPECT_EQ(report.end, MailRunEnd::Stopped);
    EXPECT_EQ(report.unknownIndexes, QList<int>{0});
    EXPECT_TRUE(report.sentIndexes.isEmpty());
    EXPECT_TRUE(report.handledIndexes.isEmpty());
    EXPECT_TRUE(report.refused.isEmpty());
    for (int n = 1; n <= int(server.Messages().size()); ++n)
        EXPECT_NE(server.Recipients(n), QStringList{u"two@example.com"_s}) << "the run went on";
    // Logged as what it is: neither sent nor failed.
    const Result<SentMailLog> log = ReadSentMailLog(setup.logPath);
    ASSERT_TRUE(log.ok) << log.error.toStdString();
    ASSERT_EQ(log->records.size(), 1);
    EXPECT_EQ(log->records.first().address, u"slow@example.com"_s);
    EXPECT_EQ(log->records.first().status, UnknownOutcomeStatusText());
    EXPECT_FALSE(log->records.first().status.startsWith(SentStatusText(QString())));
    const QString summary = MailRunSummary(report, mails);
    EXPECT_TRUE(summary.startsWith(u"メールサーバー「127.0.0.1」（ポート %1）はこのメールを最後まで受け取りましたが、"
                                   "時間内に応答しませんでした。このメールは届いている可能性があります"_s.arg(server.port())))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(u"自動ではもう一度送信しません"_s)) << summary.toStdString();
    EXPECT_TRUE(summary.contains(u"送信を中止しました。送信済み 0件、届いたか分からないもの 1件、未送信 1件です。"_s))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(u"\n\n届いたか分からない宛先：\n・従業員1 <slow@example.com>\n\n"
                                 "送信できなかった宛先は一覧に残してあります。"_s))
        << summary.toStdString();
}

// A mail server of the test's own: it answers up to the message's data,
// takes the whole message and then says nothing more, noting every byte it
// still gets and when the other side closed the connection.
class MuteAfterDataSmtp {
public:
    MuteAfterDataSmtp()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listen_, 1) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~MuteAfterDataSmtp()
    {
        ::shutdown(listen_, SHUT_RDWR);
        if (const int c = client_.load(); c >= 0)
            ::shutdown(c, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(listen_);
        if (client_ >= 0)
            ::close(client_);
    }
    int port() const { return port_; }
    bool Closed() const { return closed_; }
    QByteArray AfterData() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return after_;
    }

private:
    void Serve()
    {
        const int c = ::accept(listen_, nullptr, nullptr);
        if (c < 0)
            return;
        client_ = c;
        const auto say = [c](const char* line) { (void)!::send(c, line, strlen(line), MSG_NOSIGNAL); };
        say("220 mute ESMTP\r\n");
        QByteArray pending;
        bool data = false, mute = false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            if (mute) {
                const std::lock_guard<std::mutex> hold(lock_);
                after_.append(buffer, n);
                continue;
            }
            pending.append(buffer, n);
            for (;;) {
                if (data) {
                    const qsizetype end = pending.indexOf("\r\n.\r\n");
                    if (end < 0)
                        break;
                    const std::lock_guard<std::mutex> hold(lock_);
                    after_ = pending.mid(end + 5);
                    mute = true;
                    break;
                }
                const qsizetype end = pending.indexOf("\r\n");
                if (end < 0)
                    break;
                const QByteArray command = pending.left(4).toUpper();
                pending.remove(0, end + 2);
                if (command == "DATA") {
                    say("354 go\r\n");
                    data = true;
                } else {
                    say(command == "EHLO" || command == "HELO" ? "250 mute\r\n" : "250 OK\r\n");
                }
            }
        }
        closed_ = true;
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<bool> closed_{false};
    mutable std::mutex lock_;
    QByteArray after_;
    std::thread thread_;
};

// A message the server had whole and never answered for: once the answer
// limit has passed the connection is dropped as it is. Saying QUIT on it
// would only wait the whole limit once more for a server that does not
// answer (and a stop pressed meanwhile would wait twice what it promises).
TEST(MailRunStopTest, AMessageLeftUnansweredIsGivenUpWithoutAQuitOnTheDeadConnection)
{
    MuteAfterDataSmtp server;
    ASSERT_GT(server.port(), 0);
    QTemporaryDir dir;
    MailRunSetup setup = test::LocalMailRun(server.port(), dir.filePath(u"SendMail.csv"_s));
    setup.timeoutSeconds = 1;
    const MailRunReport report = RunMailing(setup, StopTestMails({u"mute@example.com"_s}));
    EXPECT_EQ(report.end, MailRunEnd::Stopped);
    EXPECT_EQ(report.unknownIndexes, QList<int>{0});
    // The run is over: its connection is closed already, nothing said on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Closed(); }, 1000));
    EXPECT_FALSE(server.AfterData().toUpper().contains("QUIT")) << server.AfterData().toStdString();
}

class MailWindowStopTest : public test::MailScreensTest {};

QWidget* ShownProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"MailProgress"_s && w->isVisible())
            return w;
    }
    return nullptr;
}

TEST_F(MailWindowStopTest, TheWindowKeepsAnsweringAndStopEndsTheRunAfterTheMessageUnderWay)
{
    w.Run(uR"(UPDATE 従業員情報 SET メールアドレス = 'stall@example.com' WHERE 氏名ID = 2;
             INSERT INTO 従業員情報 (氏名ID, 氏名, メールアドレス, 退職, 送信区分) VALUES
             (5, '田中　健太', 'tanaka@example.com', 0, -1);)"_s);
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    ShiftMailWindow window(context, ShiftMailRequest{});

    // A timer of the window thread: it ticks only while that thread is free.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();

    // Once the second message is under way (the first is at the server),
    // the window thread must go on ticking while the server says nothing;
    // then 中止 is clicked as a user does.
    int ticksAtStall = -1;
    int ticksAtClick = -1;
    QString headingAtClick;
    QString recipientAtClick;
    int mainBarAtClick = -1;
    QElapsedTimer sinceClick;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* progress = ShownProgressWindow();
        if (!progress || ticksAtClick >= 0)
            return;
        const auto* heading = progress->findChild<QLabel*>(u"MailProgressText"_s);
        if (!heading || !heading->text().contains(u"(2 / 3)"_s) || server.Messages().size() != 1)
            return;
        if (ticksAtStall < 0) {
            ticksAtStall = ticks;
            return;
        }
        if (ticks - ticksAtStall < 25)
            return;
        ticksAtClick = ticks;
        headingAtClick = heading->text();
        recipientAtClick = progress->findChild<QLabel*>(u"MailRecipient"_s)->text();
        mainBarAtClick = window.findChild<QProgressBar*>(u"ProgressBar1"_s)->value();
        if (const QString shots = qEnvironmentVariable("DIVEZ_SHOT_DIR"); !shots.isEmpty())
            progress->grab().save(shots + u"/MailProgress-stalled.png"_s);
        sinceClick.start();
        QTest::mouseClick(progress->findChild<QPushButton*>(u"MailStop"_s), Qt::LeftButton);
    });
    driver.start();
    SendNotice(window, logPath);
    const qint64 afterClick = sinceClick.isValid() ? sinceClick.elapsed() : -1;
    driver.stop();
    ticker.stop();

    ASSERT_GE(ticksAtClick, 0) << "the second message never showed as under way: " << messages.join(u"|"_s).toStdString();
    EXPECT_GE(ticksAtClick - ticksAtStall, 25);
    EXPECT_EQ(headingAtClick, u"メールを送信しています… (2 / 3)"_s);
    EXPECT_EQ(recipientAtClick, u"宛先：佐藤　花子 <stall@example.com>"_s);
    EXPECT_EQ(mainBarAtClick, 2);
    // Broken off, not waited out (the server's limit is 30 s).
    EXPECT_LT(afterClick, 10'000);
    EXPECT_EQ(ShownProgressWindow(), nullptr);

    // What went is logged, what did not is told and kept for another try.
    EXPECT_EQ(server.Messages().size(), 1);
    EXPECT_EQ(server.Recipients(1), QStringList{u"yamada@example.com"_s});
    const Result<SentMailLog> log = ReadSentMailLog(logPath);
    ASSERT_TRUE(log.ok);
    ASSERT_EQ(log->records.size(), 1);
    EXPECT_EQ(log->records[0].address, u"yamada@example.com"_s);
    EXPECT_EQ(log->records[0].status, u"送信済"_s);
    const QStringList told = messages.filter(u"送信を中止しました。"_s);
    ASSERT_EQ(told.size(), 1) << messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(told.first().startsWith(u"送信を中止しました。送信済み 1件、未送信 2件です。"_s)) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(u"・佐藤　花子 <stall@example.com>\n・田中　健太 <tanaka@example.com>"_s))
        << told.first().toStdString();
    QStringList kept;
    for (const MailRecipient& r : window.Recipients())
        kept << r.address;
    EXPECT_EQ(kept, (QStringList{u"stall@example.com"_s, u"tanaka@example.com"_s}));
    EXPECT_EQ(Find<QLineEdit>(&window, u"Text1"_s)->text(), u"2"_s);
}

TEST_F(MailWindowStopTest, ThePlannedCountFollowsTheChoiceWhileThoseMailedBeforeAreAskedAbout)
{
    w.Run(u"UPDATE 従業員情報 SET メールアドレス = 'refuse@example.com' WHERE 氏名ID = 2"_s);
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    ShiftMailWindow window(context, ShiftMailRequest{});
    SendNotice(window, logPath);
    auto* planned = Find<QLineEdit>(&window, u"Text1"_s);
    ASSERT_EQ(window.Recipients().size(), 1) << messages.join(u"|"_s).toStdString();
    ASSERT_EQ(planned->text(), u"1"_s);

    // Again, choosing anew: both are chosen, one of them has it already.
    QStringList seen;
    SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        if (r.text.startsWith(u"前回送信できなかった宛先"_s))
            return QMessageBox::No;
        if (r.text.contains(u"すでに送信しています"_s)) {
            seen << u"asked:"_s + planned->text();
            return QMessageBox::No;
        }
        if (r.text.contains(u"へ送信します。よろしいですか？"_s) || r.text.startsWith(u"送信件数予定は"_s)) {
            seen << u"confirm:"_s + planned->text();
            return QMessageBox::No;
        }
        return QMessageBox::Yes;
    });
    test::ModalAnswerer modal(test::AcceptPickerCloseOthers);
    window.SendShiftMail();
    EXPECT_EQ(seen, (QStringList{u"asked:2"_s, u"confirm:1"_s}));
    EXPECT_EQ(server.Messages().size(), 1);
}

// 中止 or Esc while POP before SMTP waits on a server that greeted and went
// silent: the login is broken off at once, at its next look within about a
// second (the limit is the full 30 s); no message goes and the sent log is
// not begun; the end says so.
TEST_F(MailWindowStopTest, AStopWhilePopBeforeSmtpStallsEndsTheRunAtOnceWithNothingSent)
{
    LocalMailServer smtp;
    ASSERT_TRUE(smtp.Start(u"smtp"_s));
    LocalMailServer pop;
    ASSERT_TRUE(pop.Start(u"pop3"_s, kPopStallsAfterGreeting));
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "中止");
        messages.clear();
        QTemporaryDir dir;
        const MailRunSetup setup = PopFirstRun(smtp, pop, dir.filePath(u"SendMail.csv"_s));
        const QList<OutgoingMail> mails = StopTestMails({u"yamada@example.com"_s, u"sato@example.com"_s});
        QWidget parent;
        parent.show();

        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start();
        int ticksAtLogin = -1;
        QElapsedTimer sinceStop;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* progress = ShownProgressWindow();
            if (!progress || sinceStop.isValid())
                return;
            const auto* heading = progress->findChild<QLabel*>(u"MailProgressText"_s);
            if (!heading || heading->text() != u"POP Before SMTP の認証をしています…"_s)
                return;
            if (ticksAtLogin < 0)
                ticksAtLogin = ticks;
            // The window thread goes on while the login waits.
            if (ticks - ticksAtLogin < 25)
                return;
            sinceStop.start();
            if (byEscape)
                QTest::keyClick(progress, Qt::Key_Escape);
            else
                QTest::mouseClick(progress->findChild<QPushButton*>(u"MailStop"_s), Qt::LeftButton);
        });
        driver.start();
        const MailRunReport report = RunMailingWithProgress(&parent, setup, mails);
        const qint64 afterStop = sinceStop.isValid() ? sinceStop.elapsed() : -1;
        driver.stop();
        ticker.stop();

        ASSERT_GE(afterStop, 0) << "the login never showed as under way";
        EXPECT_LT(afterStop, 2'000);
        EXPECT_EQ(ShownProgressWindow(), nullptr);
        EXPECT_EQ(report.end, MailRunEnd::CancelledBeforeSending);
        EXPECT_EQ(messages, QStringList{kStoppedAtPop});
        EXPECT_TRUE(smtp.Messages().isEmpty());
        EXPECT_FALSE(QFile::exists(setup.logPath));
    }
}

// The first message is at a server that takes its time over the answer:
// the window says the server has it and its answer is awaited, a 中止 then
// says the run stops after that answer; past the limit the message is told
// as maybe delivered, is not logged, and is not kept for the retry, while
// the one not reached is.
TEST_F(MailWindowStopTest, AMessageTheServerHasWholeIsWaitedForAndToldAsMaybeDelivered)
{
    w.Run(u"UPDATE 従業員情報 SET メールアドレス = 'slow@example.com' WHERE 氏名ID = 1"_s);
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth + QStringList{u"--stall-seconds"_s, u"5"_s}));
    UseServer(server);
    ShiftMailWindow window(context, ShiftMailRequest{});
    window.SetTimeoutForTests(1);

    QString waitingSeen;
    int barAtWait = -1;
    QString stopSeen;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* progress = ShownProgressWindow();
        if (!progress)
            return;
        const QString text = progress->findChild<QLabel*>(u"MailWaiting"_s)->text();
        if (waitingSeen.isEmpty()) {
            if (!text.startsWith(u"サーバーがメールを受け取りました。サーバーの応答を待っています…（"_s))
                return;
            waitingSeen = text;
            const auto* bar = progress->findChild<QProgressBar*>(u"MailMessageBar"_s);
            barAtWait = bar->maximum() > 0 ? bar->value() * 100 / bar->maximum() : -1;
            QTest::mouseClick(progress->findChild<QPushButton*>(u"MailStop"_s), Qt::LeftButton);
            return;
        }
        if (stopSeen.isEmpty() && text.contains(u"中止します。"_s)) {
            stopSeen = text;
            if (const QString shots = qEnvironmentVariable("DIVEZ_SHOT_DIR"); !shots.isEmpty())
                progress->grab().save(shots + u"/MailProgress-awaiting-answer.png"_s);
        }
    });
    driver.start();
    SendNotice(window, logPath);
    driver.stop();

    ASSERT_FALSE(waitingSeen.isEmpty()) << messages.join(u"|"_s).toStdString();
    EXPECT_EQ(barAtWait, 100);
    EXPECT_TRUE(stopSeen.endsWith(u"\n中止します。このメールへのサーバーの応答を待ってから止まります（最長 1 秒）。"_s))
        << stopSeen.toStdString();
    const QStringList told = messages.filter(u"届いている可能性があります"_s);
    ASSERT_EQ(told.size(), 1) << messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(told.first().contains(u"送信を中止しました。送信済み 0件、届いたか分からないもの 1件、未送信 1件です。"_s))
        << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(u"：\n・山田　太郎 <slow@example.com>\n\n送信できなかった宛先は一覧に残してあります。"_s))
        << told.first().toStdString();
    const Result<SentMailLog> log = ReadSentMailLog(logPath);
    ASSERT_TRUE(log.ok) << log.error.toStdString();
    ASSERT_EQ(log->records.size(), 1);
    EXPECT_EQ(log->records.first().status, UnknownOutcomeStatusText());
    QStringList kept;
    for (const MailRecipient& r : window.Recipients())
        kept << r.address;
    EXPECT_EQ(kept, QStringList{u"sato@example.com"_s});
    EXPECT_EQ(Find<QLineEdit>(&window, u"Text1"_s)->text(), u"1"_s);
}

}  // namespace
}  // namespace divez
