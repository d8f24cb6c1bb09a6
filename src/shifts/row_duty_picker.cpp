#include "shifts/row_duty_picker.h"

#include "shifts/day_form_controls.h"
#include "ui/messages.h"
#include "ui/typing_guards.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QAbstractItemView>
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
        typed_ = false;
        bool ok = false;
        const int id = picker_->itemData(index).toInt(&ok);
        if (ok)
            emit dutyChosen(id);
        else
            picker_->setEditText(QString());  // nothing readable: the row goes back to no duty
    });
    // Emptying the picker's text takes the row off its duty at once.
    // A composition begun over the selected duty removes it first: that is
    // no emptying, the duty composed is judged when it is left.
    FollowCompositions(
        picker_->lineEdit(), this, [this] { composing_ = true; }, [this] { composing_ = false; });
    connect(picker_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty() && composing_)
            return;
        composing_ = false;
        typed_ = !text.isEmpty();
        if (text.isEmpty())
            emit dutyChosen(0);
    });
    // A duty typed (or composed) and left by a click elsewhere is judged as
    // the user leaves it: a listed duty's name is chosen, any other text is
    // refused with a message and the picker shows the row's duty again.
    // Opening the picker's own list is no leaving.
    connect(picker_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!typed_ || (picker_->view() && picker_->view()->isVisible()))
            return;
        typed_ = false;
        composing_ = false;
        const QString text = picker_->currentText();
        const int index = picker_->findText(text, Qt::MatchExactly);
        bool ok = false;
        const int id = index >= 0 ? picker_->itemData(index).toInt(&ok) : 0;
        if (ok) {
            picker_->setCurrentIndex(index);
            emit dutyChosen(id);
            return;
        }
        const std::optional<int> rowDuty = shown_;
        ShowDuty(rowDuty);
        Inform(picker_->window(), UnlistedDutyMessage(text));
    });
}

QString UnlistedDutyMessage(const QString& typed)
{
    return QStringLiteral("「") + typed +
           QStringLiteral("」という勤務担当は登録されていません。勤務担当は一覧から選んでください。");
}

bool RowDutyPicker::PickerShown() const { return !picker_->isHidden(); }

void RowDutyPicker::Show(bool visible)
{
    picker_->setVisible(visible);
    reload_->setVisible(visible);
}

void RowDutyPicker::ShowDuty(std::optional<int> dutyId)
{
    shown_ = dutyId;
    typed_ = false;
    ShowDutyInPicker(picker_, dutyId);
}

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
