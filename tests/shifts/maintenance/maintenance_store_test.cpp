/*
 * Checks the maintenance operations on a shift database: copying weekday templates over a period,
 * deleting shifts, handling holiday requests, and selecting rows for the clash and pair checks,
 * plus the scratch file that holds pair lines. The tests build a fresh TempWorkplace, and those on
 * the shift table fill it with AddStaffAndTemplates, insert dated rows with fixed IDs where
 * needed, call the store through wp.db() and read the table back with Count or Scalar. Templates
 * and real shifts share the table シフト表 and are told apart by date, so 日付 >= '2001-01-01' selects
 * the real ones.
 */
#include "shifts/shift_maintenance_store.h"
#include "shifts/pair_scratch_db.h"
#include "support/fixture.h"

#include "data/stored_date.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Three staff (3 retired), two duties' weekday templates: Monday two rows
// (one after midnight), Friday an undecided row, Sunday a row of duty 2.
void AddStaffAndTemplates(const test::TempWorkplace& wp)
{
    // The day in January 2000 is a weekday number, from 1 for Monday to 7 for Sunday, and not a
    // calendar date: 2000-01-05 holds Friday's row. 氏名ID 0 marks an undecided shift, a leading "e"
    // marks a start after midnight, and 退職 -1 marks a retired employee. Row 105 is dated 1999, so
    // it belongs to no weekday and must not be copied.
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '佐藤花子', 0), (2, '鈴木一郎', 0), "
           "(3, '高橋次郎', -1);"
           "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 深夜時間, 通勤) VALUES "
           "(101, '2000-01-01', 1, 2, '鈴木一郎', 'e01:00', '05:00', 0, 4, 4, 1),"
           "(102, '2000-01-01', 1, 1, '佐藤花子', '09:00', '17:00', 60, 7, 0, 1),"
           "(103, '2000-01-05', 1, 0, NULL, '10:00', '15:00', 0, 5, 0, 1),"
           "(104, '2000-01-07', 2, 1, '佐藤花子', '08:00', '12:00', 0, 4, 0, 1),"
           "(105, '1999-01-01', NULL, 0, '早番', '06:00', '10:00', 0, 0, 0, 0);"_s);
}

// The condition is pasted into the statement as it stands, so it has to be complete SQL with its
// own quotes around dates.
int Count(const test::TempWorkplace& wp, const QString& where)
{
    return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
}

TEST(WeekdayExpansion, CopiesTheTemplatesOverAMonthEndAndAHoliday)
{
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    // Sun 2024-04-28 … Thu 2024-05-02; Monday 04-29 is a public holiday and
    // still gets Monday's templates.
    const ExpansionResult r = ExpandWeekdayTemplates(wp.db(), QDate(2024, 4, 28), QDate(2024, 5, 2), 0);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Sunday gives one row and Monday two, while Tuesday to Thursday have no templates: 1 + 2 = 3.
    EXPECT_EQ(r->added, 3);
    QSqlQuery q(wp.db());
    ASSERT_TRUE(q.exec(u"SELECT ID, 日付, 担当ID, 氏名ID, 出勤時刻, 勤務時間, 深夜時間 FROM シフト表 "
                       "WHERE 日付 >= '2001-01-01' ORDER BY ID"_s));
    QStringList got;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << q.value(i).toString();
        got << cells.join(u',');
    }
    // New IDs continue after the highest one present, 105. On Monday the 09:00 copy gets its ID
    // before the e01:00 copy, although its template has the higher ID, so the copies do not follow
    // template ID order.
    EXPECT_EQ(got, (QStringList{u"106,2024-04-28,2,1,08:00,4,0"_s, u"107,2024-04-29,1,1,09:00,7,0"_s,
                                u"108,2024-04-29,1,2,e01:00,4,4"_s}));
}

TEST(WeekdayExpansion, RunningTheSamePeriodAgainAddsEveryTemplateAgain)
{
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    const ExpansionResult once = ExpandWeekdayTemplates(wp.db(), QDate(2024, 4, 1), QDate(2024, 4, 30), 0);
    ASSERT_TRUE(once.ok);
    const int first = Count(wp, u"日付 >= '2001-01-01'"_s);
    // April 2024 has five Mondays, four Fridays and four Sundays, so one run adds 5 × 2 + 4 + 4 =
    // 18 rows.
    EXPECT_EQ(first, once->added);
    const ExpansionResult again = ExpandWeekdayTemplates(wp.db(), QDate(2024, 4, 1), QDate(2024, 4, 30), 0);
    ASSERT_TRUE(again.ok);
    // Expansion does not look for copies made earlier. A caller that repeats a period gets
    // duplicates, here 36 rows after two runs.
    EXPECT_EQ(again->added, first);
    EXPECT_EQ(Count(wp, u"日付 >= '2001-01-01'"_s), 2 * first);
    // Undecided Friday rows: two per Friday of April 2024.
    EXPECT_EQ(Count(wp, u"日付 >= '2001-01-01' AND 氏名ID = 0"_s), 8);
    // The keys stay unique.
    EXPECT_EQ(Count(wp, u"ID IN (SELECT ID FROM シフト表 GROUP BY ID HAVING COUNT(*) > 1)"_s), 0);
}

TEST(WeekdayExpansion, OneDutyCopiesOnlyItsTemplates)
{
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    const ExpansionResult r = ExpandWeekdayTemplates(wp.db(), QDate(2024, 4, 28), QDate(2024, 4, 29), 2);
    ASSERT_TRUE(r.ok);
    // The period also covers a Monday, but both Monday templates belong to duty 1. Only Sunday's
    // row of duty 2 is copied; the duty argument 0 used in the other runs means every duty.
    EXPECT_EQ(r->added, 1);
    EXPECT_EQ(Count(wp, u"日付 = '2024-04-28' AND 担当ID = 2"_s), 1);
}

TEST(WeekdayExpansion, CancelLeavesTheFileUnchanged)
{
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    // The callback returns false from day 10 on, which cancels the run after days with templates
    // have already gone by. The count of 0 below shows that a cancelled run keeps none of their
    // copies.
    const ExpansionResult r = ExpandWeekdayTemplates(wp.db(), QDate(2024, 4, 1), QDate(2024, 4, 30), 0,
                                                     [](int day, int) { return day < 10; });
    EXPECT_TRUE(r->cancelled);
    EXPECT_EQ(Count(wp, u"日付 >= '2001-01-01'"_s), 0);
}

TEST(WeekdayExpansion, InactiveTemplateEmployees)
{
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    // Employee 3 is retired but has no template, so nothing is reported yet.
    EXPECT_TRUE(TemplatesOfInactiveEmployees(wp.db(), 0).value.isEmpty());
    wp.Run(u"UPDATE 従業員情報 SET 退職 = -1 WHERE 氏名ID = 1"_s);
    const Loaded<ShiftRow> bad = TemplatesOfInactiveEmployees(wp.db(), 0);
    ASSERT_TRUE(bad.ok);
    // Employee 1 stands in templates 102 and 104. The undecided row 103 has no employee and is not
    // reported.
    EXPECT_EQ(bad.value.size(), 2);
    // Templates of another duty do not stop a run of duty 1.
    wp.Run(u"DELETE FROM シフト表 WHERE ID = 102"_s);
    EXPECT_TRUE(TemplatesOfInactiveEmployees(wp.db(), 1).value.isEmpty());
}

// One scope for the deletion test and the number of rows it should hit. An employeeId of 0 goes
// with the targets that name no employee, and a dutyId of 0 means every duty.
struct DeletionCase {
    const char* label;
    ShiftTarget target;
    int employeeId;
    int dutyId;
    int deleted;
};

void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.label; }

class PeriodDeletionTest : public ::testing::TestWithParam<DeletionCase> {};

TEST_P(PeriodDeletionTest, DeletesTheListedRows)
{
    const DeletionCase& c = GetParam();
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-01', 1, 1, '佐藤花子', '09:00', '17:00'),"
           "(2, '2024-05-01', 2, 2, '鈴木一郎', '09:00', '17:00'),"
           "(3, '2024-05-31', 1, 0, NULL, '09:00', '17:00'),"
           "(4, '2024-06-01', 1, 1, '佐藤花子', '09:00', '17:00')"_s);
    // Both ends of the period count: row 3 on 05-31 is inside, row 4 on 06-01 is outside.
    const PeriodScope scope{QDate(2024, 5, 1), QDate(2024, 5, 31), c.dutyId, c.target, c.employeeId};
    const Loaded<ShiftRow> listed = LoadScopeShifts(wp.db(), scope);
    ASSERT_TRUE(listed.ok);
    // The listing and the deletion must select the same rows, since both are held to the same
    // expected number.
    EXPECT_EQ(listed.value.size(), c.deleted);
    // Starting at -1 shows that the call writes the count even when nothing matches, as in the
    // case that expects 0.
    int deleted = -1;
    ASSERT_TRUE(DeleteScopeShifts(wp.db(), scope, &deleted).ok);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_TRUE(LoadScopeShifts(wp.db(), scope).value.isEmpty());
    // Templates, basic shifts and the day after the period stay.
    EXPECT_EQ(Count(wp, u"日付 < '2001-01-01'"_s), 5);
    EXPECT_EQ(Count(wp, u"ID = 4"_s), 1);
}

// Rows 1 to 3 lie in the period. Every duty gives 3, undecided row included; duty 1 gives rows 1
// and 3; employee 1 has only row 1, which is of duty 1, so duty 2 gives 0; undecided gives row 3.
// The labels become part of the test names, so they must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Targets, PeriodDeletionTest,
    ::testing::Values(DeletionCase{"AllEmployeesEveryDuty", ShiftTarget::AllEmployees, 0, 0, 3},
                      DeletionCase{"AllEmployeesOneDuty", ShiftTarget::AllEmployees, 0, 1, 2},
                      DeletionCase{"OneEmployee", ShiftTarget::OneEmployee, 1, 0, 1},
                      DeletionCase{"OneEmployeeOtherDuty", ShiftTarget::OneEmployee, 1, 2, 0},
                      DeletionCase{"Undecided", ShiftTarget::Undecided, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EmployeesContaining, WildcardsMatchOnlyThemselves)
{
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    // A percent sign taken as a LIKE wildcard would match every name; taken literally it matches
    // none.
    EXPECT_EQ(EmployeesContaining(wp.db(), u"%"_s, true).value.size(), 0);
    EXPECT_EQ(EmployeesContaining(wp.db(), u"郎"_s, true).value.size(), 2);
    // The last argument decides whether retired employees count. Without them employee 3 drops
    // out, leaving one match; an empty text matches both active employees.
    EXPECT_EQ(EmployeesContaining(wp.db(), u"郎"_s, false).value.size(), 1);
    EXPECT_EQ(EmployeesContaining(wp.db(), QString(), false).value.size(), 2);
}

TEST(HolidayRequests, AddChooseApplyAndPurge)
{
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    // The request table is emptied first because the expected IDs 1 and 2 and the final count of 1
    // depend on it.
    wp.Run(u"DELETE FROM 休日;"
           "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間) VALUES "
           "(1, '2024-05-03', 1, 1, '佐藤花子', 'e01:00', '05:00', 4),"
           "(2, '2024-05-03', 2, 1, '佐藤花子', '09:00', '17:00', 7),"
           "(3, '2024-05-02', 1, 1, '佐藤花子', '22:00', '02:00', 4)"_s);
    qint64 id = 0;
    ASSERT_TRUE(AddHolidayRequest(wp.db(), QDate(2024, 5, 1), &id).ok);
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(SetRequestDate(wp.db(), id, QDate(2024, 5, 3)).ok);
    ASSERT_TRUE(SetRequestEmployee(wp.db(), id, 1, u"佐藤花子"_s).ok);
    qint64 unnamed = 0;
    ASSERT_TRUE(AddHolidayRequest(wp.db(), QDate(2024, 6, 9), &unnamed).ok);
    EXPECT_EQ(unnamed, 2);

    const Loaded<HolidayRequest> requests = LoadPeriodRequests(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    // The second request is dated in June, so only the one moved to 05-03 falls in the period.
    ASSERT_EQ(requests.value.size(), 1);
    // With duty 1 only that duty's shift of the business day is freed; the
    // night shift of the day before stays.
    const Loaded<ShiftRow> shifts = ShiftsOfRequest(wp.db(), requests.value.first(), 1);
    ASSERT_EQ(shifts.value.size(), 1);
    int changed = 0;
    ASSERT_TRUE(UnassignShifts(wp.db(), {shifts.value.first().id}, &changed).ok);
    EXPECT_EQ(changed, 1);
    // Unassigning sets the employee ID to 0 and the name to NULL but keeps the shift itself,
    // including its marked start and its hours.
    EXPECT_EQ(wp.Scalar(u"SELECT 氏名ID || '|' || COALESCE(氏名, 'null') || '|' || 出勤時刻 "
                        "FROM シフト表 WHERE ID = 1"_s)
                  .toString(),
              u"0|null|e01:00"_s);
    EXPECT_DOUBLE_EQ(wp.Scalar(u"SELECT 勤務時間 FROM シフト表 WHERE ID = 1"_s).toDouble(), 4.0);
    EXPECT_EQ(Count(wp, u"日付 >= '2001-01-01' AND 氏名ID = 1"_s), 2);
    // A second run changes nothing.
    ASSERT_TRUE(UnassignShifts(wp.db(), {1}, &changed).ok);
    // Still 1 from the first call, the variable must be overwritten with 0, because the shift is
    // already undecided.
    EXPECT_EQ(changed, 0);

    int purged = 0;
    ASSERT_TRUE(PurgeUnnamedRequests(wp.db(), &purged).ok);
    // The June request never got an employee, so it is purged here, and the June deletion that
    // follows finds nothing left. The named May request survives both.
    EXPECT_EQ(purged, 1);
    int deleted = 0;
    ASSERT_TRUE(DeletePeriodRequests(wp.db(), QDate(2024, 6, 1), QDate(2024, 6, 30), &deleted).ok);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 休日"_s).toInt(), 1);
}

TEST(ClashCandidates, NamedShiftsOfActiveEmployees)
{
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    // The 17:00 shift has the lower ID, so ID order would put the pair the wrong way round. Rows 3
    // and 4 belong to a retired employee and row 5 to nobody; only rows 1 and 2 may be loaded.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-03', 1, 1, '佐藤花子', '17:00', '21:00'),"
           "(2, '2024-05-03', 1, 1, '佐藤花子', '09:00', '13:00'),"
           "(3, '2024-05-03', 1, 3, '高橋次郎', '09:00', '13:00'),"
           "(4, '2024-05-03', 1, 3, '高橋次郎', '14:00', '18:00'),"
           "(5, '2024-05-03', 1, 0, NULL, '09:00', '13:00')"_s);
    const Loaded<ClashShift> rows = LoadClashCandidates(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    ASSERT_TRUE(rows.ok);
    ASSERT_EQ(rows.value.size(), 2);
    const QList<ShiftClash> clashes = FindShiftClashes(rows.value);
    ASSERT_EQ(clashes.size(), 1);
    // The gap from 13:00 to 17:00 is four hours, which clashes, and the 09:00 shift must come out
    // as the earlier one.
    EXPECT_EQ(clashes.first().earlier.start, u"09:00"_s);
}

TEST(PairScratch, FreshFileKeepsListOrderAndIsRemoved)
{
    test::TempWorkplace wp;
    QString path;
    {
        DbResult r;
        std::unique_ptr<PairScratchDb> scratch = PairScratchDb::Create(&r);
        ASSERT_TRUE(scratch) << r.error.toStdString();
        path = scratch->Path();
        EXPECT_TRUE(QFile::exists(path));
        ShiftRow a;
        a.id = 50;
        a.date = QDate(2024, 5, 3);
        a.name = u"佐藤花子"_s;
        ShiftRow b = a;
        b.id = 7;
        b.name = u"鈴木一郎"_s;
        ASSERT_TRUE(scratch->Replace({{a, true}, {b, false}}).ok);
        QList<PairLine> lines;
        ASSERT_TRUE(scratch->Read(&lines).ok);
        ASSERT_EQ(lines.size(), 2);
        // ID 50 comes before 7, as in the list passed to Replace; reading back by ID would reverse
        // them.
        EXPECT_EQ(lines.at(0).row.id, 50);
        EXPECT_EQ(lines.at(1).row.id, 7);
        EXPECT_FALSE(lines.at(1).opensDay);
        EXPECT_EQ(lines.at(1).row.date, QDate(2024, 5, 3));
        // A second screen gets its own file.
        std::unique_ptr<PairScratchDb> other = PairScratchDb::Create(&r);
        ASSERT_TRUE(other);
        EXPECT_NE(other->Path(), path);
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PairCandidates, EitherTextAnywhereInTheName)
{
    test::TempWorkplace wp;
    AddStaffAndTemplates(wp);
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-03', 1, 1, '佐藤花子', '09:00', '17:00'),"
           "(2, '2024-05-03', 1, 2, '鈴木一郎', '13:00', '22:00'),"
           "(3, '2024-05-03', 1, 0, NULL, '13:00', '22:00')"_s);
    // The first text stands at the start of one name and the second at the end of another. A row
    // needs only one of them, and the undecided row has no name to match.
    const Loaded<ShiftRow> rows =
        LoadPairCandidates(wp.db(), QDate(2024, 5, 1), QDate(2024, 5, 31), u"佐藤"_s, u"一郎"_s);
    ASSERT_TRUE(rows.ok);
    EXPECT_EQ(rows.value.size(), 2);
    // The two shifts overlap from 13:00 to 17:00, so both appear as pair lines.
    EXPECT_EQ(CollectPairLines(rows.value, 5).size(), 2);
}

}  // namespace
}  // namespace divez
