#include "ui/active_employee_lookups.h"

#include "data/active_employees.h"
#include "ui/employee_name_box.h"

namespace divez {

void LookUpActiveEmployeesIn(EmployeeNameBox* box, const QSqlDatabase& db, const QStringList& listingEveryone)
{
    box->SetLookup([db, listingEveryone](const QString& text) {
        using R = Result<QList<NameBoxEmployee>>;
        const bool everyone = text.isEmpty() || listingEveryone.contains(text);
        const Result<QList<ActiveEmployee>> found =
            ReadActiveEmployees(db, everyone ? std::nullopt : std::optional<QString>(text));
        if (!found)
            return R::Fail(found.error);
        QList<NameBoxEmployee> employees;
        for (const ActiveEmployee& e : *found)
            employees.append({e.id, e.name});
        return R::Ok(employees);
    });
}

}  // namespace divez
