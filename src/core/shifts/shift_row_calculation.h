#pragma once

#include "core/shifts/shift_hours.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace divez {

struct PayrollRules;

// The two tables whose rows carry the same time, break and hour columns.
enum class HourRowTable { Shift, Attendance };  // シフト表, 出勤簿

// A cell edit that is not stored yet: it is written together with the hour
// columns it leads to, or not at all.
struct ShiftRowEdit {
    std::optional<QString> start;        // 出勤時刻 as the time parsing left it
    std::optional<QString> end;          // 退勤時刻
    std::optional<QVariant> breakMinutes;  // 休憩時間
    // The times the hours are computed from when they differ from the times
    // stored: the attendance book keeps a corrected time as typed and
    // computes the hours from its grace-rounded form.
    std::optional<QString> hoursStart;
    std::optional<QString> hoursEnd;
};

enum class RowCalculationStatus {
    Stored,               // the hour columns (and the edit) are saved
    RefusedBreakTooLong,  // the break is longer than the worked time; nothing written
    RefusedBadBreak,      // a break below 0 or not a whole number; nothing written
    RowNotFound,
    DatabaseError,
};

struct [[nodiscard]] RowCalculationResult {
    RowCalculationStatus status = RowCalculationStatus::Stored;
    ShiftHourColumns columns;  // what was stored
    QString error;             // for DatabaseError

    bool stored() const { return status == RowCalculationStatus::Stored; }
    // A refused edit is signalled by the system beep only, as the user sees
    // the cell fall back to its stored value.
    bool shouldBeep() const
    {
        return status == RowCalculationStatus::RefusedBreakTooLong
               || status == RowCalculationStatus::RefusedBadBreak;
    }
};

// Recomputes the hour columns of one stored row (by ID) from its times and
// break, with `edit` applied over the stored values, and saves the row in
// one transaction (or in the caller's, when one is open on `db`). A refused
// edit writes nothing, so the row keeps its stored values; the key, date,
// duty and employee are never written.
RowCalculationResult ShiftHoursCalculation(const QSqlDatabase& db, HourRowTable table, qint64 id,
                                           const HourOptions& options, const PayrollRules& rules,
                                           const ShiftRowEdit& edit = {});

}  // namespace divez
