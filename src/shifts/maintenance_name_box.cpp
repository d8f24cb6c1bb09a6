#include "shifts/maintenance_name_box.h"

#include "shifts/shift_maintenance_store.h"
#include "ui/employee_name_box.h"

namespace divez {

void LookUpMaintenanceEmployees(EmployeeNameBox* box, const QSqlDatabase& db, bool withRetired)
{
    auto lookup = [db, withRetired](bool whole) {
        return [db, withRetired, whole](const QString& text) {
            using R = Result<QList<NameBoxEmployee>>;
            if (whole && text.isEmpty())
                return R::Ok({});
            const Loaded<EmployeeName> found = EmployeesContaining(db, text, withRetired);
            if (!found)
                return R::Fail(found.error);
            QList<NameBoxEmployee> employees;
            for (const EmployeeName& e : *found) {
                if (!whole || e.name == text)
                    employees.append({e.employeeId, e.name});
            }
            return R::Ok(employees);
        };
    };
    box->SetLookups(lookup(false), lookup(true));
}

}  // namespace divez
