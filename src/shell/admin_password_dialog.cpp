/*
 * Lets the user set the administrator password and choose what stays usable after a logout. The
 * constructor fills the check boxes from the settings store but leaves the password box empty.
 * Save writes the password first and the options only once that has succeeded, and it brings the
 * running session in line with the store. The dialog closes with OK only when Save returns true.
 */
#include "shell/admin_password_dialog.h"

#include "workplace/password.h"
#include "workplace/settings.h"
#include "ui/messages.h"
#include "ui/password_echo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace divez {

AdminPasswordDialog::AdminPasswordDialog(SettingsStore store, SessionState& session, QWidget* parent)
    : QDialog(parent)
    , store_(std::move(store))
    , session_(session)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("管理者パスワードの登録"));

    auto* label = new QLabel(QStringLiteral("管理者ログイン用　パスワードの設定(&P):"), this);
    label->setObjectName(QStringLiteral("lblLabels2"));
    auto* note = new QLabel(
        QStringLiteral("※管理者用のパスワードの設定は自由です。設定後は忘れないようにしてください。"), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("Text1"));
    EchoPasswordAsAsterisks(password_);
    // No input method: a password is typed as plain characters.
    password_->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The hints ask an on-screen keyboard for Latin letters and tell it neither to predict nor to
    // remember the text.
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                   Qt::ImhPreferLatin);
    // The label's mnemonic, Alt+P, moves the focus to the password box.
    label->setBuddy(password_);

    auto* frame = new QGroupBox(QStringLiteral("ログアウト時のオプション(&O)"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QVBoxLayout(frame);
    // Captions, stored values, checks_ and Options() share one order: mail, schedule book,
    // reservation book, time card. A change of order in one must be made in the others.
    const QString captions[4] = {
        QStringLiteral("メール送信を利用可能にする"), QStringLiteral("予定表の管理を利用可能にする"),
        QStringLiteral("予約表の管理を利用可能にする"), QStringLiteral("タイムカードを利用可能にする")};
    const LogoutOptions stored = ReadLogoutOptions(store_);
    const int values[4] = {stored.Mail, stored.ScheduleBook, stored.ReservationBook, stored.TimeCard};
    for (int i = 0; i < 4; ++i) {
        checks_[i] = new QCheckBox(captions[i], frame);
        checks_[i]->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        // Only a stored 1 shows as checked; another value, say 2, shows unchecked and is written
        // back as 0 by the next save.
        checks_[i]->setChecked(values[i] == 1);
        frameLayout->addWidget(checks_[i]);
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // When Save returns false the dialog stays open with the typed text, so the user can correct
    // it or try again.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(label);
    outer->addWidget(note);
    outer->addWidget(password_);
    outer->addWidget(frame);
    outer->addLayout(buttons);
}

LogoutOptions AdminPasswordDialog::Options() const
{
    LogoutOptions o;
    o.Mail = checks_[0]->isChecked() ? 1 : 0;
    o.ScheduleBook = checks_[1]->isChecked() ? 1 : 0;
    o.ReservationBook = checks_[2]->isChecked() ? 1 : 0;
    o.TimeCard = checks_[3]->isChecked() ? 1 : 0;
    return o;
}

// An empty password needs a Yes first; No, or closing the question, returns before anything is
// written. After a failed password write the session and the stored options also keep their former
// values.
bool AdminPasswordDialog::Save()
{
    const QString typed = password_->text();
    if (typed.isEmpty() &&
        ShowMessage(this, {QMessageBox::Warning, QStringLiteral("Caution"),
                           QStringLiteral(" 管理者用パスワードが入力されていません。よろしいですか？"),
                           QMessageBox::Yes | QMessageBox::No}) != QMessageBox::Yes)
        return false;
    // A password that could not be stored must not look saved: the user
    // would believe the window locks when it does not.
    if (!SetAdminPassword(store_, typed)) {
        Caution(this, QStringLiteral("パスワードを保存できませんでした。もう一度お試しください。"));
        return false;
    }
    // Takes the value as the store now holds it, not the typed text. The login compares against
    // this session field, so without the update it would go on checking the former password until
    // the session is loaded again.
    session_.Login.AdminPasswordHash = store_.Read(keys::LoginPass);
    session_.Logout = Options();
    SaveLogoutOptions(store_, session_.Logout);
    // Leaves no typed password behind in the widget once it has been stored.
    password_->clear();
    return true;
}

}  // namespace divez
