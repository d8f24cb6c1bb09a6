#pragma once

// What the weekday template screens read beyond the shown weekday's rows:
// the weekday names of the seven key dates and all seven weekdays at once
// for the print-outs. No widgets, no messages; every value is bound.

#include "data/result.h"
#include "data/shift_row.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace divez {

// "月曜日" … "日曜日", Monday first whatever the week setting says.
QStringList TemplateWeekdayNames();
// The key date of a weekday name; an invalid date for any other text.
QDate KeyDateOfWeekdayName(const QString& name);
// The key date `step` weekdays on, Sunday wrapping round to Monday and back.
QDate StepKeyDate(const QDate& keyDate, int step);

// Every template row of the seven weekdays (one duty, or every duty) in
// the order 日付, 出勤時刻, 退勤時刻, 氏名ID.
Result<QList<ShiftRow>> LoadWeekTemplateRows(const QSqlDatabase& db, std::optional<int> dutyId);

}  // namespace divez
