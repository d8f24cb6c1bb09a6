// A time converted with kanji by the input method (Mozc's ９時３０分, ２１時)
// typed into a shift grid's time cell is the time it says, in every shift
// grid, as the reservation form's time boxes take it.
#include "shift_grid_screens.h"
#include "support/fixture.h"
#include "support/grid_typing.h"
#include "support/key_typing.h"
#include "ui/number_typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez::time_cell_typing_test {
namespace {

using namespace Qt::Literals::StringLiterals;

struct KanjiTimeCase {
    const char* label;
    test::OpenShiftGrid open;
    ShiftField field;
    QString committed;  // what Mozc commits
    QString stored;
};

void PrintTo(const KanjiTimeCase& c, std::ostream* os) { *os << c.label; }

// The programs' full-width reading of digit boxes, installed for the test
// and taken away after it, as the programs' mains install it.
class NumberTypingInstalled {
public:
    NumberTypingInstalled()
    {
        if (!Watcher()) {
            AcceptFullWidthNumbersEverywhere(qApp);
            installed_ = Watcher();
        }
    }
    ~NumberTypingInstalled() { delete installed_; }
    NumberTypingInstalled(const NumberTypingInstalled&) = delete;
    NumberTypingInstalled& operator=(const NumberTypingInstalled&) = delete;

private:
    static QObject* Watcher()
    {
        return qApp->findChild<QObject*>(u"divezNumberTyping"_s, Qt::FindDirectChildrenOnly);
    }
    QObject* installed_ = nullptr;
};

// Lets Mozc compose and commit `text` over what the cell's editor holds,
// the editor focused as the user left it; returns the editor's input hints.
void CommitInto(QLineEdit* editor, const QString& text, Qt::InputMethodHints* hints)
{
    EXPECT_EQ(QApplication::focusWidget(), editor);
    *hints = editor->inputMethodHints();
    test::ComposeAndCommit(editor, text);
}

class KanjiTimeCellTest : public ::testing::TestWithParam<KanjiTimeCase> {};

TEST_P(KanjiTimeCellTest, IsTheTimeItSays)
{
    const KanjiTimeCase& c = GetParam();
    NumberTypingInstalled typing;
    test::TempWorkplace w(true);
    auto screen = c.open(w);
    ASSERT_GT(screen->model()->rowCount(), 0);
    const int column = screen->model()->ColumnOf(c.field);
    ASSERT_GE(column, 0);
    Qt::InputMethodHints hints;
    bool typed = false;
    const QStringList shown =
        test::EditCell(screen->grid(), screen->model()->index(0, column), [&](QLineEdit* editor) {
            typed = true;
            CommitInto(editor, c.committed, &hints);
        });
    EXPECT_TRUE(typed) << "no editor";
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(hints.testFlag(Qt::ImhTime));
    const ShiftRow row = screen->model()->Row(0);
    EXPECT_EQ(c.field == ShiftField::Start ? row.start : row.end, c.stored);
    screen->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, KanjiTimeCellTest,
    ::testing::Values(
        KanjiTimeCase{"DailyStart", test::OpenDailyGrid, ShiftField::Start, u"９時３０分"_s, u"09:30"_s},
        KanjiTimeCase{"DailyEndHourOnly", test::OpenDailyGrid, ShiftField::End, u"２１時"_s, u"21:00"_s},
        KanjiTimeCase{"DayEditorStart", test::OpenDayEditorGrid, ShiftField::Start, u"９時３０分"_s, u"09:30"_s},
        KanjiTimeCase{"DayEditorEnd", test::OpenDayEditorGrid, ShiftField::End, u"２１時"_s, u"21:00"_s},
        KanjiTimeCase{"BasicShiftsStart", test::OpenBasicShiftsGrid, ShiftField::Start, u"９時３０分"_s, u"09:30"_s},
        KanjiTimeCase{"BasicShiftsEnd", test::OpenBasicShiftsGrid, ShiftField::End, u"２１時"_s, u"21:00"_s}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez::time_cell_typing_test
