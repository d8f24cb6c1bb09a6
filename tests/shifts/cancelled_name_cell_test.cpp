// A composition cancelled in a weekday template row's name, typed into the
// grid's own name cell or into the name picker over it, stores nothing: the
// cell gives back the name the composition replaced, and leaving it (a
// click on another row, Tab, or the screen closed) keeps the row's person.
// Every layout of the weekday templates shares these editors.

#include "chart/layout_profile.h"
#include "data/stored_date.h"
#include "shift_screen_support.h"
#include "shifts/weekday_template_screen.h"
#include "support/fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// The inserted rows and the opened screen both take their key date from this weekday; if they
// differed, the screen would not list the rows.
constexpr int kCancelWeekday = 2;

enum class CancelEditor { GridCell, Picker };
enum class CancelLeave { ClickOnAnotherRow, Tab, CloseScreen };

struct CancelledCellCase {
    const char* form;
    CancelEditor editor;
    CancelLeave leave;
};

// Makes a name such as frmShiftD1z_Cell_Tab. It must be unique for each case and hold only
// letters, digits and underscores, because GoogleTest uses it as the test's name.
std::string CancelledCellName(const CancelledCellCase& c)
{
    std::string name = c.form;
    name += c.editor == CancelEditor::GridCell ? "_Cell" : "_Picker";
    name += c.leave == CancelLeave::ClickOnAnotherRow ? "_ClickOnAnotherRow"
            : c.leave == CancelLeave::Tab             ? "_Tab"
                                                      : "_Close";
    return name;
}
void PrintTo(const CancelledCellCase& c, std::ostream* os) { *os << CancelledCellName(c); }

class CancelledNameCellTest : public ::testing::TestWithParam<CancelledCellCase> {
protected:
    void SetUp() override
    {
        // Row 34 has a person to lose. Row 36 has none, and serves as the other row to click on
        // and as a check that the name does not end up there.
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '田中　健太', 0), (2, '山田', 0);"
               u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               u"(34, '%1', 0, 1, '田中　健太', '09:00', '17:00'), (36, '%1', 0, 0, NULL, '18:00', '22:00')"_s.arg(
                   WeekdayKeyDate(kCancelWeekday).toString(Qt::ISODate)));
    }
    QString StoredName(int id) const
    {
        // Joining with NULL gives NULL in SQL, so the missing name is turned into an empty text;
        // row 36 then reads as 0/ and not as nothing.
        return wp.Scalar(u"SELECT 氏名ID || '/' || COALESCE(氏名, '') FROM シフト表 WHERE ID = %1"_s.arg(id)).toString();
    }
    static void ClickOn(ShiftScreenBase* s, int row, ShiftField field)
    {
        // visualRect is in the viewport's coordinates, so the click goes to the viewport and not
        // to the grid itself.
        const QRect cell = s->grid()->visualRect(s->model()->index(row, s->model()->ColumnOf(field)));
        QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }
    // Plays an input method: the uncommitted text grows by one character at a time (や, やま, やまだ),
    // and then it is withdrawn. No event carries a commit text, so nothing has been entered when
    // it ends.
    static void ComposeAndCancel(QWidget* to, const QString& reading)
    {
        for (int n = 1; n <= reading.size(); ++n) {
            const QString shown = reading.left(n);
            QInputMethodEvent compose(shown, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0,
                                                                           int(shown.size()), QVariant())});
            QApplication::sendEvent(to, &compose);
        }
        // An event with neither composed nor committed text ends the composition, as an input
        // method does on cancel.
        QInputMethodEvent cancel;
        QApplication::sendEvent(to, &cancel);
        QCoreApplication::processEvents();
    }

    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

// Selects the whole name, so that the composition replaces it, cancels, and leaves in one of three
// ways. The person must survive the cancel in the editor, the leaving in the file, and the end of
// the screen.
TEST_P(CancelledNameCellTest, TheRowKeepsItsPerson)
{
    const CancelledCellCase c = GetParam();
    ShiftScreenSettings settings;
    settings.baseHour = 5;
    auto s = std::make_unique<WeekdayTemplateScreen>(wp.db(), *ProfileFor(QString::fromLatin1(c.form)), settings,
                                                     EditRights::Full(), WeekdayKeyDate(kCancelWeekday));
    s->show();
    QApplication::setActiveWindow(s.get());
    // The keys below go to the focus widget, and there is one only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    // Rows are looked up by ID, as their place in the list is up to the model's order.
    const int row = s->model()->RowOfId(34);
    ASSERT_GE(row, 0);
    const int other = s->model()->RowOfId(36);
    ASSERT_GE(other, 0);
    QLineEdit* edit = nullptr;
    if (c.editor == CancelEditor::Picker) {
        // A click on the name cell opens the picker over it, with the focus in the combo box.
        ClickOn(s.get(), row, ShiftField::Name);
        auto* names = s->findChild<QComboBox*>(u"dbcName"_s);
        ASSERT_NE(names, nullptr);
        ASSERT_TRUE(names->hasFocus());
        edit = names->lineEdit();
    } else {
        // The cell's own editor: the grid's current cell put on the name
        // with the keyboard, then the composition typed into the grid.
        ClickOn(s.get(), row, ShiftField::Start);
        s->grid()->setFocus();
        QTest::keyClick(s->grid(), Qt::Key_Left);
        // Start has to be the column just right of the name for the Left key to end here. Coming
        // by key keeps the picker out of the way.
        ASSERT_EQ(s->grid()->currentIndex().column(), s->model()->ColumnOf(ShiftField::Name));
        // F2 opens it on the name, which Ctrl+A then selects.
        QTest::keyClick(s->grid(), Qt::Key_F2);
        // The grid makes this editor itself, so it is reached through the focus; another kind of
        // widget would give null here.
        edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(edit->selectedText(), u"田中　健太"_s);
    // Sent to the focus widget, as real input would be. For the picker that is the combo box, not
    // the line edit inside it. The reading is that of the other employee's name, so a composition
    // wrongly taken as a choice could show as a changed person.
    ComposeAndCancel(QApplication::focusWidget(), u"やまだ"_s);
    EXPECT_EQ(edit->text(), u"田中　健太"_s);
    // The selection is back too, so the next typing would replace the whole name, as before the
    // composition.
    EXPECT_EQ(edit->selectedText(), u"田中　健太"_s);
    switch (c.leave) {
    case CancelLeave::ClickOnAnotherRow:
        ClickOn(s.get(), other, ShiftField::End);
        break;
    case CancelLeave::Tab:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        break;
    case CancelLeave::CloseScreen:
        s->close();
        QCoreApplication::processEvents();
        break;
    }
    EXPECT_EQ(StoredName(34), u"1/田中　健太"_s);
    EXPECT_EQ(StoredName(36), u"0/"_s);
    // Closed as the program closes it before it goes (Tab left an editor
    // open on the row's start).
    s->close();
    QCoreApplication::processEvents();
    s.reset();
    // Read again after the screen is destroyed, as an editor still open could write its content on
    // the way out.
    EXPECT_EQ(StoredName(34), u"1/田中　健太"_s);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u" | "_s).toStdString();
}

// Six layouts, two editors and three ways of leaving make 36 cases. The form names are string
// literals, so the pointers stay valid after the list is copied into the suite.
std::vector<CancelledCellCase> CancelledCellCases()
{
    std::vector<CancelledCellCase> cases;
    for (const char* form : {"frmShiftD1z", "frmShiftD1x", "frmShiftD2x", "frmShiftD2z", "frmShiftD3x", "frmShiftD3z"})
        for (const CancelEditor editor : {CancelEditor::GridCell, CancelEditor::Picker})
            for (const CancelLeave leave : {CancelLeave::ClickOnAnotherRow, CancelLeave::Tab, CancelLeave::CloseScreen})
                cases.push_back({form, editor, leave});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, CancelledNameCellTest, ::testing::ValuesIn(CancelledCellCases()),
                         [](const auto& info) { return CancelledCellName(info.param); });

}  // namespace
}  // namespace divez
