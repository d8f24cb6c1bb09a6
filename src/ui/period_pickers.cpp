/*
 * Mends a reversed pair of dates by copying the moved picker's date onto the other.
 */
#include "ui/period_pickers.h"

#include <QDateEdit>
#include <QSignalBlocker>

namespace divez {

void KeepPeriodInOrder(QDateEdit* from, QDateEdit* to, bool fromMoved)
{
    // Equal dates count as in order, so one-day periods stay.
    if (from->date() <= to->date())
        return;
    const QSignalBlocker blockFrom(from);
    const QSignalBlocker blockTo(to);
    if (fromMoved)
        to->setDate(from->date());
    else
        from->setDate(to->date());
}

}  // namespace divez
