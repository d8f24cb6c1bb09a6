// A composition left open belongs to the box it was composed in, in the
// fully linked program, replayed in the order a real input method hands it
// in (Qt commits it as the focus moves, after a grid has closed the cell's
// editor; the input method then commits it once more to whatever has the
// focus): whatever ends it, it is typed and judged in its own box, for the
// row that box was opened for, and its repeat lands nowhere. The shift
// screens' name pickers, their time cells, the holiday requests' name box;
// and a name of nobody left in a picker by closing its screen is refused
// with its message and the row keeps its person.
#include "app/app_driver.h"
#include "app/daily_schedule_opening.h"
#include "app/employee_schedule_driving.h"
#include "app/shift_cell_click.h"
#include "support/key_typing.h"

#include "chart/shift_chart.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/day_shift_editor.h"
#include "shifts/employee_schedule_screen.h"
#include "shifts/holiday_request_editor.h"
#include "shifts/weekday_template_screen.h"
#include "ui/screen_requests.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct OpenRow {
    qint64 id = 0;
    int employeeId = -1;
    QString name;
    QString start;
};

OpenRow ShiftRowOf(const test::TempWorkplace& file, qint64 id)
{
    const QString where = u" FROM シフト表 WHERE ID = "_s + QString::number(id);
    return {id, file.Scalar(u"SELECT 氏名ID"_s + where).toInt(), file.Scalar(u"SELECT COALESCE(氏名, '')"_s + where).toString(),
            file.Scalar(u"SELECT COALESCE(出勤時刻, '')"_s + where).toString()};
}

// Two rows of the screen with a person other than 田中 each.
std::pair<int, int> TwoNamedRows(ShiftScreenBase* s)
{
    QList<int> rows;
    for (int r = 0; r < s->model()->rowCount() && rows.size() < 2; ++r) {
        const ShiftRow& row = s->model()->Row(r);
        if (row.employeeId != 0 && !row.name.value_or(QString()).startsWith(u"田中"_s))
            rows << r;
    }
    return rows.size() == 2 ? std::pair{rows[0], rows[1]} : std::pair{-1, -1};
}

// A click on the chart at the height of `row`'s bar, where the focus does
// not follow.
void ClickBarOf(ShiftScreenBase* s, int row)
{
    const QRect cell = s->grid()->visualRect(s->model()->index(row, s->model()->ColumnOf(ShiftField::Name)));
    QPoint onBar = s->chart()->mapFrom(s, s->grid()->viewport()->mapTo(s, cell.center()));
    onBar.setX(s->chart()->width() / 2);
    QTest::mouseClick(s->chart(), Qt::LeftButton, {}, onBar);
    QCoreApplication::processEvents();
}

// The row's name picker brought by a click on its name cell, its name
// selected (Ctrl+A) and `reading` left composing over it.
QComboBox* ComposeNameOver(ShiftScreenBase* s, int row, const QString& reading)
{
    test::ClickShiftCell(s, row, ShiftField::Name);
    auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
    if (!names || !names->isVisible() || !names->hasFocus())
        return nullptr;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    test::ComposeLeftOpen(QApplication::focusWidget(), reading);
    return names;
}

// The cell's own editor opened on `field` of `row`, its text selected, and
// `reading` left composing there.
bool ComposeInCell(ShiftScreenBase* s, int row, ShiftField field, const QString& reading)
{
    const QModelIndex cell = s->model()->index(row, s->model()->ColumnOf(field));
    s->grid()->setFocus(Qt::MouseFocusReason);
    s->grid()->setCurrentIndex(cell);
    s->grid()->edit(cell);
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor || !s->grid()->isAncestorOf(editor))
        return false;
    editor->selectAll();
    test::ComposeLeftOpen(editor, reading);
    return true;
}

// The wide layout, or one that shows the Close button.
void OpenWeekdayTemplates(test::AppDriver& app, const std::function<void(ShiftScreenBase*)>& drive,
                          bool withCloseButton = false)
{
    const QString form = withCloseButton ? u"frmShiftD2z"_s : u"frmShiftD3x"_s;
    const bool opened = app.WhenModal(
        [&] { app.window().Open(form, WeekdayTemplateRequest{3}, &app.window()); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<WeekdayTemplateScreen*>(modal);
            ASSERT_NE(s, nullptr);
            drive(s);
        });
    ASSERT_TRUE(opened);
}

int TanakaId(const test::TempWorkplace& file)
{
    return file.Scalar(u"SELECT 氏名ID FROM 従業員情報 WHERE 氏名 = '田中　健太'"_s).toInt();
}

// ------------------------------------------------------------------ name pickers

enum class LeftBy { AnotherRowsName, AnotherRowsBar, Closing };

const char* LeftByName(LeftBy by)
{
    switch (by) {
    case LeftBy::AnotherRowsName: return "AnotherRowsName";
    case LeftBy::AnotherRowsBar: return "AnotherRowsBar";
    case LeftBy::Closing: return "Closing";
    }
    return "";
}

class DailyOpenCompositionTest : public ::testing::TestWithParam<LeftBy> {};

// 田中 composed over one row's name and not confirmed, then another row's
// name or bar clicked, or the screen closed: the row typed into is
// 田中's, the other row keeps its person.
TEST_P(DailyOpenCompositionTest, TheComposedNameGoesOnTheRowTypedIntoOnly)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const int tanaka = TanakaId(file);
    ASSERT_GT(tanaka, 0);
    OpenRow typedBefore, otherBefore;
    test::OpenDailySchedule(app, u"frmShiftB3x"_s, [&](ShiftScreenBase* s) {
        const auto [typed, other] = TwoNamedRows(s);
        ASSERT_GE(typed, 0) << "two named rows are needed";
        typedBefore = ShiftRowOf(file, s->model()->Row(typed).id);
        otherBefore = ShiftRowOf(file, s->model()->Row(other).id);
        ASSERT_NE(ComposeNameOver(s, typed, u"田中"_s), nullptr);
        switch (GetParam()) {
        case LeftBy::AnotherRowsName: test::ClickShiftCell(s, other, ShiftField::Name); break;
        case LeftBy::AnotherRowsBar: ClickBarOf(s, other); break;
        case LeftBy::Closing: s->close(); break;
        }
        QTest::qWait(20);
        EXPECT_EQ(ShiftRowOf(file, otherBefore.id).employeeId, otherBefore.employeeId);
        if (s->isVisible())
            s->close();
    });
    EXPECT_EQ(ShiftRowOf(file, typedBefore.id).employeeId, tanaka);
    EXPECT_EQ(ShiftRowOf(file, typedBefore.id).name, u"田中　健太"_s);
    EXPECT_EQ(ShiftRowOf(file, otherBefore.id).employeeId, otherBefore.employeeId);
    EXPECT_EQ(ShiftRowOf(file, otherBefore.id).name, otherBefore.name);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, DailyOpenCompositionTest,
                         ::testing::Values(LeftBy::AnotherRowsName, LeftBy::AnotherRowsBar, LeftBy::Closing),
                         [](const auto& info) { return std::string(LeftByName(info.param)); });

// The calendar's day editor: 渡辺 composed over row 1's name, then a click
// on row 2's bar.
TEST(DayEditorOpenCompositionTest, TheComposedNameGoesOnTheRowTypedIntoOnly)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const int watanabe = file.Scalar(u"SELECT 氏名ID FROM 従業員情報 WHERE 氏名 LIKE '渡辺%'"_s).toInt();
    ASSERT_GT(watanabe, 0);
    OpenRow typedBefore, otherBefore;
    const bool opened = app.WhenModal(
        [&] { app.window().Open(u"frmCalenSplashX"_s, DayEditorRequest{QDate::currentDate()}, &app.window()); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<DayShiftEditor*>(modal);
            ASSERT_NE(s, nullptr);
            int typed = -1, other = -1;
            for (int r = 0; r < s->model()->rowCount(); ++r) {
                const ShiftRow& row = s->model()->Row(r);
                if (row.employeeId == 0 || row.employeeId == watanabe)
                    continue;
                (typed < 0 ? typed : other) = r;
                if (other >= 0)
                    break;
            }
            if (other < 0)
                GTEST_SKIP() << "today has fewer than two named rows without 渡辺";
            typedBefore = ShiftRowOf(file, s->model()->Row(typed).id);
            otherBefore = ShiftRowOf(file, s->model()->Row(other).id);
            test::Click(test::Find<QPushButton>(s, u"cmdMasterCancel"_s));  // 編集
            ASSERT_NE(ComposeNameOver(s, typed, u"渡辺"_s), nullptr);
            ClickBarOf(s, other);
            QTest::qWait(20);
        });
    ASSERT_TRUE(opened);
    if (typedBefore.id == 0)
        return;
    EXPECT_EQ(ShiftRowOf(file, typedBefore.id).employeeId, watanabe);
    EXPECT_EQ(ShiftRowOf(file, otherBefore.id).employeeId, otherBefore.employeeId);
    EXPECT_EQ(ShiftRowOf(file, otherBefore.id).name, otherBefore.name);
}

// ------------------------------------------------------------------ time cells

enum class TimeScreen { Daily, Weekday };

class OpenCompositionTimeCellTest : public ::testing::TestWithParam<TimeScreen> {};

// １０００ composed in a start cell and not confirmed, then a click on
// another row's end cell: 10:00 is stored, never 00:00.
TEST_P(OpenCompositionTimeCellTest, TheComposedTimeIsStoredNotMidnight)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    qint64 id = 0;
    const auto drive = [&](ShiftScreenBase* s) {
        const auto [typed, other] = TwoNamedRows(s);
        ASSERT_GE(typed, 0);
        id = s->model()->Row(typed).id;
        ASSERT_NE(ShiftRowOf(file, id).start, u"10:00"_s);
        ASSERT_TRUE(ComposeInCell(s, typed, ShiftField::Start, u"１０００"_s));
        test::ClickShiftCell(s, other, ShiftField::End);
        QTest::qWait(20);
        EXPECT_EQ(ShiftRowOf(file, id).start, u"10:00"_s);
    };
    if (GetParam() == TimeScreen::Daily)
        test::OpenDailySchedule(app, u"frmShiftB3x"_s, drive);
    else
        OpenWeekdayTemplates(app, drive);
    EXPECT_EQ(ShiftRowOf(file, id).start, u"10:00"_s);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, OpenCompositionTimeCellTest,
                         ::testing::Values(TimeScreen::Daily, TimeScreen::Weekday),
                         [](const auto& info) { return info.param == TimeScreen::Daily ? "Daily" : "Weekday"; });

// The per-employee schedule, narrow 0-24: １０００ composed in a start cell,
// then a click on another row's bar, where the focus does not follow.
TEST(EmployeeScheduleOpenCompositionTest, TheComposedTimeIsStoredNotMidnight)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    qint64 id = 0;
    test::OpenEmployeeSchedule(app, 800, [&](EmployeeScheduleScreen* s) {
        test::ShowThisMonthOf(s, u"鈴木"_s);
        ASSERT_GE(s->model()->rowCount(), 2);
        id = s->model()->Row(0).id;
        ASSERT_NE(ShiftRowOf(file, id).start, u"10:00"_s);
        ASSERT_TRUE(ComposeInCell(s, 0, ShiftField::Start, u"１０００"_s));
        ClickBarOf(s, 1);
        QTest::qWait(20);
        EXPECT_NE(ShiftRowOf(file, id).start, u"00:00"_s);
    });
    EXPECT_EQ(ShiftRowOf(file, id).start, u"10:00"_s);
}

// ------------------------------------------------------------------ closing a screen over a picker

enum class CloseBy { Escape, CloseButton, WindowClose };

struct CloseCase {
    TimeScreen screen;
    CloseBy by;
};

std::string CloseCaseName(const CloseCase& c)
{
    const char* by = c.by == CloseBy::Escape ? "Escape" : c.by == CloseBy::CloseButton ? "CloseButton" : "WindowClose";
    return std::string(c.screen == TimeScreen::Daily ? "Daily_" : "Weekday_") + by;
}
void PrintTo(const CloseCase& c, std::ostream* os) { *os << CloseCaseName(c); }

class PickerClosingTest : public ::testing::TestWithParam<CloseCase> {};

// A name of nobody typed into a row's picker, then the screen closed: the
// refusal is said, naming the name, and the row keeps its person.
TEST_P(PickerClosingTest, ANameOfNobodyIsRefusedAndTheRowKeepsItsPerson)
{
    const CloseCase c = GetParam();
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    OpenRow before;
    const auto drive = [&](ShiftScreenBase* s) {
        const auto [typed, other] = TwoNamedRows(s);
        ASSERT_GE(typed, 0);
        before = ShiftRowOf(file, s->model()->Row(typed).id);
        test::ClickShiftCell(s, typed, ShiftField::Name);
        auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
        ASSERT_TRUE(names && names->hasFocus());
        QTest::keyClick(names, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(names, u"zzq"_s);
        switch (c.by) {
        case CloseBy::Escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
        case CloseBy::CloseButton: {
            auto* close = test::Find<QPushButton>(s, u"cmdClose"_s);
            ASSERT_TRUE(close && close->isVisible());
            test::Click(close);
            break;
        }
        case CloseBy::WindowClose: s->close(); break;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(ShiftRowOf(file, before.id).employeeId, before.employeeId);
        // Read, the screen is closed again: nothing is left to refuse.
        if (s->isVisible())
            s->close();
    };
    if (c.screen == TimeScreen::Daily)
        test::OpenDailySchedule(app, u"frmShiftB3x"_s, drive);
    else
        OpenWeekdayTemplates(app, drive, c.by == CloseBy::CloseButton);
    EXPECT_EQ(ShiftRowOf(file, before.id).employeeId, before.employeeId);
    EXPECT_EQ(ShiftRowOf(file, before.id).name, before.name);
    const QStringList told = app.MessageTexts().filter(u"「zzq」"_s);
    ASSERT_EQ(told.size(), 1) << app.MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(told.first().contains(u"「"_s + before.name + u"」のままです"_s)) << told.first().toStdString();
}

const CloseCase kCloseCases[] = {
    {TimeScreen::Daily, CloseBy::Escape},        {TimeScreen::Daily, CloseBy::CloseButton},
    {TimeScreen::Daily, CloseBy::WindowClose},   {TimeScreen::Weekday, CloseBy::Escape},
    {TimeScreen::Weekday, CloseBy::CloseButton}, {TimeScreen::Weekday, CloseBy::WindowClose},
};

INSTANTIATE_TEST_SUITE_P(Ways, PickerClosingTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return CloseCaseName(info.param); });

// ------------------------------------------------------------------ holiday requests

class HolidayOpenCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDate first = test::ThisMonthStart();
        app.workplace().Run(
            u"DELETE FROM 休日; INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES "
            u"(1, '%1', 2, '佐藤　花子'), (2, '%2', 3, '鈴木　一郎')"_s.arg(first.toString(u"yyyy-MM-dd"_s),
                                                                      first.addDays(1).toString(u"yyyy-MM-dd"_s)));
    }
    QString Stored(int id)
    {
        return app.workplace()
            .Scalar(u"SELECT 氏名ID || '/' || COALESCE(氏名, '') FROM 休日 WHERE ID = %1"_s.arg(id))
            .toString();
    }
    // The screen with both requests shown; `drive` gets it, its request
    // grid and its name box.
    void Drive(const std::function<void(HolidayRequestEditor*, QTableView*, QComboBox*)>& drive)
    {
        const bool opened = app.WhenModal([&] { app.window().Open(u"frmShiftH"_s); }, [&](QWidget* modal) {
            auto* s = qobject_cast<HolidayRequestEditor*>(modal);
            ASSERT_NE(s, nullptr);
            test::TypeDate(test::Find<QDateEdit>(s, u"DTPicker1"_s), test::ThisMonthStart());
            test::TypeDate(test::Find<QDateEdit>(s, u"DTPicker2"_s), test::ThisMonthEnd());
            ASSERT_EQ(s->Requests().size(), 2);
            auto* grid = test::Find<QTableView>(s, u"DataGrid1"_s);
            auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
            ASSERT_TRUE(grid && names);
            drive(s, grid, names);
        });
        ASSERT_TRUE(opened);
    }
    // Request 1's name clicked, selected (Ctrl+A) and `reading` left
    // composing over it.
    static void ComposeOverFirstName(QTableView* grid, QComboBox* names, const QString& reading)
    {
        ClickRequest(grid, 0, 3);
        ASSERT_TRUE(names->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        test::ComposeLeftOpen(QApplication::focusWidget(), reading);
    }
    static void ClickRequest(QTableView* grid, int row, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
        QCoreApplication::processEvents();
    }
    test::AppDriver app;
};

// 田中 composed over request 1's name, then request 2's name clicked: request
// 1 is 田中's, request 2 keeps its person, nobody is told of a text typed
// elsewhere.
TEST_F(HolidayOpenCompositionTest, AnotherRequestClickedTakesNothing)
{
    const int tanaka = TanakaId(app.workplace());
    Drive([&](HolidayRequestEditor*, QTableView* grid, QComboBox* names) {
        ComposeOverFirstName(grid, names, u"田中"_s);
        ClickRequest(grid, 1, 3);
        QTest::qWait(20);
        EXPECT_EQ(names->currentText(), u"鈴木　一郎"_s);
        ClickRequest(grid, 0, 0);
        QTest::qWait(20);
    });
    EXPECT_EQ(Stored(1), QString::number(tanaka) + u"/田中　健太"_s);
    EXPECT_EQ(Stored(2), u"3/鈴木　一郎"_s);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

// やまもと (nobody) composed over request 1's name, then request 2's name
// clicked: refused once, for request 1, and neither request changes.
TEST_F(HolidayOpenCompositionTest, ANameOfNobodyIsRefusedForItsOwnRequestOnly)
{
    Drive([&](HolidayRequestEditor*, QTableView* grid, QComboBox* names) {
        ComposeOverFirstName(grid, names, u"やまもと"_s);
        ClickRequest(grid, 1, 3);
        QTest::qWait(20);
        ClickRequest(grid, 0, 0);
        QTest::qWait(20);
    });
    EXPECT_EQ(Stored(1), u"2/佐藤　花子"_s);
    EXPECT_EQ(Stored(2), u"3/鈴木　一郎"_s);
    const QStringList told = app.MessageTexts();
    ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.first().contains(u"「佐藤　花子」のまま"_s)) << told.first().toStdString();
}

// やまもと (nobody) composed over request 1's name, then the window closed:
// refused in that box, and the request keeps 佐藤　花子.
TEST_F(HolidayOpenCompositionTest, ANameOfNobodyLeftByClosingKeepsThePerson)
{
    Drive([&](HolidayRequestEditor* s, QTableView* grid, QComboBox* names) {
        ComposeOverFirstName(grid, names, u"やまもと"_s);
        s->close();
        QTest::qWait(20);
        EXPECT_EQ(Stored(1), u"2/佐藤　花子"_s);
        if (s->isVisible())
            s->close();
    });
    EXPECT_EQ(Stored(1), u"2/佐藤　花子"_s);
    EXPECT_EQ(Stored(2), u"3/鈴木　一郎"_s);
    const QStringList told = app.MessageTexts().filter(u"「やまもと」"_s);
    ASSERT_EQ(told.size(), 1) << app.MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(told.first().contains(u"「佐藤　花子」のまま"_s)) << told.first().toStdString();
}

// ------------------------------------------------------------------ one box, then the next

struct NextBoxCase {
    const char* name;
    std::function<void(test::AppDriver&, const std::function<void(QWidget*)>&)> open;
    const char* typed;  // the box composed in
    const char* next;   // the box clicked next, typed nothing into
    QString reading;
    QString shown;  // how the box typed into shows it, at its end
};

void PrintTo(const NextBoxCase& c, std::ostream* os) { *os << c.name; }

class NextBoxOpenCompositionTest : public ::testing::TestWithParam<NextBoxCase> {};

// A composition left open in one box and the next box clicked: the text is
// in the box typed into, and the box clicked keeps what it showed.
TEST_P(NextBoxOpenCompositionTest, TheBoxClickedTakesNothing)
{
    const NextBoxCase& c = GetParam();
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    };
    c.open(app, [&](QWidget* screen) {
        auto* typed = test::Find<QLineEdit>(screen, QString::fromLatin1(c.typed));
        auto* next = test::Find<QLineEdit>(screen, QString::fromLatin1(c.next));
        ASSERT_TRUE(typed && next);
        ASSERT_TRUE(typed->isEnabled() && !typed->isReadOnly() && next->isEnabled() && !next->isReadOnly());
        const QString nextBefore = next->text();
        test::Click(typed);
        ASSERT_TRUE(typed->hasFocus());
        typed->selectAll();
        test::ComposeLeftOpen(typed, c.reading);
        test::Click(next);
        QTest::qWait(20);
        EXPECT_TRUE(typed->text().endsWith(c.shown)) << typed->text().toStdString();
        EXPECT_EQ(next->text(), nextBefore);
    });
}

void OpenLedger(test::AppDriver& app, const std::function<void(QWidget*)>& drive)
{
    ASSERT_TRUE(app.WhenModal([&] { app.window().Open(u"frmTekiyo"_s, {}, &app.window()); }, drive));
}

void OpenPaySlip(test::AppDriver& app, const std::function<void(QWidget*)>& drive)
{
    QAction* entry = app.window().Command(u"mnuPrintB"_s);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(app.WhenModal([&] { entry->trigger(); }, [&](QWidget* modal) {
        auto* name = test::Find<QComboBox>(modal, u"dbcName"_s);
        ASSERT_NE(name, nullptr);
        test::TypeInto(name, u"鈴木"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        drive(modal);
    }));
}

void OpenAttendanceBook(test::AppDriver& app, const std::function<void(QWidget*)>& drive)
{
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(u"Command1"_s); }, drive));
}

const NextBoxCase kNextBoxCases[] = {
    {"AttendanceHourThenMinute", OpenAttendanceBook, "Text1", "Text13", u"１０"_s, u"10"_s},
    {"LedgerReadingThenNickname", OpenLedger, "Text17", "Text24", u"かな"_s, u"かな"_s},
    {"PaySlipPurchasesThenAllowance", OpenPaySlip, "Text9", "Text33", u"１５００"_s, u"1500"_s},
};

INSTANTIATE_TEST_SUITE_P(Screens, NextBoxOpenCompositionTest, ::testing::ValuesIn(kNextBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
