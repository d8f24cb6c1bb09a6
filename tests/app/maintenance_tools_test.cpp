// The shift maintenance tools in the linked program, opened from the main
// window's links and driven with clicks and keys: the holiday requests, the
// shift pair view and the clash check. Rows are added to the sample file on
// days far from its own shifts; every result is read back from the file or
// from the screen.
#include "app/app_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

// A day of this year three months or more away from this month, where the
// sample has no shifts; typed dates stay in this year.
QDate AwayDay(int monthsOn, int day)
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), (today.month() + 2 + monthsOn) % 12 + 1, day);
}

QString Stored(const QDate& d) { return d.toString(Qt::ISODate); }

QMessageBox::StandardButton AnswerYes(const MessageRequest& r)
{
    return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
}

// ---- Holiday requests ------------------------------------------------------

TEST(HolidayRequestsAppTest, DeleteAllRemovesTheRequestsOfEveryDate)
{
    test::AppDriver app;
    app.workplace().Run(QStringLiteral(
        "DELETE FROM 休日;"
        "INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES (901, '%1', 1, NULL), (902, '%2', 1, NULL),"
        " (903, '%3', 1, NULL), (904, '2001-12-01', 1, NULL);")
                            .arg(Stored(AwayDay(0, 4)), Stored(AwayDay(0, 6)), Stored(AwayDay(1, 20))));
    app.answer = AnswerYes;
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label15")); }, [&](QWidget* screen) {
        ASSERT_EQ(screen->objectName(), QStringLiteral("frmShiftH"));
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), AwayDay(0, 1));
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), AwayDay(0, 28));
        ASSERT_EQ(Find<QTableView>(screen, QStringLiteral("DataGrid1"))->model()->rowCount(), 2);
        test::Click(Find<QPushButton>(screen, QStringLiteral("Command3")));
        EXPECT_EQ(Find<QTableView>(screen, QStringLiteral("DataGrid1"))->model()->rowCount(), 0);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(app.MessageTexts(), QStringList{QStringLiteral(" すべての休日希望日を削除します。よろしいですか？")});
    // The requests of the dates outside the shown period are gone as well.
    EXPECT_EQ(app.workplace().Scalar(QStringLiteral("SELECT COUNT(*) FROM 休日")).toInt(), 0);
}

// After an explicit logout the main window locks its shift menu and links,
// but the holiday requests opened then still take new requests and free the
// requested days in the schedule; deleting requests stays locked.
TEST(HolidayRequestsAppTest, AfterLogoutRequestsAreAddedAndApplied)
{
    test::AppDriver app;
    app.workplace().Run(QStringLiteral(
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職, 愛称) VALUES (91, '甲野　一', 0, '甲');"
        "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
        "(99301, '%1', 0, 91, '甲野　一', '09:00', '17:00', '0');").arg(Stored(AwayDay(0, 7))));
    app.answer = AnswerYes;
    app.ClickMainControl(QStringLiteral("cmdOK"));  // no password set: the button logs out
    ASSERT_FALSE(Find<QWidget>(&app.window(), QStringLiteral("Label15"))->isEnabled());
    const bool opened = app.WhenModal([&] { app.window().Open(QStringLiteral("frmShiftH")); }, [&](QWidget* screen) {
        ASSERT_EQ(screen->objectName(), QStringLiteral("frmShiftH"));
        for (const char* locked : {"cmdMasterCancel", "Command3", "Label7"})
            EXPECT_FALSE(Find<QWidget>(screen, QString::fromLatin1(locked))->isEnabled()) << locked;
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), AwayDay(0, 7));
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), AwayDay(0, 7));
        auto* add = Find<QPushButton>(screen, QStringLiteral("Command1"));
        ASSERT_TRUE(add->isEnabled());
        test::Click(add);
        auto* date = Find<QDateEdit>(screen, QStringLiteral("DTPicker3"));
        QTRY_VERIFY(date->isVisible());
        QTest::keyClick(date, Qt::Key_Return);  // the date stays, on to the name
        auto* name = Find<QComboBox>(screen, QStringLiteral("dbcName"));
        QTRY_VERIFY(name->isVisible());
        test::TypeInto(name->lineEdit(), QStringLiteral("甲野"));
        QTest::keyClick(name->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(app.workplace().Scalar(QStringLiteral("SELECT 日付 || 氏名ID FROM 休日 WHERE 氏名ID = 91")).toString(),
                  Stored(AwayDay(0, 7)) + QStringLiteral("91"));
        auto* apply = Find<QPushButton>(screen, QStringLiteral("Command2"));
        ASSERT_TRUE(apply->isEnabled());
        test::Click(apply);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(app.workplace().Scalar(QStringLiteral("SELECT IFNULL(氏名, '-') || 氏名ID FROM シフト表 WHERE ID = 99301")).toString(),
              QStringLiteral("-0"));
    EXPECT_EQ(app.workplace().Scalar(QStringLiteral("SELECT COUNT(*) FROM 休日 WHERE 氏名ID = 91")).toInt(), 1);
}

// ---- Shift pair view -------------------------------------------------------

// Two people of their own, so that their names are typed without meeting
// the sample's staff.
void AddPairStaff(const test::AppDriver& app, const QString& shifts)
{
    app.workplace().Run(QStringLiteral(
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職, 愛称) VALUES (91, '甲野　一', 0, '甲'), (92, '乙川　二', 0, '乙');"
        "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES ") + shifts);
}

// Every line of a grid as its cells joined by "|".
QStringList GridLines(QTableView* grid)
{
    QStringList lines;
    const QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (!grid->isColumnHidden(c))
                cells << m->index(r, c).data().toString();
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// Opens the pair view on the period, types the two names and hands the
// screen to `drive`.
void WithPairView(test::AppDriver& app, const QDate& from, const QDate& to,
                  const std::function<void(QWidget*, QTableView*)>& drive)
{
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label23")); }, [&](QWidget* screen) {
        ASSERT_EQ(screen->objectName(), QStringLiteral("frmShiftI"));
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), from);
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), to);
        for (const auto& [box, name] : {std::pair{"dbcName1", "甲野"}, std::pair{"dbcName2", "乙川"}}) {
            auto* combo = Find<QComboBox>(screen, QString::fromLatin1(box));
            ASSERT_NE(combo, nullptr);
            test::TypeInto(combo->lineEdit(), QString::fromUtf8(name));
            QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
        }
        drive(screen, Find<QTableView>(screen, QStringLiteral("DataGrid2")));
    });
    ASSERT_TRUE(opened);
}

// A start with the after-midnight marker lies in the night after the day:
// e01:00 meets a shift running past midnight, never one of the early
// morning.
TEST(ShiftPairAppTest, MarkedStartBelongsToTheNightAfterTheDay)
{
    test::AppDriver app;
    AddPairStaff(app, QStringLiteral(
        "(99101, '%1', 0, 91, '甲野　一', '00:30', '02:00', '0'),"
        "(99102, '%1', 0, 92, '乙川　二', 'e01:00', '03:00', '0'),"
        "(99103, '%2', 0, 91, '甲野　一', '22:00', '03:00', '0'),"
        "(99104, '%2', 0, 92, '乙川　二', 'e01:00', '05:00', '0');").arg(Stored(AwayDay(0, 1)), Stored(AwayDay(0, 2))));
    WithPairView(app, AwayDay(0, 1), AwayDay(0, 2), [&](QWidget*, QTableView* grid) {
        const QStringList lines = GridLines(grid);
        ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.at(0).startsWith(AwayDay(0, 2).toString(QStringLiteral("yyyy/MM/dd")))) << lines.at(0).toStdString();
        EXPECT_TRUE(lines.at(0).contains(QStringLiteral("甲野　一|22:00|03:00"))) << lines.at(0).toStdString();
        EXPECT_TRUE(lines.at(1).contains(QStringLiteral("乙川　二|e01:00|05:00"))) << lines.at(1).toStdString();
    });
}

// "シフト状況" finds the day one line up at most: the second line of a
// group opens the day, the third says that no day is known.
TEST(ShiftPairAppTest, ThirdLineOfADayHasNoDayToShow)
{
    test::AppDriver app;
    AddPairStaff(app, QStringLiteral(
        "(99111, '%1', 0, 91, '甲野　一', '07:00', '09:00', '0'),"
        "(99112, '%1', 0, 91, '甲野　一', '15:00', '17:00', '0'),"
        "(99113, '%1', 0, 92, '乙川　二', '20:00', '23:00', '0');").arg(Stored(AwayDay(0, 3))));
    WithPairView(app, AwayDay(0, 3), AwayDay(0, 3), [&](QWidget* screen, QTableView* grid) {
        ASSERT_EQ(grid->model()->rowCount(), 3);
        auto* day = Find<QPushButton>(screen, QStringLiteral("Command2"));
        ASSERT_TRUE(day->isEnabled());
        const auto clickLine = [&](int row) {
            const QModelIndex cell = grid->model()->index(row, 2);
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            ASSERT_EQ(grid->currentIndex().row(), row);
        };
        for (int row : {0, 1}) {
            clickLine(row);
            QString opened;
            EXPECT_TRUE(app.WhenModal([&] { test::Click(day); }, [&](QWidget* editor) { opened = editor->objectName(); }))
                << "line " << row;
            EXPECT_TRUE(opened.startsWith(QStringLiteral("frmCalenSplash"))) << opened.toStdString();
        }
        EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
        clickLine(2);
        EXPECT_FALSE(app.WhenModal([&] { test::Click(day); }, [](QWidget*) {}, 500));
        EXPECT_EQ(app.MessageTexts(), QStringList{QStringLiteral("表示する日付が特定できませんでした。")});
        // The list moved up to the line it looked at.
        EXPECT_EQ(grid->currentIndex().row(), 1);
    });
}

// ---- Clash check -----------------------------------------------------------

struct ClashDay {
    int day;              // of AwayDay(0, day)
    const char* shifts;   // start-end pairs of one person, "," between
    const char* listed;   // the pairs listed, start-end "/" start-end, ";" between; empty: none
};

// The whole-hour rule: a later shift that starts less than 10 hours after
// the earlier one ends is listed. Each pair of neighbouring shifts of a
// day is compared, and an end before its own start runs past midnight.
const ClashDay kClashDays[] = {
    {8, "09:00-13:00,17:00-21:00", "09:00-13:00/17:00-21:00"},
    {9, "09:00-13:30,23:00-23:30", ""},
    {10, "09:00-12:00,11:00-15:00", "09:00-12:00/11:00-15:00"},
    {11, "22:00-23:00,e02:00-06:00", "22:00-23:00/e02:00-06:00"},
    {12, "e01:00-05:00,e08:00-12:00", "e01:00-05:00/e08:00-12:00"},
    // Ends at 02:00 the next morning and starts again at 05:00: three hours
    // of rest. Reading the end as 02:00 of the day before its start would
    // count 27 hours and hide it.
    {13, "20:00-02:00,e05:00-09:00", "20:00-02:00/e05:00-09:00"},
    // One hour between the second and the third shift is as short a rest as
    // any: a check of the first two alone would never show it.
    {14, "07:00-08:00,20:00-21:00,22:00-23:00", "20:00-21:00/22:00-23:00"},
    {15, "06:00-07:00,08:00-09:00,19:00-20:00,21:00-22:00",
     "06:00-07:00/08:00-09:00;19:00-20:00/21:00-22:00"},
};

// From the to-date, Enter moves to "重複するシフトの確認" and Enter there runs
// the check over the typed period.
TEST(ShiftClashAppTest, EnterOnTheButtonChecksTheTypedPeriod)
{
    test::AppDriver app;
    QStringList values;
    int id = 99200;
    for (const ClashDay& d : kClashDays) {
        for (const QString& shift : QString::fromLatin1(d.shifts).split(QLatin1Char(','))) {
            const QStringList times = shift.split(QLatin1Char('-'));
            values << QStringLiteral("(%1, '%2', 0, 91, '甲野　一', '%3', '%4', '0')")
                          .arg(++id)
                          .arg(Stored(AwayDay(0, d.day)), times.at(0), times.at(1));
        }
    }
    app.workplace().Run(QStringLiteral(
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職, 愛称) VALUES (91, '甲野　一', 0, '甲');"
        "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES ") +
                        values.join(QLatin1Char(',')));
    QStringList expected;
    for (const ClashDay& d : kClashDays) {
        for (const QString& pair : QString::fromLatin1(d.listed).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList shifts = pair.split(QLatin1Char('/'));
            const QDate day = AwayDay(0, d.day);
            expected << day.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("|甲野　一|") +
                            QString(shifts.at(0)).replace(QLatin1Char('-'), QLatin1Char('|'))
                     << QStringLiteral("|甲野　一|") + QString(shifts.at(1)).replace(QLatin1Char('-'), QLatin1Char('|'));
        }
    }
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label17")); }, [&](QWidget* screen) {
        ASSERT_EQ(screen->objectName(), QStringLiteral("DialogShiftV"));
        auto* list = Find<QTableWidget>(screen, QStringLiteral("MSFlexGrid1"));
        auto* to = Find<QDateEdit>(screen, QStringLiteral("DTPicker3"));
        auto* check = Find<QPushButton>(screen, QStringLiteral("Command2"));
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), AwayDay(0, 8));
        test::TypeDate(to, AwayDay(0, 15));
        to->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), check);
        // The dates alone search nothing: the list still shows today's check.
        for (int r = 0; r < list->rowCount(); ++r)
            ASSERT_FALSE(list->item(r, 0) && list->item(r, 0)->text().startsWith(AwayDay(0, 8).toString(QStringLiteral("yyyy/MM"))));
        QTest::keyClick(check, Qt::Key_Return);
        QStringList lines;
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << (list->item(r, c) ? list->item(r, c)->text() : QString());
            // The date cell carries its weekday: keep the date.
            cells[0] = cells.at(0).left(10);
            lines << cells.join(QLatin1Char('|'));
        }
        EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('\n')).toStdString();
    });
    ASSERT_TRUE(opened);
}

}  // namespace
}  // namespace divez
