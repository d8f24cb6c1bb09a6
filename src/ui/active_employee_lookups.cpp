/*
 * Ties a name box's lookup to a read of the active employees.
 */
#include "ui/active_employee_lookups.h"

#include "data/active_employees.h"
#include "ui/employee_name_box.h"

namespace divez {

void LookUpActiveEmployeesIn(EmployeeNameBox* box, const QSqlDatabase& db, const QStringList& listingEveryone)
{
    // Captured by copy, since the box may call this after the arguments are gone.
    box->SetLookup([db, listingEveryone](const QString& text) {
        const bool everyone = text.isEmpty() || listingEveryone.contains(text);
        return NameBoxEmployeesOf(ReadActiveEmployees(db, everyone ? std::nullopt : std::optional<QString>(text)));
    });
}

}  // namespace divez
