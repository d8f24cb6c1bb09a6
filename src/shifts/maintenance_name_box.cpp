/*
 * Gives a name box its employee lookup: the installed function holds its own copy of the
 * connection handle and the retired flag, runs the query on each call, and hands a failed query
 * back as an error rather than as an empty list.
 */
#include "shifts/maintenance_name_box.h"

#include "shifts/shift_maintenance_store.h"
#include "ui/employee_name_box.h"

namespace divez {

void LookUpMaintenanceEmployees(EmployeeNameBox* box, const QSqlDatabase& db, bool withRetired)
{
    box->SetLookup([db, withRetired](const QString& text) {
        using R = Result<QList<NameBoxEmployee>>;
        const Loaded<EmployeeName> found = EmployeesContaining(db, text, withRetired);
        if (!found)
            return R::Fail(found.error);
        QList<NameBoxEmployee> employees;
        for (const EmployeeName& e : *found)
            employees.append({e.employeeId, e.name});
        return R::Ok(employees);
    });
}

}  // namespace divez
