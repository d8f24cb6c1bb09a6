#pragma once

class QDateEdit;

namespace divez {

// Keeps a from/to pair of date pickers in order after one of them moved: the
// other follows it (quietly, so no second change is signalled).
void KeepPeriodInOrder(QDateEdit* from, QDateEdit* to, bool fromMoved);

}  // namespace divez
