#pragma once

#include "shifts/shift_screen_base.h"

class QPushButton;

namespace divez {

// The list of named basic shifts (form frmShiftE, "基本シフトの登録"): shift
// patterns dated with the basic-shift key date whose 氏名 holds the
// pattern's name, shown as シフト名. Add, edit with recomputed hours,
// delete one or all; the close check refuses a pattern without a name and
// sweeps the empty ones. It is opened with nothing preset and returns
// nothing; its openers read the basic shifts again afterwards.
class BasicShiftEditor : public ShiftScreenBase {
    Q_OBJECT
public:
    BasicShiftEditor(const QSqlDatabase& db, ShiftScreenSettings settings, EditRights rights,
                     QWidget* parent = nullptr);

    // The commands, as their buttons run them.
    void AddBasicShift();        // Command8
    void DeleteCurrentShift();   // cmdMasterCancel
    void DeleteAllShifts();      // Command5

    // The heading of the name column.
    static QString NameHeader();  // "シフト名"

protected:
    ShiftRowQuery RowQuery() const override;
    ShiftRow NewRow() const override;
    bool CloseCheck() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* deleteAllButton_ = nullptr;
};

}  // namespace divez
