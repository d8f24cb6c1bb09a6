/*
 * Runs the shift and calendar export dialogs on a small set of shifts filled in before each test,
 * and checks what they leave behind: the file, the proposed name, the messages, the database and
 * the settings. A test builds a dialog on the shared context_, saves, then reads the file back
 * from the path it chose. Answers stands in for the user: savePath is the name picked in the file
 * dialog, noTo and alsoNoTo name the questions answered with No, and proposals and messages record
 * what was shown. These must be set before the save, and changes to session_ or context_ before
 * the dialog is built.
 */
#include "export_fixture.h"
#include "support/fixture.h"
#include "core/transfer/export_files.h"
#include "core/transfer/export_store.h"
#include "core/transfer/table_file.h"
#include "transfer/export_widgets.h"
#include "transfer/shift_export_dialogs.h"
#include "transfer/table_export_dialog.h"
#include "transfer/combined_export_dialog.h"
#include "ui/messages.h"
#include "workplace/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using test::Answers;
using test::ReadCp932;

// Each test starts from the same two employees and three shifts, so the counts and names expected
// below all come from the rows inserted here.
class ShiftExportTest : public test::ExportScreenTest {
protected:
    void SetUp() override
    {
        // Shift 10 has no duty and starts at e01:30, which the exports count as 01:30 on the
        // following day. Shift 12 is dated 2000-01-03, outside the period: it is a weekday row,
        // and turns up only when the weekday table is asked for. 佐藤花子 has an empty nickname and
        // employee 0 an empty name, for the fallbacks tested below.
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表;
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (0, '', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, '山田　太郎', 'たろう', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (2, '佐藤花子', '', 0);
INSERT INTO シフト表 VALUES (10, '2013-01-08', NULL, 1, '山田　太郎', 'e01:30', '06:00', 0, 4.5, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (11, '2013-01-09', 2, 2, '佐藤花子', '09:00', '17:00', 60, 7, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (12, '2000-01-03', 1, 2, '佐藤花子', '10:00', '15:00', 0, 5, 0, 0, 0, 0, 0);
)"_s);
        // The file name and the end of this period return in the proposed names as
        // divez_2013_01_10.
        OpenSession(u"/x/divez.qrd"_s, QDate(2013, 1, 8), QDate(2013, 1, 10), &opener_);
    }
    // Opens nothing and reports 0. As a member it is built before SetUp runs, so the address given
    // to OpenSession is valid.
    FunctionOpener opener_{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
};

TEST_F(ShiftExportTest, GoogleFileWithNicknames)
{
    Answers answers;
    CalendarExportDialog dialog(context_, false);
    dialog.show();
    // Shifts 10 and 11; the weekday row of 2000 is not counted.
    EXPECT_EQ(dialog.Preview()->RowCount(), 2);
    dialog.FileKindBox()->setCurrentIndex(0);  // the CSV instead of the iCalendar the Google command offers
    answers.savePath = dir_.filePath(u"g.csv"_s);
    dialog.CalendarCsvExport();
    // value(0) gives an empty string when no name was proposed, so the check fails instead of
    // reading past the list.
    EXPECT_TRUE(answers.proposals.value(0).endsWith(u"divez_2013_01_10(Googleインポート用)"_s));
    const QStringList lines = ReadCp932(answers.savePath).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // One heading and two shifts; SkipEmptyParts drops the empty piece after the last line end.
    ASSERT_EQ(lines.size(), 3);
    // Shift 10 is stored under 2013-01-08, but e01:30 moves both its start and its end to the 9th.
    // The title is the end time followed by the nickname.
    EXPECT_EQ(lines.at(1), u"06:00 たろう,2013/01/09,01:30,2013/01/09,06:00,FALSE,FALSE,2013/01/09,01:30,,,,,FALSE,,2,,,,標準,,標準"_s);
    // With an empty nickname the full name is used.
    EXPECT_TRUE(lines.at(2).startsWith(u"17:00 佐藤花子,"_s));
}

TEST_F(ShiftExportTest, OutlookTargetDisablesNicknames)
{
    Answers answers;
    CalendarExportDialog dialog(context_, true);
    dialog.show();
    EXPECT_TRUE(dialog.OutlookTarget());
    // Check2 is the nickname choice, which the Outlook layout does not offer.
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(u"Check2"_s)->isEnabled());
    // Part of a name is enough for the search; the proposed file name then ends in the full name
    // of the person found.
    dialog.Picker()->lineEdit()->setText(u"佐藤"_s);
    dialog.Picker()->Search();
    answers.savePath = dir_.filePath(u"o.csv"_s);
    dialog.CalendarCsvExport();
    EXPECT_TRUE(answers.proposals.value(0).endsWith(u"(MicosoftOutlookインポート用)佐藤花子"_s));
    // The line end in front pins the name to the start of the row: no end time precedes it, unlike
    // the 17:00 in the Google file.
    EXPECT_TRUE(ReadCp932(answers.savePath).contains(u"\r\n佐藤花子,2013/01/09,09:00,"_s));
}

TEST_F(ShiftExportTest, EmptyPeriodSaysSo)
{
    Answers answers;
    // A period without shifts, set before the dialog is built from the session.
    session_.Period = {QDate(2014, 1, 1), QDate(2014, 1, 2)};
    CalendarExportDialog dialog(context_, false);
    dialog.show();
    dialog.CalendarCsvExport();
    // Comparing the whole list also proves that the message came once and that nothing else was
    // asked.
    EXPECT_EQ(answers.messages, QStringList{u"該当する期間のシフトが見つかりません。"_s});
    // The check for shifts comes before the file dialog, so no name is ever proposed.
    EXPECT_TRUE(answers.proposals.isEmpty());
}

TEST_F(ShiftExportTest, PeopleOffFile)
{
    Answers answers;
    CalendarExportDialog dialog(context_, false);
    dialog.show();
    // Check1 turns the export into the list of people off, which also changes the ending of the
    // proposed name.
    dialog.findChild<QCheckBox*>(u"Check1"_s)->setChecked(true);
    dialog.findChild<QCheckBox*>(u"Check2"_s)->setChecked(false);
    dialog.FileKindBox()->setCurrentIndex(0);
    answers.savePath = dir_.filePath(u"off.csv"_s);
    dialog.CalendarCsvExport();
    EXPECT_TRUE(answers.proposals.value(0).endsWith(u"休日予定者"_s));
    const QStringList lines = ReadCp932(answers.savePath).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // 08: 山田 (his e-shift counts for the 9th) and 佐藤 off; 09: nobody; 10: both.
    QStringList heads;
    // mid(1) leaves out the heading, and section keeps the first two fields, name and date.
    for (const QString& l : lines.mid(1))
        heads << l.section(u',', 0, 1);
    // Two people on two days. The employee with the empty name is not listed, though he has no
    // shifts either.
    EXPECT_EQ(heads, (QStringList{u"山田　太郎,2013/01/08"_s, u"佐藤花子,2013/01/08"_s, u"山田　太郎,2013/01/10"_s,
                                  u"佐藤花子,2013/01/10"_s}));
}

TEST_F(ShiftExportTest, ClosingStoresTheNicknameChoiceAndPeriod)
{
    {
        CalendarExportDialog dialog(context_, false);
        dialog.show();
        dialog.findChild<QCheckBox*>(u"Check2"_s)->setChecked(false);
        // Closing is what stores the choice, and the block ends the dialog before the settings are
        // read through a store of their own.
        dialog.reject();
    }
    const SettingsStore store;
    EXPECT_EQ(store.Read(keys::ExportCCheck2), CheckBox::Clear);
    EXPECT_EQ(session_.Period.To, QDate(2013, 1, 10));
}

TEST_F(ShiftExportTest, ActivationGivesBlankDutiesZero)
{
    ShiftExportDialog dialog(context_);
    dialog.show();
    // Shift 10 was inserted with a NULL duty; showing the dialog is enough to write 0 there,
    // without any export.
    EXPECT_EQ(w_.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 担当ID IS NULL"_s).toInt(), 0);
}

TEST_F(ShiftExportTest, OpeningWithEveryDutySetWritesNothing)
{
    // Leaves no blank duty to fill in. The watch starts after this update, so only a write by the
    // dialog can trip it.
    w_.Run(u"UPDATE シフト表 SET 担当ID = 0 WHERE 担当ID IS NULL"_s);
    const test::FileChangeWatch watch(w_.path());
    ShiftExportDialog dialog(context_);
    dialog.show();
    EXPECT_FALSE(watch.Changed());
}

TEST_F(ShiftExportTest, ReadOnlySessionWritesNothing)
{
    // Set before the dialog is built, so that showing it already runs without the right to edit.
    context_.rights = EditRights::ReadOnly();
    ShiftExportDialog dialog(context_);
    dialog.show();
    // The one blank duty is that of shift 10, still NULL.
    EXPECT_EQ(w_.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 担当ID IS NULL"_s).toInt(), 1);
}

// A file name whose extension picks the writer, the words that the closing message uses for that
// kind, and the text the file must begin with.
struct FormatCase {
    const char* name;
    const char* file;
    const char* word;
    const char* start;
};
class ShiftExportFormats : public ShiftExportTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ShiftExportFormats, WriterFollowsTheExtension)
{
    Answers answers;
    // Answers No to the question about adding the weekday table, so the file holds the shifts of
    // the period alone.
    answers.noTo = u"曜日別シフト表"_s;
    ShiftExportDialog dialog(context_);
    dialog.show();
    answers.savePath = dir_.filePath(QString::fromUtf8(GetParam().file));
    ASSERT_TRUE(dialog.SaveShiftExport());
    EXPECT_TRUE(answers.messages.contains(QString::fromUtf8(GetParam().word) +
                                          u"ファイルを作成しました。ファイルを表示しますか？"_s))
        << answers.messages.join(u"|"_s).toStdString();
    QFile f(answers.savePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // HTML is read as UTF-8, the tab and comma texts as CP932. For the workbook only the ASCII
    // letters PK of the ZIP signature are compared, so there the choice does not matter.
    QStringDecoder d(QString::fromUtf8(GetParam().file).endsWith(u"tml"_s) ||
                             QString::fromUtf8(GetParam().file).endsWith(u"htm"_s) ||
                             QString::fromUtf8(GetParam().file).endsWith(u"xlsx"_s)
                         ? "UTF-8"
                         : "windows-31j");
    const QString text = d.decode(f.readAll());
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(GetParam().start))) << text.left(40).toStdString();
}

// The headings tell the two text kinds apart: the tab file begins with a full-width ＩＤ, the comma
// file with a quoted half-width "ID". The extension htm gets its own wording in the message but
// the same HTML start as html.
INSTANTIATE_TEST_SUITE_P(
    Files, ShiftExportFormats,
    ::testing::Values(FormatCase{"Tab", "s.txt", "タブ区切りのテキスト", "ＩＤ\t日付\t担当ＩＤ"},
                      FormatCase{"Csv", "s.csv", "カンマ区切りのテキスト", "\"ID\",日付,担当ID"},
                      FormatCase{"Html", "s.html", "HTML形式の", "<!DOCTYPE html>"},
                      FormatCase{"Htm", "s.htm", "HTM形式の", "<!DOCTYPE html>"},
                      FormatCase{"Workbook", "s.xlsx", "エクセル形式の", "PK"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name without an ending (the proposed one, accepted as it is) gets the
// ending of the kind chosen in the dialog, and the file is of that kind.
struct ChosenKindCase {
    const char* name;
    int ups;  // Up presses on ファイル形式 from the tab text it opens on
    const char* ending;
    const char* word;
    const char* start;
};
class ShiftExportChosenKind : public ShiftExportTest, public ::testing::WithParamInterface<ChosenKindCase> {};

TEST_P(ShiftExportChosenKind, ANameWithoutEndingGetsTheChosenKindsEnding)
{
    Answers answers;
    answers.noTo = u"曜日別シフト表"_s;
    ShiftExportDialog dialog(context_);
    dialog.show();
    // Combo1 is the box for the file kind. It opens on the tab text, and each Up moves one entry
    // towards the top, so two presses reach the workbook and three the HTML.
    auto* format = dialog.findChild<QComboBox*>(u"Combo1"_s);
    ASSERT_NE(format, nullptr);
    format->setFocus();
    for (int i = 0; i < GetParam().ups; ++i)
        QTest::keyClick(format, Qt::Key_Up);
    // The name has no dot, so no part of it can pass for an extension. For the workbook the file
    // must end up at this name plus .xlsx.
    const QString stem = dir_.filePath(u"p3_2026_12_31(シフト表)"_s);
    answers.savePath = stem;
    ASSERT_TRUE(dialog.SaveShiftExport());
    const QString written = stem + QString::fromUtf8(GetParam().ending);
    // The ending is added before writing, so nothing may be left under the bare name.
    EXPECT_FALSE(QFile::exists(stem));
    // The tab case has an empty start, which matches any bytes; the message and the list in
    // Summary carry that case.
    EXPECT_TRUE(test::FileBytes(written).startsWith(GetParam().start)) << test::FileBytes(written).left(16).toStdString();
    EXPECT_TRUE(answers.messages.contains(QString::fromUtf8(GetParam().word) +
                                          u"ファイルを作成しました。ファイルを表示しますか？"_s))
        << answers.messages.join(u"|"_s).toStdString();
    EXPECT_EQ(dialog.Summary().files, QStringList{written});
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShiftExportChosenKind,
                         ::testing::Values(ChosenKindCase{"Tab", 0, ".txt", "タブ区切りのテキスト", ""},
                                           ChosenKindCase{"Excel", 2, ".xlsx", "エクセル形式の", "PK"},
                                           ChosenKindCase{"Html", 3, ".html", "HTML形式の", "<!DOCTYPE html>"}),
                         [](const auto& info) { return std::string(info.param.name); });

// はい to showing the written file on a machine where no program is set up
// to open it: said so, not silence.
TEST_F(ShiftExportTest, ShowingAFileWithNoViewerSaysSo)
{
    // Both variables belong to the whole test process, so their values are kept and put back once
    // the dialog is gone.
    const QByteArray path = qgetenv("PATH");
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    QTemporaryDir empty;
    // An empty folder as the whole PATH means that no program for opening files can be found by
    // name.
    qputenv("PATH", empty.path().toLocal8Bit());
    qunsetenv("XDG_CURRENT_DESKTOP");
    QStringList told;
    // Refuses the weekday table, says Yes to any other question that offers it, which includes
    // showing the file, and Ok to plain messages. Every text is kept in the order shown.
    const MessageHandler previous = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        told << r.text;
        if (r.text.contains(u"曜日別シフト表"_s))
            return QMessageBox::No;
        return r.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    });
    const QString target = dir_.filePath(u"v.txt"_s);
    const FileHandler previousFile = SetFileHandler([&](QWidget*, const FileRequest&) { return target; });
    {
        // The dialog ends inside this block, while the handlers that refer to told and target are
        // still in place.
        ShiftExportDialog dialog(context_);
        dialog.show();
        EXPECT_TRUE(dialog.SaveShiftExport());
    }
    // Handlers and environment are restored before the first ASSERT: a failing ASSERT leaves the
    // test at once, and later tests would run with the empty PATH.
    SetFileHandler(previousFile);
    SetMessageHandler(previous);
    qputenv("PATH", path);
    // qgetenv gives an empty value for an unset variable too, so an empty one is left unset.
    if (!desktop.isEmpty())
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    EXPECT_TRUE(QFile::exists(target));
    ASSERT_FALSE(told.isEmpty());
    // The notice must come last, after the question it answers.
    EXPECT_EQ(told.last(), NoViewerText(target)) << told.join(u"|"_s).toStdString();
}

TEST_F(ShiftExportTest, TabFileTakesWeekdayRowsOnYesAndSummarySaysSo)
{
    Answers answers;
    ShiftExportDialog dialog(context_);
    dialog.show();
    // noTo stays unset here, so the weekday question is answered with Yes.
    answers.savePath = dir_.filePath(u"w.txt"_s);
    ASSERT_TRUE(dialog.SaveShiftExport());
    EXPECT_TRUE(answers.messages.contains(u"同条件で「 曜日別シフト表 」も出力しますか？"_s));
    // The date of shift 12, which lies outside the period and can come only from the weekday
    // table.
    EXPECT_TRUE(ReadCp932(answers.savePath).contains(u"\t2000/01/03\t"_s));
    EXPECT_EQ(dialog.Summary().subject, u"カフェ　2013/01/10日までのシフト表"_s);
    // The summary names the file without its folder, and below it notes that the weekday table is
    // included.
    EXPECT_TRUE(dialog.Summary().body.contains(u"　　w.txt\r\n　　曜日別シフト表を含む　\r\n"_s));
}

// The save button writes the file from the preview's read: the bytes are
// those the whole-file writers make of the rows the preview shows.
struct SavedCase {
    const char* name;
    const char* file;
    bool weekday;  // the answer to the weekday question
};
// Compares a saved file byte by byte with the result of the whole-file functions, so encoding,
// quoting, number format and line ends are all covered.
class SavedShiftFiles : public ShiftExportTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedShiftFiles, AreTheWholeFileBytes)
{
    // Values that are hard to write: a comma, quotes and a leading = in one name, a tab inside
    // another, a character outside CP932, NULLs, and numbers such as 0.1, 1e-7 and 12.0.
    w_.Run(uR"(
INSERT INTO シフト表 VALUES (13, '2013-01-09', 1, 1, '=1+1,"x"', '-1', '鷗', 15, 0.1, 1e-7, 0, 0, -3, 12.0);
INSERT INTO シフト表 VALUES (14, '2013-01-10', 1, 2, '佐藤	花子', '@', NULL, NULL, 2.25, 0, 0, 0, 0, 0);)"_s);
    Answers answers;
    if (!GetParam().weekday)
        answers.noTo = u"曜日別シフト表"_s;
    // 鷗 has no CP932 code: asked first, No writes CP932 all the same.
    answers.alsoNoTo = {u"Shift_JIS"_s};
    ShiftExportDialog dialog(context_);
    dialog.show();
    // Shifts 10 and 11 plus the two added above.
    ASSERT_EQ(dialog.Preview()->RowCount(), 4);
    answers.savePath = dir_.filePath(QString::fromUtf8(GetParam().file));
    // Command10 is the save button; a real click takes the same way as the user, not a direct call
    // of SaveShiftExport.
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"Command10"_s), Qt::LeftButton);
    const RecordList rows = dialog.Preview()->Rows();
    QByteArray expected;
    const QString path = answers.savePath;
    if (path.endsWith(u".csv"_s)) {
        expected = ShiftCsvBytes(rows);
    } else if (path.endsWith(u".html"_s)) {
        // The window title, without blanks at its ends, goes into the page, so the expected bytes
        // need it too.
        expected = ShiftHtmlBytes(rows, dialog.windowTitle().trimmed());
    } else {
        RecordList all = rows;
        // The weekday rows follow those of the period in a single table, so they are appended
        // before the bytes are made and the heading appears once.
        if (GetParam().weekday)
            all += *QueryWeekdayRows(w_.db(), 0, 0);
        expected = TableTextBytes(TableLayout::Shifts, all);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << answers.messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(f.readAll() == expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SavedShiftFiles,
                         ::testing::Values(SavedCase{"Csv", "s.csv", false}, SavedCase{"Html", "s.html", false},
                                           SavedCase{"Tab", "s.txt", false},
                                           SavedCase{"TabWithWeekdays", "s.txt", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShiftExportTest, SaveIntoAMissingFolderSaysSoAndWritesNothing)
{
    Answers answers;
    ShiftExportDialog dialog(context_);
    dialog.show();
    // The folder gone is never created, so the file cannot be opened for writing.
    answers.savePath = dir_.filePath(u"gone/s.csv"_s);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"Command10"_s), Qt::LeftButton);
    ASSERT_FALSE(answers.messages.isEmpty());
    // The fixed sentence stands on a line of its own, with further text after it, so only the
    // beginning is compared.
    EXPECT_TRUE(answers.messages.last().startsWith(u"ファイルを作成できませんでした。\n"_s))
        << answers.messages.last().toStdString();
    EXPECT_EQ(answers.icons.last(), QMessageBox::Warning);
    EXPECT_FALSE(QFile::exists(answers.savePath));
    // A file that failed to be written must not be listed in the summary.
    EXPECT_TRUE(dialog.Summary().files.isEmpty());
}

TEST_F(ShiftExportTest, PeopleOffListAsTab)
{
    Answers answers;
    ShiftExportDialog dialog(context_);
    dialog.show();
    dialog.OffDutyBox()->setChecked(true);
    EXPECT_EQ(dialog.FileStemName(), u"divez_2013_01_10(休日予定者)"_s);
    answers.savePath = dir_.filePath(u"off.txt"_s);
    ASSERT_TRUE(dialog.SaveShiftExport());
    // The list has two columns only, date and name. 山田 is off on the 8th, since his shift stored
    // there starts after midnight.
    EXPECT_TRUE(ReadCp932(answers.savePath).startsWith(u"日付\t氏名\r\n2013/01/08\t山田　太郎\r\n"_s));
    // The people-off list is not offered for this kind: choosing it clears the tick and locks the
    // box.
    dialog.FormatBox()->setCurrentIndex(2);
    EXPECT_FALSE(dialog.OffDutyBox()->isChecked());
    EXPECT_FALSE(dialog.OffDutyBox()->isEnabled());
}

// Pictures of the export screens for a look (DIVEZ_SHOT_DIR set).
TEST_F(ShiftExportTest, Pictures)
{
    // Without the variable the test is skipped, not passed. The folder has to exist already, as
    // saving a picture does not create one.
    const QString folder = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP();
    session_.PerDutyMode = true;
    CombinedExportDialog a(context_);
    a.show();
    a.grab().save(folder + u"/DialogExportA.png"_s);
    TableExportDialog e(context_, TableExportDialog::Table::Ledger);
    e.show();
    e.grab().save(folder + u"/DialogExportE.png"_s);
    TableExportDialog d(context_, TableExportDialog::Table::Attendance);
    d.show();
    d.grab().save(folder + u"/DialogExportD.png"_s);
    CalendarExportDialog c(context_, false);
    c.show();
    c.grab().save(folder + u"/DialogExportC.png"_s);
    ShiftExportDialog b(context_);
    b.show();
    b.grab().save(folder + u"/DialogExportB.png"_s);
}

}  // namespace
}  // namespace divez
