/*
 * Lets the user pick one text file from an FTP directory and leaves a local copy of it for the
 * caller. The first show queues ListFiles, which fills the list; the list's current text goes
 * through ChooseName into a read-only box, and Download reads that box, not the list. Listing and
 * downloading share one FtpTransfer and one busy flag, so a command asked for while another runs
 * returns at once. State reports of the transfer go to a log panel that shares the list's place in
 * the window.
 */
#include "transfer/ftp_file_picker.h"

#include "core/transfer/ftp_transfer.h"
#include "ui/click_label.h"
#include "ui/messages.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Layout sizes are given in twips: 1440 to the inch at 96 dpi makes 15 to a pixel, so 8625 becomes
// 575.
constexpr int kTwipsPerPixel = 15;
int Px(int twips) { return twips / kTwipsPerPixel; }

const QString kMsgDownloadFailed = u"ダウンロードに失敗しました。FTP通信ログをご確認ください。"_s;

// Keeps the hourglass up and the picker marked busy while a command runs,
// whatever way it ends.
struct BusyCursor {
    // Holds the picker's own flag by reference, so the destructor clears that one. Qt stacks
    // override cursors, so the single set here needs exactly the single restore there.
    explicit BusyCursor(bool& busy) : busy_(busy)
    {
        busy_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        QApplication::restoreOverrideCursor();
        busy_ = false;
    }
    bool& busy_;
};

}  // namespace

// The dot is not looked at: "a.txt" and "atxt" both pass, while "a.Txt" does not.
bool IsOfferedImportName(const QString& name)
{
    const QString last = name.right(3);
    return name.size() >= 3 && (last == u"txt"_s || last == u"TXT"_s);
}

FtpFilePicker::FtpFilePicker(const FtpSettings& settings, QWidget* parent)
    : QDialog(parent), transfer_(std::make_unique<FtpTransfer>(settings))
{
    setObjectName(u"DialogInportSub"_s);
    setWindowTitle(u"ファイルを選択"_s);
    transfer_->SetTimeoutSeconds(60);

    auto* label1 = new QLabel(u"FTPサイト："_s, this);
    label1->setObjectName(u"Label1"_s);
    text1_ = new QLineEdit(transfer_->SiteAddress(), this);
    text1_->setObjectName(u"Text1"_s);
    text1_->setReadOnly(true);
    auto* label2 = new QLabel(u"ファイルを選択(&C)"_s, this);
    label2->setObjectName(u"Label2"_s);
    list1_ = new QListWidget(this);
    list1_->setObjectName(u"List1"_s);
    label2->setBuddy(list1_);
    auto* label3 = new QLabel(u"ファイル名："_s, this);
    label3->setObjectName(u"Label3"_s);
    text3_ = new QLineEdit(this);
    text3_->setObjectName(u"Text3"_s);
    text3_->setReadOnly(true);
    ok_ = new QPushButton(u"選択(&O)"_s, this);
    ok_->setObjectName(u"OKButton"_s);
    cancel_ = new QPushButton(u"ｷｬﾝｾﾙ"_s, this);
    cancel_->setObjectName(u"CancelButton"_s);
    // Push buttons in a QDialog are auto-default unless told otherwise, which lets Enter press
    // them. With it off, Enter in the list neither starts a download nor cancels.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    label8_ = new ClickLabel(u"通信ログを表示　　"_s, this);
    label8_->setObjectName(u"Label8"_s);
    label8_->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    label8_->setCursor(Qt::PointingHandCursor);

    frame1_ = new QFrame(this);
    frame1_->setObjectName(u"Frame1"_s);
    frame1_->setFrameShape(QFrame::StyledPanel);
    auto* frameTitle = new QLabel(u"通信ログ"_s, frame1_);
    auto* command5 = new QPushButton(u"×"_s, frame1_);
    command5->setObjectName(u"Command5"_s);
    command5->setFixedWidth(28);
    QFont bold = command5->font();
    bold.setBold(true);
    command5->setFont(bold);
    txtdata_ = new QPlainTextEdit(u"通信状態\n"_s, frame1_);
    txtdata_->setObjectName(u"txtdata"_s);
    txtdata_->setReadOnly(true);
    auto* frameLayout = new QGridLayout(frame1_);
    frameLayout->addWidget(frameTitle, 0, 0);
    frameLayout->addWidget(command5, 0, 1, Qt::AlignRight);
    frameLayout->addWidget(txtdata_, 1, 0, 1, 2);
    frame1_->hide();

    auto* grid = new QGridLayout;
    grid->addWidget(label1, 0, 0);
    grid->addWidget(text1_, 0, 1);
    grid->addWidget(label2, 1, 0, Qt::AlignTop);
    grid->addWidget(list1_, 1, 1);
    // The log panel goes into the same grid cell as the list. One of the two is hidden at a time,
    // so opening the log swaps them instead of adding a row.
    grid->addWidget(frame1_, 1, 1);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(text3_, 2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 3, 1);
    grid->addWidget(label8_, 3, 1, Qt::AlignRight);
    setLayout(grid);
    resize(Px(8625), Px(4710));
    list1_->setMinimumHeight(Px(2655));

    connect(list1_, &QListWidget::currentTextChanged, this, &FtpFilePicker::ChooseName);
    // The clicked item itself is not needed: the press has already made it current, so ChooseName
    // has filled the name box before Download reads it.
    connect(list1_, &QListWidget::itemDoubleClicked, this, [this] { Download(); });
    connect(ok_, &QPushButton::clicked, this, &FtpFilePicker::Download);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(label8_, &ClickLabel::clicked, this, &FtpFilePicker::ToggleLog);
    connect(command5, &QPushButton::clicked, this, [this] {
        frame1_->hide();
        list1_->show();
        label8_->setText(u"通信ログを表示　　"_s);
    });

    // The log shows the states and the listings; libcurl's own trace (which
    // carries the login) never reaches it.
    transfer_->SetStateHandler([this](int state, const QString& response) {
        // A completed command puts its response on lines of its own below the state text, as a
        // listing has many. An error's response follows in brackets on the same line, and for
        // other states it is left out.
        if (state == kFtpCompleted) {
            Append(FtpStateText(state) + u"\n"_s + response);
            return;
        }
        Append(FtpStateText(state) + (state == kFtpError && !response.isEmpty() ? u"（"_s + response + u"）"_s : QString()));
    });
}

// Defined here because the header only declares FtpTransfer, and unique_ptr needs the complete
// type to delete it.
FtpFilePicker::~FtpFilePicker() = default;

void FtpFilePicker::SetTimeoutSeconds(int seconds)
{
    transfer_->SetTimeoutSeconds(seconds);
}

void FtpFilePicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag keeps a later show from listing again, also when ListFiles was called before the
    // first one. The zero timer lets this event finish first, so the transfer does not run inside
    // the show.
    if (!listed_) {
        listed_ = true;
        QTimer::singleShot(0, this, &FtpFilePicker::ListFiles);
    }
}

void FtpFilePicker::Append(const QString& text)
{
    QString t = text;
    if (!t.endsWith(u'\n'))
        t += u'\n';
    // insertPlainText writes at the cursor and replaces a selection, so without this move a click
    // in the log would send new text into the middle of it.
    txtdata_->moveCursor(QTextCursor::End);
    txtdata_->insertPlainText(t);
}

QString FtpFilePicker::LogText() const
{
    return txtdata_->toPlainText();
}

QStringList FtpFilePicker::OfferedNames() const
{
    QStringList names;
    for (int i = 0; i < list1_->count(); ++i)
        names << list1_->item(i)->text();
    return names;
}

void FtpFilePicker::Failed(const QString& reason)
{
    Inform(this, reason.isEmpty() ? kMsgDownloadFailed : kMsgDownloadFailed + u"\n\n"_s + reason);
}

void FtpFilePicker::ListFiles()
{
    // Also covers a second request that comes in while the first is still inside the transfer.
    if (busy_)
        return;
    listed_ = true;
    Result<QStringList> names;
    {
        // The inner block ends the hourglass and the busy flag before a message can open, so the
        // user does not answer it under a wait cursor.
        BusyCursor busy(busy_);
        names = transfer_->Names();
    }
    // Set ahead of the result check, so Listed() is already true while a failure message stands
    // open.
    listDone_ = true;
    if (!names) {
        Failed(names.error);
        return;
    }
    list1_->clear();
    for (const QString& name : *names) {
        if (IsOfferedImportName(name))
            list1_->addItem(name);
    }
}

void FtpFilePicker::ChooseName(const QString& name)
{
    text3_->setText(name);
}

void FtpFilePicker::Download()
{
    if (busy_)
        return;
    const QString name = text3_->text();
    if (name.isEmpty()) {
        Inform(this, u"ファイル名が選択されていません。"_s);
        return;
    }
    // Only the name's last part names the local copy, and only inside the
    // private work folder.
    QString plain = name;
    // The later of the two separators counts: in "data/a\b.txt" they stand at 4 and 6, so "b.txt"
    // remains. Without a separator both searches give -1 and the name stays whole.
    const qsizetype cut = std::max(plain.lastIndexOf(u'/'), plain.lastIndexOf(u'\\'));
    if (cut >= 0)
        plain = plain.mid(cut + 1);
    const Result<QString> local = WorkFilePath(plain);
    if (!local) {
        Failed(local.error);
        return;
    }
    Result<> fetched;
    {
        BusyCursor busy(busy_);
        // The server is asked for the name as listed; the shortened form serves the local path
        // only.
        fetched = transfer_->Download(name, *local);
    }
    if (!fetched) {
        Failed(fetched.error);
        return;
    }
    // Set only after a successful fetch, so LocalPath() stays empty after a failure or a cancel.
    localPath_ = *local;
    transfer_->Close();
    accept();
}

void FtpFilePicker::ToggleLog()
{
    // isHidden() tells whether the panel itself was hidden, so the toggle also works before the
    // dialog is on screen, when isVisible() would be false either way.
    if (!frame1_->isHidden()) {
        frame1_->hide();
        list1_->show();
        label8_->setText(u"通信ログを表示　　"_s);
    } else {
        frame1_->show();
        frame1_->raise();
        list1_->hide();
        label8_->setText(u"通信ログを閉じる　"_s);
    }
}

}  // namespace divez
