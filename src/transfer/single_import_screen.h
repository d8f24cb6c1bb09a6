#pragma once

// The two single-purpose import screens: the employee ledger
// (DialogExcelN) and the attendance book (DialogExcelE). Each chooses a
// file on disk and runs the import of its kind; its FTP link hands over to
// the import dialog with the FTP download ticked.

#include "core/transfer/import_runs.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace divez {

class ClickLabel;
class ScreenOpener;

class SingleImportScreen : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Employees, Attendance };

    SingleImportScreen(Kind kind, const QSqlDatabase& db, const SessionState& session, EditRights rights,
                       ScreenOpener* opener, QWidget* parent = nullptr);

    void SetFileName(const QString& path);
    // The commands, also for tests.
    void Browse();
    void RunImport();
    void OpenMapping();
    void HandOverToFtp();
    void ShowHelp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate();
    void HideCounts();

    Kind kind_;
    QSqlDatabase db_;
    SessionState session_;
    EditRights rights_;
    ScreenOpener* opener_;

    QLineEdit* txtFileName_;
    QPushButton* command2_;  // 参照
    QPushButton* command3_;  // 設定
    QPushButton* command1_;  // ｲﾝﾎﾟｰﾄ開始
    QCheckBox* check1_;      // update known employees / recompute hours
    ClickLabel* lblFTP_;
    ClickLabel* picture6_;
    QLabel* label4_;         // インポート処理中
    QProgressBar* progressBar1_;
    QLabel* label2_;
    QLabel* label3_;
    QPushButton* cmdClose_;
};

}  // namespace divez
