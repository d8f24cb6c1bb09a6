#pragma once

#include "workplace/session_state.h"

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QFrame;
class QPushButton;

namespace divez {

class ScreenOpener;

class UiHost;

// The employee card (frmTekiyoSub, "従業員情報"): one employee's record on
// one page, read only. Its one action, "変更(&U)", leads on to the ledger
// for the same employee with the opener's editing rights (read only without
// them) and closes the card when the ledger has closed. UI thread.
class EmployeeCard : public QDialog {
    Q_OBJECT
public:
    EmployeeCard(const QSqlDatabase& db, EditRights rights, QWidget* parent = nullptr);

    void SetHost(UiHost* host);
    // Where "変更(&U)" opens the ledger (the screen table's frmTekiyo); without
    // one the button does nothing.
    void SetOpener(ScreenOpener* opener) { opener_ = opener; }
    // The opener's input: the employee's 氏名ID as text (loads the record).
    void SetEmployeeKey(const QString& keyText);
    void SetEmployeeKey(int key) { SetEmployeeKey(QString::number(key)); }

    // "変更(&U)".
    void OpenLedger();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadRecord(const QString& keyText);
    void ApplyRules();
    QLineEdit* Box(const QString& name, const QString& column);

    QSqlDatabase db_;
    EditRights rights_;
    UiHost* host_;
    ScreenOpener* opener_ = nullptr;
    QLineEdit* text25_ = nullptr;
    QFrame* picture1_ = nullptr;
    QFrame* frame1_ = nullptr;
    QPushButton* cmdUpdate_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QHash<QString, QLineEdit*> boxOfColumn_;
    QLabel* label1_ = nullptr;  // "時　　　給"
};

}  // namespace divez
