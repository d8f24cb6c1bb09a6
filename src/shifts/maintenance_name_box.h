#pragma once

#include <QSqlDatabase>

namespace divez {

class EmployeeNameBox;

// Makes `box` list the employees of the shift maintenance tools
// (EmployeesContaining: key not 0, retired ones only with `withRetired`), by a
// part of the name while typing and by the whole of it on leaving.
void LookUpMaintenanceEmployees(EmployeeNameBox* box, const QSqlDatabase& db, bool withRetired);

}  // namespace divez
