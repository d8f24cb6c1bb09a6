#pragma once

// Fills a name's reading (furigana) while the name is typed: an event filter
// on the name box watches what the input method composes and commits and
// writes the reading, in half-width characters, into the reading box.

#include "ui/furigana_text.h"

#include <QObject>
#include <QPointer>

#include <QLineEdit>

#include <optional>

namespace divez {

// Owned by the name box (its child) and removed with it. The reading box may
// be destroyed first; the capture then does nothing. UI thread only.
class FuriganaCapture : public QObject {
    Q_OBJECT
public:
    FuriganaCapture(QLineEdit* nameBox, QLineEdit* readingBox);
    ~FuriganaCapture() override;

    QLineEdit* NameBox() const { return nameBox_; }
    QLineEdit* ReadingBox() const { return readingBox_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply(const ReadingEdit& edit);
    void ClearReading();

    QLineEdit* nameBox_;
    QPointer<QLineEdit> readingBox_;
    FuriganaTracker tracker_;
    // The reading when the composition under way began.
    std::optional<QString> readingBefore_;
};

// Starts capturing the reading of what is typed into `nameBox` into
// `readingBox`, for as long as the name box lives; a capture already on the
// name box is replaced. The returned object belongs to the name box.
FuriganaCapture* AttachFuriganaCapture(QLineEdit* nameBox, QLineEdit* readingBox);

// Ends the capture on `nameBox`; nothing happens when none is active.
void StopFuriganaCapture(QLineEdit* nameBox);

}  // namespace divez
