#include "ui/active_employee_lookups.h"

#include "data/active_employees.h"
#include "ui/employee_name_box.h"

namespace divez {

void LookUpActiveEmployeesIn(EmployeeNameBox* box, const QSqlDatabase& db, const QStringList& listingEveryone)
{
    auto lookup = [db, listingEveryone](bool whole) {
        return [db, listingEveryone, whole](const QString& text) {
            using R = Result<QList<NameBoxEmployee>>;
            const bool everyone = text.isEmpty() || listingEveryone.contains(text);
            if (everyone && whole)
                return R::Ok({});
            const Result<QList<ActiveEmployee>> found =
                ReadActiveEmployees(db, everyone ? std::nullopt : std::optional<QString>(text));
            if (!found)
                return R::Fail(found.error);
            QList<NameBoxEmployee> employees;
            for (const ActiveEmployee& e : *found) {
                if (!whole || e.name == text)
                    employees.append({e.id, e.name});
            }
            return R::Ok(employees);
        };
    };
    box->SetLookups(lookup(false), lookup(true));
}

}  // namespace divez
