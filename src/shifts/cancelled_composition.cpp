#include "shifts/cancelled_composition.h"

#include "ui/typing_guards.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

namespace divez {

CancelledComposition::CancelledComposition(QLineEdit* edit, QWidget* alsoOn, std::function<void()> began,
                                           std::function<void()> cancelled)
    : QObject(edit), edit_(edit), alsoOn_(alsoOn), began_(std::move(began)), cancelled_(std::move(cancelled))
{
    edit_->installEventFilter(this);
    if (alsoOn_)
        alsoOn_->installEventFilter(this);
}

bool CancelledComposition::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_ && watched != alsoOn_)
        return false;
    if (event->type() == QEvent::InputMethod && !delivering_)
        return !InputMethod(watched, static_cast<QInputMethodEvent*>(event));
    // A key typed since: the cancelled text is gone for good. A key that
    // leaves the box (Tab, Enter) or only moves in it is no typing: the
    // input method hands in what it still held as that key takes the focus
    // away, and that text stays cancelled.
    if (event->type() == QEvent::KeyPress && KeyTypesText(*static_cast<QKeyEvent*>(event)))
        dropped_.clear();
    return false;
}

bool CancelledComposition::InputMethod(QObject* watched, QInputMethodEvent* event)
{
    const bool composes = !event->preeditString().isEmpty();
    const bool commits = !event->commitString().isEmpty() || event->replacementLength() != 0;
    if (!composing_) {
        if (!composes && commits && !dropped_.isEmpty() && event->commitString() == dropped_ &&
            event->replacementLength() == 0) {
            // The input method hands in the composition the user cancelled:
            // it was never typed.
            dropped_.clear();
            return false;
        }
        dropped_.clear();
        if (composes) {
            composing_ = true;
            text_ = edit_->text();
            cursor_ = edit_->cursorPosition();
            selectionStart_ = edit_->hasSelectedText() ? edit_->selectionStart() : -1;
            selectionLength_ = int(edit_->selectedText().size());
            preedit_ = event->preeditString();
            if (began_)
                began_();
        }
        return true;
    }
    if (composes) {
        preedit_ = event->preeditString();
        return true;
    }
    composing_ = false;
    if (commits)
        return true;
    // Cancelled: the box takes the event (its preedit goes), then shows
    // what the composition replaced.
    delivering_ = true;
    QCoreApplication::sendEvent(watched, event);
    delivering_ = false;
    Restore();
    dropped_ = preedit_;
    preedit_.clear();
    if (cancelled_)
        cancelled_();
    return false;
}

void CancelledComposition::Restore()
{
    // Quietly: the box shows its text again, nobody typed it.
    const QSignalBlocker block(edit_);
    edit_->setText(text_);
    if (selectionStart_ >= 0 && selectionLength_ > 0) {
        // The selection comes back with its caret at the end it was.
        if (cursor_ == selectionStart_) {
            edit_->setCursorPosition(selectionStart_ + selectionLength_);
            edit_->cursorBackward(true, selectionLength_);
        } else {
            edit_->setSelection(selectionStart_, selectionLength_);
        }
    } else {
        edit_->setCursorPosition(cursor_);
    }
}

}  // namespace divez
