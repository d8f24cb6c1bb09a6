/*
 * Reads one month from the database into a print plan and draws such a plan on a canvas.
 * Collecting gives either one sheet, for everybody or a single employee, or one sheet for each
 * employee of a list; both ways fill the cells from shifts and books and finish a sheet with the
 * spare line. A failed read of shifts or employees ends the collection with that error, while a
 * failed book read is only noted in the plan. Drawing works from the finished plan and reads no
 * database.
 */
#include "core/printing/calendar_print_run.h"

#include "core/printing/calendar_print_store.h"

#include <QHash>

namespace divez {

namespace {

// The two lists stay apart because the collectors place the day before only in day 1's cell;
// previousDay is empty when midnightNextDay is off.
struct MonthRows {
    QList<CalendarShiftRow> previousDay;
    QList<CalendarShiftRow> month;
};

Result<MonthRows> ReadShiftRows(const QSqlDatabase& db, const CalendarMonth& month,
                                const CalendarPrintOptions& options, const CalendarShiftScope& scope)
{
    MonthRows rows;
    if (options.midnightNextDay) {
        // The same scope applies to the day before, so a filter on duty or employee also holds for
        // the shifts that move into day 1.
        const QDate before = month.first.addDays(-1);
        auto previous = ReadCalendarShifts(db, before, before, scope);
        if (!previous)
            return Result<MonthRows>::FailFrom(previous);
        rows.previousDay = std::move(*previous);
    }
    auto inMonth = ReadCalendarShifts(db, month.first, month.last, scope);
    if (!inMonth)
        return Result<MonthRows>::FailFrom(inMonth);
    rows.month = std::move(*inMonth);
    return Result<MonthRows>::Ok(std::move(rows));
}

// The schedule-book and reservation lines of the month, into fresh cells.
// A book that cannot be read is left out and the first reason kept in
// `skipped`: the shifts still print.
void CollectBookLines(const QSqlDatabase& db, const CalendarMonth& month, const CalendarPrintOptions& options,
                      CalendarCells& cells, QString& skipped)
{
    const QDate before = month.first.addDays(-1);
    // One read covers the day before and the month, and the rows are split by date afterwards.
    // Without midnightNextDay the range starts on day 1, so the list for the day before stays
    // empty.
    const QDate previousFrom = options.midnightNextDay ? before : month.first;
    if (options.schedule) {
        // After a failed read the count of this kind stays 0, where a book that was read without
        // rows counts 1. The reservations are still tried.
        if (auto rows = ReadScheduleBookRows(db, previousFrom, month.last); !rows) {
            if (skipped.isEmpty())
                skipped = rows.error;
        } else {
            QList<ScheduleBookRow> previous, inMonth;
            for (const ScheduleBookRow& row : *rows)
                (row.date == before ? previous : inMonth).append(row);
            CollectScheduleLines(cells, month, previous, inMonth, options.midnightNextDay);
        }
    }
    if (options.reservations) {
        if (auto rows = ReadReservationBookRows(db, previousFrom, month.last); !rows) {
            if (skipped.isEmpty())
                skipped = rows.error;
        } else {
            QList<ReservationBookRow> previous, inMonth;
            for (const ReservationBookRow& row : *rows)
                (row.date == before ? previous : inMonth).append(row);
            CollectReservationLines(cells, month, previous, inMonth, options.midnightNextDay);
        }
    }
}

// Keeps the order of the employees, which becomes the order of the names in every cell.
QList<OffDutyCandidate> CandidatesOf(const QList<ActiveEmployee>& employees)
{
    QList<OffDutyCandidate> candidates;
    candidates.reserve(employees.size());
    for (const ActiveEmployee& e : employees)
        candidates.append({e.id, e.name});
    return candidates;
}

}  // namespace

Result<CalendarPrintPlan> CollectMonthCalendar(const QSqlDatabase& db, const CalendarPrintOptions& options,
                                               const std::optional<ActiveEmployee>& single)
{
    using R = Result<CalendarPrintPlan>;
    CalendarPrintPlan plan;
    plan.month = CalendarMonthOf(options.month, options.weekStartsMonday);
    CalendarSheet sheet;
    sheet.employee = single;
    StartCalendarCells(sheet.cells, plan.month);

    // In this branch the shifts are not printed; they only strike out whoever works. A person
    // counts as working only through rows the scope lets in, and undecidedOnly plays no part.
    if (options.peopleOff) {
        CalendarShiftScope scope;
        scope.dutyId = options.dutyId;
        if (single)
            scope.employeeId = single->id;
        auto rows = ReadShiftRows(db, plan.month, options, scope);
        if (!rows)
            return R::FailFrom(rows);
        QList<ActiveEmployee> people;
        if (single) {
            people.append(*single);
        } else {
            auto active = ReadActiveEmployees(db);
            if (!active)
                return R::FailFrom(active);
            people = std::move(*active);
        }
        CollectOffDutyLines(sheet.cells, plan.month, CandidatesOf(people), rows->previousDay, rows->month,
                            options.midnightNextDay);
    } else {
        CalendarShiftScope scope;
        scope.dutyId = options.dutyId;
        scope.undecidedOnly = options.undecidedOnly;
        // Undecided shifts carry employee id 0, so a filter on the chosen employee would leave
        // none of them; with undecidedOnly the employee is not put into the scope.
        if (single && !options.undecidedOnly) {
            scope.employeeId = single->id;
            scope.requireName = true;
        }
        auto rows = ReadShiftRows(db, plan.month, options, scope);
        if (!rows)
            return R::FailFrom(rows);
        CollectShiftLines(sheet.cells, plan.month, rows->previousDay, rows->month, options.midnightNextDay,
                          !options.undecidedOnly);
    }
    CollectBookLines(db, plan.month, options, sheet.cells, plan.skipped);
    // Must follow the books as well as the shifts, since the spare line depends on the sum of all
    // three counts.
    AddSpareLine(sheet.cells);
    plan.sheets.append(std::move(sheet));
    return R::Ok(std::move(plan));
}

Result<CalendarPrintPlan> CollectEmployeeCalendars(const QSqlDatabase& db, const CalendarPrintOptions& options,
                                                   const QList<ActiveEmployee>& employees)
{
    using R = Result<CalendarPrintPlan>;
    CalendarPrintPlan plan;
    plan.month = CalendarMonthOf(options.month, options.weekStartsMonday);
    // The book lines are the same for every employee, so they are read once into these cells and
    // each sheet starts as a copy of them.
    CalendarCells shared;
    StartCalendarCells(shared, plan.month);
    CollectBookLines(db, plan.month, options, shared, plan.skipped);

    // One read of the month for everybody, then each employee's rows.
    CalendarShiftScope scope;
    scope.dutyId = options.dutyId;
    scope.requireName = !options.peopleOff;
    auto rows = ReadShiftRows(db, plan.month, options, scope);
    if (!rows)
        return R::FailFrom(rows);
    // Appending in read order keeps each employee's rows sorted by date, which the placing of
    // lines relies on.
    QHash<int, MonthRows> byEmployee;
    for (const CalendarShiftRow& row : rows->previousDay)
        byEmployee[row.employeeId].previousDay.append(row);
    for (const CalendarShiftRow& row : rows->month)
        byEmployee[row.employeeId].month.append(row);

    for (const ActiveEmployee& employee : employees) {
        CalendarSheet sheet;
        sheet.employee = employee;
        sheet.cells = shared;
        RestartShiftCells(sheet.cells, plan.month);
        // An employee without shifts gets empty rows here and still gets a sheet: day lines and
        // books only, or in people-off mode the name on every day.
        const MonthRows own = byEmployee.value(employee.id);
        if (options.peopleOff)
            CollectOffDutyLines(sheet.cells, plan.month, CandidatesOf({employee}), own.previousDay, own.month,
                                options.midnightNextDay);
        else
            CollectShiftLines(sheet.cells, plan.month, own.previousDay, own.month, options.midnightNextDay,
                              !options.undecidedOnly);
        // Decided for each sheet, because the shift counts differ between employees while the book
        // counts are shared.
        AddSpareLine(sheet.cells);
        plan.sheets.append(std::move(sheet));
    }
    return R::Ok(std::move(plan));
}

Result<bool> MonthHasShifts(const QSqlDatabase& db, const CalendarPrintOptions& options,
                            const std::optional<int>& employeeId)
{
    // Only the dates of the month itself are counted; the day before day 1 is not part of the
    // range, whatever midnightNextDay says.
    const CalendarMonth month = CalendarMonthOf(options.month, options.weekStartsMonday);
    const auto count = CountCalendarShifts(db, month.first, month.last, options.dutyId, employeeId);
    if (!count)
        return Result<bool>::FailFrom(count);
    return Result<bool>::Ok(*count > 0);
}

int DrawCalendarPlan(PrintCanvas& canvas, const CalendarPrintPlan& plan, const CalendarPageHeader& header,
                     bool schedule, bool reservations, int copies)
{
    canvas.SetPaperSize(kPaperA4);
    canvas.SetOrientation(QPageLayout::Landscape);
    canvas.SetFontName(header.fontName);
    // The canvas may already hold pages, so the result is the distance from this page and not the
    // page number itself.
    const int start = canvas.Page();
    bool drew = false;
    for (const CalendarSheet& sheet : plan.sheets) {
        CalendarPageInput input{&sheet.cells, schedule, reservations, header};
        for (int copy = 0; copy < copies; ++copy) {
            // Copies of one sheet come out together: two sheets with two copies print as first,
            // first, second, second. The compact render leaves its last page open, so the break
            // after it keeps the next copy off that page.
            RenderCalendarPage(canvas, input, plan.month.weekRows);
            canvas.NewPage();
            drew = true;
        }
    }
    // Reached with nothing drawn when the plan has no sheets or copies is 0 or less.
    if (!drew)
        return 0;
    // The page break after the last copy is pending and opens no page.
    return canvas.Page() - start;
}

}  // namespace divez
