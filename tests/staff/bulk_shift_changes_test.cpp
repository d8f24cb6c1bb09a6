/*
 * Runs the bulk shift operations against a seeded database and compares the returned BulkOutcome
 * with the row ids found in the table afterwards. Tests that need data build their own
 * SeededWorkplace, so they start from the same 14 shifts and may change or delete rows freely. Two
 * parameterised tables cover selection by period, employee and duty; single tests cover refusals,
 * blank duties, employee searches and key parsing. The expected ids depend on the seed, so a
 * changed seed row can alter the results of many cases at once.
 */
#include "staff/bulk_shift_changes.h"

#include "bulk_test_data.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::RowIds;
using test::TempWorkplace;

// Covers ten days, not the whole month, and both ends count: the one-day cases for May 1 and May
// 10 still select rows 1 and 7. Shift 8 belongs to employee 1 but falls outside, which shows that
// the period limits a selection.
const DateRange kMay{QDate(2024, 5, 1), QDate(2024, 5, 10)};

struct SeededWorkplace : TempWorkplace {
    SeededWorkplace() { test::SeedBulkShifts(*this); }
    // Counts the whole table, including weekday templates and the basic shift, so it can reveal a
    // deletion outside the chosen period.
    int ShiftCount() const { return Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt(); }
};

// ---- Blank duties ----------------------------------------------------------

TEST(FillBlankShiftDuties, GivesEveryRowWithoutDutyTheDefaultDuty)
{
    SeededWorkplace w;
    int changed = -1;
    ASSERT_TRUE(FillBlankShiftDuties(w.db(), &changed).ok);
    EXPECT_EQ(changed, 2);  // the dated shift 9 and the basic shift 30
    // toInt() also gives 0 for a NULL value, so this line alone cannot tell a filled duty from a
    // blank one; the IS NULL query below settles that.
    EXPECT_EQ(w.Scalar(u"SELECT 担当ID FROM シフト表 WHERE ID = 30"_s).toInt(), 0);
    EXPECT_EQ(RowIds(w, u"担当ID IS NULL"_s), QList<int>());
    // A second run finds nothing left to fill and must overwrite the earlier 2 with 0.
    ASSERT_TRUE(FillBlankShiftDuties(w.db(), &changed).ok);
    EXPECT_EQ(changed, 0);
}

// ---- Duty change -----------------------------------------------------------

struct DutyCase {
    // Becomes part of the test name, so it must be unique within the suite and use only characters
    // GoogleTest accepts there.
    const char* name;
    DateRange range;
    // No value selects all employees, while 0 is a real key that selects only undecided shifts.
    std::optional<int> employee;
    // Here duty 0 is the default duty itself, unlike in OwnerCase, where 0 leaves the duty open.
    int source;
    int target;
    QList<int> changed;  // rows that carry the target afterwards, of those that did not before
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const DutyCase& c, std::ostream* os) { *os << c.name; }

class DutyChangeTable : public ::testing::TestWithParam<DutyCase> {};

TEST_P(DutyChangeTable, ChangesExactlyTheSelectedRowsAndReportsThem)
{
    const DutyCase& c = GetParam();
    SeededWorkplace w;
    // Shift 9 starts with a blank duty; filling it with 0 first is what lets the FromDefaultDuty
    // case expect it.
    ASSERT_TRUE(FillBlankShiftDuties(w.db()).ok);
    // Rows already holding the target are noted before the change so they can be subtracted later.
    // For AllEmployees these are 2, 4 and 22; afterwards 1 to 7 and 22 hold duty 2, which leaves
    // 1, 3, 5, 6 and 7.
    const QList<int> before = RowIds(w, u"担当ID = %1"_s.arg(c.target));

    const BulkOutcome out = ChangeShiftDuties(w.db(), {c.range, c.employee, c.source, c.target});
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.rows, c.changed.size());
    EXPECT_EQ(out.counted, out.rows);

    QList<int> now = RowIds(w, u"担当ID = %1"_s.arg(c.target));
    for (int id : before)
        now.removeOne(id);
    // List equality depends on order, so the expected ids in the table are written in ascending
    // order.
    EXPECT_EQ(now, c.changed);
}

// Dated shifts and weekday templates are separate selections: duty 1 gives rows 1, 3, 5, 6 and 7
// for the period but 20, 21 and 23 for the template range. NothingMatches expects success with
// zero rows, so an empty selection is not an error.
INSTANTIATE_TEST_SUITE_P(
    Selections, DutyChangeTable,
    ::testing::Values(
        // Every employee: their shifts, the undecided one, the retired and the deleted employee's.
        DutyCase{"AllEmployees", kMay, std::nullopt, 1, 2, {1, 3, 5, 6, 7}},
        DutyCase{"OneEmployee", kMay, 1, 1, 2, {1, 7}},
        DutyCase{"UndecidedShiftsByKey0", kMay, 0, 2, 1, {4}},
        DutyCase{"DeletedEmployeeKey", kMay, 9, 1, 2, {6}},
        DutyCase{"FromDefaultDuty", kMay, std::nullopt, 0, 1, {9}},
        DutyCase{"ToDefaultDuty", kMay, std::nullopt, 2, 0, {2, 4}},
        DutyCase{"FirstAndLastDayIncluded", {QDate(2024, 5, 1), QDate(2024, 5, 1)}, std::nullopt, 1, 2, {1}},
        DutyCase{"WeekdayTemplatesAll", WeekdayTemplateRange(), std::nullopt, 1, 2, {20, 21, 23}},
        DutyCase{"WeekdayTemplatesOneEmployee", WeekdayTemplateRange(), 1, 1, 2, {20}},
        DutyCase{"NothingMatches", kMay, 3, 1, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeShiftDuties, BasicShiftsNeverChange)
{
    SeededWorkplace w;
    // Gives basic shift 30 duty 0, making it a candidate for both changes from 0 to 1 below. Left
    // blank, it would read as 0 at the end anyway and the check would prove nothing.
    ASSERT_TRUE(FillBlankShiftDuties(w.db()).ok);
    ASSERT_TRUE(ChangeShiftDuties(w.db(), {WeekdayTemplateRange(), std::nullopt, 0, 1}).ok());
    ASSERT_TRUE(ChangeShiftDuties(w.db(), {kMay, std::nullopt, 0, 1}).ok());
    EXPECT_EQ(w.Scalar(u"SELECT 担当ID FROM シフト表 WHERE ID = 30"_s).toInt(), 0);
}

TEST(ChangeShiftDuties, ARefusedStatementIsAFailureAndChangesNothing)
{
    SeededWorkplace w;
    test::RefuseShiftChanges(w);
    // Without the refusal this selection would change five rows, so zero rows and an unchanged
    // duty 2 list show that no partial result remains.
    const BulkOutcome out = ChangeShiftDuties(w.db(), {kMay, std::nullopt, 1, 2});
    EXPECT_EQ(out.status, BulkOutcome::Status::Failed);
    EXPECT_EQ(out.rows, 0);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(RowIds(w, u"担当ID = 2"_s), (QList<int>{2, 4, 22}));
}

TEST(ChangeShiftDuties, AMissingDateIsRefused)
{
    SeededWorkplace w;
    // Only the start is missing; a valid end date does not make the range acceptable.
    const BulkOutcome out = ChangeShiftDuties(w.db(), {{QDate(), QDate(2024, 5, 10)}, std::nullopt, 1, 2});
    EXPECT_EQ(out.status, BulkOutcome::Status::BadRange);
    EXPECT_EQ(RowIds(w, u"担当ID = 2"_s), (QList<int>{2, 4, 22}));
}

// ---- Owners ----------------------------------------------------------------

struct OwnerCase {
    const char* name;
    DateRange range;
    int source;
    // 0 means any duty: employee 1 with 0 selects template rows 20 and 22, whose duties differ,
    // while 2 selects only row 22.
    int duty;
    QList<int> selected;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class OwnerTable : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerTable, ReassignMovesExactlyTheSelectedRows)
{
    const OwnerCase& c = GetParam();
    SeededWorkplace w;
    const OwnerSelection s{c.range, c.source, c.duty};
    // Counting with the same selection first ties the preview to the later change: both must
    // report the size of the expected list.
    const BulkOutcome counted = CountOwnerShifts(w.db(), s);
    ASSERT_TRUE(counted.ok());
    EXPECT_EQ(counted.counted, c.selected.size());

    const BulkOutcome out = ReassignShiftOwner(w.db(), s, NewOwner::Employee(4, u"田中一郎"_s));
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.rows, c.selected.size());
    EXPECT_EQ(out.counted, out.rows);
    // Works as an exact check because no seeded shift carries this key and name together;
    // KeyWithoutShifts expects an empty list here.
    EXPECT_EQ(RowIds(w, u"氏名ID = 4 AND 氏名 = '田中一郎'"_s), c.selected);
}

TEST_P(OwnerTable, DeleteRemovesExactlyTheSelectedRows)
{
    const OwnerCase& c = GetParam();
    SeededWorkplace w;
    const int before = w.ShiftCount();
    const BulkOutcome out = DeleteOwnerShifts(w.db(), {c.range, c.source, c.duty});
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.rows, c.selected.size());
    // The total and the loop below need each other. For employee 1 the count must fall from 14 to
    // 12 and rows 1 and 7 must be gone, which leaves no room for another row to have been deleted.
    EXPECT_EQ(w.ShiftCount(), before - c.selected.size());
    for (int id : c.selected)
        EXPECT_EQ(RowIds(w, u"ID = %1"_s.arg(id)), QList<int>()) << id;
}

// Key 0 selects undecided rows 3 and 4 but not basic shift 30, which has the same key. Key 9 has
// shifts but no employee record, so selection must work from the key stored in the shift.
INSTANTIATE_TEST_SUITE_P(
    Selections, OwnerTable,
    ::testing::Values(
        OwnerCase{"Employee", kMay, 1, 0, {1, 7}},
        OwnerCase{"EmployeeOfOneDuty", kMay, 2, 2, {2}},
        OwnerCase{"EmployeeOfAnotherDuty", kMay, 1, 2, {}},
        OwnerCase{"Undecided", kMay, 0, 0, {3, 4}},
        OwnerCase{"UndecidedOfOneDuty", kMay, 0, 1, {3}},
        OwnerCase{"RetiredEmployee", kMay, 5, 0, {5}},
        OwnerCase{"DeletedEmployeeByRawKey", kMay, 9, 0, {6}},
        OwnerCase{"KeyWithoutShifts", kMay, 77, 0, {}},
        OwnerCase{"OneDayPeriod", {QDate(2024, 5, 10), QDate(2024, 5, 10)}, 1, 0, {7}},
        OwnerCase{"WeekdayTemplates", WeekdayTemplateRange(), 1, 0, {20, 22}},
        OwnerCase{"WeekdayTemplatesOfOneDuty", WeekdayTemplateRange(), 1, 2, {22}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReassignShiftOwner, ToNobodyMakesTheShiftsUndecidedAndKeepsTheRest)
{
    SeededWorkplace w;
    const BulkOutcome out = ReassignShiftOwner(w.db(), {kMay, 1, 0}, NewOwner::Nobody());
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.rows, 2);
    // Rows 1 and 7 join 3, 4 and 21, which were already undecided. Row 30 also has key 0 but is
    // absent because its name is not NULL.
    EXPECT_EQ(RowIds(w, u"氏名ID = 0 AND 氏名 IS NULL"_s), (QList<int>{1, 3, 4, 7, 21}));
    // Duty 1, start 09:00 and end 17:00 joined together, showing that only the owner of the shift
    // changed.
    EXPECT_EQ(w.Scalar(u"SELECT 担当ID || 出勤時刻 || 退勤時刻 FROM シフト表 WHERE ID = 7"_s).toString(),
              u"109:0017:00"_s);
    // Row 8 lies outside the period and 20 and 22 are templates, so they stay with employee 1.
    EXPECT_EQ(RowIds(w, u"氏名ID = 1"_s), (QList<int>{8, 20, 22}));
}

TEST(ReassignShiftOwner, ANameWithQuotesIsStoredAsItIs)
{
    SeededWorkplace w;
    const QString name = u"O'Brien \"Jr\""_s;
    // Source key 0 selects undecided rows, among them row 3, which is read back below.
    ASSERT_TRUE(ReassignShiftOwner(w.db(), {kMay, 0, 0}, NewOwner::Employee(2, name)).ok());
    EXPECT_EQ(w.Scalar(u"SELECT 氏名 FROM シフト表 WHERE ID = 3"_s).toString(), name);
}

// An empty key must never widen to the whole period.
TEST(OwnerChanges, NoSourceKeyIsRefusedAndNothingChanges)
{
    SeededWorkplace w;
    // A missing key differs from key 0: 0 would select undecided shifts, while no value must be
    // refused by counting, moving and deleting alike.
    const OwnerSelection none{kMay, std::nullopt, 0};
    EXPECT_EQ(CountOwnerShifts(w.db(), none).status, BulkOutcome::Status::NoSourceKey);
    EXPECT_EQ(ReassignShiftOwner(w.db(), none, NewOwner::Nobody()).status, BulkOutcome::Status::NoSourceKey);
    EXPECT_EQ(DeleteOwnerShifts(w.db(), none).status, BulkOutcome::Status::NoSourceKey);
    EXPECT_EQ(w.ShiftCount(), 14);
    EXPECT_EQ(RowIds(w, u"氏名ID = 0"_s), (QList<int>{3, 4, 21, 30}));
}

TEST(OwnerChanges, ARefusedStatementIsAFailureAndChangesNothing)
{
    SeededWorkplace w;
    test::RefuseShiftChanges(w);
    const BulkOutcome moved = ReassignShiftOwner(w.db(), {kMay, 1, 0}, NewOwner::Nobody());
    EXPECT_EQ(moved.status, BulkOutcome::Status::Failed);
    EXPECT_EQ(moved.rows, 0);
    const BulkOutcome deleted = DeleteOwnerShifts(w.db(), {kMay, 1, 0});
    EXPECT_EQ(deleted.status, BulkOutcome::Status::Failed);
    EXPECT_EQ(deleted.rows, 0);
    EXPECT_EQ(RowIds(w, u"氏名ID = 1"_s), (QList<int>{1, 7, 8, 20, 22}));
}

// ---- Lists and keys --------------------------------------------------------

TEST(EmployeeLists, SourceListHoldsRetiredEmployeesTargetListDoesNot)
{
    SeededWorkplace w;
    QList<BulkEmployeeChoice> rows;
    ASSERT_TRUE(LoadSourceEmployees(w.db(), u"鈴木"_s, &rows).ok);
    EXPECT_EQ(rows, (QList<BulkEmployeeChoice>{{5, u"鈴木退職"_s}}));
    // The same list is reused, so a load must replace its contents; the retired employee found
    // above may not linger in this empty result.
    ASSERT_TRUE(LoadActiveEmployees(w.db(), u"鈴木"_s, &rows).ok);
    EXPECT_TRUE(rows.isEmpty());
    // No search text means no name filter: four active employees, and five once the retired one is
    // included.
    ASSERT_TRUE(LoadActiveEmployees(w.db(), std::nullopt, &rows).ok);
    EXPECT_EQ(rows.size(), 4);
    ASSERT_TRUE(LoadSourceEmployees(w.db(), std::nullopt, &rows).ok);
    EXPECT_EQ(rows.size(), 5);
}

TEST(EmployeeLists, QuotesInASearchMatchLiterally)
{
    SeededWorkplace w;
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (6, 'O''Neil', 0)"_s);
    QList<BulkEmployeeChoice> rows;
    ASSERT_TRUE(LoadActiveEmployees(w.db(), u"O'N"_s, &rows).ok);
    EXPECT_EQ(rows, (QList<BulkEmployeeChoice>{{6, u"O'Neil"_s}}));
}

TEST(EmployeeLists, WildcardsInASearchMatchThemselves)
{
    SeededWorkplace w;
    // AxB is the decoy: if the underscore acted as a LIKE wildcard, searching for A_B would return
    // it too. A bare percent sign would likewise match every name instead of just the one
    // containing it.
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (6, '100%の人', 0), (7, 'A_B', 0), (9, 'AxB', 0)"_s);
    QList<BulkEmployeeChoice> rows;
    ASSERT_TRUE(LoadActiveEmployees(w.db(), u"%"_s, &rows).ok);
    EXPECT_EQ(rows, (QList<BulkEmployeeChoice>{{6, u"100%の人"_s}}));
    ASSERT_TRUE(LoadActiveEmployees(w.db(), u"A_B"_s, &rows).ok);
    EXPECT_EQ(rows, (QList<BulkEmployeeChoice>{{7, u"A_B"_s}}));
    ASSERT_TRUE(LoadSourceEmployees(w.db(), u"_"_s, &rows).ok);
    EXPECT_EQ(rows, (QList<BulkEmployeeChoice>{{7, u"A_B"_s}}));
    ASSERT_TRUE(LoadSourceEmployees(w.db(), u"%"_s, &rows).ok);
    EXPECT_EQ(rows, (QList<BulkEmployeeChoice>{{6, u"100%の人"_s}}));
}

TEST(SingleMatch, TheOnlyRowOrTheOnlyExactName)
{
    const QList<BulkEmployeeChoice> two{{3, u"田中"_s}, {4, u"田中一郎"_s}};
    // Two rows contain the text, but one equals it exactly and wins. With a shorter text that
    // equals neither, the choice stays open and no value is returned.
    EXPECT_EQ(SingleMatch(two, u"田中"_s), (BulkEmployeeChoice{3, u"田中"_s}));
    EXPECT_EQ(SingleMatch(two, u"田"_s), std::nullopt);
    // A lone row is accepted even though the text is only part of its name.
    EXPECT_EQ(SingleMatch({{4, u"田中一郎"_s}}, u"一郎"_s), (BulkEmployeeChoice{4, u"田中一郎"_s}));
    EXPECT_EQ(SingleMatch({}, u"田中"_s), std::nullopt);
}

TEST(EmployeeKeyFromText, SixteenBitWholeNumbersOnly)
{
    EXPECT_EQ(EmployeeKeyFromText(u"12"_s), 12);
    // Surrounding spaces are ignored.
    EXPECT_EQ(EmployeeKeyFromText(u" 7 "_s), 7);
    EXPECT_EQ(EmployeeKeyFromText(u"-32768"_s), -32768);
    EXPECT_EQ(EmployeeKeyFromText(u"32767"_s), 32767);
    // One past the largest signed 16-bit value gives no key instead of wrapping round to -32768.
    EXPECT_EQ(EmployeeKeyFromText(u"32768"_s), std::nullopt);
    EXPECT_EQ(EmployeeKeyFromText(u""_s), std::nullopt);
    EXPECT_EQ(EmployeeKeyFromText(u"1.5"_s), std::nullopt);
    EXPECT_EQ(EmployeeKeyFromText(u"abc"_s), std::nullopt);
}

TEST(FirstShiftName, FindsTheNameOfAnyDateAndTellsAnEmptyKey)
{
    SeededWorkplace w;
    bool found = false;
    // The name comes from the shifts themselves, since key 9 has no employee record. The flag
    // separates the two cases without a name: key 0 has rows, key 77 has none.
    EXPECT_EQ(FirstShiftName(w.db(), 9, &found), std::optional(u"消えた人"_s));
    EXPECT_TRUE(found);
    EXPECT_EQ(FirstShiftName(w.db(), 0, &found), std::nullopt);
    EXPECT_TRUE(found);  // undecided rows exist, without a name
    EXPECT_EQ(FirstShiftName(w.db(), 77, &found), std::nullopt);
    // The flag was true from the call before, so this shows that it is actively cleared.
    EXPECT_FALSE(found);
}

}  // namespace
}  // namespace divez
