#pragma once

#include "data/result.h"
#include "workplace/session_state.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

namespace divez {

// The payroll rules dialog (DialogSetting, "給料計算の基準"): the payer's
// name, the 乙欄 percentage, the overtime threshold, the night and early
// windows (the one row of 給料支払者), the calculation unit and rounding of
// the session, and the base-hour choice, which rewrites the stored times at
// once after a confirmation. "OK" stores and refreshes the session's rules;
// "ｷｬﾝｾﾙ" stores nothing (a base-hour change already made stays). Without
// editing rights nothing can be stored or rebased. UI thread only.
class PayrollRulesDialog : public QDialog {
    Q_OBJECT
public:
    // `session` outlives the dialog. The 乙欄 caption names the limit of the
    // withholding table in `taxTableFolder` (the program's folder when empty).
    PayrollRulesDialog(const QSqlDatabase& db, SessionState* session, EditRights rights, QWidget* parent = nullptr,
                       const QString& taxTableFolder = QString());

    // "OK": validates, stores, refreshes the session and closes; false (the
    // dialog stays open) when nothing could be stored.
    bool SavePayrollRules();
    // The base-hour list's entry `index` chosen by the user.
    void ApplyBaseHourChoice(int index);

private:
    void UpdateRoundingCaptions();
    void NightEndChanged();
    void EarlyStartChanged();
    void EarlyEndChanged();
    void ShowHelpTip();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QSqlDatabase db_;
    SessionState* session_ = nullptr;
    EditRights rights_;
    bool coupling_ = false;

    QLineEdit* nameEdit_ = nullptr;      // Text1
    QLineEdit* taxRateEdit_ = nullptr;   // Text18
    QString shownRate_;                  // the rate box's text as loaded
    QTimeEdit* overtimeEdit_ = nullptr;  // DTPicker40
    QTimeEdit* nightStartEdit_ = nullptr;  // DTPicker11
    QTimeEdit* nightEndEdit_ = nullptr;    // DTPicker12
    QTimeEdit* earlyStartEdit_ = nullptr;  // DTPicker21
    QTimeEdit* earlyEndEdit_ = nullptr;    // DTPicker22
    QCheckBox* noEarlyCheck_ = nullptr;    // Check2
    QComboBox* baseHourList_ = nullptr;    // Combo2
    QProgressBar* progress_ = nullptr;     // ProgressBar1
    QLabel* doneLabel_ = nullptr;          // Label7
    QComboBox* unitList_ = nullptr;        // Combo1
    QRadioButton* workedTimeOption_ = nullptr;  // Option1
    QRadioButton* clockTimeOption_ = nullptr;   // Option2
    QLabel* graceLabel_ = nullptr;              // Label8
    QSpinBox* graceMinutes_ = nullptr;          // Text2 with UpDown1
    QPushButton* okButton_ = nullptr;
};

}  // namespace divez
