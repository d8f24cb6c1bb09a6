/*
 * Drives the attendance book screen through its widgets and public methods, then compares what it
 * shows, what it asks and what it stored. A typical test fills a temporary workplace, constructs
 * and shows the book, acts on it, and last reads the table back with SQL. Messages go to a
 * scripted recorder that replies from a queue, and screens the book wants opened go to a recording
 * opener, so a run does not wait for a person. Rows, session values and settings must be in place
 * before the book is constructed wherever a test expects them on opening. The parameterised suites
 * derive from the same fixture and run one scenario over a table of cases.
 */
#include "attendance/attendance_book.h"

#include "attendance/attendance_rows_model.h"
#include "attendance_fixture.h"
#include "data/database.h"
#include "data/workplace_kind.h"
#include "book_support.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "support/view_warnings.h"
#include "ui/employee_name_box.h"
#include "ui/number_typing.h"
#include "ui/screen_requests.h"
#include "workplace/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QApplication>
#include <QSqlDatabase>
#include <QTest>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::RecordingOpener;
using test::ScriptedMessages;
using test::TempWorkplace;

// Stored columns with the given separators between them, as one text.
QString Joined(const QStringList& columns, const QStringList& separators)
{
    // Separator i - 1 goes before column i, and `value` gives an empty text when the list of
    // separators is too short, so a missing one joins the columns directly. With "-", " ", " " the
    // columns 22:00, 06:00, 7.0 and 2024-04-09 become "22:00-06:00 7.0 2024-04-09".
    QString text;
    for (qsizetype i = 0; i < columns.size(); ++i)
        text += (i ? separators.value(i - 1) : QString()) + columns.at(i);
    return text;
}

// Finds a child widget by object name and type. A child that is missing, or is of another type, is
// recorded as a failure with its name, but the test goes on and gets a null pointer back, so a
// caller that dereferences the result at once depends on the name being right.
template <class T = QWidget>
T* Child(QWidget& w, const QString& name)
{
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// A workplace with three active employees, one retired, and a session on
// April 2024 with the worked examples' payroll rules.
class AttendanceBookTest : public ::testing::Test {
protected:
    // Runs before each test's own rows are added. Keys 1 and 3 share the beginning of their names,
    // so a text typed into the name box can match two people, and key 4 is the retired one (-1),
    // present in the table but not among the active names.
    AttendanceBookTest()
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田太郎', 0), (2, '佐藤花子', 0),"
               u" (3, '山田次郎', 0), (4, '田中一郎', -1);"_s);
        test::SetBookSession(session, QDate(2024, 4, 1), QDate(2024, 4, 30));
    }

    // Shows the book but does not make its window active. Tests that depend on keyboard focus
    // activate it themselves. The book is given the address of the fixture's opener, and as a
    // local of the test body it is gone before the fixture's members are.
    std::unique_ptr<AttendanceBook> Open(EditRights rights = EditRights::Full())
    {
        auto book = std::make_unique<AttendanceBook>(wp.db(), session, rights, &opener);
        book->show();
        return book;
    }

    // Writes a row straight into the table, past all of the book's checks. The hours are put down
    // as 8 and the break as 0 whatever the times say, an empty `end` makes a row that is still
    // open, and the employee key need not exist in the employee table.
    void AddRow(qint64 id, const char* date, int employee, const char16_t* name, const char16_t* start,
                const char16_t* end)
    {
        // The three texts go in through one call of `arg` with several arguments, which replaces
        // them together, so a percent sign inside one text could not be taken for the place of the
        // next.
        wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 通勤)"
               u" VALUES (%1, '%2', %3, '%4', '%5', '%6', 0, 8, 1)"_s.arg(id)
                   .arg(QString::fromLatin1(date))
                   .arg(employee)
                   .arg(QString::fromUtf16(name), QString::fromUtf16(start), QString::fromUtf16(end)));
    }

    // Fills the entry boxes and runs the entry itself instead of clicking the button, so it
    // reaches the entry code even when the button is disabled. The texts are, in order, start
    // hour, start minute, end hour, end minute and break. An empty text leaves that box empty.
    static void Enter(AttendanceBook& book, const QString& name, const QDate& date, const QString& sh,
                      const QString& sm, const QString& eh, const QString& em, const QString& br)
    {
        Child<QDateEdit>(book, u"DTPicker1"_s)->setDate(date);
        Child<QComboBox>(book, u"dbcName"_s)->setEditText(name);
        Child<QLineEdit>(book, u"Text1"_s)->setText(sh);
        Child<QLineEdit>(book, u"Text13"_s)->setText(sm);
        Child<QLineEdit>(book, u"Text3"_s)->setText(eh);
        Child<QLineEdit>(book, u"Text14"_s)->setText(em);
        Child<QLineEdit>(book, u"Text15"_s)->setText(br);
        book.AttendanceEntry();
    }

    // Counts the whole table, whatever period or employee the book is listing, so a row stored
    // outside the shown period is counted too.
    int Count() const { return wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿"_s).toInt(); }

    // Declared first and so destroyed last: the session, the opener and the message recorder go
    // away while the workplace still exists.
    TempWorkplace wp;
    SessionState session;
    RecordingOpener opener;
    // Keeps each request in `requests` and replies from `answers`. A test that leaves `answers`
    // empty sees a yes-or-no question declined, which several tests rely on for their first
    // attempt.
    ScriptedMessages messages;
};

// Checks the state on opening: title, both period dates, the list and the rounding caption. The
// second row is dated 2 May, outside 1 to 30 April, so the list has one row.
TEST_F(AttendanceBookTest, OpensOnTheSharedPeriodWithItsRule)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    AddRow(2, "2024-05-02", 1, u"山田太郎", u"09:00", u"17:00");
    // Set before the book is opened, because the caption checked below is read without any further
    // action on the screen.
    session.GraceRounding = true;
    session.RoundingGraceMinutes = 5;
    auto book = Open();
    EXPECT_EQ(book->objectName(), u"frmInput"_s);
    EXPECT_EQ(book->windowTitle(), u"出勤簿入力"_s);
    EXPECT_EQ(Child<QDateEdit>(*book, u"DTPicker2"_s)->date(), QDate(2024, 4, 1));
    EXPECT_EQ(Child<QDateEdit>(*book, u"DTPicker3"_s)->date(), QDate(2024, 4, 30));
    EXPECT_EQ(book->ListModel()->rowCount(), 1);
    EXPECT_TRUE(Child<QCheckBox>(*book, u"Check1"_s)->isChecked());  // its default is on
    EXPECT_EQ(Child<QLabel>(*book, u"Label13"_s)->text(),
              u"出勤時刻、退勤時刻を各々１５分単位で切捨て計算します。ただし、前後　5分は切上げます。"_s);
}

// The minute boxes are left empty and count as 00. From 22:00 to 06:00 across midnight is 8 hours,
// less the break of 60 minutes gives the 7.0 stored, and the row keeps the date of its start.
TEST_F(AttendanceBookTest, EntryStoresTheRowAndEmptiesTheTimeBoxes)
{
    auto book = Open();
    Enter(*book, u"佐藤花子"_s, QDate(2024, 4, 9), u"22"_s, u""_s, u"6"_s, u""_s, u"60"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Joined(test::StoredRow(wp, u"SELECT 出勤時刻, 退勤時刻, 勤務時間, 日付 FROM 出勤簿"_s), {u"-"_s, u" "_s, u" "_s}),
              u"22:00-06:00 7.0 2024-04-09"_s);
    // The times and the break are emptied for the next entry, while the name stays, so further
    // rows can be entered for the same person.
    EXPECT_TRUE(Child<QLineEdit>(*book, u"Text1"_s)->text().isEmpty());
    EXPECT_TRUE(Child<QLineEdit>(*book, u"Text15"_s)->text().isEmpty());
    EXPECT_EQ(Child<QComboBox>(*book, u"dbcName"_s)->currentText(), u"佐藤花子"_s);
    const AttendanceRowsModel* list = book->ListModel();
    ASSERT_GE(list->rowCount(), 1);
    // The new row is looked for at the end of the list, where an entry is put.
    EXPECT_EQ(list->RowAt(list->rowCount() - 1).name, u"佐藤花子"_s);
}

TEST_F(AttendanceBookTest, MarkedStartIsDatedOnTheBusinessDayAndCheckedThere)
{
    // Written before the book is opened, since the tick is expected to come up from the stored
    // setting.
    ASSERT_TRUE(SettingsStore().Write(keys::inputCheck3, CheckBox::Ticked));
    AddRow(1, "2024-04-09", 2, u"佐藤花子", u"18:00", u"23:00");
    auto book = Open();
    ASSERT_TRUE(Child<QCheckBox>(*book, u"Check3"_s)->isChecked());
    // Picked on the 10th, the 03:00 start belongs to the 9th, where a row
    // already stands: the question comes before anything is stored.
    Enter(*book, u"佐藤花子"_s, QDate(2024, 4, 10), u"3"_s, u""_s, u"8"_s, u""_s, u""_s);
    ASSERT_EQ(messages.Texts(), QStringList{u"同じ日付の出勤履歴があります。よろしいですか？"_s});
    EXPECT_EQ(messages.requests[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Child<QLineEdit>(*book, u"Text1"_s)->text(), u"3"_s);  // what was typed stays
    // The declined attempt left the boxes filled, so calling the entry again with Yes queued
    // repeats the same input without typing it anew.
    messages.answers = {QMessageBox::Yes};
    book->AttendanceEntry();
    ASSERT_EQ(Count(), 2);
    // The picked date was the 10th, but the stored date is the 9th and the start carries the mark
    // "e", so the early hour can be told from 03:00 on the 9th itself. The new row is found by key
    // 2, the one after the row put in above.
    EXPECT_EQ(wp.Scalar(u"SELECT 日付 || ' ' || 出勤時刻 FROM 出勤簿 WHERE ID = 2"_s).toString(),
              u"2024-04-09 e03:00"_s);
}

// End hours typed from the keyboard, after a start the evening before: an
// end in the hour after midnight is stored as 24:mm (the hour raised by 24
// for the split stays 24), later ones as the clock shows them; an end that
// the rounding carries to 25:00 still lies after the start.
struct TypedEndCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    bool graceRounding;  // unit 15, grace 5
    const char16_t* boxes[4];  // start hour, start minute, end hour, end minute
    const char16_t* stored;    // 出勤時刻-退勤時刻 勤務時間
};

class TypedEnd : public AttendanceBookTest, public ::testing::WithParamInterface<TypedEndCase> {};

// Types each box key by key and clicks the button, so the per-key handling of the boxes and the
// button's own connection are exercised as well as the calculation.
TEST_P(TypedEnd, IsStoredAsTheClockTimeOfTheStint)
{
    const TypedEndCase& c = GetParam();
    // With the grace on, an end of 24:56 is 4 minutes short of 25:00, which is within the 5
    // allowed, so it goes up. A start of 22:00 already lies on a quarter hour and does not move.
    session.GraceRounding = c.graceRounding;
    session.RoundingGraceMinutes = 5;
    auto book = Open();
    Child<QDateEdit>(*book, u"DTPicker1"_s)->setDate(QDate(2024, 4, 9));
    Child<QComboBox>(*book, u"dbcName"_s)->setEditText(u"佐藤花子"_s);
    const char* boxes[] = {"Text1", "Text13", "Text3", "Text14"};
    for (int i = 0; i < 4; ++i) {
        auto* box = Child<QLineEdit>(*book, QString::fromLatin1(boxes[i]));
        box->setFocus();
        // An empty case text sends no keys at all, so that box stays untouched.
        QTest::keyClicks(box, QString::fromUtf16(c.boxes[i]));
    }
    QTest::mouseClick(Child<QPushButton>(*book, u"cmdSubAdd"_s), Qt::LeftButton);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Joined(test::StoredRow(wp, u"SELECT 出勤時刻, 退勤時刻, 勤務時間 FROM 出勤簿"_s), {u"-"_s, u" "_s}),
              QString::fromUtf16(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedEnd,
    ::testing::Values(
        // 22:00 to 00:30: 2.5 hours, the end stored 24:30.
        TypedEndCase{"HourZeroAfterAnEveningStart", false, {u"22", u"00", u"0", u"30"}, u"22:00-24:30 2.5"},
        TypedEndCase{"HourZeroOnTheHour", false, {u"23", u"", u"00", u""}, u"23:00-24:00 1.0"},
        // 22:00 to 01:30: 3.5 hours, the end as the clock shows it.
        TypedEndCase{"LaterHoursAsTheClockShows", false, {u"22", u"", u"1", u"30"}, u"22:00-01:30 3.5"},
        // 22:00 to 24:56 with grace 5: the end rounds up to 25:00, three
        // hours after the start (not turned round to no hours).
        TypedEndCase{"EndRoundedTo25", true, {u"22", u"00", u"24", u"56"}, u"22:00-01:00 3.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The date is outside April and the employee already has a row on it, so both questions apply. The
// first attempt has no answer queued and stops at the duplicate question, which shows that the
// period question had not been asked before it.
TEST_F(AttendanceBookTest, DuplicateQuestionComesBeforeThePeriodQuestion)
{
    AddRow(1, "2024-05-03", 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    Enter(*book, u"山田太郎"_s, QDate(2024, 5, 3), u"9"_s, u""_s, u"17"_s, u""_s, u""_s);
    EXPECT_EQ(messages.Texts(), QStringList{u"同じ日付の出勤履歴があります。よろしいですか？"_s});
    // Drops the question of the first attempt, so that the list compared next holds only those of
    // the second.
    messages.requests.clear();
    messages.answers = {QMessageBox::Yes, QMessageBox::No};
    book->AttendanceEntry();
    EXPECT_EQ(messages.Texts(), (QStringList{u"同じ日付の出勤履歴があります。よろしいですか？"_s,
                                             u"期間外の日付です。表示期間を変更しますか？"_s}));
    EXPECT_EQ(Count(), 2);  // No to widening the period still stores the row
    EXPECT_EQ(Child<QDateEdit>(*book, u"DTPicker3"_s)->date(), QDate(2024, 4, 30));
}

// Four entries are refused, one message each, in this order: a minute of 75, a break that is no
// number, no name at all, and a name text that fits two employees without being the whole name of
// either.
TEST_F(AttendanceBookTest, RefusedTimesAndBreaksWriteNothing)
{
    auto book = Open();
    Enter(*book, u"山田太郎"_s, QDate(2024, 4, 9), u"9"_s, u"75"_s, u"17"_s, u""_s, u""_s);
    Enter(*book, u"山田太郎"_s, QDate(2024, 4, 9), u"9"_s, u""_s, u"17"_s, u""_s, u"1h"_s);
    Enter(*book, u""_s, QDate(2024, 4, 9), u"9"_s, u""_s, u"17"_s, u""_s, u""_s);
    Enter(*book, u"山田"_s, QDate(2024, 4, 9), u"9"_s, u""_s, u"17"_s, u""_s, u""_s);
    EXPECT_EQ(messages.Texts(), (QStringList{u"時刻に誤りがあります。"_s, u"休憩時間に誤りがあります。"_s,
                                             u"従業員氏名が選択されていません。"_s,
                                             u"従業員氏名が選択されていません。"_s}));
    EXPECT_EQ(Count(), 0);
}

TEST_F(AttendanceBookTest, FailedSaveSaysSoAndKeepsWhatWasTyped)
{
    // Makes inserts into the table fail from here on. The entry itself is valid, so the only thing
    // that can stop it is the write.
    test::RefuseAttendanceWrites(wp, u"INSERT"_s);
    auto book = Open();
    Enter(*book, u"山田太郎"_s, QDate(2024, 4, 9), u"9"_s, u"05"_s, u"17"_s, u"30"_s, u"45"_s);
    ASSERT_EQ(messages.Texts().size(), 1);
    // Only the opening words are compared, because the message goes on after them.
    EXPECT_TRUE(messages.Texts().first().startsWith(u"出勤簿に保存できませんでした。"_s));
    EXPECT_EQ(Child<QLineEdit>(*book, u"Text1"_s)->text(), u"9"_s);
    EXPECT_EQ(Child<QLineEdit>(*book, u"Text14"_s)->text(), u"30"_s);
    EXPECT_EQ(Child<QLineEdit>(*book, u"Text15"_s)->text(), u"45"_s);
    EXPECT_EQ(Count(), 0);
}

// Tries each way to write in a book opened without edit rights: the entry, both deletions and a
// correction in the list. The entry and the deletions are called directly, so the refusal must
// come from the methods and not just from the disabled buttons.
TEST_F(AttendanceBookTest, ReadOnlyBookWritesNothing)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    // An open row, so that the deletion in the panel has a row it could act on.
    AddRow(2, "2024-04-03", 2, u"佐藤花子", u"09:00", u"");
    auto book = Open(EditRights::ReadOnly());
    EXPECT_FALSE(Child<QPushButton>(*book, u"cmdSubAdd"_s)->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*book, u"cmdMasterCancel"_s)->isEnabled());
    Enter(*book, u"山田太郎"_s, QDate(2024, 4, 9), u"9"_s, u""_s, u"17"_s, u""_s, u""_s);
    // If either deletion did ask, these answers would let it go through. The unchanged count and
    // the empty message list together show that nothing was even asked.
    messages.answers = {QMessageBox::Yes, QMessageBox::Yes};
    book->DeleteListRow();
    book->DeletePanelRow();
    AttendanceRowsModel* list = book->ListModel();
    EXPECT_FALSE(list->flags(list->index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_FALSE(list->setData(list->index(0, 6), u"60"_s));
    EXPECT_EQ(Count(), 2);
    // The refused value for column 6 was a break of 60, so the stored break still has to be 0.
    EXPECT_EQ(wp.Scalar(u"SELECT 休憩時間 FROM 出勤簿 WHERE ID = 1"_s).toInt(), 0);
    EXPECT_TRUE(messages.Texts().isEmpty());
}

// Naming one employee narrows the list to a single row, yet the panel goes on showing the open
// rows of the other two. While the panel is up the entry button is disabled.
TEST_F(AttendanceBookTest, OpenRowsPanelShowsEveryEmployeeAndHoldsTheEntry)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    AddRow(2, "2024-04-03", 2, u"佐藤花子", u"09:00", u"");
    // This end time is NULL while the one of row 2 is an empty text. Both count as open, which
    // gives the panel its two rows.
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (3, '2024-04-04', 3, '山田次郎', '10:00', NULL)"_s);
    auto book = Open();
    Child<QComboBox>(*book, u"dbcName"_s)->setEditText(u"山田太郎"_s);
    EXPECT_EQ(book->ListModel()->rowCount(), 1);
    EXPECT_TRUE(book->PanelShown());
    EXPECT_EQ(book->PanelModel()->rowCount(), 2);
    EXPECT_FALSE(Child<QPushButton>(*book, u"cmdSubAdd"_s)->isEnabled());
    // The clock-out typed into the panel completes the row with its hours.
    AttendanceRowsModel* panel = book->PanelModel();
    // The typed 1800 is taken as 18:00. From 09:00 with no break that makes 9 hours, which
    // replaces the 8 the row was put in with.
    ASSERT_TRUE(panel->setData(panel->index(0, static_cast<int>(AttendanceColumn::End)), u"1800"_s));
    EXPECT_EQ(test::StoredRow(wp, u"SELECT 退勤時刻, 勤務時間 FROM 出勤簿 WHERE ID = 2"_s).join(u' '), u"18:00 9.0"_s);
    // Row 3 is still open at this point: closing the panel is enough to free the entry, and the
    // open rows need not be finished first.
    book->ClosePanel();
    EXPECT_FALSE(book->PanelShown());
    EXPECT_TRUE(Child<QPushButton>(*book, u"cmdSubAdd"_s)->isEnabled());
}

// Two accepted corrections are followed by two refused ones on the same row. A refused one makes
// `setData` return false, gives one message and leaves the stored value as the last accepted
// correction made it.
TEST_F(AttendanceBookTest, CorrectionsRecomputeOrAreRefused)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    AttendanceRowsModel* list = book->ListModel();
    const auto col = [](AttendanceColumn c) { return static_cast<int>(c); };
    // 09:00 to 17:00 is 8 hours, and the break of 60 minutes leaves 7.
    ASSERT_TRUE(list->setData(list->index(0, col(AttendanceColumn::Break)), u"60"_s));
    EXPECT_DOUBLE_EQ(wp.Scalar(u"SELECT 勤務時間 FROM 出勤簿"_s).toDouble(), 7);
    // A start typed as 0130 is stored with the mark for the early hours, and the list's own copy
    // takes the same marked form.
    ASSERT_TRUE(list->setData(list->index(0, col(AttendanceColumn::Start)), u"0130"_s));
    EXPECT_EQ(wp.Scalar(u"SELECT 出勤時刻 FROM 出勤簿"_s).toString(), u"e01:30"_s);
    EXPECT_EQ(list->RowAt(0).start, u"e01:30"_s);
    EXPECT_FALSE(list->setData(list->index(0, col(AttendanceColumn::End)), u"17:75"_s));
    EXPECT_FALSE(list->setData(list->index(0, col(AttendanceColumn::Break)), u"1000"_s));
    EXPECT_EQ(messages.Texts(), (QStringList{u"時刻に誤りがあります。"_s, u"休憩時間に誤りがあります。"_s}));
    EXPECT_EQ(wp.Scalar(u"SELECT 退勤時刻 || ' ' || 休憩時間 FROM 出勤簿"_s).toString(), u"17:00 60"_s);
}

// A correction the database refuses is not lost: the list keeps the new value and the book counts
// it as pending, to be written at a later opportunity.
TEST_F(AttendanceBookTest, FailedCorrectionStaysPendingAndIsWrittenLater)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    // Comes after opening, so the list is read normally and only the update that follows fails.
    test::RefuseAttendanceWrites(wp, u"UPDATE"_s);
    AttendanceRowsModel* list = book->ListModel();
    // The result is true although the write failed, because the correction was accepted into the
    // list. Only the message and the pending count tell that it is not stored yet.
    EXPECT_TRUE(list->setData(list->index(0, static_cast<int>(AttendanceColumn::Break)), u"30"_s));
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts().first().startsWith(u"修正を保存できませんでした。"_s));
    EXPECT_EQ(book->PendingCorrections(), 1);
    EXPECT_EQ(list->RowAt(0).breakMinutes.toInt(), 30);
    test::AllowAttendanceWrites(wp);
    // Updating the panel also writes what is pending, which works now that updates are allowed
    // again.
    book->UpdatePanel();
    EXPECT_EQ(book->PendingCorrections(), 0);
    EXPECT_EQ(wp.Scalar(u"SELECT 休憩時間 FROM 出勤簿"_s).toInt(), 30);
}

// A row listed while still open, closed by the time card's own connection
// before the user corrects it in the grid: the correction is made on the row
// as stored, so the stored times and hours agree, and the grid shows that row.
struct ClosedMeanwhileCase {
    // Becomes the last part of the test's name.
    const char* name;
    const char16_t* start;   // the open row as listed
    int breakMinutes;
    const char16_t* clockOut;  // written by the time card afterwards
    double clockOutHours;
    AttendanceColumn column;   // the cell the user corrects
    const char16_t* typed;
    const char16_t* wantStart;  // the row as stored afterwards
    int wantBreak;
    double wantWorked;
    const char16_t* wantMessage;  // nullptr: none
};

// GoogleTest finds this by its name and argument types and uses it to show the parameter in
// reports. Without it the struct would be printed as raw bytes.
void PrintTo(const ClosedMeanwhileCase& c, std::ostream* os) { *os << c.name; }

// The wanted hours follow from the end stored by the time card. A start moved to 12:00 with an end
// of 17:00 gives 5 hours, less 60 minutes is 4. A break of 60 in 09:00 to 17:00 leaves 7. From
// 09:00 to 10:00 there are only 60 minutes, so a break of 90 cannot fit and the row stays as the
// time card left it.
const ClosedMeanwhileCase kClosedMeanwhileCases[] = {
    {"StartRecomputesFromTheStoredEnd", u"09:00", 60, u"17:00", 7.0, AttendanceColumn::Start, u"1200", u"12:00", 60,
     4.0, nullptr},
    {"BreakRecomputesFromTheStoredEnd", u"09:00", 0, u"17:00", 8.0, AttendanceColumn::Break, u"60", u"09:00", 60, 7.0,
     nullptr},
    {"BreakLongerThanTheStoredTimeIsRefused", u"09:00", 0, u"10:00", 1.0, AttendanceColumn::Break, u"90", u"09:00", 0,
     1.0, u"出勤時刻、退勤時刻または休憩時間に誤りがあります。"},
};

class CorrectionAfterClockOut : public AttendanceBookTest,
                                public ::testing::WithParamInterface<ClosedMeanwhileCase> {};

// The list holds a copy of the row from before the clock-out. A correction worked out from that
// copy would see no end time, so the test checks the stored row and the shown row after each edit.
TEST_P(CorrectionAfterClockOut, StoredTimesAndHoursAgree)
{
    const ClosedMeanwhileCase& c = GetParam();
    // Inserted here and not through AddRow, because the break differs by case and an open row has
    // 0 hours, not 8.
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 通勤)"
             u" VALUES (1, '2024-04-02', 1, '山田太郎', '%1', '', %2, 0, 1)"_s.arg(QString::fromUtf16(c.start))
                 .arg(c.breakMinutes));
    auto book = Open();
    auto* grid = Child<QTableView>(*book, u"DataGrid1"_s);
    ASSERT_EQ(book->ListModel()->rowCount(), 1);
    ASSERT_TRUE(book->ListModel()->RowAt(0).IsOpen());

    // The time card closes the row from its own connection.
    const QString card = u"time-card-clock-out"_s;
    // A second named connection to the same workplace, so the change reaches the book only through
    // the database and not through anything the book holds in memory.
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), card).ok);
    {
        // The inner block ends the life of this handle before the connection is closed, as Qt
        // expects no handle to be left when a connection is removed. The argument false keeps this
        // call from opening the connection by itself.
        QSqlDatabase db = QSqlDatabase::database(card, false);
        ASSERT_TRUE(Exec(db, u"UPDATE 出勤簿 SET 退勤時刻 = ?, 勤務時間 = ? WHERE ID = 1"_s,
                         {QString::fromUtf16(c.clockOut), c.clockOutHours})
                        .ok);
    }
    CloseWorkplaceFile(card);

    // The user corrects the cell of the listed (still open) copy.
    const QModelIndex cell = book->ListModel()->index(0, static_cast<int>(c.column));
    // The editor is found below through the application's focus widget, which is reliable only
    // while the book's window is the active one.
    book->activateWindow();
    QApplication::setActiveWindow(book.get());
    // The click is aimed at the middle of the cell's rectangle in the viewport, so the cell has to
    // be scrolled into view first.
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    ASSERT_EQ(grid->currentIndex(), cell);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Selects the old text, so the typed one replaces it and is not added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromUtf16(c.typed));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(wp.Scalar(u"SELECT 出勤時刻 || ' ' || 退勤時刻 || ' ' || 休憩時間 FROM 出勤簿"_s).toString(),
              u"%1 %2 %3"_s.arg(QString::fromUtf16(c.wantStart), QString::fromUtf16(c.clockOut)).arg(c.wantBreak));
    EXPECT_DOUBLE_EQ(wp.Scalar(u"SELECT 勤務時間 FROM 出勤簿"_s).toDouble(), c.wantWorked);
    // The grid shows the row as stored, closed by the time card.
    const AttendanceRow shown = book->ListModel()->RowAt(0);
    EXPECT_EQ(shown.start, QString::fromUtf16(c.wantStart));
    EXPECT_EQ(shown.end, QString::fromUtf16(c.clockOut));
    EXPECT_EQ(shown.breakMinutes.toInt(), c.wantBreak);
    EXPECT_DOUBLE_EQ(shown.worked, c.wantWorked);
    // Holds for the refused case too: a correction that was turned down is dropped and not kept
    // for a later attempt.
    EXPECT_EQ(book->PendingCorrections(), 0);
    if (c.wantMessage) {
        EXPECT_EQ(messages.Texts(), QStringList{QString::fromUtf16(c.wantMessage)});
    } else {
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CorrectionAfterClockOut, ::testing::ValuesIn(kClosedMeanwhileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The second row is current on opening, so the question names 2 April, a Tuesday, and that row's
// employee. The first call has no answer queued and deletes nothing.
TEST_F(AttendanceBookTest, SingleDeletionAsksWithDateAndName)
{
    AddRow(1, "2024-04-01", 1, u"山田太郎", u"09:00", u"17:00");
    AddRow(2, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    book->DeleteListRow();  // the last row is current; No keeps it
    EXPECT_EQ(messages.Texts(), QStringList{u"4 / 2 (火) 山田太郎の出勤を削除します。よろしいですか？"_s});
    EXPECT_EQ(Count(), 2);
    messages.answers = {QMessageBox::Yes};
    book->DeleteListRow();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(book->ListModel()->rowCount(), 1);
}

// While the typed text fits two employees the list already shows the rows of the lower key, but
// the text is left alone so that typing can go on.
TEST_F(AttendanceBookTest, NameBoxCompletesASingleMatchAndListsThatEmployee)
{
    AddRow(1, "2024-04-01", 1, u"山田太郎", u"09:00", u"17:00");
    AddRow(2, "2024-04-02", 3, u"山田次郎", u"09:00", u"17:00");
    auto book = Open();
    auto* name = Child<QComboBox>(*book, u"dbcName"_s);
    name->setEditText(u"山田"_s);
    EXPECT_EQ(name->currentText(), u"山田"_s);  // two match: the text stands
    EXPECT_EQ(book->ChosenEmployeeId(), 1);     // the lowest key is listed
    EXPECT_EQ(book->ListModel()->rowCount(), 1);
    // This character is not at the beginning of any name but stands inside one, so the box matches
    // anywhere in a name. With a single match the full name is filled in.
    name->setEditText(u"次"_s);
    EXPECT_EQ(name->currentText(), u"山田次郎"_s);
    EXPECT_EQ(book->ChosenEmployeeId(), 3);
    book->ShowEmployeeCard();
    ASSERT_EQ(opener.Forms(), QStringList{u"frmTekiyoSub"_s});
    // The card is asked for by the employee's key, 3, and not by the text in the box.
    EXPECT_EQ(opener.opened[0].request.As<EmployeeCardRequest>()->employeeId, 3);
}

// Key 4 is in the employee table but retired, so its name counts as unregistered: the message is
// shown, the employee ledger is asked for and the box is emptied.
TEST_F(AttendanceBookTest, UnregisteredNameOpensTheLedgerAndEmptiesTheBox)
{
    auto book = Open();
    auto* name = Child<QComboBox>(*book, u"dbcName"_s);
    name->setEditText(u"田中一郎"_s);  // retired
    book->CheckAttendanceEmployeeName();
    EXPECT_EQ(messages.Texts(), QStringList{u"従業員氏名が登録されていません。従業員情報を入力してください。"_s});
    EXPECT_EQ(opener.Forms(), QStringList{u"frmTekiyo"_s});
    EXPECT_TRUE(name->currentText().isEmpty());
}

// Moving one end of the period past the other takes the other along to the same day, so the start
// is not left after the end in either direction.
TEST_F(AttendanceBookTest, PeriodNeverRunsBackwards)
{
    auto book = Open();
    auto* from = Child<QDateEdit>(*book, u"DTPicker2"_s);
    auto* to = Child<QDateEdit>(*book, u"DTPicker3"_s);
    from->setDate(QDate(2024, 5, 10));
    EXPECT_EQ(to->date(), QDate(2024, 5, 10));
    to->setDate(QDate(2024, 5, 1));
    EXPECT_EQ(from->date(), QDate(2024, 5, 1));
}

// Each hand-off adds one entry to the opener's record in the order of the calls, so index 0 is the
// export and index 1 the import.
TEST_F(AttendanceBookTest, HandOffsCarryThePeriod)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    // Changed on the screen after opening. The 20th has to arrive both in the export request and
    // in the session that the screens share, not only in the date box.
    Child<QDateEdit>(*book, u"DTPicker3"_s)->setDate(QDate(2024, 4, 20));
    book->OpenAttendanceExport();
    book->OpenAttendanceImport();
    book->OpenAttendanceBulkDelete();
    EXPECT_EQ(opener.Forms(), (QStringList{u"DialogExportD"_s, u"DialogInport"_s, u"frmInputB"_s}));
    const auto* exportRequest = opener.opened[0].request.As<AttendanceExportRequest>();
    ASSERT_NE(exportRequest, nullptr);
    // A request asked for as another type than it holds gives a null pointer, hence the check
    // before its date is read.
    EXPECT_EQ(exportRequest->to, QDate(2024, 4, 20));
    EXPECT_NE(opener.opened[1].request.As<AttendanceImportRequest>(), nullptr);
    EXPECT_EQ(session.Period.To, QDate(2024, 4, 20));
    EXPECT_EQ(book->ListModel()->rowCount(), 1);  // listed again on return
}

// The export looks at the list first: with nothing in the period it says so and does not ask for
// the export screen.
TEST_F(AttendanceBookTest, ExportOfAnEmptyListOpensNothing)
{
    auto book = Open();
    book->OpenAttendanceExport();
    EXPECT_EQ(messages.Texts(), QStringList{u"この期間に該当する出勤簿はありません。"_s});
    EXPECT_TRUE(opener.opened.isEmpty());
}

// Returns the text of a PDF through the external program `pdftotext`, which writes to its standard
// output when the target is "-". If the program cannot be started or fails, the result is an empty
// text and the comparisons that look for words fail.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {pdf, u"-"_s});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from the output of the external program `pdfinfo`. When no such line is
// found it gives -1, which cannot be taken for a real count.
int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(u"pdfinfo"_s, {pdf});
    p.waitForFinished(60000);
    const auto m = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The books of all employees are one print job: on the PDF output one file
// that holds every book (a file opened per book kept only the last one).
TEST_F(AttendanceBookTest, PrintOverAllEmployeesMakesOneJobWithEveryBook)
{
    // The rows are put in with employee 3 before employee 1, so the order of the printed books can
    // only be right if it is made by employee key and not by row key.
    AddRow(1, "2024-04-02", 3, u"山田次郎", u"09:00", u"17:00");
    AddRow(2, "2024-04-01", 1, u"山田太郎", u"09:00", u"17:00");
    AddRow(3, "2024-04-05", 4, u"田中一郎", u"09:00", u"17:00");
    // Key 99 has no entry in the employee table. The row belongs to the period, but no book is
    // printed for it.
    AddRow(4, "2024-04-06", 99, u"消えた人", u"09:00", u"17:00");
    auto book = Open();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"出勤簿.pdf"_s);
    int jobs = 0;
    book->SetPrintConfirmer([](QWidget*) { return true; });
    // Counts each call, and each call opens the same file. Were the job opened once per employee,
    // the count would be above 1.
    book->SetPrintJobOpener([&](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
        ++jobs;
        return PainterCanvas::ForPdfFile(pdf);
    });
    messages.answers = {QMessageBox::Yes};
    book->PrintAttendance();
    EXPECT_EQ(messages.Texts(), QStringList{u" 該当するすべての従業員の出勤簿を印刷します。よろしいですか？"_s});
    EXPECT_EQ(jobs, 1);
    // Employees 1, 3 and the retired 4, one page each; not the vanished key.
    EXPECT_EQ(PdfPages(pdf), 3);
    const QString text = PdfText(pdf);
    for (const QString& name : {u"山田太郎"_s, u"山田次郎"_s, u"田中一郎"_s})
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u"消えた人"_s));
    EXPECT_LT(text.indexOf(u"山田太郎"_s), text.indexOf(u"山田次郎"_s));  // 氏名ID order
}

// With the day divided at midnight the box Check3 has no use and is hidden, yet closing the book
// stores its state along with that of Check1.
TEST_F(AttendanceBookTest, ClosingStoresTheOptions)
{
    session.AxisChoice = u"午前０時"_s;
    auto book = Open();
    EXPECT_FALSE(Child<QCheckBox>(*book, u"Check3"_s)->isVisible());
    Child<QCheckBox>(*book, u"Check1"_s)->setChecked(false);
    book->accept();
    SettingsStore settings;
    EXPECT_EQ(settings.Read(keys::frmInputCheck1), CheckBox::Clear);
    EXPECT_EQ(settings.Read(keys::inputCheck3), CheckBox::Clear);
    // A setting that was never written could read as clear as well, so the presence of the key is
    // checked separately.
    EXPECT_TRUE(settings.Contains("Settings/inputCheck3"));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The book with rows, the open-row panel and the rule caption, saved as a
// picture to look at when DIVEZ_KEEP_PRINTS names a folder.
TEST_F(AttendanceBookTest, ScreenPicture)
{
    // Lays out a varied list: every fourth day starts at the marked 02:00, the others at 09:00,
    // and the names alternate by the remainder of the day divided by 3. The text made by
    // `qPrintable` lives until the call to AddRow has ended, which is long enough as it is used
    // only there.
    for (int day = 1; day <= 12; ++day)
        AddRow(day, qPrintable(QDate(2024, 4, day).toString(u"yyyy-MM-dd"_s)), 1 + day % 3,
               day % 3 == 0 ? u"佐藤花子" : u"山田太郎", day % 4 == 0 ? u"e02:00" : u"09:00", u"17:30");
    // An open row, which brings up the panel for the picture.
    AddRow(20, "2024-04-20", 2, u"佐藤花子", u"09:00", u"");
    auto book = Open();
    book->resize(1000, 640);
    // Lets the resize and the layout take effect before the picture is taken.
    QCoreApplication::processEvents();
    const QImage picture = book->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (qEnvironmentVariableIsSet("DIVEZ_KEEP_PRINTS"))
        picture.save(qEnvironmentVariable("DIVEZ_KEEP_PRINTS") + u"/attendance_book.png"_s);
    // Narrower than 13800 twips, the delete button goes beside Close.
    book->resize(800, 568);
    // The geometry compared next is settled only after the resize has been handled.
    QCoreApplication::processEvents();
    EXPECT_LT(Child<QPushButton>(*book, u"cmdMasterCancel"_s)->geometry().right(),
              Child<QPushButton>(*book, u"cmdClose"_s)->geometry().left());
    if (qEnvironmentVariableIsSet("DIVEZ_KEEP_PRINTS"))
        book->grab().save(qEnvironmentVariable("DIVEZ_KEEP_PRINTS") + u"/attendance_book_narrow.png"_s);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Picking a day changes only the date: the hours stay at 8.0. The day chosen lies before the
// period, and declining to widen the period still stores it, as with a new entry.
TEST_F(AttendanceBookTest, CalendarMovesTheRowWithoutComputing)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    auto* list = Child<QTableView>(*book, u"DataGrid1"_s);
    // Making the date cell current is what brings up the row calendar. No click is needed.
    list->setCurrentIndex(book->ListModel()->index(0, static_cast<int>(AttendanceColumn::Date)));
    EXPECT_TRUE(Child<QWidget>(*book, u"MonthView1"_s)->isVisible());
    book->PickRowDate(QDate(2024, 3, 30));  // before the period: No keeps the period
    EXPECT_EQ(messages.Texts(), QStringList{u"期間外の日付です。表示期間を変更しますか？"_s});
    EXPECT_EQ(test::StoredRow(wp, u"SELECT 日付, 勤務時間 FROM 出勤簿"_s).join(u' '), u"2024-03-30 8.0"_s);
    EXPECT_EQ(Child<QDateEdit>(*book, u"DTPicker2"_s)->date(), QDate(2024, 4, 1));
    // Picking a day also puts the calendar away.
    EXPECT_FALSE(Child<QWidget>(*book, u"MonthView1"_s)->isVisible());
}

// The start hour takes three characters, room for the marked form, and the end hour two. One
// character more empties the whole box and does not cut the text short.
TEST_F(AttendanceBookTest, OverlongEntryEmptiesTheBox)
{
    auto book = Open();
    auto* startHour = Child<QLineEdit>(*book, u"Text1"_s);
    auto* endHour = Child<QLineEdit>(*book, u"Text3"_s);
    startHour->setText(u"123"_s);
    EXPECT_EQ(startHour->text(), u"123"_s);
    startHour->setText(u"1234"_s);
    EXPECT_TRUE(startHour->text().isEmpty());
    endHour->setText(u"123"_s);
    EXPECT_TRUE(endHour->text().isEmpty());
}

// A composition left open in an entry box and ended by a click on the next
// box: a text longer than the box takes is refused, named, and the box keeps
// what it held.
struct OverlongTypingCase {
    // Object name of the box under test, and also the last part of the test's name.
    const char* box;
    const char* next;
    const char16_t* caption;
    // The number of characters the box accepts.
    int limit;
    const char16_t* held;     // typed into the box first, then selected
    const char16_t* reading;  // left composing over it
    const char16_t* refused;  // as the message quotes it (digits made plain)
};

void PrintTo(const OverlongTypingCase& c, std::ostream* os) { *os << c.box; }

class OverlongTyping : public AttendanceBookTest, public ::testing::WithParamInterface<OverlongTypingCase> {};

// Runs in two parts that end differently. A composition that is too long is refused with a message
// and the earlier text comes back, while plain keys past the limit empty the box without a
// message.
TEST_P(OverlongTyping, IsRefusedNamingTheBoxWhichKeepsItsText)
{
    const OverlongTypingCase& c = GetParam();
    // Full-width digits are turned into plain ones by this, which is why the message quotes 1230
    // for a composition of four full-width digits.
    AcceptFullWidthNumbersEverywhere(qApp);
    auto book = Open();
    QApplication::setActiveWindow(book.get());
    // Leaving a box is a change of focus, and focus changes reach the widgets properly only in an
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(book.get()));
    auto* box = Child<QLineEdit>(*book, QString::fromLatin1(c.box));
    auto* next = Child<QLineEdit>(*book, QString::fromLatin1(c.next));
    QTest::mouseClick(box, Qt::LeftButton);
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(box, QString::fromUtf16(c.held));
    // Selects the held text, so the composition stands in its place. Were the refused text simply
    // dropped, the box would end up empty and not with what it held.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    test::ComposeLeftOpen(box, QString::fromUtf16(c.reading));
    QTest::mouseClick(next, Qt::LeftButton);
    next->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    // Built with the same function the program uses. The check of its first words keeps the
    // comparison from passing on a message that does not name the box.
    const QString told = OverlongEntryMessage(QString::fromUtf16(c.caption), c.limit, QString::fromUtf16(c.refused));
    EXPECT_EQ(messages.Texts(), QStringList{told});
    EXPECT_TRUE(told.startsWith(QString::fromUtf16(c.caption) + u"に誤りがあります。"_s)) << told.toStdString();
    EXPECT_EQ(box->text(), QString::fromUtf16(c.held));
    // The text must not slip into the box that was clicked either.
    EXPECT_TRUE(next->text().isEmpty()) << next->text().toStdString();
    EXPECT_EQ(Count(), 0);

    // Keys typed past the limit empty the box as the user watches it.
    messages.requests.clear();
    box->setFocus(Qt::MouseFocusReason);
    // Puts the cursor at the end without selecting, so the keys are added to the held text and do
    // not replace it.
    box->end(false);
    // Sends exactly one key more than fits. Text1 holds "9" with a limit of 3, so 3 - 1 + 1 = 3
    // keys make four characters. Text3 holds "17" with a limit of 2, so a single key is enough.
    QTest::keyClicks(box, QString(c.limit - int(box->text().size()) + 1, u'1'));
    EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
}

// Each composition is at least one character over its box's limit. The second is not made of
// digits, so it is quoted back unchanged, and the last case goes round from the break box to the
// first one.
INSTANTIATE_TEST_SUITE_P(
    EntryBoxes, OverlongTyping,
    ::testing::Values(OverlongTypingCase{"Text1", "Text13", u"出勤時刻の時", 3, u"9", u"１２３０", u"1230"},
                      OverlongTypingCase{"Text13", "Text3", u"出勤時刻の分", 2, u"5", u"やまだ", u"やまだ"},
                      OverlongTypingCase{"Text3", "Text14", u"退勤時刻の時", 2, u"17", u"１２３", u"123"},
                      OverlongTypingCase{"Text14", "Text15", u"退勤時刻の分", 2, u"30", u"１２３０", u"1230"},
                      OverlongTypingCase{"Text15", "Text1", u"休憩時間", 3, u"45", u"１２３０", u"1230"}),
    [](const auto& info) { return std::string(info.param.box); });

// Full-width digits composed in the hour boxes are taken as the digits they
// are, and the entry stores them.
TEST_F(AttendanceBookTest, FullWidthHoursComposedAreStoredAsTyped)
{
    AcceptFullWidthNumbersEverywhere(qApp);
    auto book = Open();
    QApplication::setActiveWindow(book.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(book.get()));
    Child<QDateEdit>(*book, u"DTPicker1"_s)->setDate(QDate(2024, 4, 9));
    Child<QComboBox>(*book, u"dbcName"_s)->setEditText(u"佐藤花子"_s);
    const std::pair<const char*, QString> typed[] = {
        {"Text1", u"１０"_s}, {"Text13", u"１５"_s}, {"Text3", u"１８"_s}, {"Text14", u"００"_s}};
    // The box clicked to end each composition. The last is the break box, which stays empty, so
    // the end minute is taken over before the entry is made.
    const char* after[] = {"Text13", "Text3", "Text14", "Text15"};
    for (int i = 0; i < 4; ++i) {
        auto* box = Child<QLineEdit>(*book, QString::fromLatin1(typed[i].first));
        QTest::mouseClick(box, Qt::LeftButton);
        box->setFocus(Qt::MouseFocusReason);
        // The composition is not committed here. It is the click on the following box that ends it
        // and hands the digits over.
        test::ComposeLeftOpen(box, typed[i].second);
        auto* next = Child<QLineEdit>(*book, QString::fromLatin1(after[i]));
        QTest::mouseClick(next, Qt::LeftButton);
        next->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    // The boxes themselves hold plain digits by now, before the entry is made.
    EXPECT_EQ(Child<QLineEdit>(*book, u"Text1"_s)->text(), u"10"_s);
    EXPECT_EQ(Child<QLineEdit>(*book, u"Text3"_s)->text(), u"18"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    QTest::mouseClick(Child<QPushButton>(*book, u"cmdSubAdd"_s), Qt::LeftButton);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
    ASSERT_EQ(Count(), 1);
    // All four boxes are seen in the stored row: 10 and 15 for the start, 18 and 00 for the end.
    EXPECT_EQ(Joined(test::StoredRow(wp, u"SELECT 出勤時刻, 退勤時刻 FROM 出勤簿"_s), {u"-"_s}), u"10:15-18:00"_s);
}

// A time composed into a list row's cell, as an input method composes it
// there (the grid opens the cell's editor and keeps the focus), and left by
// a click on an entry box: the correction judges it, a text that is no time
// is refused with its message and the row stays as stored.
TEST_F(AttendanceBookTest, TimeComposedInAListCellIsJudgedWhenTheUserGoesElsewhere)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    AcceptFullWidthNumbersEverywhere(qApp);
    auto book = Open();
    QApplication::setActiveWindow(book.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(book.get()));
    auto* list = Child<QTableView>(*book, u"DataGrid1"_s);
    ASSERT_EQ(book->ListModel()->rowCount(), 1);
    const QModelIndex end = book->ListModel()->index(0, static_cast<int>(AttendanceColumn::End));
    // Kept as the list displays it, which need not be written the same way as the stored time, so
    // that the cell can be compared with itself afterwards.
    const QString shown = end.data().toString();
    list->setFocus(Qt::MouseFocusReason);
    list->setCurrentIndex(end);
    QCoreApplication::processEvents();
    // Sent to the grid and not to an editor, because no editor is open yet and the grid has the
    // focus.
    test::ComposeLeftOpen(list, u"やまだ"_s);
    auto* hour = Child<QLineEdit>(*book, u"Text1"_s);
    QTest::mouseClick(hour, Qt::LeftButton);
    hour->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Texts(), QStringList{AttendanceBadTimeMessage()});
    EXPECT_EQ(end.data().toString(), shown);
    EXPECT_EQ(Joined(test::StoredRow(wp, u"SELECT 出勤時刻, 退勤時刻 FROM 出勤簿"_s), {u"-"_s}), u"09:00-17:00"_s);
    // The refused text must not end up in the box the user went to.
    EXPECT_TRUE(hour->text().isEmpty()) << hour->text().toStdString();
}

// Return goes from the start of the period to its end, then to the entry date, then to the name.
// The name box is a combo box, so the focus is looked for in its inner line edit.
TEST_F(AttendanceBookTest, EnterMovesFromPeriodToEntryDateToName)
{
    auto book = Open();
    QApplication::setActiveWindow(book.get());
    auto* from = Child<QDateEdit>(*book, u"DTPicker2"_s);
    from->setFocus();
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_TRUE(Child<QDateEdit>(*book, u"DTPicker3"_s)->hasFocus());
    QTest::keyClick(Child<QDateEdit>(*book, u"DTPicker3"_s), Qt::Key_Return);
    EXPECT_TRUE(Child<QDateEdit>(*book, u"DTPicker1"_s)->hasFocus());
    QTest::keyClick(Child<QDateEdit>(*book, u"DTPicker1"_s), Qt::Key_Return);
    EXPECT_TRUE(Child<QComboBox>(*book, u"dbcName"_s)->lineEdit()->hasFocus());
}

// The time-card program must be able to write while the book is open: the
// book keeps no read open, so another connection gets the file at once.
TEST_F(AttendanceBookTest, OpenBookHoldsNoLockOnTheFile)
{
    for (int day = 1; day <= 20; ++day)
        AddRow(day, qPrintable(QDate(2024, 4, day).toString(u"yyyy-MM-dd"_s)), 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    // Makes sure the list has been read before the other connection tries, since a read left open
    // is what could stand in its way.
    ASSERT_EQ(book->ListModel()->rowCount(), 20);
    const QString other = u"time-card"_s;
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), other).ok);
    {
        // The handle is confined to this block so that it is gone when the connection is closed
        // below.
        QSqlDatabase db = QSqlDatabase::database(other, false);
        if (wp.onServer()) {
            // A server lets others write beside a reader; what would stop
            // the time card is a transaction the book left open, holding the
            // writers' lock: the other connection then waits for it.
            EXPECT_FALSE(InTransaction(wp.db()));
            QElapsedTimer waited;
            waited.start();
            WriteTransaction tx(db);
            EXPECT_TRUE(tx.Started()) << tx.Error().toStdString();
            // A start that had to wait for a lock would take longer, so the time counts as well as
            // the success.
            EXPECT_LT(waited.elapsed(), 1000);
        } else {
            // Without a waiting time a lock that stands in the way makes the next statement fail
            // at once and not be waited out, so even a short hold would show.
            ASSERT_TRUE(Exec(db, u"PRAGMA busy_timeout = 0"_s).ok);
            EXPECT_TRUE(Exec(db, u"BEGIN EXCLUSIVE"_s).ok);
            // Gives the lock back at once, before the connection is closed.
            EXPECT_TRUE(Exec(db, u"ROLLBACK"_s).ok);
        }
    }
    CloseWorkplaceFile(other);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A run whose job cannot be opened prints nothing and says so once; a
// run whose file cannot be written is no success and names the file.
TEST_F(AttendanceBookTest, PrintRunThatCannotWriteSaysSo)
{
    AddRow(1, "2024-04-01", 1, u"山田太郎", u"09:00", u"17:00");
    AddRow(2, "2024-04-02", 2, u"佐藤花子", u"09:00", u"17:00");
    auto book = Open();
    int jobs = 0;
    book->SetPrintConfirmer([](QWidget*) { return true; });
    book->SetPrintJobOpener([&jobs](const QString&, QString* error) -> std::unique_ptr<PrintCanvas> {
        // There are two employees to print, but a single call is expected: after a refused job the
        // run ends and does not try again for the next person.
        ++jobs;
        *error = u"プリンターがありません。"_s;
        return nullptr;
    });
    messages.answers = {QMessageBox::Yes};
    book->PrintAttendance();
    EXPECT_EQ(jobs, 1);
    // The question and the failure. The reason set by the opener is put on the second line of the
    // message.
    ASSERT_EQ(messages.Texts().size(), 2);
    EXPECT_EQ(messages.Texts()[1], u"印刷を始められませんでした。\nプリンターがありません。"_s);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"no/such/folder/出勤簿.pdf"_s);
    book->SetPrintJobOpener([&](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
        return PainterCanvas::ForPdfFile(pdf);
    });
    messages.answers = {QMessageBox::Yes};
    book->PrintAttendance();
    // The recorder was not cleared, so the two messages of the first run are still counted and the
    // new ones are at index 2 and 3.
    ASSERT_EQ(messages.Texts().size(), 4);
    EXPECT_TRUE(messages.Texts()[3].startsWith(u"次の従業員の出勤簿を印刷できませんでした。\n山田太郎、佐藤花子"_s))
        << messages.Texts()[3].toStdString();
    EXPECT_TRUE(messages.Texts()[3].contains(pdf)) << messages.Texts()[3].toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(AttendanceBookTest, CombinedListPrintsWhenListingEveryone)
{
    AddRow(1, "2024-04-01", 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    // With the per-employee box off the list covers everyone and is printed as it is.
    Child<QCheckBox>(*book, u"Check1"_s)->setChecked(false);
    int jobs = 0;
    book->SetPrintConfirmer([](QWidget*) { return true; });
    book->SetPrintJobOpener([&jobs](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
        ++jobs;
        // A canvas that records the drawing, so nothing is written to a file here.
        return std::make_unique<RecordingCanvas>();
    });
    book->PrintAttendance();
    EXPECT_EQ(jobs, 1);
    EXPECT_TRUE(messages.Texts().isEmpty());  // no question: one list, not every book
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Names typed key by key into the book's real name box and left with Tab.
struct BookNameCase {
    // Becomes the last part of the test's name.
    const char* name;
    QString typed;
    QString shownAfterLeaving;
    // Empty when the text left in the box stands for no one.
    std::optional<int> chosen;
    bool unregistered;  // the message and the employee ledger
};

void PrintTo(const BookNameCase& c, std::ostream* os) { *os << c.name; }

class AttendanceBookTypedNameTest : public AttendanceBookTest, public ::testing::WithParamInterface<BookNameCase> {
protected:
    // The base fixture has already put in keys 1 to 4, so they are deleted first or the new keys 1
    // and 2 would clash. The new names have an ordinary space in some and a full-width one in
    // another, and the name of key 5 is the beginning of that of key 6.
    AttendanceBookTypedNameTest()
    {
        wp.Run(u"DELETE FROM 従業員情報;"
               u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田 太郎', 0), (2, '山田 花子', 0),"
               u" (5, '田中', 0), (6, '田中　健太', 0), (7, '山田 退職', -1);"_s);
    }

    // Types into the box and leaves it with Tab, which is what sets off the check of the name. Tab
    // goes to the widget that has the focus at that moment, and the box losing it is checked,
    // because without that the check would not have run.
    EmployeeNameBox* TypeAndLeave(AttendanceBook& book, const QString& typed)
    {
        QApplication::setActiveWindow(&book);
        auto* box = Child<EmployeeNameBox>(book, u"dbcName"_s);
        box->setFocus(Qt::MouseFocusReason);
        test::TypeKeys(box->lineEdit(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus());
        return box;
    }
};

TEST_P(AttendanceBookTypedNameTest, LeavingTheBoxChecksTheName)
{
    const BookNameCase& c = GetParam();
    auto book = Open();
    EmployeeNameBox* box = TypeAndLeave(*book, c.typed);
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(box->ChosenId(), c.chosen);
    // Compared only when someone is chosen, since the book can list the lowest matching key while
    // nobody is chosen.
    if (c.chosen) {
        EXPECT_EQ(book->ChosenEmployeeId(), c.chosen);
    }
    if (c.unregistered) {
        EXPECT_EQ(messages.Texts(), QStringList{u"従業員氏名が登録されていません。従業員情報を入力してください。"_s});
        EXPECT_EQ(opener.Forms(), QStringList{u"frmTekiyo"_s});
    } else {
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
        EXPECT_TRUE(opener.Forms().isEmpty());
    }
}

// A text that is someone's whole name is taken as that person even when a longer name begins with
// it. Otherwise a single match is completed, and a text that fits several active names, or none,
// counts as unregistered.
INSTANTIATE_TEST_SUITE_P(
    Table, AttendanceBookTypedNameTest,
    ::testing::Values(
        // No one's whole name, though two names hold it: not registered.
        BookNameCase{"SharedStartIsNotRegistered", u"山田"_s, QString(), std::nullopt, true},
        BookNameCase{"OneMatchIsCompleted", u"山田 花"_s, u"山田 花子"_s, 2, false},
        BookNameCase{"FullName", u"山田 太郎"_s, u"山田 太郎"_s, 1, false},
        BookNameCase{"NobodyOpensTheLedgerAndEmptiesTheBox", u"鈴木"_s, QString(), std::nullopt, true},
        BookNameCase{"RetiredIsNobody", u"山田 退"_s, QString(), std::nullopt, true},
        BookNameCase{"NameThatBeginsAnother", u"田中"_s, u"田中"_s, 5, false},
        BookNameCase{"TheLongerOne", u"田中　健"_s, u"田中　健太"_s, 6, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttendanceBookTypedNameTest, TheEntryStoresTheChosenPersonOrRefuses)
{
    auto book = Open();
    Child<QDateEdit>(*book, u"DTPicker1"_s)->setDate(QDate(2024, 4, 9));
    // Called once after each of the two names, so the same typing and the same click meet first a
    // refused name and then an accepted one.
    auto enterTimes = [&] {
        QTest::keyClicks(Child<QLineEdit>(*book, u"Text1"_s), u"9"_s);
        QTest::keyClicks(Child<QLineEdit>(*book, u"Text3"_s), u"17"_s);
        QTest::keyClicks(Child<QLineEdit>(*book, u"Text15"_s), u"60"_s);
        QTest::mouseClick(Child<QPushButton>(*book, u"cmdSubAdd"_s), Qt::LeftButton);
    };
    TypeAndLeave(*book, u"山田"_s);
    enterTimes();
    // The first message comes from leaving the name box, which also empties it. The second comes
    // from the entry, which then finds no name.
    EXPECT_EQ(messages.Texts(), (QStringList{u"従業員氏名が登録されていません。従業員情報を入力してください。"_s,
                                             u"従業員氏名が選択されていません。"_s}));
    EXPECT_EQ(Count(), 0);

    auto* box = Child<EmployeeNameBox>(*book, u"dbcName"_s);
    box->lineEdit()->clear();
    TypeAndLeave(*book, u"田中"_s);
    enterTimes();
    ASSERT_EQ(Count(), 1);
    // The key and the name are both stored, and both are those of the person whose whole name was
    // typed, not of the longer name that begins with it.
    EXPECT_EQ(wp.Scalar(u"SELECT 氏名ID || '|' || 氏名 FROM 出勤簿"_s).toString(), u"5|田中"_s);
}

TEST_F(AttendanceBookTypedNameTest, PerEmployeeListingFollowsTheBox)
{
    AddRow(1, "2024-04-01", 1, u"山田 太郎", u"09:00", u"17:00");
    AddRow(2, "2024-04-02", 2, u"山田 花子", u"09:00", u"17:00");
    auto book = Open();
    // The listing follows the name box only while this is ticked.
    ASSERT_TRUE(Child<QCheckBox>(*book, u"Check1"_s)->isChecked());
    auto* box = Child<EmployeeNameBox>(*book, u"dbcName"_s);
    QApplication::setActiveWindow(book.get());
    box->setFocus(Qt::MouseFocusReason);
    test::TypeKeys(box->lineEdit(), u"山田"_s);
    // Two match: the lowest key's rows are listed, nobody is chosen.
    EXPECT_FALSE(box->ChosenId());
    ASSERT_EQ(book->ListModel()->rowCount(), 1);
    EXPECT_EQ(book->ListModel()->RowAt(0).name, u"山田 太郎"_s);
    // The focus has not left the box in between, so these keys continue the text already there and
    // narrow it to one person.
    test::TypeKeys(box->lineEdit(), u" 花"_s);
    EXPECT_EQ(box->currentText(), u"山田 花子"_s);
    ASSERT_EQ(book->ListModel()->rowCount(), 1);
    EXPECT_EQ(book->ListModel()->RowAt(0).name, u"山田 花子"_s);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Escape from where the user may stand: the row calendar first goes away
// (the row keeps its date), then the screen closes.
struct EscapeCase {
    const char* label;
    const char* focus;  // the control holding the focus; empty: the row calendar
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.label; }

class AttendanceEscapeTest : public AttendanceBookTest, public ::testing::WithParamInterface<EscapeCase> {};

// A case with an empty focus name goes through the calendar and needs two Escapes. The others put
// the focus on the named control and need one.
TEST_P(AttendanceEscapeTest, EscapeClosesTheCalendarThenTheScreen)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    QApplication::setActiveWindow(book.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(book.get()));
    auto* list = Child<QTableView>(*book, u"DataGrid1"_s);
    auto* calendar = Child<QWidget>(*book, u"MonthView1"_s);
    // Tests for an empty text by its terminating zero.
    if (*GetParam().focus == 0) {
        const QModelIndex date = book->ListModel()->index(0, static_cast<int>(AttendanceColumn::Date));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(date).center());
        ASSERT_TRUE(calendar->isVisible());
        // The first Escape goes to whatever took the focus when the calendar opened. The book has
        // to stay visible after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(calendar->isVisible());
        EXPECT_TRUE(book->isVisible());
        EXPECT_EQ(wp.Scalar(u"SELECT 日付 FROM 出勤簿"_s).toString(), u"2024-04-02"_s);
    } else {
        auto* control = Child<QWidget>(*book, QString::fromLatin1(GetParam().focus));
        control->setFocus();
    }
    // Putting the calendar away has to leave the focus on some widget, or the next Escape would
    // have nowhere to go.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(book->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Focus, AttendanceEscapeTest,
                         ::testing::Values(EscapeCase{"RowCalendar", ""}, EscapeCase{"List", "DataGrid1"},
                                           EscapeCase{"PeriodStart", "DTPicker2"}, EscapeCase{"EntryDate", "DTPicker1"},
                                           EscapeCase{"NameBox", "dbcName"}, EscapeCase{"StartHour", "Text1"},
                                           EscapeCase{"PerEmployee", "Check1"}),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.label); });

// Qt's warnings while a test runs, kept to be looked at.
QStringList* g_warnings = nullptr;
// Qt takes a plain function as its message handler, so the test's list is reached through the
// global pointer and not through a capture. Messages of other kinds are dropped, and so are
// warnings while the pointer is null.
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (g_warnings && type == QtWarningMsg)
        g_warnings->append(text);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A refused correction shows a real modal box here, which takes the focus
// from the cell editor as a person's screen does.
struct EditEndCase {
    const char* label;
    const char16_t* typed;
    Qt::Key key;
};
void PrintTo(const EditEndCase& c, std::ostream* os) { *os << c.label; }
class AttendanceEditEndTest : public AttendanceBookTest, public ::testing::WithParamInterface<EditEndCase> {};

// Edits the end cell, ends the edit with the key of the case and checks that Qt did not complain
// about an editor handed to a view that does not own it. What is stored is not looked at here.
TEST_P(AttendanceEditEndTest, ACellEditEndsOnceOnTheGridThatHasIt)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    auto book = Open();
    QApplication::setActiveWindow(book.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(book.get()));
    // Takes the place of the fixture's recorder, which would answer without a window and so leave
    // the focus in the editor. The earlier handler is returned and kept to be put back.
    const MessageHandler scripted = SetMessageHandler([](QWidget* parent, const MessageRequest& r) {
        QMessageBox box(r.icon, r.title, r.text, r.buttons, parent);
        // Closes the box from inside its own event loop, without which `exec` would wait for a
        // person. The box is also the timer's context, so the timer cannot fire after the box is
        // gone.
        QTimer::singleShot(50, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
        return QMessageBox::Ok;
    });
    auto* grid = Child<QTableView>(*book, u"DataGrid1"_s);
    const QModelIndex cell = book->ListModel()->index(0, static_cast<int>(AttendanceColumn::End));
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QStringList warnings;
    // The pointer is set before the handler is installed, and the handler is removed before the
    // pointer is cleared, so the handler has a list to write to for as long as it is in place.
    g_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromUtf16(GetParam().typed));
    QTest::keyClick(editor, GetParam().key);
    // Longer than the 50 milliseconds a message box stays up, so what follows the closing of the
    // box is seen as well.
    QTest::qWait(300);
    // Editors are deleted later through the event loop. Forcing those deletions now lets any
    // warning they cause arrive while the handler is still in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    SetMessageHandler(scripted);
    for (const QString& w : warnings)
        EXPECT_FALSE(w.contains(u"does not belong to this view"_s)) << w.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, AttendanceEditEndTest,
                         ::testing::Values(EditEndCase{"EnterRefused", u"99:99", Qt::Key_Return},
                                           EditEndCase{"EnterStored", u"18:30", Qt::Key_Return},
                                           EditEndCase{"TabRefused", u"99:99", Qt::Key_Tab},
                                           EditEndCase{"TabStored", u"18:30", Qt::Key_Tab}),
                         [](const ::testing::TestParamInfo<EditEndCase>& info) { return std::string(info.param.label); });

// The other ways an edit ends: a click on another row or on the other grid,
// a command that asks first, the book closed, the cell put back with Escape.
struct LeaveCase {
    // Becomes the last part of the test's name.
    const char* label;
    const char* grid;  // the grid edited
    std::function<void(AttendanceBook&)> leave;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.label; }
class AttendanceEditLeaveTest : public AttendanceBookTest, public ::testing::WithParamInterface<LeaveCase> {};

// Clicks the start column, so the click does not land in the end column where the edit is open. A
// failed assertion ends only this helper, not the test that called it, though the test is still
// marked as failed.
void ClickRow(AttendanceBook& book, const char* name, int row)
{
    auto* grid = book.findChild<QTableView*>(QString::fromLatin1(name));
    ASSERT_NE(grid, nullptr);
    const QModelIndex cell = grid->model()->index(row, static_cast<int>(AttendanceColumn::Start));
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

// Opens an editor in the given grid, types a time without confirming it, and leaves it to the case
// how the edit ends. Any view warning up to the destruction of the book is a failure.
TEST_P(AttendanceEditLeaveTest, ACellEditEndsOnTheGridThatHasIt)
{
    AddRow(1, "2024-04-02", 1, u"山田太郎", u"09:00", u"17:00");
    AddRow(2, "2024-04-03", 2, u"佐藤花子", u"09:00", u"");
    // A second open row, so the panel has two rows and a click on its row at index 1 has a target.
    AddRow(3, "2024-04-04", 3, u"山田次郎", u"10:00", u"");
    auto book = Open();
    QApplication::setActiveWindow(book.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(book.get()));
    const MessageHandler scripted = SetMessageHandler([](QWidget* parent, const MessageRequest& r) {
        QMessageBox box(r.icon, r.title, r.text, r.buttons, parent);
        QTimer::singleShot(50, &box, [&box] { box.done(QMessageBox::No); });
        box.exec();
        // Says No wherever No is offered, so the deletions in the table below are declined. A
        // plain notice gets Ok.
        return (r.buttons & QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    });
    auto* grid = Child<QTableView>(*book, QString::fromLatin1(GetParam().grid));
    ASSERT_TRUE(grid && grid->isVisible());
    ASSERT_GT(grid->model()->rowCount(), 1);
    const QModelIndex cell = grid->model()->index(0, static_cast<int>(AttendanceColumn::End));
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    // Set up before the editor opens and still alive after the book is gone.
    test::ViewWarningWatch watch;
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, u"18:30"_s);
    GetParam().leave(*book);
    QTest::qWait(200);
    // The book is destroyed here and not at the end of the test, because warnings raised while it
    // is taken down have to be caught too.
    book->hide();
    book.reset();
    // Carries out the deletions still waiting, before the list of warnings is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageHandler(scripted);
    EXPECT_TRUE(watch.Caught().isEmpty()) << watch.Joined().toStdString();
}

// The Escape and Return cases send their key to the focused widget, which is the open editor. The
// others leave it by the mouse or by closing the window, so the edit has to be ended by the loss
// of focus or by the book itself.
INSTANTIATE_TEST_SUITE_P(
    Leaves, AttendanceEditLeaveTest,
    ::testing::Values(
        LeaveCase{"ListEscape", "DataGrid1", [](AttendanceBook&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        LeaveCase{"ListOtherRow", "DataGrid1", [](AttendanceBook& b) { ClickRow(b, "DataGrid1", 1); }},
        LeaveCase{"ListToPanel", "DataGrid1", [](AttendanceBook& b) { ClickRow(b, "DataGrid2", 1); }},
        LeaveCase{"PanelToList", "DataGrid2", [](AttendanceBook& b) { ClickRow(b, "DataGrid1", 1); }},
        LeaveCase{"PanelEnter", "DataGrid2", [](AttendanceBook&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        LeaveCase{"PanelUpdate", "DataGrid2",
                  [](AttendanceBook& b) { QTest::mouseClick(Child<QPushButton>(b, u"Command3"_s), Qt::LeftButton); }},
        LeaveCase{"PanelDelete", "DataGrid2",
                  [](AttendanceBook& b) { QTest::mouseClick(Child<QPushButton>(b, u"Command2"_s), Qt::LeftButton); }},
        LeaveCase{"PanelClose", "DataGrid2",
                  [](AttendanceBook& b) { QTest::mouseClick(Child<QPushButton>(b, u"Command1"_s), Qt::LeftButton); }},
        LeaveCase{"ListDelete", "DataGrid1",
                  [](AttendanceBook& b) { QTest::mouseClick(Child<QPushButton>(b, u"cmdMasterCancel"_s), Qt::LeftButton); }},
        LeaveCase{"ListCloseButton", "DataGrid1",
                  [](AttendanceBook& b) { QTest::mouseClick(Child<QPushButton>(b, u"cmdClose"_s), Qt::LeftButton); }},
        LeaveCase{"ListCloseWindow", "DataGrid1", [](AttendanceBook& b) { b.close(); }},
        LeaveCase{"PanelCloseWindow", "DataGrid2", [](AttendanceBook& b) { b.close(); }}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
