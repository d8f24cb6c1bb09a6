/*
 * Runs the employee and duty store functions against a scratch database and checks what they leave
 * in its tables. Each test that needs the database builds its own TempWorkplace, seeds it with
 * plain SQL, calls the store and reads the result back by SQL or through the load functions, so
 * the tests can run in any order. New keys, renumbering and number parsing are checked by value,
 * including which rows in other tables must move along or stay put.
 */
#include "staff/duty_store.h"
#include "workplace_sql.h"
#include "staff/employee_record.h"
#include "staff/employee_store.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::TempWorkplace;

// The name is pasted into the SQL text, so the caller doubles any apostrophe ("O''Brien" is stored
// as O'Brien). It must not hold a % followed by a digit either, because the next arg() would fill
// that marker instead of its own. A retired person is marked with -1.
void AddPerson(const TempWorkplace& w, int key, const QString& name, int retired = 0)
{
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (%1, '%2', %3)"_s.arg(key).arg(name).arg(
        retired));
}

TEST(EmployeeStore, FirstKeyOnEmptyTableIsOne)
{
    TempWorkplace w;
    int key = 0;
    ASSERT_TRUE(AddEmployeeRow(w.db(), &key));
    EXPECT_EQ(key, 1);
    EXPECT_EQ(w.Scalar(u"SELECT 税表区分 FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u"甲欄"_s);
    // A null QString equals an empty one, so this line accepts a NULL name as well as ''.
    EXPECT_EQ(w.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u""_s);
}

// Keys 4 to 11 are free but stay unused: the new key is the highest plus one, 12 + 1 = 13.
TEST(EmployeeStore, NewKeyAboveHighestEvenWithGaps)
{
    TempWorkplace w;
    AddPerson(w, 3, u"a"_s);
    AddPerson(w, 12, u"b"_s);
    int key = 0;
    ASSERT_TRUE(AddEmployeeRow(w.db(), &key));
    EXPECT_EQ(key, 13);
}

// A deleted employee's rows elsewhere keep their key, and a new employee
// must never take it over.
struct KeyTableCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    // A whole statement that puts key 20 into one table while the employee table knows nobody by
    // that key.
    QString insert;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const KeyTableCase& c, std::ostream* os) { *os << c.name; }
class NewKeyAboveOtherTables : public ::testing::TestWithParam<KeyTableCase> {};
// The highest employee key is 5, so looking at that table alone would give 6. The case's row holds
// 20 elsewhere, and the new key must pass that too: 20 + 1 = 21.
TEST_P(NewKeyAboveOtherTables, SkipsDeletedEmployeesKeys)
{
    TempWorkplace w;
    AddPerson(w, 5, u"a"_s);
    w.Run(GetParam().insert);
    int key = 0;
    ASSERT_TRUE(AddEmployeeRow(w.db(), &key));
    EXPECT_EQ(key, 21);
}
// One table for each case, so a table left out of the key search fails under its own label.
INSTANTIATE_TEST_SUITE_P(
    Table, NewKeyAboveOtherTables,
    ::testing::Values(
        KeyTableCase{"shifts", u"INSERT INTO シフト表 (日付, 氏名ID, 氏名) VALUES ('2024-01-01', 20, 'x')"_s},
        KeyTableCase{"holidays", u"INSERT INTO 休日 (日付, 氏名ID, 氏名) VALUES ('2024-01-01', 20, 'x')"_s},
        KeyTableCase{"pay_history", u"INSERT INTO 給料明細履歴 (氏名ID, 氏名) VALUES (20, 'x')"_s},
        KeyTableCase{"pay_schedule", u"INSERT INTO 給料支払予定 (氏名ID, 氏名) VALUES (20, 'x')"_s},
        KeyTableCase{"attendance", u"INSERT INTO 出勤簿 (日付, 氏名ID, 氏名) VALUES ('2024-01-01', 20, 'x')"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmployeeStore, SelectionAndSearch)
{
    TempWorkplace w;
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (0, '予約 山田')"_s);
    AddPerson(w, 2, u"山田　太郎"_s);
    AddPerson(w, 1, u"O''Brien"_s);
    AddPerson(w, 3, u"山田　花子"_s, -1);
    QList<QVariantList> rows;
    // Without a search text, key 0 is left out and the rest come in key order, not in the order
    // inserted: 1, 2, 3.
    ASSERT_TRUE(LoadLedgerRows(w.db(), {}, false, &rows));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    // The flag drops retired people, here key 3. The list is filled anew by each call, otherwise
    // the count would grow past 2.
    ASSERT_TRUE(LoadLedgerRows(w.db(), {}, true, &rows));
    EXPECT_EQ(rows.size(), 2);
    // The search has no condition on the key.
    ASSERT_TRUE(LoadLedgerRows(w.db(), u"山田"_s, false, &rows));
    // Key 0 and the retired key 3 match along with key 2. With the flag set, only key 3 falls
    // away.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0].toInt(), 0);
    ASSERT_TRUE(LoadLedgerRows(w.db(), u"山田"_s, true, &rows));
    EXPECT_EQ(rows.size(), 2);
    // The search text is given as a user types it, with a single apostrophe, and must not end the
    // SQL string early.
    ASSERT_TRUE(LoadLedgerRows(w.db(), u"O'B"_s, false, &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), u"O'Brien"_s);
}

// % and _ typed into the search are letters, not wildcards that list
// everyone.
TEST(EmployeeStore, WildcardsInTheSearchMatchThemselves)
{
    TempWorkplace w;
    AddPerson(w, 1, u"山田　太郎"_s);
    AddPerson(w, 2, u"100%の人"_s);
    AddPerson(w, 3, u"A_B"_s);
    AddPerson(w, 4, u"AxB"_s);
    QList<QVariantList> rows;
    ASSERT_TRUE(LoadLedgerRows(w.db(), u"%"_s, false, &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), u"100%の人"_s);
    // Taken as a wildcard, the underscore would match the x of AxB too and give two rows.
    ASSERT_TRUE(LoadLedgerRows(w.db(), u"A_B"_s, false, &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), u"A_B"_s);
    QList<LedgerName> names;
    // The name list has its own query, so it is checked apart from the row list. As a wildcard, _
    // would match all four names.
    ASSERT_TRUE(LoadLedgerNames(w.db(), u"_"_s, false, &names));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0].name, u"A_B"_s);
    ASSERT_TRUE(LoadLedgerNames(w.db(), u"%"_s, true, &names));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0].key, 2);
}

TEST(EmployeeStore, SaveDeleteRetireAndCount)
{
    TempWorkplace w;
    AddPerson(w, 1, u"a"_s);
    AddPerson(w, 2, u"b"_s);
    QVariantList row;
    ASSERT_TRUE(LoadEmployee(w.db(), 1, &row));
    // A save takes the whole row, so it is loaded first and one value is changed. Looking the
    // column up by name keeps the test valid if the columns are reordered.
    row[EmployeeColumnIndex(u"給料"_s)] = 250000;
    ASSERT_TRUE(SaveEmployeeRow(w.db(), row));
    EXPECT_EQ(w.Scalar(u"SELECT 給料 FROM 従業員情報 WHERE 氏名ID = 1"_s).toInt(), 250000);
    EXPECT_EQ(CountActiveEmployees(w.db()).value, 2);
    ASSERT_TRUE(RetireEmployeeRow(w.db(), 2));
    EXPECT_EQ(CountActiveEmployees(w.db()).value, 1);
    ASSERT_TRUE(DeleteEmployeeRow(w.db(), 1));
    // The row left is employee 2: retiring takes a person out of the active count but keeps the
    // row, while deleting removes it.
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toInt(), 1);
}

TEST(EmployeeStore, DeleteAllKeepsKeyZeroAndOtherTables)
{
    TempWorkplace w(true);
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (0, '')"_s);
    const int shifts = w.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt();
    ASSERT_TRUE(DeleteAllEmployeeRows(w.db()));
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM 従業員情報"_s).toInt(), 1);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt(), shifts);
}

TEST(EmployeeStore, NamelessMeansNullOrEmptyButNotBlanks)
{
    TempWorkplace w;
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名) VALUES (1, NULL), (2, ''), (3, ' '), (4, 'a')"_s);
    // All four keys are handed over, so the function itself must spare the ones with a name; a
    // single blank counts as a name.
    ASSERT_TRUE(DeleteNamelessEmployees(w.db(), {1, 2, 3, 4}));
    EXPECT_EQ(JoinedRows(w, u"SELECT 氏名ID FROM 従業員情報 ORDER BY 氏名ID"_s), u"3,4"_s);
}

// Keys 3, 7, 8 with a shift, a holiday, pay history and attendance each.
void SeedForRenumber(const TempWorkplace& w)
{
    // One arg() fills every %1 in the four statements. The old key is part of the name (P7 starts
    // at 7), so a name still tells who a row belongs to after the keys have moved.
    for (int key : {3, 7, 8}) {
        AddPerson(w, key, u"P%1"_s.arg(key));
        w.Run(u"INSERT INTO シフト表 (日付, 氏名ID, 氏名) VALUES ('2024-04-01', %1, 'P%1');"
              "INSERT INTO 休日 (日付, 氏名ID, 氏名) VALUES ('2024-04-02', %1, 'P%1');"
              "INSERT INTO 給料明細履歴 (氏名ID, 氏名) VALUES (%1, 'P%1');"
              "INSERT INTO 出勤簿 (日付, 氏名ID, 氏名) VALUES ('2024-04-01', %1, 'P%1');"_s.arg(key));
    }
    // A basic shift, an unassigned shift and a weekday template.
    w.Run(u"INSERT INTO シフト表 (日付, 氏名ID, 氏名) VALUES ('1999-01-01', 3, 'basic');"
          "INSERT INTO シフト表 (日付, 氏名ID, 氏名) VALUES ('2024-04-01', 0, NULL);"
          "INSERT INTO シフト表 (日付, 氏名ID, 氏名) VALUES ('2000-01-03', 8, 'P8');"_s);
}

// Gives name and key pairs sorted by name, such as "P3=3,P7=7,P8=8". Rows with no name, like the
// unassigned shift, are left out.
QString KeysOf(const TempWorkplace& w, const QString& table)
{
    return JoinedRows(w, u"SELECT 氏名 || '=' || 氏名ID FROM "_s + table +
                             u" WHERE 氏名 IS NOT NULL ORDER BY 氏名, 氏名ID"_s);
}

struct RenumberCase {
    const char* name;
    // The first new key; the others follow without gaps in the order of the old keys.
    qint64 start;
    QString employees;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const RenumberCase& c, std::ostream* os) { *os << c.name; }
class Renumber : public ::testing::TestWithParam<RenumberCase> {};
TEST_P(Renumber, EveryTableFollows)
{
    TempWorkplace w;
    SeedForRenumber(w);
    ASSERT_TRUE(RenumberEmployeeIds(w.db(), GetParam().start));
    EXPECT_EQ(KeysOf(w, u"従業員情報"_s), GetParam().employees);
    for (const QString& table : {u"休日"_s, u"給料明細履歴"_s, u"出勤簿"_s})
        EXPECT_EQ(KeysOf(w, table), GetParam().employees) << table.toStdString();
    // Basic shift keeps its key; the template follows.
    EXPECT_EQ(w.Scalar(u"SELECT 氏名ID FROM シフト表 WHERE 日付 = '1999-01-01'"_s).toInt(), 3);
    // The unassigned shift belongs to nobody, so its 0 must not be renumbered.
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 氏名ID = 0"_s).toInt(), 1);
    EXPECT_EQ(w.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 氏名ID < 0"_s).toInt(), 0);
}
// In the last case 3 becomes 7 while P7 still holds 7, then 7 becomes 8 while P8 holds 8. Changing
// the rows one after another in that order would clash or merge two people.
INSTANTIATE_TEST_SUITE_P(
    Table, Renumber,
    ::testing::Values(RenumberCase{"close_gaps_from_one", 1, u"P3=1,P7=2,P8=3"_s},
                      RenumberCase{"from_101", 101, u"P3=101,P7=102,P8=103"_s},
                      RenumberCase{"overlapping_old_keys", 7, u"P3=7,P7=8,P8=9"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmployeeStore, RenumberFailureChangesNothing)
{
    TempWorkplace w;
    SeedForRenumber(w);
    // Updates to the attendance table now fail. Renumbering from 1 would change all three keys, so
    // a table changed and not rolled back shows up in the comparison.
    RefuseOn(w, u"refuse"_s, u"UPDATE"_s, u"出勤簿"_s, u"no"_s);
    const QString before = KeysOf(w, u"従業員情報"_s) + KeysOf(w, u"シフト表"_s) + KeysOf(w, u"休日"_s);
    const DbResult r = RenumberEmployeeIds(w.db(), 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(KeysOf(w, u"従業員情報"_s) + KeysOf(w, u"シフト表"_s) + KeysOf(w, u"休日"_s), before);
}

TEST(EmployeeStore, RenumberRefusesStartBelowOneAndBeyondKeyRange)
{
    TempWorkplace w;
    SeedForRenumber(w);
    EXPECT_FALSE(RenumberEmployeeIds(w.db(), 0).ok);
    EXPECT_FALSE(RenumberEmployeeIds(w.db(), -3).ok);
    // Three people would get 32766, 32767 and 32768, and the last is past the 16-bit limit of
    // 32767.
    EXPECT_FALSE(RenumberEmployeeIds(w.db(), 32766).ok);
    EXPECT_EQ(KeysOf(w, u"従業員情報"_s), u"P3=3,P7=7,P8=8"_s);
}

TEST(EmployeeStore, OrphanNamesFromShiftsThenOtherTables)
{
    TempWorkplace w;
    AddPerson(w, 1, u"a"_s);
    std::optional<QString> name;
    ASSERT_TRUE(FindOrphanEmployeeName(w.db(), &name));
    // Finding no orphan is a success with an empty name, not an error.
    EXPECT_FALSE(name);
    w.Run(u"INSERT INTO 給料明細履歴 (氏名ID, 氏名) VALUES (9, '給与')"_s);
    ASSERT_TRUE(FindOrphanEmployeeName(w.db(), &name));
    EXPECT_EQ(name, u"給与"_s);
    w.Run(u"INSERT INTO シフト表 (日付, 氏名ID, 氏名) VALUES ('2024-01-01', 5, '早'), ('2024-02-01', 5, '遅'),"
          "('1999-01-01', 6, 'basic')"_s);
    ASSERT_TRUE(FindOrphanEmployeeName(w.db(), &name));
    // Shifts go before pay history, and of key 5's two names the one with the later date wins. The
    // 1999-01-01 row is not the one chosen.
    EXPECT_EQ(name, u"遅"_s);
}

TEST(EmployeeStore, RenumberStartText)
{
    EXPECT_EQ(ParseRenumberStart(u"101"_s), 101);
    EXPECT_EQ(ParseRenumberStart(u"2.5"_s), 2);
    // Parsing only reads the number; it is RenumberEmployeeIds that refuses a start below 1.
    EXPECT_EQ(ParseRenumberStart(u"-3"_s), -3);
    EXPECT_FALSE(ParseRenumberStart(u"a"_s));
}

TEST(DutyStore, AddRenameRenumberDelete)
{
    TempWorkplace w;  // the template holds duty 0
    int id = 0;
    ASSERT_TRUE(AddDutyRow(w.db(), &id));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(RenameDuty(w.db(), 1, u"ホール"_s));
    ASSERT_TRUE(AddDutyRow(w.db(), &id));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(ChangeDutyId(w.db(), 2, 1), DutyIdChange::Taken);
    EXPECT_EQ(ChangeDutyId(w.db(), 2, 7), DutyIdChange::Changed);
    EXPECT_FALSE(DeleteDutyRow(w.db(), 0).ok);
    ASSERT_TRUE(DeleteDutyRow(w.db(), 7));
    ASSERT_TRUE(AddDutyRow(w.db(), &id));
    // Unlike an employee key, a duty number is free again once deleted: with 7 gone the highest is
    // 1, so the next is 2.
    EXPECT_EQ(id, 2);
    QList<DutyRow> rows;
    ASSERT_TRUE(LoadDuties(w.db(), &rows));
    EXPECT_EQ(rows, (QList<DutyRow>{{0, u"指定なし"_s}, {1, u"ホール"_s}, {2, u""_s}}));
}

TEST(DutyStore, DefaultDuty)
{
    TempWorkplace w;
    w.Run(u"DELETE FROM 担当"_s);
    int id = 0;
    ASSERT_TRUE(AddDutyRow(w.db(), &id));
    // Even in an empty table a new duty starts at 1, which leaves 0 for the default duty.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(CreateDefaultDuty(w.db()), DefaultDutyResult::Created);
    EXPECT_EQ(CreateDefaultDuty(w.db()), DefaultDutyResult::AlreadyThere);
    EXPECT_EQ(w.Scalar(u"SELECT 担当 FROM 担当 WHERE 担当ID = 0"_s).toString(), u"指定なし"_s);
}

struct DutyCellCase {
    const char* name;
    QString text;
    // No value means the text is refused as a duty number.
    std::optional<int> id;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const DutyCellCase& c, std::ostream* os) { *os << c.name; }
class DutyCell : public ::testing::TestWithParam<DutyCellCase> {};
TEST_P(DutyCell, Parsed) { EXPECT_EQ(DutyIdFromCellText(GetParam().text), GetParam().id); }
// 0 is refused although a duty 0 exists, 2.5 gives 2 where rounding half up would give 3, and
// 32767 and 32768 stand on either side of the upper limit.
INSTANTIATE_TEST_SUITE_P(
    Table, DutyCell,
    ::testing::Values(DutyCellCase{"leading_zeros", u"007"_s, 7}, DutyCellCase{"zero", u"0"_s, std::nullopt},
                      DutyCellCase{"negative", u"-3"_s, std::nullopt},
                      DutyCellCase{"letters", u"abc"_s, std::nullopt},
                      DutyCellCase{"empty", u""_s, std::nullopt},
                      DutyCellCase{"half_to_even", u"2.5"_s, 2},
                      DutyCellCase{"too_big", u"32768"_s, std::nullopt},
                      DutyCellCase{"highest", u"32767"_s, 32767}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
