#pragma once

// The row duty picker of the daily and per-employee schedules: the button
// "勤務担当の表示(&C)" (Command5) that shows or hides the picker dbcShift
// with its reload button "(&U)" (Command3). Choosing a duty, or emptying the
// picker's text (no duty), is reported; the screen writes it to its row. A
// typed text is judged as the picker is left: a listed duty's name is
// chosen, any other is refused and told.

#include "workplace/workplace_connect.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace divez {

class RowDutyPicker : public QObject {
    Q_OBJECT
public:
    // Builds the three controls on `parent` and adds them to `line`; the
    // picker and its reload button start hidden.
    RowDutyPicker(QWidget* parent, QHBoxLayout* line, const QList<Duty>& duties, const QString& pickerTip,
                  const QString& reloadTip);

    QPushButton* button() const { return button_; }
    QComboBox* picker() const { return picker_; }
    QPushButton* reloadButton() const { return reload_; }
    bool PickerShown() const;

    void Show(bool visible);
    // Shows a row's duty (none or an unlisted one: empty), quietly.
    void ShowDuty(std::optional<int> dutyId);
    // The button: hides a shown picker and gives the focus to `focusBack`,
    // or shows the picker on `rowDuty`.
    void Toggle(std::optional<int> rowDuty, QWidget* focusBack);

signals:
    // A listed duty was chosen (its 担当ID), or 0 when the text was emptied.
    void dutyChosen(int dutyId);
    void reloadRequested();

private:
    QPushButton* button_ = nullptr;
    QComboBox* picker_ = nullptr;
    QPushButton* reload_ = nullptr;
    std::optional<int> shown_;  // the row's duty, as last shown
    bool typed_ = false;        // the picker's text was typed since
    bool composing_ = false;    // a composition is open in the picker
};

// The picker's refusal of a typed text that names no listed duty.
QString UnlistedDutyMessage(const QString& typed);

}  // namespace divez
