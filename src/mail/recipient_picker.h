#pragma once

// DialogMailAll: the recipient picker. Lists the active employees with
// their send flag (送信区分) and mail address; the send button switches the
// current employee's flag, the option box flags everybody with an address.
// In the address registration mode the addresses are typed or pasted into
// the grid, helped by the senders of the mails waiting in the account's
// mailbox (POP3). Every change is stored at once. In the choose mode OK
// hands the flagged employees with an address to the mail window.

#include "core/mail/mail_store.h"
#include "ui/screen_table.h"
#include "workplace/mail_account.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace divez {

class RecipientPicker : public QDialog {
    Q_OBJECT
public:
    enum class Mode { ChooseRecipients, SendList };

    RecipientPicker(const ScreenContext& context, Mode mode, CurrentMail* account, QWidget* parent = nullptr);

    // The flagged employees with an address, in 氏名ID order (after OK in
    // the choose mode).
    QList<MailEmployee> ChosenRecipients() const { return chosen_; }
    // True once the address registration mode was entered.
    bool AddressesRegistered() const { return registering_; }

    void ToggleSendFlag();
    void EnterAddressRegistration();
    void ListMailbox();
    void UpdateCurrentRow();
    QTableWidget* grid() const { return grid_; }

    void done(int result) override;

private:
    void Load();
    void ShowCurrent();
    void MarkAll();
    void OnCellChanged(int row, int column);
    void OnOk();
    int CurrentRow() const;
    void SetStatus(const QString& name, bool planned);

    ScreenContext context_;
    Mode mode_;
    CurrentMail* account_;
    QList<MailEmployee> rows_;
    QList<MailEmployee> chosen_;
    bool registering_ = false;
    bool loading_ = false;

    QTableWidget* grid_ = nullptr;       // DataGrid1
    QLineEdit* statusLine_ = nullptr;    // Text1
    QPushButton* send_ = nullptr;        // Command2
    QPushButton* ok_ = nullptr;          // Command1
    QPushButton* register_ = nullptr;    // Command4
    QPushButton* update_ = nullptr;      // Command7
    QPushButton* listButton_ = nullptr;  // Command8
    QCheckBox* everybody_ = nullptr;     // Check1
    QWidget* mailbox_ = nullptr;         // Picture2
    QTableWidget* senders_ = nullptr;    // MSFlexGrid1
    QLineEdit* senderAddress_ = nullptr; // Text3
    QLabel* accountLine_ = nullptr;      // Label2
};

}  // namespace divez
