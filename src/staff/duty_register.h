#pragma once

#include "workplace/session_state.h"
#include "staff/duty_store.h"

#include <QDialog>
#include <QSqlDatabase>

#include <optional>

class QLabel;
class QLineEdit;
class QFrame;
class QPushButton;
class QTableView;

namespace divez {

class DutyListModel;
class UiHost;

// The duty register (frmKubun, "勤務担当登録"): lists every duty of 担当,
// the default duty 0 included, and adds, renames, renumbers and deletes
// duties and creates the default one. Writes 担当 only. Without editing
// rights it only shows the list. UI thread.
class DutyRegister : public QDialog {
    Q_OBJECT
public:
    DutyRegister(const QSqlDatabase& db, EditRights rights, QWidget* parent = nullptr);
    ~DutyRegister() override;

    void SetHost(UiHost* host);

    bool IsAdding() const { return addingId_.has_value(); }
    int RowCount() const;
    int CurrentRow() const;
    QList<DutyRow> Rows() const;
    void SetCurrentRow(int row);
    // Edits a grid cell as the user would (column 0 = 担当ID, 1 = 担当).
    bool EditCell(int row, int column, const QString& text);

    void AddDuty();
    void StoreDuty();
    void CancelNewDuty();
    void DeleteDuty();
    void CreateDefault();
    void ShowHelp();
    void Activate();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    void BindName();
    void OnNameEdited(const QString& text);
    bool OnIdCellEdited(int row, const QString& text);
    bool StoreRow(int row);
    void SetButtons(bool add, bool update, bool cancel, bool del);
    void ShowConnectionError(const QString& cause = {});
    void ShowInputError();

    QSqlDatabase db_;
    EditRights rights_;
    UiHost* host_;
    DutyListModel* model_ = nullptr;
    std::optional<int> addingId_;
    bool binding_ = false;
    bool shownOnce_ = false;

    QTableView* grid_ = nullptr;
    QFrame* frame1_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtID_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdUpdate_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command1_ = nullptr;
    QLabel* picture6_ = nullptr;
};

}  // namespace divez
