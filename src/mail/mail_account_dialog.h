#pragma once

// frmOptions (メール送信　アカウント): edits one of the five mail accounts.
// The opener hands in its CurrentMail (loaded before); choosing another
// account in the list loads that account into it; OK and 更新 check the
// boxes, store the account (password sealed) and `Account`. Cancel stores
// nothing: the opener goes on with the account last chosen in the list, as
// stored, and `Account` keeps its stored value.

#include "workplace/mail_account.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace divez {

class MailAccountDialog : public QDialog {
    Q_OBJECT
public:
    MailAccountDialog(CurrentMail* current, QWidget* parent = nullptr);

    // OK (`fromUpdateButton` false) and 更新: true when stored.
    bool StoreMailAccount(bool fromUpdateButton);
    void ChooseAccount(const QString& name);

private:
    void ShowAccount();
    void ShowHelpTip();

    CurrentMail* current_;
    QComboBox* accounts_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* from_ = nullptr;
    QPlainTextEdit* signature_ = nullptr;
    QPlainTextEdit* bodyHeader_ = nullptr;
    QLineEdit* fromName_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* port_ = nullptr;
    QCheckBox* smtpAuth_ = nullptr;
    QCheckBox* popBeforeSmtp_ = nullptr;
};

}  // namespace divez
