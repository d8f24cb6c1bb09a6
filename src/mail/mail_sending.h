#pragma once

// Runs a sending run with a progress dialog and the messages every sending
// screen shows at its end: the POP refusal, the stop on an unreachable
// server or a refused login, an unwritable log.

#include "core/mail/mail_run.h"

class QWidget;

namespace divez {

// Shows "メールを送信しています…" with a stop button while the run goes; a
// stop takes effect between two messages. Shows the stop and failure
// messages; the caller shows the completion and the log viewer.
MailRunReport RunMailingWithProgress(QWidget* parent, const MailRunSetup& setup, const QList<OutgoingMail>& mails);

// The sent-log viewer over `parent`, modally.
void ShowSentMailLog(QWidget* parent);

}  // namespace divez
