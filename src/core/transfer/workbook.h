#pragma once

#include "data/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QMetaType>

#include <functional>

namespace divez {

// A clock time of a business day, in minutes from its midnight: a time on
// the next calendar day (after midnight, or an end past 24:00) is 24:00 or
// more, so it keeps its order and its meaning beside the row's date.
struct WorkbookClock {
    int minutes = 0;
};

// Writes a workbook with one sheet "Sheet1": the headings, then one row per
// entry. Numbers are number cells; a bool a TRUE/FALSE cell; a QDate is a date cell (yyyy/mm/dd), and
// so is a date text (yyyy-MM-dd or yyyy/MM/dd) in a column headed 日付,
// 期間1 or 期間2; a WorkbookClock is a time cell (h:mm, past 24:00 as
// [h]:mm); any other text is a text cell, never a formula, whatever its
// first character; an invalid value an empty cell. The workbook is written beside `path` under a temporary name
// and renamed over it only once it is complete, so a failure leaves an
// existing file as it was.
[[nodiscard]] Result<> WriteWorkbook(const QString& path, const QStringList& headings,
                                     const QList<QVariantList>& rows);

// Fills `row` with the next row and gives true, or gives false after the
// last one; a failure to read sets `error` (and gives false).
using WorkbookRowSource = std::function<bool(QVariantList& row, QString& error)>;

// The same, taking the rows one at a time from `next`, so the caller never
// holds them all beside the workbook's own copy. A failure of `next` leaves
// an existing file as it was.
[[nodiscard]] Result<> WriteWorkbookFrom(const QString& path, const QStringList& headings,
                                         const WorkbookRowSource& next);

}  // namespace divez
