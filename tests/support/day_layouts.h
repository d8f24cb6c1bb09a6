#pragma once

#include <vector>

namespace divez::test {

// The order in which the rows of days 0 .. days - 1 are written when each
// is followed by `others` days of other years (day numbers from 400 on):
// the period's rows then lie over far more of the file than they fill.
inline std::vector<int> DaysAmongOtherYears(int days, int others)
{
    std::vector<int> order;
    for (int day = 0; day < days; ++day) {
        order.push_back(day);
        for (int other = 0; other < others; ++other)
            order.push_back(400 + day * others + other);
    }
    return order;
}

}  // namespace divez::test
