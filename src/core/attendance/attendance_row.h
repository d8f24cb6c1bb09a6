#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace divez {

// One row of 出勤簿: one employee's actual working time on one business day.
// The fields keep the table's stored column order; the grids and the
// corrections go by these positions.
enum class AttendanceColumn {
    Id = 0,          // ID
    Date = 1,        // 日付, the business day
    EmployeeId = 2,  // 氏名ID
    Name = 3,        // 氏名, a copy taken when the row was entered
    Start = 4,       // 出勤時刻, 'hh:mm' or 'ehh:mm'
    End = 5,         // 退勤時刻, 'hh:mm'; empty while the person is still at work
    Break = 6,       // 休憩時間, whole minutes
    Worked = 7,      // 勤務時間
    Overtime = 8,    // 残業時間
    Early = 9,       // 早朝時間
    Night = 10,      // 深夜時間
    Special = 11,    // 特別手当
    Commute = 12,    // 通勤
    Duty = 13,       // 担当ID
};
inline constexpr int kAttendanceColumnCount = 14;

// The stored column names, in stored order.
const QList<QString>& AttendanceColumnNames();

struct AttendanceRow {
    qint64 id = 0;
    QDate date;
    int employeeId = 0;
    QString name;
    QString start;
    QString end;          // empty (or missing) in a row still open
    QVariant breakMinutes;  // as stored: whole minutes, possibly null
    double worked = 0;
    double overtime = 0;
    double early = 0;
    double night = 0;
    int special = 0;
    int commute = 0;
    int dutyId = 0;

    // Clocked in, not yet out: the end time is empty or missing.
    bool IsOpen() const { return end.trimmed().isEmpty(); }
    // The value of one column as the grids show and edit it.
    QVariant Value(AttendanceColumn column) const;
};

// The employees a name box lists.
struct AttendanceEmployee {
    int id = 0;
    QString name;
    bool retired = false;
    bool operator==(const AttendanceEmployee&) const = default;
};

}  // namespace divez
