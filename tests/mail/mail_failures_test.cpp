// What the user is told when mail does not go out, against the local test
// servers: a refused login, an untrusted certificate, no server, one
// refused address, each in Japanese with the server's reply code, libcurl's
// words in the program log only; a run with a refused address says whom it
// missed and keeps that person chosen.

#include "local_mail_server.h"
#include "mail_screen_fixture.h"

#include "core/mail/mail_run.h"
#include "mail_test_support.h"
#include "core/mail/mail_transport.h"
#include "core/mail/sent_mail_log.h"
#include "data/program_log.h"
#include "mail/shift_mail_window.h"
#include "support/fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using test::LocalMailServer;
using test::MailScreensTest;

// Settings for a server on this machine. User "cafe" and the default password match the
// "cafe:secret" that kTlsAuth gives the server, so a login succeeds unless a test passes another
// password. Both are filled in even when login is false.
MailServer Local(int port, bool login, const QString& password = u"secret"_s)
{
    MailServer s;
    s.host = u"127.0.0.1"_s;
    s.port = port;
    s.login = login;
    s.user = u"cafe"_s;
    s.password = password;
    s.timeoutSeconds = 10;
    // Naming the test certificate as the CA file lets the STARTTLS handshake pass verification, so
    // a test gets as far as the login.
    s.caFile = test::CertFile();
    return s;
}

MailMessage Message(const QString& to = u"yamada@example.com"_s)
{
    MailMessage m;
    m.fromName = u"カフェ"_s;
    m.fromAddress = u"cafe@example.com"_s;
    m.toAddress = to;
    m.subject = u"シフト"_s;
    m.body = u"本文\r\n"_s;
    return m;
}

// Inside a TEST_F on MailScreensTest this name means the fixture's own member, because class scope
// is searched before the namespace. A new option has to go into both lists to reach all the tests
// here.
const QStringList kTlsAuth{u"--cert"_s, test::CertFile(), u"--key"_s, test::KeyFile(), u"--starttls"_s,
                           u"--auth"_s, u"cafe:secret"_s};

// Returns the whole log, not just what the current test added. A test that looks for words in it
// therefore removes the file first, or an earlier test's entry could satisfy it.
QString ProgramLog() { return QString::fromUtf8(test::FileBytes(ProgramLogPath())); }

// No English of libcurl's on the screen: no run of three Latin letters
// outside the names the message quotes.
bool HasEnglish(const QString& text)
{
    // Two letters in a row pass, three do not. "（SSL）" shrinks to "（）" and is fine, while "SMTP"
    // would count as English, so a text that names the protocol cannot be put through this check.
    static const QRegularExpression words(u"[A-Za-z]{3,}"_s);
    QString shown = text;
    shown.remove(u"STARTTLS"_s).remove(u"SSL"_s);
    return shown.contains(words);
}

TEST(MailFailureText, RefusedLoginSaysSoWithItsCode)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    QFile::remove(ProgramLogPath());
    // The certificate is trusted and only the password is wrong, so the failure comes from the
    // login itself.
    const SendOutcome outcome = SendMailMessage(Local(server.port(), true, u"wrong"_s), Message());
    EXPECT_EQ(outcome.failure, SendFailure::LoginRefused);
    EXPECT_EQ(outcome.text, u"メールサーバーがログインを拒否しました。ユーザー名またはパスワードが認められません。"
                            "メールサーバーの設定のユーザー名とパスワードを確かめてください。（コード 535）"_s);
    // The text above is compared whole, so libcurl's "Login denied" cannot be on the screen; here
    // it must be in the log.
    EXPECT_TRUE(ProgramLog().contains(u"Login denied"_s)) << ProgramLog().toStdString();
}

TEST(MailFailureText, UntrustedCertificateSaysHowToTrustIt)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    QFile::remove(ProgramLogPath());
    MailServer s = Local(server.port(), true);
    // The system bundle takes the place of the test certificate, while user and password stay
    // right. The send then breaks off at the certificate, and the result is CannotConnect and not
    // LoginRefused.
    s.caFile = u"/etc/ssl/certs/ca-certificates.crt"_s;
    const SendOutcome outcome = SendMailMessage(s, Message());
    EXPECT_EQ(outcome.failure, SendFailure::CannotConnect);
    // Adjacent literals are joined before the suffix applies, so arg() after the second piece
    // fills the %1 in the first.
    EXPECT_TRUE(outcome.text.startsWith(u"メールサーバー「127.0.0.1」（ポート %1）の証明書を信頼できないため、"
                                        "接続を中止しました"_s.arg(server.port())))
        << outcome.text.toStdString();
    EXPECT_TRUE(outcome.text.contains(u"ヘルプの「メール」"_s));
    EXPECT_FALSE(HasEnglish(outcome.text)) << outcome.text.toStdString();
    EXPECT_TRUE(ProgramLog().contains(u"certificate"_s)) << ProgramLog().toStdString();
}

TEST(MailFailureText, NoServerIsSaidOnce)
{
    // No server is started; the test relies on nothing listening on port 1, which makes the
    // connection fail.
    const SendOutcome outcome = SendMailMessage(Local(1, false), Message());
    EXPECT_EQ(outcome.failure, SendFailure::CannotConnect);
    EXPECT_EQ(outcome.text, u"メールサーバーに接続できません。「127.0.0.1」（ポート 1）が応答しません。"
                            "サーバー名とポート番号、ネットワークの接続を確かめてください。"_s);
}

// A port where another kind of server answers (IMAP's 143 and the like) is
// told at once as such, with the ports mail is usually sent on; with or
// without a login, the password never goes out.
TEST(MailFailureText, AServerThatGreetsAsImapIsNoMailServer)
{
    // Server and log are renewed in each pass, so the second pass cannot succeed on what the first
    // one wrote.
    for (const bool login : {false, true}) {
        LocalMailServer server;
        ASSERT_TRUE(server.Start(u"imap"_s));
        QFile::remove(ProgramLogPath());
        MailServer s = Local(server.port(), login);
        s.timeoutSeconds = 20;
        const SendOutcome outcome = SendMailMessage(s, Message());
        EXPECT_EQ(outcome.failure, SendFailure::CannotConnect);
        EXPECT_EQ(outcome.text, u"「127.0.0.1」（ポート %1）はメール送信(SMTP)のサーバーではありません"
                                "（別の種類のサーバーが応答しました）。メールサーバーの設定のポート番号を確かめてください。"
                                "メールの送信には通常、ポート 587（STARTTLS）、465（SSL）、25 のいずれかを使います。"_s
                                    .arg(server.port()))
            << outcome.text.toStdString();
        // A wrong kind of server would fail every further recipient alike, so this outcome has to
        // end a run, unlike a single refused address.
        EXPECT_TRUE(outcome.StopsRun());
        // The server's own greeting belongs in the log; the screen says only that another kind of
        // server answered.
        EXPECT_TRUE(ProgramLog().contains(u"IMAP4rev1"_s)) << ProgramLog().toStdString();
    }
}

// A port that accepts and never speaks (an SSL-only port such as 993 asked
// in plain text) names the port and the usual ones, not only "try later".
TEST(MailFailureText, APortThatNeverGreetsNamesTheUsualPorts)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"silent"_s));
    MailServer s = Local(server.port(), false);
    // The silent server makes the client wait out the whole limit, so two seconds here instead of
    // Local's ten keeps the test short.
    s.timeoutSeconds = 2;
    const SendOutcome outcome = SendMailMessage(s, Message());
    EXPECT_EQ(outcome.failure, SendFailure::CannotConnect);
    EXPECT_EQ(outcome.text, u"メールサーバー「127.0.0.1」（ポート %1）に接続しましたが、時間内に応答がありませんでした。"
                            "ポート番号が正しいかを確かめてください。"
                            "メールの送信には通常、ポート 587（STARTTLS）、465（SSL）、25 のいずれかを使います。"
                            "正しいときは、しばらくしてからもう一度送信してください。"_s.arg(server.port()))
        << outcome.text.toStdString();
}

TEST(MailFailureText, RefusedAddressGivesTheServersReason)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s));
    // This server runs without TLS or login, so the recipient is the only thing left to refuse.
    // The failure is MessageRefused, which concerns this one mail and not the connection.
    const SendOutcome outcome = SendMailMessage(Local(server.port(), false), Message(u"refuse@example.com"_s));
    EXPECT_EQ(outcome.failure, SendFailure::MessageRefused);
    // "mailbox unavailable" is the server's own wording, quoted on purpose, which is why
    // HasEnglish is not applied to this text.
    EXPECT_EQ(outcome.text, u"宛先「refuse@example.com」をサーバーが受け付けませんでした。"
                            "サーバーの理由：mailbox unavailable（コード 550）"_s);
}

TEST(MailRunEnd, OneRefusedAddressIsNamedAtTheEnd)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s));
    QTemporaryDir dir;
    MailRunSetup setup = test::LocalMailRun(server.port(), dir.filePath(u"SendMail.csv"_s));
    setup.account.fromName = u"カフェ"_s;
    setup.logSubject = u"お知らせ"_s;
    setup.timeoutSeconds = 10;
    QList<OutgoingMail> mails;
    // The refused address stands in the middle on purpose. Two sent out of three then proves that
    // the run went on to 鈴木 after the refusal; with the refused one last, a run that stopped there
    // would also have counted two.
    for (const auto& [name, address] : {std::pair{u"山田"_s, u"yamada@example.com"_s},
                                        std::pair{u"佐藤"_s, u"refuse-sato@example.com"_s},
                                        std::pair{u"鈴木"_s, u"suzuki@example.com"_s}})
        mails << OutgoingMail{0, name, name, address, u"件名"_s, u"本文"_s};
    const MailRunReport report = RunMailing(setup, mails);
    // Completed means that the run got through the list, not that everybody was reached: three
    // mails, two sent, one named in the summary.
    EXPECT_EQ(report.end, MailRunEnd::Completed);
    EXPECT_EQ(report.sent, 2);
    EXPECT_EQ(MailRunSummary(report, mails),
              u"2件の送信を完了しました。\n1件は送信できませんでした。\n"
              "・佐藤 <refuse-sato@example.com>：宛先「refuse-sato@example.com」をサーバーが受け付けませんでした。"
              "サーバーの理由：mailbox unavailable（コード 550）\n\n"
              "送信できなかった宛先は一覧に残してあります。確かめてから、もう一度送信できます。"_s);
}

TEST_F(MailScreensTest, RefusedAddressIsToldAndStaysChosen)
{
    w.Run(u"UPDATE 従業員情報 SET メールアドレス = 'refuse@example.com' WHERE 氏名ID = 2"_s);
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    ShiftMailWindow window(context, ShiftMailRequest{});
    test::SendNotice(window, logPath);
    EXPECT_EQ(server.Messages().size(), 1);
    // The handler records every message box of the run, so the closing one is picked out by its
    // wording, and the count of one also shows that it was not told twice.
    const QStringList ends = messages.filter(u"件の送信を完了しました。"_s);
    ASSERT_EQ(ends.size(), 1) << messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(ends.first().startsWith(u"1件の送信を完了しました。\n1件は送信できませんでした。\n"
                                        "・佐藤　花子 <refuse@example.com>："_s))
        << ends.first().toStdString();
    QStringList left;
    for (const MailRecipient& r : window.Recipients())
        left << r.address;
    // Only the missed address may remain: 山田 still listed would be mailed twice by a retry, and an
    // empty list would lose 佐藤.
    EXPECT_EQ(left, QStringList{u"refuse@example.com"_s});
}

TEST_F(MailScreensTest, StoppedRunSaysHowManyWereSent)
{
    LocalMailServer server;
    QStringList options = kTlsAuth;
    // The connection drops after the first message. With the fixture's two recipients that gives
    // one sent and one unsent, the numbers expected below.
    options << u"--drop-after"_s << u"1"_s;
    ASSERT_TRUE(server.Start(u"smtp"_s, options));
    UseServer(server);
    ShiftMailWindow window(context, ShiftMailRequest{});
    test::SendNotice(window, logPath);
    const QStringList stops = messages.filter(u"送信を中止しました。"_s);
    ASSERT_EQ(stops.size(), 1) << messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(stops.first().contains(u"との接続が途中で切れました。"_s)) << stops.first().toStdString();
    EXPECT_TRUE(stops.first().contains(u"送信済み 1件、未送信 1件です。"_s)) << stops.first().toStdString();
    EXPECT_FALSE(HasEnglish(stops.first())) << stops.first().toStdString();
}

}  // namespace
}  // namespace divez
