// A name typed into a shift screen's name picker reaches the row however the
// picker is left, in the fully linked program: typed through an input method
// as Mozc sends it (the reading as a preedit, then the converted text as a
// commit string, which is all the user's first Enter does) and then left with
// Tab or a click, on every layout of the weekday templates, on the daily
// schedule and in the calendar's day editor. A text several people's names
// hold leaves the row undecided and says so.
#include "app/app_driver.h"
#include "app/daily_schedule_opening.h"
#include "app/shift_cell_click.h"

#include "chart/shift_chart.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/day_shift_editor.h"
#include "shifts/weekday_template_screen.h"
#include "ui/screen_requests.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// What Mozc sends for one converted word: the reading while it is typed,
// then the conversion committed (the user's Enter, which reaches no widget).
void ConvertAndCommit(QWidget* box, const QString& reading, const QString& converted)
{
    QList<QInputMethodEvent::Attribute> underline{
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

void ClickCell(ShiftScreenBase* s, int row, ShiftField field) { test::ClickShiftCell(s, row, field); }

enum class Leave { Tab, ClickOnTimeCell };

struct PickStored {
    int employeeId = -1;
    QVariant name;
};

PickStored StoredName(const test::TempWorkplace& file, qint64 id)
{
    const QString where = u" FROM シフト表 WHERE ID = "_s + QString::number(id);
    return {file.Scalar(u"SELECT 氏名ID"_s + where).toInt(), file.Scalar(u"SELECT 氏名"_s + where)};
}

int EmployeeIdOf(const test::TempWorkplace& file, const QString& name)
{
    return file.Scalar(u"SELECT 氏名ID FROM 従業員情報 WHERE 氏名 = '"_s + name + u"'"_s).toInt();
}

// Types 伊藤 as Mozc gives it into the focused name picker of a row just
// added, leaves it as `leave` says, and returns the row's ID.
qint64 TypeItouAndLeave(ShiftScreenBase* s, QComboBox* names, Leave leave)
{
    EXPECT_TRUE(names->hasFocus());
    const int row = s->CurrentRow();
    EXPECT_GE(row, 0);
    if (row < 0)
        return 0;
    const qint64 id = s->model()->Row(row).id;
    ConvertAndCommit(names, u"いとう"_s, u"伊藤"_s);
    EXPECT_EQ(names->currentText(), u"伊藤　由美"_s);  // the one match is completed
    if (leave == Leave::Tab)
        QTest::keyClick(names, Qt::Key_Tab);
    else
        ClickCell(s, row, ShiftField::End);
    QCoreApplication::processEvents();
    return id;
}

// ------------------------------------------------------------------ weekday templates

struct WeekdayCase {
    const char* form;
    Leave leave;
};
void PrintTo(const WeekdayCase& c, std::ostream* os) { *os << c.form << (c.leave == Leave::Tab ? "_Tab" : "_Click"); }

class WeekdayNameLeavingTest : public ::testing::TestWithParam<WeekdayCase> {};

TEST_P(WeekdayNameLeavingTest, TypedNameReachesTheRowWhenThePickerIsLeft)
{
    const WeekdayCase c = GetParam();
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const int itou = EmployeeIdOf(file, u"伊藤　由美"_s);
    ASSERT_GT(itou, 0);
    qint64 id = 0;
    const bool opened = app.WhenModal(
        [&] { app.window().Open(QString::fromLatin1(c.form), WeekdayTemplateRequest{3}, &app.window()); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<WeekdayTemplateScreen*>(modal);
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(s->objectName(), QString::fromLatin1(c.form));
            test::Click(test::Find<QPushButton>(s, u"Command8"_s));
            auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
            ASSERT_NE(names, nullptr);
            id = TypeItouAndLeave(s, names, c.leave);
            ASSERT_NE(id, 0);
            const PickStored stored = StoredName(file, id);
            EXPECT_EQ(stored.employeeId, itou);
            EXPECT_EQ(stored.name.toString(), u"伊藤　由美"_s);
            EXPECT_FALSE(names->isVisible());
            if (c.leave == Leave::Tab) {
                // Tab moves on from the name to the row's start.
                EXPECT_TRUE(s->grid()->hasFocus());
                EXPECT_EQ(s->grid()->currentIndex().column(), s->model()->ColumnOf(ShiftField::Start));
            }
            // The row keeps the name once it has times.
            ClickCell(s, s->model()->RowOfId(id), ShiftField::Start);
            QTest::keyClicks(s->grid(), u"9"_s);
            QTest::keyClicks(QApplication::focusWidget(), u"00"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
    // Closed and swept: the named row with its start stays.
    const PickStored kept = StoredName(file, id);
    EXPECT_EQ(kept.employeeId, itou);
    EXPECT_EQ(kept.name.toString(), u"伊藤　由美"_s);
}

const WeekdayCase kWeekdayCases[] = {
    {"frmShiftD1z", Leave::Tab}, {"frmShiftD1z", Leave::ClickOnTimeCell}, {"frmShiftD1x", Leave::Tab},
    {"frmShiftD1x", Leave::ClickOnTimeCell}, {"frmShiftD2x", Leave::Tab}, {"frmShiftD2x", Leave::ClickOnTimeCell},
    {"frmShiftD2z", Leave::Tab}, {"frmShiftD2z", Leave::ClickOnTimeCell}, {"frmShiftD3x", Leave::Tab},
    {"frmShiftD3x", Leave::ClickOnTimeCell}, {"frmShiftD3z", Leave::Tab}, {"frmShiftD3z", Leave::ClickOnTimeCell},
};

INSTANTIATE_TEST_SUITE_P(Layouts, WeekdayNameLeavingTest, ::testing::ValuesIn(kWeekdayCases),
                         [](const auto& info) {
                             return std::string(info.param.form) +
                                    (info.param.leave == Leave::Tab ? "_Tab" : "_Click");
                         });

// ------------------------------------------------------------------ daily schedule

// シフトの追加 clicked: the new row's ID (0 when no row was added).
qint64 AddRow(ShiftScreenBase* s)
{
    test::Click(test::Find<QPushButton>(s, u"Command8"_s));
    const int row = s->CurrentRow();
    return row >= 0 ? s->model()->Row(row).id : 0;
}

class DailyNameLeavingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DailyNameLeavingTest, ConvertedNameThenTabOrClickIsAssigned)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const int itou = EmployeeIdOf(file, u"伊藤　由美"_s);
    ASSERT_GT(itou, 0);
    test::OpenDailySchedule(app, QString::fromLatin1(GetParam()), [&](DailyShiftSchedule* s) {
        auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
        ASSERT_NE(names, nullptr);
        for (const Leave leave : {Leave::Tab, Leave::ClickOnTimeCell}) {
            SCOPED_TRACE(leave == Leave::Tab ? "Tab" : "click");
            test::Click(test::Find<QPushButton>(s, u"Command8"_s));
            const qint64 id = TypeItouAndLeave(s, names, leave);
            ASSERT_NE(id, 0);
            const PickStored stored = StoredName(file, id);
            EXPECT_EQ(stored.employeeId, itou);
            EXPECT_EQ(stored.name.toString(), u"伊藤　由美"_s);
            EXPECT_EQ(s->model()->Row(s->model()->RowOfId(id)).name.value_or(QString()), u"伊藤　由美"_s);
        }
    });
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, DailyNameLeavingTest,
                         ::testing::Values("frmShiftB1x", "frmShiftB2z", "frmShiftB3x"));

// The wide daily schedule with a row just added and its name picker: `drive`
// gets the screen, the picker and the row's ID.
void WithNewDailyRow(test::AppDriver& app,
                     const std::function<void(DailyShiftSchedule*, QComboBox*, qint64)>& drive)
{
    test::OpenDailySchedule(app, u"frmShiftB3x"_s, [&](DailyShiftSchedule* s) {
        auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
        ASSERT_NE(names, nullptr);
        const qint64 id = AddRow(s);
        ASSERT_NE(id, 0);
        drive(s, names, id);
    });
}

TEST(DailyNameLeavingTest, NameOfSeveralLeftWithTabSaysWhyTheRowIsUndecided)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const int tanaka = EmployeeIdOf(file, u"田中　健太"_s);
    ASSERT_GT(tanaka, 0);
    WithNewDailyRow(app, [&](DailyShiftSchedule* s, QComboBox* names, qint64 id) {
        // 田 is in 山田 and 田中: nobody is chosen.
        ConvertAndCommit(names, u"た"_s, u"田"_s);
        QTest::keyClick(names, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.MessageTexts().size() == 1; }))
            << app.MessageTexts().join(u'\n').toStdString();
        EXPECT_TRUE(app.MessageTexts().first().contains(u"「田」"_s)) << app.MessageTexts().first().toStdString();
        EXPECT_EQ(StoredName(file, id).employeeId, 0);
        // The row's name typed again, now one person's.
        ClickCell(s, s->model()->RowOfId(id), ShiftField::Name);
        ASSERT_TRUE(names->isVisible());
        ConvertAndCommit(names, u"たなか"_s, u"田中"_s);
        EXPECT_EQ(names->currentText(), u"田中　健太"_s);
        // A click on another row's bar, where the focus does not follow,
        // leaves the row too.
        ASSERT_NE(s->model()->Row(0).id, id);
        const QRect first = s->grid()->visualRect(s->model()->index(0, s->model()->ColumnOf(ShiftField::Name)));
        QPoint onBar = s->chart()->mapFrom(s, s->grid()->viewport()->mapTo(s, first.center()));
        onBar.setX(s->chart()->width() / 2);
        QTest::mouseClick(s->chart(), Qt::LeftButton, {}, onBar);
        QCoreApplication::processEvents();
        ASSERT_EQ(s->CurrentRow(), 0);
        EXPECT_EQ(StoredName(file, id).employeeId, tanaka);
        EXPECT_EQ(StoredName(file, id).name.toString(), u"田中　健太"_s);
    });
}

TEST(DailyNameLeavingTest, NameTypedBeforeACommandKeyStaysOnItsDay)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const int itou = EmployeeIdOf(file, u"伊藤　由美"_s);
    ASSERT_GT(itou, 0);
    WithNewDailyRow(app, [&](DailyShiftSchedule*, QComboBox* names, qint64 id) {
        ConvertAndCommit(names, u"いとう"_s, u"伊藤"_s);
        ASSERT_TRUE(names->hasFocus());
        // A command key pressed straight from the picker (Alt+F, the next
        // day): the name is on its row before the command runs.
        QTest::keyClick(names, Qt::Key_F, Qt::AltModifier);
        QCoreApplication::processEvents();
        const PickStored stored = StoredName(file, id);
        EXPECT_EQ(stored.employeeId, itou);
        EXPECT_EQ(stored.name.toString(), u"伊藤　由美"_s);
    });
}

// ------------------------------------------------------------------ the calendar's day editor

TEST(DayEditorNameLeavingTest, ConvertedNameThenTabIsAssigned)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const int itou = EmployeeIdOf(file, u"伊藤　由美"_s);
    ASSERT_GT(itou, 0);
    const bool opened = app.WhenModal(
        [&] { app.window().Open(u"frmCalenSplashX"_s, DayEditorRequest{QDate::currentDate()}, &app.window()); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<DayShiftEditor*>(modal);
            ASSERT_NE(s, nullptr);
            test::Click(test::Find<QPushButton>(s, u"Command8"_s));
            auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
            ASSERT_NE(names, nullptr);
            ASSERT_TRUE(names->isVisible());
            const int row = s->CurrentRow();
            ASSERT_GE(row, 0);
            const qint64 id = s->model()->Row(row).id;
            QTest::mouseClick(names->lineEdit(), Qt::LeftButton);
            ASSERT_TRUE(names->hasFocus());
            ConvertAndCommit(names, u"いとう"_s, u"伊藤"_s);
            QTest::keyClick(names, Qt::Key_Tab);
            QCoreApplication::processEvents();
            const PickStored stored = StoredName(file, id);
            EXPECT_EQ(stored.employeeId, itou);
            EXPECT_EQ(stored.name.toString(), u"伊藤　由美"_s);
        });
    ASSERT_TRUE(opened);
}

}  // namespace
}  // namespace divez
