// A shift screen whose floating name picker holds the focus, or lies under
// the pointer, is destroyed as a whole: the picker's last events arrive
// while the screen's other children are already gone, and nothing of the
// screen may be reached through them.

#include "chart/layout_profile.h"
#include "shift_screen_support.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/shift_rows_model.h"
#include "shifts/shift_screen_base.h"
#include "shifts/weekday_template_screen.h"
#include "data/stored_date.h"
#include "support/fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Focus and Pointer on a shown screen; Unshown is a screen driven before its
// first paint (as a screen is between its building and its showing) whose
// window is the active one, so its picker takes the focus.
enum class Hold { Focus, Pointer, FocusAndPointer, Unshown };

struct TeardownCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(QSqlDatabase)> open;
    Hold hold;
};
void PrintTo(const TeardownCase& c, std::ostream* os)
{
    static const char* const kHolds[] = {"/focus", "/pointer", "/both", "/unshown"};
    *os << c.name << kHolds[static_cast<int>(c.hold)];
}

std::unique_ptr<QWidget> OpenDaily(QSqlDatabase db)
{
    ShiftScreenSettings s;
    s.baseHour = 8;
    auto screen = std::make_unique<DailyShiftSchedule>(db, s, EditRights::Full(), nullptr, QDate(2024, 5, 10));
    screen->ActivateScreen();
    return screen;
}

std::unique_ptr<QWidget> OpenWeekdayTemplates(QSqlDatabase db)
{
    ShiftScreenSettings s;
    s.baseHour = 5;
    auto screen = std::make_unique<WeekdayTemplateScreen>(db, *ProfileFor(u"frmShiftD1z"_s), s,
                                                          EditRights::Full(), WeekdayKeyDate(3));
    screen->ActivateScreen();
    return screen;
}

class ScreenTeardownTest : public ::testing::TestWithParam<TeardownCase> {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0), (2, '佐藤　花子', 0)"_s);
    }

    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

TEST_P(ScreenTeardownTest, DestroyedWithItsNamePickerHeld)
{
    const TeardownCase& c = GetParam();
    std::unique_ptr<QWidget> screen = c.open(wp.db());
    if (c.hold != Hold::Unshown) {
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    } else {
        QApplication::setActiveWindow(screen.get());
    }

    // シフトの追加: the new row's name picker comes up with the focus.
    auto* add = screen->findChild<QPushButton*>(u"Command8"_s);
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    auto* names = screen->findChild<QComboBox*>(u"dbcName"_s);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->isVisible(), c.hold != Hold::Unshown);

    if (c.hold != Hold::Pointer) {
        names->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return names->hasFocus(); }));
    }
    if (c.hold == Hold::Pointer || c.hold == Hold::FocusAndPointer) {
        // Moved onto the picker: the pointer's widget gets its Leave when it
        // goes, as every widget under the pointer does.
        QTest::mouseMove(names, names->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return names->underMouse(); }));
    }
    // Typed into the picker: its text is still unsettled when the screen goes.
    QTest::keyClicks(names, u"sato"_s);

    screen.reset();  // the crash came here
    QCoreApplication::processEvents();
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreenWithPickers, ScreenTeardownTest,
    ::testing::Values(TeardownCase{"daily", OpenDaily, Hold::Focus},
                      TeardownCase{"daily", OpenDaily, Hold::Pointer},
                      TeardownCase{"daily", OpenDaily, Hold::FocusAndPointer},
                      TeardownCase{"weekdayTemplates", OpenWeekdayTemplates, Hold::Focus},
                      TeardownCase{"weekdayTemplates", OpenWeekdayTemplates, Hold::Pointer},
                      TeardownCase{"daily", OpenDaily, Hold::Unshown},
                      TeardownCase{"weekdayTemplates", OpenWeekdayTemplates, Hold::FocusAndPointer},
                      TeardownCase{"weekdayTemplates", OpenWeekdayTemplates, Hold::Unshown}));

// A grid cell's editor open with a typed time when the screen is destroyed:
// the editor hands its text in as the screen's windows go, and the screen
// whose parts are gone takes nothing from it (nor is the row written).
class CellEditorTeardownTest : public ::testing::TestWithParam<TeardownCase> {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0)"_s);
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               u"(1, '2024-05-10', 0, 1, '山田', '09:00', '17:00'), (2, '"_s +
               ToStoredDate(WeekdayKeyDate(3)) + u"', 0, 1, '山田', '09:00', '17:00')"_s);
    }

    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

TEST_P(CellEditorTeardownTest, DestroyedWithATimeCellEditorOpen)
{
    std::unique_ptr<QWidget> screen = GetParam().open(wp.db());
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    auto* base = dynamic_cast<ShiftScreenBase*>(screen.get());
    ASSERT_NE(base, nullptr);
    ASSERT_GE(base->model()->rowCount(), 1);
    const int column = base->model()->ColumnOf(ShiftField::Start);
    ASSERT_GE(column, 0);
    const QModelIndex cell = base->model()->index(0, column);
    base->grid()->setCurrentIndex(cell);
    base->grid()->setFocus(Qt::MouseFocusReason);
    base->grid()->edit(cell);
    // The cell's editor has the focus: a child of the grid other than its viewport.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* f = QApplication::focusWidget();
        return f && f != base->grid() && f != base->grid()->viewport() && base->grid()->isAncestorOf(f);
    }));
    QTest::keyClicks(QApplication::focusWidget(), u"1030"_s);

    screen.reset();  // the crash came here
    QCoreApplication::processEvents();
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 出勤時刻 = '09:00'"_s).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(EveryShiftGrid, CellEditorTeardownTest,
                         ::testing::Values(TeardownCase{"daily", OpenDaily, Hold::Focus},
                                           TeardownCase{"weekdayTemplates", OpenWeekdayTemplates, Hold::Focus}));

}  // namespace
}  // namespace divez
