#include "ui/typing_guards.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>

namespace divez {
namespace {

constexpr const char* kGuardName = "divezTypingGuards";

// The line edit an input method's text goes into when it is sent to `to`.
QLineEdit* LineEditOf(QObject* to)
{
    if (auto* edit = qobject_cast<QLineEdit*>(to))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(to))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(to))
        return spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

class TypingGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (busy_)
            return false;
        if (event->type() == QEvent::KeyPress) {
            // A key typed since a cancel: what the input method hands in
            // from now on is the user's.
            if (!cancelled_.isEmpty() && KeyTypesText(*static_cast<QKeyEvent*>(event)))
                if (QLineEdit* edit = LineEditOf(watched))
                    cancelled_.remove(edit);
            return false;
        }
        if (event->type() != QEvent::InputMethod)
            return false;
        QLineEdit* edit = LineEditOf(watched);
        if (!edit)
            return false;
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (edit->isReadOnly()) {
            // Nothing of a composition or a commit reaches a read-only box.
            return !im->commitString().isEmpty() || !im->preeditString().isEmpty() || im->replacementLength() > 0;
        }
        // Some input methods take a composition away by hiding it, and the
        // platform's input context still holds its text: it commits that
        // text when the focus leaves the box (a click, Tab, a close). The
        // user cancelled it: it is not taken.
        if (const auto dropped = cancelled_.find(edit); dropped != cancelled_.end()) {
            const QString text = *dropped;
            cancelled_.erase(dropped);
            if (im->preeditString().isEmpty() && im->replacementLength() == 0 && im->commitString() == text)
                return true;
        }
        const auto open = compositions_.find(edit);
        if (!im->commitString().isEmpty() || im->replacementLength() > 0) {
            if (open != compositions_.end())
                compositions_.erase(open);
            return false;
        }
        if (!im->preeditString().isEmpty()) {
            // A composition begins: the text it may replace is kept.
            if (open != compositions_.end() && open->box)
                open->preedit = im->preeditString();
            if (open == compositions_.end() || !open->box) {
                Before before{edit, edit->text(), edit->cursorPosition(), -1, 0, im->preeditString()};
                if (edit->hasSelectedText()) {
                    before.selectionStart = edit->selectionStart();
                    before.selectionLength = int(edit->selectedText().size());
                }
                compositions_.insert(edit, before);
                if (!watched_.contains(edit)) {
                    watched_.insert(edit);
                    connect(edit, &QObject::destroyed, this, [this, edit] {
                        compositions_.remove(edit);
                        cancelled_.remove(edit);
                        watched_.remove(edit);
                    });
                }
            }
            return false;
        }
        if (open == compositions_.end())
            return false;
        // The preedit goes away with nothing committed: cancelled.
        const Before before = *open;
        compositions_.erase(open);
        busy_ = true;
        QCoreApplication::sendEvent(watched, event);
        busy_ = false;
        if (before.box && before.box->text() != before.text) {
            before.box->setText(before.text);
            if (before.selectionStart >= 0)
                before.box->setSelection(before.selectionStart, before.selectionLength);
            else
                before.box->setCursorPosition(before.cursor);
        }
        if (before.box && !before.preedit.isEmpty()) {
            cancelled_.insert(edit, before.preedit);
            // The input context forgets the hidden text too, where it can.
            if (before.box->hasFocus())
                QGuiApplication::inputMethod()->reset();
        }
        return true;
    }

private:
    struct Before {
        QPointer<QLineEdit> box;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
        QString preedit;  // the composition's text so far
    };
    QHash<QLineEdit*, Before> compositions_;
    QHash<QLineEdit*, QString> cancelled_;  // a box's cancelled composition, until a key is typed
    QSet<QLineEdit*> watched_;  // boxes whose end is followed
    bool busy_ = false;
};

}  // namespace

bool KeyTypesText(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

void GuardTypingEverywhere(QCoreApplication* app)
{
    if (!app || app->findChild<QObject*>(QString::fromLatin1(kGuardName), Qt::FindDirectChildrenOnly))
        return;
    auto* guard = new TypingGuard(app);
    guard->setObjectName(QString::fromLatin1(kGuardName));
    app->installEventFilter(guard);
}

}  // namespace divez
