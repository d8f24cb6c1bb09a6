#pragma once

// Typing text key by key as a keyboard does, Japanese included: QTest's own
// keyClicks knows only Latin-1 keys, so every other character goes as a key
// press that carries the character as its text (what a committed input
// method character looks like to the line edit).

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

}  // namespace divez::test
