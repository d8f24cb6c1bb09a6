#pragma once

// The small help-text window (frmTipA) that screens fill with a title and up
// to seven lines and show modally. It keeps nothing between two openings:
// every opening is a new window.

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPushButton;

namespace divez {

struct TipText {
    QString title;
    std::array<QString, 7> lines;  // lblTipText1..7; "" leaves a line empty
};

// Help on a failed connection to the workplace file (the file panel's
// "ﾍﾙﾌﾟ(&T)" button).
TipText ConnectionFailureTips();

// Top edge of tip line n (1-7) in twips: one under another, 360 apart.
constexpr int TipLineTopTwips(int n) { return 600 + 360 * (n - 1); }

class TipsWindow : public QDialog {
    Q_OBJECT
public:
    explicit TipsWindow(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    // n is 1-7; other numbers are ignored.
    void SetLine(int n, const QString& text);
    void SetTips(const TipText& tips);

    // Opens a new window with `tips`, modally, and waits until it closes.
    static void ShowTips(QWidget* parent, const TipText& tips);

private:
    void Relayout();

    QLabel* title_;
    std::array<QLabel*, 7> lines_{};
    QPushButton* ok_;
};

}  // namespace divez
