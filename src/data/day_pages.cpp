/*
 * Turns per-day row counts into running start ordinals, which a binary search maps back to a row's
 * day; dropping a row shifts the later starts.
 */
#include "data/day_pages.h"

#include <algorithm>

namespace divez {

DayPages::DayPages(QList<DayRows> days) : days_(std::move(days))
{
    starts_.reserve(days_.size() + 1);
    int start = 0;
    for (const DayRows& d : days_) {
        starts_ << start;
        start += d.rows;
    }
    starts_ << start;
}

DayPages::Place DayPages::PlaceOf(int ordinal) const
{
    if (ordinal < 0 || ordinal >= Total())
        return {};
    // The last day starting at or before the row.
    const auto after = std::upper_bound(starts_.cbegin(), starts_.cend() - 1, ordinal);
    // With counts 2, 0, 3 the starts are 0, 2, 2, 5: ordinal 2 gives index 2, passing over the
    // empty day.
    const qsizetype day = (after - starts_.cbegin()) - 1;
    return {days_.at(day).day, ordinal - starts_.at(day)};
}

void DayPages::Drop(int ordinal)
{
    if (ordinal < 0 || ordinal >= Total())
        return;
    const auto after = std::upper_bound(starts_.cbegin(), starts_.cend() - 1, ordinal);
    const qsizetype day = (after - starts_.cbegin()) - 1;
    --days_[day].rows;
    // Includes the closing total, so Total() shrinks too; a day left without rows keeps its entry.
    for (qsizetype i = day + 1; i < starts_.size(); ++i)
        --starts_[i];
}

}  // namespace divez
