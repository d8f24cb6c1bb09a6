#pragma once

// A push button of the main window whose caption never sets the window's
// least width: the window must go down to its default 800 px, where the
// screens it opens pick their narrow layouts. Given less room than its
// caption needs, the button first leaves out the caption's blanks; with
// still too little room it draws the caption's beginning and an ellipsis,
// and its tooltip gives the whole caption.

#include <QPushButton>

namespace divez {

class ElidedButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidedButton(const QString& caption, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // True while the caption, even without its blanks, is wider than the
    // button shows: it is drawn cut.
    bool IsCut() const;
    // The caption as a person reads it: without the mnemonic's "&".
    QString Caption() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The room the caption has inside the bevel.
    int TextRoom() const;
};

}  // namespace divez
