// The daily schedule's floating pickers and the places of its controls,
// driven with clicks and keys as a user does.

#include "shifts/daily_shift_schedule.h"
#include "shifts/day_form_controls.h"
#include "chart/shift_chart.h"
#include "shift_screen_support.h"
#include "support/fixture.h"
#include "support/key_typing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kDay(2024, 5, 10);  // five shifts
const QDate kEmptyDay(2024, 5, 11);

class DailyPickersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田', 0), (2, '山田　太郎', 0), "
               "(3, '佐藤　花子', 0), (4, '鈴木　一郎', 0), (5, '高橋', 0)"_s);
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(1, '2024-05-10', 0, 3, '佐藤　花子', '09:00', '17:30'),"
               "(2, '2024-05-10', 0, 0, NULL, '10:00', '15:00'),"
               "(3, '2024-05-10', 0, 1, '山田', '11:00', '18:00'),"
               "(4, '2024-05-10', 0, 2, '山田　太郎', '12:00', '20:00'),"
               "(5, '2024-05-10', 0, 4, '鈴木　一郎', '22:00', '06:00')"_s);
    }
    std::unique_ptr<DailyShiftSchedule> Open(const QDate& day, bool perDuty = false)
    {
        ShiftScreenSettings s;
        s.baseHour = 8;
        s.perDutyMode = perDuty;
        auto screen = std::make_unique<DailyShiftSchedule>(wp.db(), s, EditRights::Full(), nullptr, day);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QCoreApplication::processEvents();
        return screen;
    }
    static QComboBox* NamePicker(DailyShiftSchedule* s) { return s->findChild<QComboBox*>(u"dbcName"_s); }
    static QComboBox* BasicPicker(DailyShiftSchedule* s) { return s->findChild<QComboBox*>(u"Combo2"_s); }

    // The band of grid row `row` on the screen, from its top to the next row's.
    static QRect RowBand(DailyShiftSchedule* s, int row)
    {
        QTableView* grid = s->grid();
        const int column = s->model()->ColumnOf(ShiftField::Name);
        const QRect cell = grid->visualRect(s->model()->index(row, column));
        const QPoint top = grid->viewport()->mapTo(s, cell.topLeft());
        return QRect(top.x(), top.y(), cell.width(), grid->rowHeight(row));
    }
    static int CentreY(DailyShiftSchedule* s, QWidget* w)
    {
        return w->parentWidget()->mapTo(s, w->geometry().center()).y();
    }
    static void ClickCell(DailyShiftSchedule* s, int row, ShiftField field)
    {
        QTableView* grid = s->grid();
        const QRect cell = grid->visualRect(s->model()->index(row, s->model()->ColumnOf(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }
    QVariant Value(qint64 id, const char* column) const
    {
        return wp.Scalar(u"SELECT "_s + QString::fromUtf8(column) + u" FROM シフト表 WHERE ID = "_s
                         + QString::number(id));
    }

    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

#define EXPECT_WITHIN_BAND(s, w, row)                                                  \
    do {                                                                               \
        const QRect band = RowBand(s, row);                                            \
        const int centre = CentreY(s, w);                                              \
        EXPECT_GE(centre, band.top()) << "row " << (row);                              \
        EXPECT_LE(centre, band.bottom()) << "row " << (row);                           \
    } while (false)

TEST_F(DailyPickersTest, HiddenAtLoadAndFloatingOverTheClickedRow)
{
    auto s = Open(kDay);
    ASSERT_EQ(s->model()->rowCount(), 5);
    QComboBox* names = NamePicker(s.get());
    QComboBox* basics = BasicPicker(s.get());
    ASSERT_NE(names, nullptr);
    ASSERT_NE(basics, nullptr);
    EXPECT_FALSE(names->isVisible());
    EXPECT_FALSE(basics->isVisible());

    // The name cell of the third row: the name picker stands over it with
    // the row's name and takes the typing.
    ClickCell(s.get(), 2, ShiftField::Name);
    ASSERT_TRUE(names->isVisible());
    EXPECT_WITHIN_BAND(s.get(), names, 2);
    EXPECT_EQ(names->currentText(), u"山田"_s);
    EXPECT_TRUE(names->hasFocus());
    EXPECT_FALSE(basics->isVisible());
    // Not in the caption strip above the grid.
    EXPECT_GT(names->geometry().top(), s->grid()->parentWidget()->mapTo(s.get(), s->grid()->geometry().topLeft()).y());

    // A start cell of the second row: the basic shifts one row below it,
    // the name picker gone.
    ClickCell(s.get(), 1, ShiftField::Start);
    ASSERT_TRUE(basics->isVisible());
    EXPECT_FALSE(names->isVisible());
    EXPECT_WITHIN_BAND(s.get(), basics, 2);
    EXPECT_EQ(basics->currentIndex(), -1);  // no basic shift chosen yet

    // The name cell of the first row: the picker moves there.
    ClickCell(s.get(), 0, ShiftField::Name);
    ASSERT_TRUE(names->isVisible());
    EXPECT_WITHIN_BAND(s.get(), names, 0);
    EXPECT_EQ(names->currentText(), u"佐藤　花子"_s);
    EXPECT_FALSE(basics->isVisible());

    const QImage shot = s->grab().toImage();
    EXPECT_TRUE(shot.save(u"/tmp/daily_pickers_row0.png"_s));
}

// The basic-shift picker lists the basic shifts and nothing else: its caption
// "基本シフト" stands in the box while none is chosen, and the first step down
// the list puts the first basic shift on the row.
TEST_F(DailyPickersTest, TheBasicShiftPickerListsOnlyTheBasicShiftsUnderItsCaption)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
           "(90, '1999-01-01', 0, 0, '遅番', '14:00', '22:00', 0),"
           "(91, '1999-01-01', 0, 0, '早番', '07:00', '15:00', 0)"_s);
    auto s = Open(kDay);
    QComboBox* basics = BasicPicker(s.get());
    ClickCell(s.get(), 1, ShiftField::Start);
    ASSERT_TRUE(basics->isVisible());
    QStringList entries;
    for (int i = 0; i < basics->count(); ++i)
        entries << basics->itemText(i);
    EXPECT_EQ(entries, (QStringList{u"早番"_s, u"遅番"_s}));
    EXPECT_EQ(basics->currentIndex(), -1);
    EXPECT_EQ(basics->placeholderText(), u"基本シフト"_s);

    const qint64 id = s->model()->Row(1).id;
    QTest::keyClick(basics, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(Value(id, "出勤時刻").toString(), u"07:00"_s);
    EXPECT_EQ(Value(id, "退勤時刻").toString(), u"15:00"_s);
    // Shown again on a time cell, it reads its caption, not the shift last picked.
    ClickCell(s.get(), 0, ShiftField::End);
    ASSERT_TRUE(basics->isVisible());
    EXPECT_EQ(basics->currentIndex(), -1);
}

TEST_F(DailyPickersTest, AnAddedRowGetsBothPickers)
{
    auto s = Open(kDay);
    auto* add = s->findChild<QPushButton*>(u"Command8"_s);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    QCoreApplication::processEvents();
    ASSERT_EQ(s->model()->rowCount(), 6);
    const int row = s->CurrentRow();
    ASSERT_EQ(row, 5);
    QComboBox* names = NamePicker(s.get());
    QComboBox* basics = BasicPicker(s.get());
    ASSERT_TRUE(names->isVisible());
    ASSERT_TRUE(basics->isVisible());
    EXPECT_TRUE(names->hasFocus());
    EXPECT_WITHIN_BAND(s.get(), names, row);
    const QRect band = RowBand(s.get(), row);
    const int centre = CentreY(s.get(), basics);
    EXPECT_GE(centre, band.bottom());  // one row lower
    EXPECT_LE(centre, band.bottom() + band.height());
    // Enter in the name picker hands the focus back to the grid and the
    // picker leaves.
    test::TypeKeys(names->lineEdit(), u"高橋"_s);
    QTest::keyClick(names, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->model()->Row(row).name.value_or(QString()), u"高橋"_s);
    EXPECT_TRUE(s->grid()->hasFocus());
    EXPECT_FALSE(names->isVisible());
    const QImage shot = s->grab().toImage();
    EXPECT_TRUE(shot.save(u"/tmp/daily_pickers_added.png"_s));
}

struct DayStepCase {
    const char* name;
    const char* button;
};
void PrintTo(const DayStepCase& c, std::ostream* os) { *os << c.name; }

class DailyPickersStepTest : public DailyPickersTest, public ::testing::WithParamInterface<DayStepCase> {};

TEST_P(DailyPickersStepTest, ADayStepHidesThePickers)
{
    auto s = Open(kDay);
    ClickCell(s.get(), 1, ShiftField::Start);
    ASSERT_TRUE(BasicPicker(s.get())->isVisible());
    ClickCell(s.get(), 3, ShiftField::Name);
    ASSERT_TRUE(NamePicker(s.get())->isVisible());
    auto* button = s->findChild<QPushButton*>(QString::fromLatin1(GetParam().button));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QCoreApplication::processEvents();
    EXPECT_NE(s->ShownDate(), kDay);
    EXPECT_FALSE(NamePicker(s.get())->isVisible());
    EXPECT_FALSE(BasicPicker(s.get())->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, DailyPickersStepTest,
                         ::testing::Values(DayStepCase{"Previous", "Command1"}, DayStepCase{"Next", "Command2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyPickersTest, ANameTypedIntoTheGridShowsInThePicker)
{
    auto s = Open(kDay);
    // The unassigned second row, reached by keys from its start cell.
    ClickCell(s.get(), 1, ShiftField::Start);
    s->grid()->setFocus();
    QTest::keyClick(s->grid(), Qt::Key_Left);
    ASSERT_EQ(s->grid()->currentIndex().column(), s->model()->ColumnOf(ShiftField::Name));
    ASSERT_EQ(s->CurrentRow(), 1);
    EXPECT_FALSE(BasicPicker(s.get())->isVisible());  // not a time column
    // Typed into the cell itself: the first key opens the cell's editor.
    for (const QChar c : u"高橋"_s)
        test::TypeKeys(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->grid()->hasFocus());  // Enter in the cell keeps the focus in the grid
    EXPECT_EQ(Value(2, "氏名").toString(), u"高橋"_s);
    EXPECT_EQ(Value(2, "氏名ID").toInt(), 5);
    QComboBox* names = NamePicker(s.get());
    EXPECT_TRUE(names->isVisible());
    EXPECT_EQ(names->currentText(), u"高橋"_s);
    EXPECT_WITHIN_BAND(s.get(), names, 1);
    const QImage shot = s->grab().toImage();
    EXPECT_TRUE(shot.save(u"/tmp/daily_pickers_typed.png"_s));
}

TEST_F(DailyPickersTest, PickingOneOfTwoPeopleOfOneNameAssignsThatPerson)
{
    // Two employees share a full name; the list tells them apart by order.
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (6, '同名　一郎', 0), (7, '同名　一郎', 0)"_s);
    for (const int pick : {0, 1}) {
        SCOPED_TRACE(pick);
        auto s = Open(kDay);
        ClickCell(s.get(), 1, ShiftField::Name);  // the undecided row
        QComboBox* names = NamePicker(s.get());
        ASSERT_TRUE(names->isVisible());
        names->lineEdit()->selectAll();
        test::TypeKeys(names->lineEdit(), u"同名"_s);
        QCoreApplication::processEvents();
        ASSERT_EQ(names->count(), 2);
        names->showPopup();
        QAbstractItemView* list = names->view();
        QCoreApplication::processEvents();
        const QRect item = list->visualRect(list->model()->index(pick, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QCoreApplication::processEvents();
        EXPECT_EQ(Value(2, "氏名").toString(), u"同名　一郎"_s);
        EXPECT_EQ(Value(2, "氏名ID").toInt(), 6 + pick);
        wp.Run(u"UPDATE シフト表 SET 氏名ID = 0, 氏名 = NULL WHERE ID = 2"_s);
    }
}

TEST_F(DailyPickersTest, ScrollingTheGridTakesThePickersAwayAndAClickBringsThemBack)
{
    // Thirty rows: more than the grid shows.
    QString values;
    for (int i = 0; i < 30; ++i) {
        values += (i ? u","_s : QString()) + u"("_s + QString::number(100 + i)
                  + u", '2024-05-12', 0, 0, NULL, '09:00', '10:00')"_s;
    }
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "_s + values);
    auto s = Open(QDate(2024, 5, 12));
    ASSERT_EQ(s->model()->rowCount(), 30);
    QScrollBar* rows = s->grid()->verticalScrollBar();
    ASSERT_GT(rows->maximum(), 3);
    ClickCell(s.get(), 4, ShiftField::Name);
    QComboBox* names = NamePicker(s.get());
    ASSERT_TRUE(names->isVisible());
    EXPECT_WITHIN_BAND(s.get(), names, 4);
    // Two rows down: the pickers go.
    rows->setValue(2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(names->isVisible());
    // A click on a row now shown brings the name picker over that row.
    ClickCell(s.get(), 6, ShiftField::Name);
    ASSERT_TRUE(names->isVisible());
    EXPECT_WITHIN_BAND(s.get(), names, 6);
}

TEST_F(DailyPickersTest, TheNameColumnScrolledAsideTakesThePickerAway)
{
    auto s = Open(kDay);
    QScrollBar* columns = s->grid()->horizontalScrollBar();
    ASSERT_GT(columns->maximum(), 0);  // the grid is narrower than its columns
    ClickCell(s.get(), 1, ShiftField::Name);
    QComboBox* names = NamePicker(s.get());
    ASSERT_TRUE(names->isVisible());
    columns->setValue(columns->maximum());
    QCoreApplication::processEvents();
    EXPECT_FALSE(names->isVisible());
}

// The places of the grid, the chart and the buttons, on the screen.
QList<QRect> ControlPlaces(DailyShiftSchedule* s)
{
    QList<QRect> places;
    for (QWidget* w : std::initializer_list<QWidget*>{
             s->grid(), s->chart(), s->findChild<QPushButton*>(u"Command1"_s),
             s->findChild<QPushButton*>(u"Command2"_s), s->findChild<QPushButton*>(u"Command8"_s),
             s->findChild<QPushButton*>(u"cmdMasterCancel"_s), s->findChild<QWidget*>(u"List3"_s)}) {
        if (!w) {
            places << QRect();
            continue;
        }
        places << QRect(w->parentWidget()->mapTo(s, w->geometry().topLeft()), w->size());
    }
    return places;
}

struct PlaceCase {
    const char* name;
    QDate day;
    bool perDuty;
    bool dutyPicker = false;  // duties exist and 勤務担当の表示 was clicked
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class DailyPlacesTest : public DailyPickersTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(DailyPlacesTest, ControlsKeepTheirPlaces)
{
    // The reference: a day with rows, no template buttons, no duty caption
    // and no reservations.
    std::vector<QRect> reference;
    {
        auto s = Open(kDay);
        ASSERT_FALSE(s->findChild<QPushButton*>(u"Command4"_s)->isVisible());
        ASSERT_FALSE(s->findChild<QLabel*>(u"lblTantou"_s)->isVisible());
        ASSERT_FALSE(s->findChild<QWidget*>(u"List2"_s)->isVisible());
        const QList<QRect> places = ControlPlaces(s.get());
        reference.assign(places.begin(), places.end());
    }
    const PlaceCase& c = GetParam();
    wp.Run(u"INSERT INTO 予約表 (ID, 日付, 開始時刻, ご予約名) VALUES (1, '2024-05-10', '18:30', 'Y')"_s);
    if (c.dutyPicker)
        wp.Run(u"INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール'), (2, '厨房')"_s);
    auto s = Open(c.day, c.perDuty);
    if (c.dutyPicker) {
        auto* show = s->findChild<QPushButton*>(u"Command5"_s);
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(show->isVisible());
        QTest::mouseClick(show, Qt::LeftButton, {}, show->rect().center());
        QCoreApplication::processEvents();
        auto* reload = s->findChild<QPushButton*>(u"Command3"_s);
        ASSERT_TRUE(reload->isVisible());
        // The small reload button still shows its whole caption.
        EXPECT_LE(reload->fontMetrics().horizontalAdvance(u"(U)"_s), reload->width());
    }
    const QList<QRect> places = ControlPlaces(s.get());
    ASSERT_EQ(places.size(), int(reference.size()));
    for (int i = 0; i < places.size(); ++i)
        EXPECT_EQ(places[i], reference[size_t(i)]) << "control " << i;
    const QImage shot = s->grab().toImage();
    EXPECT_TRUE(shot.save(u"/tmp/daily_places_"_s + QString::fromLatin1(c.name) + u".png"_s));
}

INSTANTIATE_TEST_SUITE_P(Table, DailyPlacesTest,
                         ::testing::Values(PlaceCase{"TemplateButtonsShown", kEmptyDay, false},
                                           PlaceCase{"DutyCaptionShown", kDay, true},
                                           PlaceCase{"ReservationsShown", kDay, false},
                                           PlaceCase{"AllShown", kEmptyDay, true},
                                           PlaceCase{"DutyPickerShown", kDay, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyPickersTest, StaffListOneLineAndReloadButtonSmall)
{
    auto s = Open(kEmptyDay);
    auto* staff = s->findChild<QListWidget*>(u"lstStaff"_s);
    ASSERT_NE(staff, nullptr);
    ASSERT_GE(staff->count(), 2);
    // One name at a time.
    const int line = staff->visualItemRect(staff->item(0)).height();
    EXPECT_LT(staff->height(), 2 * line);
    EXPECT_EQ(staff->width(), TwipsToPx(2175));
    auto* reload = s->findChild<QPushButton*>(u"Command3"_s);
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(reload->size(), QSize(TwipsToPx(375), TwipsToPx(255)));
}

}  // namespace
}  // namespace divez
