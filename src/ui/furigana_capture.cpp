#include "ui/furigana_capture.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace divez {

FuriganaCapture::FuriganaCapture(QLineEdit* nameBox, QLineEdit* readingBox)
    : QObject(nameBox), nameBox_(nameBox), readingBox_(readingBox)
{
    nameBox_->installEventFilter(this);
    // Emptying the name by any edit (Backspace, cut, select and delete)
    // empties the reading; programmatic setText does not, so loading a
    // record never disturbs its stored reading.
    connect(nameBox_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty())
            ClearReading();
    });
}

FuriganaCapture::~FuriganaCapture()
{
    nameBox_->removeEventFilter(this);
}

bool FuriganaCapture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != nameBox_ || !readingBox_)
        return false;
    switch (event->type()) {
    case QEvent::InputMethod: {
        const auto* ime = static_cast<QInputMethodEvent*>(event);
        // The name box has not taken the event yet: its caret is where the
        // committed text will go.
        const int caret = nameBox_->hasSelectedText() ? nameBox_->selectionStart()
                                                      : nameBox_->cursorPosition();
        const bool composing = !ime->preeditString().isEmpty() || !ime->commitString().isEmpty();
        // A composition that begins may replace the name, and its reading
        // with it; one cancelled (nothing committed) leaves both as they
        // were.
        if (!ime->preeditString().isEmpty() && !readingBefore_)
            readingBefore_ = readingBox_->text();
        else if (!composing && readingBefore_) {
            readingBox_->setText(*readingBefore_);
            readingBefore_.reset();
        } else if (!ime->commitString().isEmpty())
            readingBefore_.reset();
        // A new name typed into an empty box starts a new reading.
        if (composing && nameBox_->text().isEmpty())
            ClearReading();
        if (ime->commitString().isEmpty())
            tracker_.OnPreedit(ime->preeditString());
        else
            Apply(tracker_.OnCommit(ime->commitString(), ime->preeditString(), caret == 0));
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys that reach the box are typed with the input method off.
        // Shortcuts (Ctrl, Alt, Meta) type nothing.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            break;
        // Typed over the whole name: a new name, and a new reading.
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && nameBox_->hasSelectedText() &&
            nameBox_->selectedText() == nameBox_->text())
            ClearReading();
        Apply(tracker_.OnTypedText(key->text()));
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) &&
            nameBox_->text().isEmpty()) {
            ClearReading();
        }
        break;
    }
    default:
        break;
    }
    // The name box always gets every event: the capture only listens.
    return false;
}

void FuriganaCapture::Apply(const ReadingEdit& edit)
{
    switch (edit.kind) {
    case ReadingEdit::Kind::None:
        break;
    case ReadingEdit::Kind::Append:
        readingBox_->setText(readingBox_->text() + edit.text);
        break;
    case ReadingEdit::Kind::Prepend:
        readingBox_->setText(edit.text + readingBox_->text());
        break;
    case ReadingEdit::Kind::Clear:
        ClearReading();
        break;
    }
}

void FuriganaCapture::ClearReading()
{
    if (readingBox_)
        readingBox_->clear();
}

FuriganaCapture* AttachFuriganaCapture(QLineEdit* nameBox, QLineEdit* readingBox)
{
    StopFuriganaCapture(nameBox);
    return new FuriganaCapture(nameBox, readingBox);
}

void StopFuriganaCapture(QLineEdit* nameBox)
{
    if (!nameBox)
        return;
    const auto captures = nameBox->findChildren<FuriganaCapture*>(Qt::FindDirectChildrenOnly);
    for (FuriganaCapture* capture : captures)
        delete capture;
}

}  // namespace divez
