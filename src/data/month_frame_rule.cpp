/*
 * Computes a month's bounds and grid by date arithmetic.
 */
#include "data/month_frame_rule.h"

namespace divez {

MonthFrame MonthFrameFor(const QDate& anyDay, bool mondayFirst)
{
    MonthFrame f;
    f.start = QDate(anyDay.year(), anyDay.month(), 1);
    f.end = f.start.addMonths(1).addDays(-1);
    f.days = f.end.day();
    const int iso = f.start.dayOfWeek();  // 1 = Monday
    f.offset = mondayFirst ? iso - 1 : iso % 7;
    // Adding 6 rounds up: offset 6 with 30 days gives 42 / 7 = 6.
    f.weekRows = (f.offset + f.days + 6) / 7;
    return f;
}

}  // namespace divez
