#pragma once

#include "ui/messages.h"

#include <QMessageBox>
#include <QStringList>

namespace divez::test {

// The texts of the messages asked for while it lives, each answered with
// OK instead of shown.
class MessagesKept {
public:
    MessagesKept()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            texts << r.text;
            return QMessageBox::Ok;
        });
    }
    ~MessagesKept() { SetMessageHandler(previous_); }
    MessagesKept(const MessagesKept&) = delete;
    MessagesKept& operator=(const MessagesKept&) = delete;
    QStringList texts;

private:
    MessageHandler previous_;
};

}  // namespace divez::test
