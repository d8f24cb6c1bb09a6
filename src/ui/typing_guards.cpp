#include "ui/typing_guards.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QInputMethodEvent>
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
        if (busy_ || event->type() != QEvent::InputMethod)
            return false;
        QLineEdit* edit = LineEditOf(watched);
        if (!edit)
            return false;
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (edit->isReadOnly()) {
            // Nothing of a composition or a commit reaches a read-only box.
            return !im->commitString().isEmpty() || !im->preeditString().isEmpty() || im->replacementLength() > 0;
        }
        const auto open = compositions_.find(edit);
        if (!im->commitString().isEmpty() || im->replacementLength() > 0) {
            if (open != compositions_.end())
                compositions_.erase(open);
            return false;
        }
        if (!im->preeditString().isEmpty()) {
            // A composition begins: the text it may replace is kept.
            if (open == compositions_.end() || !open->box) {
                Before before{edit, edit->text(), edit->cursorPosition(), -1, 0};
                if (edit->hasSelectedText()) {
                    before.selectionStart = edit->selectionStart();
                    before.selectionLength = int(edit->selectedText().size());
                }
                compositions_.insert(edit, before);
                if (!watched_.contains(edit)) {
                    watched_.insert(edit);
                    connect(edit, &QObject::destroyed, this, [this, edit] {
                        compositions_.remove(edit);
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
        return true;
    }

private:
    struct Before {
        QPointer<QLineEdit> box;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    QHash<QLineEdit*, Before> compositions_;
    QSet<QLineEdit*> watched_;  // boxes whose end is followed
    bool busy_ = false;
};

}  // namespace

void GuardTypingEverywhere(QCoreApplication* app)
{
    if (!app || app->findChild<QObject*>(QString::fromLatin1(kGuardName), Qt::FindDirectChildrenOnly))
        return;
    auto* guard = new TypingGuard(app);
    guard->setObjectName(QString::fromLatin1(kGuardName));
    app->installEventFilter(guard);
}

}  // namespace divez
