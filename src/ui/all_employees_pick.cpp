#include "ui/all_employees_pick.h"

#include "ui/focus_leaving.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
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
    if (!box || !box->lineEdit())
        return;
    // Clicks reach the line edit; the focus events go to the combo, which
    // is its line edit's focus proxy and hands them on without filters.
    auto* pick = new AllEmployeesPick(box);
    box->lineEdit()->installEventFilter(pick);
    box->installEventFilter(pick);
}

bool AllEmployeesPick::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched == box_->lineEdit()
        && box_->currentText() == AllText()) {
        box_->setEditText(QString());
    } else if (event->type() == QEvent::FocusOut && FocusMovedOn(static_cast<QFocusEvent*>(event)) &&
               box_->currentText().isEmpty()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Its own list or a message box over the window is no leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            box_->setEditText(AllText());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace divez
