#pragma once

// The import dialog (DialogInport): imports the employee ledger, shifts or
// attendance from a tab-separated file chosen on disk or fetched from the
// FTP server, beside a read-only preview of the current data of the kind.

#include "core/transfer/import_runs.h"
#include "ui/screen_requests.h"
#include "workplace/session_state.h"
#include "workplace/workplace_connect.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class QTableView;

namespace divez {

class ClickLabel;

// What the dialog needs of the FTP side; the screen table fills it from the
// FTP layer, tests with fakes.
struct ImportFtpHooks {
    // True when the stored FTP address is usable (not empty, no placeholder).
    std::function<bool()> addressSet;
    // Opens the FTP settings dialog modally.
    std::function<void(QWidget* parent)> openSettings;
    // Lets the user pick a file on the server and downloads it into the work
    // folder; the local path, or empty when cancelled or failed.
    std::function<QString(QWidget* parent)> fetch;
    // Opens the FTP site (address and directory) outside the program.
    std::function<void()> openSite;
};

using ImportKind = ImportRequest::Kind;

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(const QSqlDatabase& db, const SessionState& session, EditRights rights, const QList<Duty>& duties,
                 ImportFtpHooks ftp, QWidget* parent = nullptr);

    // Lays the dialog out for a kind, as its option button does.
    void ChooseKind(ImportKind kind);
    ImportKind Kind() const { return kind_; }
    // Ticks the FTP box, with the address check its click runs.
    void SetFromFtp(bool on);

    // The commands, also for tests.
    void RunImport();
    void OpenMapping();
    void ShowHelp();
    void ReloadPreviews();
    // The dialog became the active window again (a window it opened
    // closed): the three previews are built anew.
    void ActiveAgain();

    // The file the last import read (txtFileName1).
    QString FileName() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ResetResults();
    void ShowOutcome(const ImportOutcome& outcome);
    void OnFtpToggled(bool on);
    void OnDutyOverrideToggled(bool on);
    ImportPrompts Prompts();
    void ReloadPreview(int kindIndex);
    void TellPreviewFailure(const QString& failure);
    QString PickFile();

    QSqlDatabase db_;
    SessionState session_;
    EditRights rights_;
    ImportFtpHooks ftp_;
    ImportKind kind_ = ImportKind::None;
    bool previewsShown_ = false;
    QString previewFailure_;         // why the last list could not be read
    bool tellPreviewFailure_ = true;  // off while the three are read together

    QRadioButton* option1_;  // 従業員台帳
    QRadioButton* option2_;  // シフト表
    QRadioButton* option3_;  // 出勤簿
    QCheckBox* check3_;      // FTP
    ClickLabel* label9_;     // FTPサイトを表示
    QLabel* label10_;        // the kind's heading
    QCheckBox* check1_;      // update known employees
    QCheckBox* check2_;      // duty override
    QLabel* label6_;
    QComboBox* dbcShift_;
    QCheckBox* check5_;      // recompute hours
    QPushButton* command6_;  // インポート(&E)
    QPushButton* command11_; // 設定(&S)
    ClickLabel* picture6_;   // help
    QProgressBar* progressBar1_;
    QLabel* label2_;
    QLabel* label1_;
    QLabel* label16_;
    QPlainTextEdit* txtMemo_;
    QLineEdit* txtFileName1_;
    QPushButton* cmdClose_;
    QLabel* previewHeadings_[3];
    QTableView* grids_[3];
    QSqlQueryModel* models_[3];
};

}  // namespace divez
