#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace divez {

class EmployeeNameBox;

// Makes `box` list the active employees of `db` (氏名ID order): by a part of
// the name while typing, by the whole of it on leaving. The texts in
// `listingEveryone` (a screen's own placeholders, besides the box's
// everyone text) list every active employee and match no name.
void LookUpActiveEmployeesIn(EmployeeNameBox* box, const QSqlDatabase& db,
                             const QStringList& listingEveryone = {});

}  // namespace divez
