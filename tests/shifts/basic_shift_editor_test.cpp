/*
 * Checks the editor of basic shifts, which are the rows of シフト表 dated 1999-01-01, against a real
 * workplace file. A test puts rows in with SQL, opens the editor, acts through its model, buttons
 * or methods, and then reads the table again, so that what is stored is checked and not just what
 * is shown. Messages go to a scripted handler that records them and gives the answers a test has
 * queued. The editor reads its rows when it is built, so rows must be inserted before Open or be
 * followed by Reload.
 */
#include "shifts/basic_shift_editor.h"
#include "shift_screen_support.h"
#include "support/fixture.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// The file and the message script are members, so they outlive the editor that a test body holds.
class BasicShiftEditorTest : public ::testing::Test {
protected:
    std::unique_ptr<BasicShiftEditor> Open(EditRights rights = EditRights::Full())
    {
        ShiftScreenSettings s;
        s.baseHour = 5;
        return std::make_unique<BasicShiftEditor>(wp.db(), s, rights);
    }
    // Counts in the file, not in the model; without an argument it counts the basic shifts only.
    int Count(const QString& where = u"日付 = '1999-01-01'"_s) const
    {
        return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
    }
    // The column name is put into the SQL as it stands, so it must be a real column of シフト表.
    QVariant Value(qint64 id, const char* column) const
    {
        return wp.Scalar(u"SELECT "_s + QString::fromUtf8(column) + u" FROM シフト表 WHERE ID = "_s
                         + QString::number(id));
    }
    // Takes the model's own write path with the text as typed. The result tells whether the text
    // was accepted; a refused one gives false.
    bool Edit(BasicShiftEditor& e, int row, ShiftField field, const QString& text)
    {
        return e.model()->setData(e.model()->index(row, e.model()->ColumnOf(field)), text, Qt::EditRole);
    }

    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

// The row of 2024-05-10 must stay out, which leaves three. The column 氏名 is found only under its
// alias シフト名 here, so looking for the plain name gives -1.
TEST_F(BasicShiftEditorTest, ListsBasicShiftsOnlyInTimeOrderUnderTheirAliases)
{
    // The order is that of the start as text: 07:00, 13:00, then e01:00, because a letter sorts
    // after the digits.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '1999-01-01', 0, '遅番', '13:00', '22:00'),"
           "(2, '1999-01-01', 0, '夜間', 'e01:00', '05:00'),"
           "(3, '1999-01-01', 0, '早番', '07:00', '16:00'),"
           "(4, '2024-05-10', 0, '当日', '07:00', '16:00')"_s);
    auto e = Open();
    EXPECT_EQ(e->objectName(), u"frmShiftE"_s);
    EXPECT_EQ(e->windowTitle(), u"基本シフトの登録"_s);
    ShiftRowsModel& m = *e->model();
    ASSERT_EQ(m.rowCount(), 3);
    const int name = m.ColumnOf(u"シフト名"_s);
    ASSERT_GE(name, 0);
    EXPECT_GE(m.ColumnOf(u"シフト名ID"_s), 0);
    EXPECT_EQ(m.ColumnOf(u"氏名"_s), -1);
    EXPECT_EQ(m.data(m.index(0, name), Qt::DisplayRole).toString(), u"早番"_s);
    EXPECT_EQ(m.data(m.index(2, name), Qt::DisplayRole).toString(), u"夜間"_s);  // the marked start sorts last
    EXPECT_TRUE(e->grid()->isColumnHidden(m.ColumnOf(u"ID"_s)));
    EXPECT_FALSE(e->grid()->isColumnHidden(name));
    EXPECT_EQ(e->chart(), nullptr);  // the list has no chart
}

// The key is taken above the highest ID of the whole table, not of the listed rows: the list is
// empty here, yet the dated row 41 makes the new one 42.
TEST_F(BasicShiftEditorTest, AddTakesTheKeyAboveTheWholeTable)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (41, '2024-05-10', 3, 'X', '09:00', '17:00')"_s);
    auto e = Open();
    e->findChild<QPushButton*>(u"Command8"_s)->click();
    ASSERT_EQ(e->model()->rowCount(), 1);
    const ShiftRow& added = e->model()->Row(0);
    EXPECT_EQ(added.id, 42);
    EXPECT_TRUE(Value(42, "担当ID").isNull());
    // The new name is an empty text and not NULL, while 担当ID is NULL; toString gives an empty text
    // for both, hence the separate isNull checks.
    EXPECT_EQ(Value(42, "氏名").toString(), u""_s);
    EXPECT_FALSE(Value(42, "氏名").isNull());
    EXPECT_EQ(Value(42, "出勤時刻").toString(), u"00:00"_s);
    EXPECT_EQ(Value(42, "日付").toString(), u"1999-01-01"_s);
    // The cursor lands on the name, ready for typing.
    EXPECT_EQ(e->model()->FieldAt(e->grid()->currentIndex().column()), ShiftField::Name);
}

// The typed forms are normalised before they are stored: a full-width ９ becomes 09:00 and 1830
// becomes 18:30. From 09:00 to 18:30 is 9.5 hours; less the 60 minute break that is 8.5, of which
// 0.5 lies above eight hours and is stored as 残業時間.
TEST_F(BasicShiftEditorTest, EditsRecomputeTheHours)
{
    auto e = Open();
    e->AddBasicShift();
    ASSERT_EQ(e->model()->rowCount(), 1) << "the new row was not added";
    const qint64 id = e->model()->Row(0).id;
    ASSERT_TRUE(Edit(*e, 0, ShiftField::Name, u"日勤"_s));
    ASSERT_TRUE(Edit(*e, 0, ShiftField::Start, u"９"_s));
    ASSERT_TRUE(Edit(*e, 0, ShiftField::End, u"1830"_s));
    ASSERT_TRUE(Edit(*e, 0, ShiftField::Break, u"60"_s));
    EXPECT_EQ(Value(id, "氏名").toString(), u"日勤"_s);
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"09:00"_s);
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"18:30"_s);
    EXPECT_DOUBLE_EQ(Value(id, "勤務時間").toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(Value(id, "残業時間").toDouble(), 0.5);
    EXPECT_EQ(Value(id, "通勤").toInt(), 1);
    // The grid shows what was stored.
    const ShiftRowsModel& m = *e->model();
    EXPECT_EQ(m.data(m.index(0, m.ColumnOf(ShiftField::Worked)), Qt::DisplayRole).toString(), u"8.5"_s);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A refused edit must leave both the file and the model's row as they were, or the grid would show
// something that was never stored.
TEST_F(BasicShiftEditorTest, BadTimeAndTooLongBreakLeaveTheRowUnchanged)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 通勤) "
           "VALUES (1, '1999-01-01', 0, '日勤', '09:00', '10:00', 0, 1, 1)"_s);
    auto e = Open();
    // Sixty is no minute of an hour, so this is refused with a message.
    EXPECT_FALSE(Edit(*e, 0, ShiftField::Start, u"9:60"_s));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"時刻に誤りがあります。"_s);
    EXPECT_EQ(messages.shown[0].title, u"Information"_s);
    EXPECT_EQ(Value(1, "出勤時刻").toString(), u"09:00"_s);

    // The shift lasts 60 minutes, so a break of 90 cannot fit. This refusal gives no message, so
    // the count stays at one.
    EXPECT_FALSE(Edit(*e, 0, ShiftField::Break, u"90"_s));  // beeps only
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(Value(1, "休憩時間").toInt(), 0);
    EXPECT_DOUBLE_EQ(Value(1, "勤務時間").toDouble(), 1);
    EXPECT_EQ(e->model()->Row(0).breakMinutes, 0);
}

TEST_F(BasicShiftEditorTest, DeleteOneAsksWithTheName)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '1999-01-01', 0, '早番', '07:00', '16:00'), (2, '1999-01-01', 0, '遅番', '13:00', '22:00')"_s);
    auto e = Open();
    // Row 1 is 遅番, as 07:00 sorts before 13:00; the question must name the current row.
    e->SetCurrentCell(1, ShiftField::Name);
    // Only one No is queued. The first delete uses it up and changes nothing; the second is
    // answered so that the delete goes ahead.
    messages.answers = {QMessageBox::No};
    e->DeleteCurrentShift();
    EXPECT_EQ(Count(), 2);
    e->DeleteCurrentShift();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, u"遅番を削除します。よろしいですか？"_s);
    EXPECT_EQ(messages.shown[1].title, u"Question"_s);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(e->model()->rowCount(), 1);
}

TEST_F(BasicShiftEditorTest, DeleteOneOnAnEmptyListAsksNothing)
{
    auto e = Open();
    e->DeleteCurrentShift();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Three calls: on an empty list it only reports that nothing was found, after a No it keeps the
// rows, and then it deletes them. The row of 2000-01-01 is there to show that the delete is bound
// to the key date.
TEST_F(BasicShiftEditorTest, DeleteAllTouchesOnlyBasicShifts)
{
    auto e = Open();
    e->DeleteAllShifts();
    EXPECT_EQ(messages.Texts(), QStringList{u"基本シフトが見つかりません。"_s});

    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '1999-01-01', 0, '早番', '07:00', '16:00'), (2, '2000-01-01', 0, '月', '13:00', '22:00')"_s);
    // The rows were inserted behind the editor's back, so the model has to read them before the
    // delete can find them.
    e->Reload();
    messages.answers = {QMessageBox::No};
    e->DeleteAllShifts();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(messages.shown.last().text, u" 表示中の基本シフトをすべて削除します。よろしいですか？"_s);
    EXPECT_EQ(messages.shown.last().title, u"Caution"_s);
    e->DeleteAllShifts();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Count(u"1 = 1"_s), 1);  // the weekday template stays
    EXPECT_EQ(e->model()->rowCount(), 0);
}

// Closing walks the rows in list order. A row from 00:00 to 00:00 is deleted, named (1) or not
// (4), so the sweep comes before the check of the name. Row 2 has an end and stays, its start 0
// rewritten as 00:00. Row 3 has times but no name, which stops the close.
TEST_F(BasicShiftEditorTest, CloseSweepsBlankRowsAndRefusesAMissingName)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '1999-01-01', 0, '空', '00:00', '00:00'),"
           "(2, '1999-01-01', 0, '零', '0', '17:00'),"
           "(3, '1999-01-01', 0, NULL, '09:00', '17:00'),"
           "(4, '1999-01-01', 0, '', '00:00', '00:00')"_s);
    auto e = Open();
    e->show();
    e->reject();
    EXPECT_EQ(messages.Texts(), QStringList{u"シフト名が登録されていません。"_s});
    EXPECT_TRUE(e->isVisible());  // the close was refused
    // Sorted by the start text: "0" (2), "00:00" (1 and 4), "09:00" (3). Rows
    // before the nameless one were swept.
    EXPECT_EQ(Value(2, "出勤時刻").toString(), u"00:00"_s);
    EXPECT_EQ(Count(u"ID IN (1, 4)"_s), 0);
    // The refused close leaves the cursor on the row that needs a name.
    EXPECT_EQ(e->model()->Row(e->CurrentRow()).id, 3);

    ASSERT_TRUE(Edit(*e, e->CurrentRow(), ShiftField::Name, u"日勤"_s));
    e->reject();
    EXPECT_FALSE(e->isVisible());
    // Rows 2 and 3 are left. Row 2 now starts at 00:00 but ends at 17:00, so the second close does
    // not take it for blank.
    EXPECT_EQ(Count(), 2);
}

// An empty text counts as a missing name just as NULL does in the test above.
TEST_F(BasicShiftEditorTest, AnEmptyNameWithTimesBlocksTheClose)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (1, '1999-01-01', 0, '', '09:00', '17:00')"_s);
    auto e = Open();
    e->show();
    e->reject();
    EXPECT_EQ(messages.Texts(), QStringList{u"シフト名が登録されていません。"_s});
    EXPECT_TRUE(e->isVisible());
}

// With rights, the first row would be swept and the second would stop the close. Without them the
// close does neither: it goes through, says nothing and leaves both rows.
TEST_F(BasicShiftEditorTest, WithoutRightsNothingIsWritten)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '1999-01-01', 0, '空', '00:00', '00:00'), (2, '1999-01-01', 0, NULL, '09:00', '17:00')"_s);
    auto e = Open(EditRights::ReadOnly());
    EXPECT_FALSE(e->findChild<QPushButton*>(u"Command8"_s)->isEnabled());
    EXPECT_FALSE(e->model()->flags(e->model()->index(0, e->model()->ColumnOf(ShiftField::Start)))
                 & Qt::ItemIsEditable);
    EXPECT_FALSE(Edit(*e, 1, ShiftField::Start, u"10"_s));
    // EditCell is a second way in beside the model's setData, so it has to refuse as well.
    EXPECT_FALSE(e->EditCell(1, ShiftField::Start, u"10"_s));
    e->AddBasicShift();
    e->DeleteCurrentShift();
    e->DeleteAllShifts();
    e->show();
    e->reject();
    EXPECT_FALSE(e->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Value(2, "出勤時刻").toString(), u"09:00"_s);
}

}  // namespace
}  // namespace divez
