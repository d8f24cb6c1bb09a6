// What the program exports it reads back: the combined export from the
// toolbar writes the ledger, the month's shifts and attendance as tab text;
// after the month's rows are deleted, the import screen brings the same rows
// back (undecided shifts included). Clicks and typed dates only.
#include "app/app_driver.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolBar>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;


// Every column a person sees of the month's rows, in one order (IDs are
// given anew on import and are left out).
QStringList Rows(const QSqlDatabase& db, const QString& sql)
{
    QStringList rows;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql));
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

QString MonthWhere()
{
    return QStringLiteral(" WHERE 日付 BETWEEN '%1' AND '%2'")
        .arg(test::AttendanceMonthStart().toString(Qt::ISODate), test::AttendanceMonthEnd().toString(Qt::ISODate));
}

QString ShiftsSql()
{
    return QStringLiteral("SELECT 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間 FROM シフト表") + MonthWhere();
}

QString AttendanceSql()
{
    return QStringLiteral("SELECT 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間 FROM 出勤簿") + MonthWhere();
}

QWidget* ToolbarButton(MainWindow& window, const QString& key)
{
    auto* action = window.findChild<QAction*>(QStringLiteral("Toolbar1_") + key);
    auto* bar = window.findChild<QToolBar*>();
    return action && bar ? bar->widgetForAction(action) : nullptr;
}

// Imports one file through the import screen opened from a main window link.
void ImportThroughScreen(test::AppDriver& app, const QString& link, const char* kind, const QString& file)
{
    app.QueueFile(file);
    const bool opened = app.WhenModal([&] { app.ClickMainControl(link); }, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("DialogInport"));
        test::Click(Find<QRadioButton>(dialog, QString::fromLatin1(kind)));
        test::Click(Find<QPushButton>(dialog, QStringLiteral("Command6")));
    });
    ASSERT_TRUE(opened);
}

TEST(ExportImportTest, TheMonthExportedFromTheToolbarComesBackThroughTheImportScreen)
{
    test::AppDriver app;
    const QSqlDatabase db = app.workplace().db();
    const QStringList shifts = Rows(db, ShiftsSql());
    const QStringList attendance = Rows(db, AttendanceSql());
    ASSERT_GT(shifts.size(), 30);
    ASSERT_GT(attendance.size(), 5);
    ASSERT_TRUE(shifts.join(QLatin1Char('\n')).contains(QStringLiteral("|0||"))) << "the sample has undecided shifts";

    const QString stem = app.OutputPath(QStringLiteral("月次"));
    app.QueueFile(stem + QStringLiteral(".txt"));
    QWidget* exportButton = ToolbarButton(app.window(), QStringLiteral("エクスポート"));
    ASSERT_NE(exportButton, nullptr);
    const bool opened = app.WhenModal([&] { test::Click(exportButton); }, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("DialogExportA"));
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker1")), test::AttendanceMonthStart());
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker2")), test::AttendanceMonthEnd());
        for (const char* check : {"Check1", "Check2", "Check3"})
            EXPECT_TRUE(Find<QCheckBox>(dialog, QString::fromLatin1(check))->isChecked()) << check;
        test::Click(Find<QPushButton>(dialog, QStringLiteral("Command10")));
    });
    ASSERT_TRUE(opened);
    const QString shiftFile = stem + QStringLiteral("(シフト表).txt");
    const QString attendanceFile = stem + QStringLiteral("(出勤簿).txt");
    const QString ledgerFile = stem + QStringLiteral("(従業員台帳).txt");
    for (const QString& f : {shiftFile, attendanceFile, ledgerFile})
        ASSERT_TRUE(QFile::exists(f)) << f.toStdString() << "\n" << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    // A heading line and one line a row, CP932 with CR LF.
    EXPECT_EQ(test::ReadText(shiftFile, true).count(QStringLiteral("\r\n")), shifts.size() + 1);
    EXPECT_EQ(test::ReadText(attendanceFile, true).count(QStringLiteral("\r\n")), attendance.size() + 1);
    EXPECT_TRUE(test::ReadText(ledgerFile, true).contains(QStringLiteral("佐藤　花子")));

    QSqlQuery del(db);
    ASSERT_TRUE(del.exec(QStringLiteral("DELETE FROM シフト表") + MonthWhere()));
    ASSERT_TRUE(del.exec(QStringLiteral("DELETE FROM 出勤簿") + MonthWhere()));
    ASSERT_TRUE(Rows(db, ShiftsSql()).isEmpty());
    app.ClearMessages();
    // The import asks whether to start with the count of lines: yes.
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };

    ImportThroughScreen(app, QStringLiteral("Label13"), "Option2", shiftFile);
    EXPECT_EQ(Rows(db, ShiftsSql()), shifts) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    app.ClearMessages();

    ImportThroughScreen(app, QStringLiteral("Label13"), "Option3", attendanceFile);
    EXPECT_EQ(Rows(db, AttendanceSql()), attendance) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace divez
