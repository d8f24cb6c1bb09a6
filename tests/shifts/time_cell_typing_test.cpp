// A time converted with kanji by the input method (Mozc's ９時３０分, ２１時)
// typed into a shift grid's time cell is the time it says, in every shift
// grid, as the reservation form's time boxes take it.
#include "shifts/basic_shift_editor.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/day_shift_editor.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/number_typing.h"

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

namespace divez::time_cell_typing_test {
namespace {

using namespace Qt::Literals::StringLiterals;

ShiftScreenSettings Settings()
{
    ShiftScreenSettings s;
    s.baseHour = 5;
    return s;
}

const QDate kDay(2030, 1, 4);

using Open = std::function<std::unique_ptr<ShiftScreenBase>(const test::TempWorkplace&)>;

std::unique_ptr<ShiftScreenBase> OpenDaily(const test::TempWorkplace& w)
{
    auto s = std::make_unique<DailyShiftSchedule>(w.db(), Settings(), EditRights::Full(), nullptr, kDay);
    s->AddDayShift();
    return s;
}

std::unique_ptr<ShiftScreenBase> OpenDayEditor(const test::TempWorkplace& w)
{
    w.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
          "VALUES (900001, '2030-01-04', 1, 1, '', '09:00', '17:00', 0)"_s);
    return std::make_unique<DayShiftEditor>(w.db(), Settings(), EditRights::Full(), kDay);
}

std::unique_ptr<ShiftScreenBase> OpenBasicShifts(const test::TempWorkplace& w)
{
    return std::make_unique<BasicShiftEditor>(w.db(), Settings(), EditRights::Full());
}

struct KanjiTimeCase {
    const char* label;
    Open open;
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

// Opens the cell's editor, lets Mozc compose and commit `text` over what it
// holds, and ends the edit with Enter. Returns the texts of the message
// boxes shown meanwhile (each dismissed) and the editor's input hints.
QStringList CommitIntoCell(QAbstractItemView* grid, const QModelIndex& index, const QString& text,
                           Qt::InputMethodHints* hints)
{
    QStringList shown;
    QTimer dismisser;
    dismisser.setInterval(30);
    QObject::connect(&dismisser, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown << box->text();
        if (QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->escapeButton())
            button->click();
        else
            box->reject();
    });
    dismisser.start();
    QWidget* window = grid->window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor)
        return {u"no editor"_s};
    *hints = editor->inputMethodHints();
    editor->selectAll();
    test::ComposeAndCommit(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    for (int i = 0; i < 20; ++i)
        QTest::qWait(20);
    return shown;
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
    const QStringList shown = CommitIntoCell(screen->grid(), screen->model()->index(0, column), c.committed, &hints);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(hints.testFlag(Qt::ImhTime));
    const ShiftRow row = screen->model()->Row(0);
    EXPECT_EQ(c.field == ShiftField::Start ? row.start : row.end, c.stored);
    screen->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, KanjiTimeCellTest,
    ::testing::Values(
        KanjiTimeCase{"DailyStart", OpenDaily, ShiftField::Start, u"９時３０分"_s, u"09:30"_s},
        KanjiTimeCase{"DailyEndHourOnly", OpenDaily, ShiftField::End, u"２１時"_s, u"21:00"_s},
        KanjiTimeCase{"DayEditorStart", OpenDayEditor, ShiftField::Start, u"９時３０分"_s, u"09:30"_s},
        KanjiTimeCase{"DayEditorEnd", OpenDayEditor, ShiftField::End, u"２１時"_s, u"21:00"_s},
        KanjiTimeCase{"BasicShiftsStart", OpenBasicShifts, ShiftField::Start, u"９時３０分"_s, u"09:30"_s},
        KanjiTimeCase{"BasicShiftsEnd", OpenBasicShifts, ShiftField::End, u"２１時"_s, u"21:00"_s}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez::time_cell_typing_test
