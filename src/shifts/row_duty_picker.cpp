#include "shifts/row_duty_picker.h"

#include "shifts/day_form_controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace divez {

RowDutyPicker::RowDutyPicker(QWidget* parent, QHBoxLayout* line, const QList<Duty>& duties,
                             const QString& pickerTip, const QString& reloadTip)
    : QObject(parent)
{
    button_ = FormButton(parent, "Command5", QStringLiteral("勤務担当の表示(&C)"),
                         QStringLiteral("シフト別に勤務担当を表示します"));
    picker_ = new QComboBox(parent);
    picker_->setObjectName(QStringLiteral("dbcShift"));
    picker_->setEditable(true);
    picker_->setInsertPolicy(QComboBox::NoInsert);
    if (!pickerTip.isEmpty())
        picker_->setToolTip(pickerTip);
    picker_->setMinimumWidth(2415 / 15);
    for (const Duty& d : duties)
        picker_->addItem(d.name, d.id);
    picker_->setCurrentIndex(-1);
    reload_ = FormButton(parent, "Command3", QStringLiteral("(&U)"), reloadTip);
    line->addWidget(button_);
    line->addWidget(picker_);
    line->addWidget(reload_);
    Show(false);

    connect(reload_, &QPushButton::clicked, this, &RowDutyPicker::reloadRequested);
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        bool ok = false;
        const int id = picker_->itemData(index).toInt(&ok);
        if (ok)
            emit dutyChosen(id);
        else
            picker_->setEditText(QString());  // nothing readable: the row goes back to no duty
    });
    // Emptying the picker's text takes the row off its duty at once.
    connect(picker_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty())
            emit dutyChosen(0);
    });
}

bool RowDutyPicker::PickerShown() const { return !picker_->isHidden(); }

void RowDutyPicker::Show(bool visible)
{
    picker_->setVisible(visible);
    reload_->setVisible(visible);
}

void RowDutyPicker::ShowDuty(std::optional<int> dutyId) { ShowDutyInPicker(picker_, dutyId); }

void RowDutyPicker::Toggle(std::optional<int> rowDuty, QWidget* focusBack)
{
    if (PickerShown()) {
        Show(false);
        if (focusBack)
            focusBack->setFocus();
        return;
    }
    ShowDuty(rowDuty);
    Show(true);
}

}  // namespace divez
