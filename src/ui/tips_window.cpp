/*
 * Shows a title and seven lines of help text in a dialog laid out by hand, without a layout
 * manager. Each setter puts its text into the labels and then calls Relayout(), which measures
 * them again and fixes the window's size. A text changed on a label without that call could be cut
 * off at the old width.
 */
#include "ui/tips_window.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace divez {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kLeftTwips = 240;
constexpr int kTitleTopTwips = 120;
constexpr int kLineHeightTwips = 360;

// Whole-number division drops any fraction; the constants above divide evenly, 240 to 16, 120 to 8
// and 360 to 24 pixels.
int Px(int twips) { return twips / kTwipsPerPixel; }

}  // namespace

TipText ConnectionFailureTips()
{
    TipText tips;
    tips.title = QStringLiteral("データベースの接続の失敗について");
    tips.lines[0] = QStringLiteral(
        "起動時のエラーについては、前回使用したファイルが移動されたか削除された可能性があります。");
    tips.lines[1] =
        QStringLiteral("該当するファイルまたはバックアップファイル(Backup.qrd)を開いてください。");
    tips.lines[2] = QStringLiteral("ファイルを開いた時点でのエラーについては、データベースの仕様が"
                                   "異なるファイルを開いた可能性があります。");
    tips.lines[3] = QStringLiteral("ファイル名が正しいか確認して、再度ファイルを開いてください。");
    tips.lines[4] = QStringLiteral("また、プログラムまたはデータファイルと同じホルダーに不要の隠し"
                                   "ファイルが残っている場合もあります。拡張子が(.ldb )のファイルを"
                                   "削除してください。");
    // Index 5 is left out on purpose of the text's shape: it stays empty and shows as a blank line
    // before this last hint.
    tips.lines[6] = QStringLiteral("メニューバー「ファイル(F)」「バックアップファイルを作成しない(Z)」"
                                   "にチェックし再度ファイルを開いてください。");
    return tips;
}

TipsWindow::TipsWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTipA"));
    setWindowTitle(QStringLiteral("ﾜﾝﾎﾟｲﾝﾄ"));
    title_ = new QLabel(QStringLiteral("インポートの方法..."), this);
    title_->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    title_->setFont(titleFont);
    for (int i = 0; i < 7; ++i) {
        lines_[i] = new QLabel(this);
        // Object names count from 1 and the array from 0, so lines_[0] is lblTipText1.
        lines_[i]->setObjectName(QStringLiteral("lblTipText%1").arg(i + 1));
    }
    ok_ = new QPushButton(QStringLiteral("Close"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    Relayout();
}

void TipsWindow::SetTitle(const QString& title)
{
    title_->setText(title);
    Relayout();
}

void TipsWindow::SetLine(int n, const QString& text)
{
    if (n < 1 || n > 7)
        return;
    lines_[n - 1]->setText(text);
    Relayout();
}

void TipsWindow::SetTips(const TipText& tips)
{
    title_->setText(tips.title);
    // Fills the labels directly rather than through SetLine(), which would lay the window out anew
    // for each line.
    for (int i = 0; i < 7; ++i)
        lines_[i]->setText(tips.lines[i]);
    Relayout();
}

void TipsWindow::ShowTips(QWidget* parent, const TipText& tips)
{
    // Lives on the stack: exec() returns when the window closes, and the window goes with this
    // call.
    TipsWindow window(parent);
    window.SetTips(tips);
    window.exec();
}

void TipsWindow::Relayout()
{
    // The lines stand at fixed twip positions; the window is as wide as the
    // longest line needs.
    const int left = Px(kLeftTwips);
    int width = title_->sizeHint().width();
    for (QLabel* line : lines_)
        width = std::max(width, line->sizeHint().width());
    // At least 360 pixels, so short texts give a window 16 + 360 + 16 = 392 wide.
    width = std::max(width, 360);
    // A line is never lower than its font (the bold title above all).
    const int lineHeight = std::max({Px(kLineHeightTwips), title_->sizeHint().height(),
                                     lines_[0]->sizeHint().height()});
    title_->setGeometry(left, Px(kTitleTopTwips), width, lineHeight);
    for (int i = 0; i < 7; ++i)
        lines_[i]->setGeometry(left, Px(TipLineTopTwips(i + 1)), width, lineHeight);
    const QSize button = ok_->sizeHint().expandedTo(QSize(96, 28));
    const int buttonTop = Px(TipLineTopTwips(7) + kLineHeightTwips) + 12;
    // The button's right edge is in line with that of the text.
    ok_->setGeometry(left + width - button.width(), buttonTop, button.width(), button.height());
    setFixedSize(left * 2 + width, buttonTop + button.height() + 12);
}

}  // namespace divez
