/*
 * Drives the attendance bulk-delete screen against a scratch workplace database and checks which
 * rows survive. A test seeds employees and attendance rows, opens the screen over April 2024, may
 * narrow it by name or period, and then triggers the deletion. Answers to the confirmation boxes
 * have to be queued beforehand, because the questions are asked inside the deleting call. Results
 * are read from two sides: what the screen lists, and which keys are still in the table.
 */
#include "attendance/attendance_bulk_delete.h"

#include "attendance_fixture.h"
#include "book_support.h"
#include "support/fixture.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::ScriptedMessages;
using test::TempWorkplace;

class BulkDeleteTest : public ::testing::Test {
protected:
    // The tuples are pasted into the statement as they are, in the order ID, name, retired flag;
    // -1 in the last place marks a retired employee.
    void Employees(const QString& values) { wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES "_s + values); }
    // The name stored in the row is a fixed 'x', so a listing narrowed to one employee has to
    // match on 氏名ID and not on this text.
    void AddRow(qint64 id, const char* date, int employee)
    {
        wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '%2', %3, 'x', '09:00', '17:00')"_s
                   .arg(id)
                   .arg(QString::fromLatin1(date))
                   .arg(employee));
    }
    // The caller owns the screen. Held as a local of the test body, it is destroyed before the
    // fixture's database and scripted messages.
    std::unique_ptr<AttendanceBulkDelete> Open(EditRights rights = EditRights::Full())
    {
        auto screen = std::make_unique<AttendanceBulkDelete>(wp.db(), SharedPeriod{QDate(2024, 4, 1), QDate(2024, 4, 30)},
                                                              rights);
        screen->show();
        return screen;
    }
    QString Left() const { return test::AttendanceKeysLeft(wp); }

    TempWorkplace wp;
    ScriptedMessages messages;
};

// Row 2 belongs to employee 7, who is not in the ledger, yet it is listed and deleted, so the
// unfiltered listing must not depend on a matching employee. Row 3 lies one day past the period
// and survives.
TEST_F(BulkDeleteTest, AllEmployeesMeansAllEvenWithOneEmployeeInTheLedger)
{
    Employees(u"(1, '山田太郎', 0)"_s);
    AddRow(1, "2024-04-01", 1);
    AddRow(2, "2024-04-30", 7);  // a key the ledger no longer has
    AddRow(3, "2024-05-01", 1);
    auto screen = Open();
    EXPECT_EQ(screen->findChild<QComboBox*>(u"dbcName"_s)->currentText(), u"すべての従業員"_s);
    EXPECT_EQ(screen->Listed().size(), 2);
    messages.answers = {QMessageBox::Yes, QMessageBox::Yes};
    screen->DeleteShownAttendance();
    EXPECT_EQ(messages.Texts(), (QStringList{u" 表示中のすべての出勤簿を削除します。よろしいですか？"_s, u" よろしいですか？"_s}));
    EXPECT_EQ(messages.requests[1].title, u"再確認"_s);
    EXPECT_EQ(Left(), u"3"_s);
    // The listing has to be read again after the deletion; otherwise the two deleted rows would
    // still be shown.
    EXPECT_TRUE(screen->Listed().isEmpty());
}

// Setting the text is enough to resolve the name, without leaving the box: 花 occurs in one name
// only, inside it and not at its start, so the box completes it and the filter becomes 2.
TEST_F(BulkDeleteTest, OneEmployeeByATypedPartOfTheName)
{
    Employees(u"(1, '山田太郎', 0), (2, '佐藤花子', -1)"_s);
    AddRow(1, "2024-04-01", 1);
    AddRow(2, "2024-04-02", 2);
    auto screen = Open();
    auto* name = screen->findChild<QComboBox*>(u"dbcName"_s);
    name->setEditText(u"花"_s);
    EXPECT_EQ(name->currentText(), u"佐藤花子"_s);  // retired employees are found too
    EXPECT_EQ(screen->EmployeeFilter(), 2);
    ASSERT_EQ(screen->Listed().size(), 1);
    messages.answers = {QMessageBox::Yes, QMessageBox::Yes};
    screen->DeleteShownAttendance();
    EXPECT_EQ(Left(), u"1"_s);
}

// 山田 fits both employees, so no filter is set and a deletion at this point would cover both rows.
TEST_F(BulkDeleteTest, ATextMatchingSeveralListsEveryone)
{
    Employees(u"(1, '山田太郎', 0), (2, '山田花子', 0)"_s);
    AddRow(1, "2024-04-01", 1);
    AddRow(2, "2024-04-02", 2);
    auto screen = Open();
    screen->findChild<QComboBox*>(u"dbcName"_s)->setEditText(u"山田"_s);
    EXPECT_FALSE(screen->EmployeeFilter().has_value());
    EXPECT_EQ(screen->Listed().size(), 2);
}

// The first call runs with no answer queued, the second gets Yes and then No. The row must outlive
// both, so anything short of two Yes answers cancels.
TEST_F(BulkDeleteTest, NoToEitherQuestionKeepsEveryRow)
{
    Employees(u"(1, '山田太郎', 0), (2, '山田花子', 0)"_s);
    AddRow(1, "2024-04-01", 1);
    auto screen = Open();
    screen->DeleteShownAttendance();
    messages.answers = {QMessageBox::Yes, QMessageBox::No};
    screen->DeleteShownAttendance();
    EXPECT_EQ(Left(), u"1"_s);
}

TEST_F(BulkDeleteTest, EmptyPeriodAsksNothing)
{
    Employees(u"(1, '山田太郎', 0)"_s);
    auto screen = Open();
    screen->DeleteShownAttendance();
    EXPECT_EQ(messages.Texts(), QStringList{u"この期間に該当する出勤簿のデータが在りません。"_s});
}

// The disabled button alone would not prove much, so the deletion is also called directly with two
// Yes answers waiting. The rights check must come before the first question, as no message may be
// requested.
TEST_F(BulkDeleteTest, ReadOnlyDeletesNothing)
{
    Employees(u"(1, '山田太郎', 0)"_s);
    AddRow(1, "2024-04-01", 1);
    auto screen = Open(EditRights::ReadOnly());
    EXPECT_FALSE(screen->findChild<QPushButton*>(u"cmdMasterCancel"_s)->isEnabled());
    messages.answers = {QMessageBox::Yes, QMessageBox::Yes};
    screen->DeleteShownAttendance();
    EXPECT_EQ(Left(), u"1"_s);
    EXPECT_TRUE(messages.requests.isEmpty());
}

TEST_F(BulkDeleteTest, PeriodFollowsAndListsBothEnds)
{
    Employees(u"(1, '山田太郎', 0), (2, '山田花子', 0)"_s);
    AddRow(1, "2024-05-10", 1);
    auto screen = Open();
    // 10 May is past the old end of 30 April, so the end date is pulled along and the period
    // shrinks to one day. The row of that very day is listed, which shows that both ends are
    // inclusive.
    screen->findChild<QDateEdit*>(u"DTPicker2"_s)->setDate(QDate(2024, 5, 10));
    EXPECT_EQ(screen->findChild<QDateEdit*>(u"DTPicker3"_s)->date(), QDate(2024, 5, 10));
    EXPECT_EQ(screen->Listed().size(), 1);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

TEST_F(BulkDeleteTest, ScreenPicture)
{
    Employees(u"(1, '山田太郎', 0), (2, '山田花子', 0)"_s);
    // Odd days go to employee 2 and even days to employee 1, so both names have rows in the
    // picture.
    for (int day = 1; day <= 6; ++day)
        AddRow(day, qPrintable(QDate(2024, 4, day).toString(u"yyyy-MM-dd"_s)), 1 + day % 2);
    auto screen = Open();
    const QImage picture = screen->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The variable names a directory in which to keep the picture; without it the image is only
    // checked in memory.
    if (qEnvironmentVariableIsSet("DIVEZ_KEEP_PRINTS"))
        picture.save(qEnvironmentVariable("DIVEZ_KEEP_PRINTS") + u"/attendance_bulk_delete.png"_s);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

TEST_F(BulkDeleteTest, ClickEmptiesTheAllEmployeesTextAndLeavingPutsItBack)
{
    Employees(u"(1, '山田太郎', 0), (2, '山田花子', 0)"_s);
    auto screen = Open();
    auto* name = screen->findChild<QComboBox*>(u"dbcName"_s);
    QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(name->currentText().isEmpty());
    // The event can live on the stack because sendEvent delivers it before returning and does not
    // take ownership.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(name->lineEdit(), &out);
    EXPECT_EQ(name->currentText(), u"すべての従業員"_s);
    EXPECT_FALSE(screen->EmployeeFilter().has_value());
}

// Leaving by Tab: the focus-out goes to the combo, not its line edit.
TEST_F(BulkDeleteTest, LeavingTheEmptiedBoxByTabPutsTheAllEmployeesTextBack)
{
    Employees(u"(1, '山田太郎', 0), (2, '山田花子', 0)"_s);
    auto screen = Open();
    screen->show();
    // QApplication::focusWidget() needs an active window; without one the Tab key below would have
    // no widget to go to.
    QApplication::setActiveWindow(screen.get());
    auto* name = screen->findChild<QComboBox*>(u"dbcName"_s);
    name->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(name->currentText().isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(name->hasFocus());
    EXPECT_EQ(name->currentText(), u"すべての従業員"_s);
    EXPECT_FALSE(screen->EmployeeFilter().has_value());
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Names typed key by key into the real name box and left with Tab: the
// listing (and so the deletion) follows the employee the box has chosen.
struct BulkNameCase {
    // Also used as the test's name suffix, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    QString typed;
    QString shownAfterLeaving;
    // No value means that nobody is chosen and the listing covers everyone.
    std::optional<int> filter;
    QString deletedLeft;  // the rows left after deleting what is listed
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BulkNameCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BulkDeleteTypedNameTest : public BulkDeleteTest, public ::testing::WithParamInterface<BulkNameCase> {};

TEST_P(BulkDeleteTypedNameTest, TheListingFollowsTheChosenEmployee)
{
    const BulkNameCase& c = GetParam();
    // Attendance IDs equal employee IDs here, so the keys left over tell directly whose row was
    // deleted.
    Employees(u"(1, '山田 太郎', 0), (2, '山田 花子', -1), (5, '田中', 0), (6, '田中　健太', 0)"_s);
    AddRow(1, "2024-04-01", 1);
    AddRow(2, "2024-04-02", 2);
    AddRow(5, "2024-04-05", 5);
    AddRow(6, "2024-04-06", 6);
    auto screen = Open();
    QApplication::setActiveWindow(screen.get());
    auto* name = screen->findChild<QComboBox*>(u"dbcName"_s);
    name->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
    test::TypeKeys(name->lineEdit(), c.typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(name->hasFocus());
    EXPECT_EQ(name->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(screen->EmployeeFilter(), c.filter);
    // Each employee has one row, hence 1 with a filter and all 4 without.
    EXPECT_EQ(screen->Listed().size(), c.filter ? 1 : 4);
    messages.answers = {QMessageBox::Yes, QMessageBox::Yes};
    screen->findChild<QPushButton*>(u"cmdMasterCancel"_s)->click();
    EXPECT_EQ(Left(), c.deletedLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BulkDeleteTypedNameTest,
    ::testing::Values(
        BulkNameCase{"SharedStartChoosesNobody", u"山田"_s, u"山田"_s, std::nullopt, QString()},
        BulkNameCase{"OneMatchIsCompletedRetiredIncluded", u"山田 花"_s, u"山田 花子"_s, 2, u"1,5,6"_s},
        BulkNameCase{"FullName", u"山田 太郎"_s, u"山田 太郎"_s, 1, u"2,5,6"_s},
        BulkNameCase{"NobodyListsEveryone", u"鈴木"_s, u"鈴木"_s, std::nullopt, QString()},
        BulkNameCase{"ANameThatStartsAnotherIsChosen", u"田中"_s, u"田中"_s, 5, u"1,2,6"_s}),
    [](const ::testing::TestParamInfo<BulkNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
