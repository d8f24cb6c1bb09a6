// The employee name boxes of the per-employee schedule, the period deletion
// and the pair view, typed key by key as a person does, with two pairs of
// names that share a start: who is chosen when the box is left, and what the
// screen then does with that person.
#include "chart/layout_profile.h"
#include "shift_screen_support.h"
#include "shifts/employee_schedule_screen.h"
#include "shifts/shift_pair_view.h"
#include "shifts/shift_period_deletion.h"
#include "shifts/shift_screens.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/employee_name_box.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// One typed name with its expected outcome, shared by the tests of all three screens. The ids are
// those the fixture's constructor inserts.
struct TypedNameCase {
    const char* name;
    QString typed;
    QString shown;  // the box's text once left
    int chosenId;   // 0: nobody
};

// Names the case in GoogleTest's failure output in place of the struct's raw bytes.
void PrintTo(const TypedNameCase& c, std::ostream* os) { *os << c.name; }

// 山田 begins the names of both 1 and 2, so nobody is chosen, while 山田 花 fits only 2 and is
// completed. 田中 also begins the name of 6, but it is the whole name of 5, and the exact name wins.
const TypedNameCase kTypedNames[] = {
    {"SharedStartChoosesNobody", u"山田"_s, u"山田"_s, 0},
    {"OneMatchIsCompleted", u"山田 花"_s, u"山田 花子"_s, 2},
    {"FullName", u"山田 太郎"_s, u"山田 太郎"_s, 1},
    {"NameOfNobody", u"鈴木"_s, u"鈴木"_s, 0},
    {"NameThatBeginsAnother", u"田中"_s, u"田中"_s, 5},
};

// Both messages are compared as whole texts, so a change of wording in a screen has to be repeated
// here.
const QString kNobodyChosen = u"従業員氏名が選択されていません。"_s;
const QString kNotOnePerson = u"従業員氏名が特定できません。一人の従業員を選ぶか「すべての従業員」にしてください。"_s;

class ShiftNameBoxTest : public ::testing::TestWithParam<TypedNameCase> {
protected:
    // Clearing both tables first fixes the ids and the total of 9 shifts that the tests count on.
    // Each of the four people has exactly two, so deleting one person's shifts must leave 7.
    ShiftNameBoxTest()
    {
        // Two shifts each in April 2026, and one undecided.
        work.Run(u"DELETE FROM 従業員情報; DELETE FROM シフト表;"
                 u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田 太郎', 0), (2, '山田 花子', 0),"
                 u" (5, '田中', 0), (6, '田中　健太', 0);"
                 u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES"
                 u" (1, '2026-04-06', 0, 1, '山田 太郎', '09:00', '12:00', 0),"
                 u" (2, '2026-04-07', 0, 1, '山田 太郎', '09:00', '12:00', 0),"
                 u" (3, '2026-04-06', 0, 2, '山田 花子', '10:00', '13:00', 0),"
                 u" (4, '2026-04-08', 0, 2, '山田 花子', '10:00', '13:00', 0),"
                 u" (5, '2026-04-06', 0, 5, '田中', '11:00', '14:00', 0),"
                 u" (6, '2026-04-09', 0, 5, '田中', '11:00', '14:00', 0),"
                 u" (7, '2026-04-06', 0, 6, '田中　健太', '12:00', '15:00', 0),"
                 u" (8, '2026-04-10', 0, 6, '田中　健太', '12:00', '15:00', 0),"
                 u" (9, '2026-04-11', 0, 0, NULL, '09:00', '17:00', 0);"_s);
        // The period covers the dates of all nine shifts, so none is missing from a screen just
        // because of its date.
        session.Period = {QDate(2026, 4, 1), QDate(2026, 4, 30)};
        session.BaseHour = 8;
        session.AxisChoice = u"午前８時"_s;
    }

    // The context points at the fixture's session, so a screen built from it must not outlive the
    // fixture; the tests keep their screens as locals.
    ScreenContext Context()
    {
        ScreenContext c;
        c.db = work.db();
        c.session = &session;
        c.rights = EditRights::Full();
        return c;
    }

    // Empties the box, types the case's name key by key and leaves with Tab.
    static void TypeAndLeave(EmployeeNameBox* box)
    {
        test::RetypeAndLeave(box, GetParam().typed);
        EXPECT_EQ(box->currentText(), GetParam().shown);
        // An empty choice is turned into 0 to match the table; no employee in the fixture has that
        // id.
        EXPECT_EQ(box->ChosenId().value_or(0), GetParam().chosenId);
    }

    // The condition is pasted into the SQL as it stands, so callers pass only fixed text or a
    // number.
    int Count(const QString& where) const
    {
        return work.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
    }

    test::TempWorkplace work;
    SessionState session;
    test::ScriptedMessages messages;
};

TEST_P(ShiftNameBoxTest, EmployeeScheduleShowsAndAddsForThePersonTheBoxChose)
{
    const TypedNameCase& c = GetParam();
    EmployeeScheduleScreen screen(work.db(), *ProfileFor(u"frmShiftC1x"), ShiftScreenSettings::FromSession(session),
                                  EditRights::Full(), nullptr, session.Period.From, session.Period.To);
    screen.SetSession(&session);
    screen.show();
    auto* box = screen.findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(box, nullptr);
    TypeAndLeave(box);
    EXPECT_EQ(screen.ChosenEmployee() ? screen.ChosenEmployee()->id : 0, c.chosenId);
    // The grid holds the chosen person's shifts, and nobody's for anything else.
    QSet<int> shown;
    // A set folds a person's two shifts into one id. For nobody it must be empty: were the
    // undecided shift listed, its employee id 0 would be in the set and fail the check.
    for (const ShiftRow& row : screen.model()->Rows())
        shown.insert(row.employeeId);
    EXPECT_EQ(shown, c.chosenId ? QSet<int>{c.chosenId} : QSet<int>{});
    const int before = Count(u"氏名ID = %1"_s.arg(c.chosenId));
    QTest::mouseClick(screen.findChild<QPushButton*>(u"Command8"_s), Qt::LeftButton);  // シフトの追加
    if (c.chosenId == 0) {
        // Comparing the whole list also proves that no second message came up.
        EXPECT_EQ(messages.Texts(), QStringList{kNobodyChosen});
        EXPECT_EQ(Count(u"日付 >= '2001-01-01'"_s), 9);
    } else {
        // The new shift is already stored under the chosen id right after the click, so the
        // person's count goes from 2 to 3.
        EXPECT_EQ(Count(u"氏名ID = %1"_s.arg(c.chosenId)), before + 1);
    }
}

TEST_P(ShiftNameBoxTest, PeriodDeletionDeletesOnlyThePersonTheBoxChose)
{
    const TypedNameCase& c = GetParam();
    ShiftPeriodDeletion screen(Context());
    screen.show();
    auto* box = screen.findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(box, nullptr);
    TypeAndLeave(box);
    QTest::mouseClick(screen.findChild<QPushButton*>(u"cmdMasterCancel"_s), Qt::LeftButton);  // 削　除
    if (c.chosenId == 0) {
        // Several people or nobody: nothing listed, told, nothing deleted.
        EXPECT_EQ(screen.Listed().rowCount(), 0);
        EXPECT_EQ(messages.Texts(), QStringList{kNotOnePerson});
        EXPECT_EQ(Count(u"日付 >= '2001-01-01'"_s), 9);
    } else {
        // The question names the completed person, not the typed text: typing 山田 花 asks about 山田
        // 花子. With no message at all, value(0) gives an empty string and the check fails without a
        // crash.
        EXPECT_EQ(messages.Texts().value(0), u" 期間中（2026/04/01～2026/04/30）「%1」のシフトを削除します。よろしいですか？"_s.arg(c.shown));
        EXPECT_EQ(Count(u"氏名ID = %1"_s.arg(c.chosenId)), 0);
        EXPECT_EQ(Count(u"日付 >= '2001-01-01'"_s), 7);
        EXPECT_EQ(screen.ResultText(), u"削除したシフト：2件"_s);
    }
}

TEST_P(ShiftNameBoxTest, PairViewBoxesChooseAsEveryNameBox)
{
    ShiftPairView screen(Context());
    screen.show();
    // The second box is typed into while the first already holds its choice, and the same outcome
    // is expected of both.
    for (const char* name : {"dbcName1", "dbcName2"}) {
        auto* box = screen.findChild<EmployeeNameBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        TypeAndLeave(box);
    }
}

// The case names end up in the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ShiftNameBoxTest, ::testing::ValuesIn(kTypedNames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
