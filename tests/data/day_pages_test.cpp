// Where a row of a long dated read lies, from its per-day counts alone.
#include "data/day_pages.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct PlaceCase {
    const char* name;
    // Each ordinal refers to the read as the earlier drops left it, not to the original numbering.
    QList<int> dropped;  // ordinals dropped first, in turn
    int ordinal;
    const char* day;  // nullptr: outside the read
    // Rows of the same day ahead of this one; not compared when day is nullptr.
    int before;
    int total;
};

// Three days of 3, 0 and 2 rows, then a day of 4.
DayPages Days()
{
    // Ordinals run from 0 across the days: 0 to 2 lie on the 1st, 3 and 4 on the 3rd, 5 to 8 on
    // the 4th.
    return DayPages({{u"2024-04-01"_s, 3}, {u"2024-04-02"_s, 0}, {u"2024-04-03"_s, 2}, {u"2024-04-04"_s, 4}});
}

class DayPagesTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DayPagesTest, PlaceOfARow)
{
    const PlaceCase& c = GetParam();
    DayPages days = Days();
    for (const int ordinal : c.dropped)
        days.Drop(ordinal);
    EXPECT_EQ(days.Total(), c.total);
    const DayPages::Place place = days.PlaceOf(c.ordinal);
    if (!c.day) {
        EXPECT_FALSE(place.day.isValid());
        return;
    }
    EXPECT_EQ(place.day.toString(), QString::fromLatin1(c.day));
    EXPECT_EQ(place.before, c.before);
}

// Dropping 6 leaves the last day three rows at ordinals 5 to 7, so ordinal 6 still has one row
// before it. Dropping 3 twice removes both rows of the 3rd, because the second row moves up to 3
// after the first drop; ordinal 3 then opens the 4th.
INSTANTIATE_TEST_SUITE_P(
    Rows, DayPagesTest,
    ::testing::Values(PlaceCase{"FirstRow", {}, 0, "2024-04-01", 0, 9},
                      PlaceCase{"LastOfTheFirstDay", {}, 2, "2024-04-01", 2, 9},
                      PlaceCase{"AnEmptyDayIsSkipped", {}, 3, "2024-04-03", 0, 9},
                      PlaceCase{"InsideALaterDay", {}, 6, "2024-04-04", 1, 9},
                      PlaceCase{"LastRow", {}, 8, "2024-04-04", 3, 9},
                      PlaceCase{"PastTheEnd", {}, 9, nullptr, 0, 9},
                      PlaceCase{"BeforeTheStart", {}, -1, nullptr, 0, 9},
                      PlaceCase{"DroppedRowMovesTheDayUp", {1}, 2, "2024-04-03", 0, 8},
                      PlaceCase{"DroppedRowOfTheSameDay", {6}, 6, "2024-04-04", 1, 8},
                      PlaceCase{"DayDroppedToNothing", {3, 3}, 3, "2024-04-04", 0, 7},
                      PlaceCase{"DropPastTheEndChangesNothing", {9}, 8, "2024-04-04", 3, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// Without days even ordinal 0 is outside the read, so the place must carry an invalid day.
TEST(DayPages, EmptyReadHasNoPlace)
{
    const DayPages none;
    EXPECT_EQ(none.Total(), 0);
    EXPECT_FALSE(none.PlaceOf(0).day.isValid());
}

}  // namespace
}  // namespace divez
