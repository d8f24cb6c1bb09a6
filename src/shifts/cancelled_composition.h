#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QEvent;
class QInputMethodEvent;
class QLineEdit;
class QWidget;

namespace divez {

// A name cell's editor and a row's name picker: an input-method composition
// replaces the selected text as it begins (Ctrl+A, then kana), so a
// composition the user cancels (Escape) would leave the box empty, and the
// emptied box would be stored as "nobody" on leaving. Watched by this, the
// box gets back the text, caret and selection the composition replaced, and
// the cancelled text is not taken when the input method hands it in later
// (ibus commits what it still holds when the focus leaves). A committed
// composition is typing as usual.
//
// A child of the line edit; UI thread only.
class CancelledComposition : public QObject {
    Q_OBJECT
public:
    // `alsoOn`: a widget that hands the input method's events on to `edit`
    // (an editable combo), watched as well. `began` runs as a composition
    // begins, `cancelled` once the box shows its text again.
    CancelledComposition(QLineEdit* edit, QWidget* alsoOn, std::function<void()> began,
                         std::function<void()> cancelled);

    bool Composing() const { return composing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False when the event is to go no further.
    bool InputMethod(QObject* watched, QInputMethodEvent* event);
    void Restore();

    QLineEdit* edit_;
    QWidget* alsoOn_;
    std::function<void()> began_;
    std::function<void()> cancelled_;
    bool composing_ = false;
    bool delivering_ = false;  // handing a cancelling event on to the box
    QString text_;             // the box as the composition found it
    int cursor_ = 0;
    int selectionStart_ = -1;
    int selectionLength_ = 0;
    QString preedit_;          // the composition's text so far
    QString dropped_;          // the text of a composition the user cancelled
};

}  // namespace divez
