// The staff not yet on a day: each shift's name takes one employee of that
// name off the ledger's list (the first still on it), in the ledger's order.
#include "shifts/day_shift_store.h"

#include <gtest/gtest.h>

#include <optional>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct UnscheduledCase {
    const char* label;
    // In ledger order; the expected list has to keep that order whatever the order of the shifts.
    QStringList staff;
    QList<std::optional<QString>> rowNames;  // unset: an undecided shift
    QStringList expected;
};

void PrintTo(const UnscheduledCase& c, std::ostream* os) { *os << c.label; }

class UnscheduledStaffTest : public ::testing::TestWithParam<UnscheduledCase> {};

// Builds the ledger and the day's shifts from plain names and compares the names left over.
TEST_P(UnscheduledStaffTest, TakesOneEmployeeOffForEachShift)
{
    const UnscheduledCase& c = GetParam();
    QList<StaffName> staff;
    // The numbers run 1, 2, 3 by position, so two employees of one name are still two different
    // entries.
    for (const QString& name : c.staff)
        staff.append(StaffName{int(staff.size()) + 1, name});
    QList<ShiftRow> rows;
    // Only the name is filled in; the times and the other fields keep their defaults, so the
    // result has to follow from the names alone.
    for (const std::optional<QString>& name : c.rowNames) {
        ShiftRow row;
        row.name = name;
        rows.append(row);
    }
    EXPECT_EQ(UnscheduledStaff(staff, rows), c.expected);
}

// The repeated names fix the counting: with two 山田 in the ledger one shift removes the first and
// leaves the later one in its place, and two shifts remove both. A third shift of a name held once
// has nobody left to take and must not touch 佐藤. An unset, empty or unknown name removes nobody.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnscheduledStaffTest,
    ::testing::Values(
        UnscheduledCase{"NobodyOnTheDay", {u"山田"_s, u"佐藤"_s}, {}, {u"山田"_s, u"佐藤"_s}},
        UnscheduledCase{"ScheduledTakenOffInLedgerOrder",
                        {u"山田"_s, u"佐藤"_s, u"鈴木"_s},
                        {u"鈴木"_s, u"山田"_s},
                        {u"佐藤"_s}},
        UnscheduledCase{"UndecidedAndUnknownNamesTakeNobody",
                        {u"山田"_s, u"佐藤"_s},
                        {std::nullopt, u"田中"_s, u""_s},
                        {u"山田"_s, u"佐藤"_s}},
        UnscheduledCase{"SameNameTwiceTakesTheFirstOnly",
                        {u"山田"_s, u"佐藤"_s, u"山田"_s},
                        {u"山田"_s},
                        {u"佐藤"_s, u"山田"_s}},
        UnscheduledCase{"TwoShiftsOfOneNameTakeTwo",
                        {u"山田"_s, u"佐藤"_s, u"山田"_s},
                        {u"山田"_s, u"山田"_s},
                        {u"佐藤"_s}},
        UnscheduledCase{"MoreShiftsThanEmployeesOfTheName",
                        {u"山田"_s, u"佐藤"_s},
                        {u"山田"_s, u"山田"_s, u"山田"_s},
                        {u"佐藤"_s}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
