#pragma once

#include "data/database.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>

class QSqlQuery;
class QSqlRecord;

namespace divez {

// One row of シフト表. Its kind follows from 日付 alone (a basic shift,
// a weekday template or a dated shift; see stored_date.h).
struct ShiftRow {
    qint64 id = 0;                  // ID
    QDate date;                     // 日付
    std::optional<int> dutyId;      // 担当ID (unset on a new basic shift)
    int employeeId = 0;             // 氏名ID, 0 = nobody
    std::optional<QString> name;    // 氏名, null when nobody holds the shift
    QString start = QStringLiteral("00:00");  // 出勤時刻, may carry the marker
    QString end = QStringLiteral("00:00");    // 退勤時刻
    int breakMinutes = 0;           // 休憩時間
    double workedHours = 0;         // 勤務時間
    double overtimeHours = 0;       // 残業時間
    double earlyHours = 0;          // 早朝時間
    double nightHours = 0;          // 深夜時間
    int specialAllowance = 0;       // 特別手当
    int commute = 0;                // 通勤

    // An undecided shift: no employee and no name.
    bool IsUnassigned() const { return employeeId == 0 && !name.has_value(); }
    // Start and end both "00:00": swept when a screen changes day or closes.
    bool IsBlank() const;
};

ShiftRow ShiftRowFromRecord(const QSqlRecord& record);

// Reads the rows of a query on シフト表 (all columns or some): the columns
// are found by name on the first row, then every row is read by position,
// as a day or a month of shifts is read on every step.
class ShiftRowReader {
public:
    ShiftRow Read(const QSqlQuery& query);

private:
    std::optional<std::array<int, 14>> columns_;
};

// Reads one row by its key.
std::optional<ShiftRow> LoadShiftRow(const QSqlDatabase& db, qint64 id);

// Adds a row with the next key (the row's own id is ignored and set).
DbResult AddShiftRow(const QSqlDatabase& db, ShiftRow& row);

// Writes every column of an existing row.
DbResult SaveShiftRow(const QSqlDatabase& db, const ShiftRow& row);

// The dated shifts of a period (both ends included), of one employee or of
// all, ordered by date, start and key.
DbResult LoadDatedShiftRows(const QSqlDatabase& db, const QDate& from, const QDate& to,
                            std::optional<int> employeeId, QList<ShiftRow>& rows);

}  // namespace divez
