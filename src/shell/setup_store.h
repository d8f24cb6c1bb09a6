#pragma once

#include <QSqlDatabase>

#include <optional>

namespace divez {

// The counts the wizard shows; a count that could not be read is absent.
struct SetupCounts {
    std::optional<int> activeEmployees;
    std::optional<int> weekdayTemplates;  // rows dated on the seven weekday key dates
    std::optional<int> duties;            // duties other than the reserved 0
    std::optional<int> basicShifts;       // rows dated on the basic-shift key date
    // Why a count is missing (the first failure, in the storage layer's
    // words); empty when every count was read.
    QString failure;
};
SetupCounts ReadSetupCounts(const QSqlDatabase& db);

}  // namespace divez
