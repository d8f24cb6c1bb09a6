// The name echo box Text21 of the shift screens: it holds the name the
// current row had when the row became current, hides on every move to
// another row, and shows while a name is retyped in the grid's name cell or
// the name picker is emptied. It never takes the focus.

#include "chart/layout_profile.h"
#include "data/stored_date.h"
#include "shift_screen_support.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/weekday_template_screen.h"
#include "support/fixture.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kDay(2024, 5, 10);       // three shifts, the second without a name
const QDate kEmptyDay(2024, 5, 11);  // none
constexpr int kTemplateWeekday = 3;

class NameEchoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '佐藤　花子', 0), (2, '山田', 0), "
               "(3, '高橋', 0)"_s);
        for (const QString& date : {kDay.toString(Qt::ISODate), WeekdayKeyDate(kTemplateWeekday).toString(Qt::ISODate)}) {
            const int first = date == kDay.toString(Qt::ISODate) ? 1 : 11;
            const QString values = u"(%1, '%4', 0, 1, '佐藤　花子', '09:00', '17:00'),"
                                   "(%2, '%4', 0, 0, NULL, '10:00', '15:00'),"
                                   "(%3, '%4', 0, 2, '山田', '11:00', '18:00')"_s;
            wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "_s
                   + values.arg(first).arg(first + 1).arg(first + 2).arg(date));
        }
    }

    static ShiftScreenSettings Settings()
    {
        ShiftScreenSettings s;
        s.baseHour = 8;
        s.graceRounding = false;
        return s;
    }
    std::unique_ptr<ShiftScreenBase> OpenDaily(const char* form = "frmShiftB3x", const QDate& day = kDay)
    {
        auto screen = std::make_unique<DailyShiftSchedule>(wp.db(), Settings(), EditRights::Full(), nullptr, day,
                                                           ProfileFor(QString::fromLatin1(form)));
        return Shown(std::move(screen));
    }
    std::unique_ptr<ShiftScreenBase> OpenWeekday(const char* form = "frmShiftD1z")
    {
        auto screen = std::make_unique<WeekdayTemplateScreen>(wp.db(), *ProfileFor(QString::fromLatin1(form)),
                                                              Settings(), EditRights::Full(),
                                                              WeekdayKeyDate(kTemplateWeekday));
        return Shown(std::move(screen));
    }
    static std::unique_ptr<ShiftScreenBase> Shown(std::unique_ptr<ShiftScreenBase> screen)
    {
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QCoreApplication::processEvents();
        return screen;
    }

    static QLineEdit* Echo(QWidget* s) { return s->findChild<QLineEdit*>(u"Text21"_s); }
    static void ClickCell(ShiftScreenBase* s, int row, ShiftField field)
    {
        const QRect cell = s->grid()->visualRect(s->model()->index(row, s->model()->ColumnOf(field)));
        QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }
    // Puts the grid's current cell on `row`'s name with the keyboard, from
    // its start cell.
    static void KeysToNameCell(ShiftScreenBase* s, int row)
    {
        ClickCell(s, row, ShiftField::Start);
        s->grid()->setFocus();
        QTest::keyClick(s->grid(), Qt::Key_Left);
        ASSERT_EQ(s->CurrentRow(), row);
        ASSERT_EQ(s->grid()->currentIndex().column(), s->model()->ColumnOf(ShiftField::Name));
    }

    // Shows the box as a user does: a key typed into the first row's name
    // cell, the typing then cancelled with Esc. Returns the box.
    static QLineEdit* ShowByTyping(ShiftScreenBase* s)
    {
        QLineEdit* echo = Echo(s);
        EXPECT_NE(echo, nullptr);
        if (!echo)
            return nullptr;
        KeysToNameCell(s, 0);
        test::TypeKeys(QApplication::focusWidget(), u"高"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(echo->isVisible());
        return echo;
    }

    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

// ---- Which layouts have it, where and how it looks ----

struct LayoutCase {
    const char* form;
    bool weekday;
    bool hasBox;
    int leftTwips;  // in the strip over the grid
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.form; }

class NameEchoLayoutTest : public NameEchoTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(NameEchoLayoutTest, OnlyTheLayoutsWithTheBoxHaveIt)
{
    const LayoutCase& c = GetParam();
    auto s = c.weekday ? OpenWeekday(c.form) : OpenDaily(c.form);
    ASSERT_EQ(s->objectName(), QString::fromLatin1(c.form));
    QLineEdit* echo = Echo(s.get());
    if (!c.hasBox) {
        EXPECT_EQ(echo, nullptr);
        EXPECT_EQ(s->findChild<QWidget*>(u"Text21"_s), nullptr);
        return;
    }
    ASSERT_NE(echo, nullptr);
    EXPECT_TRUE(echo->isReadOnly());
    EXPECT_EQ(echo->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(echo->palette().color(QPalette::Base), QColor(0xE6, 0xE6, 0xF2));  // &HF2E6E6
    EXPECT_EQ(echo->palette().color(QPalette::Text), QColor(0xFF, 0x80, 0x80));  // &H8080FF

    // Shown once, it stands in the strip over the grid, left of the
    // spinner, at its place counted from the grid's left edge.
    KeysToNameCell(s.get(), 0);
    test::TypeKeys(QApplication::focusWidget(), u"高"_s);
    QCoreApplication::processEvents();
    ASSERT_TRUE(echo->isVisible());
    QWidget* room = s->findChild<QWidget*>(u"SpinnerRoom"_s);
    ASSERT_NE(room, nullptr);
    const QPoint gridAt = s->grid()->parentWidget()->mapTo(s.get(), s->grid()->geometry().topLeft());
    const QPoint echoAt = echo->parentWidget()->mapTo(s.get(), echo->geometry().topLeft());
    EXPECT_EQ(echoAt.x() - gridAt.x(), (c.leftTwips + 7) / 15);
    // 1215 twips, less what the narrower grid of the 0-24 layouts leaves.
    EXPECT_GE(echo->width(), 75);
    EXPECT_LE(echo->width(), 81);
    EXPECT_GE(echoAt.y(), room->geometry().top());
    EXPECT_LT(echoAt.y(), gridAt.y());
    // It stays clear of the spinner, which stands over the chart.
    QWidget* spinner = s->timeSpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_LE(echoAt.x() + echo->width(), spinner->parentWidget()->mapTo(s.get(), spinner->geometry().topLeft()).x());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Table, NameEchoLayoutTest,
                         ::testing::Values(LayoutCase{"frmShiftB3x", false, true, 3720},
                                           LayoutCase{"frmShiftB1x", false, true, 3720},
                                           LayoutCase{"frmShiftB3z", false, true, 3360},
                                           LayoutCase{"frmShiftB1z", false, true, 3360},
                                           LayoutCase{"frmShiftB2x", false, false, 0},
                                           LayoutCase{"frmShiftB2z", false, false, 0},
                                           LayoutCase{"frmShiftD1z", true, true, 3360},
                                           LayoutCase{"frmShiftD1x", true, true, 3720},
                                           LayoutCase{"frmShiftD3x", true, true, 3720},
                                           LayoutCase{"frmShiftD3z", true, true, 3360},
                                           LayoutCase{"frmShiftD2x", true, false, 0},
                                           LayoutCase{"frmShiftD2z", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.form); });

// ---- Moving between rows fills and hides it ----

struct ScreenCase {
    const char* name;
    bool weekday;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class NameEchoScreenTest : public NameEchoTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    std::unique_ptr<ShiftScreenBase> Open() { return GetParam().weekday ? OpenWeekday() : OpenDaily(); }
};

TEST_P(NameEchoScreenTest, MovingBetweenRowsFillsItWithTheRowsNameAndHidesIt)
{
    auto s = Open();
    QLineEdit* echo = Echo(s.get());
    ASSERT_NE(echo, nullptr);
    ASSERT_EQ(s->model()->rowCount(), 3);

    // By keys: down to the unnamed row, down again, back up to the first.
    ClickCell(s.get(), 0, ShiftField::Start);
    s->grid()->setFocus();
    EXPECT_EQ(echo->text(), u"佐藤　花子"_s);
    EXPECT_FALSE(echo->isVisible());
    struct Step {
        Qt::Key key;
        int row;
        QString name;
    };
    for (const Step& step : {Step{Qt::Key_Down, 1, QString()}, Step{Qt::Key_Down, 2, u"山田"_s},
                             Step{Qt::Key_Up, 1, QString()}, Step{Qt::Key_Up, 0, u"佐藤　花子"_s}}) {
        QTest::keyClick(s->grid(), step.key);
        QCoreApplication::processEvents();
        ASSERT_EQ(s->CurrentRow(), step.row);
        EXPECT_EQ(echo->text(), step.name) << "row " << step.row;
        EXPECT_FALSE(echo->isVisible()) << "row " << step.row;
        EXPECT_TRUE(s->grid()->hasFocus());
    }

    // By the mouse.
    for (const Step& step : {Step{Qt::Key_unknown, 2, u"山田"_s}, Step{Qt::Key_unknown, 1, QString()},
                             Step{Qt::Key_unknown, 0, u"佐藤　花子"_s}}) {
        ClickCell(s.get(), step.row, ShiftField::End);
        ASSERT_EQ(s->CurrentRow(), step.row);
        EXPECT_EQ(echo->text(), step.name) << "row " << step.row;
        EXPECT_FALSE(echo->isVisible()) << "row " << step.row;
    }
}

TEST_P(NameEchoScreenTest, TypingANameIntoTheGridShowsTheNameBeingReplaced)
{
    auto s = Open();
    QLineEdit* echo = Echo(s.get());
    ASSERT_NE(echo, nullptr);
    KeysToNameCell(s.get(), 2);
    EXPECT_FALSE(echo->isVisible());

    // Key by key into the cell: the first key opens the cell's editor, and
    // the typing stays there.
    test::TypeKeys(QApplication::focusWidget(), u"高"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(echo->isVisible());
    EXPECT_EQ(echo->text(), u"山田"_s);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(s->grid()->isAncestorOf(editor));
    test::TypeKeys(editor, u"橋"_s);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(echo->text(), u"山田"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(wp.Scalar(u"SELECT 氏名 FROM シフト表 WHERE ID = "_s + QString::number(s->model()->Row(2).id)).toString(),
              u"高橋"_s);
    EXPECT_TRUE(s->grid()->hasFocus());
    EXPECT_TRUE(echo->isVisible());

    // Another row takes it away and brings that row's name.
    QTest::keyClick(s->grid(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_FALSE(echo->isVisible());
    EXPECT_EQ(echo->text(), QString());
    // Back on the row just named, the new name is what it holds.
    QTest::keyClick(s->grid(), Qt::Key_Down);
    EXPECT_EQ(echo->text(), u"高橋"_s);
}

TEST_P(NameEchoScreenTest, EmptyingTheNamePickerShowsIt)
{
    auto s = Open();
    QLineEdit* echo = Echo(s.get());
    QComboBox* picker = s->findChild<QComboBox*>(u"dbcName"_s);
    ASSERT_TRUE(echo && picker);
    // The row's name in the picker, then typed away key by key.
    // (On both screens the picker floats over the row's name cell.)
    ClickCell(s.get(), 0, ShiftField::Start);
    ClickCell(s.get(), 0, ShiftField::Name);
    ASSERT_TRUE(picker->isVisible());
    ASSERT_TRUE(picker->lineEdit()->hasFocus());
    ASSERT_EQ(picker->currentText(), u"佐藤　花子"_s);
    QTest::keyClick(picker->lineEdit(), Qt::Key_End);
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(picker->lineEdit(), Qt::Key_Backspace);
        EXPECT_FALSE(echo->isVisible()) << "with " << picker->currentText().toStdString();
    }
    QTest::keyClick(picker->lineEdit(), Qt::Key_Backspace);
    ASSERT_TRUE(picker->currentText().isEmpty());
    EXPECT_TRUE(echo->isVisible());
    EXPECT_EQ(echo->text(), u"佐藤　花子"_s);
    EXPECT_TRUE(picker->lineEdit()->hasFocus());  // the typing goes on in the picker
}

TEST_P(NameEchoScreenTest, NeverInTheTabOrder)
{
    auto s = Open();
    QLineEdit* echo = ShowByTyping(s.get());
    ASSERT_TRUE(echo && echo->isVisible());
    // A click on it leaves the focus where it was.
    s->grid()->setFocus();
    QTest::mouseClick(echo, Qt::LeftButton);
    EXPECT_TRUE(s->grid()->hasFocus());
    // Tab goes round every control once without landing on it.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), echo) << "after " << i + 1 << " tabs";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NameEchoScreenTest,
                         ::testing::Values(ScreenCase{"Daily", false}, ScreenCase{"Weekday", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Without a current row ----

TEST_F(NameEchoTest, ADayWithoutRowsHidesAndEmptiesIt)
{
    auto s = OpenDaily();
    QLineEdit* echo = ShowByTyping(s.get());
    ASSERT_TRUE(echo && echo->isVisible());
    ASSERT_EQ(echo->text(), u"佐藤　花子"_s);

    // The next day has no rows: nothing is current, nothing is echoed.
    QTest::mouseClick(s->findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(s->model()->rowCount(), 0);
    EXPECT_EQ(s->CurrentRow(), -1);
    EXPECT_FALSE(echo->isVisible());
    EXPECT_EQ(echo->text(), QString());
}

TEST_F(NameEchoTest, OpenedOnADayWithoutRowsItStaysHidden)
{
    auto s = OpenDaily("frmShiftB3x", kEmptyDay);
    QLineEdit* echo = Echo(s.get());
    ASSERT_NE(echo, nullptr);
    EXPECT_FALSE(echo->isVisible());
    EXPECT_EQ(echo->text(), QString());
}

}  // namespace
}  // namespace divez
