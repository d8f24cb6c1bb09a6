// The shift export screen over a long period: its grid reads a page of rows
// at a time as the user scrolls (the count comes from the database), in the
// order of the file it writes, and a date being typed is read once the
// typing rests, a step of the arrow keys or the wheel at once.
#include "export_fixture.h"
#include "core/transfer/export_store.h"
#include "transfer/export_widgets.h"
#include "transfer/shift_export_dialogs.h"
#include "ui/date_typing.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

constexpr int kPerDay = 350;  // more than a page: pages end inside a day
constexpr int kDays = 3;

class ExportGridPagingTest : public test::ExportScreenTest {
protected:
    void SetUp() override
    {
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表;
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (0, '', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, '山田　太郎', 'たろう', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (2, '佐藤花子', '', 0);
)"_s);
        // Rows alike in date, times and person, so only the ID orders them;
        // IDs given against the order, so the file's order is what counts.
        QStringList values;
        for (int i = 0; i < kPerDay * kDays; ++i) {
            const int day = i / kPerDay;
            const int person = 1 + i % 2;
            const QString start = i % 3 == 0 ? u"09:00"_s : u"10:00"_s;
            values << u"(%1, '2013-02-0%2', 1, %3, '%4', '%5', '17:00', 0, 7, 0, 0, 0, 0, 0)"_s.arg(5000 - i)
                          .arg(day + 1)
                          .arg(person)
                          .arg(person == 1 ? u"山田　太郎"_s : u"佐藤花子"_s, start);
        }
        w_.Run(u"INSERT INTO シフト表 VALUES "_s + values.join(u", "_s) + u";"_s);
        OpenSession(u"/x/divez.qrd"_s, QDate(2013, 2, 1), QDate(2013, 2, 3), &opener_);
    }

    // The IDs the grid shows, top to bottom (the first column).
    static QStringList ShownIds(const ExportGrid* grid)
    {
        QStringList ids;
        const QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            ids << m->index(r, 0).data().toString();
        return ids;
    }

    // Types `digits` over the day of `box`, the day selected as a click
    // and a double click leave it.
    static void TypeIntoTheDay(QDateEdit* box, const QString& digits)
    {
        box->setFocus(Qt::TabFocusReason);
        box->setCurrentSection(QDateTimeEdit::DaySection);
        box->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(box, digits);
    }

    FunctionOpener opener_{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
};

struct PagingCase {
    const char* label;
    const char* name;  // typed into the employee box; empty: everybody
    int rows;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.label; }

class ExportGridPaging : public ExportGridPagingTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ExportGridPaging, ReadsPagesAsScrolledInTheFilesOrder)
{
    test::Answers answers;
    ShiftExportDialog dialog(context_);
    dialog.show();
    if (*GetParam().name) {
        dialog.Picker()->lineEdit()->setText(QString::fromUtf8(GetParam().name));
        dialog.Picker()->Search();
    }
    ExportGrid* grid = dialog.Preview();
    // The count is the period's; what was read is a page of it.
    EXPECT_EQ(grid->RowCount(), GetParam().rows);
    const int first = grid->model()->rowCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, GetParam().rows);

    // Scrolled to the end, page after page, as a user would.
    grid->setFocus();
    QApplication::setActiveWindow(&dialog);
    int shown = first;
    for (int step = 0; step < 50; ++step) {
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        if (grid->model()->rowCount() == shown)
            break;
        shown = grid->model()->rowCount();
    }
    EXPECT_GT(shown, first);
    ASSERT_EQ(shown, GetParam().rows);

    // Every row once, in the whole read's order (the file's).
    QStringList wanted;
    for (const QSqlRecord& r : grid->Rows())
        wanted << r.value(u"ID"_s).toString();
    EXPECT_EQ(ShownIds(grid), wanted);
    EXPECT_EQ(QSet<QString>(wanted.begin(), wanted.end()).size(), GetParam().rows);
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ExportGridPaging,
    ::testing::Values(PagingCase{"Everybody", "", kPerDay * kDays},
                      PagingCase{"OneEmployee", "佐藤", kPerDay * kDays / 2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExportGridPagingTest, TypedDateIsReadOnceTheTypingRests)
{
    test::Answers answers;
    ShiftExportDialog dialog(context_);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ExportGrid* grid = dialog.Preview();
    ASSERT_EQ(grid->RowCount(), kPerDay * kDays);
    int changes = 0;
    const QAbstractItemModel* m = grid->model();
    QObject::connect(m, &QAbstractItemModel::modelReset, &dialog, [&changes] { ++changes; });
    QObject::connect(m, &QAbstractItemModel::layoutChanged, &dialog, [&changes] { ++changes; });
    QObject::connect(m, &QAbstractItemModel::rowsInserted, &dialog, [&changes] { ++changes; });
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, &dialog, [&changes] { ++changes; });

    auto* from = dialog.findChild<QDateEdit*>(u"DTPicker1"_s);
    ASSERT_NE(from, nullptr);
    AcceptTypedDates(from);
    TypeIntoTheDay(from, u"03"_s);
    EXPECT_EQ(from->date(), QDate(2013, 2, 3));
    // The digits come faster than a page is read: nothing is read as they
    // come, nor on the turn of the event loop after them.
    EXPECT_EQ(changes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    // Once the typing rests, the new period is read.
    EXPECT_TRUE(QTest::qWaitFor([&changes] { return changes > 0; }));
    EXPECT_EQ(grid->RowCount(), kPerDay);
    EXPECT_EQ(grid->model()->rowCount(), 200);
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(u'|').toStdString();
}

// A step of the period by the arrow keys or the wheel is no typing: the grid
// shows the new period on the next turn of the event loop, not after the
// pause that waits for a typed date's next digit.
struct StepCase {
    const char* label;
    std::function<void(QDateEdit*)> step;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.label; }

class PeriodStep : public ExportGridPagingTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PeriodStep, IsShownOnTheNextTurn)
{
    test::Answers answers;
    ShiftExportDialog dialog(context_);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ExportGrid* grid = dialog.Preview();
    ASSERT_EQ(grid->RowCount(), kPerDay * kDays);
    int resets = 0;
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, &dialog, [&resets] { ++resets; });
    auto* from = dialog.findChild<QDateEdit*>(u"DTPicker1"_s);
    ASSERT_NE(from, nullptr);
    AcceptTypedDates(from);
    from->setFocus(Qt::TabFocusReason);
    from->setCurrentSection(QDateTimeEdit::DaySection);
    GetParam().step(from);
    EXPECT_EQ(from->date(), QDate(2013, 2, 2));
    QCoreApplication::processEvents();
    // Asked of the model itself: the grid's own counts would read what waits.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(grid->model()->rowCount(), 200);
    EXPECT_EQ(grid->RowCount(), kPerDay * 2);
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PeriodStep,
    ::testing::Values(StepCase{"ArrowUp", [](QDateEdit* box) { QTest::keyClick(box, Qt::Key_Up); }},
                      StepCase{"Wheel",
                               [](QDateEdit* box) {
                                   const QPointF at(box->width() / 2.0, box->height() / 2.0);
                                   QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                                   QApplication::sendEvent(box, &wheel);
                               }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExportGridPagingTest, SavingRightAfterTypingWritesTheTypedPeriod)
{
    test::Answers answers;
    answers.noTo = u"曜日別シフト表"_s;
    ShiftExportDialog dialog(context_);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* from = dialog.findChild<QDateEdit*>(u"DTPicker1"_s);
    AcceptTypedDates(from);
    TypeIntoTheDay(from, u"03"_s);
    // Saved by a click before the pause is over: the count and the file are
    // the typed period's.
    answers.savePath = dir_.filePath(u"s.txt"_s);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"Command10"_s), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(answers.savePath)) << answers.messages.join(u'|').toStdString();
    const QStringList lines = test::ReadCp932(answers.savePath).split(u"\r\n"_s, Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 1 + kPerDay);
    EXPECT_EQ(dialog.Preview()->RowCount(), kPerDay);
}

}  // namespace
}  // namespace divez
