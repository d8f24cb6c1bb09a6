#pragma once

// Typing text key by key as a keyboard does, Japanese included: QTest's own
// keyClicks knows only Latin-1 keys, so every other character goes as a key
// press that carries the character as its text (what a committed input
// method character looks like to the line edit).

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

namespace divez::test {

inline void TypeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x7f && c.isPrint())
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types `text` as a person with a Japanese input method does: ASCII as key
// presses, every other character first composed (the reading shown
// underlined) and then committed. Boxes that complete names must leave the
// composition alone.
inline void ComposeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        QInputMethodEvent compose(QString(c), {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, 1,
                                                                            QVariant())});
        QCoreApplication::sendEvent(widget, &compose);
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(widget, &commit);
    }
}

// Text as an input method in hiragana mode gives it: ASCII digits, letters
// and separators in their full-width forms, the blank as the ideographic
// space.
inline QString FullWidth(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            out += QChar(0x3000);
        else if (c.unicode() > 0x20 && c.unicode() < 0x7f)
            out += QChar(char16_t(c.unicode() + 0xFEE0));
        else
            out += c;
    }
    return out;
}

// As Mozc: the whole reading shown underlined, then committed at once.
inline void ComposeAndCommit(QWidget* widget, const QString& text)
{
    QInputMethodEvent compose(text, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0,
                                                                  int(text.size()), QVariant())});
    QCoreApplication::sendEvent(widget, &compose);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(widget, &commit);
}

// As Mozc in hiragana mode: each key grows the underlined reading, then
// the whole reading is committed (Return, or a key that ends it).
inline void ComposeGrowingAndCommit(QObject* to, const QString& reading)
{
    for (int n = 1; n <= reading.size(); ++n) {
        const QString shown = reading.left(n);
        QInputMethodEvent compose(
            shown, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(shown.size()), QVariant())});
        QCoreApplication::sendEvent(to, &compose);
    }
    QInputMethodEvent commit;
    commit.setCommitString(reading);
    QCoreApplication::sendEvent(to, &commit);
}

// A whole word committed at once by the input method over the box's text
// (Ctrl+A first, as a person selects what is there).
inline void CommitOver(QWidget* widget, const QString& text)
{
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(widget, &commit);
}

// Retypes a name box as a person does: the box clicked into, all of its text
// selected (Ctrl+A) and deleted, `text` typed key by key, and the box left
// with Tab.
inline void RetypeAndLeave(QComboBox* box, const QString& text)
{
    QApplication::setActiveWindow(box->window());
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    TypeKeys(box->lineEdit(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

}  // namespace divez::test
