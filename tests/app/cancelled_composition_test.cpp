// A composition the user cancels stores nothing, in the fully linked program:
// on every layout of the weekday templates, a row's name clicked, Ctrl+A, a
// reading composed as Mozc shows it and then cancelled (Escape, which the
// input method takes) leaves the picker showing the row's name; then Escape
// closes the screen, or the input method hands in the cancelled reading as
// the focus leaves for another row's time cell (as ibus does). Either way
// the row keeps its person and nothing is said. The holiday requests' name
// box keeps its request's person the same way.
#include "app/app_driver.h"
#include "app/shift_cell_click.h"

#include "shifts/holiday_request_editor.h"
#include "shifts/weekday_template_screen.h"
#include "ui/screen_requests.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// The reading grown key by key, underlined, as Mozc shows it; then the
// composition cancelled: an empty preedit and nothing committed.
void ComposeThenCancel(QWidget* to, const QString& reading)
{
    for (int n = 1; n <= reading.size(); ++n) {
        const QString shown = reading.left(n);
        QInputMethodEvent compose(
            shown, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(shown.size()), QVariant())});
        QApplication::sendEvent(to, &compose);
    }
    QInputMethodEvent cancel;
    QApplication::sendEvent(to, &cancel);
    QCoreApplication::processEvents();
}

// What ibus hands in as the focus leaves a box whose composition it still holds.
void CommitLate(QWidget* to, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(to, &commit);
}

struct CancelledRow {
    qint64 id = 0;
    int employeeId = -1;
    QString name;
};

CancelledRow StoredRow(const test::TempWorkplace& file, qint64 id)
{
    const QString where = u" FROM シフト表 WHERE ID = "_s + QString::number(id);
    return {id, file.Scalar(u"SELECT 氏名ID"_s + where).toInt(), file.Scalar(u"SELECT COALESCE(氏名, '')"_s + where).toString()};
}

enum class AfterCancel { EscapeCloses, LateCommitThenClick };

struct CancelCase {
    const char* form;
    AfterCancel after;
};

std::string CancelCaseName(const CancelCase& c)
{
    return std::string(c.form) + (c.after == AfterCancel::EscapeCloses ? "_Escape" : "_LateCommitAndClick");
}
void PrintTo(const CancelCase& c, std::ostream* os) { *os << CancelCaseName(c); }

class WeekdayCancelledCompositionTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(WeekdayCancelledCompositionTest, TheRowKeepsItsPerson)
{
    const CancelCase c = GetParam();
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    CancelledRow before;
    const bool opened = app.WhenModal(
        [&] { app.window().Open(QString::fromLatin1(c.form), WeekdayTemplateRequest{3}, &app.window()); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<WeekdayTemplateScreen*>(modal);
            ASSERT_NE(s, nullptr);
            int row = -1;
            for (int r = 0; r < s->model()->rowCount() && row < 0; ++r)
                if (s->model()->Row(r).employeeId != 0)
                    row = r;
            ASSERT_GE(row, 0) << "no named template row";
            before = StoredRow(file, s->model()->Row(row).id);
            ASSERT_GT(before.employeeId, 0);
            test::ClickShiftCell(s, row, ShiftField::Name);
            auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
            ASSERT_NE(names, nullptr);
            ASSERT_TRUE(names->isVisible());
            ASSERT_TRUE(names->hasFocus());
            EXPECT_EQ(names->currentText(), before.name);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            ComposeThenCancel(QApplication::focusWidget(), u"やまだ"_s);
            // The picker shows the name the composition replaced, selected.
            EXPECT_EQ(names->currentText(), before.name);
            EXPECT_EQ(names->lineEdit()->selectedText(), before.name);
            if (c.after == AfterCancel::EscapeCloses) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else {
                CommitLate(QApplication::focusWidget(), u"やまだ"_s);
                const int other = row + 1 < s->model()->rowCount() ? row + 1 : row - 1;
                ASSERT_GE(other, 0);
                test::ClickShiftCell(s, other, ShiftField::End);
                EXPECT_EQ(StoredRow(file, before.id).employeeId, before.employeeId);
            }
            QCoreApplication::processEvents();
        });
    ASSERT_TRUE(opened);
    const CancelledRow after = StoredRow(file, before.id);
    EXPECT_EQ(after.employeeId, before.employeeId);
    EXPECT_EQ(after.name, before.name);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

const CancelCase kCancelCases[] = {
    {"frmShiftD1z", AfterCancel::EscapeCloses}, {"frmShiftD1z", AfterCancel::LateCommitThenClick},
    {"frmShiftD1x", AfterCancel::EscapeCloses}, {"frmShiftD1x", AfterCancel::LateCommitThenClick},
    {"frmShiftD2x", AfterCancel::EscapeCloses}, {"frmShiftD2x", AfterCancel::LateCommitThenClick},
    {"frmShiftD2z", AfterCancel::EscapeCloses}, {"frmShiftD2z", AfterCancel::LateCommitThenClick},
    {"frmShiftD3x", AfterCancel::EscapeCloses}, {"frmShiftD3x", AfterCancel::LateCommitThenClick},
    {"frmShiftD3z", AfterCancel::EscapeCloses}, {"frmShiftD3z", AfterCancel::LateCommitThenClick},
};

INSTANTIATE_TEST_SUITE_P(Layouts, WeekdayCancelledCompositionTest, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return CancelCaseName(info.param); });

// The holiday requests: a request's name clicked, Ctrl+A, a composition
// cancelled, then a click on another request: both keep their persons.
TEST(HolidayCancelledCompositionTest, TheRequestKeepsItsPerson)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const QDate first = test::ThisMonthStart();
    file.Run(u"DELETE FROM 休日; INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES "
             u"(1, '%1', 2, '佐藤　花子'), (2, '%2', 3, '鈴木　一郎')"_s.arg(first.toString(u"yyyy-MM-dd"_s),
                                                                       first.addDays(1).toString(u"yyyy-MM-dd"_s)));
    const auto stored = [&file](int id) {
        return file.Scalar(u"SELECT 氏名ID || '/' || COALESCE(氏名, '') FROM 休日 WHERE ID = %1"_s.arg(id)).toString();
    };
    const bool opened = app.WhenModal(
        [&] { app.window().Open(u"frmShiftH"_s); },
        [&](QWidget* modal) {
            auto* s = qobject_cast<HolidayRequestEditor*>(modal);
            ASSERT_NE(s, nullptr);
            test::TypeDate(test::Find<QDateEdit>(s, u"DTPicker1"_s), first);
            test::TypeDate(test::Find<QDateEdit>(s, u"DTPicker2"_s), test::ThisMonthEnd());
            ASSERT_EQ(s->Requests().size(), 2);
            auto* grid = test::Find<QTableView>(s, u"DataGrid1"_s);
            auto* names = test::Find<QComboBox>(s, u"dbcName"_s);
            ASSERT_TRUE(grid && names);
            const auto click = [grid](int row, int column) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->model()->index(row, column)).center());
                QCoreApplication::processEvents();
            };
            click(0, 3);
            ASSERT_TRUE(names->isVisible());
            ASSERT_TRUE(names->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            ComposeThenCancel(QApplication::focusWidget(), u"やまだ"_s);
            EXPECT_EQ(names->currentText(), u"佐藤　花子"_s);
            EXPECT_EQ(stored(1), u"2/佐藤　花子"_s);
            CommitLate(QApplication::focusWidget(), u"やまだ"_s);
            click(1, 3);
            EXPECT_EQ(stored(1), u"2/佐藤　花子"_s);
            EXPECT_EQ(stored(2), u"3/鈴木　一郎"_s);
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(stored(1), u"2/佐藤　花子"_s);
    EXPECT_EQ(stored(2), u"3/鈴木　一郎"_s);
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'\n').toStdString();
}

}  // namespace
}  // namespace divez
