// The table and combined export screens over many rows: each grid reads a
// page at a time as the user scrolls (its count comes from the database),
// shows every row once scrolled to the end, in the order of the file the
// screen writes, and the file holds every row.
#include "export_fixture.h"
#include "core/transfer/export_store.h"
#include "core/transfer/table_file.h"
#include "transfer/combined_export_dialog.h"
#include "transfer/export_widgets.h"
#include "transfer/table_export_dialog.h"
#include "ui/date_typing.h"
#include "support/key_typing.h"
#include "ui/number_typing.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

constexpr int kPerDay = 350;  // more than a page: pages end inside a day
constexpr int kDays = 3;
constexpr int kMoreEmployees = 450;  // the ledger too runs over pages

class ExportScreensPagingTest : public test::ExportScreenTest {
protected:
    void SetUp() override
    {
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表; DELETE FROM 出勤簿;
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (0, '', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, '山田　太郎', 'たろう', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (2, '佐藤花子', '', 0);
)"_s);
        QStringList employees;
        for (int i = 0; i < kMoreEmployees; ++i)
            employees << u"(%1, '社員%1', '', 0)"_s.arg(10 + i);
        w_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES "_s + employees.join(u", "_s) + u";"_s);
        // Rows alike in date, times and person, so only the ID orders them;
        // IDs given against the order, so the file's order is what counts.
        QStringList shifts;
        QStringList attendance;
        for (int i = 0; i < kPerDay * kDays; ++i) {
            const int day = i / kPerDay;
            const int person = 1 + i % 2;
            const QString name = person == 1 ? u"山田　太郎"_s : u"佐藤花子"_s;
            const QString start = i % 3 == 0 ? u"09:00"_s : u"10:00"_s;
            shifts << u"(%1, '2013-02-0%2', 1, %3, '%4', '%5', '17:00', 0, 7, 0, 0, 0, 0, 0)"_s.arg(5000 - i)
                          .arg(day + 1)
                          .arg(person)
                          .arg(name, start);
            attendance << u"(%1, '2013-02-0%2', %3, '%4', '%5', '17:00', 0, 7, 0, 0, 0, 0, 0, 1)"_s.arg(9000 - i)
                              .arg(day + 1)
                              .arg(person)
                              .arg(name, start);
        }
        w_.Run(u"INSERT INTO シフト表 VALUES "_s + shifts.join(u", "_s) + u";"_s);
        w_.Run(u"INSERT INTO 出勤簿 VALUES "_s + attendance.join(u", "_s) + u";"_s);
        OpenSession(u"/x/shop.qrd"_s, QDate(2013, 2, 1), QDate(2013, 2, 3), &opener_);
    }

    FunctionOpener opener_{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
};

// The IDs (first column) a grid shows, top to bottom.
QStringList ShownIds(const ExportGrid* grid)
{
    QStringList ids;
    const QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        ids << m->index(r, 0).data().toString();
    return ids;
}

// The first field of every line of a written tab-separated file after its
// heading.
QStringList WrittenIds(const QString& path)
{
    QStringList lines = test::ReadCp932(path).split(u"\r\n"_s);
    if (!lines.isEmpty())
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList ids;
    for (const QString& line : lines)
        ids << line.section(u'\t', 0, 0);
    return ids;
}

// One screen and one of its grids, opened as the user opens it.
struct Screen {
    std::unique_ptr<QDialog> dialog;
    ExportGrid* grid = nullptr;
    // Writes the screen's files into `folder`; gives the path of the grid's file.
    std::function<QString(test::Answers&, const QString& folder)> save;
};

struct ScreenCase {
    const char* label;
    std::function<Screen(const ScreenContext&)> open;
    int rows;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.label; }

Screen TableScreen(const ScreenContext& context, TableExportDialog::Table table)
{
    auto* dialog = new TableExportDialog(context, table);
    if (table == TableExportDialog::Table::Attendance)
        dialog->SetPeriod(QDate(2013, 2, 1), QDate(2013, 2, 3));
    Screen s;
    s.dialog.reset(dialog);
    s.grid = dialog->Grid();
    s.save = [dialog](test::Answers& answers, const QString& folder) {
        answers.savePath = QDir(folder).filePath(u"table.txt"_s);
        EXPECT_TRUE(dialog->SaveExport());
        return answers.savePath;
    };
    return s;
}

Screen CombinedScreen(const ScreenContext& context, ExportGrid* (CombinedExportDialog::*grid)() const,
                      const QString& kind)
{
    auto* dialog = new CombinedExportDialog(context);
    Screen s;
    s.dialog.reset(dialog);
    s.grid = (dialog->*grid)();
    s.save = [dialog, kind](test::Answers& answers, const QString& folder) {
        answers.savePath = QDir(folder).filePath(u"combined.txt"_s);
        EXPECT_TRUE(dialog->SaveExportFiles());
        return QDir(folder).filePath(u"combined"_s + kind + u".txt"_s);
    };
    return s;
}

class ExportScreensPaging : public ExportScreensPagingTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ExportScreensPaging, ShowsEveryRowOnceScrolledAndWritesThemAll)
{
    const ScreenCase& c = GetParam();
    test::Answers answers;
    Screen screen = c.open(context_);
    screen.dialog->show();
    ExportGrid* grid = screen.grid;
    // The count is the whole read's; what was read is a page of it.
    EXPECT_EQ(grid->RowCount(), c.rows);
    const int first = grid->model()->rowCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, c.rows);

    // Scrolled to the end, page after page, as a user would.
    QApplication::setActiveWindow(screen.dialog.get());
    grid->setFocus();
    int shown = first;
    for (int step = 0; step < 50; ++step) {
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        if (grid->model()->rowCount() == shown)
            break;
        shown = grid->model()->rowCount();
    }
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(u'|').toStdString();
    ASSERT_EQ(shown, c.rows);
    // The last row is the current one and on screen.
    const QModelIndex current = grid->currentIndex();
    EXPECT_EQ(current.row(), c.rows - 1);
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(current)));

    // The file holds every row, in the order the grid showed them (the
    // ledger's grid is read anew once its contacts were stored trimmed).
    const QStringList shownIds = ShownIds(grid);
    const QString path = screen.save(answers, dir_.path());
    const QStringList written = WrittenIds(path);
    EXPECT_EQ(written.size(), c.rows);
    EXPECT_EQ(shownIds, written);
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()).size(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ExportScreensPaging,
    ::testing::Values(
        ScreenCase{"AttendanceTable",
                   [](const ScreenContext& c) { return TableScreen(c, TableExportDialog::Table::Attendance); },
                   kPerDay * kDays},
        ScreenCase{"LedgerTable", [](const ScreenContext& c) { return TableScreen(c, TableExportDialog::Table::Ledger); },
                   kMoreEmployees + 2},
        ScreenCase{"CombinedShifts",
                   [](const ScreenContext& c) {
                       return CombinedScreen(c, &CombinedExportDialog::ShiftGrid, ShiftKind());
                   },
                   kPerDay * kDays},
        ScreenCase{"CombinedAttendance",
                   [](const ScreenContext& c) {
                       return CombinedScreen(c, &CombinedExportDialog::AttendanceGrid, AttendanceKind());
                   },
                   kPerDay * kDays},
        ScreenCase{"CombinedLedger",
                   [](const ScreenContext& c) {
                       return CombinedScreen(c, &CombinedExportDialog::LedgerGrid, LedgerKind());
                   },
                   kMoreEmployees + 2}),
    [](const auto& info) { return std::string(info.param.label); });

// A date typed into the period is read once the typing rests, not at each
// key, on both screens with a period.
struct TypingCase {
    const char* label;
    std::function<Screen(const ScreenContext&)> open;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.label; }

class PeriodTyping : public ExportScreensPagingTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(PeriodTyping, ReadsOnceTheTypingRests)
{
    test::Answers answers;
    int changes = 0;  // outlives the screen whose signals count here
    Screen screen = GetParam().open(context_);
    screen.dialog->show();
    QApplication::setActiveWindow(screen.dialog.get());
    ExportGrid* grid = screen.grid;
    ASSERT_EQ(grid->RowCount(), kPerDay * kDays);
    const QAbstractItemModel* m = grid->model();
    QObject::connect(m, &QAbstractItemModel::modelReset, screen.dialog.get(), [&changes] { ++changes; });
    QObject::connect(m, &QAbstractItemModel::rowsInserted, screen.dialog.get(), [&changes] { ++changes; });

    auto* from = screen.dialog->findChild<QDateEdit*>(u"DTPicker1"_s);
    ASSERT_NE(from, nullptr);
    AcceptTypedDates(from);
    from->setFocus(Qt::TabFocusReason);
    from->setCurrentSection(QDateTimeEdit::DaySection);
    from->setSelectedSection(QDateTimeEdit::DaySection);
    // The day's two digits, as fast as keys come: nothing is read as they
    // come, nor on the turn of the event loop after them.
    QTest::keyClicks(from, u"03"_s);
    EXPECT_EQ(from->date(), QDate(2013, 2, 3));
    EXPECT_EQ(changes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    // Once the typing rests, the new period is read.
    EXPECT_TRUE(QTest::qWaitFor([&changes] { return changes > 0; }));
    EXPECT_EQ(grid->RowCount(), kPerDay);
    EXPECT_EQ(grid->model()->rowCount(), 200);
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PeriodTyping,
    ::testing::Values(
        TypingCase{"AttendanceTable",
                   [](const ScreenContext& c) { return TableScreen(c, TableExportDialog::Table::Attendance); }},
        TypingCase{"CombinedShifts",
                   [](const ScreenContext& c) {
                       return CombinedScreen(c, &CombinedExportDialog::ShiftGrid, ShiftKind());
                   }},
        TypingCase{"CombinedAttendance",
                   [](const ScreenContext& c) {
                       return CombinedScreen(c, &CombinedExportDialog::AttendanceGrid, AttendanceKind());
                   }}),
    [](const auto& info) { return std::string(info.param.label); });

// A whole year typed into the period's start (its year selected, as Tab
// leaves it) is read without another key: the box and the grid follow the
// year once the typing rests, however the digits came.
enum class YearForm { Keys, FullWidthKeys, MozcWhole };

struct YearCase {
    const char* label;
    YearForm form;
    std::function<Screen(const ScreenContext&)> open;
};

void PrintTo(const YearCase& c, std::ostream* os) { *os << c.label; }

void TypeYear(QDateEdit* box, YearForm form, const QString& year)
{
    const QString full = test::FullWidth(year);
    switch (form) {
    case YearForm::Keys:
        QTest::keyClicks(box, year);
        break;
    case YearForm::FullWidthKeys:
        test::TypeKeys(box, full);
        break;
    case YearForm::MozcWhole:
        test::ComposeAndCommit(box, full);
        break;
    }
}

// The screen shown on a period a year after the rows (nothing to show),
// its start focused with the year selected, as Tab leaves it.
struct Period {
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
};

void ShowOnAnEmptyPeriod(const Screen& screen, Period& period)
{
    screen.dialog->show();
    QApplication::setActiveWindow(screen.dialog.get());
    period.from = screen.dialog->findChild<QDateEdit*>(u"DTPicker1"_s);
    period.to = screen.dialog->findChild<QDateEdit*>(u"DTPicker2"_s);
    ASSERT_NE(period.from, nullptr);
    ASSERT_NE(period.to, nullptr);
    AcceptTypedDates(period.from);
    period.to->setDate(QDate(2014, 2, 3));
    period.from->setDate(QDate(2014, 2, 1));
    ExportGrid* grid = screen.grid;
    ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->model()->rowCount() == 0; }));
    ASSERT_EQ(grid->RowCount(), 0);

    period.from->setFocus(Qt::TabFocusReason);
    period.from->setCurrentSection(QDateTimeEdit::YearSection);
    period.from->setSelectedSection(QDateTimeEdit::YearSection);
}

class PeriodYearTyping : public ExportScreensPagingTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(PeriodYearTyping, TheGridFollowsWithoutAnotherKey)
{
    AcceptFullWidthNumbersEverywhere(qApp);
    test::Answers answers;
    Screen screen = GetParam().open(context_);
    Period period;
    ShowOnAnEmptyPeriod(screen, period);
    if (HasFatalFailure())
        return;
    ExportGrid* grid = screen.grid;
    QDateEdit* from = period.from;
    QDateEdit* to = period.to;
    TypeYear(from, GetParam().form, u"2013"_s);
    EXPECT_EQ(from->date(), QDate(2013, 2, 1));
    // Neither a key nor a click after the year: the grid reads the period
    // the box shows once the typing rests.
    EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->model()->rowCount() == 200; }, 3000));
    EXPECT_EQ(from->date(), QDate(2013, 2, 1));
    EXPECT_EQ(to->date(), QDate(2014, 2, 3));
    EXPECT_EQ(grid->RowCount(), kPerDay * kDays);
    // Enter then ends the typing on the same period.
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(from->date(), QDate(2013, 2, 1));
    EXPECT_EQ(to->date(), QDate(2014, 2, 3));
    EXPECT_EQ(grid->RowCount(), kPerDay * kDays);
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(u'|').toStdString();
}

// A typing that ends refused leaves the box on its old date, and the grid
// follows it back from what it showed while the typing rested.
TEST_F(ExportScreensPagingTest, ARefusedTypingTakesTheGridBackToTheOldPeriod)
{
    test::Answers answers;
    Screen screen = TableScreen(context_, TableExportDialog::Table::Attendance);
    Period period;
    ShowOnAnEmptyPeriod(screen, period);
    if (HasFatalFailure())
        return;
    ExportGrid* grid = screen.grid;
    QDateEdit* from = period.from;
    QDateEdit* to = period.to;
    QTest::keyClicks(from, u"2013"_s);
    EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->model()->rowCount() == 200; }, 3000));
    QTest::keyClicks(from, u"/13"_s);  // no 13th month
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&answers] { return !answers.messages.isEmpty(); }, 3000));
    EXPECT_EQ(answers.messages, QStringList{BadTypedDateMessage()});
    EXPECT_EQ(from->date(), QDate(2014, 2, 1));
    EXPECT_EQ(to->date(), QDate(2014, 2, 3));
    EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->model()->rowCount() == 0; }, 3000));
    EXPECT_EQ(grid->RowCount(), 0);
}

Screen AttendanceTable(const ScreenContext& c) { return TableScreen(c, TableExportDialog::Table::Attendance); }
Screen CombinedShifts(const ScreenContext& c)
{
    return CombinedScreen(c, &CombinedExportDialog::ShiftGrid, ShiftKind());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PeriodYearTyping,
    ::testing::Values(YearCase{"AttendanceTableKeys", YearForm::Keys, AttendanceTable},
                      YearCase{"AttendanceTableFullWidthKeys", YearForm::FullWidthKeys, AttendanceTable},
                      YearCase{"AttendanceTableMozcWhole", YearForm::MozcWhole, AttendanceTable},
                      YearCase{"CombinedShiftsKeys", YearForm::Keys, CombinedShifts},
                      YearCase{"CombinedShiftsMozcWhole", YearForm::MozcWhole, CombinedShifts}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
