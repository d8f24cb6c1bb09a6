#pragma once

// The database side of the bulk shift commands: changing the duty of many
// shifts, handing the shifts of one owner to another, and deleting the shifts
// of one owner. Each change counts and writes inside one immediate
// transaction and reports the rows the statement really changed, so a result
// line can never claim a change that the database refused. No widgets, no
// message boxes: the screens word the outcome.

#include "data/database.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

namespace divez {

// A range of 日付, both days included.
struct DateRange {
    QDate first;
    QDate last;
    bool IsValid() const { return first.isValid() && last.isValid(); }
};

// The seven weekday templates (2000/01/01 to 2000/01/07), whatever period a
// screen shows.
DateRange WeekdayTemplateRange();

// A query text with the values it binds, for the preview grids.
struct BoundQuery {
    QString sql;
    QVariantList values;
};

// The outcome of one bulk change.
struct [[nodiscard]] BulkOutcome {
    enum class Status {
        Done,         // committed; `rows` rows changed or deleted
        NoSourceKey,  // no source 氏名ID was given: refused, nothing ran
        BadRange,     // a date of the range is missing: refused, nothing ran
        Failed,       // the database refused; everything was rolled back
    };
    Status status = Status::Done;
    int counted = 0;  // rows the selection found just before the change
    int rows = 0;     // rows the statement changed (0 unless Done)
    QString error;    // the database's reason when Failed

    bool ok() const { return status == Status::Done; }
    static BulkOutcome Refused(Status s) { return {s, 0, 0, {}}; }
};

// ---- Duties ----------------------------------------------------------------

// Gives the default duty 0 to every shift row without a duty, whatever its
// date (basic shifts and weekday templates too), so such shifts can be chosen
// by their duty. `changed` receives the rows filled.
DbResult FillBlankShiftDuties(const QSqlDatabase& db, int* changed = nullptr);

struct DutyChange {
    DateRange range;
    // The one employee whose shifts change; none means every shift of the
    // range: every employee's, the undecided ones and those of employees who
    // retired or were deleted.
    std::optional<int> employeeId;
    int sourceDutyId = 0;
    int targetDutyId = 0;
};

// Sets 担当ID to the target on the rows of the range that carry the source.
BulkOutcome ChangeShiftDuties(const QSqlDatabase& db, const DutyChange& change);

// The preview of the duty change: every column of the rows of the range
// (dates shown as yyyy/MM/dd), optionally of one duty and one employee,
// ordered by day, start, end and employee.
BoundQuery DutyChangePreviewQuery(const DateRange& range, std::optional<int> employeeId,
                                  std::optional<int> sourceDutyId);

// ---- Owners ----------------------------------------------------------------

// Whose shifts a reassignment or deletion works on.
struct OwnerSelection {
    DateRange range;
    // The source 氏名ID; 0 is the undecided shifts. None means the user gave
    // no key, and every change refuses it (it must never widen to every
    // shift of the range).
    std::optional<int> sourceId;
    int dutyId = 0;  // 0: every duty
};

// The new owner: an employee, or nobody (the shifts become undecided:
// 氏名ID 0 and no name).
struct NewOwner {
    int employeeId = 0;
    std::optional<QString> name;

    static NewOwner Nobody() { return {}; }
    static NewOwner Employee(int id, const QString& name) { return {id, name}; }
    bool IsNobody() const { return employeeId == 0 && !name.has_value(); }
};

// Counts the rows an owner selection covers (no change).
BulkOutcome CountOwnerShifts(const QSqlDatabase& db, const OwnerSelection& selection);

// Writes the new owner's 氏名ID and 氏名 into the selected rows; nothing else
// of the rows changes.
BulkOutcome ReassignShiftOwner(const QSqlDatabase& db, const OwnerSelection& selection,
                               const NewOwner& owner);

// Deletes the selected rows.
BulkOutcome DeleteOwnerShifts(const QSqlDatabase& db, const OwnerSelection& selection);

// The owner filter of the reassignment preview.
struct PreviewOwner {
    enum class Kind {
        Any,       // no condition on the owner
        Employee,  // 氏名ID = id (0: the undecided shifts)
        NoRows,    // a key that is no number: selects nothing
    };
    Kind kind = Kind::Any;
    int employeeId = 0;
};

// The preview of the reassignment dialog, ordered by day, start, end and
// employee; `dutyId` 0 means every duty.
BoundQuery ReassignPreviewQuery(const DateRange& range, int dutyId, const PreviewOwner& owner);

// The 氏名 of the first stored shift of a key, any date and duty; none when the
// key has no shift. `found` tells whether any row exists (a row may carry no
// name).
std::optional<QString> FirstShiftName(const QSqlDatabase& db, int employeeId, bool* found);

// ---- Employee lists of the name boxes --------------------------------------

struct BulkEmployeeChoice {
    int id = 0;
    QString name;
    bool operator==(const BulkEmployeeChoice&) const = default;
};

// Active employees (not retired), ordered by 氏名ID. Without a text: every
// active employee but the key 0; with a text: those whose 氏名 contains it
// (% and _ in the text match themselves).
DbResult LoadActiveEmployees(const QSqlDatabase& db, const std::optional<QString>& containing,
                             QList<BulkEmployeeChoice>* rows);

// Employees that can be the source of a reassignment, retired ones included.
// Without a text: every employee but the key 0; with a text: every employee
// whose 氏名 contains it.
DbResult LoadSourceEmployees(const QSqlDatabase& db, const std::optional<QString>& containing,
                             QList<BulkEmployeeChoice>* rows);

// The one employee a typed text chooses: the only row of the list, or else
// the only row whose name is exactly the text (so an employee whose whole
// name is part of another's can still be chosen).
std::optional<BulkEmployeeChoice> SingleMatch(const QList<BulkEmployeeChoice>& rows, const QString& text);

// A 氏名ID as typed: a whole number from -32768 to 32767, surrounding blanks
// allowed; none for anything else, the empty text included.
std::optional<int> EmployeeKeyFromText(const QString& text);

}  // namespace divez
