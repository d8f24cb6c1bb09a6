#pragma once

#include <QString>
#include <QStringList>

namespace divez {

// The time-axis choice of the main window: the fixed 0-24 axis, or the base
// hour at which a business day starts (midnight to noon).
inline const QString kWideAxisChoice = QStringLiteral("既定　0-24ﾜｲﾄﾞ");

// The fourteen entries in their order; entry i (i >= 1) sets base hour i - 1.
const QStringList& AxisChoiceEntries();

// The base hour an entry stands for (the wide axis and unknown texts give 0).
int BaseHourOfAxisChoice(const QString& text);

// True for the wide axis.
bool IsWideAxisChoice(const QString& text);

// Midnight-based dating of calendars makes sense only when the business day
// does not start at midnight.
bool AllowsMidnightDateDisplay(const QString& text);

}  // namespace divez
