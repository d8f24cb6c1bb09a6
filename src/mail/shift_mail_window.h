#pragma once

// frmMailAll (メール送信): the shift mail window. One mail — recipients,
// subject, attachments, body — and, in shift mode (シフトの送信), the shift
// text of a period that it rebuilds when the period, the duty, the name or an
// option changes. Sending mails the shown text to every chosen recipient,
// or, for several recipients of their own shifts, each one his or her own
// list; every message is logged in SendMail.csv and the log is shown.

#include "core/mail/mail_store.h"
#include "core/mail/mail_run.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/mail_account.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QWidget;

namespace divez {

class ClickLabel;
class EmployeeNameBox;

// One entry of the recipient lists.
struct MailRecipient {
    int employeeId = 0;
    QString name;
    QString secondLine;
    QString address;
};

class ShiftMailWindow : public QDialog {
    Q_OBJECT
public:
    ShiftMailWindow(const ScreenContext& context, const ShiftMailRequest& request, QWidget* parent = nullptr);
    ~ShiftMailWindow() override;

    // The send command.
    void SendShiftMail();
    // Rebuilds the text for the current period and resets the recipients.
    void RefreshShiftMailText();
    // The recipient picker in its send-list mode.
    void EditSendList();
    void PickAttachment();
    void OpenBodyText();
    void SaveBodyText();
    void OpenAccountDialog();

    int EmployeeCount() const { return int(employees_.size()); }
    QList<MailRecipient> Recipients() const { return recipients_; }
    bool RecipientsArePlaceholder() const { return placeholder_; }
    const CurrentMail& Account() const { return account_; }

    // Tests: where the log is written, and the time limit of the servers.
    void SetLogPathForTests(const QString& path) { logPath_ = path; }
    void SetTimeoutForTests(int seconds) { timeoutSeconds_ = seconds; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildUi();
    void LoadEmployees(const std::optional<QString>& nameContaining);
    void SetNameQuietly(const QString& text);
    void ApplyCountingRule();
    void ResetRecipients();
    void SetRecipients(const QList<MailRecipient>& recipients);
    void ShowRecipients();
    void ApplyModeLayout();
    void FirstActivation();
    // The window is active again after a window it opened has closed: the
    // duty line, the all-shifts list and the account line are read anew,
    // as the closed window may have changed what they show.
    void ActiveAgain();
    void UpdateDutyLine();
    void UpdateStatus();
    void RebuildShiftMailText(bool withAllShifts);
    void BuildAllShifts();
    ShiftTextFrame Frame() const;
    QList<MailShiftLine> ShiftsOf(MailShiftQuery::Who who, int employeeId) const;
    void ShowText(const MailText& text);
    void CheckSignatureShown();
    void OnSendShiftsClicked();
    void OnShiftOptionClicked(QCheckBox* clicked, QCheckBox* other, bool withAllShifts);
    void OnPeriodChanged(bool fromMoved);
    void OnNameEdited(const QString& text);
    void RecipientNameFilter(const QString& text);
    void OnDutyLabelClicked();
    void OnSubjectChanged();
    void RemoveAttachment();
    bool ChooseRecipients();
    // After a run that left some unsent: asks whether to send to those only.
    enum class RetryAnswer { KeptOnly, ChooseAgain, Cancel };
    RetryAnswer AskRetry();
    // Those chosen who have this mail already are sent it again only when
    // the user says so; false when nothing is left to send.
    bool LeaveOutAlreadySent();
    // The kept recipients with the addresses stored now (they may have
    // been corrected since the run).
    QList<MailRecipient> WithStoredAddresses(const QList<MailRecipient>& kept) const;
    void KeepForRetry(const QList<MailRecipient>& kept);
    void ForgetEarlierRuns();
    void RunChosen();
    bool CheckBeforeSending(bool commonText);
    void RunCommonText();
    void RunPersonalLists();
    // `to` holds the run's recipients in the order of its mails.
    void AfterRun(const MailRunReport& report, const QList<MailRecipient>& to, bool showCount);
    MailRunSetup SetupFor(const QString& logSubject) const;
    // Moves ProgressBar1 to each message's position as the run reaches it.
    std::function<void(int)> ShowPosition();

    ScreenContext context_;
    SessionState session_;
    CurrentMail account_;
    QList<MailEmployee> employees_;
    QList<MailRecipient> recipients_;
    bool placeholder_ = false;
    // recipients_ are those a run could not reach, kept for another try.
    bool retryPending_ = false;
    // Who has this mail (these settings and period) already, by 氏名ID.
    QList<int> alreadySent_;
    // Whose mail the server had whole without answering for it: it may have
    // arrived or not. Neither sent again on its own nor counted as sent.
    QList<int> maybeSent_;
    bool firstActivationPending_ = true;
    bool activated_ = false;
    bool accountUnset_ = false;
    bool building_ = false;
    bool filtering_ = false;
    bool settingName_ = false;  // the window itself puts a text into the name box
    QString logPath_;
    int timeoutSeconds_ = 30;

    QCheckBox* sendShifts_ = nullptr;    // Check4
    QLineEdit* plannedCount_ = nullptr;  // Text1
    EmployeeNameBox* name_ = nullptr;    // dbcName
    QProgressBar* runProgress_ = nullptr;  // ProgressBar1
    QWidget* shiftFrame_ = nullptr;      // Frame3
    QDateEdit* from_ = nullptr;          // DTPicker1
    QDateEdit* to_ = nullptr;            // DTPicker2
    ClickLabel* duty_ = nullptr;         // lblTantou
    QCheckBox* undecided_ = nullptr;     // Check5
    QCheckBox* allShifts_ = nullptr;     // Check7
    QCheckBox* midnight_ = nullptr;      // Check8
    QProgressBar* buildProgress_ = nullptr;  // ProgressBar2
    QListWidget* names_ = nullptr;       // lstName1
    QListWidget* secondLines_ = nullptr; // lstName2
    QListWidget* addresses_ = nullptr;   // lstAddress
    QLineEdit* subject_ = nullptr;       // txtSubject
    QLineEdit* files_ = nullptr;         // txtFile
    QPlainTextEdit* body_ = nullptr;     // txtBody
    QCheckBox* withName_ = nullptr;      // Check1
    QCheckBox* noHonorific_ = nullptr;   // Check2
    QLabel* cutWarning_ = nullptr;       // Label7
    QStatusBar* status_ = nullptr;       // sbStatusBar
};

}  // namespace divez
