// The ledger's grids end a cell edit on the grid that holds it, whatever
// ends it: Enter, Tab, Escape, a click on the other grid or a button, a
// box that takes the focus, or the screen closed while the cell is open.
#include "staff/employee_ledger.h"
#include "workplace_sql.h"

#include "scripted_host.h"
#include "support/fixture.h"
#include "support/view_warnings.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Shows the boxes as real modal windows that take the focus as a person's
// screen does, each closed a moment later.
class RealBoxHost : public test::ScriptedHost {
public:
    // The scripted base runs first, then the real window. The call returns only after that window
    // has closed, so the ledger loses the focus and gets it back in the middle of its own handler.
    void Inform(QWidget* parent, const QString& title, const QString& text, Icon icon) override
    {
        ScriptedHost::Inform(parent, title, text, icon);
        Show(parent, text);
    }
    // The answer is no, whatever the base returns or defaultYes says, so a case that raises a
    // question goes on as if it were declined.
    bool Ask(QWidget* parent, const QString& title, const QString& text, Icon icon, bool defaultYes) override
    {
        ScriptedHost::Ask(parent, title, text, icon, defaultYes);
        Show(parent, text);
        return false;
    }

private:
    // exec() runs an event loop of its own and blocks until done(), so the timer has to be started
    // before it.
    static void Show(QWidget* parent, const QString& text)
    {
        QMessageBox box(QMessageBox::Information, u"divez"_s, text, QMessageBox::Ok, parent);
        // With the box as its context, the timer dies with the box, and the captured reference
        // cannot outlive it.
        QTimer::singleShot(60, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
    }
};

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores. The end step gets the ledger and the open cell editor, which many cases ignore.
struct EndCase {
    const char* label;
    const char* grid;  // the grid edited
    std::function<void(EmployeeLedger&, QWidget* editor)> end;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.label; }

QTableView* Grid(EmployeeLedger& screen, const char* name)
{
    return screen.findChild<QTableView*>(QString::fromLatin1(name));
}

// The scroll comes first, since a cell outside the viewport has a rectangle the click would miss.
// visualRect is in viewport coordinates, so the click goes to the viewport and not to the grid.
void ClickCell(QTableView* grid, int row, int column)
{
    const QModelIndex cell = grid->model()->index(row, column);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

// Editability is judged by row 0 alone. With column 0 hidden, 1 read-only and 2 editable the
// result is 2; with no such column it is -1.
int FirstShownColumn(QTableView* grid)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c) && (grid->model()->flags(grid->model()->index(0, c)) & Qt::ItemIsEditable))
            return c;
    return -1;
}

class LedgerEditorWarningTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(LedgerEditorWarningTest, AnEditEndsOnTheGridThatHoldsIt)
{
    test::TempWorkplace w(true);
    RealBoxHost host;
    // Held by pointer so the ledger can be destroyed before the final check, while the host and
    // the workplace, declared earlier, still live.
    auto screen = std::make_unique<EmployeeLedger>(w.db(), EditRights::Full());
    screen->SetHost(&host);
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    QTableView* grid = Grid(*screen, GetParam().grid);
    ASSERT_NE(grid, nullptr);
    // Several cases end the edit by clicking row 1, so one row is not enough.
    ASSERT_GT(grid->model()->rowCount(), 1);
    const int column = FirstShownColumn(grid);
    ASSERT_GE(column, 0);

    test::ViewWarningWatch watch;
    ClickCell(grid, 0, column);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    // The editor being a child of the grid's viewport proves that F2 opened the cell; otherwise
    // the end step would test nothing.
    ASSERT_TRUE(editor && editor->parentWidget() == grid->viewport());
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        QTest::keyClicks(line, u"1"_s);
    GetParam().end(*screen, editor);
    // Longer than the 60 ms after which a message box closes, so one opened late is gone before
    // the ledger is hidden.
    QTest::qWait(150);
    if (screen)
        screen->hide();
    screen.reset();
    // Widgets released with deleteLater are destroyed here, so that warnings from their
    // destruction come before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(20);
    EXPECT_TRUE(watch.Caught().isEmpty()) << watch.Joined().toStdString();
}

void Key(QWidget* editor, Qt::Key key)
{
    QTest::keyClick(editor, key);
}

// EscapeOnData sends the key to the cell editor, EscapeWindow to the ledger itself while the cell
// is open.
INSTANTIATE_TEST_SUITE_P(
    Ends, LedgerEditorWarningTest,
    ::testing::Values(
        EndCase{"EnterOnData", "DataGrid1", [](EmployeeLedger&, QWidget* e) { Key(e, Qt::Key_Return); }},
        EndCase{"TabOnData", "DataGrid1", [](EmployeeLedger&, QWidget* e) { Key(e, Qt::Key_Tab); }},
        EndCase{"EscapeOnData", "DataGrid1", [](EmployeeLedger&, QWidget* e) { Key(e, Qt::Key_Escape); }},
        EndCase{"EnterOnNames", "DataGrid2", [](EmployeeLedger&, QWidget* e) { Key(e, Qt::Key_Return); }},
        EndCase{"TabOnNames", "DataGrid2", [](EmployeeLedger&, QWidget* e) { Key(e, Qt::Key_Tab); }},
        EndCase{"ClickOtherGrid", "DataGrid1",
                [](EmployeeLedger& s, QWidget*) { ClickCell(Grid(s, "DataGrid2"), 1, FirstShownColumn(Grid(s, "DataGrid2"))); }},
        EndCase{"ClickDataFromNames", "DataGrid2",
                [](EmployeeLedger& s, QWidget*) { ClickCell(Grid(s, "DataGrid1"), 1, FirstShownColumn(Grid(s, "DataGrid1"))); }},
        EndCase{"ClickOtherRow", "DataGrid1",
                [](EmployeeLedger& s, QWidget*) { ClickCell(Grid(s, "DataGrid1"), 1, FirstShownColumn(Grid(s, "DataGrid1"))); }},
        EndCase{"UpdateButton", "DataGrid1",
                [](EmployeeLedger& s, QWidget*) { QTest::mouseClick(s.findChild<QPushButton*>(u"cmdUpdate"_s), Qt::LeftButton); }},
        EndCase{"DeleteButton", "DataGrid1",
                [](EmployeeLedger& s, QWidget*) { QTest::mouseClick(s.findChild<QPushButton*>(u"cmdDelete"_s), Qt::LeftButton); }},
        EndCase{"AddButton", "DataGrid1",
                [](EmployeeLedger& s, QWidget*) { QTest::mouseClick(s.findChild<QPushButton*>(u"cmdAdd"_s), Qt::LeftButton); }},
        EndCase{"CancelButton", "DataGrid2",
                [](EmployeeLedger& s, QWidget*) { QTest::mouseClick(s.findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton); }},
        EndCase{"CloseWindow", "DataGrid1", [](EmployeeLedger& s, QWidget*) { s.close(); }},
        EndCase{"CloseWindowNames", "DataGrid2", [](EmployeeLedger& s, QWidget*) { s.close(); }},
        EndCase{"EscapeWindow", "DataGrid1", [](EmployeeLedger& s, QWidget*) { QTest::keyClick(&s, Qt::Key_Escape); }}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
