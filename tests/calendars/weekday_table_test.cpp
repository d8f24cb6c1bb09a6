/*
 * Checks the weekday shift table step by step: cell texts, stored totals, the screen with its
 * hours summary dialog, and the printed sheet. The text tests use hand-made lines, while the store
 * tests run on a temporary database in which the dates 2000-01-01 to 2000-01-07 stand for the
 * weekdays 1 (Monday) to 7 (Sunday). SetUp computes the hours of the seeded rows, writes them back
 * and keeps them in byId as the expected values. The screen fixtures derive from the store
 * fixture, so they show the same rows, and they record each form the screen asks to open. Print
 * tests draw on a recording canvas, end the document and then examine the recorded operations.
 */
#include "calendars/hours_summary_dialog.h"
#include "calendars/weekday_shift_table.h"
#include "calendars/weekday_table_cells.h"
#include "calendars/weekday_table_print.h"
#include "calendars/weekday_table_store.h"
#include "chart/layout_profile.h"
#include "data/payroll_rules.h"
#include "data/stored_date.h"
#include "core/printing/print_canvas.h"
#include "core/shifts/shift_hours.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Builds one line for the cell tests, with weekday 1 for Monday and 7 for Sunday. An id of 0 makes
// an undecided shift: the name and nickname passed with it are ignored and stay as a new
// TemplateLine has them.
TemplateLine Row(int weekday, const char* start, const char* end, int id, const char* name, const char* nick)
{
    TemplateLine l;
    l.weekday = weekday;
    l.start = QString::fromUtf8(start);
    l.end = QString::fromUtf8(end);
    l.employeeId = id;
    if (id != 0) {
        l.name = QString::fromUtf8(name);
        l.nickname = QString::fromUtf8(nick);
    }
    return l;
}

TEST(WeekdayCells, SundayAfterMidnightHeadsMondayOnlyWithTheOption)
{
    // The "e" before 01:00 marks a time after midnight that still belongs to Sunday's business
    // day. The cell text shows the time without the mark.
    const QList<TemplateLine> rows{Row(1, "09:00", "17:00", 1, "青木", "あお"),
                                   Row(7, "18:00", "22:00", 2, "井上", "いの"),
                                   Row(7, "e01:00", "05:00", 3, "上田", "うえ")};
    WeekdayCellOptions o;
    o.nicknames = true;
    WeekdayCells off = BuildWeekdayCells(rows, o);
    EXPECT_EQ(off[0], u"  \r\n 09:00 - 17:00  あお\r\n"_s);
    // Without the option the 01:00 line stays in Sunday's cell, behind 18:00, because it is the
    // later shift of that business day.
    EXPECT_EQ(off[6], u"  \r\n 18:00 - 22:00  いの\r\n 01:00 - 05:00  うえ\r\n"_s);
    o.midnightNextDay = true;
    WeekdayCells on = BuildWeekdayCells(rows, o);
    // With the option the line moves to the following day. Sunday is the last weekday, so it wraps
    // round from index 6 to index 0 and stands before Monday's 09:00 line.
    EXPECT_EQ(on[0], u"  \r\n 01:00 - 05:00  うえ\r\n 09:00 - 17:00  あお\r\n"_s);
    EXPECT_EQ(on[6], u"  \r\n 18:00 - 22:00  いの\r\n"_s);
}

TEST(WeekdayCells, UndecidedOnlyLinesCarryNoNameAndFullNamesFollowTheOption)
{
    WeekdayCellOptions o;
    o.unassignedOnly = true;
    // Weekday 2 lands at index 1. With no employee the line ends right after the closing time,
    // without the two blanks that otherwise part it from a name.
    EXPECT_EQ(BuildWeekdayCells({Row(2, "10:00", "15:00", 0, "", "")}, o)[1], u"  \r\n 10:00 - 15:00\r\n"_s);
    o.unassignedOnly = false;
    o.nicknames = false;
    EXPECT_EQ(BuildWeekdayCells({Row(2, "10:00", "15:00", 4, "江藤", "えと")}, o)[1],
              u"  \r\n 10:00 - 15:00  江藤\r\n"_s);
}

TEST(WeekdayCells, PeopleOffAreMatchedByKeyNotByText)
{
    // Two employees share a nickname; only the one who works is taken off.
    const QList<OffCandidate> staff{{1, u"青木"_s, u"あお"_s}, {2, u"青山"_s, u"あお"_s}, {3, u"上田"_s, u"うえ"_s}};
    const QList<TemplateLine> rows{Row(3, "09:00", "17:00", 2, "青山", "あお")};
    WeekdayCellOptions o;
    o.showOff = true;
    // The lines are passed twice: first as what the cells show, then as what decides who is at
    // work. The staff list supplies the people who may be off.
    const WeekdayCells cells = BuildWeekdayCells(rows, o, rows, staff);
    // On Wednesday employee 2 works, so one あお (employee 1) remains among those off. Matching by
    // nickname would have removed both.
    EXPECT_EQ(cells[2], u"  \r\n 09:00 - 17:00  あお\r\n \r\n あお\r\n うえ\r\n"_s);
    // Nobody works on Monday, so all three are listed and あお appears twice, once for each key.
    EXPECT_EQ(cells[0], u"  \r\n \r\n あお\r\n あお\r\n うえ\r\n"_s);
}

// One column of the table and the weekday it must show. Weekdays keep their numbers 1 to 7 from
// Monday whichever day the week starts on; only the columns shift.
struct ColumnCase {
    const char* label;
    bool monday;
    int column;
    int weekday;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ColumnCase. It prints the label instead of the bytes of the struct.
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.label; }
class ColumnTest : public ::testing::TestWithParam<ColumnCase> {};
// Runs each case in both directions, so the two functions must be inverses. With Monday first,
// column 2 is weekday 3; with Sunday first, column 0 is weekday 7 and column 3 is weekday 3.
TEST_P(ColumnTest, ColumnsAndWeekdaysMapBothWays)
{
    const ColumnCase& c = GetParam();
    EXPECT_EQ(WeekdayOfColumn(c.column, c.monday), c.weekday);
    EXPECT_EQ(ColumnOfWeekday(c.weekday, c.monday), c.column);
}
// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Columns, ColumnTest,
                         ::testing::Values(ColumnCase{"MondayFirstWednesday", true, 2, 3},
                                           ColumnCase{"SundayFirstWednesday", false, 3, 3},
                                           ColumnCase{"SundayFirstColumnZero", false, 0, 7},
                                           ColumnCase{"MondayFirstSunday", true, 6, 7}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(WeekdayTexts, HoursSummaryHeadingAndPlainNumbers)
{
    EXPECT_EQ(HoursSummaryHeading(QDate(2024, 5, 1), QDate(2024, 5, 31)), u" 5 / 1 (水) ～  5 / 31 (金) までの勤務時間集計"_s);
    EXPECT_EQ(PlainNumber(7.5), u"7.5"_s);
    // A whole number loses its decimals, and a missing value gives an empty text rather than "0".
    EXPECT_EQ(PlainNumber(8.0), u"8"_s);
    EXPECT_EQ(PlainNumber(std::nullopt), QString());
}

// ---- Store -------------------------------------------------------------------

class WeekdayStoreTest : public ::testing::Test {
protected:
    WeekdayStoreTest() = default;
    // Lets a derived fixture choose the kind of workplace. The initializer here takes the place of
    // the default one written at the member wp.
    explicit WeekdayStoreTest(test::WorkplaceKind kind) : wp{true, {}, kind} {}
    void SetUp() override
    {
        // Each row covers one case: 90001 and 90002 share Monday under different duties, 90003 is
        // undecided, 90004 belongs to a retired employee and 90005 has a key no employee carries.
        // 井上 has NULL as 退職 and must count as active, just like 0.
        wp.Run(u"DELETE FROM シフト表 WHERE 日付 >= '2000-01-01' AND 日付 <= '2000-01-07';"
               u"DELETE FROM 従業員情報;"
               u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, '青木', 'あお', 0), (2, '井上', 'いの', NULL),"
               u" (3, '上田', 'うえ', -1);"
               u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES"
               u" (90001, '2000-01-01', 1, 1, '青木', '09:00', '17:45', 45),"
               u" (90002, '2000-01-01', 2, 2, '井上', '22:00', '06:00', 60),"
               u" (90003, '2000-01-03', 1, 0, NULL, '10:00', '15:00', 0),"
               u" (90004, '2000-01-07', 1, 3, '上田', 'e01:00', '05:00', 0),"
               u" (90005, '2000-01-02', 1, 9, '消えた人', '08:00', '12:00', 0),"
               u" (90006, '2000-01-05', 2, 1, '青木', '06:30', '11:10', 10);"_s);
        // The rules must be loaded before any hours are computed. A fatal failure in SetUp keeps
        // the test body from running on half-prepared rows.
        ASSERT_TRUE(LoadPayrollRules(wp.db(), rules).ok);
        // Every row's hours come from the one shift-hour routine.
        QSqlQuery q(wp.db());
        ASSERT_TRUE(q.exec(u"SELECT ID, 出勤時刻, 退勤時刻, 休憩時間 FROM シフト表 WHERE 日付 <= '2000-01-07' AND 日付 >= '2000-01-01'"_s));
        // The results are collected first and written after the SELECT has run to its end, so no
        // UPDATE changes the table while it is being read.
        QList<std::pair<qint64, ShiftHourColumns>> computed;
        while (q.next()) {
            const ShiftHoursResult r = ComputeShiftHours(
                ShiftHoursInputFromText(q.value(1).toString(), q.value(2).toString(), q.value(3)), options, rules);
            ASSERT_TRUE(r.computed());
            computed.append(std::make_pair(q.value(0).toLongLong(), r.columns));
        }
        for (const auto& [id, c] : computed) {
            wp.Run(u"UPDATE シフト表 SET 勤務時間 = %1, 残業時間 = %2, 早朝時間 = %3, 深夜時間 = %4, 通勤 = 1 WHERE ID = %5"_s
                       .arg(c.worked).arg(c.overtime).arg(c.earlyMorning).arg(c.lateNight).arg(id));
            byId[id] = c;
        }
    }
    test::TempWorkplace wp{true};
    PayrollRules rules;
    HourOptions options{15, false, 0, 5};
    // Expected hours by shift ID, filled in SetUp. Indexing with an ID that was not seeded inserts
    // default columns instead of failing, so tests must use the IDs 90001 to 90006.
    QMap<qint64, ShiftHourColumns> byId;
};

// Duty 0 takes in every duty, so Monday adds up 90001 (duty 1) and 90002 (duty 2). With duty 2
// only 90002 is left. The list has an entry for each weekday, and the entry's index is the weekday
// less one.
TEST_F(WeekdayStoreTest, WeekdayTotalsAreTheSumsOfTheShiftHourRoutine)
{
    const auto totals = StageWeekdayTotals(wp.db(), 0);
    ASSERT_TRUE(totals.ok) << totals.error.toStdString();
    ASSERT_EQ(totals->size(), 7);
    EXPECT_DOUBLE_EQ(totals->at(0).sums.worked.value(), byId[90001].worked + byId[90002].worked);
    EXPECT_DOUBLE_EQ(totals->at(0).sums.night.value(), byId[90001].lateNight + byId[90002].lateNight);
    EXPECT_DOUBLE_EQ(totals->at(0).sums.days.value(), 2);
    EXPECT_FALSE(totals->at(3).sums.worked.has_value());  // Thursday has no rows: empty, not 0
    // After the run the scratch table holds the seven rows numbered 1-7.
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) || '/' || MAX(ID) FROM 給料支払予定"_s).toString(), u"7/7"_s);
    // One duty only.
    const auto duty2 = StageWeekdayTotals(wp.db(), 2);
    ASSERT_TRUE(duty2.ok);
    EXPECT_DOUBLE_EQ(duty2->at(0).sums.worked.value(), byId[90002].worked);
}

// The last argument limits the totals to active employees. 青木 has two shifts (90001 and 90006) and
// 井上 has one (90002); which of them comes first is worked out from byId, so the test holds under
// whatever payroll rules are loaded.
TEST_F(WeekdayStoreTest, EmployeeTotalsListActiveStaffLargestFirst)
{
    const auto totals = StageEmployeeTotals(wp.db(), WeekdayKeyDate(1), WeekdayKeyDate(7), 0, true);
    ASSERT_TRUE(totals.ok) << totals.error.toStdString();
    QStringList names;
    for (const EmployeeHourTotals& t : *totals)
        names << t.name;
    // Retired 上田, the gone key 9 and the undecided row never count.
    const bool aokiFirst = byId[90001].worked + byId[90006].worked >= byId[90002].worked;
    ASSERT_EQ(names, aokiFirst ? (QStringList{u"青木"_s, u"井上"_s}) : (QStringList{u"井上"_s, u"青木"_s}));
    EXPECT_DOUBLE_EQ(totals->at(aokiFirst ? 0 : 1).sums.worked.value(), byId[90001].worked + byId[90006].worked);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 給料支払予定 WHERE 期間2 = '2000-01-07'"_s).toInt(), 2);
    // The summary over a real period includes the retired.
    const auto all = StageEmployeeTotals(wp.db(), WeekdayKeyDate(1), WeekdayKeyDate(7), 0, false);
    ASSERT_TRUE(all.ok);
    // Three, not five: letting in the retired adds 上田, while the unknown key 9 and the undecided
    // row still belong to no employee.
    EXPECT_EQ(all->size(), 3);
}

// A row is unlisted when it names an employee who is not among the active ones, whether retired
// (90004) or without a record (90005). The undecided row 90003 names nobody and is not reported.
TEST_F(WeekdayStoreTest, UnlistedRowsAreFoundByKey)
{
    const auto rows = FindUnlistedTemplateRows(wp.db(), 0);
    ASSERT_TRUE(rows.ok);
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(0).weekday, 2);
    // No employee record has key 9, so this name can only come from the shift row itself.
    EXPECT_EQ(rows->at(0).name, u"消えた人"_s);
    EXPECT_EQ(rows->at(1).weekday, 7);
    EXPECT_EQ(rows->at(1).name, u"上田"_s);
    // Another duty's rows are not examined.
    EXPECT_TRUE(FindUnlistedTemplateRows(wp.db(), 2)->isEmpty());
}

TEST_F(WeekdayStoreTest, LinesAreInBusinessDayOrderWithTheJoinedNickname)
{
    const auto lines = LoadTemplateLines(wp.db(), TemplateQuery{});
    ASSERT_TRUE(lines.ok);
    // The default query leaves nothing out: the retired, the unknown and the undecided rows are
    // all among the six lines.
    ASSERT_EQ(lines->size(), 6);
    EXPECT_EQ(lines->first().nickname, std::optional(u"あお"_s));
    TemplateQuery one;
    one.selection = TemplateSelection::Employee;
    one.employeeId = 1;
    // Employee 1 has the rows 90001 and 90006.
    EXPECT_EQ(LoadTemplateLines(wp.db(), one)->size(), 2);
    TemplateQuery undecided;
    undecided.selection = TemplateSelection::Unassigned;
    // Only 90003 has the key 0. A key without an employee record, such as 9, does not make a line
    // undecided.
    EXPECT_EQ(LoadTemplateLines(wp.db(), undecided)->size(), 1);
}

// ---- Screen ------------------------------------------------------------------

class WeekdayScreenTest : public WeekdayStoreTest {
protected:
    WeekdayScreenTest() = default;
    explicit WeekdayScreenTest(test::WorkplaceKind kind) : WeekdayStoreTest(kind) {}
    // Opens the screen on the fixture's database and hands it to the caller. The screen is given
    // pointers to session and opener, so it must be destroyed before the fixture; a local variable
    // in the test body sees to that.
    std::unique_ptr<WeekdayShiftTable> Open(EditRights rights, int column = 0)
    {
        ScreenContext c;
        c.form = u"frmCalendarD2"_s;
        c.db = wp.db();
        c.session = &session;
        c.rights = rights;
        c.opener = &opener;
        auto screen = std::make_unique<WeekdayShiftTable>(c, WeekdayTableRequest{column, std::nullopt});
        screen->show();
        return screen;
    }
    SessionState session;
    // What the screen asked for when it wanted to open another form. A weekday of 0 means the
    // request was not a WeekdayTemplateRequest.
    struct Opened {
        QString form;
        int weekday = 0;
        std::optional<EditRights> rights;
    };
    QList<Opened> opened;
    // Stands in for the program's real opener: it notes the request and returns 0 at once, so no
    // editor appears and the test goes on.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest& r, QWidget*) {
        const auto* w = r.As<WeekdayTemplateRequest>();
        opened.append({form, w ? w->weekday : 0, r.Rights()});
        return 0;
    }};
};

TEST_F(WeekdayScreenTest, EditorGetsTheWeekdayOfTheColumnAndTheScreensRights)
{
    session.WeekStartsMonday = false;
    session.AxisChoice = kWideAxisChoice;
    auto screen = Open(EditRights::ReadOnly(), 0);
    // Form widths are counted in twips, 15 to a pixel here, so 12000 twips are 800 pixels.
    screen->resize(12000 / 15, 600);
    screen->OpenWeekdayShiftEditor();
    ASSERT_EQ(opened.size(), 1);
    // The layout follows the screen's own width (its controls may keep it wider).
    EXPECT_EQ(opened[0].form, ChooseLayoutVariant(ScreenFamily::WeekdayTemplate, true, screen->width() * 15));
    EXPECT_TRUE(opened[0].form.endsWith(u'z'));
    EXPECT_EQ(opened[0].weekday, 7);  // column 0 is Sunday when the week starts on Sunday
    ASSERT_TRUE(opened[0].rights.has_value());
    EXPECT_FALSE(opened[0].rights->CanEdit());
    // The session is changed while the screen is open. The next call must follow the new values,
    // so the screen may not keep a copy of them from its opening.
    session.WeekStartsMonday = true;
    session.AxisChoice = AxisChoiceForBaseHour(5);
    screen->resize(18000 / 15, 600);
    // Column 2 with Monday first is Wednesday, weekday 3. The width is now 18000 / 15 = 1200
    // pixels.
    screen->SetCurrentColumn(2);
    screen->OpenWeekdayShiftEditor();
    EXPECT_EQ(opened.last().form, u"frmShiftD3x"_s);  // wide enough on the base-hour axis
    EXPECT_EQ(opened.last().weekday, 3);
}

TEST_F(WeekdayScreenTest, ShowsCellsTotalsAndTheUnlistedWarning)
{
    session.WeekStartsMonday = true;
    auto screen = Open(EditRights::Full());
    EXPECT_TRUE(screen->Cells()[0].contains(u" 09:00 - 17:45  あお"_s));
    EXPECT_EQ(screen->WeekdayTotalsLines().size(), 7);
    // The first totals line is Monday's, and the 2 is its number of days worked, one for each of
    // the two seeded rows.
    EXPECT_TRUE(screen->WeekdayTotalsLines().first().startsWith(u"月|2|"_s));
    EXPECT_EQ(screen->EmployeeTotalsLines().size(), 2);
    EXPECT_TRUE(screen->UnlistedShown());
    // The two unlisted rows appear in weekday order: Tuesday's with the unknown key, then Sunday's
    // of the retired employee.
    EXPECT_EQ(screen->UnlistedText(), u" (火)　消えた人　　\n (日)　上田　　\n"_s);
}

// The file's change counter tells whether the screen wrote.
class WeekdayScreenOnFileTest : public WeekdayScreenTest {
protected:
    // The watch is given the database's path, so this fixture needs a workplace that lives in a
    // file.
    WeekdayScreenOnFileTest() : WeekdayScreenTest(test::WorkplaceKind::File) {}
};

TEST_F(WeekdayScreenOnFileTest, OpeningAgainOnTheSameTotalsWritesNothing)
{
    // Opening alone stages the totals, even with read-only rights. The screen is destroyed at
    // once, so nothing of it is left when the watch below begins.
    Open(EditRights::ReadOnly()).reset();
    // The scratch table ends up with the active employees' totals, keyed
    // from 1 in 氏名ID order, as when the weekday rows were staged first.
    EXPECT_EQ(wp.Scalar(u"SELECT group_concat(r, ',') FROM (SELECT ID || ':' || 氏名ID || ':' || 期間1 || ':' || 期間2 "
                        u"AS r FROM 給料支払予定 ORDER BY ID)"_s)
                  .toString(),
              u"1:1:2000-01-01:2000-01-07,2:2:2000-01-01:2000-01-07"_s);
    // Begins after the first opening, which had to write. The two openings that follow find the
    // same totals in place and must leave the file untouched.
    const test::FileChangeWatch watch(wp.path());
    Open(EditRights::ReadOnly()).reset();
    Open(EditRights::Full()).reset();
    EXPECT_FALSE(watch.Changed());
    // Other rows in the table are replaced, as before.
    ASSERT_TRUE(StageWeekdayTotals(wp.db(), 0).ok);
    // A new watch is needed because staging the weekday totals has itself written seven rows.
    // Opening the screen must then replace them with the two employee rows.
    const test::FileChangeWatch afterWeekdays(wp.path());
    Open(EditRights::ReadOnly()).reset();
    EXPECT_TRUE(afterWeekdays.Changed());
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) || '/' || MAX(ID) FROM 給料支払予定"_s).toString(), u"2/2"_s);
}

TEST_F(WeekdayScreenTest, UnlistedWarningLiesInFrontOfTheTableWithoutTakingItsRoom)
{
    auto screen = Open(EditRights::Full());
    ASSERT_TRUE(screen->UnlistedShown());
    auto* table = screen->findChild<QTableWidget*>(u"MSFlexGrid1"_s);
    auto* totals = screen->findChild<QTableWidget*>(u"MSFlexGrid2"_s);
    auto* frame = screen->findChild<QFrame*>(u"Frame1"_s);
    // Carries out any pending layout now, so the heights noted below are final. The same call
    // after the click makes sure that a shift caused by hiding the warning would show up.
    screen->layout()->activate();
    const int tableHeight = table->height();
    const int totalsHeight = totals->height();
    // Overlapping rectangles show that the warning is laid over the table rather than given a
    // place of its own in the layout.
    EXPECT_TRUE(frame->geometry().intersects(table->geometry()));
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty())
        screen->grab().save(out + QStringLiteral("/weekday_warning.png"));
    QTest::mouseClick(frame->findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
    EXPECT_FALSE(screen->UnlistedShown());
    screen->layout()->activate();
    EXPECT_EQ(table->height(), tableHeight);
    EXPECT_EQ(totals->height(), totalsHeight);
}

TEST_F(WeekdayScreenTest, ColumnsFillTheTableAfterEveryResize)
{
    auto screen = Open(EditRights::Full());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    auto* table = screen->findChild<QTableWidget*>(u"MSFlexGrid1"_s);
    ASSERT_NE(table, nullptr);
    // Maximised, restored, dragged wider by one pixel at a time: after each
    // the seven columns share the width the table has then, not the last.
    for (const QSize size : {QSize(1366, 749), QSize(1032, 720), QSize(1250, 700), QSize(1250, 701), QSize(1100, 701)}) {
        screen->resize(size);
        // A window system may apply a new size later than the call, so the test waits for it. The
        // events processed next let the table adapt its columns before they are measured.
        QTRY_COMPARE(screen->size(), size);
        QCoreApplication::processEvents();
        int sum = 0;
        for (int c = 0; c < 7; ++c)
            sum += table->columnWidth(c);
        const int room = table->viewport()->width();
        EXPECT_LE(sum, room) << size.width() << "x" << size.height();
        // Seven equal whole-pixel columns can leave at most 6 pixels over. With room for 1000,
        // each column gets 142 and the sum is 994, which is more than 993.
        EXPECT_GT(sum, room - 7) << size.width() << "x" << size.height();
        if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty() && size.width() == 1032)
            screen->grab().save(out + QStringLiteral("/weekday_columns_1032.png"));
    }
}

TEST_F(WeekdayScreenTest, TypingOneEmployeeChoosesHimAndUndecidedClearsTheChoice)
{
    auto screen = Open(EditRights::Full());
    // One character is enough when it fits a single employee: 青 finds 青木, and the box then shows
    // the full name.
    screen->SetEmployeeText(u"青"_s);
    ASSERT_EQ(screen->ChosenEmployee(), std::optional(1));
    EXPECT_EQ(screen->findChild<QComboBox*>(u"dbcName"_s)->currentText(), u"青木"_s);
    EXPECT_FALSE(screen->Cells()[0].contains(u"いの"_s));
    // A text that fits nobody keeps what is shown.
    screen->SetEmployeeText(u"該当なし"_s);
    EXPECT_EQ(screen->ChosenEmployee(), std::optional(1));
    screen->SetUnassignedOnly(true);
    EXPECT_FALSE(screen->ChosenEmployee().has_value());
    // Wednesday holds the undecided row 90003, so its line has a time and no name.
    EXPECT_EQ(screen->Cells()[2], u"  \r\n 10:00 - 15:00\r\n"_s);
}

// Where a line edit draws its text's first character now (after a paint):
// the caret's place less the width of the text before it.
int TextStartX(const QLineEdit& edit)
{
    const QFontMetrics metrics(edit.font());
    const int caretX = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    // A negative result means the text has scrolled out to the left. With the caret at 60 and 75
    // pixels of text before it, the text starts at -15.
    return caretX - metrics.horizontalAdvance(edit.text().left(edit.cursorPosition()));
}

// The employee box shows "すべての従業員" from its first character, at the
// main window's default width (the narrowest the bar is laid out for) and
// on a wide screen, as it opens and with the focus put into it by Tab.
struct EverybodyBoxCase {
    // At 15 twips to a pixel, 12000 gives a screen 800 pixels wide and 20490 gives one of 1366.
    int mainWidthTwips;
    bool focused;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the screen fixture already has.
class WeekdayEverybodyBoxTest : public WeekdayScreenTest, public ::testing::WithParamInterface<EverybodyBoxCase> {};

TEST_P(WeekdayEverybodyBoxTest, ShowsItsTextFromTheStart)
{
    // Must be set before the screen opens, since the screen takes its width from the main window's
    // geometry.
    session.Geometry = MainGeometry{WindowState::Normal, GetParam().mainWidthTwips, 8520, 0, 0};
    auto screen = Open(EditRights::Full());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // The narrow weekday editor still opens from the main window's default width.
    EXPECT_EQ(screen->width(), GetParam().mainWidthTwips / 15);
    auto* box = screen->findChild<QComboBox*>(u"dbcName"_s);
    ASSERT_NE(box, nullptr);
    QLineEdit* edit = box->lineEdit();
    ASSERT_EQ(edit->text(), u"すべての従業員"_s);
    if (GetParam().focused) {
        // A widget has the keyboard focus only while its window is active, so the test waits for
        // that before it moves the focus.
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        // Shift+Tab from the check box beside it, as a user steps back.
        screen->findChild<QWidget*>(u"Check1"_s)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        // The focus may rest on the combo box or on the line edit inside it; either one counts as
        // having reached the box.
        ASSERT_TRUE(box->hasFocus() || edit->hasFocus());
    }
    // The grab is needed even when no picture is saved: TextStartX must read the caret after this
    // paint.
    const QImage shot = screen->grab().toImage();  // the line edit scrolls as it paints
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty())
        shot.save(out + u"/weekday_everybody_%1_%2.png"_s.arg(GetParam().mainWidthTwips).arg(GetParam().focused));
    // The whole text fits the box, and its first character is in view.
    const QFontMetrics metrics(edit->font());
    EXPECT_LE(metrics.horizontalAdvance(edit->text()), edit->contentsRect().width() - 4)
        << "box " << box->width() << " px, edit " << edit->width() << " px";
    EXPECT_GE(TextStartX(*edit), 0) << "caret at " << edit->cursorPosition();
}

INSTANTIATE_TEST_SUITE_P(Widths, WeekdayEverybodyBoxTest,
                         ::testing::Values(EverybodyBoxCase{12000, false}, EverybodyBoxCase{12000, true},
                                           EverybodyBoxCase{20490, false}, EverybodyBoxCase{20490, true}),
                         [](const auto& info) {
                             // Joins both fields into names such as 12000Focused, because neither
                             // field alone tells the four cases apart.
                             return std::to_string(info.param.mainWidthTwips) +
                                    (info.param.focused ? "Focused" : "Unfocused");
                         });

TEST_F(WeekdayScreenTest, HoursSummaryPeriodTypedIntoThePickersIsSummed)
{
    ScreenContext c;
    c.db = wp.db();
    c.session = &session;
    HoursSummaryDialog dialog(c, HoursSummaryRequest{WeekdayKeyDate(1), WeekdayKeyDate(7)});
    dialog.show();
    ASSERT_EQ(dialog.Lines().size(), 3);
    // A period without shifts: the list empties and the heading follows.
    auto* from = dialog.findChild<QDateEdit*>(u"DTPicker1"_s);
    auto* to = dialog.findChild<QDateEdit*>(u"DTPicker2"_s);
    // The end is typed first, so for a moment the period runs backwards, from 2000-01-01 to
    // 1999-01-07. The year typed here must survive that, which the check of both years at the end
    // confirms.
    to->setFocus();
    // With the year section selected, the typed digits replace the year and leave month and day
    // alone. Return then completes the entry.
    to->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(to, u"1999"_s);
    QTest::keyClick(to, Qt::Key_Return);
    from->setFocus();
    from->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(from, u"1999"_s);
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(from->date().year(), 1999);
    EXPECT_EQ(to->date().year(), 1999);
    EXPECT_TRUE(dialog.Lines().isEmpty());
    EXPECT_EQ(dialog.Heading(), HoursSummaryHeading(from->date(), to->date()));
}

TEST_F(WeekdayScreenTest, HoursSummaryListsTheRetiredOverThePeriod)
{
    ScreenContext c;
    c.db = wp.db();
    c.session = &session;
    HoursSummaryDialog dialog(c, HoursSummaryRequest{WeekdayKeyDate(1), WeekdayKeyDate(7)});
    dialog.show();
    // Both active employees and the retired 上田, unlike the screen's own list, which has two lines
    // for the same week.
    EXPECT_EQ(dialog.Lines().size(), 3);
    EXPECT_EQ(dialog.Heading(), HoursSummaryHeading(WeekdayKeyDate(1), WeekdayKeyDate(7)));
}

// ---- Print -------------------------------------------------------------------

WeekdayPrintData PrintData(int linesOnMonday, int staff)
{
    // The line count for Monday decides how far down the sheet the shifts reach, and the staff
    // count how long the totals become. The tests vary these two to bring about the page layouts
    // they check.
    WeekdayPrintData d;
    d.title = u"　曜日別シフト勤務予定表"_s;
    d.dateLine = u"DATE : 2026/12/17   10:00:00"_s;
    d.fontName = u"ＭＳ ゴシック"_s;
    // The minutes make the lines distinct: the first is 09:00, the eighth 09:07. From the
    // sixty-first line on they repeat, which keeps the times valid.
    for (int i = 0; i < linesOnMonday; ++i)
        d.lines[0] << u" 09:%1 - 17:00  あお"_s.arg(i % 60, 2, 10, QLatin1Char('0'));
    // Thursday's line has another nickname, so a search for あお counts Monday's lines only.
    d.lines[3] << u" 10:00 - 15:00  いの"_s;
    for (int i = 0; i < staff; ++i)
        d.totals.append({i + 1, u"従業員%1"_s.arg(i + 1), HourSums{5, 40, 0, 0, 0}});
    return d;
}

// Gives the bottom edge of the last shift line on a page; y grows downwards. Shift lines are known
// by the blank, hyphen, blank between their times, which the unbroken rule of hyphens lacks. A
// page without shift lines gives 0.
double LowestShiftLine(const RecordingCanvas& c, int page)
{
    double lowest = 0;
    for (const PrintOp& op : c.OpsOnPage(page))
        if (op.kind == PrintOp::Kind::Text && op.text.contains(u" - "_s))
            lowest = qMax(lowest, op.y2);
    return lowest;
}

TEST(WeekdayPrint, ShortWeekFitsOnePageWithTotalsAtHundred)
{
    RecordingCanvas c;
    DrawWeekdayTable(c, PrintData(10, 3));
    ASSERT_TRUE(c.EndDoc());
    EXPECT_EQ(c.PagesPrinted(), 1);
    // Starts as false, so a sheet without the totals heading fails as well as one with the heading
    // in another place.
    bool totalsAt100 = false;
    for (const PrintOp& op : c.Ops())
        if (op.kind == PrintOp::Kind::Text && op.text.startsWith(u"氏名"_s))
            totalsAt100 = op.y1 == 100;
    EXPECT_TRUE(totalsAt100);
    for (const PrintOp& op : c.Ops()) {
        // Only the first line on Monday reads 09:00, so the position is checked for that line
        // alone: 7 mm from the left and 18 mm from the top.
        if (op.kind == PrintOp::Kind::Text && op.text == u" 09:00 - 17:00  あお"_s) {
            EXPECT_EQ(std::pair(op.x1, op.y1), std::pair(7.0, 18.0));
        }
    }
}

TEST(WeekdayPrint, TotalsRuleIsSeventyOneHyphensUnderTheHeading)
{
    RecordingCanvas c;
    DrawWeekdayTable(c, PrintData(10, 3));
    ASSERT_TRUE(c.EndDoc());
    double headingBottom = 0;
    for (const PrintOp& op : c.Ops())
        if (op.kind == PrintOp::Kind::Text && op.text.startsWith(u"氏名"_s))
            headingBottom = op.y2;
    int rules = 0;
    for (const PrintOp& op : c.Ops())
        if (op.kind == PrintOp::Kind::Text && op.text.startsWith(u"-"_s)) {
            ++rules;
            EXPECT_EQ(op.text, QString(71, u'-'));
            EXPECT_EQ(op.x1, 24.0);
            // The top of the rule must meet the bottom of the heading, give or take half a
            // millimetre.
            EXPECT_NEAR(op.y1, headingBottom, 0.5);
        }
    EXPECT_EQ(rules, 1);
}

TEST(WeekdayPrint, FiftyLinesStayOnTheFirstPageAndTotalsNeverOverprint)
{
    RecordingCanvas c;
    DrawWeekdayTable(c, PrintData(50, 5));
    ASSERT_TRUE(c.EndDoc());
    int shiftLines = 0;
    for (const PrintOp& op : c.Ops())
        if (op.kind == PrintOp::Kind::Text && op.text.contains(u"あお"_s)) {
            ++shiftLines;
            EXPECT_EQ(op.page, 1);
        }
    EXPECT_EQ(shiftLines, 50);
    double totalsTop = 0;
    int totalsPage = 0;
    for (const PrintOp& op : c.Ops())
        if (op.kind == PrintOp::Kind::Text && op.text.startsWith(u"氏名"_s)) {
            totalsTop = op.y1;
            totalsPage = op.page;
        }
    // The totals may follow below the shifts or move to another page. On a page without shift
    // lines LowestShiftLine gives 0, so the same comparison covers both outcomes.
    EXPECT_GT(totalsTop, LowestShiftLine(c, totalsPage));
    for (const PrintOp& op : c.Ops()) {
        if (op.kind == PrintOp::Kind::Text) {
            // A4 landscape is 210 mm high, so text ending above 200 keeps 10 mm clear at the foot
            // of each page.
            EXPECT_LT(op.y2, 200) << op.text.toStdString();
        }
    }
}

TEST(WeekdayPrint, RendersToPdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"weekday.pdf"_s);
    {
        // The inner block destroys the canvas and then the writer, so the PDF is complete on disk
        // before its size is read. Paper and orientation are set before the canvas starts painting
        // on the writer.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        PainterCanvas canvas(&writer);
        DrawWeekdayTable(canvas, PrintData(50, 8));
        ASSERT_TRUE(canvas.EndDoc());
    }
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    const QString keep = qEnvironmentVariable("DIVEZ_SAVE_PRINTS");
    // QFile::copy does not overwrite, so a weekday.pdf already in that folder stays as it is.
    if (!keep.isEmpty())
        QFile::copy(pdf, keep + u"/weekday.pdf"_s);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Uses the data the temporary workplace comes with, not the rows of the store fixture, so it
// checks only what does not depend on them: the width of the picture and one totals line for each
// weekday.
TEST(WeekdayScreenshot, SampleWeekShowsEveryColumn)
{
    test::TempWorkplace wp(true);
    SessionState session;
    session.WeekStartsMonday = true;
    ScreenContext c;
    c.db = wp.db();
    c.session = &session;
    WeekdayShiftTable screen(c, WeekdayTableRequest{2, std::nullopt});
    screen.show();
    const QImage shot = screen.grab().toImage();
    EXPECT_GT(shot.width(), 800);
    EXPECT_EQ(screen.WeekdayTotalsLines().size(), 7);
    const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR");
    if (!out.isEmpty())
        shot.save(out + QStringLiteral("/weekday_table.png"));
}

}  // namespace
}  // namespace divez
