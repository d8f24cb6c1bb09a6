#pragma once

#include "data/active_employees.h"
#include "data/database.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace divez {

// The database side of the employee ledger. Every function works on the
// given connection, binds every value, and returns what went wrong; the
// screens word the messages. Functions that change more than one row run in
// one transaction (or inside the caller's).

struct LedgerName {
    int key = 0;
    QString name;
    bool retired = false;
};

// The ledger's selection: all 36 columns, ascending 氏名ID. Without a
// search text the reserved key 0 is left out; with one, the rows whose 氏名
// contains the text (% and _ in it match themselves) whatever their key. hideRetired leaves out rows whose 退職 is -1.
DbResult LoadLedgerRows(const QSqlDatabase& db, const QString& search, bool hideRetired,
                        QList<QVariantList>* rows);

// The search box's drop-down list: the rows whose 氏名 contains the text
// (every named row when it is empty), ascending 氏名ID.
DbResult LoadLedgerNames(const QSqlDatabase& db, const QString& search, bool hideRetired,
                         QList<LedgerName>* names);

// The row of one employee (36 columns); an empty list when there is none.
DbResult LoadEmployee(const QSqlDatabase& db, int key, QVariantList* row);

// Stores a new employee with the values of a new row and a key above every
// 氏名ID stored in any table. The key is read and the row inserted in one
// immediate transaction.
DbResult AddEmployeeRow(const QSqlDatabase& db, int* newKey);

// Stores every column but the key of one row (36 values, column order).
DbResult SaveEmployeeRow(const QSqlDatabase& db, const QVariantList& row);

DbResult DeleteEmployeeRow(const QSqlDatabase& db, int key);

// Deletes every employee but the reserved key 0; the other tables keep
// their rows under the old keys.
DbResult DeleteAllEmployeeRows(const QSqlDatabase& db);

DbResult RetireEmployeeRow(const QSqlDatabase& db, int key);

// Deletes those of the given rows that have no name (NULL or the empty
// text); a name of blanks is a name.
DbResult DeleteNamelessEmployees(const QSqlDatabase& db, const QList<int>& keys);



// A name left in another table under a key that no employee has: first the
// shifts (dated from 2000/01/01, the last in date order), then holidays,
// attendance and pay history. Nothing found gives an empty optional.
DbResult FindOrphanEmployeeName(const QSqlDatabase& db, std::optional<QString>* name);

// The start number of the renumbering from the text of its box: a number
// rounded to a whole number (halves to even); nothing when not a number.
std::optional<qint64> ParseRenumberStart(const QString& text);

// Gives every employee (氏名ID not 0) a new key, start, start + 1, … in the
// order of the old keys, in 従業員情報, シフト表 (rows dated from 2000/01/01),
// 休日, 給料明細履歴, 出勤簿 and 給料支払予定. Runs in one transaction: on
// any failure nothing changes. Refuses a start below 1 and keys beyond 32767.
DbResult RenumberEmployeeIds(const QSqlDatabase& db, qint64 start);

// The tables the renumbering rewrites, 従業員情報 first.
const QStringList& RenumberedTables();

}  // namespace divez
