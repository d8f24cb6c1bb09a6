#pragma once

#include "ui/ui_host.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace divez::test {

// Answers the staff screens' questions from a script and records every
// message, so no test ever blocks on a modal window.
class ScriptedHost : public UiHost {
public:
    struct Message {
        QString title, text;
        Icon icon;
        bool question = false;
        bool defaultYes = false;
    };
    QList<Message> messages;
    QList<bool> answers;  // consumed by Ask, in order; No when empty
    int beeps = 0;
    QStringList modalScreens;
    std::function<void(QDialog*)> onModal;

    void Inform(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        messages << Message{title, text, icon};
    }
    bool Ask(QWidget*, const QString& title, const QString& text, Icon icon, bool defaultYes) override
    {
        messages << Message{title, text, icon, true, defaultYes};
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void Beep() override { ++beeps; }
    int RunModal(QDialog* dialog) override
    {
        modalScreens << dialog->objectName();
        if (onModal)
            onModal(dialog);
        return QDialog::Rejected;
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const Message& m : messages)
            t << m.text;
        return t;
    }
};

}  // namespace divez::test
