#pragma once

// Runs a sending run with a progress window and the messages every sending
// screen shows at its end: the POP refusal, the stop on an unreachable
// server or a refused login, a stop asked by the user, an unwritable log.

#include "core/mail/mail_run.h"

#include <functional>

class QWidget;

namespace divez {

// Sends on a thread of its own while the window thread goes on painting and
// answering: the messages are made beforehand, so the thread touches no
// workplace, and what it did is handed back here when it ends. The window
// "メール送信" shows which message of how many is under way, to whom, a bar
// over the run and one over the message, how long the server has been
// waited for, and "中止": the run stops after the message under way, which
// is broken off at once while the server cannot have had it whole (and so
// is a POP before SMTP login); a message the server has whole waits for its
// answer, and the window says so. Shows the stop and failure messages; the caller shows the completion and the log
// viewer. `onMessage` is told the 1-based position of every message as it
// starts, on the window thread.
MailRunReport RunMailingWithProgress(QWidget* parent, const MailRunSetup& setup, const QList<OutgoingMail>& mails,
                                     const std::function<void(int position)>& onMessage = {});

// The sent-log viewer over `parent`, modally.
void ShowSentMailLog(QWidget* parent);

}  // namespace divez
