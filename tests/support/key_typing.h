#pragma once

// Typing text key by key as a keyboard does, Japanese included: QTest's own
// keyClicks knows only Latin-1 keys, so every other character goes as a key
// press that carries the character as its text (what a committed input
// method character looks like to the line edit).

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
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

// A composition the user leaves open, in the order a real input method
// (ibus with Mozc, through Qt's platform input context) hands it in:
// `reading` is shown underlined in `box` (replacing what is selected there)
// and not committed. When the focus leaves the box, Qt commits the
// composition into it. Once the focus has moved, the input method commits
// the same text once more, to whichever widget has the focus then. A grid
// cell's editor gets neither: the grid has read and closed it before the
// input method's commit arrives, at the grid.
// Return confirms the composition (one commit, nothing repeated), Escape
// cancels it (nothing committed; the hidden text is handed in all the same
// as the focus leaves, and repeated). A click that moves no focus (a chart's
// bar) commits nothing by itself. The replay goes with its last step.
class OpenCompositionReplay final : public QObject {
public:
    static void Start(QWidget* box, const QString& reading) { new OpenCompositionReplay(box, reading); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != box_ || !box_)
            return false;
        if (event->type() == QEvent::KeyPress && !cancelled_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The input method takes the key: the composition is confirmed.
                Send(box_, reading_);
                Finish();
                return true;
            }
            if (key == Qt::Key_Escape) {
                QInputMethodEvent cancel;
                QCoreApplication::sendEvent(box_, &cancel);
                cancelled_ = true;
                return true;
            }
            return false;
        }
        if ((event->type() == QEvent::FocusAboutToChange || event->type() == QEvent::FocusOut) &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Qt's commit as the focus changes, then the input method's own
            // once the focus has gone on.
            if (!InGridCell(box_))
                Send(box_, reading_);
            QTimer::singleShot(0, qApp, [text = reading_] {
                if (QWidget* now = QApplication::focusWidget())
                    Send(now, text);
            });
            Finish();
        }
        return false;
    }

private:
    OpenCompositionReplay(QWidget* box, const QString& reading) : QObject(qApp), box_(box), reading_(reading)
    {
        qApp->installEventFilter(this);
        connect(box, &QObject::destroyed, this, &OpenCompositionReplay::Finish);
        for (int n = 1; n <= reading.size(); ++n) {
            const QString shown = reading.left(n);
            QInputMethodEvent compose(
                shown, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(shown.size()), QVariant())});
            QCoreApplication::sendEvent(box, &compose);
        }
    }

    static bool InGridCell(const QWidget* box)
    {
        const QWidget* viewport = box->parentWidget();
        return viewport && qobject_cast<const QAbstractItemView*>(viewport->parentWidget());
    }

    static void Send(QWidget* to, const QString& text)
    {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(to, &commit);
    }

    void Finish()
    {
        if (finished_)
            return;
        finished_ = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> box_;
    QString reading_;
    bool cancelled_ = false;
    bool finished_ = false;
};

// Leaves `reading` composing in `box`, replayed as OpenCompositionReplay says.
inline void ComposeLeftOpen(QWidget* box, const QString& reading) { OpenCompositionReplay::Start(box, reading); }

}  // namespace divez::test
