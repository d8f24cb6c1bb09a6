// Where typing lands and what Enter does, in the linked program: after
// シフトの追加 in the calendar's day editor the name typed next is the new
// row's; the reservation form keeps counts and telephone numbers half-width
// however the input method gave them; and Enter on a focused command button
// runs it, as Space does.
#include "app/app_driver.h"
#include "app/employee_schedule_driving.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/day_shift_editor.h"
#include "shifts/employee_schedule_screen.h"
#include "ui/screen_requests.h"

#include "support/key_typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::Find;

// As Mozc: the reading grows underlined, then the conversion is committed.
void ConvertAndCommit(QWidget* box, const QString& reading, const QString& converted)
{
    const QList<QInputMethodEvent::Attribute> underline{
        QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(reading.size()), QVariant())};
    for (int i = 1; i <= reading.size(); ++i) {
        QInputMethodEvent preedit(reading.left(i), underline);
        QApplication::sendEvent(box, &preedit);
    }
    QInputMethodEvent commit;
    commit.setCommitString(converted);
    QApplication::sendEvent(box, &commit);
    QCoreApplication::processEvents();
}

// ------------------------------------------------------------------ where typing starts

// The day editor: the date box had the focus (a date was just typed), then
// シフトの追加; the name typed at once is the new row's.
TEST(DayEditorTypingAppTest, TheNameTypedAfterAddingIsTheNewRows)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const int itou = file.Scalar(u"SELECT 氏名ID FROM 従業員情報 WHERE 氏名 = '伊藤　由美'"_s).toInt();
    ASSERT_GT(itou, 0);
    const bool opened = app.WhenModal(
        [&] { app.window().Open(u"frmCalenSplashX"_s, DayEditorRequest{QDate::currentDate()}, &app.window()); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<DayShiftEditor*>(modal);
            ASSERT_NE(s, nullptr);
            auto* date = Find<QDateEdit>(s, u"DTPicker1"_s);
            ASSERT_NE(date, nullptr);
            test::Click(date->findChild<QLineEdit*>());  // into its text, as a user clicks
            ASSERT_TRUE(date->hasFocus());
            test::Click(Find<QPushButton>(s, u"Command8"_s));
            QCoreApplication::processEvents();
            auto* names = Find<QComboBox>(s, u"dbcName"_s);
            ASSERT_NE(names, nullptr);
            ASSERT_TRUE(names->isVisible());
            const int row = s->CurrentRow();
            ASSERT_GE(row, 0);
            const qint64 id = s->model()->Row(row).id;
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == names || names->isAncestorOf(focus))
                << (focus ? focus->objectName().toStdString() : std::string("(none)"));
            ConvertAndCommit(focus, u"いとう"_s, u"伊藤"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            EXPECT_EQ(date->date(), QDate::currentDate());
            const QString where = u" FROM シフト表 WHERE ID = "_s + QString::number(id);
            EXPECT_EQ(file.Scalar(u"SELECT 氏名ID"_s + where).toInt(), itou);
            EXPECT_EQ(file.Scalar(u"SELECT 氏名"_s + where).toString(), u"伊藤　由美"_s);
        });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

// The reservation form, every box typed in hiragana mode as Mozc commits it.
struct ReservationBoxCase {
    const char* name;
    const char* box;
    const char* column;
    QString committed;
    QString stored;
};

void PrintTo(const ReservationBoxCase& c, std::ostream* os) { *os << c.name; }

class ReservationTypingAppTest : public ::testing::TestWithParam<ReservationBoxCase> {};

TEST_P(ReservationTypingAppTest, TheBoxIsStoredAsTheSamplesRows)
{
    const ReservationBoxCase& c = GetParam();
    test::AppDriver app;
    QAction* command = app.window().findChild<QAction*>(u"mnuApoint"_s);
    ASSERT_NE(command, nullptr);
    const bool opened = app.WhenModal([&] { command->trigger(); }, [&](QWidget* calendar) {
        const bool entered = app.WhenModal(
            [&] { test::Click(Find<QPushButton>(calendar, u"Command9"_s)); },
            [&](QWidget* dialog) {
                ASSERT_EQ(dialog->objectName(), u"DialogCalender2"_s);
                test::Click(Find<QPushButton>(dialog, u"cmdAdd"_s));
                auto* name = Find<QLineEdit>(dialog, u"Text2"_s);
                auto* box = Find<QLineEdit>(dialog, QString::fromLatin1(c.box));
                ASSERT_TRUE(name && box);
                ASSERT_TRUE(QTest::qWaitFor([&] { return name->isVisible(); }));
                test::Click(name);
                ConvertAndCommit(QApplication::focusWidget(), u"きむら"_s, u"木村"_s);
                test::Click(box);
                ConvertAndCommit(QApplication::focusWidget(), c.committed, c.committed);
                test::Click(Find<QPushButton>(dialog, u"Command2"_s));  // OK
                QCoreApplication::processEvents();
                EXPECT_EQ(app.workplace()
                              .Scalar(u"SELECT "_s + QString::fromUtf8(c.column) +
                                      u" FROM 予約表 WHERE ご予約名 = '木村' ORDER BY ID DESC LIMIT 1"_s)
                              .toString(),
                          c.stored);
            });
        EXPECT_TRUE(entered);
    });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReservationTypingAppTest,
    ::testing::Values(
        ReservationBoxCase{"PartyMax", "Text3", "最大人数", test::FullWidth(u"8"_s), u"8"_s},
        ReservationBoxCase{"PartyMin", "Text4", "最低人数", test::FullWidth(u"12"_s), u"12"_s},
        ReservationBoxCase{"TelWithMinusSigns", "Text8", "TEL",
                           test::FullWidth(u"03"_s) + u"−"_s + test::FullWidth(u"1234"_s) + u"−"_s +
                               test::FullWidth(u"5678"_s),
                           u"03-1234-5678"_s},
        ReservationBoxCase{"MobileWithLongVowelMarks", "Text9", "携帯",
                           test::FullWidth(u"090"_s) + u"ー"_s + test::FullWidth(u"1111"_s) + u"ー"_s +
                               test::FullWidth(u"2222"_s),
                           u"090-1111-2222"_s},
        ReservationBoxCase{"StartTimeInKanji", "Text15", "開始時刻",
                           test::FullWidth(u"18"_s) + u"時"_s + test::FullWidth(u"30"_s) + u"分"_s, u"18:30"_s},
        // A text box keeps what was typed.
        ReservationBoxCase{"ContentAsTyped", "Text5", "内容", u"宴会２階"_s, u"宴会２階"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ Enter on a focused button

enum class Outcome { Adds, ToldNoEmployee, MovesOnAsTab };

struct ButtonEnterCase {
    const char* name;
    const char* form;  // a daily schedule's layout; empty: the per-employee one at 800 px
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Outcome outcome;
};

void PrintTo(const ButtonEnterCase& c, std::ostream* os) { *os << c.name; }

class ButtonEnterAppTest : public ::testing::TestWithParam<ButtonEnterCase> {};

// Enter in the date box moves the focus to シフトの追加 (so that the next
// Enter adds); that Enter runs it, as Space does. The layouts where Enter
// acts as Tab keep moving on with it.
TEST_P(ButtonEnterAppTest, EnterInTheDateThenOnTheAddButton)
{
    const ButtonEnterCase& c = GetParam();
    test::AppDriver app;
    test::ChooseBaseHourEight(app);
    app.ClearMessages();
    const int before = app.workplace().Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt();
    const auto press = [&](QWidget* s, const QString& dateBox) {
        auto* date = Find<QDateEdit>(s, dateBox);
        auto* add = Find<QPushButton>(s, u"Command8"_s);
        ASSERT_TRUE(date && add);
        test::Click(date->findChild<QLineEdit*>());
        QTest::keyClick(date, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return add->hasFocus(); }));
        QSignalSpy clicked(add, &QPushButton::clicked);
        QTest::keyClick(add, c.key, c.modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicked.count(), c.outcome == Outcome::MovesOnAsTab ? 0 : 1);
        // Counted while the screen is open: closing it sweeps rows left without times.
        const int after = app.workplace().Scalar(u"SELECT COUNT(*) FROM シフト表"_s).toInt();
        EXPECT_EQ(after, c.outcome == Outcome::Adds ? before + 1 : before);
        if (c.outcome == Outcome::MovesOnAsTab) {
            EXPECT_FALSE(add->hasFocus());
        }
    };
    if (std::string(c.form).empty()) {
        test::OpenEmployeeSchedule(app, 800, [&](EmployeeScheduleScreen* s) {
            EXPECT_EQ(s->objectName(), u"frmShiftC2x"_s);
            press(s, u"DTPicker2"_s);
        });
    } else {
        const bool opened = app.WhenModal(
            [&] { app.window().Open(QString::fromLatin1(c.form), DayScheduleRequest{}, &app.window()); },
            [&](QWidget* s) { press(s, u"DTPicker1"_s); });
        ASSERT_TRUE(opened);
    }
    EXPECT_EQ(app.MessageTexts(), c.outcome == Outcome::ToldNoEmployee
                                      ? QStringList{u"従業員氏名が選択されていません。"_s}
                                      : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonEnterAppTest,
    ::testing::Values(
        ButtonEnterCase{"DailyReturn", "frmShiftB1x", Qt::Key_Return, Qt::NoModifier, Outcome::Adds},
        ButtonEnterCase{"DailyKeypadEnter", "frmShiftB1x", Qt::Key_Enter, Qt::KeypadModifier, Outcome::Adds},
        ButtonEnterCase{"DailyWideReturn", "frmShiftB3x", Qt::Key_Return, Qt::NoModifier, Outcome::Adds},
        ButtonEnterCase{"PerEmployeeReturn", "", Qt::Key_Return, Qt::NoModifier, Outcome::ToldNoEmployee},
        ButtonEnterCase{"EnterAsTabLayoutMovesOn", "frmShiftB2z", Qt::Key_Return, Qt::NoModifier,
                        Outcome::MovesOnAsTab}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
