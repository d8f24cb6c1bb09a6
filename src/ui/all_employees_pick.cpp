#include "ui/all_employees_pick.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace divez {

const QString& AllEmployeesPick::AllText()
{
    static const QString text = QStringLiteral("すべての従業員");
    return text;
}

AllEmployeesPick::AllEmployeesPick(QComboBox* box) : QObject(box), box_(box) {}

void AllEmployeesPick::Install(QComboBox* box)
{
    if (box && box->lineEdit())
        box->lineEdit()->installEventFilter(new AllEmployeesPick(box));
}

bool AllEmployeesPick::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && box_->currentText() == AllText())
        box_->setEditText(QString());
    else if (event->type() == QEvent::FocusOut && box_->currentText().isEmpty())
        box_->setEditText(AllText());
    return QObject::eventFilter(watched, event);
}

}  // namespace divez
