#pragma once

// Helpers for the shift screen tests: a message handler that records every
// box and answers from a script, so nothing blocks.

#include "ui/messages.h"

#include <QList>
#include <QString>

namespace divez::test {

class ScriptedMessages {
public:
    ScriptedMessages()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            shown.append(r);
            if (!answers.isEmpty())
                return answers.takeFirst();
            return (r.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    ~ScriptedMessages() { SetMessageHandler(previous_); }

    QStringList Texts() const
    {
        QStringList t;
        for (const MessageRequest& r : shown)
            t << r.text;
        return t;
    }

    QList<MessageRequest> shown;
    QList<QMessageBox::StandardButton> answers;  // taken in order; then Yes or OK

private:
    MessageHandler previous_;
};

}  // namespace divez::test
