// The work-record screen in its three layouts, driven with real widgets on
// a small workplace file: the list, pages, pickers, hand-off, print and the
// bars beside the rows.
#include "attendance/attendance_screens.h"
#include "core/attendance/work_record.h"
#include "core/attendance/work_record_print.h"
#include "attendance/work_record_table.h"
#include "chart/layout_profile.h"
#include "chart/shift_chart.h"
#include "data/database.h"
#include "core/printing/print_canvas.h"
#include "support/cut_off.h"
#include "support/fixture.h"
#include "support/statement_watch.h"
#include "support/key_typing.h"
#include "support/other_program_lock.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// The fixture fills a temporary workplace with two days of matched and unmatched work, opens the
// screen on it through Open, and records what would otherwise leave the screen: message boxes go
// to messages_ and requests for other forms to opened_. The later fixtures build on it, so a
// changed row here shifts the counts expected in many tests.
class WorkRecordTableTest : public ::testing::Test {
protected:
    // In the default period this gives five entries: attendance 1 is 20 minutes late against shift
    // 10, 2 and 3 match their shifts, 4 has no shift, and shift 13 has no attendance. Shift 14,
    // without an employee, is not listed.
    void SetUp() override
    {
        w_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '青木', 0), (2, '井上', 0), (3, '上田', -1);"
               "INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(1, '2025-04-01', 1, '青木', '09:20', '17:00'),"
               "(2, '2025-04-01', 2, '井上', '09:00', '17:00'),"
               "(3, '2025-04-02', 1, '青木', '22:00', '06:00'),"
               "(4, '2025-04-03', 2, '井上', 'e01:30', '06:00');"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               "(10, '2025-04-01', 0, 1, '青木', '09:00', '17:00'),"
               "(11, '2025-04-01', 0, 2, '井上', '09:00', '17:00'),"
               "(12, '2025-04-02', 0, 1, '青木', '22:00', '06:00'),"
               "(13, '2025-04-02', 0, 2, '井上', '10:00', '15:00'),"
               "(14, '2025-04-02', 0, 0, NULL, '10:00', '15:00');"_s);
        session_.Period = {QDate(2025, 4, 1), QDate(2025, 4, 3)};
        session_.Geometry.State = WindowState::Normal;
        session_.Geometry.Width = 12000;
        session_.Geometry.Height = 8520;
        // With the day starting at 5, e01:30 lies 20.5 hours into the business day; the bar
        // positions expected below rest on this.
        session_.BaseHour = 5;
        // Answering Ok at once keeps a message box from stopping the test; the text is kept so a
        // test can check that exactly one message, or none, was shown.
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& m) {
            messages_ << m.text;
            return QMessageBox::Ok;
        });
    }
    // The handler installed in SetUp captures this fixture, so the former one has to be back
    // before the fixture is destroyed.
    void TearDown() override { SetMessageHandler(previous_); }

    // Waiting for the window to be exposed also runs the event loop, so the short sample period is
    // fully listed on return. Tests that must see the screen before that use OpenAtOnce of the
    // long-period fixture instead.
    std::unique_ptr<WorkRecordTable> Open(const char* form)
    {
        const LayoutProfile* profile = ProfileFor(QString::fromLatin1(form));
        EXPECT_NE(profile, nullptr);
        auto screen = std::make_unique<WorkRecordTable>(w_.db(), session_, *profile, &opener_);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        return screen;
    }

    // A cell without an item reads as an empty string, so rows below the end of the list can be
    // compared like filled ones.
    static QStringList GridRow(WorkRecordTable& t, int row)
    {
        auto* grid = t.findChild<QTableWidget*>(u"MSFlexGrid1"_s);
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
        return cells;
    }

    // Finds a widget by its object name and type. The result is null where a layout has no such
    // widget, which some tests check on purpose.
    template <class W>
    static W* Child(WorkRecordTable& t, const char* name)
    {
        return t.findChild<W*>(QString::fromLatin1(name));
    }

    // Declared first and so destroyed last among the members, after everything that may still
    // refer to the workplace.
    test::TempWorkplace w_;
    // The screen takes its period from here and writes it back on closing, so a test sets the
    // fields before Open and may read them after reject.
    SessionState session_;
    QStringList messages_;
    // Form name and day of each hand-off; the day is an invalid QDate when the request is not a
    // DayStatusRequest.
    QList<std::pair<QString, QDate>> opened_;
    // Stands in for opening another form: it records the request and returns 0 without showing
    // anything, so a double click in a test comes straight back.
    FunctionOpener opener_{[this](const QString& form, const ScreenRequest& r, QWidget*) {
        const auto* day = r.As<DayStatusRequest>();
        opened_.append({form, day ? day->date : QDate()});
        return 0;
    }};
    MessageHandler previous_;
};

// The page sizes checked here are what the paging tests count with: 20 rows in frmShiftA1, 15 in
// frmShiftA2.
TEST_F(WorkRecordTableTest, RegisteredForTheThreeWidths)
{
    ScreenTable table;
    RegisterAttendanceScreens(table);
    for (const char* form : {"frmShiftA1", "frmShiftA2", "frmShiftA3"}) {
        EXPECT_TRUE(table.Contains(QString::fromLatin1(form)));
        ASSERT_NE(ProfileFor(QString::fromLatin1(form)), nullptr);
    }
    EXPECT_EQ(ProfileFor(u"frmShiftA2"_s)->pageSize, 15);
    EXPECT_EQ(ProfileFor(u"frmShiftA1"_s)->pageSize, 20);
}

TEST_F(WorkRecordTableTest, ListsThePeriodOnOpening)
{
    auto t = Open("frmShiftA1");
    EXPECT_EQ(t->windowTitle(), u"勤務実績表"_s);
    // Four attendance rows and the one shift nobody worked, 4 + 1 = 5.
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"5 件"_s);
    // All rows: both on-time rows, the night row against its own shift, the
    // planned-only shift and the marked row without a plan.
    // By start within the day: 井上 at 09:00 before 青木 at 09:20.
    EXPECT_EQ(GridRow(*t, 0), (QStringList{u""_s, u"04/01 (火) "_s, u"井上"_s, u"09:00 "_s, u"17:00 "_s}));
    EXPECT_EQ(GridRow(*t, 1), (QStringList{u""_s, u"04/01 (火) "_s, u"青木"_s, u"09:20 "_s, u"17:00 "_s}));
    EXPECT_EQ(GridRow(*t, 2), (QStringList{u""_s, u"04/02 (水) "_s, u"青木"_s, u"22:00 "_s, u"06:00 "_s}));
    EXPECT_EQ(GridRow(*t, 3), (QStringList{u""_s, u"04/02 (水) "_s, u"井上"_s, u"10:00 "_s, u"15:00 "_s}));
    // The stored e01:30 is shown without its mark, yet the row keeps its place under 04/03.
    EXPECT_EQ(GridRow(*t, 4), (QStringList{u""_s, u"04/03 (木) "_s, u"井上"_s, u"01:30 "_s, u"06:00 "_s}));
    auto* grid = Child<QTableWidget>(*t, "MSFlexGrid1");
    // The grid keeps a full page of rows even though only five are filled.
    EXPECT_EQ(grid->rowCount(), 20);
    // Row 3 is the shift without attendance; its time is drawn in the colour of the planned line
    // to tell it from a worked one.
    EXPECT_EQ(grid->item(3, 3)->foreground().color(), chart_colours::kPlannedLine);
    // Five entries fit on a page of 20, so there is no next page to offer.
    EXPECT_FALSE(Child<QPushButton>(*t, "Command2")->isVisible());
    EXPECT_EQ(Child<QLabel>(*t, "label4")->text(), u"【 すべての勤務実績を表示 】"_s);
}

// A count longer than the form's box holds (seven digits and the word, or
// any count in a large font) shows whole: the box grows to the left, its
// right edge where the form has it, on every layout.
TEST_F(WorkRecordTableTest, CountBoxShowsEveryDigit)
{
    for (const char* form : {"frmShiftA1", "frmShiftA2", "frmShiftA3"}) {
        auto t = Open(form);
        auto* box = Child<QLineEdit>(*t, "Text1");
        // Taken while the count is still short and in the form's own font, as the measure for the
        // enlarged box.
        const QRect designed = box->geometry();
        QFont big = box->font();
        // Letters twice as high as the box make even 「5 件」 too wide for it, so no seven-digit list
        // has to be built.
        big.setPixelSize(designed.height() * 2);
        box->setFont(big);
        // Lists the period again, so that the count is written and the box fitted with the new
        // font.
        QTest::mouseClick(Child<QPushButton>(*t, "Command1"), Qt::LeftButton);
        ASSERT_TRUE(box->text().endsWith(u" 件"_s)) << form;
        // Makes sure the text really outgrows the designed box; otherwise the checks below would
        // prove nothing.
        ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), designed.width()) << form;
        EXPECT_EQ(box->geometry().right(), designed.right()) << form;
        EXPECT_GT(box->width(), designed.width()) << form;
        const QRect inside = box->contentsRect();
        // A line edit too narrow for its text scrolls it. Position 0 at the left edge and the
        // text's full length at the right edge together mean that both ends are in view.
        EXPECT_EQ(box->cursorPositionAt(QPoint(inside.left() + 1, inside.center().y())), 0) << form;
        EXPECT_EQ(box->cursorPositionAt(QPoint(inside.right() - 1, inside.center().y())), box->text().size())
            << form << " " << box->width() << " " << box->fontMetrics().horizontalAdvance(box->text());
    }
}

// Of the five entries, the 20-minute difference of 青木 reaches 15 minutes, and the two with only a
// plan or only attendance are kept as well. 井上 at 09:00 and the night row equal their shifts and
// drop out, which leaves three.
TEST_F(WorkRecordTableTest, ThresholdNarrowsTheListAndTheNightRowIsOnTime)
{
    auto t = Open("frmShiftA1");
    // The choice is typed in full-width digits, as the list of the box writes it. The caption is
    // checked before Command1 is pressed, since it follows the text at once.
    Child<QComboBox>(*t, "Combo2")->setEditText(u"１５分"_s);
    EXPECT_EQ(Child<QLabel>(*t, "label4")->text(),
              u"【 シフト勤務予定と勤務実績との差が １５分以上の勤務実績を表示 】"_s);
    QTest::mouseClick(Child<QPushButton>(*t, "Command1"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"3 件"_s);
    EXPECT_EQ(GridRow(*t, 0).at(3), u"09:20 "_s);
    EXPECT_EQ(GridRow(*t, 1).at(3), u"10:00 "_s);
    EXPECT_EQ(GridRow(*t, 2).at(3), u"01:30 "_s);
}

// The chart holds one bar for each listed entry, in the order of the grid, so index 3 is the shift
// without attendance and index 4 the attendance without a shift.
TEST_F(WorkRecordTableTest, BarsFollowTheRowsOnTheBusinessDayAxis)
{
    auto t = Open("frmShiftA1");
    auto* chart = Child<ShiftChart>(*t, "Picture1");
    ASSERT_NE(chart, nullptr);
    const QList<BarItem> bars = chart->bars();
    ASSERT_EQ(bars.size(), 5);
    EXPECT_EQ(bars[0].fill, chart_colours::kActualWithShift);
    EXPECT_EQ(bars[0].plannedStart, u"09:00"_s);
    // Nobody worked this shift, so there is no actual time to draw a box for; the bar carries the
    // plan alone.
    EXPECT_TRUE(bars[3].boxHidden);
    EXPECT_EQ(bars[4].fill, chart_colours::kActualWithoutShift);
    EXPECT_TRUE(bars[4].plannedStart.isEmpty());
    // Base hour 5: e01:30-06:00 from 360 + 20.5 h * 360, 4.5 hours long.
    const auto span = BarGeometry(chart->renderer().frame(), bars[4].start, bars[4].end);
    ASSERT_TRUE(span.has_value());
    // e01:30 is 25:30, and 25.5 - 5 = 20.5 hours from the left edge of the axis: 360 + 20.5 * 360
    // = 7740. The width is 4.5 * 360 = 1620.
    EXPECT_DOUBLE_EQ(span->left, 7740);
    EXPECT_DOUBLE_EQ(span->width, 1620);
    // Rows are counted from 0 and are 360 apart below a top of 460, so the fifth bar starts at
    // 1900.
    EXPECT_DOUBLE_EQ(BarTop(t->Profile().rows, 4), 460 + 4 * 360);
}

// The marked start stands where the comparison counts it, at every base
// hour: with base hour 0 or 1, e01:30 is 25:30, not 01:30 of the same day.
TEST_F(WorkRecordTableTest, MarkedStartStandsOnTheComparisonsAxisAtEveryBaseHour)
{
    for (const int baseHour : {0, 1, 5}) {
        SCOPED_TRACE(baseHour);
        // Set before Open, so that the screen and its chart are built with this base hour.
        session_.BaseHour = baseHour;
        auto t = Open("frmShiftA1");
        auto* chart = Child<ShiftChart>(*t, "Picture1");
        ASSERT_NE(chart, nullptr);
        const QList<BarItem> bars = chart->bars();
        ASSERT_EQ(bars.size(), 5);
        EXPECT_EQ(GridRow(*t, 4).at(3), u"01:30 "_s);
        const AxisFrame frame = chart->renderer().frame();
        const auto span = BarGeometry(frame, bars[4].start, bars[4].end);
        ASSERT_TRUE(span.has_value());
        const auto start = BusinessStartMinutes(bars[4].start, baseHour);
        ASSERT_TRUE(start.has_value());
        // The mark adds 24 hours whatever the base hour, so the minutes are 1530 in all three
        // rounds; only the axis beneath them moves.
        EXPECT_EQ(*start, 25 * 60 + 30);
        EXPECT_DOUBLE_EQ(span->left, HourToX(frame, *start / 60.0));
        // Shifting the axis must not change the length: 25:30 to 30:00 is 4.5 hours, 1620 wide.
        EXPECT_DOUBLE_EQ(span->width, 4.5 * 360);
    }
}

TEST_F(WorkRecordTableTest, ScrollMovesTheWholeChart)
{
    auto t = Open("frmShiftA1");
    auto* chart = Child<ShiftChart>(*t, "Picture1");
    Child<QScrollBar>(*t, "FlatScrollBar2")->setValue(3);
    // 3880 - 3 * 360 = 2800 in the frame, i.e. 1080 twips left of the
    // unscrolled place.
    EXPECT_EQ(chart->x(), -72);
    auto wide = Open("frmShiftA3");
    // The wide layout has no scroll bar for the chart at all.
    EXPECT_EQ(Child<QScrollBar>(*wide, "FlatScrollBar2"), nullptr);
}

// Forty unplanned rows join the sample's five, giving pages of 20, 20 and 5.
TEST_F(WorkRecordTableTest, PagesOfTwentyAndNextCaption)
{
    QString sql = u"BEGIN;"_s;
    for (int i = 0; i < 40; ++i)
        sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '2025-04-03', 1, '青木', '%2:00', '23:00');"_s
                   .arg(100 + i)
                   .arg(6 + i % 12, 2, 10, QLatin1Char('0'));
    w_.Run(sql + u"COMMIT;"_s);
    auto t = Open("frmShiftA1");
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"45 件"_s);
    auto* next = Child<QPushButton>(*t, "Command2");
    EXPECT_TRUE(next->isVisible());
    // The caption counts all entries still to come, not the size of the next page: 45 - 20 = 25
    // here, and 45 - 40 = 5 after the click.
    EXPECT_EQ(next->text(), u"次の 25 件(&N)"_s);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(next->text(), u"次の 5 件(&N)"_s);
    EXPECT_EQ(t->PageStart(), 20);
    QTest::mouseClick(next, Qt::LeftButton);
    // On the last page nothing is left to come, so the button goes.
    EXPECT_FALSE(next->isVisible());
    // The third page starts at entry 40 and holds five, so row 4 is its last filled row and row 5
    // must have been cleared of what the second page showed there.
    EXPECT_FALSE(GridRow(*t, 4).at(1).isEmpty());
    EXPECT_TRUE(GridRow(*t, 5).at(1).isEmpty());
    // Listing the period again goes back to the first page.
    QTest::mouseClick(Child<QPushButton>(*t, "Command1"), Qt::LeftButton);
    EXPECT_EQ(t->PageStart(), 0);
}

// Eleven more rows make 16, one more than this layout's page of 15.
TEST_F(WorkRecordTableTest, NarrowLayoutPagesFifteenWithShortDates)
{
    QString sql = u"BEGIN;"_s;
    for (int i = 0; i < 11; ++i)
        sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '2025-04-03', 1, '青木', '%2:00', '23:00');"_s
                   .arg(100 + i)
                   .arg(6 + i, 2, 10, QLatin1Char('0'));
    w_.Run(sql + u"COMMIT;"_s);
    // Without a stored choice this layout starts at one hour, which would leave out the entries
    // that match or nearly match their shifts and spoil the count of 16.
    SettingsStore().Write(keys::shiftcomb2, AllWorkRecordsChoice());
    auto t = Open("frmShiftA2");
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"16 件"_s);
    EXPECT_EQ(Child<QTableWidget>(*t, "MSFlexGrid1")->rowCount(), 15);
    EXPECT_EQ(Child<QPushButton>(*t, "Command2")->text(), u"次の 1 件(&N)"_s);
    // The narrow layout writes the date without the weekday and the times without the trailing
    // space of frmShiftA1.
    EXPECT_EQ(GridRow(*t, 0), (QStringList{u""_s, u"04/01"_s, u"井上"_s, u"09:00"_s, u"17:00"_s}));
    EXPECT_EQ(Child<QLabel>(*t, "Label9"), nullptr);
    // Here the progress bar stays in view after the period is read, whereas frmShiftA1 hides it.
    EXPECT_TRUE(Child<QWidget>(*t, "ProgressBar1")->isVisible());
}

// The first choice differs by layout as long as none has been stored, and so does the wording of
// the caption.
TEST_F(WorkRecordTableTest, NarrowLayoutDefaultsToOneHour)
{
    auto t = Open("frmShiftA2");
    EXPECT_EQ(Child<QComboBox>(*t, "Combo2")->currentText(), u"１時間"_s);
    EXPECT_EQ(Child<QLabel>(*t, "label4")->text(),
              u"【 勤務予定時間と勤務実績との差が １時間以上の勤務実績を表示 】"_s);
    // The first screen is still open at this point. Closing it through reject would store its one
    // hour, and the second would then start with that.
    auto base = Open("frmShiftA1");
    EXPECT_EQ(Child<QComboBox>(*base, "Combo2")->currentText(), AllWorkRecordsChoice());
}

TEST_F(WorkRecordTableTest, PlannedLineLegendPerLayout)
{
    // The screen is a temporary that lives to the end of the statement, so the label has to be
    // read within the same expression.
    EXPECT_EQ(Child<QLabel>(*Open("frmShiftA2"), "Label3")->text(), u"シフト勤務予定"_s);
    EXPECT_EQ(Child<QLabel>(*Open("frmShiftA1"), "Label3")->text(), u" シフト勤務予定"_s);
    EXPECT_EQ(Child<QLabel>(*Open("frmShiftA3"), "Label3")->text(), u" シフト勤務予定"_s);
}

TEST_F(WorkRecordTableTest, ThresholdAndPeriodAreKeptWhenClosing)
{
    {
        auto t = Open("frmShiftA1");
        Child<QComboBox>(*t, "Combo2")->setEditText(u"３０分"_s);
        // Only the picker is changed, without pressing Command1, so what is kept is the input as
        // it stands at closing.
        Child<QDateEdit>(*t, "DTPicker2")->setDate(QDate(2025, 4, 20));
        // Closing by reject writes the threshold to the settings and the period to the session;
        // the block then destroys the screen before either is read.
        t->reject();
    }
    EXPECT_EQ(SettingsStore().Read(keys::shiftcomb2), u"３０分"_s);
    EXPECT_EQ(session_.Period.To, QDate(2025, 4, 20));
    // The layouts share one stored threshold: the narrow one takes the ３０分 left by frmShiftA1 over
    // its own default of one hour.
    auto again = Open("frmShiftA2");
    EXPECT_EQ(Child<QComboBox>(*again, "Combo2")->currentText(), u"３０分"_s);
}

// A picker moved past the other takes it along, so the period never runs backwards here: a start
// of 05/01 pulls the end from 04/03 to 05/01, and an end of 04/10 then pulls the start back.
TEST_F(WorkRecordTableTest, PeriodPickersKeepTheirOrder)
{
    auto t = Open("frmShiftA1");
    auto* from = Child<QDateEdit>(*t, "DTPicker1");
    auto* to = Child<QDateEdit>(*t, "DTPicker2");
    from->setDate(QDate(2025, 5, 1));
    EXPECT_EQ(to->date(), QDate(2025, 5, 1));
    to->setDate(QDate(2025, 4, 10));
    EXPECT_EQ(from->date(), QDate(2025, 4, 10));
}

TEST_F(WorkRecordTableTest, OneEmployeeByPartOfTheName)
{
    auto t = Open("frmShiftA1");
    auto* name = Child<QComboBox>(*t, "dbcName");
    // One character is enough because 井上 is the one employee it fits; the box completes the name,
    // clears the check for everybody and puts the ID in Text16.
    name->setEditText(u"井"_s);
    EXPECT_EQ(name->currentText(), u"井上"_s);
    EXPECT_FALSE(Child<QCheckBox>(*t, "Check2")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(*t, "Text16")->text(), u"2"_s);
    QTest::mouseClick(Child<QPushButton>(*t, "Command1"), Qt::LeftButton);
    // Attendance 2 and 4 and the unworked shift 13 belong to 井上.
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"3 件"_s);
    // A retired employee is never chosen; an emptied box means everybody.
    name->setEditText(QString());
    // The check returns as soon as the box is emptied, while the text for all employees is looked
    // for after the list has been read again.
    EXPECT_TRUE(Child<QCheckBox>(*t, "Check2")->isChecked());
    QTest::mouseClick(Child<QPushButton>(*t, "Command1"), Qt::LeftButton);
    EXPECT_EQ(name->currentText(), u"すべての従業員"_s);
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"5 件"_s);
}

TEST_F(WorkRecordTableTest, ClickChoosesTheListedDayAndDoubleClickOpensIt)
{
    // The period runs over New Year while the grid shows dates without a year. The day chosen by a
    // click therefore has to come from the entry; the 2025 expected below would not follow from
    // the cell's text.
    session_.Period = {QDate(2024, 12, 20), QDate(2025, 4, 3)};
    auto t = Open("frmShiftA1");
    auto* grid = Child<QTableWidget>(*t, "MSFlexGrid1");
    // The grid's signal is emitted directly, which spares the test from working out where a cell
    // lies on the screen.
    emit grid->cellClicked(4, 2);
    EXPECT_EQ(Child<QDateEdit>(*t, "DTPicker3")->date(), QDate(2025, 4, 3));
    auto* link = Child<QLabel>(*t, "Label9");
    EXPECT_EQ(link->text(), u"04/03 (木) のシフト状況　"_s);
    EXPECT_TRUE(link->isEnabled());
    // Kept to show that opening a day leaves the list behind it as it was.
    const QString before = GridRow(*t, 0).join(u"|"_s);
    emit grid->cellDoubleClicked(2, 1);
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_EQ(opened_[0].first, u"frmCalenSplashZ"_s);
    EXPECT_EQ(opened_[0].second, QDate(2025, 4, 2));
    EXPECT_EQ(GridRow(*t, 0).join(u"|"_s), before);
    // An empty row changes nothing.
    emit grid->cellClicked(10, 1);
    // 04/02 is what the double click on row 2 chose; the click on the empty row 10 left it there.
    EXPECT_EQ(Child<QDateEdit>(*t, "DTPicker3")->date(), QDate(2025, 4, 2));
}

// A period whose read failed (another program holds the file past the
// wait) is no period without rows: the count says it is unread, never
// 「0 件」, and a print reads it again rather than say there is nothing.
TEST_F(WorkRecordTableTest, AFailedReadIsToldAsUnreadNotAsNoRows)
{
    if (w_.onServer())
        GTEST_SKIP() << "another program holds a file";
    auto t = Open("frmShiftA1");
    ASSERT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"5 件"_s);
    bool asked = false;
    // Refusing the print ends it at the question, so the flag tells whether the screen got as far
    // as asking.
    t->SetPrintConfirmer([&asked](QWidget*) {
        asked = true;
        return false;
    });
    sqlite3* handle = NativeHandle(w_.db());
    // A wait of 50 ms lets the locked read fail quickly. The usual wait is put back at the end of
    // the test.
    sqlite3_busy_timeout(handle, 50);
    {
        // The lock lasts to the end of this block; the print after it finds the file free.
        test::OtherProgramsLock lock(w_.path());
        ASSERT_TRUE(lock.Held());
        messages_.clear();
        QTest::mouseClick(Child<QPushButton>(*t, "Command1"), Qt::LeftButton);
        EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"読み取れませんでした"_s);
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_TRUE(messages_.first().startsWith(u"勤務実績を読み取れませんでした。"_s)) << messages_.first().toStdString();
        messages_.clear();
        // The failed list is not taken for an empty one: the print reads the period again, fails
        // on the same lock, and shows the read error before any question is asked.
        QTest::mouseClick(Child<QPushButton>(*t, "Command3"), Qt::LeftButton);
        EXPECT_FALSE(asked);
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_TRUE(messages_.first().startsWith(u"勤務実績を読み取れませんでした。"_s)) << messages_.first().toStdString();
    }
    // The file free again, the print reads the period and goes on.
    messages_.clear();
    QTest::mouseClick(Child<QPushButton>(*t, "Command3"), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"5 件"_s);
    sqlite3_busy_timeout(handle, BusyBudgetMs());
}

TEST_F(WorkRecordTableTest, PrintRefusesAnEmptyListAndPrintsWhatTheScreenLists)
{
    session_.Period = {QDate(2025, 6, 1), QDate(2025, 6, 2)};
    auto t = Open("frmShiftA1");
    bool asked = false;
    t->SetPrintConfirmer([&asked](QWidget*) {
        asked = true;
        return true;
    });
    RecordingCanvas canvas;
    QString printedDocument;
    // Takes the printer's place: the screen hands over its drawing function, and the canvas
    // records each text with its position.
    t->SetPrintRunner([&](const QString& document, const std::function<void(PrintCanvas&)>& draw) {
        printedDocument = document;
        draw(canvas);
        return canvas.EndDoc();
    });
    QTest::mouseClick(Child<QPushButton>(*t, "Command3"), Qt::LeftButton);
    // An empty list is refused before the user is asked to confirm.
    EXPECT_FALSE(asked);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_.first(), u"該当する勤務実績表が見つかりません。"_s);

    // The end stays at 06/02, so the period now runs from 04/01 and takes in all the sample's
    // rows.
    Child<QDateEdit>(*t, "DTPicker1")->setDate(QDate(2025, 4, 1));
    Child<QComboBox>(*t, "Combo2")->setEditText(u"１５分"_s);
    QTest::mouseClick(Child<QPushButton>(*t, "Command1"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(*t, "Command3"), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(printedDocument, u"勤務実績表"_s);
    ASSERT_EQ(canvas.PagesPrinted(), 1);
    // Name and start of every printed entry, in order, against the grid.
    QStringList printed;
    // Names and start times are picked out by their left position on the page; texts at a y of 12
    // or less are passed over so that only the entries' lines remain.
    for (const PrintOp& op : canvas.Ops())
        if (op.kind == PrintOp::Kind::Text && (op.x1 == 31 || op.x1 == 52) && op.y1 > 12)
            printed << op.text;
    QStringList listed;
    // Reading entry r from grid row r works because the three entries fit on the first page. The
    // times are trimmed because this layout's cells end in a space.
    for (int r = 0; r < t->ListedTotal(); ++r)
        listed << GridRow(*t, r).at(2) << GridRow(*t, r).at(3).trimmed();
    EXPECT_EQ(printed, listed);
    // Three entries with two texts each. Without this check two empty lists would also count as
    // equal.
    EXPECT_EQ(listed.size(), 6);
}

// Return and the keypad's Enter are separate keys in Qt, so each is pressed once on the way from
// the start of the period to the name box.
TEST_F(WorkRecordTableTest, EnterMovesOnLikeTab)
{
    auto t = Open("frmShiftA1");
    t->activateWindow();
    auto* from = Child<QDateEdit>(*t, "DTPicker1");
    from->setFocus();
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Child<QDateEdit>(*t, "DTPicker2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    auto* name = Child<QComboBox>(*t, "dbcName");
    // An editable combo box may hand the focus to its line edit, so either widget counts as the
    // name box.
    EXPECT_TRUE(QApplication::focusWidget() == name || QApplication::focusWidget() == name->lineEdit());
}

TEST_F(WorkRecordTableTest, LayoutsShowTheirCaptionsWhole)
{
    // When DIVEZ_SHOTS names a folder, a picture of each layout is saved there for looking at; the
    // checks are the same without it.
    const QString shots = qEnvironmentVariable("DIVEZ_SHOTS");
    for (const char* form : {"frmShiftA1", "frmShiftA2", "frmShiftA3"}) {
        auto t = Open(form);
        EXPECT_TRUE(test::CutOffTexts(t.get()).isEmpty()) << test::CutOffTexts(t.get()).join(u"\n"_s).toStdString();
        if (!shots.isEmpty())
            t->grab().save(QDir(shots).filePath(QString::fromLatin1(form) + u".png"_s));
    }
}

// The sample workplace fills the current month with shifts and attendance.
TEST(WorkRecordSample, CurrentMonthListsAndFits)
{
    test::TempWorkplace w(true);
    SessionState session;
    // Taken once, so that the first and last day belong to the same month even if the date changes
    // during the test.
    const QDate today = QDate::currentDate();
    session.Period = {QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth())};
    session.Geometry.State = WindowState::Normal;
    session.BaseHour = 5;
    FunctionOpener opener{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
    const QString shots = qEnvironmentVariable("DIVEZ_SHOTS");
    for (const char* form : {"frmShiftA1", "frmShiftA2"}) {
        WorkRecordTable t(w.db(), session, *ProfileFor(QString::fromLatin1(form)), &opener);
        t.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
        EXPECT_GT(t.ListedTotal(), 0) << form;
        EXPECT_TRUE(test::CutOffTexts(&t).isEmpty()) << test::CutOffTexts(&t).join(u"\n"_s).toStdString();
        if (!shots.isEmpty())
            t.grab().save(QDir(shots).filePath(u"sample_"_s + QString::fromLatin1(form) + u".png"_s));
    }
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Names typed key by key into the work record's name box, left with Tab.
struct RecordNameCase {
    // Doubles as the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    QString typed;
    // What the box reads after Tab: the completed name, the typed text when nobody was chosen, or
    // the text for all employees.
    QString shown;
    // Empty when the typed text settles on nobody.
    std::optional<int> chosen;
    bool everybody;  // Check2: all employees
};

// GoogleTest finds this by the argument's type and prints the case by name in its reports instead
// of as raw bytes.
void PrintTo(const RecordNameCase& c, std::ostream* os) { *os << c.name; }

class WorkRecordTypedNameTest : public WorkRecordTableTest, public ::testing::WithParamInterface<RecordNameCase> {};

TEST_P(WorkRecordTypedNameTest, LeavingChoosesTheNamedPersonOrNobody)
{
    const RecordNameCase& c = GetParam();
    // The names are made to collide: two people start with 山田, and 田中 is both a full name and the
    // beginning of another.
    w_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (11, '山田 太郎', 0), (12, '山田 花子', 0),"
           u" (15, '田中', 0), (16, '田中　健太', 0);"_s);
    auto t = Open("frmShiftA1");
    // Focus and key events depend on an active window, so it is set before the box is focused.
    QApplication::setActiveWindow(t.get());
    auto* box = Child<EmployeeNameBox>(*t, "dbcName");
    box->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);  // the all-employees text steps aside
    ASSERT_TRUE(box->currentText().isEmpty());
    // Keys are sent one at a time, so the box goes through each partial name as it would with a
    // user, unlike the setEditText used in the tests above.
    test::TypeKeys(box->lineEdit(), c.typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(box->currentText(), c.shown);
    EXPECT_EQ(box->ChosenId(), c.chosen);
    // Text16 is compared only when somebody was chosen.
    if (c.chosen) {
        EXPECT_EQ(Child<QLineEdit>(*t, "Text16")->text(), QString::number(*c.chosen));
    }
    EXPECT_EQ(Child<QCheckBox>(*t, "Check2")->isChecked(), c.everybody);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkRecordTypedNameTest,
    ::testing::Values(RecordNameCase{"SharedStartChoosesNobody", u"山田"_s, u"山田"_s, std::nullopt, true},
                      RecordNameCase{"OneMatchIsCompleted", u"山田 花"_s, u"山田 花子"_s, 12, false},
                      RecordNameCase{"FullName", u"山田 太郎"_s, u"山田 太郎"_s, 11, false},
                      RecordNameCase{"Nobody", u"鈴木"_s, u"鈴木"_s, std::nullopt, true},
                      RecordNameCase{"NameThatBeginsAnother", u"田中"_s, u"田中"_s, 15, false},
                      RecordNameCase{"EmptyIsEverybodyAgain", QString(), u"すべての従業員"_s, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Counts the tables of attendance and shifts a file connection reads,
// however many statements a read of either takes.
class RecordReadCounter {
public:
    // Looks for the table's name right after FROM in each statement it is told of. Because the
    // names go into a set, a table read in several statements counts once.
    explicit RecordReadCounter(const QSqlDatabase& db)
        : watch_(db, [this](const QString& sql) {
              for (const QString& table : {u"出勤簿"_s, u"シフト表"_s})
                  if (sql.contains(u"FROM "_s + table))
                      tables_.insert(table);
          })
    {
    }

    // False when the connection's statements cannot be watched; the number of reads then means
    // nothing and the test leaves it out.
    bool counting() const { return watch_.watching(); }
    // Between 0 and 2: neither table, one of them, or both.
    int reads() const { return int(tables_.size()); }

private:
    // Declared before watch_, so it exists before the first statement is reported and outlives the
    // watch that writes into it.
    QSet<QString> tables_;
    test::StatementWatch watch_;
};

// What happens between the first page and 次の, and what the second page
// then stands on.
struct NextPageCase {
    const char* name;
    // Runs once the first page stands and before the button is pressed; it may write to the file
    // or change an input on the screen.
    std::function<void(test::TempWorkplace&, WorkRecordTable&)> meanwhile;
    int reads;  // tables read again on 次の
    QString count;
    QString nextCaption;
};

void PrintTo(const NextPageCase& c, std::ostream* os) { *os << c.name; }

// Joins the base fixture's workplace and screen with one NextPageCase per test.
class WorkRecordNextPageTest : public WorkRecordTableTest, public ::testing::WithParamInterface<NextPageCase> {};

// A row added to the file by another program (its own connection).
void AddedByAnotherProgram(const test::TempWorkplace& w, const QString& sql)
{
    const QString other = u"record-other-program"_s;
    if (w.onServer()) {
        w.Run(sql);  // a server's other connection is the same server
        return;
    }
    // ASSERT_TRUE leaves only this helper when it fails; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(OpenWorkplaceFile(w.path(), other).ok);
    // The second argument tells Qt not to open the connection itself; OpenWorkplaceFile has
    // already done so.
    EXPECT_TRUE(ExecScript(QSqlDatabase::database(other, false), sql).ok);
    CloseWorkplaceFile(other);
}

// Starting at 05:30 it sorts ahead of the other rows of 04/03, so the entries behind it move down
// one place and a second page cut from the old list would be off by one.
const QString kOneMoreRow =
    u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (500, '2025-04-03', 1, '青木', '05:30', '23:00');"_s;

// The next page is taken from the period compared for the first while the
// inputs and the file stand as they were; a write to the file, by this
// program or another, or a changed input, compares the period again.
TEST_P(WorkRecordNextPageTest, ComparesAgainOnlyWhatChanged)
{
    const NextPageCase& c = GetParam();
    QString sql = u"BEGIN;"_s;
    for (int i = 0; i < 40; ++i)
        sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (%1, '2025-04-03', 1, '青木', '%2:00', '23:00');"_s
                   .arg(100 + i)
                   .arg(6 + i % 12, 2, 10, QLatin1Char('0'));
    w_.Run(sql + u"COMMIT;"_s);
    auto t = Open("frmShiftA1");
    ASSERT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"45 件"_s);
    c.meanwhile(w_, *t);
    // Made after the change in between, so it counts nothing but what the button itself reads.
    RecordReadCounter counter(w_.db());
    QTest::mouseClick(Child<QPushButton>(*t, "Command2"), Qt::LeftButton);
    if (counter.counting()) {
        EXPECT_EQ(counter.reads(), c.reads);
    }
    // Comparing again does not send the user back to the first page; the button still moves on by
    // 20.
    EXPECT_EQ(t->PageStart(), 20);
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), c.count);
    EXPECT_EQ(Child<QPushButton>(*t, "Command2")->text(), c.nextCaption);
    // The page shows the entries numbered 20 on of the list as it now stands.
    for (int k = 0; k < 20; ++k) {
        const QList<WorkRecordEntry>& all = t->Entries();
        // Past the end of the list the grid must be empty, hence the empty name for those rows.
        const QString name = 20 + k < all.size() ? all.at(20 + k).row.name : QString();
        EXPECT_EQ(GridRow(*t, k).at(2), name) << k;
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

// The next caption is the new count less the 40 entries already shown: 45 gives 5 and 46 gives 6.
// At three hours only the 40 unplanned rows, the marked row and the unworked shift remain, 42 in
// all. Starting on 04/02 drops the two entries of 04/01, which leaves 43.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkRecordNextPageTest,
    ::testing::Values(
        NextPageCase{"NothingChanged", [](test::TempWorkplace&, WorkRecordTable&) {}, 0, u"45 件"_s,
                     u"次の 5 件(&N)"_s},
        NextPageCase{"AnotherProgramWrote",
                     [](test::TempWorkplace& w, WorkRecordTable&) { AddedByAnotherProgram(w, kOneMoreRow); }, 2,
                     u"46 件"_s, u"次の 6 件(&N)"_s},
        NextPageCase{"ThisProgramWrote", [](test::TempWorkplace& w, WorkRecordTable&) { w.Run(kOneMoreRow); }, 2,
                     u"46 件"_s, u"次の 6 件(&N)"_s},
        NextPageCase{"ThresholdPicked",
                     [](test::TempWorkplace&, WorkRecordTable& t) {
                         auto* box = t.findChild<QComboBox*>(u"Combo2"_s);
                         // Picks from the box without pressing Command1, so it is the next button
                         // that has to notice the changed threshold.
                         box->setCurrentIndex(box->findText(u"３時間"_s));
                     },
                     2, u"42 件"_s, u"次の 2 件(&N)"_s},
        NextPageCase{"PeriodShortened",
                     [](test::TempWorkplace&, WorkRecordTable& t) {
                         t.findChild<QDateEdit*>(u"DTPicker1"_s)->setDate(QDate(2025, 4, 2));
                     },
                     2, u"43 件"_s, u"次の 3 件(&N)"_s}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Escape closes the work record wherever the focus stands.
class WorkRecordEscapeTest : public WorkRecordTableTest, public ::testing::WithParamInterface<const char*> {};

// The key goes to whichever widget holds the focus, which may be a part inside the named control,
// such as a combo box's line edit. Each of them has to let Escape through to the screen.
TEST_P(WorkRecordEscapeTest, EscapeClosesTheScreen)
{
    auto t = Open("frmShiftA1");
    QApplication::setActiveWindow(t.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
    auto* control = t->findChild<QWidget*>(QString::fromLatin1(GetParam()));
    ASSERT_NE(control, nullptr);
    control->setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(t->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Focus, WorkRecordEscapeTest,
                         ::testing::Values("DTPicker1", "DTPicker2", "dbcName", "Combo2", "MSFlexGrid1", "Check2"));

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A period long enough to be read a few days at a time: 60 employees over
// a year, each with attendance and a shift every day, some differing.
class WorkRecordLongPeriodTest : public WorkRecordTableTest {
protected:
    // Replaces the small sample with 365 * 60 = 21,900 rows in each table, all in one transaction.
    // An attendance row and its shift share the same ID, and 09:40 against 09:00 comes up whenever
    // day plus employee number divides by 7.
    void SetUp() override
    {
        WorkRecordTableTest::SetUp();
        // Written in the statements any workplace takes, many rows each.
        QString sql = u"BEGIN; DELETE FROM 出勤簿; DELETE FROM シフト表;"_s;
        QStringList attendance;
        QStringList shifts;
        // Turns the rows collected so far into one INSERT for each table and starts afresh. It
        // must not be called with empty lists, as VALUES needs at least one row.
        const auto flush = [&] {
            sql += u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "_s + attendance.join(u',') +
                   u";INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "_s +
                   shifts.join(u',') + u";"_s;
            attendance.clear();
            shifts.clear();
        };
        for (int n = 0; n < 365; ++n) {
            const QString day = kFrom.addDays(n).toString(u"yyyy-MM-dd"_s);
            for (int k = 1; k <= 60; ++k) {
                const int id = 1 + n * 60 + k;
                attendance << u"(%1, '%2', %3, '社員%3', '%4', '17:00')"_s.arg(id).arg(day).arg(k).arg(
                    (n + k) % 7 == 0 ? u"09:40"_s : u"09:00"_s);
                shifts << u"(%1, '%2', 0, %3, '社員%3', '09:00', '17:00')"_s.arg(id).arg(day).arg(k);
            }
            // Ten days make 600 rows in each statement. The last five days of the 365 are left
            // over for the flush after the loop.
            if (n % 10 == 9)
                flush();
        }
        flush();
        w_.Run(sql + u"COMMIT;"_s);
        session_.Period = {kFrom, kTo};
    }

    // Shows the screen without waiting for anything: what the user sees
    // the moment it opens.
    std::unique_ptr<WorkRecordTable> OpenAtOnce()
    {
        auto screen = std::make_unique<WorkRecordTable>(w_.db(), session_, *ProfileFor(u"frmShiftA1"_s), &opener_);
        screen->show();
        return screen;
    }

    // The whole period as one comparison reads it now.
    QStringList WholePeriod(int threshold = 0) const
    {
        WorkRecordList list;
        EXPECT_TRUE(RunWorkRecordComparison(w_.db(), {kFrom, kTo, std::nullopt, threshold, 5}, list).ok);
        QStringList ids;
        for (const WorkRecordEntry& e : list.Entries())
            ids << QString::number(int(e.kind)) + u":"_s + QString::number(e.row.id);
        return ids;
    }
    // Written in the same form as WholePeriod, so comparing the two lists checks the order as well
    // as the contents.
    static QStringList Listed(const WorkRecordTable& t)
    {
        QStringList ids;
        for (const WorkRecordEntry& e : t.Entries())
            ids << QString::number(int(e.kind)) + u":"_s + QString::number(e.row.id);
        return ids;
    }
    // The count box stays empty while the period is coming in, so any text in it marks the end of
    // reading. That includes the words for a failed read.
    static bool CountShown(WorkRecordTable& t) { return !Child<QLineEdit>(t, "Text1")->text().isEmpty(); }

    // Both ends count, which makes 365 days and matches the loop in SetUp.
    static inline const QDate kFrom{2025, 4, 1};
    static inline const QDate kTo{2026, 3, 31};
};

// The first page is there at once, without the count or the next button;
// the rest of the year comes in while the window goes on, and then the
// count, the next button and the very same first page stand as a whole
// comparison gives them.
TEST_F(WorkRecordLongPeriodTest, FirstPageAtOnceThenTheWholePeriod)
{
    // Read before the screen opens, so it does not run between the screen's own steps.
    const QStringList whole = WholePeriod();
    ASSERT_EQ(whole.size(), 365 * 60);
    auto t = OpenAtOnce();
    EXPECT_EQ(GridRow(*t, 0).at(1), u"04/01 (火) "_s);
    // Sixty entries fall on the first day alone, so the page of 20 is complete from the start; it
    // is kept to show that the later parts do not disturb it.
    QStringList firstPage;
    for (int r = 0; r < 20; ++r) {
        firstPage << GridRow(*t, r).join(u'|');
        EXPECT_FALSE(GridRow(*t, r).at(2).isEmpty()) << r;
    }
    EXPECT_FALSE(CountShown(*t));
    EXPECT_FALSE(Child<QPushButton>(*t, "Command2")->isVisible());
    auto* progress = Child<QProgressBar>(*t, "ProgressBar1");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_GT(progress->value(), 0);
    EXPECT_LT(progress->value(), progress->maximum());
    EXPECT_LT(t->ListedTotal(), whole.size());
    EXPECT_EQ(t->cursor().shape(), Qt::BusyCursor);

    // Runs the event loop while it waits, which is what lets the remaining days come in.
    QTRY_VERIFY_WITH_TIMEOUT(CountShown(*t), 20000);
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"21900 件"_s);
    EXPECT_TRUE(Child<QPushButton>(*t, "Command2")->isVisible());
    EXPECT_EQ(Child<QPushButton>(*t, "Command2")->text(), u"次の 21880 件(&N)"_s);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(t->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Listed(*t), whole);
    for (int r = 0; r < 20; ++r)
        EXPECT_EQ(GridRow(*t, r).join(u'|'), firstPage.at(r)) << r;
    // Paging works on the finished list: 21900 - 40 = 21860 are still to come after the second
    // page.
    QTest::mouseClick(Child<QPushButton>(*t, "Command2"), Qt::LeftButton);
    EXPECT_EQ(t->PageStart(), 20);
    EXPECT_EQ(Child<QPushButton>(*t, "Command2")->text(), u"次の 21860 件(&N)"_s);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

// Calls `painted` as the widget is about to paint.
class PaintWatch : public QObject {
public:
    // An event filter sees the event before the widget does, so the callback finds the state that
    // is about to be painted.
    PaintWatch(QWidget* widget, std::function<void()> painted) : widget_(widget), painted_(std::move(painted))
    {
        widget_->installEventFilter(this);
    }
    // The widget must still exist here, so a watch has to be declared after the screen it looks
    // at.
    ~PaintWatch() override { widget_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint)
            painted_();
        // False passes the event on, so the widget still paints.
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> painted_;
};

// The screen's first paint shows the first page as it was read when the
// screen opened: the rest of the period is read only after it.
TEST_F(WorkRecordLongPeriodTest, TheRestIsReadAfterTheFirstPagePainted)
{
    auto t = OpenAtOnce();
    const int atOpen = t->ListedTotal();
    ASSERT_GT(atOpen, 0);
    // A table widget paints its cells on its viewport, so the paint event arrives there and not at
    // the grid.
    auto* viewport = Child<QTableWidget>(*t, "MSFlexGrid1")->viewport();
    // -1 stands for not painted yet and lets the first paint alone be recorded.
    int atFirstPaint = -1;
    PaintWatch watch(viewport, [&] {
        if (atFirstPaint < 0)
            atFirstPaint = t->ListedTotal();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return atFirstPaint >= 0; }, 5000));
    // An equal number means that no further days were read between opening and the first paint.
    EXPECT_EQ(atFirstPaint, atOpen);
    QTRY_VERIFY_WITH_TIMEOUT(CountShown(*t), 20000);
    EXPECT_EQ(t->ListedTotal(), 365 * 60);
}

// A period whose first days hold no rows (a closed day, days before the
// file's first shift) is read as any other: its first page at once, the
// rest a run of days at a time, the progress bar moving in between, and in
// the end the very list a whole comparison gives.
struct EmptyStartCase {
    const char* name;
    int emptyDays;  // days from the period's start without a row
    int shiftBack;  // days the period starts before the file's first day
};

class WorkRecordEmptyStartTest : public WorkRecordLongPeriodTest,
                                 public ::testing::WithParamInterface<EmptyStartCase> {};

TEST_P(WorkRecordEmptyStartTest, FirstPageAtOnceThenTheRestInSteps)
{
    const EmptyStartCase& c = GetParam();
    // The dates are stored as yyyy-MM-dd text, which sorts like the dates themselves, so a plain
    // comparison removes the days before the first one kept.
    if (c.emptyDays > 0)
        w_.Run(u"DELETE FROM 出勤簿 WHERE 日付 < '%1'; DELETE FROM シフト表 WHERE 日付 < '%1';"_s.arg(
            kFrom.addDays(c.emptyDays).toString(u"yyyy-MM-dd"_s)));
    const QDate from = kFrom.addDays(-c.shiftBack);
    session_.Period = {from, kTo};
    WorkRecordList whole;
    ASSERT_TRUE(RunWorkRecordComparison(w_.db(), {from, kTo, std::nullopt, 0, 5}, whole).ok);
    // For a closed first week this is 358 * 60 = 21480; days before the file's first one add
    // nothing to the count.
    ASSERT_EQ(whole.size(), (365 - c.emptyDays) * 60);

    auto t = OpenAtOnce();
    const QDate firstListed = kFrom.addDays(c.emptyDays);
    EXPECT_EQ(GridRow(*t, 0).at(1), WorkRecordListDate(firstListed));
    for (int r = 0; r < 20; ++r)
        EXPECT_FALSE(GridRow(*t, r).at(2).isEmpty()) << r;
    EXPECT_FALSE(CountShown(*t));
    // Skipping the empty days must not turn into reading the whole year: with 21480 entries, fewer
    // than 5370 may be listed at opening.
    EXPECT_LT(t->ListedTotal(), whole.size() / 4);
    auto* progress = Child<QProgressBar>(*t, "ProgressBar1");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_LT(progress->value(), progress->maximum() / 4);

    // The rest comes in over several turns of the window's loop, each a
    // part of the period.
    QList<int> steps;
    QElapsedTimer clock;
    clock.start();
    while (!CountShown(*t) && clock.elapsed() < 20000) {
        // Handles what is waiting in the loop and returns, so the bar's value can be noted between
        // parts; equal values in a row are noted once.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (progress->isVisible() && (steps.isEmpty() || steps.last() != progress->value()))
            steps << progress->value();
    }
    ASSERT_TRUE(CountShown(*t));
    // Two different values show that the window had its turn in between; a single long read would
    // give at most one.
    EXPECT_GE(steps.size(), 2) << steps.size();
    EXPECT_EQ(t->ListedTotal(), whole.size());
    QStringList wholeIds;
    for (const WorkRecordEntry& e : whole.Entries())
        wholeIds << QString::number(int(e.kind)) + u":"_s + QString::number(e.row.id);
    EXPECT_EQ(Listed(*t), wholeIds);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Starts, WorkRecordEmptyStartTest,
                         ::testing::Values(EmptyStartCase{"ClosedFirstDay", 1, 0},
                                           EmptyStartCase{"ClosedFirstWeek", 7, 0},
                                           EmptyStartCase{"BeforeTheFilesFirstDay", 0, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program writes while the year is read a few days at a time: the
// list that is shown in the end is the year as it then stands.
TEST_F(WorkRecordLongPeriodTest, AWriteMeanwhileIsInTheList)
{
    auto t = OpenAtOnce();
    ASSERT_FALSE(CountShown(*t));
    const QString other = u"long-period-other-program"_s;
    // The new row lies near the start of the year. Shift 3 leaves 04/01, a day already on the
    // first page, for 03/30 near the end, so parts read before and after the write would not fit
    // together.
    const QString sql =
        u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (900000, '2025-04-02', 61, '新人', '05:30', '23:00');"
        "UPDATE シフト表 SET 日付 = '2026-03-30', 氏名ID = 62, 氏名 = '応援' WHERE ID = 3;"_s;
    if (w_.onServer()) {
        w_.Run(sql);
    } else {
        ASSERT_TRUE(OpenWorkplaceFile(w_.path(), other).ok);
        EXPECT_TRUE(ExecScript(QSqlDatabase::database(other, false), sql).ok);
        CloseWorkplaceFile(other);
    }
    QTRY_VERIFY_WITH_TIMEOUT(CountShown(*t), 20000);
    // Read after the write, unlike in the first test, so the screen is measured against the
    // changed file.
    const QStringList whole = WholePeriod();
    EXPECT_EQ(whole.size(), 365 * 60 + 2);  // the new row, and the moved shift without attendance
    EXPECT_EQ(Listed(*t), whole);
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"21902 件"_s);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

// What the user may do while the year comes in: print it (the whole year
// is read first and printed), compare it afresh, or close the screen.
TEST_F(WorkRecordLongPeriodTest, PrintRefreshAndCloseMeanwhile)
{
    {
        auto t = OpenAtOnce();
        ASSERT_FALSE(CountShown(*t));
        // Would stay -1 if the runner were never called.
        int printedRows = -1;
        t->SetPrintConfirmer([](QWidget*) { return true; });
        t->SetPrintRunner([&](const QString&, const std::function<void(PrintCanvas&)>&) {
            printedRows = t->ListedTotal();
            return true;
        });
        QTest::mouseClick(Child<QPushButton>(*t, "Command3"), Qt::LeftButton);
        // The runner already finds all 21,900 entries, although the test has not run the event
        // loop itself: the print completes the reading first.
        EXPECT_EQ(printedRows, 365 * 60);
        EXPECT_TRUE(CountShown(*t));
        EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"21900 件"_s);
    }
    {
        auto t = OpenAtOnce();
        // The new threshold is set while the first reading is unfinished. The list at the end must
        // hold entries of the second comparison alone, with nothing left from the first.
        Child<QComboBox>(*t, "Combo2")->setEditText(u"１５分"_s);
        QTest::mouseClick(Child<QPushButton>(*t, "Command1"), Qt::LeftButton);
        EXPECT_FALSE(CountShown(*t));
        QTRY_VERIFY_WITH_TIMEOUT(CountShown(*t), 20000);
        EXPECT_EQ(Listed(*t), WholePeriod(15));
    }
    {
        auto t = OpenAtOnce();
        ASSERT_FALSE(CountShown(*t));
        QApplication::setActiveWindow(t.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(t->isVisible());
        // Compared again after 50 ms of running the event loop, in which a reading step still
        // waiting would have its chance.
        const int listed = t->ListedTotal();
        QTest::qWait(50);
        EXPECT_EQ(t->ListedTotal(), listed);  // nothing more is read once it is closed
        EXPECT_FALSE(CountShown(*t));
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

// A read that fails half way lists nothing and says why.
TEST_F(WorkRecordLongPeriodTest, AFailureHalfWayListsNothingAndSaysSo)
{
    if (w_.onServer())
        GTEST_SKIP() << "a server's table cannot be taken away from under a running read here";
    auto t = OpenAtOnce();
    ASSERT_FALSE(CountShown(*t));
    // The first page has already been read from this table, so the failure falls on a later part
    // of the period.
    w_.Run(u"DROP TABLE シフト表;"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!messages_.isEmpty(), 20000);
    EXPECT_TRUE(messages_.first().startsWith(u"勤務実績を読み取れませんでした。"_s)) << messages_.first().toStdString();
    // The message explains the failure in the program's words, without a sentence from the
    // database driver.
    EXPECT_FALSE(test::HasDriverSentence(messages_.first())) << messages_.first().toStdString();
    EXPECT_EQ(t->ListedTotal(), 0);
    // The first page, though read without trouble, is taken off the grid too, so that part of a
    // period does not pass for the whole.
    EXPECT_TRUE(GridRow(*t, 0).at(2).isEmpty());
    // Not a count of nothing: the period is unread.
    EXPECT_EQ(Child<QLineEdit>(*t, "Text1")->text(), u"読み取れませんでした"_s);
    EXPECT_EQ(t->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace divez
