#pragma once

// DialogExportMail (データ転送): mails the files an export screen has just
// written to one address, with the account chosen for transfers
// (`Account2`). Remembers the last address and five recent addresses with
// their names, and composes the body from the addressee line, the account's
// body header, the export's summary and the signature. The body is composed
// when the dialog opens and when the addressee or the options change; what
// the user typed into it is never replaced behind his back.

#include "core/mail/mail_rules.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/mail_account.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace divez {

class TransferMailDialog : public QDialog {
    Q_OBJECT
public:
    TransferMailDialog(const ScreenContext& context, const TransferMailRequest& request, QWidget* parent = nullptr);

    void SendTransferMail();
    void ComposeTransferBody();
    void RememberRecentAddress();
    void ChooseListedAddress(const QString& address);
    void LeaveNameBox();
    void OpenAccountDialog();

    void SetLogPathForTests(const QString& path) { logPath_ = path; }
    const RecentAddresses& Recent() const { return recent_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RefillAddressList();
    void UpdateAccountLine();

    ScreenContext context_;
    CurrentMail account_;
    RecentAddresses recent_;
    QString summary_;      // txtBodySub
    QString address_;      // txtAddress, the address that is sent and remembered
    QString logPath_;
    bool firstActivation_ = true;
    // The body is rebuilt from its parts when a window opened from the
    // dialog closes, until a body text file is opened or saved.
    bool composeOnReturn_ = true;
    bool accountQuestionPending_ = false;

    QComboBox* addressList_ = nullptr;   // cmbAddress
    QPlainTextEdit* name_ = nullptr;     // txtName
    QLineEdit* subject_ = nullptr;       // txtSubject
    QLineEdit* files_ = nullptr;         // txtFile
    QPlainTextEdit* body_ = nullptr;     // txtBody
    QCheckBox* withName_ = nullptr;      // Check1
    QCheckBox* noHonorific_ = nullptr;   // Check2
    QLabel* accountLine_ = nullptr;      // lblAccount
    QPushButton* send_ = nullptr;        // Command1
};

}  // namespace divez
