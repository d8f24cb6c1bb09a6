/*
 * Shows an FTP log on a screen and holds the steps that export screens share for uploading and
 * mailing. For an upload, BeginExportUpload asks the user and supplies a work folder, the screen
 * writes its files there, and RunExportUpload sends them while a state handler feeds the log.
 * HandOffExportMail runs the screen's own save and opens the mail screen with the resulting
 * summary.
 */
#include "transfer/transfer_log.h"

#include "core/transfer/export_files.h"
#include "core/transfer/ftp_settings.h"
#include "core/transfer/ftp_transfer.h"
#include "ui/click_label.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

ClickLabel* LinkLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new ClickLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    label->setCursor(Qt::PointingHandCursor);
    label->hide();
    return label;
}

}  // namespace

// The three labels are children of the screen, not of the log, so they can show while the log is
// hidden. The filled background covers whatever lies beneath the open log.
TransferLog::TransferLog(QWidget* screen) : QGroupBox(u"通信ログ"_s, screen)
{
    setObjectName(u"Frame1"_s);
    setAutoFillBackground(true);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(u"txtdata"_s);
    text_->setReadOnly(true);
    text_->setPlainText(u"通信状態\n"_s);
    text_->setStyleSheet(u"color: #404040;"_s);
    close_ = new QPushButton(u"×"_s, this);
    close_->setObjectName(u"Command5"_s);
    QFont bold = close_->font();
    bold.setBold(true);
    close_->setFont(bold);
    close_->setFixedSize(24, 22);
    connect(close_, &QPushButton::clicked, this, [this] { SetOpen(false); });
    label8_ = LinkLabel(screen, u"Label8"_s, u"通信ログを表示　　"_s);
    label9_ = LinkLabel(screen, u"Label9"_s, u"FTPサイトを表示　"_s);
    label10_ = new ClickLabel(u"アップロードを完了しました"_s, screen);
    label10_->setObjectName(u"Label10"_s);
    label10_->hide();
    connect(label8_, &ClickLabel::clicked, this, [this] { SetOpen(!IsOpen()); });
    connect(label9_, &ClickLabel::clicked, this, [this] {
        // Only an ftp or ftps address, and never a login, goes to the browser.
        const QUrl url(siteAddress_);
        if (url.isValid() && (url.scheme() == u"ftp"_s || url.scheme() == u"ftps"_s))
            QDesktopServices::openUrl(url.adjusted(QUrl::RemoveUserInfo));
    });
    hide();
}

QWidget* TransferLog::doneLabel() const { return label10_; }

void TransferLog::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // The children are placed by hand: at 489 by 297 pixels the button sits at x 459 and the text
    // takes 477 by 265 below it.
    close_->move(width() - close_->width() - 6, 2);
    text_->setGeometry(6, 26, width() - 12, height() - 32);
}

void TransferLog::Clear() { text_->clear(); }

// States without a text are dropped. The response is added for completion and error only, with
// CRLF turned into LF and a final line end supplied if missing, so the next entry starts on its
// own line.
void TransferLog::AppendState(int state, const QString& response)
{
    const QString text = FtpStateText(state);
    if (text.isEmpty())
        return;
    QString add = text + u"\n"_s;
    if (state == kFtpCompleted || state == kFtpError)
        add += response.isEmpty() ? QString() : QString(response).replace(u"\r\n"_s, u"\n"_s) + (response.endsWith(u'\n') ? QString() : u"\n"_s);
    // Text goes in at the cursor, which a click in the read-only box can move, so it is sent to
    // the end first.
    text_->moveCursor(QTextCursor::End);
    text_->insertPlainText(add);
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
}

QString TransferLog::Text() const { return text_->toPlainText(); }

void TransferLog::SetOpen(bool open)
{
    setVisible(open);
    // The log can overlap other widgets of the screen, so it comes to the front; onToggled then
    // lets the screen make room.
    if (open)
        raise();
    label8_->setText(open ? u"通信ログを閉じる　"_s : u"通信ログを表示　　"_s);
    if (onToggled)
        onToggled(open);
}

// Deletes each item's local file once it is sent, so callers must pass working copies. In the
// result, openedSettings can be true though nothing was sent, and connected is set before the
// transfer begins, so it does not prove that the server answered.
UploadRun RunExportUpload(QWidget* screen, ScreenOpener* opener, TransferLog& log, const QList<UploadItem>& items)
{
    UploadRun run;
    log.Clear();
    SettingsStore store;
    const SecretBox box;
    FtpSettingsRead read = LoadFtpSettings(store, box);
    if (FtpAddressNotSet(read.settings.url) && opener) {
        opener->Open(u"DialogInet"_s, ScreenRequest{}, screen);
        run.openedSettings = true;
        // The user may have entered an address meanwhile, so the settings are read again through a
        // new store before the check below.
        SettingsStore again;
        read = LoadFtpSettings(again, box);
    }
    if (FtpAddressNotSet(read.settings.url)) {
        Inform(screen, u"FTPアップロードの設定に誤りがあります。"_s);
        return run;
    }
    FtpTransfer transfer(read.settings);
    log.SetSiteAddress(transfer.SiteAddress());
    // The upload runs inside this call. Handling events keeps the log painting, and leaving out
    // user input stops a click from starting another upload meanwhile.
    transfer.SetStateHandler([&log](int state, const QString& response) {
        log.AppendState(state, response);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    run.connected = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is lifted for the question and put back after it, so the restore that
    // follows the upload still has one to remove. No is the default answer.
    const Result<UploadOutcome> done = UploadExportFiles(transfer, items, [screen](const QString& name) {
        QApplication::restoreOverrideCursor();
        const bool yes = ShowMessage(screen, MessageRequest{QMessageBox::Warning, u"Caution"_s,
                                                            u"ＦＴＰサイトに「 "_s + name + u" 」が存在します。上書きしますか？"_s,
                                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) ==
                         QMessageBox::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    });
    QApplication::restoreOverrideCursor();
    log.toggleLabel()->show();
    log.siteLabel()->show();
    if (!done) {
        log.doneLabel()->hide();
        Inform(screen, u"アップロードに失敗しました。FTP通信ログをご確認ください。\n"_s + done.error);
        return run;
    }
    run.ok = true;
    run.outcome = *done;
    // Files that were declined or not sent stay in the folder.
    for (const UploadItem& item : items) {
        if (done->sent.contains(item.remoteName))
            QFile::remove(item.localPath);
    }
    // ok is true even if every file was declined, so the done label goes by what was sent.
    log.doneLabel()->setVisible(!done->sent.isEmpty());
    // The server would not list its folder, so no file there could be asked
    // about before one of the same name was replaced.
    if (!done->listingRefusal.isEmpty() && !done->sent.isEmpty())
        Inform(screen, done->listingRefusal +
                           u"\n一覧を読めなかったため、同じ名前のファイルがサーバーにあるかを確かめずに送信しました。"_s);
    return run;
}

bool AskUploadQuestion(QWidget* screen)
{
    // Asked with the information icon, as every upload screen always has.
    return ShowMessage(screen, MessageRequest{QMessageBox::Information, u"Information"_s,
                                              u"ＦＴＰサイトにデータファイルをアップロードします。よろしいですか？"_s,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes}) ==
           QMessageBox::Yes;
}

// An empty result means stop. A No leaves the labels of the last upload in place; they are hidden
// only after a Yes.
std::optional<QString> BeginExportUpload(QWidget* screen, TransferLog& log, const std::function<bool()>& noRows)
{
    if (!AskUploadQuestion(screen))
        return std::nullopt;
    for (QWidget* w : {static_cast<QWidget*>(log.toggleLabel()), static_cast<QWidget*>(log.siteLabel()),
                       log.doneLabel()})
        w->hide();
    // Nothing written, nothing to send: no connection is made.
    if (noRows())
        return std::nullopt;
    const Result<QString> folder = PrepareWorkFolder();
    if (!folder) {
        Caution(screen, folder.error);
        return std::nullopt;
    }
    return *folder;
}

void HandOffExportMail(QWidget* screen, ScreenOpener* opener, const QString& question,
                       const std::function<bool()>& save, const ExportSummary& summary)
{
    TransferMailRequest request;
    // save() runs only after a Yes, and summary is read after it, since save() may fill the object
    // it refers to. After a No or a failed save the mail screen still opens, with a default
    // request.
    if (AskYesNo(screen, question, u"Information"_s, QMessageBox::Yes) && save()) {
        // Only the files of this run go with the mail.
        request = TransferMailRequest{summary.subject, summary.files, summary.body};
    }
    if (opener)
        opener->Open(u"DialogExportMail"_s, request, screen);
}

}  // namespace divez
