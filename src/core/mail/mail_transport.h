#pragma once

// SMTP sending and the two POP3 commands of the mail screens, on libcurl.
//
// A password never travels in clear: with SMTP-AUTH the connection must be
// TLS, either implicit (port 465) or upgraded by STARTTLS, and the server's
// certificate is checked against the system's authorities. A server that
// offers no TLS is refused with a clear message. Without SMTP-AUTH, TLS is
// used whenever the server offers it. Calls block until the server answers
// or the time limit passes, so the windows make them on a sending thread of
// their own (libcurl is set up once, thread-safely, on first use); nothing
// here touches the workplace.
//
// The certificate authorities can be replaced by a file named in the
// environment variable DIVEZ_CA_FILE; only tests that run their own
// servers with their own certificate set it.

#include "data/result.h"
#include "core/mail/mime_message.h"
#include "workplace/mail_account.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace divez {

// Where and how to log in.
struct MailServer {
    QString host;
    int port = 587;
    bool implicitTls = false;  // TLS from the first byte (465, 995); else STARTTLS/STLS
    bool login = false;  // send user and password (SMTP-AUTH or POP3 USER/PASS)
    QString user;
    QString password;
    int timeoutSeconds = 30;  // connecting, and each wait for the server
    QString caFile;           // certificate authorities; empty: the system's
};

// The SMTP server of an account: szServer, szPort (587 when empty or not a
// number, the one default everywhere), the login with SMTP-AUTH on.
MailServer SmtpServerOf(const MailAccount& account);

// The POP3 server of POP before SMTP and of the mailbox list: the SMTP
// server's host, port 995 (implicit TLS) when the SMTP port is 465, else 110
// with STLS; always with the account's login.
MailServer PopServerOf(const MailAccount& account);

// How one sending went. The two stop kinds end a run (every later message
// would fail the same way); a refused message is logged and the run goes on.
enum class SendFailure {
    None,            // sent
    CannotConnect,   // no connection, no TLS, a dropped connection
    LoginRefused,    // the server refused the user or password
    MessageRefused,  // the server refused this message or its recipient
    BrokenOff,       // the sender broke it off before the server could have it
    // The server had the whole message but gave no answer in time (or the
    // line broke before it did): it may have been delivered. Never logged
    // as sent, never sent again on its own, as that could deliver it twice.
    AnswerMissing,
};

struct SendOutcome {
    SendFailure failure = SendFailure::None;
    QString text;  // empty when sent; otherwise what went wrong (never the password)

    bool Sent() const { return failure == SendFailure::None; }
    bool StopsRun() const
    {
        return failure == SendFailure::CannotConnect || failure == SendFailure::LoginRefused ||
               failure == SendFailure::AnswerMissing;
    }
};

// What is known of a failed exchange with a mail server.
struct MailFailureFacts {
    QString action;           // for the program log ("メール送信")
    int curlCode = 0;         // libcurl's result
    QString curlText;         // libcurl's own words: to the log only
    long replyCode = 0;       // the server's last reply code, 0 without one
    QByteArray reply;         // the server's last reply line
    QByteArray command;       // the verb of the last command ("RCPT", "MAIL"…)
    QString host;
    int port = 0;
    QString recipient;        // the address of the message
    bool pop = false;         // a POP3 exchange (its replies carry no code)
    bool foreignGreeting = false;  // the server greeted, but not as an SMTP server
    // The whole message went out and the server refused nothing, but its
    // answer to the message never came: the outcome is unknown.
    bool handedOver = false;
};
struct MailFailure {
    SendFailure kind = SendFailure::CannotConnect;
    QString text;  // Japanese: the cause and what to do, the reply code as a short code
};
// Words a failure for the user and writes libcurl's text to the program log.
MailFailure DescribeMailFailure(const MailFailureFacts& facts);

// Watches one message on its way, called on the sending thread about once a
// second while the server is waited for and whenever bytes go out: `sent` of
// `total` bytes of the message handed over so far. Returning false asks to
// break the message off; that is done only while some of it is still to be
// handed over, as the server delivers nothing it has not had whole. Once all
// of it is out, the server's answer is waited for.
using SendWatch = std::function<bool(qint64 sent, qint64 total)>;

// Sends one message to message.toAddress.
SendOutcome SendMailMessage(const MailServer& server, const MailMessage& message, const SendWatch& watch = {});

// Asked on the calling thread about once a second while a POP3 exchange
// waits for the server; true breaks the exchange off at once.
using BreakOffAsked = std::function<bool()>;

// POP3 "STAT": logs in and out. Fails with the reason; `brokenOff` (when
// given) tells whether the failure was a break-off asked by `breakOff`.
Result<> PopLogin(const MailServer& server, const BreakOffAsked& breakOff = {}, bool* brokenOff = nullptr);

// POP3 "LIST" of the mailbox: one text per waiting message, "From: " +
// sender + Tab + date, read from its headers (TOP n 0) without the body.
Result<QStringList> PopListSenders(const MailServer& server);

}  // namespace divez
