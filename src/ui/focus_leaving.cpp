#include "ui/focus_leaving.h"

#include <QApplication>
#include <QFocusEvent>

namespace divez {

bool FocusMovedOn(const QFocusEvent* event)
{
    // The focus widget is already the new one when FocusOut is sent; a
    // window losing the activation says so by its reason.
    return QApplication::focusWidget() != nullptr || event->reason() != Qt::OtherFocusReason;
}

}  // namespace divez
