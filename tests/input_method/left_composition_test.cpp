// A composition left open, typed with the real input method: the user types
// a reading or digits with Mozc on and, without Enter, clicks the next box,
// another cell or closes the screen. Qt commits the composition into its own
// box as the focus leaves, and ibus then hands the same text in once more to
// whatever has the focus by then; a grid's editor is already closed when
// that second commit arrives. What is kept is what the user typed, in the
// box it was typed into, and nothing else: the clicked box keeps its text, a
// time cell keeps its time or takes the typed one. The control confirms the
// composition with Enter first and is stored as typed.
#include "app/app_driver.h"
#include "input_method/real_desktop.h"
#include "input_method/real_keys.h"

#include "payroll/pay_slip_dialog.h"
#include "shifts/daily_shift_schedule.h"
#include "support/key_typing.h"
#include "support/loop_until.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;
namespace real = test::real;

class LeftCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const test::RealInputDesktop& desktop = test::RealInputDesktop::Instance();
        ASSERT_TRUE(desktop.Ready()) << desktop.Failure();
        trail().Clear();
    }

    static test::InputMethodTrail& trail() { return test::InputMethodTrail::Instance(); }
    static std::string Trail() { return "what the input method did:\n" + trail().Text().toStdString(); }
};

// The column of `grid`'s model headed `heading`, -1 when none.
int ColumnHeaded(const QAbstractItemView* grid, const QString& heading)
{
    const QAbstractItemModel* m = grid->model();
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == heading)
            return c;
    return -1;
}

// The cell of `grid` in column `heading` whose row shows `value` there.
QModelIndex CellShowing(const QAbstractItemView* grid, const QString& heading, const QString& value)
{
    const int column = ColumnHeaded(grid, heading);
    for (int r = 0; column >= 0 && r < grid->model()->rowCount(); ++r) {
        const QModelIndex cell = grid->model()->index(r, column);
        if (cell.data().toString() == value)
            return cell;
    }
    return {};
}

// Clicks `box`, selects its text with Ctrl+A, types `digits` with Mozc on
// (shown full-width, underlined) and, without Enter, clicks `next`; then
// waits for both commits of the composition (Qt's and ibus's).
void ComposeDigitsThenClick(QLineEdit* box, const QString& digits, QLineEdit* next)
{
    test::InputMethodTrail& trail = test::InputMethodTrail::Instance();
    const QString composed = test::FullWidth(digits);
    trail.Note(u"click %1, Ctrl+A, %2"_s.arg(test::TrailName(box), digits));
    ASSERT_TRUE(real::Click(box));
    ASSERT_TRUE(real::Key("a", Qt::ControlModifier));
    ASSERT_TRUE(real::Type(digits));
    ASSERT_EQ(trail.LastPreedit(), composed) << trail.Text().toStdString();
    trail.Note(u"click "_s + test::TrailName(next));
    ASSERT_TRUE(real::Click(next));
    real::AwaitLateCommit(composed, 2);
}

// Answers questions with Yes where they have it (the ledger's update asks).
void AnswerYes(test::AppDriver& app)
{
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
}

// The ledger, 佐藤　花子: a reading composed at the end of フリガナ, then a click
// on 愛称 (typed into nothing), then 更新.
void ComposeFuriganaThenClickNickname(test::AppDriver& app, bool enterFirst)
{
    test::InputMethodTrail& trail = test::InputMethodTrail::Instance();
    const bool opened = app.WhenModal([&] { app.window().Open(u"frmTekiyo"_s, {}, &app.window()); },
                                      [&](QWidget* ledger) {
        auto* names = test::Find<QTableView>(ledger, u"DataGrid2"_s);
        auto* furigana = test::Find<QLineEdit>(ledger, u"Text17"_s);
        auto* nickname = test::Find<QLineEdit>(ledger, u"Text24"_s);
        ASSERT_TRUE(names && furigana && nickname);
        // The first click of a program just started can reach the ledger
        // before the window manager has finished placing it: the row is
        // clicked again until it is the one shown (the case is about the
        // composition, not the choice of row).
        for (int tries = 0; tries < 3 && furigana->text() != u"サトウ　ハナコ"_s; ++tries)
            ASSERT_TRUE(real::ClickCell(names, CellShowing(names, u"氏名"_s, u"佐藤　花子"_s)));
        // Where the window manager still holds the clicks back, the row is
        // chosen as the arrow keys would: the case is the composition's.
        if (furigana->text() != u"サトウ　ハナコ"_s) {
            names->setCurrentIndex(CellShowing(names, u"氏名"_s, u"佐藤　花子"_s));
            test::TurnLoopUntil([&] { return furigana->text() == u"サトウ　ハナコ"_s; }, 1000);
        }
        ASSERT_EQ(furigana->text(), u"サトウ　ハナコ"_s);
        const QString nicknameBefore = nickname->text();
        trail.Note(u"click フリガナ, End, kana"_s);
        ASSERT_TRUE(real::Click(furigana));
        ASSERT_TRUE(real::Key("End"));
        ASSERT_TRUE(real::Type(u"kana"_s));
        ASSERT_EQ(trail.LastPreedit(), u"かな"_s) << trail.Text().toStdString();
        if (enterFirst) {
            trail.Note(u"Return"_s);
            ASSERT_TRUE(real::Key("Return"));
        }
        trail.Note(u"click 愛称"_s);
        ASSERT_TRUE(real::Click(nickname));
        if (!enterFirst)
            real::AwaitLateCommit(u"かな"_s, 2);
        EXPECT_EQ(nickname->text(), nicknameBefore) << trail.Text().toStdString();
        trail.Note(u"click 更新"_s);
        ASSERT_TRUE(real::Click(test::Find<QPushButton>(ledger, u"cmdUpdate"_s)));
    });
    ASSERT_TRUE(opened);
}

TEST_F(LeftCompositionTest, LedgerReadingConfirmedWithEnterIsStoredAsTyped)
{
    test::AppDriver app;
    AnswerYes(app);
    const QString nickname = app.workplace().Scalar(u"SELECT 愛称 FROM 従業員情報 WHERE 氏名ID = 2"_s).toString();
    ComposeFuriganaThenClickNickname(app, true);
    EXPECT_EQ(app.workplace().Scalar(u"SELECT フリガナ FROM 従業員情報 WHERE 氏名ID = 2"_s).toString(),
              u"サトウ　ハナコかな"_s)
        << Trail();
    EXPECT_EQ(app.workplace().Scalar(u"SELECT 愛称 FROM 従業員情報 WHERE 氏名ID = 2"_s).toString(), nickname)
        << Trail();
}

TEST_F(LeftCompositionTest, LedgerReadingLeftByAClickStaysInItsOwnBox)
{
    test::AppDriver app;
    AnswerYes(app);
    const QString nickname = app.workplace().Scalar(u"SELECT 愛称 FROM 従業員情報 WHERE 氏名ID = 2"_s).toString();
    ComposeFuriganaThenClickNickname(app, false);
    const QString furigana = app.workplace().Scalar(u"SELECT フリガナ FROM 従業員情報 WHERE 氏名ID = 2"_s).toString();
    EXPECT_TRUE(furigana == u"サトウ　ハナコかな"_s || furigana == u"サトウ　ハナコ"_s) << furigana.toStdString();
    EXPECT_EQ(app.workplace().Scalar(u"SELECT 愛称 FROM 従業員情報 WHERE 氏名ID = 2"_s).toString(), nickname)
        << Trail();
}

// The attendance book: 鈴木　一郎 chosen, `10` composed in 出勤時刻's hour, a
// click on its minute box without typing.
TEST_F(LeftCompositionTest, AttendanceHourLeftByAClickStaysOutOfTheMinute)
{
    test::AppDriver app;
    const bool opened = app.WhenModal([&] { app.window().Open(u"frmInput"_s, {}, &app.window()); },
                                      [&](QWidget* book) {
        auto* name = test::Find<QComboBox>(book, u"dbcName"_s);
        auto* hour = test::Find<QLineEdit>(book, u"Text1"_s);
        auto* minute = test::Find<QLineEdit>(book, u"Text13"_s);
        ASSERT_TRUE(name && hour && minute);
        test::TypeInto(name, u"鈴木　一郎"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString minuteBefore = minute->text();
        ComposeDigitsThenClick(hour, u"10"_s, minute);
        EXPECT_TRUE(hour->text() == u"10"_s || hour->text() == u"１０"_s) << hour->text().toStdString();
        EXPECT_EQ(minute->text(), minuteBefore) << Trail();
    });
    ASSERT_TRUE(opened);
}

// The pay slip of 鈴木　一郎: 1500 composed in 従業員販売, a click on 特別手当.
TEST_F(LeftCompositionTest, SlipAmountLeftByAClickStaysOutOfTheNextAmount)
{
    test::AppDriver app;
    AnswerYes(app);
    QAction* entry = app.window().Command(u"mnuPrintB"_s);
    ASSERT_NE(entry, nullptr);
    const bool opened = app.WhenModal([&] { entry->trigger(); }, [&](QWidget* modal) {
        auto* slip = qobject_cast<EmployeePaySlipDialog*>(modal);
        ASSERT_NE(slip, nullptr);
        test::TypeInto(test::Find<QComboBox>(modal, u"dbcName"_s), u"鈴木　一郎"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(slip->EmployeeId(), 3);
        auto* purchases = test::Find<QLineEdit>(modal, u"Text9"_s);
        auto* special = test::Find<QLineEdit>(modal, u"Text33"_s);
        ASSERT_TRUE(purchases && special);
        const QString specialBefore = special->text();
        ComposeDigitsThenClick(purchases, u"1500"_s, special);
        EXPECT_EQ(purchases->text(), u"1500"_s) << Trail();
        EXPECT_EQ(special->text(), specialBefore) << Trail();
    });
    ASSERT_TRUE(opened);
}

// Two rows today with their people: 渡辺　翔 from 07:00, 田中　健太 from 11:00.
constexpr qint64 kEarlyRow = 990201;
constexpr qint64 kLateRow = 990202;

void AddTwoNamedRowsToday(const test::TempWorkplace& file)
{
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    file.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
             u"(%1, '%3', 0, 7, '渡辺　翔', '07:00', '15:00', 60), "
             u"(%2, '%3', 0, 5, '田中　健太', '11:00', '19:00', 60)"_s.arg(kEarlyRow)
                 .arg(kLateRow)
                 .arg(day));
}

QString StoredShift(const test::TempWorkplace& file, qint64 id)
{
    return file
        .Scalar(u"SELECT 氏名ID || '|' || COALESCE(氏名, '') || '|' || COALESCE(出勤時刻, '') || '|' || "
                u"COALESCE(退勤時刻, '') FROM シフト表 WHERE ID = %1"_s.arg(id))
        .toString();
}

// The daily schedule opened with Ctrl+A from the main window, handed to
// `drive` once the window manager has shown it.
void OpenScheduleOnDesktop(test::AppDriver& app, const std::function<void(DailyShiftSchedule*)>& drive)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const bool opened =
        app.WhenModal([&] { QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier); }, [&](QWidget* modal) {
            auto* s = qobject_cast<DailyShiftSchedule*>(modal);
            ASSERT_NE(s, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
            // It takes the main window's size a moment after it shows (the
            // window manager may keep it a little smaller): cells are
            // clicked once it has stopped growing.
            test::TurnLoopUntil([&] { return s->size() == app.window().size(); }, 1500);
            ASSERT_TRUE(real::Settle());
            drive(s);
        });
    ASSERT_TRUE(opened);
}

QModelIndex ShiftCell(DailyShiftSchedule* s, qint64 id, ShiftField field)
{
    return s->model()->index(s->model()->RowOfId(id), s->model()->ColumnOf(field));
}

// The daily schedule: `1000` composed in 渡辺's 出勤時刻, a click on 田中's
// 退勤時刻: the row starts at 07:00 still, or at the typed 10:00.
TEST_F(LeftCompositionTest, ScheduleTimeLeftByAClickIsNeverAnotherTime)
{
    test::AppDriver app;
    AddTwoNamedRowsToday(app.workplace());
    const QString lateBefore = StoredShift(app.workplace(), kLateRow);
    OpenScheduleOnDesktop(app, [&](DailyShiftSchedule* s) {
        ASSERT_GE(s->model()->RowOfId(kEarlyRow), 0);
        trail().Note(u"click 渡辺's 出勤時刻, 1000"_s);
        ASSERT_TRUE(real::ClickCell(s->grid(), ShiftCell(s, kEarlyRow, ShiftField::Start)));
        ASSERT_TRUE(real::Type(u"1000"_s));
        ASSERT_EQ(trail().LastPreedit(), u"１０００"_s) << Trail();
        trail().Note(u"click 田中's 退勤時刻"_s);
        ASSERT_TRUE(real::ClickCell(s->grid(), ShiftCell(s, kLateRow, ShiftField::End)));
        // The editor closes on the click; ibus commits the text afterwards.
        real::AwaitLateCommit(u"１０００"_s, 1);
    });
    const QString early = StoredShift(app.workplace(), kEarlyRow);
    EXPECT_TRUE(early == u"7|渡辺　翔|07:00|15:00"_s || early == u"7|渡辺　翔|10:00|15:00"_s)
        << early.toStdString() << "\n"
        << Trail();
    EXPECT_EQ(StoredShift(app.workplace(), kLateRow), lateBefore) << Trail();
}

// The daily schedule's floating name picker: 渡辺's name cell clicked,
// Ctrl+A, a reading composed, then Alt+F4 closes the screen. The row keeps
// its person, and the main window takes nothing.
TEST_F(LeftCompositionTest, NamePickerLeftByAltF4KeepsTheRowsPerson)
{
    test::AppDriver app;
    AddTwoNamedRowsToday(app.workplace());
    const QString before = StoredShift(app.workplace(), kEarlyRow);
    OpenScheduleOnDesktop(app, [&](DailyShiftSchedule* s) {
        auto* picker = test::Find<QComboBox>(s, u"dbcName"_s);
        ASSERT_NE(picker, nullptr);
        trail().Note(u"click 渡辺's 氏名, Ctrl+A, tanaka"_s);
        ASSERT_TRUE(real::ClickCell(s->grid(), ShiftCell(s, kEarlyRow, ShiftField::Name)));
        ASSERT_TRUE(picker->isVisible());
        ASSERT_TRUE(real::Key("a", Qt::ControlModifier));
        ASSERT_TRUE(real::Type(u"tanaka"_s));
        ASSERT_EQ(trail().LastPreedit(), u"たなか"_s) << Trail();
        trail().Note(u"Alt+F4"_s);
        ASSERT_TRUE(real::Key("F4", Qt::AltModifier));
        // The screen closes, or stays and says why.
        const bool closed = test::TurnLoopUntil([&] { return !s->isVisible(); }, 2000);
        for (const QString& told : app.MessageTexts())
            trail().Note(u"told: "_s + told);
        EXPECT_TRUE(closed || !app.MessageTexts().isEmpty()) << "Alt+F4 did not close the screen, without a word\n"
                                                             << Trail();
        real::AwaitLateCommit(u"たなか"_s, 1, 1000);
        if (qEnvironmentVariableIsSet("DIVEZ_SHOW_REACH"))
            std::cout << Trail() << "\n";
    });
    // The reading was the user's: a row that lost its person for it has
    // said so, naming it.
    const QString after = StoredShift(app.workplace(), kEarlyRow);
    const QStringList told = app.MessageTexts().filter(u"たなか"_s);
    EXPECT_TRUE(after == before || (after == u"0||07:00|15:00"_s && !told.isEmpty()))
        << after.toStdString() << "\nmessages:\n"
        << app.MessageTexts().join(u'\n').toStdString() << "\n"
        << Trail();
    // Nothing of the reading reached the main window.
    for (QLineEdit* box : app.window().findChildren<QLineEdit*>())
        EXPECT_FALSE(box->text().contains(u"たなか"_s)) << test::TrailName(box).toStdString();
}

}  // namespace
}  // namespace divez
