// Every file export in the linked program, reached as a person reaches it:
// the shift export from the main window's link in each of its formats and
// the people-off list, the ledger export from the employee ledger's menu and
// the attendance export from the attendance book's menu. Each file is read
// back for the staff's names.
#include "app/app_driver.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QCheckBox>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;


// The text a written file shows a person: the cells of a workbook, the
// decoded text of the others.
QString ContentOf(const QString& path)
{
    if (path.endsWith(QStringLiteral(".xlsx"))) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "print(''.join(z.read(n).decode('utf-8') for n in z.namelist() if n.endswith('.xml')))"),
                 path});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    const QString utf8 = test::ReadText(path, false);
    return utf8.contains(QChar::ReplacementCharacter) ? test::ReadText(path, true) : utf8;
}

struct ShiftExportCase {
    const char* what;
    int format;          // entry of ファイル形式
    bool peopleOff;      // 休日予定者を出力
    const char* file;    // the name given in the save dialog
    const char* names;   // what the file names, "|" between
    const char* written = nullptr;  // the file written, when not `file`
};

class ShiftExportTest : public ::testing::TestWithParam<ShiftExportCase> {};

TEST_P(ShiftExportTest, WritesTheMonthInTheChosenFormat)
{
    const ShiftExportCase& c = GetParam();
    test::AppDriver app;
    app.QueueFile(app.OutputPath(QString::fromLatin1(c.file)));
    const QString target = app.OutputPath(QString::fromLatin1(c.written ? c.written : c.file));
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label11")); }, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("DialogExportB"));
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        test::ChooseWithKeys(Find<QComboBox>(dialog, QStringLiteral("Combo1")), c.format);
        if (c.peopleOff)
            test::Click(Find<QCheckBox>(dialog, QStringLiteral("Check1")));
        test::Click(Find<QPushButton>(dialog, QStringLiteral("Command10")));
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(QFileInfo::exists(target)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    if (c.written) {
        EXPECT_FALSE(QFileInfo::exists(app.OutputPath(QString::fromLatin1(c.file))));
    }
    const QString content = ContentOf(target);
    for (const QString& name : QString::fromUtf8(c.names).split(QLatin1Char('|')))
        EXPECT_TRUE(content.contains(name)) << name.toStdString() << "\n" << content.left(400).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ShiftExportTest,
    ::testing::Values(ShiftExportCase{"Htm", 0, false, "month.htm", "佐藤　花子|鈴木　一郎"},
                      ShiftExportCase{"Html", 1, false, "month.html", "佐藤　花子|鈴木　一郎"},
                      ShiftExportCase{"Workbook", 2, false, "month.xlsx", "佐藤　花子|鈴木　一郎"},
                      ShiftExportCase{"Csv", 3, false, "month.csv", "佐藤　花子|鈴木　一郎"},
                      ShiftExportCase{"Tab", 4, false, "month.txt", "佐藤　花子|鈴木　一郎"},
                      ShiftExportCase{"PeopleOffCsv", 3, true, "off.csv", "日付,氏名"},
                      // A name given without its ending gets the chosen kind's.
                      ShiftExportCase{"WorkbookNamedWithoutEnding", 2, false, "month", "佐藤　花子|鈴木　一郎",
                                      "month.xlsx"}),
    [](const ::testing::TestParamInfo<ShiftExportCase>& info) { return std::string(info.param.what); });

struct TableExportCase {
    const char* what;
    const char* opener;      // the main window's button
    const char* openerForm;  // the screen it opens
    const char* periodFrom;  // that screen's period boxes ("" when it has none)
    const char* periodTo;
    const char* menuEntry;   // that screen's menu bar entry for the export
    const char* form;        // the export screen
    int format;              // 0 workbook, 1 tab text
    const char* file;        // the name given in the save dialog
    const char* written = nullptr;  // the file written, when not `file`
};

class TableExportTest : public ::testing::TestWithParam<TableExportCase> {};

TEST_P(TableExportTest, WritesTheTableFromItsScreensMenu)
{
    const TableExportCase& c = GetParam();
    test::AppDriver app;
    app.QueueFile(app.OutputPath(QString::fromLatin1(c.file)));
    const QString target = app.OutputPath(QString::fromLatin1(c.written ? c.written : c.file));
    bool exported = false;
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QString::fromLatin1(c.opener)); }, [&](QWidget* screen) {
        EXPECT_EQ(screen->objectName(), QString::fromLatin1(c.openerForm));
        if (*c.periodFrom) {
            test::TypeDate(Find<QDateEdit>(screen, QString::fromLatin1(c.periodFrom)), test::AttendanceMonthStart());
            test::TypeDate(Find<QDateEdit>(screen, QString::fromLatin1(c.periodTo)), test::AttendanceMonthEnd());
        }
        exported = app.WhenModal([&] { test::ClickMenuBarEntry(screen, QString::fromLatin1(c.menuEntry)); },
                                 [&](QWidget* dialog) {
                                     EXPECT_EQ(dialog->objectName(), QString::fromLatin1(c.form));
                                     if (auto* from = dialog->findChild<QDateEdit*>(QStringLiteral("DTPicker1"))) {
                                         test::TypeDate(from, test::AttendanceMonthStart());
                                         test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker2")), test::AttendanceMonthEnd());
                                     }
                                     test::ChooseWithKeys(Find<QComboBox>(dialog, QStringLiteral("Combo1")), c.format);
                                     test::Click(Find<QPushButton>(dialog, QStringLiteral("Command10")));
                                 });
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(exported) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(QFileInfo::exists(target)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    if (c.written) {
        EXPECT_FALSE(QFileInfo::exists(app.OutputPath(QString::fromLatin1(c.file))));
    }
    const QString content = ContentOf(target);
    for (const char* name : {"佐藤　花子", "鈴木　一郎"})
        EXPECT_TRUE(content.contains(QString::fromUtf8(name))) << name << "\n" << content.left(400).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableExportTest,
    ::testing::Values(
        TableExportCase{"LedgerTab", "Command17", "frmTekiyo", "", "", "mnuExp", "DialogExportE", 1,
                        "ledger.txt"},
        TableExportCase{"LedgerWorkbook", "Command17", "frmTekiyo", "", "", "mnuExp", "DialogExportE", 0,
                        "ledger.xlsx"},
        TableExportCase{"AttendanceTab", "Command1", "frmInput", "DTPicker2", "DTPicker3", "mnuExcel",
                        "DialogExportD", 1, "attendance.txt"},
        TableExportCase{"AttendanceWorkbook", "Command1", "frmInput", "DTPicker2", "DTPicker3", "mnuExcel",
                        "DialogExportD", 0, "attendance.xlsx"},
        // A name given without its ending gets the chosen kind's: the
        // workbook is a workbook, not a tab text without an ending.
        TableExportCase{"LedgerWorkbookNamedWithoutEnding", "Command17", "frmTekiyo", "", "", "mnuExp",
                        "DialogExportE", 0, "ledger", "ledger.xlsx"},
        TableExportCase{"AttendanceWorkbookNamedWithoutEnding", "Command1", "frmInput", "DTPicker2", "DTPicker3",
                        "mnuExcel", "DialogExportD", 0, "attendance", "attendance.xlsx"}),
    [](const ::testing::TestParamInfo<TableExportCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace divez
