/*
 * Gives the stored column names of an attendance row and reads a row's fields by column, so that
 * grids and corrections can go by position.
 */
#include "core/attendance/attendance_row.h"

#include "data/stored_date.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {

const QList<QString>& AttendanceColumnNames()
{
    // The order has to match the enum's numbers, because a column's number is the index into this
    // list; a name in the wrong place would send an edit to another column.
    static const QList<QString> names{u"ID"_s,       u"日付"_s,     u"氏名ID"_s,   u"氏名"_s,
                                      u"出勤時刻"_s, u"退勤時刻"_s, u"休憩時間"_s, u"勤務時間"_s,
                                      u"残業時間"_s, u"早朝時間"_s, u"深夜時間"_s, u"特別手当"_s,
                                      u"通勤"_s,     u"担当ID"_s};
    return names;
}

QVariant AttendanceRow::Value(AttendanceColumn column) const
{
    switch (column) {
    case AttendanceColumn::Id: return id;
    // The date is turned into display text; the other fields go out with their own types.
    case AttendanceColumn::Date: return ToShownDate(date);
    case AttendanceColumn::EmployeeId: return employeeId;
    case AttendanceColumn::Name: return name;
    case AttendanceColumn::Start: return start;
    case AttendanceColumn::End: return end;
    case AttendanceColumn::Break: return breakMinutes;
    case AttendanceColumn::Worked: return worked;
    case AttendanceColumn::Overtime: return overtime;
    case AttendanceColumn::Early: return early;
    case AttendanceColumn::Night: return night;
    case AttendanceColumn::Special: return special;
    case AttendanceColumn::Commute: return commute;
    case AttendanceColumn::Duty: return dutyId;
    }
    return {};
}

}  // namespace divez
