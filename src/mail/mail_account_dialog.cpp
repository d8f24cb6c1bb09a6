/*
 * Edits one mail account through a form whose widgets are filled from, and written back to, a
 * CurrentMail that the dialog points to but does not own. ShowAccount copies that object into the
 * boxes, and ChooseAccount loads another account into it and refills them. StoreMailAccount goes
 * the other way: boxes, check, settings store, and last the shared object. The caller's object
 * must therefore be loaded before the dialog is built and stay alive as long as the dialog is
 * used.
 */
#include "mail/mail_account_dialog.h"

#include "core/mail/mail_rules.h"
#include "ui/messages.h"
#include "ui/tips_window.h"
#include "workplace/help_pages.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace divez {
namespace {

// The object name is read as Latin-1, so pass plain ASCII. The parent owns the returned box.
QLineEdit* Line(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

// `current` must not be null: ShowAccount reads through it before the constructor ends.
MailAccountDialog::MailAccountDialog(CurrentMail* current, QWidget* parent)
    : QDialog(parent), current_(current)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("メール送信　アカウント"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    accounts_ = new QComboBox(this);
    accounts_->setObjectName(QStringLiteral("Combo1"));
    // The rows follow the order of MailAccountNames, because ShowAccount uses the account's index
    // directly as the row number.
    accounts_->addItems(MailAccountNames());
    form->addRow(QStringLiteral("送信アカウント(&A)"), accounts_);
    server_ = Line(this, "Text1");
    form->addRow(QStringLiteral("送信メールサーバー　　　　（SMTP）(&T)"), server_);
    port_ = Line(this, "Text8");
    // This only steers an input method or on-screen keyboard. It does not reject letters, so the
    // text reaches CheckAccountInput as typed.
    port_->setInputMethodHints(Qt::ImhDigitsOnly);
    form->addRow(QStringLiteral("サブミッションポート番号(&O)"), port_);
    smtpAuth_ = new QCheckBox(QStringLiteral("SMTP－AUTH　認証が必要(&V)"), this);
    smtpAuth_->setObjectName(QStringLiteral("Check1"));
    popBeforeSmtp_ = new QCheckBox(QStringLiteral("POP Before SMTP　認証が必要(&W)"), this);
    popBeforeSmtp_->setObjectName(QStringLiteral("Check2"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(smtpAuth_);
    checks->addWidget(popBeforeSmtp_);
    form->addRow(checks);
    user_ = Line(this, "Text6");
    user_->setInputMethodHints(Qt::ImhPreferLatin);
    form->addRow(QStringLiteral("アカウント名(&C)"), user_);
    password_ = Line(this, "Text7");
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("ﾊﾟｽﾜｰﾄﾞ(&P)"), password_);
    fromName_ = Line(this, "Text5");
    form->addRow(QStringLiteral("送信者名(&N)"), fromName_);
    from_ = Line(this, "Text2");
    from_->setInputMethodHints(Qt::ImhPreferLatin);
    form->addRow(QStringLiteral("送信元メールアドレス(&M)"), from_);
    bodyHeader_ = new QPlainTextEdit(this);
    bodyHeader_->setObjectName(QStringLiteral("Text4"));
    bodyHeader_->setFixedHeight(60);
    form->addRow(QStringLiteral("本文見出し(&B)"), bodyHeader_);
    signature_ = new QPlainTextEdit(this);
    signature_->setObjectName(QStringLiteral("Text3"));
    signature_->setFixedHeight(80);
    form->addRow(QStringLiteral("署名(&S)"), signature_);
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("パスワードは暗号化通信(STARTTLS またはポート465のSSL/TLS)でのみ送信します。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    auto* tip = new QPushButton(QStringLiteral("？"), this);
    tip->setObjectName(QStringLiteral("Picture1"));
    tip->setToolTip(QStringLiteral("環境設定の方法..."));
    auto* update = new QPushButton(QStringLiteral("更新(&U)"), this);
    update->setObjectName(QStringLiteral("cmdApply"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Enter in a one-line box presses OK and so stores the account.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(help);
    buttons->addWidget(tip);
    buttons->addStretch();
    buttons->addWidget(update);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(560, 560);

    // A failed check or save leaves the dialog open with what was typed, so the user can correct
    // it.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (StoreMailAccount(false))
            accept();
    });
    // The result is dropped because this button keeps the dialog open either way; StoreMailAccount
    // has already shown any message.
    connect(update, &QPushButton::clicked, this, [this] { (void)StoreMailAccount(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tip, &QPushButton::clicked, this, &MailAccountDialog::ShowHelpTip);
    // The viewer lives on the stack and owns its layout and browser, so all of it goes when exec
    // returns. A missing page gives a short text instead of an empty browser.
    connect(help, &QPushButton::clicked, this, [this] {
        QDialog viewer(this);
        viewer.setWindowTitle(QStringLiteral("ヘルプ"));
        auto* v = new QVBoxLayout(&viewer);
        auto* browser = new QTextBrowser(&viewer);
        const QString page = HelpFilePath(ContentsHelpFile());
        if (QFile::exists(page))
            browser->setSource(QUrl::fromLocalFile(page));
        else
            browser->setPlainText(QStringLiteral("ヘルプファイルが見つかりません。"));
        v->addWidget(browser);
        viewer.resize(700, 500);
        viewer.exec();
    });
    // Fills the boxes from the account the caller loaded. The list's handler reacts to
    // textActivated, which comes only from the user, so the setCurrentIndex in ShowAccount does
    // not load the account again.
    ShowAccount();
    connect(accounts_, &QComboBox::textActivated, this, &MailAccountDialog::ChooseAccount);
}

// Overwrites every box, so edits that were not stored are lost when this runs.
void MailAccountDialog::ShowAccount()
{
    const MailAccount& a = current_->account;
    server_->setText(a.server);
    from_->setText(a.from);
    signature_->setPlainText(a.signature);
    bodyHeader_->setPlainText(a.bodyHeader);
    fromName_->setText(a.fromName);
    user_->setText(a.user);
    password_->setText(a.password);
    port_->setText(a.port);
    // Only the value 1 ticks a box; 0 or another number leaves it clear.
    smtpAuth_->setChecked(a.smtpAuth == 1);
    popBeforeSmtp_->setChecked(a.popBeforeSmtp == 1);
    const QStringList names = MailAccountNames();
    // An index outside the list leaves the selected row alone. With five names, 0 to 4 select a
    // row, while -1 and 5 do not.
    if (current_->index >= 0 && current_->index < names.size())
        accounts_->setCurrentIndex(current_->index);
}

void MailAccountDialog::ChooseAccount(const QString& name)
{
    const qsizetype index = MailAccountNames().indexOf(name);
    if (index < 0) {
        current_->index = 0;
    } else {
        const SettingsStore store;
        const SecretBox box;
        // Loads straight into the caller's object, so the choice stays there even if the dialog is
        // then cancelled. An unreadable password brings a caution but does not stop the load: the
        // boxes are still refilled below.
        const MailLoadResult loaded = LoadMailAccountAt(store, box, int(index), current_);
        if (!loaded.passwordReadable)
            Caution(this, loaded.error);
    }
    ShowAccount();
}

// Both buttons take this path; `fromUpdateButton` only changes how CheckAccountInput judges the
// input.
bool MailAccountDialog::StoreMailAccount(bool fromUpdateButton)
{
    AccountInput in;
    in.server = server_->text();
    in.from = from_->text();
    in.signature = signature_->toPlainText();
    in.bodyHeader = bodyHeader_->toPlainText();
    in.fromName = fromName_->text();
    in.user = user_->text();
    in.password = password_->text();
    in.port = port_->text();
    in.smtpAuth = smtpAuth_->isChecked();
    in.popBeforeSmtp = popBeforeSmtp_->isChecked();
    const AccountCheck check = CheckAccountInput(in, fromUpdateButton);
    // These four boxes take the text the check returns even when it refuses the input, so the user
    // corrects that text and not the one first typed.
    server_->setText(check.boxes.server);
    fromName_->setText(check.boxes.fromName);
    from_->setText(check.boxes.from);
    user_->setText(check.boxes.user);
    // An empty message means the input passed.
    if (!check.message.isEmpty()) {
        Inform(this, check.message);
        return false;
    }
    SettingsStore store;
    const SecretBox box;
    QString error;
    // Saving comes before the copy into current_, so a failed write leaves the account in memory
    // as it was.
    if (!SaveMailAccount(store, box, current_->index, check.account, &error)) {
        Inform(this, error);
        return false;
    }
    current_->account = check.account;
    return true;
}

// The tips are fixed text and do not depend on the account shown.
void MailAccountDialog::ShowHelpTip()
{
    TipText tips;
    tips.title = QStringLiteral("環境設定の方法...");
    tips.lines = {QStringLiteral("送信メールサーバー（SMTP)は、メールの送信用の設定です。お使いのメールソフトの設定を参照してください。"),
                  // The tip names the port the transport really defaults to:
                  // 587 with STARTTLS, since a login is never sent in clear.
                  QStringLiteral("サブミッションポート番号の既定値は５８７です。"),
                  QStringLiteral("アカウント名は、受信メールサーバーのメールアカウント名と同じ設定にします。"),
                  QStringLiteral("パスワードは、受信メールサーバーのパスワードと同じ設定にします。"),
                  QStringLiteral("送信者名は、メールにつける差出人名です。漢字でもアルファベット（半角英数字）でもかまいません。"),
                  QStringLiteral("送信元　メールアドレスは、メールアドレスを設定します。送信した相手が返信するときに必要です。"),
                  QStringLiteral("本文の見出し署名を登録します。特に必要ない場合は空白にします。")};
    TipsWindow::ShowTips(this, tips);
}

}  // namespace divez
