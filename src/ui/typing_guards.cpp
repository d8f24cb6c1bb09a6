#include "ui/typing_guards.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QWidget>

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

// A key that ends a composition by moving on or confirming it.
// A commit and the composition it may repeat, compared as typing: the
// number boxes make an input method's full-width digits plain (and a time
// box puts its colon in) before a box or this guard sees them, so the one
// composition can arrive once full-width and once plain, with or without
// its separators.
QString AsTyped(const QString& text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        QChar plain = c;
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            plain = QChar(char16_t(c.unicode() - 0xFEE0));
        else if (c.unicode() == 0x3000)
            plain = QLatin1Char(' ');
        else if (c.unicode() == 0x30FB)  // 「・」, the input method's slash
            plain = QLatin1Char('/');
        if (plain == QLatin1Char(':') || plain == QLatin1Char('/') || plain == QLatin1Char('.') ||
            plain == QLatin1Char('-'))
            continue;
        folded += plain;
    }
    return folded;
}

bool SameTyping(const QString& a, const QString& b) { return a == b || AsTyped(a) == AsTyped(b); }

bool KeyEndsComposition(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: return false;
    }
}

class TypingGuard final : public QObject {
public:
    using QObject::QObject;

    static TypingGuard* Of(QCoreApplication* app)
    {
        if (!app)
            return nullptr;
        // Found by its name: the guard has no meta-object of its own.
        if (QObject* found = app->findChild<QObject*>(QString::fromLatin1(kGuardName), Qt::FindDirectChildrenOnly))
            return static_cast<TypingGuard*>(found);
        auto* guard = new TypingGuard(app);
        guard->setObjectName(QString::fromLatin1(kGuardName));
        app->installEventFilter(guard);
        return guard;
    }

    void End(QLineEdit* box)
    {
        const auto open = compositions_.find(box);
        if (open == compositions_.end())
            return;
        const QString text = open->preedit;
        QPointer<QObject> to = open->to ? open->to.data() : static_cast<QObject*>(box);
        if (!open->box || text.isEmpty()) {
            compositions_.erase(open);
            return;
        }
        // Typed into its box as the input method's own commit would be, so
        // every watcher of the box sees it as typing.
        QPointer<QLineEdit> ended(box);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(to, &commit);
        compositions_.remove(box);
        SetEnded({ended, text, false, true});
        // The platform's input context forgets it too, where it can; what
        // it hands in all the same is the repeat, taken by nobody.
        if (ended && ended->hasFocus())
            QGuiApplication::inputMethod()->reset();
    }

    void EndWithin(QWidget* area)
    {
        const QList<QLineEdit*> boxes = compositions_.keys();
        for (QLineEdit* box : boxes) {
            const auto open = compositions_.constFind(box);
            if (open != compositions_.cend() && open->box && (area == box || area->isAncestorOf(box)))
                End(box);
        }
    }

    void Follow(QLineEdit* box, QObject* owner, std::function<void()> began, std::function<void()> cancelled)
    {
        hooks_.insert(box, {owner, std::move(began), std::move(cancelled)});
        Watch(box);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (busy_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A key typed since (text, a deletion, a shortcut such as Ctrl+A
            // or Ctrl+V): what the input method hands in from now on is the
            // user's. A key that leaves, confirms or moves is no typing: the
            // input method's repeat comes after it.
            if (KeyTypesText(*key) || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
                ended_ = {};
            if (KeyEndsComposition(*key))
                EndIn(watched);
            return false;
        }
        case QEvent::ShortcutOverride:
            // A command key of the screen (Alt with a letter) acts on what
            // was typed.
            if (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier)
                EndIn(watched);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The widget clicked, not the window that hands the click on.
            if (auto* at = qobject_cast<QWidget*>(watched); at && !compositions_.isEmpty())
                EndOutside(at);
            return false;
        case QEvent::Close:
            // Before the window's own closing reads its boxes.
            if (auto* window = qobject_cast<QWidget*>(watched); window && !compositions_.isEmpty())
                EndWithin(window);
            return false;
        case QEvent::FocusAboutToChange:
        case QEvent::FocusOut: {
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
                return false;
            if (event->type() == QEvent::FocusOut)
                if (auto* view = qobject_cast<QAbstractItemView*>(watched))
                    HandInEditorLeft(view, static_cast<QFocusEvent*>(event)->reason());
            QLineEdit* edit = LineEditOf(watched);
            if (!edit)
                return false;
            EndIn(watched);
            if (ended_.box == edit) {
                ended_.left = true;
                ended_.focusLeft = true;
            }
            return false;
        }
        case QEvent::InputMethod:
            return InputMethod(watched, static_cast<QInputMethodEvent*>(event));
        default:
            return false;
        }
    }

private:
    struct Before {
        QPointer<QLineEdit> box;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
        QString preedit;      // the composition's text so far
        QPointer<QObject> to;  // where the input method sends it (the box, or its combo)
    };
    struct Ended {
        QPointer<QLineEdit> box;
        QString text;
        bool cancelled = false;
        bool left = false;  // the box has been left since
        bool focusLeft = false;  // the focus has gone from it since
    };
    struct Hooks {
        QPointer<QObject> owner;
        std::function<void()> began;
        std::function<void()> cancelled;
    };

    void EndIn(QObject* watched)
    {
        if (compositions_.isEmpty())
            return;
        if (QLineEdit* edit = LineEditOf(watched); edit && compositions_.contains(edit))
            End(edit);
    }

    // A grid opens a cell's editor for an input method's first composition
    // but keeps the focus itself while the composition lasts, handing it on
    // to the editor; the editor then never has the focus, so nothing hands
    // its text to the grid when the user goes elsewhere, and the editor is
    // left showing what the row never got. The grid losing the focus to a
    // widget outside the editor (not to a window over it) hands the editor
    // in as the editor's own leaving would: the cell's check judges it.
    static void HandInEditorLeft(QAbstractItemView* view, Qt::FocusReason reason)
    {
        const QModelIndex current = view->currentIndex();
        if (reason == Qt::ActiveWindowFocusReason || !current.isValid())
            return;
        // The cell's editor of text (a widget the screen put in a cell to
        // stay is no editor of typing).
        QWidget* editor = view->indexWidget(current);
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(current);
        const QWidget* now = QApplication::focusWidget();
        if (!editor || !delegate || !LineEditOf(editor) || (now && (now == editor || editor->isAncestorOf(now))))
            return;
        // A refusal the commit shows may run a loop that closes the editor.
        const QPointer<QWidget> handedIn(editor);
        const QPersistentModelIndex cell(current);
        emit delegate->commitData(editor);
        if (handedIn && cell.isValid() && view->indexWidget(cell) == handedIn)
            emit delegate->closeEditor(handedIn, QAbstractItemDelegate::NoHint);
    }

    // A click on `at`: a composition in any other box ends there first.
    void EndOutside(QWidget* at)
    {
        const QList<QLineEdit*> boxes = compositions_.keys();
        for (QLineEdit* box : boxes) {
            const auto open = compositions_.constFind(box);
            if (open == compositions_.cend() || !open->box)
                continue;
            if (at == box || box->isAncestorOf(at))
                continue;
            End(box);
        }
    }

    // `text` arriving in `edit` is the composition ended last, handed in
    // again: shortly after its end, with nothing typed since, and not into
    // the box that confirmed it there.
    bool RepeatOfEnded(const QLineEdit* edit, const QString& text) const
    {
        return !ended_.text.isEmpty() && endedAt_.isValid() && endedAt_.elapsed() < kRepeatWithinMs &&
               SameTyping(text, ended_.text) && (ended_.cancelled || ended_.left || !edit || edit != ended_.box);
    }

    // The box, other than `edit` and not focused, whose open composition is
    // `commit`.
    QLineEdit* ComposingElsewhere(const QLineEdit* edit, const QString& commit) const
    {
        for (auto it = compositions_.cbegin(); it != compositions_.cend(); ++it) {
            QLineEdit* box = it->box;
            if (box && box != edit && !box->hasFocus() && !it->preedit.isEmpty() && SameTyping(it->preedit, commit))
                return box;
        }
        return nullptr;
    }

    void Watch(QLineEdit* edit)
    {
        if (watched_.contains(edit))
            return;
        watched_.insert(edit);
        connect(edit, &QObject::destroyed, this, [this, edit] {
            // A grid's editor closed while composing: what the input method
            // hands in afterwards, wherever it lands, was typed into nothing.
            if (const auto open = compositions_.constFind(edit);
                open != compositions_.cend() && !open->preedit.isEmpty())
                SetEnded({nullptr, open->preedit, false, true});
            compositions_.remove(edit);
            hooks_.remove(edit);
            watched_.remove(edit);
        });
    }

    // False when the event goes on to the box.
    bool InputMethod(QObject* watched, QInputMethodEvent* im)
    {
        QLineEdit* edit = LineEditOf(watched);
        const bool composes = !im->preeditString().isEmpty();
        const bool commits = !im->commitString().isEmpty() || im->replacementLength() > 0;
        if (edit && edit->isReadOnly()) {
            // Nothing of a composition or a commit reaches a read-only box.
            return commits || composes;
        }
        const auto open = edit ? compositions_.find(edit) : compositions_.end();
        const bool ending = open != compositions_.end() && open->box;
        // The input method may hand a composition in only after the focus
        // has moved on, to the box now focused: it is the left box's, typed
        // there, and its repeat then lands nowhere.
        if (!ending && !composes && im->replacementLength() == 0 && !im->commitString().isEmpty())
            if (QLineEdit* owner = ComposingElsewhere(edit, im->commitString())) {
                End(owner);
                return true;
            }
        // The input method hands in once more a composition that has ended
        // by leaving its box, or that the user cancelled: nobody takes it,
        // wherever it arrives.
        if (!ending && !composes && im->replacementLength() == 0 && !im->commitString().isEmpty() &&
            RepeatOfEnded(edit, im->commitString()))
            return true;
        // Ended in a box that keeps the focus (by a command key, by its
        // owner), it may first be shown there again as a composition, whole
        // at once (the input method's reset reached it after a key it still
        // held): that is the ended composition, not a new one, and the
        // commit that follows is its repeat. The user's own composition
        // grows from its first character, so one of a single character is
        // taken as new.
        if (!ending && composes && im->commitString().isEmpty() && im->preeditString().size() > 1 && edit &&
            edit == ended_.box && !ended_.cancelled && !ended_.focusLeft && edit->hasFocus() &&
            RepeatOfEnded(edit, im->preeditString()))
            return true;
        if (composes)
            ended_ = {};
        if (!edit)
            return false;
        if (commits) {
            if (open != compositions_.end()) {
                if (ending && !im->commitString().isEmpty())
                    SetEnded({edit, im->commitString(), false, !edit->hasFocus()});
                compositions_.erase(open);
            }
            return false;
        }
        if (composes) {
            // A composition begins: the text it may replace is kept.
            if (ending) {
                open->preedit = im->preeditString();
                return false;
            }
            Before before{edit, edit->text(), edit->cursorPosition(), -1, 0, im->preeditString(), watched};
            if (edit->hasSelectedText()) {
                before.selectionStart = edit->selectionStart();
                before.selectionLength = int(edit->selectedText().size());
            }
            compositions_.insert(edit, before);
            Watch(edit);
            if (const auto hooks = hooks_.constFind(edit); hooks != hooks_.cend() && hooks->owner && hooks->began)
                hooks->began();
            return false;
        }
        if (open == compositions_.end())
            return false;
        // The preedit goes away with nothing committed: cancelled.
        const Before before = *open;
        compositions_.erase(open);
        busy_ = true;
        QCoreApplication::sendEvent(watched, im);
        busy_ = false;
        if (before.box)
            Restore(before);
        if (before.box && !before.preedit.isEmpty()) {
            SetEnded({before.box, before.preedit, true, false});
            // The input context forgets the hidden text too, where it can.
            if (before.box->hasFocus())
                QGuiApplication::inputMethod()->reset();
        }
        if (before.box)
            if (const auto hooks = hooks_.constFind(edit); hooks != hooks_.cend() && hooks->owner && hooks->cancelled)
                hooks->cancelled();
        return true;
    }

    static void Restore(const Before& before)
    {
        QLineEdit* box = before.box;
        if (box->text() != before.text)
            box->setText(before.text);
        if (before.selectionStart >= 0 && before.selectionLength > 0) {
            // The selection comes back with its caret at the end it was.
            if (before.cursor == before.selectionStart) {
                box->setCursorPosition(before.selectionStart + before.selectionLength);
                box->cursorBackward(true, before.selectionLength);
            } else {
                box->setSelection(before.selectionStart, before.selectionLength);
            }
        } else {
            box->setCursorPosition(before.cursor);
        }
    }

    QHash<QLineEdit*, Before> compositions_;
    QHash<QLineEdit*, Hooks> hooks_;
    QSet<QLineEdit*> watched_;  // boxes whose end is followed
    // The input method's repeat follows its composition's end at once (in
    // the same turn of events, or the next few): a commit of the same text
    // much later is the user's own, typed afresh.
    static constexpr qint64 kRepeatWithinMs = 5000;
    void SetEnded(Ended ended)
    {
        ended_ = std::move(ended);
        endedAt_.start();
    }
    QElapsedTimer endedAt_;
    Ended ended_;               // the last composition ended, until the user types again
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

void GuardTypingEverywhere(QCoreApplication* app) { TypingGuard::Of(app); }

void EndComposition(QLineEdit* box)
{
    if (TypingGuard* guard = box ? TypingGuard::Of(QCoreApplication::instance()) : nullptr)
        guard->End(box);
}

void EndCompositionsWithin(QWidget* area)
{
    if (TypingGuard* guard = area ? TypingGuard::Of(QCoreApplication::instance()) : nullptr)
        guard->EndWithin(area);
}

void FollowCompositions(QLineEdit* box, QObject* owner, std::function<void()> began,
                        std::function<void()> cancelled)
{
    if (TypingGuard* guard = box && owner ? TypingGuard::Of(QCoreApplication::instance()) : nullptr)
        guard->Follow(box, owner, std::move(began), std::move(cancelled));
}

}  // namespace divez
