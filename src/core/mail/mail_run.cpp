/*
 * Sends prepared mails one after another over SMTP and turns the outcome into a text for the user.
 * RunMailing passes through an optional POP login, the opening of the log and the loop over the
 * mails, and returns from whichever of them ends the run. The report keeps a mail's fate only as
 * its position in the list, so MailRunSummary must get the same list in the same order to find
 * names and addresses.
 */
#include "core/mail/mail_run.h"

#include "core/mail/mail_fields.h"
#include "core/mail/mail_transport.h"
#include "core/mail/sent_mail_log.h"

#include <QDateTime>

namespace divez {

MailRunReport RunMailing(const MailRunSetup& setup, const QList<OutgoingMail>& mails, const MailRunProgress& progress,
                         const SendWatch& watch)
{
    // The report starts as Completed; an early exit overwrites `end` and returns what was gathered
    // so far, so counts and index lists stay valid for a partial run.
    MailRunReport report;
    const int count = int(mails.size());
    MailServer smtp = SmtpServerOf(setup.account);
    smtp.timeoutSeconds = setup.timeoutSeconds;
    if (setup.account.popBeforeSmtp == 1) {
        MailServer pop = setup.popServer.value_or(PopServerOf(setup.account));
        pop.timeoutSeconds = setup.timeoutSeconds;
        // An empty progress function never asks to stop. The index -1 tells the caller that no
        // message is under way yet.
        const BreakOffAsked breakOff = [&] { return progress && !progress(-1, count); };
        bool brokenOff = false;
        const Result<> login = PopLogin(pop, breakOff, &brokenOff);
        // A stop asked while the login waited, or just as it ended, ends
        // the run before the first message: nothing went, nothing is lost.
        if (!login && !brokenOff) {
            report.end = MailRunEnd::PopRefused;
            report.message = QStringLiteral("POP Before SMTP 認証エラー ") + login.error;
            return report;
        }
        // When the login was not broken off, the caller is asked once more here, which catches a
        // stop that came too late for the login's own polling.
        if (brokenOff || breakOff()) {
            report.end = MailRunEnd::CancelledBeforeSending;
            return report;
        }
    }

    // The log is opened only after the login has succeeded, so a refused or cancelled login leaves
    // the previous log as it was.
    SentMailLogWriter log;
    const SentMailHeader header{setup.account.fromName, setup.account.from, setup.account.server, setup.logSubject,
                                LogDateTimeText(QDateTime::currentDateTime())};
    if (const Result<> opened = log.Open(setup.logPath, header); !opened) {
        report.end = MailRunEnd::LogFailed;
        report.message = opened.error;
        return report;
    }

    for (int i = 0; i < count; ++i) {
        if (progress && !progress(i, count)) {
            report.end = MailRunEnd::Cancelled;
            return report;
        }
        const OutgoingMail& m = mails.at(i);
        // Header texts are checked again here, so no caller can send a field
        // that would add header lines or change the envelope.
        QString refusal = HeaderTextRefusal(QStringLiteral("件名"), m.subject);
        // The first refusal wins: a later check runs only while `refusal` is still empty.
        if (refusal.isEmpty())
            refusal = AddressRefusal(QStringLiteral("メールアドレス"), m.address);
        if (refusal.isEmpty())
            refusal = HeaderTextRefusal(QStringLiteral("送信者名"), setup.account.fromName);
        SendOutcome outcome;
        if (!refusal.isEmpty()) {
            // A locally refused mail gets the same failure kind as one the server refused, so it
            // is logged and reported alike, without contacting the server.
            outcome = {SendFailure::MessageRefused, refusal};
        } else {
            MailMessage message;
            message.fromName = setup.account.fromName;
            message.fromAddress = setup.account.from;
            message.toAddress = m.address;
            message.subject = m.subject;
            message.body = m.body;
            message.attachments = setup.attachments;
            outcome = SendMailMessage(smtp, message, watch);
        }
        // Tested before anything is logged: the broken-off mail enters no index list, so the
        // summary of the cancelled run names it among those not sent.
        if (outcome.failure == SendFailure::BrokenOff) {
            report.end = MailRunEnd::Cancelled;
            return report;
        }
        if (outcome.StopsRun()) {
            report.end = MailRunEnd::Stopped;
            report.message = outcome.text;
            if (outcome.failure == SendFailure::AnswerMissing) {
                // Left out of handledIndexes and `refused`, so the mail is counted neither as sent
                // nor as refused.
                report.unknownIndexes.append(i);
                // The log says what is known of it: neither sent nor failed.
                const SentMailRecord record{m.name, m.secondName, m.address, UnknownOutcomeStatusText(),
                                            LogDateTimeText(QDateTime::currentDateTime())};
                // A log failure here only adds a line to the message; `end` stays Stopped, because
                // the missing answer is what ended the run.
                if (const Result<> written = log.Append(record); !written)
                    report.message += QStringLiteral("\n") + written.error;
            }
            return report;
        }
        const SentMailRecord record{m.name, m.secondName, m.address, SentStatusText(outcome.text),
                                    LogDateTimeText(QDateTime::currentDateTime())};
        // The result is kept and tested only after the lists are updated. A mail that went out
        // therefore still counts as sent when its log record could not be written.
        const Result<> written = log.Append(record);
        report.handledIndexes.append(i);
        if (outcome.Sent()) {
            ++report.sent;
            report.sentIndexes.append(i);
        } else {
            report.refused.append({i, outcome.text});
        }
        if (!written) {
            report.end = MailRunEnd::LogFailed;
            report.message = written.error;
            return report;
        }
    }
    if (progress)
        progress(count, count);
    return report;
}

QString MailRunSummary(const MailRunReport& report, const QList<OutgoingMail>& mails)
{
    QString text;
    const qsizetype unknown = report.unknownIndexes.size();
    if (report.end == MailRunEnd::CancelledBeforeSending) {
        return QStringLiteral("送信を中止しました。POP Before SMTP の認証の途中で止めたため、"
                              "メールは1件も送信していません（未送信 %1件）。")
            .arg(mails.size());
    } else if (report.end == MailRunEnd::Stopped && unknown > 0) {
        // The three counts add up to the list: of 10 mails with 4 sent and 1 unknown, 5 are given
        // as unsent. Refused mails are part of that last number.
        text = report.message +
               QStringLiteral("\n\n送信を中止しました。送信済み %1件、届いたか分からないもの %2件、未送信 %3件です。")
                   .arg(report.sent)
                   .arg(unknown)
                   .arg(mails.size() - report.sent - unknown);
    } else if (report.end == MailRunEnd::Stopped) {
        text = report.message + QStringLiteral("\n\n送信を中止しました。送信済み %1件、未送信 %2件です。")
                                    .arg(report.sent)
                                    .arg(mails.size() - report.sent);
    } else if (report.end == MailRunEnd::Cancelled) {
        text = QStringLiteral("送信を中止しました。送信済み %1件、未送信 %2件です。")
                   .arg(report.sent)
                   .arg(mails.size() - report.sent);
        if (!report.refused.isEmpty())
            text += QStringLiteral("\n%1件はサーバーが受け付けませんでした。").arg(report.refused.size());
    } else {
        text = QString::number(report.sent) + QStringLiteral("件の送信を完了しました。");
        if (report.refused.isEmpty())
            return text;
        text += QStringLiteral("\n%1件は送信できませんでした。").arg(report.refused.size());
    }
    for (const MailRunReport::Refusal& r : report.refused) {
        const OutgoingMail& m = mails.at(r.index);
        // The texts go into one arg() call, which fills all places in a single pass; a "%2" inside
        // a name is thus not taken for a placeholder.
        text += QStringLiteral("\n・%1 <%2>：%3").arg(m.name, m.address, r.text);
    }
    if (unknown > 0) {
        text += QStringLiteral("\n\n届いたか分からない宛先：");
        for (int i : report.unknownIndexes)
            text += QStringLiteral("\n・%1 <%2>").arg(mails.at(i).name, mails.at(i).address);
    }
    if (report.end == MailRunEnd::Cancelled) {
        QString notReached;
        for (qsizetype i = 0; i < mails.size(); ++i) {
            // Refused mails were handled and are already listed above with their reason, so they
            // are not repeated here.
            if (!report.handledIndexes.contains(int(i)))
                notReached += QStringLiteral("\n・%1 <%2>").arg(mails.at(i).name, mails.at(i).address);
        }
        if (!notReached.isEmpty())
            text += QStringLiteral("\n\n送信しなかった宛先：") + notReached;
    }
    // Unknown mails do not count as left over: with 3 mails, 2 sent and 1 unknown, the hint is
    // omitted; with 2 sent and 1 refused, it appears.
    if (report.sent + unknown < mails.size())
        text += QStringLiteral("\n\n送信できなかった宛先は一覧に残してあります。確かめてから、もう一度送信できます。");
    return text;
}

}  // namespace divez
