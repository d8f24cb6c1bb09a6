/*
 * Maps the calculation-unit text to minutes; half-width "30分" gives 15.
 */
#include "core/shifts/hour_options.h"

namespace divez {

int CalculationUnit(QStringView calculationUnitText)
{
    return calculationUnitText == u"３０分" ? 30 : 15;
}

}  // namespace divez
