#pragma once

#include "data/database.h"
#include "data/workplace_kind.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QVariant>

#include <optional>

namespace divez {

using ColumnValues = QList<QPair<QString, QVariant>>;

// The tables keyed by an 'ID' column handed out by the program.
bool IsIdKeyedTable(const QString& table);

// The highest stored ID of a table (0 when it is empty); nothing when the
// table cannot be read, so a caller never hands out key 1 again by mistake.
std::optional<qint64> HighestRecordId(const QSqlDatabase& db, const QString& table);

// Adds one row with ID = highest stored ID + 1. The read and the insert run
// in one immediate transaction (or inside the caller's open transaction), so
// the three programs sharing the file never hand out the same key. A failed
// read refuses the add.
DbResult AddRowWithNextId(const QSqlDatabase& db, const QString& table,
                          const ColumnValues& values, qint64* newId = nullptr);

// The tables that carry an employee key 氏名ID.
const QStringList& EmployeeKeyTables();

// The next employee key: above every 氏名ID still stored in any table, so a
// new employee never inherits a deleted one's shifts, holidays, attendance
// or pay history. Keys stop at 32767; nothing when none is left or the
// tables cannot be read. Call inside the transaction that inserts the row.
std::optional<int> NextEmployeeId(const QSqlDatabase& db);
inline constexpr int kHighestEmployeeId = 32767;

}  // namespace divez
