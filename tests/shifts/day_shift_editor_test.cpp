/*
 * Drives the day shift editor and the read-only day status view against a temporary workplace
 * database, and checks both what the windows report and what the shift table holds afterwards.
 * Caption and scroll rules are tested first as plain functions on value tables. The window tests
 * share a fixture that supplies the database, records message boxes and opens an editor for a
 * given day and set of rights. A typical test inserts rows, opens the window so that it loads
 * them, calls the window's methods, and then compares model, chart and table. Rows have to be in
 * the table before the window opens or reloads, because the window works on what it loaded.
 */
#include "shifts/day_shift_editor.h"
#include "shifts/day_shift_status_view.h"
#include "chart/shift_chart.h"
#include "shift_screen_support.h"
#include "support/cut_off.h"
#include "support/fixture.h"
#include "staff/workplace_sql.h"
#include "support/grid_typing.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <QLabel>
#include <QDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// A day of the sample month: the sample has shifts on every day of the
// month it was generated in.
QDate SampleDay()
{
    // Computed from today's date at each call. The 10th leaves room on both sides: the steps to
    // the 11th and the 13th made below stay inside the same month, where the sample has shifts.
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 10);
}

// Tests that need exact row counts or positions put their own rows on this day. They rely on
// finding no others there: one insert must give a row count of 1.
const QDate kFixedDay(2024, 5, 10);  // a Friday outside the sample month

// Base hour 5 is where the business day starts, so a start typed as 3 or 2:00 belongs to the night
// after and is stored with a leading e, as e03:00 or e02:00.
ShiftScreenSettings Settings(int baseHour = 5)
{
    ShiftScreenSettings s;
    s.baseHour = baseHour;
    return s;
}

// GoogleTest builds a new fixture for every test, so IDs such as 1000 or 90001 can be used again
// from test to test. An editor held in a test body is destroyed before the fixture's members, so
// the database outlives it.
class DayEditorTest : public ::testing::Test {
protected:
    // The database comes from the fixture. The editor loads its day while it is constructed, so a
    // test inserts its rows before calling this.
    std::unique_ptr<DayShiftEditor> Open(EditRights rights, const QDate& day = SampleDay(),
                                         ShiftScreenSettings s = Settings())
    {
        return std::make_unique<DayShiftEditor>(wp.db(), std::move(s), rights, day);
    }
    // Reads one column straight from the table, past the editor's model, so it shows what was
    // really stored. The column name is pasted into the statement as it stands and has to be an
    // existing column.
    QVariant Value(qint64 id, const char* column) const
    {
        return wp.Scalar(u"SELECT "_s + QString::fromUtf8(column) + u" FROM シフト表 WHERE ID = "_s
                         + QString::number(id));
    }
    // The condition is pasted in after WHERE, so text values need their SQL quotes from the
    // caller.
    int Count(const QString& where) const
    {
        return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
    }
    // Dates are stored as yyyy-MM-dd text, so the day has to be formatted the same way to match.
    int DayCount(const QDate& day) const
    {
        return Count(u"日付 = '"_s + day.toString(u"yyyy-MM-dd"_s) + u"'"_s);
    }
    // A checksum of the whole table, to prove that nothing was written.
    QString TableSignature() const
    {
        // Joining with || gives NULL as soon as one part is NULL, which would hide the row's other
        // columns; COALESCE prevents that for the duty and the name. A missing name becomes ~,
        // which keeps it apart from an empty one. The fixed order by ID makes two signatures
        // comparable. Break minutes are not part of it.
        return test::JoinedRows(wp,
                                u"SELECT ID || '|' || 日付 || '|' || COALESCE(担当ID || '','') || '|' || 氏名ID || '|' "
                                "|| COALESCE(氏名,'~') || '|' || 出勤時刻 || '|' || 退勤時刻 || '|' || 勤務時間 "
                                "FROM シフト表 ORDER BY ID"_s,
                                u";"_s);
    }
    // Rows of the fixed day, one per start time given, every one named.
    void InsertFixedDay(int count, const QString& start = u"09:00"_s)
    {
        // Row i gets ID 1000 + i. All starts are equal, so the tests count on key order: grid row
        // 1 is ID 1001. The named employee also keeps these rows out of the sweeps that remove
        // blank rows.
        for (int i = 0; i < count; ++i)
            wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, "
                   "'2024-05-10', 0, 1, '山田　太郎', '%2', '17:00')"_s.arg(1000 + i).arg(start));
    }

    test::TempWorkplace wp{true};
    // Takes the place of real message boxes, which would wait for a click. It collects the texts
    // and titles shown, and answers holds the replies for coming questions.
    test::ScriptedMessages messages;
};

// ---- Pure rules --------------------------------------------------------------

struct CaptionCase {
    // Used as the test name as well, so it has to be unique in its suite and made of letters,
    // digits and underscores only.
    const char* label;
    QDate day;
    // The editor's and the status view's texts differ only in the gap before a holiday name, so on
    // a day without a holiday both are the same.
    const char16_t* editor;
    const char16_t* status;
    // Red is for Sundays and holidays. A Saturday stays plain, and a holiday on a weekday, such as
    // Friday 23 February 2024, is red too.
    bool red;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.label; }

// Empty on purpose: the caption rule works on a date and a separator alone and needs neither
// database nor window.
class DayCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// The second argument is the text put between the date and the holiday name: two blanks for the
// editor, nothing for the status view.
TEST_P(DayCaptionTest, EditorAndStatusView)
{
    const CaptionCase& c = GetParam();
    const DayViewCaption editor = DayViewCaptionFor(c.day, u"  "_s);
    EXPECT_EQ(editor.text, QString::fromUtf16(c.editor));
    EXPECT_EQ(editor.red, c.red);
    EXPECT_EQ(DayViewCaptionFor(c.day, QString()).text, QString::fromUtf16(c.status));
}

// The captions open with a half-width bracket and close with a full-width one, and the expected
// texts have to keep that mix. 6 May 2024 is a substitute holiday because the holiday of 5 May
// fell on a Sunday that year.
INSTANTIATE_TEST_SUITE_P(
    Days, DayCaptionTest,
    ::testing::Values(CaptionCase{"Saturday", QDate(2025, 5, 10), u"5 / 10 (土）", u"5 / 10 (土）", false},
                      CaptionCase{"Sunday", QDate(2025, 5, 11), u"5 / 11 (日）", u"5 / 11 (日）", true},
                      CaptionCase{"NewYear", QDate(2025, 1, 1), u"1 / 1 (水）  元日", u"1 / 1 (水）元日", true},
                      CaptionCase{"Substitute", QDate(2024, 5, 6), u"5 / 6 (月）  振替休日",
                                  u"5 / 6 (月）振替休日", true},
                      CaptionCase{"FridayHoliday", QDate(2024, 2, 23), u"2 / 23 (金）  天皇誕生日",
                                  u"2 / 23 (金）天皇誕生日", true}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.label); });

// Shared by both scroll suites: row is the bar or grid row to bring into view, value the chart's
// scroll position before, expected the position after.
struct ScrollCase {
    const char* label;
    int row;
    int value;
    int expected;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.label; }

class ClickedBarScrollTest : public ::testing::TestWithParam<ScrollCase> {};
// A bar already in view leaves the scroll alone: bar 4 at scroll 3 stays at 3. Otherwise the new
// position is the row less 6, but not below 0: bar 9 gives 3, bar 19 gives 13, and bar 2 seen from
// scroll 5 gives 0.
TEST_P(ClickedBarScrollTest, KeepsTheBarAboveTheEditFrame)
{
    EXPECT_EQ(ScrollForClickedBar(GetParam().row, GetParam().value), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Bars, ClickedBarScrollTest,
                         ::testing::Values(ScrollCase{"bar9_from0", 9, 0, 3}, ScrollCase{"bar4_from3", 4, 3, 3},
                                           ScrollCase{"bar2_from5", 2, 5, 0}, ScrollCase{"bar8_from10", 8, 10, 2},
                                           ScrollCase{"bar19_from0", 19, 0, 13}),
                         [](const auto& info) { return std::string(info.param.label); });

class GridRowScrollTest : public ::testing::TestWithParam<ScrollCase> {};
// Differs from the clicked bar when a low row lies above the view: row 2 at scroll 5 moves the
// chart one step to 4, where a click on the same bar would go to 0. Row 8 at scroll 10 goes to 8 -
// 6 = 2 in both.
TEST_P(GridRowScrollTest, FollowsTheGrid)
{
    EXPECT_EQ(ScrollForGridRow(GetParam().row, GetParam().value), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Rows, GridRowScrollTest,
                         ::testing::Values(ScrollCase{"row9_from0", 9, 0, 3}, ScrollCase{"row2_from5", 2, 5, 4},
                                           ScrollCase{"row8_from10", 8, 10, 2}, ScrollCase{"row4_from2", 4, 2, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- The editor ------------------------------------------------------------------

TEST_F(DayEditorTest, OpensOnTheSampleDay)
{
    auto e = Open(EditRights::Full());
    EXPECT_EQ(e->objectName(), u"frmCalenSplashX"_s);
    EXPECT_EQ(e->ShownDate(), SampleDay());
    // Has to stop the test when it fails: with no rows the loops below would pass without checking
    // anything.
    ASSERT_GT(e->model()->rowCount(), 0);
    EXPECT_EQ(e->model()->rowCount(), DayCount(SampleDay()));
    EXPECT_FALSE(e->InEditMode());
    EXPECT_EQ(e->HighlightRow(), 0);
    EXPECT_EQ(e->CurrentRow(), 0);
    EXPECT_EQ(e->DateCaption(), DayViewCaptionFor(SampleDay(), u"  "_s).text);
    EXPECT_EQ(e->findChild<QPushButton*>(u"Command8"_s)->text(), u"シフトの追加(&E)"_s);
    EXPECT_EQ(e->findChild<QPushButton*>(u"cmdMasterCancel"_s)->text(), u"編集(&U)"_s);
    // The window has not been shown, so isVisible() would be false for every button. isHidden()
    // tells whether this one was hidden explicitly.
    EXPECT_TRUE(e->findChild<QPushButton*>(u"Command1"_s)->isHidden());
    // Rows in start order; every active employee without a row is listed.
    for (int r = 1; r < e->model()->rowCount(); ++r)
        EXPECT_LE(e->model()->Row(r - 1).start, e->model()->Row(r).start);
    for (const ShiftRow& row : e->model()->Rows()) {
        // The name is optional: an undecided row has none and so takes nobody off the list of
        // unscheduled staff.
        if (row.name) {
            EXPECT_FALSE(e->UnscheduledStaffNames().contains(*row.name));
        }
    }
    EXPECT_FALSE(e->UnscheduledStaffNames().contains(u"中村　さくら"_s));  // retired
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(DayEditorTest, TitleBarStaysBlank)
{
    // The window system puts the program's name in an empty title; the
    // editor's title bar stays blank instead.
    auto e = Open(EditRights::Full());
    // The native window, and with it windowHandle(), exists only once the widget has been shown.
    e->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.get()));
    ASSERT_NE(e->windowHandle(), nullptr);
    const QString title = e->windowHandle()->title();
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(title.trimmed().isEmpty()) << title.toStdString();
}

TEST_F(DayEditorTest, ReadOnlyOpeningWritesNothing)
{
    // A blank row the sweeps would delete with rights.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(5000, '"_s + SampleDay().toString(u"yyyy-MM-dd"_s) + u"', 0, 0, NULL, '00:00', '00:00')"_s);
    // Taken after the insert and before the opening, so that a sweep during the opening would
    // already change the signature.
    const QString before = TableSignature();
    auto e = Open(EditRights::ReadOnly());
    EXPECT_FALSE(e->findChild<QPushButton*>(u"Command8"_s)->isEnabled());
    EXPECT_FALSE(e->findChild<QPushButton*>(u"cmdMasterCancel"_s)->isEnabled());
    EXPECT_FALSE(e->findChild<QPushButton*>(u"Command1"_s)->isEnabled());

    // A disabled button only stops the user's click. Calling the methods directly shows that each
    // one checks the rights itself, and the empty message list at the end shows that they refuse
    // silently.
    e->AddDayShift();
    e->ToggleEditMode();
    e->EditRowOfBar(1);
    EXPECT_FALSE(e->InEditMode());
    EXPECT_FALSE(e->EditCell(0, ShiftField::Start, u"10:00"_s));
    e->AssignEmployeeByName(u"佐藤"_s);
    e->DeleteDayShift();
    e->LeaveEditMode();
    // Day changes still work; the sweeps do not run.
    e->ShowNextEditorDay();
    EXPECT_EQ(e->ShownDate(), SampleDay().addDays(1));
    e->ShowPreviousEditorDay();
    e->ShowPickedEditorDay(SampleDay().addDays(3));
    EXPECT_EQ(e->model()->rowCount(), DayCount(SampleDay().addDays(3)));
    // Closing is a sweep point when there are rights, so it has to come before the last
    // comparison.
    e->reject();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(TableSignature(), before);
}

TEST_F(DayEditorTest, AddEditAndDeleteWithRights)
{
    auto e = Open(EditRights::Full());
    const int n = e->model()->rowCount();
    // The new row is written to the table at once, blank: duty 0, no name, 00:00. It stands at the
    // end, at index n, although 00:00 would sort first.
    e->AddDayShift();
    ASSERT_EQ(e->model()->rowCount(), n + 1);
    EXPECT_TRUE(e->InEditMode());
    EXPECT_EQ(e->HighlightRow(), n);
    EXPECT_EQ(e->CurrentRow(), n);
    EXPECT_EQ(e->findChild<QPushButton*>(u"cmdMasterCancel"_s)->text(), u"更新(&U)"_s);
    EXPECT_FALSE(e->findChild<QPushButton*>(u"Command1"_s)->isHidden());
    // Kept for the rest of the test, because the table can still be asked by ID after the row has
    // left the model.
    const qint64 id = e->model()->Row(n).id;
    EXPECT_EQ(Value(id, "日付").toString(), SampleDay().toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(Value(id, "担当ID").toInt(), 0);
    EXPECT_TRUE(Value(id, "氏名").isNull());
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"00:00"_s);

    // Typed times are normalised and the hours recomputed.
    EXPECT_TRUE(e->EditCell(n, ShiftField::Start, u"９：３０"_s));
    EXPECT_TRUE(e->EditCell(n, ShiftField::End, u"1730"_s));
    // An emptied break is accepted and takes nothing off the hours: 17:30 less 09:30 gives the 8
    // checked below.
    EXPECT_TRUE(e->EditCell(n, ShiftField::Break, QString()));
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"09:30"_s);
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"17:30"_s);
    EXPECT_DOUBLE_EQ(Value(id, "勤務時間").toDouble(), 8);
    // Minute 75 does not exist, so the edit is refused with a message and the stored 17:30 stays.
    EXPECT_FALSE(e->EditCell(n, ShiftField::End, u"9:75"_s));
    EXPECT_EQ(messages.Texts().last(), u"時刻に誤りがあります。"_s);
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"17:30"_s);
    // A bare number is read as the hour. 3 lies before base hour 5, so it is stored as e03:00.
    EXPECT_TRUE(e->EditCell(n, ShiftField::Start, u"3"_s));
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"e03:00"_s);

    // The name picker puts the one employee the text fits on the row.
    e->AssignEmployeeByName(u"花子"_s);
    EXPECT_EQ(Value(id, "氏名").toString(), u"佐藤　花子"_s);
    EXPECT_EQ(Value(id, "氏名ID").toInt(), 2);
    // A text that fits no employee does not leave the old name in place: it clears the name to
    // NULL and the employee ID to 0.
    e->AssignEmployeeByName(u"該当なし"_s);
    EXPECT_TRUE(Value(id, "氏名").isNull());
    EXPECT_EQ(Value(id, "氏名ID").toInt(), 0);

    // An unscheduled name is taken from the list after the question.
    const QString free = e->UnscheduledStaffNames().value(0);
    ASSERT_FALSE(free.isEmpty());
    e->AssignUnscheduledStaff(free);
    EXPECT_EQ(messages.Texts().last(), u"氏名を変更します。よろしいですか？"_s);
    EXPECT_EQ(Value(id, "氏名").toString(), free);
    EXPECT_FALSE(e->UnscheduledStaffNames().contains(free));

    // Deleting asks with the row's name; No keeps it.
    messages.answers = {QMessageBox::No};
    e->DeleteDayShift();
    EXPECT_EQ(messages.Texts().last(), free + u"のシフトを削除します。よろしいですか？"_s);
    EXPECT_EQ(Count(u"ID = "_s + QString::number(id)), 1);
    e->DeleteDayShift();
    EXPECT_EQ(Count(u"ID = "_s + QString::number(id)), 0);
    EXPECT_EQ(e->model()->rowCount(), n);
    // The deleted row was the last, so the highlight moves to the row before it.
    EXPECT_EQ(e->HighlightRow(), n - 1);
}

// A start shown with its after-midnight marker and edited in place is
// refused; typed plain it is marked again (base hour 5).
struct MarkedStartCase {
    const char* typed;
    const char* stored;   // what the row holds afterwards
    // When set, the error message must appear and the row must keep the start it had; otherwise no
    // message at all may appear.
    bool refused;
};
const MarkedStartCase kMarkedStartCases[] = {
    {"e02:00", "e01:30", true},
    {"e2:00", "e01:30", true},
    {"2:00", "e02:00", false},
    {"0200", "e02:00", false},
};

TEST_F(DayEditorTest, AMarkedStartEditedInPlaceIsRefused)
{
    for (const MarkedStartCase& c : kMarkedStartCases) {
        SCOPED_TRACE(c.typed);
        // Each case has to begin from e01:30, and an earlier case may have stored e02:00. Deleting
        // first also frees the ID for the new insert.
        wp.Run(u"DELETE FROM シフト表 WHERE ID = 90001;"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(90001, '2024-05-10', 0, 1, '山田　太郎', 'e01:30', '06:00')"_s);
        // The message record lives as long as the fixture, so without clearing it a case would
        // also see the messages of the cases before it.
        messages.shown.clear();
        auto e = Open(EditRights::Full(), kFixedDay);
        ASSERT_EQ(e->model()->rowCount(), 1);
        const QModelIndex cell = e->model()->index(0, e->model()->ColumnOf(ShiftField::Start));
        // Types through the grid's own cell editor instead of calling EditCell, so the text takes
        // the same way as a user's typing.
        test::TypeIntoCell(e->grid(), cell, QString::fromUtf8(c.typed));
        EXPECT_EQ(Value(90001, "出勤時刻").toString(), QString::fromUtf8(c.stored));
        EXPECT_EQ(e->model()->Row(0).start, QString::fromUtf8(c.stored));
        EXPECT_EQ(messages.Texts(), c.refused ? QStringList{u"時刻に誤りがあります。"_s} : QStringList{});
        e->hide();
    }
}

TEST_F(DayEditorTest, FailedDeleteSaysSo)
{
    InsertFixedDay(2);
    auto e = Open(EditRights::Full(), kFixedDay);
    // Set up after the opening, so that it meets only the delete under test.
    test::RefuseOn(wp, u"keep_shifts"_s, u"DELETE"_s, u"シフト表"_s, u"kept"_s);
    e->DeleteDayShift();
    // Two boxes: the question whether to delete, then the error. The row has to remain in the
    // model as well as in the table.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, u"データ削除中にエラーが発生しました。再度データの取消を行ってください。"_s);
    EXPECT_EQ(messages.shown[1].title, u"Information"_s);
    EXPECT_EQ(e->model()->rowCount(), 2);
    EXPECT_EQ(DayCount(kFixedDay), 2);
}

TEST_F(DayEditorTest, DeletingMovesToTheNextRow)
{
    // The rows are IDs 1000, 1001 and 1002. The test removes 1002, then 1000, then 1001, which
    // covers the last, the first and the only row.
    InsertFixedDay(3);
    auto e = Open(EditRights::Full(), kFixedDay);
    e->EditRowOfBar(2);
    e->DeleteDayShift();  // the last of three: the one before becomes current
    EXPECT_EQ(e->HighlightRow(), 1);
    EXPECT_EQ(e->CurrentRow(), 1);
    EXPECT_EQ(e->model()->Row(1).id, 1001);
    e->EditRowOfBar(0);
    e->DeleteDayShift();  // the first: the former second is current
    EXPECT_EQ(e->HighlightRow(), 0);
    EXPECT_EQ(e->model()->Row(0).id, 1001);
    e->DeleteDayShift();  // the only one: empty chart, edit mode ends
    EXPECT_EQ(e->model()->rowCount(), 0);
    EXPECT_FALSE(e->InEditMode());
    EXPECT_EQ(e->findChild<QPushButton*>(u"cmdMasterCancel"_s)->text(), u"編集(&U)"_s);
    EXPECT_EQ(DayCount(kFixedDay), 0);
}

TEST_F(DayEditorTest, BlankRowsGoOnDayStepsAndLeavingEditMode)
{
    auto e = Open(EditRights::Full(), kFixedDay);
    e->AddDayShift();
    // The day starts empty, so the added row is row 0. Its ID is noted now because later checks
    // ask the table after the editor has moved to another day.
    const qint64 first = e->model()->Row(0).id;
    e->ShowPickedEditorDay(kFixedDay.addDays(2));  // a picked date keeps it
    EXPECT_EQ(Count(u"ID = "_s + QString::number(first)), 1);
    e->ShowPickedEditorDay(kFixedDay);
    ASSERT_EQ(e->model()->rowCount(), 1);
    e->ShowNextEditorDay();  // "<" and ">" sweep the day left
    EXPECT_EQ(Count(u"ID = "_s + QString::number(first)), 0);
    EXPECT_FALSE(e->InEditMode());
    EXPECT_EQ(e->ChartScroll(), 0);

    // The editor now stands on the day after the fixed one. It is empty too, so the added row is
    // row 0 again.
    e->AddDayShift();
    const qint64 second = e->model()->Row(0).id;
    e->LeaveEditMode();  // "Cosed Grid": swept and redrawn without reloading
    EXPECT_EQ(Count(u"ID = "_s + QString::number(second)), 0);
    EXPECT_EQ(e->model()->rowCount(), 0);
    EXPECT_FALSE(e->InEditMode());

    e->AddDayShift();
    const qint64 third = e->model()->Row(0).id;
    e->reject();  // closing sweeps too
    EXPECT_EQ(Count(u"ID = "_s + QString::number(third)), 0);
}

TEST_F(DayEditorTest, EditModeShowsItsCaptionsWhole)
{
    auto e = Open(EditRights::Full());
    e->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.get()));
    e->ToggleEditMode();
    ASSERT_TRUE(e->InEditMode());
    auto* closeGrid = e->findChild<QLabel*>(u"Label5"_s);
    ASSERT_NE(closeGrid, nullptr);
    ASSERT_TRUE(closeGrid->isVisibleTo(e.get()));
    EXPECT_EQ(closeGrid->text(), u"Cosed Grid"_s);
    // Compares the label's width with the width its text needs in the label's own font, so the
    // check holds for whatever font the platform supplies.
    EXPECT_GE(closeGrid->width(), closeGrid->fontMetrics().horizontalAdvance(closeGrid->text()));
    // Inside its frame, right edge where it was.
    EXPECT_LE(closeGrid->geometry().right(), closeGrid->parentWidget()->width());
    EXPECT_TRUE(test::CutOffTexts(closeGrid->parentWidget()).isEmpty())
        << test::CutOffTexts(closeGrid->parentWidget()).join(u"\n"_s).toStdString();
    // The picture is written only when DIVEZ_SHOTS names a folder; a normal run leaves no file
    // behind.
    if (const QString shots = qEnvironmentVariable("DIVEZ_SHOTS"); !shots.isEmpty())
        e->grab().save(QDir(shots).filePath(u"day_editor_edit_mode.png"_s));
}

TEST_F(DayEditorTest, UpdateKeepsEditModeAndThePosition)
{
    InsertFixedDay(4);
    auto e = Open(EditRights::Full(), kFixedDay);
    e->ToggleEditMode();
    EXPECT_TRUE(e->InEditMode());
    // Row 2 is chosen because a reload that lost the position and fell back to row 0 would then be
    // noticed.
    e->SetCurrentCell(2, ShiftField::Start);
    // Written past the editor, so its model still holds the old breaks. Only a real reload can
    // bring the 30 in.
    wp.Run(u"UPDATE シフト表 SET 休憩時間 = 30"_s);  // changed elsewhere meanwhile
    e->ToggleEditMode();  // "更新(&U)": reload, stay in edit mode
    EXPECT_TRUE(e->InEditMode());
    EXPECT_EQ(e->CurrentRow(), 2);
    EXPECT_EQ(e->HighlightRow(), 2);
    EXPECT_EQ(e->model()->Row(2).breakMinutes, 30);
}

TEST_F(DayEditorTest, ClickedBarScrollsTheChart)
{
    // Twenty is the most the chart draws, so this is the largest day that opens without a message.
    InsertFixedDay(20);
    auto e = Open(EditRights::Full(), kFixedDay);
    EXPECT_TRUE(messages.shown.isEmpty());  // exactly twenty: no message
    e->EditRowOfBar(9);
    EXPECT_TRUE(e->InEditMode());
    EXPECT_EQ(e->CurrentRow(), 9);
    EXPECT_EQ(e->ChartScroll(), 3);
    e->EditRowOfBar(19);
    EXPECT_EQ(e->ChartScroll(), 13);
    e->EditRowOfBar(2);
    EXPECT_EQ(e->ChartScroll(), 0);
    // The chart marks the clicked row.
    const QList<BarItem> bars = e->chart()->bars();
    ASSERT_EQ(bars.size(), 20);
    EXPECT_TRUE(bars[2].current);
}

TEST_F(DayEditorTest, ScrollingTheGridBringsItsRowIntoTheChart)
{
    InsertFixedDay(12);
    auto e = Open(EditRights::Full(), kFixedDay);
    e->show();
    e->ToggleEditMode();
    QScrollBar* gridScroll = e->grid()->verticalScrollBar();
    // setValue() limits the value to the bar's range. With a smaller maximum the grid would stop
    // at another row, and the checks below would be about the wrong one.
    ASSERT_GE(gridScroll->maximum(), 9);
    gridScroll->setValue(9);  // the user scrolls the one-row grid
    EXPECT_EQ(e->CurrentRow(), 9);
    EXPECT_EQ(e->ChartScroll(), 3);
    gridScroll->setValue(2);  // above the rows shown: one row up only
    EXPECT_EQ(e->CurrentRow(), 2);
    EXPECT_EQ(e->ChartScroll(), 2);
}

TEST_F(DayEditorTest, UnscheduledStaffOnlyInEditMode)
{
    InsertFixedDay(1);
    auto e = Open(EditRights::Full(), kFixedDay);
    // Outside edit mode the call does nothing and does not even ask, so the row keeps employee 1.
    e->AssignUnscheduledStaff(u"佐藤　花子"_s);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(Value(1000, "氏名ID").toInt(), 1);
    e->ToggleEditMode();
    e->AssignUnscheduledStaff(u"佐藤　花子"_s);
    EXPECT_EQ(Value(1000, "氏名ID").toInt(), 2);
}

TEST_F(DayEditorTest, MoreThanTwentyRowsAreReportedAtEveryDrawing)
{
    InsertFixedDay(21);
    const QString message =
        u"このフォームでは２０件以上のシフトは表示できません。シフト表（日別）を実行してください。"_s;
    auto e = Open(EditRights::Full(), kFixedDay);
    // Only the first twenty of the 21 rows get a bar, and the message tells the user so.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, message);
    EXPECT_EQ(messages.shown[0].title, u"Information"_s);
    EXPECT_EQ(e->chart()->bars().size(), 20);
    EXPECT_EQ(e->CurrentRow(), 0);
    e->ShowNextEditorDay();
    e->ShowPreviousEditorDay();
    // One message from the opening and one from coming back to the full day. The empty day in
    // between adds none.
    EXPECT_EQ(messages.shown.size(), 2);
}

TEST_F(DayEditorTest, PerDutyAddAsksForTheDuty)
{
    ShiftScreenSettings s = Settings();
    s.perDutyMode = true;
    auto e = Open(EditRights::Full(), SampleDay(), s);
    EXPECT_EQ(e->DutyCaption(), u"≪　すべての勤務担当　≫　"_s);
    const int all = e->model()->rowCount();

    // No chooser answer: nothing is added.
    e->SetDutyChooser([](QWidget*, std::optional<int>) { return DutyScope{}; });
    e->AddDayShift();
    EXPECT_EQ(e->model()->rowCount(), all);

    e->SetDutyChooser([](QWidget*, std::optional<int>) { return DutyScope{2, u"キッチン"_s}; });
    e->AddDayShift();
    // Counted after the add, so the new row is included. The editor has narrowed itself to duty 2,
    // and its row count has to match this figure instead of the whole day's.
    const int kitchen = Count(u"担当ID = 2 AND 日付 = '"_s + SampleDay().toString(u"yyyy-MM-dd"_s) + u"'"_s);
    EXPECT_EQ(e->model()->rowCount(), kitchen);
    EXPECT_EQ(e->DutyCaption(), u"≪　キッチン　≫"_s);
    EXPECT_TRUE(e->InEditMode());
    const ShiftRow& added = e->model()->Row(e->model()->rowCount() - 1);
    EXPECT_EQ(added.dutyId.value_or(-1), 2);
    EXPECT_EQ(e->CurrentRow(), e->model()->rowCount() - 1);
    for (const ShiftRow& row : e->model()->Rows())
        EXPECT_EQ(row.dutyId.value_or(-1), 2);
}

TEST_F(DayEditorTest, BarsFollowTheDayViewGeometry)
{
    // Inserted out of start order on purpose: the bars must come out as 90004, 90003, 90002,
    // 90001.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(90001, '2024-05-10', 0, 1, '山田　太郎', 'e02:00', '06:00'),"
           "(90002, '2024-05-10', 0, 2, '佐藤　花子', '22:00', '03:00'),"
           "(90003, '2024-05-10', 0, 0, NULL, '09:00', '17:00'),"
           "(90004, '2024-05-10', 0, 8, '中村　さくら', '07:30', '12:00')"_s);
    auto e = Open(EditRights::Full(), kFixedDay);
    const LayoutProfile& p = *ProfileFor(u"frmCalenSplashX");
    const AxisFrame frame = p.Frame(5, 0);
    const QList<BarItem> bars = e->chart()->bars();
    ASSERT_EQ(bars.size(), 4);
    // Start order: 07:30, 09:00, 22:00, then the after-midnight start.
    EXPECT_EQ(bars[0].start, u"07:30"_s);
    // The marker also does the sorting: as text, e comes after every digit, so after-midnight
    // starts follow 22:00.
    EXPECT_EQ(bars[3].start, u"e02:00"_s);

    struct Expect {
        double left, width;
        QString text;
        int nameLeft;
    };
    // In twips: an hour is 240 wide and the axis begins at 270 with base hour 5. 22:00 lies 17
    // hours in, 270 + 17 * 240 = 4350, and runs 5 hours to 03:00, 1200 wide. e02:00 counts as hour
    // 26, so 270 + 21 * 240 = 5310. Names of early bars go to the right at 4680, those of late
    // bars to the left at 400.
    const Expect expected[] = {
        {270 + 2.5 * 240, 4.5 * 240, u"07:30 - 12:00"_s, 4680},  // retired: marked with a blank
        {270 + 4 * 240, 8 * 240, u" 09:00 - 17:00"_s, 4680},      // undecided
        {4350, 1200, u"22:00 - 03:00"_s, 400},
        {5310, 960, u"02:00 - 06:00"_s, 400},
    };
    for (int i = 0; i < 4; ++i) {
        const auto span = BarGeometry(frame, bars[i].start, bars[i].end);
        ASSERT_TRUE(span) << i;
        EXPECT_DOUBLE_EQ(span->left, expected[i].left) << i;
        EXPECT_DOUBLE_EQ(span->width, expected[i].width) << i;
        const double h = StartBusinessHour(frame, *ReadChartTime(bars[i].start));
        EXPECT_EQ(NameLabelLeft(p, h, 5), expected[i].nameLeft) << i;
    }
    EXPECT_EQ(BarText(p, bars[0]), u" 07:30 - 12:00"_s);
    EXPECT_EQ(bars[0].kind, BarKind::Unlisted);
    EXPECT_EQ(BarText(p, bars[1]), expected[1].text);
    EXPECT_EQ(BarText(p, bars[2]), expected[2].text);
    // The editor drops the marker from the bar's text, while the item's start keeps it.
    EXPECT_EQ(BarText(p, bars[3]), expected[3].text);
    EXPECT_TRUE(bars[0].current);  // the first row is the current one

    // Slot i lies at 350 - 360 * scroll + 240 + 360 * i inside the chart.
    for (int v : {0, 1, 3}) {
        // Row 3 at scroll 1, for example, lies at 350 - 360 + 240 + 1080 = 1310. The bars are
        // fetched again after each scroll because their slots depend on it.
        e->SetChartScroll(v);
        for (const BarItem& b : e->chart()->bars())
            EXPECT_EQ(BarTop(p.rows, b.slot), 350 - 360 * v + 240 + 360 * b.row) << v;
    }
    // The maximum is 13 although the day has four rows, so it does not follow the row count. It is
    // the position that bar 19 needs, 19 - 6.
    EXPECT_EQ(e->findChild<QScrollBar*>(u"VScroll2"_s)->maximum(), 13);

    // The marked employee's names.
    e->SetHighlightName(u"佐藤　花子"_s);
    EXPECT_TRUE(e->chart()->bars()[2].highlighted);
    EXPECT_FALSE(e->chart()->bars()[3].highlighted);
}

TEST_F(DayEditorTest, Screenshot)
{
    // Covers the different kinds of bar in one picture: after midnight, past midnight, undecided,
    // ordinary and retired.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(90001, '2024-05-10', 0, 1, '山田　太郎', 'e02:00', '06:00'),"
           "(90002, '2024-05-10', 0, 2, '佐藤　花子', '22:00', '03:00'),"
           "(90003, '2024-05-10', 0, 0, NULL, '09:00', '17:00'),"
           "(90004, '2024-05-10', 0, 3, '鈴木　一郎', '07:00', '15:00'),"
           "(90005, '2024-05-10', 0, 8, '中村　さくら', '11:00', '19:00')"_s);
    auto e = Open(EditRights::Full(), kFixedDay);
    e->SetHighlightName(u"佐藤　花子"_s);
    e->show();
    // In start order bar 1 is the undecided 09:00 row, so the picture shows the edit frame on a
    // row without a name.
    e->EditRowOfBar(1);
    // Only the saving is checked. The pictures are there to be looked at.
    EXPECT_TRUE(e->grab().toImage().save(u"/tmp/day_shift_editor.png"_s));
    auto sample = Open(EditRights::Full());
    sample->show();
    EXPECT_TRUE(sample->grab().toImage().save(u"/tmp/day_shift_editor_sample.png"_s));
}

// ---- The status view ----------------------------------------------------------------

TEST_F(DayEditorTest, StatusViewShowsTheDayReadOnly)
{
    // Compared again after the view has been stepped and closed, which proves that none of this
    // wrote to the table.
    const QString before = TableSignature();
    DayShiftStatusView v(wp.db(), Settings(), SampleDay(), QColor(0xE6, 0xF2, 0xE6));
    EXPECT_EQ(v.objectName(), u"frmCalenSplashZ"_s);
    EXPECT_EQ(v.model()->rowCount(), DayCount(SampleDay()));
    EXPECT_EQ(v.Heading(), DayViewCaptionFor(SampleDay(), QString()).text + u"のシフト状況"_s);
    EXPECT_FALSE(v.DutyCaptionShown());
    for (int r = 1; r < v.model()->rowCount(); ++r) {
        const ShiftRow& a = v.model()->Row(r - 1);
        const ShiftRow& b = v.model()->Row(r);
        // Rows with equal starts go by ID, which keeps their order the same from one load to the
        // next.
        EXPECT_TRUE(a.start < b.start || (a.start == b.start && a.id < b.id));
    }
    // Without editing there is no current row, so no bar may carry the mark that the editor puts
    // on its first one.
    for (const BarItem& b : v.chart()->bars())
        EXPECT_FALSE(b.current);
    EXPECT_FALSE(v.model()->flags(v.model()->index(0, v.model()->ColumnOf(ShiftField::Start)))
                     .testFlag(Qt::ItemIsEditable));

    // Stepping keeps the chart's scroll position.
    v.SetChartScroll(4);
    v.ShowNextStatusDay();
    EXPECT_EQ(v.ShownDate(), SampleDay().addDays(1));
    EXPECT_EQ(v.ChartScroll(), 4);
    v.ShowPreviousStatusDay();
    // A substitute holiday in a month without sample shifts: it gives a red heading and an empty
    // chart in one step.
    v.ShowPickedStatusDay(QDate(2024, 5, 6));
    EXPECT_EQ(v.Heading(), u"5 / 6 (月）振替休日のシフト状況"_s);
    EXPECT_TRUE(v.HeadingRed());
    EXPECT_EQ(v.model()->rowCount(), 0);
    v.reject();
    EXPECT_EQ(TableSignature(), before);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Both day windows are tool windows without title text: their title is no
// empty text (the window system would show the program's name in its
// place) and shows nothing.
TEST_F(DayEditorTest, DayWindowsShowNoTitleText)
{
    DayShiftStatusView view(wp.db(), Settings(), SampleDay(), QColor());
    DayShiftEditor editor(wp.db(), ShiftScreenSettings{}, EditRights::Full(), SampleDay());
    // The casts give both list entries the same type, which the braced list needs.
    for (QWidget* w : {static_cast<QWidget*>(&view), static_cast<QWidget*>(&editor)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_FALSE(w->windowHandle()->title().isEmpty());
        EXPECT_TRUE(w->windowHandle()->title().trimmed().isEmpty());
        w->hide();
    }
}

TEST_F(DayEditorTest, StatusViewCaptionStripTakesTheOpenersColour)
{
    const LayoutProfile& p = *ProfileFor(u"frmCalenSplashZ");
    // The profile measures in twips while the picture is read in pixels, hence the division. The
    // added pixel moves the point just inside the strip.
    const QPoint strip(1, int(p.captionTop / kTwipsPerPixel) + 1);  // above the caption text
    const QColor green(0xE6, 0xF2, 0xE6);
    struct Case {
        const char* label;
        QColor given;
        QColor expected;
    };
    const Case cases[] = {
        {"schedule book colour", green, green},
        {"no colour (holiday requests)", QColor(), chart_colours::kCaptionBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DayShiftStatusView v(wp.db(), Settings(), SampleDay(), c.given);
        v.show();
        EXPECT_EQ(v.chart()->grab().toImage().pixelColor(strip), c.expected);
    }
}

TEST_F(DayEditorTest, StatusViewBarsAndDuty)
{
    // IDs run downwards from 2000 to 1979, so the order of insertion is the reverse of key order
    // and cannot pass for it. Even i gets duty 1 and odd i duty 3, eleven rows each.
    for (int i = 0; i < 22; ++i)
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, "
               "'2024-05-10', %2, 1, '山田　太郎', '10:00', '12:00')"_s.arg(2000 - i).arg(i % 2 ? 3 : 1));
    // Both rows belong to duty 1. They make 24 rows for the day and 11 + 2 = 13 for that duty.
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(90001, '2024-05-10', 1, 8, '中村　さくら', 'e02:00', '06:00'),"
           "(90002, '2024-05-10', 1, 1, '山田　太郎', '05:00', '23:00')"_s);
    ShiftScreenSettings s = Settings();
    s.perDutyMode = true;
    DayShiftStatusView v(wp.db(), s, kFixedDay);
    EXPECT_TRUE(messages.shown.isEmpty());  // more than 20 rows: no message here
    const LayoutProfile& p = *ProfileFor(u"frmCalenSplashZ");
    QList<BarItem> bars = v.chart()->bars();
    // The view also draws at most twenty bars, but its model holds all 24 rows, so row 23 can be
    // read below.
    ASSERT_EQ(bars.size(), 20);
    EXPECT_EQ(v.model()->Row(0).id, 90002);             // 05:00 first
    // Of the 22 rows starting at 10:00 the lowest ID comes first: 2000 - 21 = 1979.
    EXPECT_EQ(v.model()->Row(1).id, 1979);           // equal starts by key
    EXPECT_EQ(v.model()->Row(23).id, 90001);            // the after-midnight start last
    EXPECT_EQ(v.DutyCaption(), u"≪　すべての勤務担当　≫　"_s);
    EXPECT_TRUE(v.DutyCaptionShown());
    const AxisFrame frame = p.Frame(5, 0);
    EXPECT_DOUBLE_EQ(BarGeometry(frame, bars[0].start, bars[0].end)->width, 18 * 240);
    // The name stays at 250 for an early and a late start alike, unlike in the editor, where it
    // changes sides.
    EXPECT_EQ(NameLabelLeft(p, 5, 5), 250);
    EXPECT_EQ(NameLabelLeft(p, 20, 5), 250);
    EXPECT_EQ(v.findChild<QScrollBar*>(u"VScroll2"_s)->maximum(), 10);
    v.SetChartScroll(10);
    bars = v.chart()->bars();
    EXPECT_EQ(BarTop(p.rows, bars[19].slot), 3830);

    // Duty 1 only: the retired employee's after-midnight shift is yellow and
    // keeps its marker.
    v.SetDutyChooser([](QWidget*, std::optional<int>) { return DutyScope{1, u"ホール"_s}; });
    // Asks the chooser set above, then reloads with its duty. The bars fetched earlier are a copy
    // from before, so they have to be fetched again.
    v.ChooseDutyScope();
    EXPECT_EQ(v.DutyCaption(), u"≪　ホール　≫"_s);
    EXPECT_EQ(v.model()->rowCount(), 13);
    bars = v.chart()->bars();
    const BarItem& last = bars.last();
    // Here the marker stays in the text, whereas the editor shows the same shift as 02:00 - 06:00.
    EXPECT_EQ(BarText(p, last), u"e02:00 - 06:00"_s);
    EXPECT_EQ(last.kind, BarKind::Unlisted);
    EXPECT_EQ(BarColour(p, last), chart_colours::kUnlisted);

    v.show();
    // The view is still scrolled by 10 from above; going back to 0 puts the first rows into the
    // picture.
    v.SetChartScroll(0);
    EXPECT_TRUE(v.grab().toImage().save(u"/tmp/day_shift_status_view.png"_s));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The edit frame's "Cosed Grid" label is read whole, not cut short.
TEST(DayEditorLooks, TheCloseGridLabelShowsItsWholeCaption)
{
    test::TempWorkplace wp{true};
    test::ScriptedMessages messages;
    // Declared after the workplace and the messages, so it is destroyed before them. Edit mode is
    // not entered here: the label must already have its full width in a newly opened editor.
    DayShiftEditor e(wp.db(), ShiftScreenSettings{}, EditRights::Full(), QDate(2024, 5, 10));
    e.show();
    QLabel* label = nullptr;
    // Finds the label by its text instead of its object name, so a changed caption makes the null
    // check below fail.
    for (QLabel* l : e.findChildren<QLabel*>()) {
        if (l->text() == u"Cosed Grid"_s)
            label = l;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    e.hide();
}

}  // namespace
}  // namespace divez
