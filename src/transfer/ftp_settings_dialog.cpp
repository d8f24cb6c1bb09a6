/*
 * Edits the four FTP login values and hands them to a callback of the caller for storing. The
 * constructor fills the boxes from the stored values; OK collects the texts with Values and closes
 * the dialog only when the callback returns no error text, while Cancel closes it without calling
 * the callback. The help mark fills and shows a text box that is hidden until then, and the window
 * grows to hold it.
 */
#include "transfer/ftp_settings_dialog.h"

#include "ui/click_label.h"
#include "ui/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr int kTwipsPerPixel = 15;
int Px(int twips) { return twips / kTwipsPerPixel; }

const QString kPlaceholderAddress = u"ftp://*******.****.**"_s;

}  // namespace

QString FtpSettingsHelpText()
{
    // The URL entry is one string joined from three pieces, not three lines. The empty entry gives
    // the blank line below the title.
    const QStringList lines{
        u"FTPサーバーの設定について"_s,
        QString(),
        u"FTPアドレス：　ftp://　から始まるURLを設定します。"_s,
        u"ユーザー名：　ログインIDを設定します。（設定がない場合は空白）"_s,
        u"パスワード：　　ログインパスワードを設定します。（設定がない場合は空白）"_s,
        u"ディレクトリ：　サーバーのディレクトリを変更します。"_s,
        u"URL：　　 　　　"_s + u"ftp://*******.****.**/data/shift/"_s +
            u"　の場合、data/shift　を設定します。（ホームディレクトリの場合は空白）"_s,
    };
    QString text;
    for (const QString& l : lines)
        text += l + u"\r\n"_s;
    return text;
}

FtpSettingsDialog::FtpSettingsDialog(const FtpSettingsValues& stored, Store store, QWidget* parent)
    : QDialog(parent), store_(std::move(store))
{
    setObjectName(u"DialogInet"_s);
    setWindowTitle(u"FTPサーバーログインの設定"_s);

    // Shared set-up of the four boxes: object name, tool tip and one width, 5415 twips or 361
    // pixels, so that they line up.
    auto box = [this](const char* name, const QString& tip) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(tip);
        e->setFixedWidth(Px(5415));
        return e;
    };
    txtURL_ = box("txtURL", u"ftp://　から始まるURLを設定します"_s);
    txtURL_->setPlaceholderText(kPlaceholderAddress);
    txtUser_ = box("txtUser", u"ログインIDを設定します。（設定がない場合は空白）"_s);
    txtPass_ = box("txtPass", u"ログインパスワードを設定します。（設定がない場合は空白）"_s);
    txtPass_->setEchoMode(QLineEdit::Password);
    txtPass_->setStyleSheet(u"lineedit-password-character: 42;"_s);  // "*" for each character
    // Asks input methods to hide the text, keep it out of their stored words and offer no
    // predictions for it.
    txtPass_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    txtDir_ = box("txtDir", u"サーバーのディレクトリを変更します。"_s);

    auto* help = new ClickLabel(u"？"_s, this);
    help->setObjectName(u"Picture3"_s);
    help->setToolTip(u"ワンポイントアドバイス"_s);
    help->setCursor(Qt::PointingHandCursor);
    help->setStyleSheet(u"color: navy; font-weight: bold; border: 1px solid gray; padding: 2px 6px;"_s);
    // The member is a plain QLabel pointer; the local one keeps the ClickLabel type, which the
    // connection to its clicked signal needs.
    picture3_ = help;
    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName(u"Text1"_s);
    text1_->setReadOnly(true);
    text1_->setFixedSize(Px(6855), Px(2055));
    text1_->hide();
    ok_ = new QPushButton(u"OK"_s, this);
    ok_->setObjectName(u"OKButton"_s);
    cancel_ = new QPushButton(u"ｷｬﾝｾﾙ"_s, this);
    cancel_->setObjectName(u"CancelButton"_s);
    for (QPushButton* b : {ok_, cancel_})
        b->setFixedSize(Px(1215), Px(375) + 4);
    // Enter in one of the boxes presses OK and so stores the values.
    ok_->setDefault(true);

    auto* grid = new QGridLayout;
    // The order here is the order of the rows on screen. The letter after & becomes the label's
    // shortcut, and the buddy set in the loop sends the focus to the box beside it.
    const struct {
        const char* caption;
        QLineEdit* edit;
    } rows[] = {{"FTPアドレス(&S)", txtURL_}, {"ユーザー名(&U)", txtUser_}, {"パスワード(&P)", txtPass_},
                {"ディレクトリ(&L)", txtDir_}};
    int r = 0;
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromUtf8(row.caption), this);
        label->setBuddy(row.edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(row.edit, r, 1);
        ++r;
    }
    grid->addWidget(ok_, 0, 2);
    grid->addWidget(cancel_, 1, 2);
    auto* bottom = new QGridLayout;
    bottom->addWidget(help, 0, 0, Qt::AlignTop);
    bottom->addWidget(text1_, 0, 1);
    // Column 2 holds nothing and takes the spare width, which keeps the help mark and its text at
    // the left.
    bottom->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->addStretch(1);
    // Ties the window to the layout's size hint: the user cannot resize it, and it grows by itself
    // when ShowHelp shows the text box.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each call links one pair, so the calls run in chain order from the address to Cancel.
    setTabOrder(txtURL_, txtUser_);
    setTabOrder(txtUser_, txtPass_);
    setTabOrder(txtPass_, txtDir_);
    setTabOrder(txtDir_, ok_);
    setTabOrder(ok_, cancel_);

    txtURL_->setText(stored.url);
    txtUser_->setText(stored.user);
    txtPass_->setText(stored.password);
    txtDir_->setText(stored.dir);

    connect(ok_, &QPushButton::clicked, this, &FtpSettingsDialog::SaveAndClose);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &ClickLabel::clicked, this, &FtpSettingsDialog::ShowHelp);
}

FtpSettingsValues FtpSettingsDialog::Values() const
{
    // The braces fill FtpSettingsValues by position, so this order must match its fields. The
    // texts are passed on untrimmed.
    return {txtURL_->text(), txtUser_->text(), txtPass_->text(), txtDir_->text()};
}

void FtpSettingsDialog::SaveAndClose()
{
    // An empty std::function would throw when called, so without a store OK simply closes. With
    // one, an error text keeps the dialog open with everything typed still in place.
    if (store_) {
        const QString error = store_(Values());
        if (!error.isEmpty()) {
            Inform(this, error);
            return;
        }
    }
    accept();
}

// Only shows the help; a second click sets the same text again and does not hide it.
void FtpSettingsDialog::ShowHelp()
{
    text1_->setPlainText(FtpSettingsHelpText());
    text1_->show();
}

}  // namespace divez
