#pragma once

// One SMTP sending run, without windows: POP before SMTP when the account
// asks for it, the sent-mail log rewritten with its header, then one message
// per recipient, each logged as sent or with its failure. A failure to
// reach the server or a refused login stops the run (every later message
// would fail alike); a refused message is logged and the run goes on. The
// caller's progress function may stop the run between two messages, and its
// watch may break off the message under way while the server cannot have it
// yet. Nothing here touches the workplace: the messages are made before the
// run, so a run may go on a thread of its own.

#include "workplace/mail_account.h"

#include <QList>
#include <QString>
#include <QStringList>

#include "core/mail/mail_transport.h"

#include <functional>
#include <optional>

namespace divez {

struct OutgoingMail {
    int employeeId = 0;   // 0 when the recipient is no employee
    QString name;         // log field 1
    QString secondName;   // log field 2
    QString address;
    QString subject;
    QString body;
};

struct MailRunSetup {
    MailAccount account;
    QString logSubject;       // the header record's subject
    QStringList attachments;  // full paths, sent with every message
    QString logPath;          // SentMailLogPath() unless a test says otherwise
    int timeoutSeconds = 30;
    // Where POP before SMTP logs in; unset: PopServerOf(account).
    std::optional<MailServer> popServer;
};

enum class MailRunEnd {
    Completed,    // every recipient handled
    Stopped,      // the server could not be reached or refused the login
    Cancelled,    // the progress function or the watch asked to stop
    PopRefused,   // POP before SMTP failed; nothing sent, the log untouched
    // The progress function asked to stop while POP before SMTP logged in
    // (or right after): nothing sent, the log untouched.
    CancelledBeforeSending,
    LogFailed,    // the log could not be written; nothing (more) sent
};

struct MailRunReport {
    MailRunEnd end = MailRunEnd::Completed;
    int sent = 0;           // messages logged "送信済"
    QList<int> sentIndexes;     // which mails were sent
    QList<int> handledIndexes;  // which mails were logged (sent or failed)
    // Which mails the server had whole without answering for them (the run
    // stopped there): they may have been delivered, so they are neither
    // logged as sent nor to be sent again without the user's say.
    QList<int> unknownIndexes;
    QString message;        // for Stopped, PopRefused and LogFailed: the Japanese text to show
    // The messages the server refused (the run went on): which, and why.
    struct Refusal {
        int index = 0;
        QString text;  // Japanese, with the server's reason and reply code
    };
    QList<Refusal> refused;
};

// The end of a run in words: for a stopped run its cause and the counts,
// for a cancelled one the counts, else how many were sent; then, one a line,
// whom the server refused and why, whom it may or may not have reached, and
// for a cancelled run whom it did not reach ("2件の送信を完了しました。"
// alone when nothing failed).
QString MailRunSummary(const MailRunReport& report, const QList<OutgoingMail>& mails);

// Called before message `index` (0-based) of `count`, and once with index ==
// count at the end; false stops the run before that message. With POP
// before SMTP it is also called with index -1 about once a second while the
// login waits for the server and once after it: false then breaks the login
// off at once and ends the run before anything is sent.
using MailRunProgress = std::function<bool(int index, int count)>;

// `watch` is handed to every message on its way (see SendWatch); a message
// it breaks off is not logged and ends the run as cancelled.
MailRunReport RunMailing(const MailRunSetup& setup, const QList<OutgoingMail>& mails,
                         const MailRunProgress& progress = {}, const SendWatch& watch = {});

}  // namespace divez
