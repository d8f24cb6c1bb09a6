#pragma once

#include "ui/messages.h"
#include "ui/screen_table.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace divez::test {

// Answers the screens' message boxes from a script (No when it runs out) and
// records every message, so no test blocks on a modal window.
class ScriptedMessages {
public:
    ScriptedMessages()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            requests << r;
            if (!(r.buttons & QMessageBox::Yes))
                return QMessageBox::Ok;
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        });
    }
    ~ScriptedMessages() { SetMessageHandler(previous_); }
    QStringList Texts() const
    {
        QStringList t;
        for (const MessageRequest& r : requests)
            t << r.text;
        return t;
    }
    QList<MessageRequest> requests;
    QList<QMessageBox::StandardButton> answers;

private:
    MessageHandler previous_;
};

// Records the screens a screen asks for and runs a function in their place.
struct RecordedOpen {
    QString form;
    ScreenRequest request;
};

class RecordingOpener : public ScreenOpener {
public:
    int Open(const QString& form, const ScreenRequest& request, QWidget*) override
    {
        opened << RecordedOpen{form, request};
        if (onOpen)
            onOpen(form);
        return 0;
    }
    QStringList Forms() const
    {
        QStringList f;
        for (const RecordedOpen& o : opened)
            f << o.form;
        return f;
    }
    QList<RecordedOpen> opened;
    std::function<void(const QString&)> onOpen;
};

}  // namespace divez::test
