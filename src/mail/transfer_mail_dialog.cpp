/*
 * Mails exported files to one address: the window holds address, name, subject, attachments and
 * body, and one run sends the mail and logs it. The constructor fills the window from the
 * settings, the first show composes the body, and done writes the settings back. The body is built
 * from the name box, the summary handed in and the account's heading and signature, so the
 * handlers for these parts lead back to ComposeTransferBody. The address and name handlers feed
 * recent_, while the account dialog edits account_ in place. SendTransferMail checks the fields in
 * turn before anything is sent.
 */
#include "mail/transfer_mail_dialog.h"

#include "mail/body_text_file.h"
#include "mail/mail_account_dialog.h"
#include "mail/mail_sending.h"
#include "core/mail/mail_fields.h"
#include "core/mail/mime_message.h"
#include "core/mail/sent_mail_log.h"
#include "ui/focus_leaving.h"
#include "ui/messages.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace divez {
namespace {

// Runs an action when a box loses the focus or is double-clicked.
class BoxEvents : public QObject {
public:
    // The parent is the watched box itself, so Qt deletes the filter together with the box and no
    // member has to hold it.
    BoxEvents(QObject* parent, QEvent::Type type, std::function<void()> action)
        : QObject(parent), type_(type), action_(std::move(action))
    {
    }
    // The action runs before the box handles the event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A box going with its window reports a last FocusOut when the
        // window's own members are gone: that is no leaving.
        if (event->type() == type_ &&
            (type_ != QEvent::FocusOut || FocusMovedOn(static_cast<QFocusEvent*>(event))))
            action_();
        // The base filter returns false, so the box still gets the event and handles the focus
        // change or double click as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> action_;
};

}  // namespace

// Builds the widgets first, then loads the settings into them, and connects the signals last, so
// that filling the boxes does not set off the handlers. The body stays empty here; showEvent
// composes it.
TransferMailDialog::TransferMailDialog(const ScreenContext& context, const TransferMailRequest& request, QWidget* parent)
    : QDialog(parent), context_(context), summary_(request.summary), logPath_(SentMailLogPath())
{
    setObjectName(QStringLiteral("DialogExportMail"));
    setWindowTitle(QStringLiteral("データ転送"));
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbToolBar"));
    auto* fileMenu = new QMenu(this);
    QAction* file = toolbar->addAction(QStringLiteral("ファイル　　　　　"));
    file->setMenu(fileMenu);
    // Shared by the toolbar button and its menu entry. When no text comes back, subject and body
    // stay as they are. A loaded text clears composeOnReturn_, so that a later account change
    // swaps only heading and signature instead of rebuilding the body.
    const auto openBody = [this] {
        if (const std::optional<BodyText> text = OpenBodyTextFile(this, context_.session ? context_.session->ExportFolder : QString())) {
            subject_->setText(text->subject);
            body_->setPlainText(ToBoxText(text->body));
            composeOnReturn_ = false;
        }
    };
    connect(file, &QAction::triggered, this, openBody);
    fileMenu->addAction(QStringLiteral("本文テキストファイルを開く(&O)"), this, openBody);
    // A body saved to a file counts as the user's own text, just as an opened one does, but only
    // when the save succeeded.
    fileMenu->addAction(QStringLiteral("名前を付けて本文の保存(&A)"), this, [this] {
        if (SaveBodyTextFile(this, context_.session ? context_.session->ExportFolder : QString(),
                             {subject_->text(), body_->toPlainText()}))
            composeOnReturn_ = false;
    });
    fileMenu->addSeparator();
    fileMenu->addAction(QStringLiteral("送信済みログファイルを開く(&L)"), this, [this] { ShowSentMailLog(this); });
    // With this mode a click on the button opens a body file directly, and the arrow beside it
    // shows the menu.
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(file)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    QAction* sendAction = toolbar->addAction(QStringLiteral("送　信　　　　　"), this, &TransferMailDialog::SendTransferMail);
    sendAction->setToolTip(QStringLiteral("メール送信を開始"));
    // The picker is given the present list and its answer replaces the whole field; without an
    // answer the list stays.
    QAction* attach = toolbar->addAction(QStringLiteral("添付ファイル　　"), this, [this] {
        if (const std::optional<QString> list = PickAttachmentFiles(
                this, context_.session ? context_.session->ExportFolder : QString(), files_->text()))
            files_->setText(*list);
    });
    attach->setToolTip(QStringLiteral("メールに添付するファイルを選択"));
    QAction* account = toolbar->addAction(QStringLiteral("送信ｱｶｳﾝﾄ　　"), this, &TransferMailDialog::OpenAccountDialog);
    account->setToolTip(QStringLiteral("メール送信に必要なサーバー情報などを設定"));
    layout->addWidget(toolbar);

    auto* form = new QFormLayout;
    addressList_ = new QComboBox(this);
    addressList_->setObjectName(QStringLiteral("cmbAddress"));
    addressList_->setEditable(true);
    // Enter in the edit line must not add an entry by itself: the list mirrors recent_ and is
    // filled by RefillAddressList.
    addressList_->setInsertPolicy(QComboBox::NoInsert);
    addressList_->lineEdit()->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhEmailCharactersOnly);
    form->addRow(QStringLiteral("ﾒｰﾙｱﾄﾞﾚｽ(&F)"), addressList_);
    name_ = new QPlainTextEdit(this);
    name_->setObjectName(QStringLiteral("txtName"));
    name_->setFixedHeight(48);
    form->addRow(QStringLiteral("宛名(&N)"), name_);
    auto* checks = new QHBoxLayout;
    withName_ = new QCheckBox(QStringLiteral("本文に宛名を記載(&N)"), this);
    withName_->setObjectName(QStringLiteral("Check1"));
    noHonorific_ = new QCheckBox(QStringLiteral("敬称略(&M)"), this);
    noHonorific_->setObjectName(QStringLiteral("Check2"));
    checks->addWidget(withName_);
    checks->addWidget(noHonorific_);
    checks->addStretch();
    form->addRow(checks);
    subject_ = new QLineEdit(request.subject, this);
    subject_->setObjectName(QStringLiteral("txtSubject"));
    form->addRow(QStringLiteral("件名(&S)"), subject_);
    files_ = new QLineEdit(JoinAttachmentList(request.attachments), this);
    files_->setObjectName(QStringLiteral("txtFile"));
    // The field is parsed by SplitAttachmentList when sending, so it is not typed into; it changes
    // through the picker or is emptied by a double click.
    files_->setReadOnly(true);
    files_->setToolTip(QStringLiteral("ダブルクリックで添付ファイルをすべて削除します。"));
    form->addRow(QStringLiteral("添付ﾌｧｲﾙ(&A)"), files_);
    layout->addLayout(form);
    body_ = new QPlainTextEdit(this);
    body_->setObjectName(QStringLiteral("txtBody"));
    auto* bodyLabel = new QLabel(QStringLiteral("本文(&B)"), this);
    bodyLabel->setBuddy(body_);
    layout->addWidget(bodyLabel);
    layout->addWidget(body_, 1);
    auto* bottom = new QHBoxLayout;
    accountLine_ = new QLabel(this);
    accountLine_->setObjectName(QStringLiteral("lblAccount"));
    send_ = new QPushButton(QStringLiteral("送信(&S)"), this);
    send_->setObjectName(QStringLiteral("Command1"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    bottom->addWidget(accountLine_, 1);
    bottom->addWidget(send_);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(720, 600);

    // Load.
    const SettingsStore settings;
    withName_->setChecked(settings.Read(keys::checkATTN1) == CheckBox::Ticked);
    noHonorific_->setChecked(settings.Read(keys::checkATTN2) == CheckBox::Ticked);
    // Settings slots 1 to 5 map to array places 0 to 4, so slot 3 lands in address[2]. Slot 0 of
    // txtAddress is not part of the list: it holds the address last in use.
    for (int slot = 1; slot <= 5; ++slot) {
        recent_.address[size_t(slot - 1)] = settings.Read(keys::txtAddress[slot]);
        recent_.name[size_t(slot - 1)] = settings.Read(keys::txtName[slot]);
    }
    // Must be read before RefillAddressList, which puts address_ into the edit line, and before
    // the name is looked up by it.
    address_ = settings.Read(keys::txtAddress[0]);
    RefillAddressList();
    name_->setPlainText(recent_.NameOf(address_));
    const SecretBox box;
    // An unreadable password does not stop the window from opening; the error becomes the tooltip
    // of the account line.
    const MailLoadResult loaded = LoadMailAccountAt(settings, box, settings.Read(keys::Account2), &account_);
    if (!loaded.passwordReadable)
        accountLine_->setToolTip(loaded.error);
    // A server text starting with these asterisks counts as an account not set up yet. The
    // question about it waits for the first show.
    accountQuestionPending_ = account_.account.server.startsWith(QStringLiteral("****"));

    connect(send_, &QPushButton::clicked, this, &TransferMailDialog::SendTransferMail);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The signal is clicked, not toggled, so only the user's own click recomposes the body, not a
    // setChecked from code.
    connect(withName_, &QCheckBox::clicked, this, &TransferMailDialog::ComposeTransferBody);
    connect(noHonorific_, &QCheckBox::clicked, this, &TransferMailDialog::ComposeTransferBody);
    connect(addressList_, &QComboBox::textActivated, this, &TransferMailDialog::ChooseListedAddress);
    // Fires on Enter and when the edit line loses the focus, so an address is remembered once it
    // is complete and not at each keystroke.
    connect(addressList_->lineEdit(), &QLineEdit::editingFinished, this, &TransferMailDialog::RememberRecentAddress);
    // QPlainTextEdit has no editingFinished signal, so leaving the name box is caught by an event
    // filter. The line edit below needs one too, as it has no double-click signal.
    name_->installEventFilter(new BoxEvents(name_, QEvent::FocusOut, [this] { LeaveNameBox(); }));
    files_->installEventFilter(new BoxEvents(files_, QEvent::MouseButtonDblClick, [this] {
        if (!files_->text().isEmpty() && AskYesNo(this, QStringLiteral("添付ファイルを削除します。よろしいですか？"),
                                                          QStringLiteral("Question"), QMessageBox::No))
            files_->clear();
    }));
    // A successful run switches the send button off so that the same mail does not go out twice by
    // a second press. A change to address, body, attachments or subject makes it a new mail and
    // switches it on again.
    const auto enableSend = [this] { send_->setEnabled(true); };
    connect(addressList_, &QComboBox::editTextChanged, this, enableSend);
    connect(body_, &QPlainTextEdit::textChanged, this, enableSend);
    connect(files_, &QLineEdit::textChanged, this, enableSend);
    connect(subject_, &QLineEdit::textChanged, this, [this] {
        send_->setEnabled(true);
        // A position above 0 means that a line break was found. The text is selected so that the
        // next keystroke replaces it; SendTransferMail tests again and refuses to send.
        if (const int position = LineBreakPosition(subject_->text()); position > 0) {
            Inform(this, SubjectLineBreakMessage(position));
            subject_->selectAll();
        }
    });
}

// Callers set address_ first: clearing the combo box also empties its edit line, and address_ is
// what gets written back. The signals are blocked because editTextChanged would otherwise switch
// the send button on again.
void TransferMailDialog::RefillAddressList()
{
    const QSignalBlocker block(addressList_);
    addressList_->clear();
    addressList_->addItems(recent_.Listed());
    addressList_->setEditText(address_);
}

void TransferMailDialog::UpdateAccountLine()
{
    accountLine_->setText(MailAccountCaption(account_.index) + QStringLiteral("Server/") + account_.account.server);
}

// The account line is refreshed at every show, while the account question and the first body
// belong to the first show only.
void TransferMailDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdateAccountLine();
    if (!firstActivation_)
        return;
    firstActivation_ = false;
    if (accountQuestionPending_) {
        accountQuestionPending_ = false;
        // Yes opens the account dialog; No and Cancel both carry on with the account as it is.
        if (ShowMessage(this, {QMessageBox::Information, QStringLiteral("環境設定"),
                               QStringLiteral("メール送信　アカウントが設定されていません。登録を行いますか？"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes}) ==
            QMessageBox::Yes)
            OpenAccountDialog();
    }
    // Composed only after the question, because the account dialog may just have changed the
    // heading and signature that go into the body.
    ComposeTransferBody();
}

// Writes the whole body box anew from its parts. The name passes through FromBoxText on its way
// out of the box, and the result through ToBoxText on its way in.
void TransferMailDialog::ComposeTransferBody()
{
    // The divez:: prefix is needed: without it the name would find this member, which hides the
    // free function of the same name.
    body_->setPlainText(ToBoxText(divez::ComposeTransferBody(withName_->isChecked(), noHonorific_->isChecked(),
                                                             FromBoxText(name_->toPlainText()),
                                                             account_.account.bodyHeader, summary_,
                                                             account_.account.signature)));
}

// The name box has to be filled before composing, since the body takes the name from that box and
// not from recent_.
void TransferMailDialog::ChooseListedAddress(const QString& address)
{
    address_ = address;
    name_->setPlainText(recent_.NameOf(address));
    ComposeTransferBody();
}

// address_ is updated in any case. When Remember returns false, list and body are left alone;
// otherwise the list is refilled, which also puts the trimmed address into the edit line.
void TransferMailDialog::RememberRecentAddress()
{
    address_ = addressList_->currentText().trimmed();
    if (!recent_.Remember(address_, name_->toPlainText()))
        return;
    RefillAddressList();
    ComposeTransferBody();
}

// Files the name under the address now in the edit line, then recomposes, as the name may stand in
// the body.
void TransferMailDialog::LeaveNameBox()
{
    recent_.Rename(addressList_->currentText().trimmed(), name_->toPlainText());
    ComposeTransferBody();
}

void TransferMailDialog::OpenAccountDialog()
{
    // The dialog works on account_ through a pointer, so the old heading and signature must be
    // copied first. Without the copy there would be nothing to compare with and nothing to search
    // for in the body.
    const MailAccount before = account_.account;
    MailAccountDialog dialog(&account_, this);
    dialog.exec();
    UpdateAccountLine();
    // The body carries the account's heading and signature: another account
    // (or the same one edited) must not leave the old ones in the text.
    if (before.bodyHeader == account_.account.bodyHeader && before.signature == account_.account.signature)
        return;
    if (composeOnReturn_) {
        ComposeTransferBody();
        return;
    }
    // A body from a text file is the user's own: only the old heading and
    // signature are swapped where they stand in it.
    QString text = FromBoxText(body_->toPlainText());
    // The heading opens the body and the signature ends it.
    const auto swap = [&text](const QString& from, const QString& to, bool last) {
        // An empty search text matches at once (indexOf gives 0), so the new text would be
        // inserted where no old one stood.
        if (from.isEmpty())
            return;
        // The direction matters when both parts read alike: in "A x A" the heading is found at 0
        // and the signature at 4. A part that the user has removed gives -1 and is not put back.
        if (const int at = last ? text.lastIndexOf(from) : text.indexOf(from); at >= 0)
            text.replace(at, from.size(), to);
    };
    swap(before.bodyHeader, account_.account.bodyHeader, false);
    swap(before.signature, account_.account.signature, true);
    body_->setPlainText(ToBoxText(text));
}

// The first check that fails shows its message and ends the attempt, so the user has to press send
// again. That also holds after the account dialog was opened from here.
void TransferMailDialog::SendTransferMail()
{
    // Read straight from the edit line, since sending from the toolbar need not take the focus
    // from it, and editingFinished may not have fired yet.
    address_ = addressList_->currentText().trimmed();
    if (IsMailAccountUnset(account_.account)) {
        Inform(this, QStringLiteral("メールサーバー情報に誤りがあります。"));
        OpenAccountDialog();
        return;
    }
    if (name_->toPlainText().isEmpty()) {
        Inform(this, QStringLiteral("送信する宛先が入力されていません。"));
        name_->setFocus();
        return;
    }
    // An empty or malformed address is refused here, never sent as "<>".
    if (const QString why = AddressRefusal(QStringLiteral("メールアドレス"), address_); !why.isEmpty()) {
        Inform(this, why);
        addressList_->setFocus();
        return;
    }
    if (subject_->text().isEmpty()) {
        Inform(this, QStringLiteral("件名が入力されていません。"));
        subject_->setFocus();
        return;
    }
    if (body_->toPlainText().isEmpty()) {
        Inform(this, QStringLiteral("本文が力されていません。"));
        body_->setFocus();
        return;
    }
    if (const int position = LineBreakPosition(subject_->text()); position > 0) {
        Inform(this, SubjectLineBreakMessage(position));
        subject_->selectAll();
        return;
    }
    // The refusal text is empty when the subject can stand in a mail header; otherwise it is the
    // message to show.
    if (const QString why = HeaderTextRefusal(QStringLiteral("件名"), subject_->text()); !why.isEmpty()) {
        Inform(this, why);
        return;
    }
    // The name box may hold several lines, but the mail carries one as its name: "A\nB" gives "A".
    const QString firstLine = name_->toPlainText().section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    MailRunSetup setup;
    setup.account = account_.account;
    setup.logSubject = subject_->text();
    setup.attachments = SplitAttachmentList(files_->text());
    setup.logPath = logPath_;
    OutgoingMail mail;
    mail.name = firstLine;
    mail.secondName = firstLine;
    mail.address = address_;
    mail.subject = subject_->text();
    // The body leaves the box through FromBoxText and always ends with a line break of its own.
    mail.body = FromBoxText(body_->toPlainText()) + QStringLiteral("\r\n");
    const MailRunReport report = RunMailingWithProgress(this, setup, {mail});
    // The log is shown after a completed run and also when only logging failed. After other ends
    // the window stays as it was, ready for another try.
    if (report.end == MailRunEnd::Completed || report.end == MailRunEnd::LogFailed) {
        // Off only when the run completed and sent something: Completed with sent 1 gives false,
        // while Completed with sent 0 or LogFailed gives true.
        send_->setEnabled(report.end != MailRunEnd::Completed || report.sent == 0);
        ShowSentMailLog(this);
    }
}

// QDialog leads accept, reject and the window's close button through done, so the settings are
// saved however the window is closed. A failed write does not hold up the closing.
void TransferMailDialog::done(int result)
{
    SettingsStore settings;
    (void)settings.Write(keys::checkATTN1, withName_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    (void)settings.Write(keys::checkATTN2, noHonorific_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    (void)settings.Write(keys::Account2, account_.index);
    (void)settings.Write(keys::txtAddress[0], addressList_->currentText().trimmed());
    // Same mapping as in the constructor: slot 1 takes place 0, and slot 0 above keeps the current
    // address.
    for (int slot = 1; slot <= 5; ++slot) {
        (void)settings.Write(keys::txtAddress[slot], recent_.address[size_t(slot - 1)]);
        (void)settings.Write(keys::txtName[slot], recent_.name[size_t(slot - 1)]);
    }
    QDialog::done(result);
}

}  // namespace divez
