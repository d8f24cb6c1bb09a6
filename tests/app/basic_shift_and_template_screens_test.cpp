// The basic-shift editor and the weekday template screens in the fully
// linked program, as a user drives them: Enter moves on through the basic
// shift's cells like Tab, each Yes/No question takes on Enter the answer its
// screen proposes (answered in the real message box), the editor's band
// stands at the top of its window, and the weekday screens' pickers float
// over the current row with a one-line list of the staff without a row.
#include "app/app_driver.h"
#include "app/shift_cell_click.h"

#include "shifts/basic_shift_editor.h"
#include "shifts/weekday_template_screen.h"
#include "support/key_typing.h"
#include "ui/screen_requests.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

void ClickCell(ShiftScreenBase* s, int row, ShiftField field) { test::ClickShiftCell(s, row, field); }

QRect PlaceIn(QWidget* top, QWidget* w) { return QRect(w->parentWidget()->mapTo(top, w->geometry().topLeft()), w->size()); }

// The band of grid row `row` in `s`'s coordinates.
QRect RowBand(ShiftScreenBase* s, int row)
{
    const QRect cell = s->grid()->visualRect(s->model()->index(row, s->model()->ColumnOf(ShiftField::Name)));
    return QRect(s->grid()->viewport()->mapTo(s, cell.topLeft()), QSize(cell.width(), s->grid()->rowHeight(row)));
}

// Runs `action` with the real message boxes of the program: each box that
// shows is answered with Enter, as a user who accepts what it proposes;
// other modal windows (the print dialog) are cancelled. The texts of the
// boxes and the buttons Enter chose are kept.
struct EnterAnswers {
    QStringList texts;
    QList<QMessageBox::StandardButton> chosen;
    QStringList otherWindows;
};

EnterAnswers AnswerWithEnter(const std::function<void()>& action)
{
    EnterAnswers seen;
    const MessageHandler scripted = SetMessageHandler({});
    QTimer poll;
    poll.setInterval(15);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (seen.texts.size() > seen.chosen.size())
                return;  // Enter already pressed; the box is closing
            seen.texts << box->text();
            QPointer<QMessageBox> guard(box);
            QApplication::setActiveWindow(box);
            QTest::keyClick(box, Qt::Key_Return);
            seen.chosen << (guard ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton);
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->objectName() != u"frmShiftE"_s &&
                                                          !qobject_cast<ShiftScreenBase*>(dialog)) {
            seen.otherWindows << dialog->objectName();
            dialog->reject();
        }
    });
    poll.start();
    action();
    poll.stop();
    SetMessageHandler(scripted);
    return seen;
}

void OpenBasicShiftEditor(test::AppDriver& app, const std::function<void(BasicShiftEditor*)>& drive)
{
    const bool opened = app.WhenModal([&] { app.window().Open(u"frmShiftE"_s, {}, &app.window()); },
                                      [&](QWidget* modal) {
                                          auto* e = qobject_cast<BasicShiftEditor*>(modal);
                                          ASSERT_NE(e, nullptr);
                                          drive(e);
                                      });
    ASSERT_TRUE(opened);
}

// ------------------------------------------------------------------ basic shifts

TEST(BasicShiftEditorAppTest, EnterMovesOnThroughTheCellsLikeTab)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    qint64 id = 0;
    OpenBasicShiftEditor(app, [&](BasicShiftEditor* e) {
        test::Click(test::Find<QPushButton>(e, u"Command8"_s));
        const int row = e->CurrentRow();
        ASSERT_GE(row, 0);
        id = e->model()->Row(row).id;
        ASSERT_TRUE(e->grid()->hasFocus());
        ASSERT_EQ(e->grid()->currentIndex().column(), e->model()->ColumnOf(ShiftField::Name));

        // Each value typed into its cell and ended with Enter: the next cell
        // is current, ready for the next value.
        struct Step {
            QString typed;
            ShiftField next;
        };
        const Step steps[] = {{u"早番"_s, ShiftField::Start},
                              {u"700"_s, ShiftField::End},
                              {u"1600"_s, ShiftField::Break},
                              {u"60"_s, ShiftField::Worked}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.typed.toStdString());
            // Typed where the focus is: the grid (whose first key opens the
            // cell) or the cell already opened by the move.
            for (const QChar c : step.typed)
                test::TypeKeys(QApplication::focusWidget(), QString(c));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
            ASSERT_EQ(e->CurrentRow(), row);
            EXPECT_EQ(e->grid()->currentIndex().column(), e->model()->ColumnOf(step.next));
            EXPECT_TRUE(e->grid()->hasFocus() || e->grid()->isAncestorOf(QApplication::focusWidget()));
        }
        // Enter on a cell that is not being edited moves on too.
        QTest::keyClick(e->grid(), Qt::Key_Return);
        EXPECT_EQ(e->grid()->currentIndex().column(), e->model()->ColumnOf(ShiftField::Overtime));
    });
    const QString where = u" FROM シフト表 WHERE ID = "_s + QString::number(id);
    EXPECT_EQ(file.Scalar(u"SELECT 氏名"_s + where).toString(), u"早番"_s);
    EXPECT_EQ(file.Scalar(u"SELECT 出勤時刻"_s + where).toString(), u"07:00"_s);
    EXPECT_EQ(file.Scalar(u"SELECT 退勤時刻"_s + where).toString(), u"16:00"_s);
    EXPECT_EQ(file.Scalar(u"SELECT 休憩時間"_s + where).toInt(), 60);
    EXPECT_DOUBLE_EQ(file.Scalar(u"SELECT 勤務時間"_s + where).toDouble(), 8);
}

TEST(BasicShiftEditorAppTest, EnterOnTheSingleDeleteQuestionDeletes)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    qint64 id = 0;
    QString name;
    EnterAnswers answers;
    OpenBasicShiftEditor(app, [&](BasicShiftEditor* e) {
        ASSERT_GT(e->model()->rowCount(), 0);
        ClickCell(e, 0, ShiftField::Start);
        id = e->model()->Row(0).id;
        name = e->model()->Row(0).name.value_or(QString());
        answers = AnswerWithEnter([&] { test::Click(test::Find<QPushButton>(e, u"cmdMasterCancel"_s)); });
        EXPECT_EQ(e->model()->RowOfId(id), -1);
    });
    ASSERT_EQ(answers.texts, QStringList{name + u"を削除します。よろしいですか？"_s});
    EXPECT_EQ(answers.chosen, QList<QMessageBox::StandardButton>{QMessageBox::Yes});
    EXPECT_EQ(file.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE ID = "_s + QString::number(id)).toInt(), 0);

    // Deleting all of them still takes No on Enter: nothing goes.
    const int left = file.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 日付 = '1999-01-01'"_s).toInt();
    ASSERT_GT(left, 0);
    OpenBasicShiftEditor(app, [&](BasicShiftEditor* e) {
        answers = AnswerWithEnter([&] { test::Click(test::Find<QPushButton>(e, u"Command5"_s)); });
    });
    EXPECT_EQ(answers.chosen, QList<QMessageBox::StandardButton>{QMessageBox::No});
    EXPECT_EQ(file.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 日付 = '1999-01-01'"_s).toInt(), left);
}

TEST(BasicShiftEditorAppTest, BandRunsAcrossTheTopOfTheWindow)
{
    test::AppDriver app;
    OpenBasicShiftEditor(app, [&](BasicShiftEditor* e) {
        auto* band = test::Find<QFrame>(e, u"Picture1"_s);
        auto* add = test::Find<QPushButton>(e, u"Command8"_s);
        ASSERT_TRUE(band && add);
        const QRect bandAt = PlaceIn(e, band);
        EXPECT_LT(bandAt.top(), e->height() / 10);
        EXPECT_LT(bandAt.bottom(), PlaceIn(e, add).top());
        EXPECT_LT(bandAt.bottom(), PlaceIn(e, e->grid()).top());
        EXPECT_GE(bandAt.width(), e->width() * 9 / 10);
        e->grab().toImage().save(app.OutputPath(u"basic_shift_editor.png"_s));
        e->grab().toImage().save(u"/tmp/i61a_basic_shift_editor.png"_s);
    });
}

// ------------------------------------------------------------------ weekday templates

TEST(WeekdayTemplateQuestionsAppTest, EnterOnBothPrintQuestionsPrintsAllWeekdaysInLandscape)
{
    test::AppDriver app;
    EnterAnswers answers;
    bool landscape = false;
    const bool opened = app.WhenModal(
        [&] { app.window().Open(u"frmShiftD1z"_s, WeekdayTemplateRequest{7}, &app.window()); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<WeekdayTemplateScreen*>(modal);
            ASSERT_NE(s, nullptr);
            answers = AnswerWithEnter([&] { test::Click(test::Find<QPushButton>(s, u"Command4"_s)); });
            landscape = test::Find<QCheckBox>(s, u"Check1"_s)->isChecked();
        });
    ASSERT_TRUE(opened);
    ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join(u'\n').toStdString();
    EXPECT_EQ(answers.texts.at(0), WeekdayTemplateScreen::LandscapeQuestion());
    EXPECT_EQ(answers.texts.at(1), WeekdayTemplateScreen::AllWeekdaysQuestion(u"日曜日"_s));
    EXPECT_EQ(answers.chosen, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Yes}));
    EXPECT_TRUE(landscape);
    // All weekdays: the print dialog comes (and was cancelled here).
    EXPECT_EQ(answers.otherWindows.size(), 1);
}

// The row's delete question names no default of its own: Yes is the
// default, as for every question that does not say otherwise.
TEST(WeekdayTemplateQuestionsAppTest, EnterOnTheRowDeleteQuestionDeletesTheRow)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    EnterAnswers answers;
    qint64 id = 0;
    const bool opened = app.WhenModal(
        [&] { app.window().Open(u"frmShiftD1z"_s, WeekdayTemplateRequest{1}, &app.window()); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<WeekdayTemplateScreen*>(modal);
            ASSERT_NE(s, nullptr);
            ASSERT_GT(s->model()->rowCount(), 0);
            ClickCell(s, 0, ShiftField::Start);
            id = s->model()->Row(0).id;
            answers = AnswerWithEnter([&] { test::Click(test::Find<QPushButton>(s, u"cmdMasterCancel"_s)); });
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(answers.chosen, QList<QMessageBox::StandardButton>{QMessageBox::Yes});
    EXPECT_EQ(file.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE ID = "_s + QString::number(id)).toInt(), 0);
}

class WeekdayPickersAppTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WeekdayPickersAppTest, PickersFloatOverTheCurrentRow)
{
    const QString form = QString::fromLatin1(GetParam());
    test::AppDriver app;
    const bool opened = app.WhenModal(
        [&] { app.window().Open(form, WeekdayTemplateRequest{1}, &app.window()); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<WeekdayTemplateScreen*>(modal);
            ASSERT_NE(s, nullptr);
            auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
            auto* basics = test::Find<QComboBox>(s, u"Combo3"_s);
            ASSERT_TRUE(names && basics);
            ASSERT_GE(s->model()->rowCount(), 2);
            EXPECT_FALSE(names->isVisible());
            EXPECT_FALSE(basics->isVisible());

            // A click on a row's name: the name picker over that cell.
            ClickCell(s, 1, ShiftField::Name);
            ASSERT_TRUE(names->isVisible());
            const QRect band = RowBand(s, 1);
            const QRect namesAt = PlaceIn(s, names);
            EXPECT_GE(namesAt.center().y(), band.top());
            EXPECT_LE(namesAt.center().y(), band.bottom());
            EXPECT_NEAR(namesAt.left(), band.left(), 2);
            EXPECT_EQ(names->currentText(), s->model()->Row(1).name.value_or(QString()));

            // A click on its end: the basic shifts under the two times.
            ClickCell(s, 1, ShiftField::End);
            ASSERT_TRUE(basics->isVisible());
            EXPECT_FALSE(names->isVisible());
            const QRect basicsAt = PlaceIn(s, basics);
            const QRect below = RowBand(s, 2 < s->model()->rowCount() ? 2 : 1).translated(0, 2 < s->model()->rowCount() ? 0 : band.height());
            EXPECT_GE(basicsAt.center().y(), below.top());
            EXPECT_LE(basicsAt.center().y(), below.bottom());
            const QRect startCell = s->grid()->visualRect(s->model()->index(1, s->model()->ColumnOf(ShiftField::Start)));
            EXPECT_NEAR(basicsAt.left(), s->grid()->viewport()->mapTo(s, startCell.topLeft()).x(), 2);

            // The list of staff without a row, where the layout has one, is one line high.
            if (auto* staff = s->findChild<QListWidget*>(u"lstStaff"_s)) {
                const int line = staff->fontMetrics().height();
                EXPECT_LT(staff->height(), 2 * line) << staff->height();
                EXPECT_GE(staff->height(), line);
            }
            s->grab().toImage().save(app.OutputPath(form + u".png"_s));
            s->grab().toImage().save(u"/tmp/i61a_"_s + form + u".png"_s);
        });
    ASSERT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WeekdayPickersAppTest,
                         ::testing::Values("frmShiftD1z", "frmShiftD1x", "frmShiftD2x", "frmShiftD2z", "frmShiftD3x",
                                           "frmShiftD3z"));

}  // namespace
}  // namespace divez
