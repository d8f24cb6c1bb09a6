/*
 * Drives the export dialogs as a user would and checks the files, messages, mail requests and
 * uploads that come out. The fixture fills a small workplace, opens a session for March 2024 and
 * hands the dialogs an opener that records which window was asked for without showing one. An
 * Answers object stands in for the person at the message boxes and the save dialog, so it has to
 * exist before a dialog asks anything. Uploads go to a local FTP server started by the test, and
 * workbooks are read back with Python. Later tests change the rows while a window counts as open,
 * or type into the employee box.
 */
#include "data/paths.h"
#include "export_fixture.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "support/local_servers.h"
#include "transfer/combined_export_dialog.h"
#include "core/transfer/export_store.h"
#include "core/transfer/ftp_settings.h"
#include "core/transfer/table_file.h"
#include "transfer/export_widgets.h"
#include "transfer/shift_export_dialogs.h"
#include "transfer/table_export_dialog.h"
#include "transfer/transfer_log.h"
#include "ui/employee_name_box.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using test::Answers;
using test::ReadCp932;

// Adds the rows and the recording opener to the shared export fixture. The file names expected
// throughout, such as shop_2024_03_31(シフト表).txt, join the session's file name, the last day of its
// period and the kind of data.
class ExportDialogTest : public test::ExportScreenTest {
protected:
    void SetUp() override
    {
        // The row counts in the tests follow from these rows: two employees still employed, one
        // retired and the blank one with 氏名ID 0; two shifts in March, the second with nobody
        // assigned; one attendance row. Shift 12 on 2000-01-02 is a weekday row and stays out
        // unless it is asked for. The phone number of employee 1 has spaces around it on purpose.
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表; DELETE FROM 出勤簿;
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, TEL, 退職) VALUES (0, '', '', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, TEL, 退職) VALUES (1, '山田　太郎', 'ヤマダ', ' 03 ', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, TEL, 退職) VALUES (2, '佐藤花子', 'サトウ', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, TEL, 退職) VALUES (3, '鈴木一郎', 'スズキ', '', -1);
INSERT INTO シフト表 VALUES (10, '2024-03-30', 1, 1, '山田　太郎', '09:00', '17:30', 60, 7.5, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (11, '2024-03-31', 2, 0, NULL, '10:00', '15:00', 0, 5, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (12, '2000-01-02', 1, 2, '佐藤花子', '10:00', '15:00', 0, 5, 0, 0, 0, 0, 0);
INSERT INTO 出勤簿 VALUES (20, '2024-03-31', 1, '山田　太郎', '09:00', '18:00', 60, 8, 0, 0, 0, 0, 0, 0);
)"_s);
        // The session keeps a pointer to opener_, a member of the fixture, so both last as long as
        // the test.
        OpenSession(u"/somewhere/shop.qrd"_s, QDate(2024, 3, 1), QDate(2024, 3, 31), &opener_);
    }

    // The names of the windows asked for, in order; tests also use it to show that a window was
    // not asked for.
    QStringList opened;
    // The last request the mail window was given; empty as long as that window was never opened.
    std::optional<TransferMailRequest> mail;
    // Plays the part of the person in the FTP settings window: a test sets it to store an address
    // at the moment DialogInet opens.
    std::function<void()> onSettings;
    std::function<void(const QString& form)> whileOpen;  // runs while the opened window would be open
    // Takes the place of showing a window: it notes the form, runs the test's hooks and returns at
    // once, so to the dialog the window has opened and closed within the call. whileOpen comes
    // first, so rows it adds are in the tables before the dialog goes on.
    FunctionOpener opener_{[this](const QString& form, const ScreenRequest& r, QWidget*) {
        opened << form;
        if (whileOpen)
            whileOpen(form);
        // A mail window opened without a request is recorded as an empty one. A test can so tell
        // "opened with nothing in it" from "not opened", where mail has no value.
        if (const auto* m = r.As<TransferMailRequest>())
            mail = *m;
        else if (form == u"DialogExportMail"_s)
            mail = TransferMailRequest{};
        if (form == u"DialogInet"_s && onSettings)
            onSettings();
        return 0;
    }};
};

// Check4 adds the weekday rows. The shift file then has four lines: the heading, the two shifts of
// March, and 2000/01/02 at the end. The name the user picked is only the stem; the kind is put in
// front of the extension.
TEST_F(ExportDialogTest, CombinedSaveWritesOneFilePerKindAndSummary)
{
    Answers answers;
    CombinedExportDialog dialog(context_);
    dialog.show();
    EXPECT_EQ(dialog.LedgerGrid()->RowCount(), 2);  // retired left out
    EXPECT_EQ(dialog.ShiftGrid()->RowCount(), 2);
    EXPECT_EQ(dialog.AttendanceGrid()->RowCount(), 1);
    dialog.findChild<QCheckBox*>(u"Check4"_s)->setChecked(true);
    answers.savePath = dir_.filePath(u"shop_2024_03_31.txt"_s);
    ASSERT_TRUE(dialog.SaveExportFiles());
    // The proposal comes without an extension and in some folder, so only its end is compared.
    EXPECT_TRUE(answers.proposals.value(0).endsWith(u"/shop_2024_03_31"_s));
    const QString shifts = dir_.filePath(u"shop_2024_03_31(シフト表).txt"_s);
    const QStringList lines = ReadCp932(shifts).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(3).contains(u"2000/01/02"_s));
    EXPECT_TRUE(QFile::exists(dir_.filePath(u"shop_2024_03_31(従業員台帳).txt"_s)));
    EXPECT_TRUE(QFile::exists(dir_.filePath(u"shop_2024_03_31(出勤簿).txt"_s)));
    EXPECT_EQ(dialog.Summary().files.size(), 3);
    EXPECT_EQ(dialog.Summary().subject, u"カフェ　2024/03/31日までの状況"_s);
    EXPECT_TRUE(dialog.Summary().body.contains(u"　　曜日別シフト表を含む　\r\n"_s));
    // The single-table dialogs close their summary with this ruled line, as
    // AttendanceTextSaveRemembersTheFolder shows; the combined one does not.
    EXPECT_FALSE(dialog.Summary().body.endsWith(QString(45, u'-') + u"\r\n"_s));
    // The trimmed phone number is stored and written.
    EXPECT_EQ(w_.Scalar(u"SELECT TEL FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u"03"_s);
}

// The chosen name serves only to form the names of the kind files, so a file that already has
// exactly that name is neither replaced nor asked about. Once the kind files exist, the next save
// has to ask.
TEST_F(ExportDialogTest, CombinedSaveKeepsTheChosenFileAndAsksAboutKindFiles)
{
    Answers answers;
    CombinedExportDialog dialog(context_);
    dialog.show();
    const QString chosen = dir_.filePath(u"mine.txt"_s);
    {
        // The block closes the file before the dialog starts to write beside it.
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    answers.savePath = chosen;
    ASSERT_TRUE(dialog.SaveExportFiles());
    EXPECT_TRUE(answers.messages.isEmpty());  // no kind file was there yet
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    // A second save would replace the kind files: asked, and No writes nothing.
    answers.noTo = u"上書きしますか"_s;
    // The kind files of the first save are now in the way. noTo holds a part of the question to be
    // answered with No, and that refusal makes the save report false.
    EXPECT_FALSE(dialog.SaveExportFiles());
    EXPECT_EQ(answers.messages.value(0), u"指定した名前のファイルが存在します。上書きしますか？"_s);
}

// One of the three files cannot be written (a read-only older file): the
// two others are written whole, the third keeps its older file, and the
// message names the failed file with its cause and tells which were written
// and which were not.
TEST_F(ExportDialogTest, CombinedSaveWithOneFileRefusedTellsWhichWereWritten)
{
    // All three files exist beforehand with known content, so a file that was written can be told
    // from one left alone without knowing its new bytes.
    Answers answers;
    CombinedExportDialog dialog(context_);
    dialog.show();
    const QString stem = dir_.filePath(u"shop_2024_03_31"_s);
    const QString ledger = stem + u"(従業員台帳).txt"_s;
    const QString shifts = stem + u"(シフト表).txt"_s;
    const QString attendance = stem + u"(出勤簿).txt"_s;
    for (const QString& path : {ledger, shifts, attendance}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older");
    }
    // Only the last of the three is made read-only, so the two before it have already been written
    // when the failure comes.
    ASSERT_TRUE(QFile::setPermissions(attendance, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    answers.savePath = stem + u".txt"_s;
    EXPECT_FALSE(dialog.SaveExportFiles());
    EXPECT_NE(test::FileBytes(ledger), QByteArray("older"));
    EXPECT_NE(test::FileBytes(shifts), QByteArray("older"));
    EXPECT_EQ(test::FileBytes(attendance), QByteArray("older"));
    ASSERT_FALSE(answers.messages.isEmpty());
    // The last message is the one that counts, since questions about replacing the older files may
    // come before it.
    const QString told = answers.messages.last();
    EXPECT_TRUE(told.startsWith(u"ファイルを作成できませんでした。\n"_s)) << told.toStdString();
    // The reason for a single file could bring the same heading along; it must not stand twice in
    // the joined message.
    EXPECT_EQ(told.count(u"ファイルを作成できませんでした。"_s), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(u"読み取り専用"_s)) << told.toStdString();
    const qsizetype written = told.indexOf(u"作成したファイル:\n"_s);
    const qsizetype notWritten = told.indexOf(u"作成できなかったファイル（同じ名前の以前のファイルは、そのまま残っています）:\n"_s);
    ASSERT_GE(written, 0) << told.toStdString();
    ASSERT_GT(notWritten, written) << told.toStdString();
    // Cuts the message into its two lists, from the first heading up to the second and from there
    // to the end. A path found anywhere in the whole text would not show in which list it stands.
    const QString writtenPart = told.mid(written, notWritten - written);
    const QString notWrittenPart = told.mid(notWritten);
    EXPECT_TRUE(writtenPart.contains(ledger) && writtenPart.contains(shifts)) << told.toStdString();
    EXPECT_FALSE(writtenPart.contains(attendance)) << told.toStdString();
    EXPECT_TRUE(notWrittenPart.contains(attendance)) << told.toStdString();
    EXPECT_FALSE(notWrittenPart.contains(ledger) || notWrittenPart.contains(shifts)) << told.toStdString();
    // Gives the write permission back once the checks are done.
    QFile::setPermissions(attendance, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// 山田 fits one employee and is completed to the full name. The choice goes by employee, so shift
// 11, which has nobody assigned, drops out and one shift remains. In the file name the person
// follows the kind, without the wide space, and .txt is added although the chosen name had no
// extension.
TEST_F(ExportDialogTest, SingleChoiceNarrowsGridsAndNamesTheFiles)
{
    Answers answers;
    CombinedExportDialog dialog(context_);
    dialog.show();
    dialog.Picker()->lineEdit()->setText(u"山田"_s);
    dialog.Picker()->Search();
    EXPECT_EQ(dialog.Picker()->Text(), u"山田　太郎"_s);
    EXPECT_EQ(dialog.ShiftGrid()->RowCount(), 1);  // the unassigned shift drops out
    answers.savePath = dir_.filePath(u"x"_s);
    ASSERT_TRUE(dialog.SaveExportFiles());
    EXPECT_TRUE(QFile::exists(dir_.filePath(u"x(出勤簿)山田太郎.txt"_s)));
}

// No to writing files for the mail still opens the mail window, but with nothing in it.
TEST_F(ExportDialogTest, MailAfterNoOpensEmpty)
{
    Answers answers;
    answers.noTo = u"メール送信用"_s;
    CombinedExportDialog dialog(context_);
    dialog.show();
    dialog.HandOffExportMail();
    // Fatal, because the lines after it look inside the optional.
    ASSERT_TRUE(mail.has_value());
    EXPECT_TRUE(mail->attachments.isEmpty());
    EXPECT_TRUE(mail->subject.isEmpty());
}

// Check1 is the ledger on this screen, so with it off the mail carries the shift and attendance
// files, in that order. On the single-table screens the same object name belongs to the option for
// retired employees.
TEST_F(ExportDialogTest, MailCarriesTheFilesOfThisRun)
{
    Answers answers;
    answers.savePath = dir_.filePath(u"m.txt"_s);
    CombinedExportDialog dialog(context_);
    dialog.show();
    dialog.findChild<QCheckBox*>(u"Check1"_s)->setChecked(false);
    dialog.HandOffExportMail();
    ASSERT_TRUE(mail.has_value());
    EXPECT_EQ(mail->attachments, (QStringList{dir_.filePath(u"m(シフト表).txt"_s), dir_.filePath(u"m(出勤簿).txt"_s)}));
    EXPECT_TRUE(mail->summary.contains(u"期間：　2024/03/01 ～ 2024/03/31\r\n"_s));
}

// The leftover and the saved file have the same name and differ only in their folder. Closing must
// therefore clear the work folder by path and leave the user's copy where it is.
TEST_F(ExportDialogTest, ClosingClearsLeftoverWorkFilesButKeepsSavedOnes)
{
    Answers answers;
    const QString leftover = QDir(WorkFolder()).filePath(u"shop_2024_03_31(出勤簿).txt"_s);
    {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CombinedExportDialog dialog(context_);
    dialog.show();
    answers.savePath = dir_.filePath(u"shop_2024_03_31"_s);
    ASSERT_TRUE(dialog.SaveExportFiles());
    dialog.reject();
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(dir_.filePath(u"shop_2024_03_31(出勤簿).txt"_s)));
}

// The period starts as 1 to 31 March. Moving its first day to 5 April would put the start after
// the end, so the last day follows to 5 April, and closing hands both to the session.
TEST_F(ExportDialogTest, ClosingGivesThePeriodBack)
{
    CombinedExportDialog dialog(context_);
    dialog.show();
    dialog.findChild<QDateEdit*>(u"DTPicker1"_s)->setDate(QDate(2024, 4, 5));
    EXPECT_EQ(dialog.findChild<QDateEdit*>(u"DTPicker2"_s)->date(), QDate(2024, 4, 5));
    dialog.reject();
    EXPECT_EQ(session_.Period.From, QDate(2024, 4, 5));
    EXPECT_EQ(session_.Period.To, QDate(2024, 4, 5));
}

// No address is stored here, and still the settings window must not open: whether there is
// anything to send is decided before an address is asked for.
TEST_F(ExportDialogTest, NothingChosenUploadsNothing)
{
    Answers answers;
    CombinedExportDialog dialog(context_);
    dialog.show();
    for (const char* name : {"Check1", "Check2", "Check3"})
        dialog.findChild<QCheckBox*>(QString::fromLatin1(name))->setChecked(false);
    dialog.UploadCombinedExportByFtp();
    EXPECT_TRUE(answers.messages.contains(
        u"アップロードするファイルが見つかりませんでした。出力するデータを確認してください。"_s));
    EXPECT_FALSE(opened.contains(u"DialogInet"_s));
}

// Covers a complete first upload and a second one over the same files. At the start no address is
// stored, so the dialog has to open the settings window, where the hook below saves the address of
// the local server and lets the upload go on.
TEST_F(ExportDialogTest, UploadSendsTheFilesAndEmptiesTheWorkFolder)
{
    QTemporaryDir root;
    test::LocalFtpServer server(root.path());
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // Runs inside the opener's call, so the address is stored by the time the dialog reads the
    // settings again.
    onSettings = [&] {
        SettingsStore store;
        ASSERT_TRUE(SaveFtpSettings(store, SecretBox(), FtpSettings{server.url(), {}, {}, {}}).ok);
    };
    Answers answers;
    CombinedExportDialog dialog(context_);
    dialog.show();
    dialog.UploadCombinedExportByFtp();
    EXPECT_TRUE(opened.contains(u"DialogInet"_s));  // the address was not set yet
    // Each file has to be on the server and gone from the work folder; the one without the other
    // would mean a lost file or one left behind.
    for (const QString& kind : {u"(従業員台帳)"_s, u"(シフト表)"_s, u"(出勤簿)"_s}) {
        const QString name = u"shop_2024_03_31"_s + kind + u".txt"_s;
        EXPECT_TRUE(QFile::exists(root.filePath(name))) << name.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(WorkFolder()).filePath(name)));
    }
    EXPECT_TRUE(dialog.Log()->Text().contains(u"要求処理が完了し､すべてのデータが受信されました｡"_s));
    EXPECT_TRUE(dialog.Log()->doneLabel()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(u"Command3"_s)->isEnabled());
    // The log shows the exchange with the server, but must not show the command that carries the
    // password.
    EXPECT_FALSE(dialog.Log()->Text().contains(u"PASS"_s));
    // Saves a picture of the dialog only when DIVEZ_SHOT_DIR names a folder. The log is opened for
    // the picture and closed again, so the rest of the test runs the same either way.
    if (const QString shots = qEnvironmentVariable("DIVEZ_SHOT_DIR"); !shots.isEmpty()) {
        dialog.Log()->SetOpen(true);
        dialog.grab().save(shots + u"/DialogExportA-log.png"_s);
        dialog.Log()->SetOpen(false);
    }

    // A second upload asks before replacing; No keeps that file unsent.
    answers.messages.clear();
    // Matches only the question that names the attendance file. The other two are replaced on the
    // server and leave the work folder, while the refused one stays there.
    answers.noTo = u"(出勤簿)"_s;
    // Called directly, as the button was disabled by the first upload and a click would do
    // nothing.
    dialog.UploadCombinedExportByFtp();
    EXPECT_TRUE(answers.messages.contains(u"ＦＴＰサイトに「 shop_2024_03_31(出勤簿).txt 」が存在します。上書きしますか？"_s));
    EXPECT_TRUE(QFile::exists(QDir(WorkFolder()).filePath(u"shop_2024_03_31(出勤簿).txt"_s)));
    EXPECT_FALSE(QFile::exists(QDir(WorkFolder()).filePath(u"shop_2024_03_31(シフト表).txt"_s)));
}

// The server is reachable and accepts the login, so the failure comes only when the file is
// stored. The file has to stay in the work folder, and the dialog must not show its label for a
// finished upload.
TEST_F(ExportDialogTest, RefusedStoreIsAFailureAndKeepsTheFile)
{
    QTemporaryDir root;
    test::LocalFtpServer server(root.path());
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    {
        // The address is stored in advance, so the upload runs without passing through the
        // settings window.
        SettingsStore store;
        ASSERT_TRUE(SaveFtpSettings(store, SecretBox(), FtpSettings{server.url(), {}, {}, {}}).ok);
    }
    // A folder of the file's name on the server: the server refuses the STOR.
    ASSERT_TRUE(QDir(root.path()).mkdir(u"shop_2024_03_31(出勤簿).txt"_s));
    Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Attendance);
    dialog.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.show();
    dialog.UploadExportByFtp();
    // Looks through all messages, since a question may come before or after the failure and its
    // position is not fixed here.
    bool failed = false;
    for (const QString& m : answers.messages)
        failed = failed || m.startsWith(u"アップロードに失敗しました。FTP通信ログをご確認ください。"_s);
    EXPECT_TRUE(failed) << answers.messages.join(u" / "_s).toStdString();
    EXPECT_TRUE(QFile::exists(QDir(WorkFolder()).filePath(u"shop_2024_03_31(出勤簿).txt"_s)));
    EXPECT_FALSE(dialog.Log()->doneLabel()->isVisibleTo(&dialog));
}

// Nobody answers at the stored address, so connecting itself fails. The message and the log have
// to give the reason in Japanese, without the English words of the library underneath.
TEST_F(ExportDialogTest, FailedUploadSaysWhyInJapanese)
{
    // Nothing listens on this port: bound, noted and let go.
    test::LocalServer closed(u"import socket, time\ns = socket.socket(); s.bind(('127.0.0.1', 0))\n"
                             "port = s.getsockname()[1]; s.close()\nprint(port, flush=True)\ntime.sleep(60)\n"_s,
                             {});
    ASSERT_TRUE(closed.ok()) << closed.error().toStdString();
    {
        SettingsStore store;
        // The script has closed its socket before it prints the number, so the port is known to
        // have been free and a connection to it is refused.
        ASSERT_TRUE(SaveFtpSettings(store, SecretBox(), FtpSettings{u"ftp://127.0.0.1:%1"_s.arg(closed.port()), {}, {}, {}}).ok);
    }
    Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Attendance);
    dialog.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.show();
    auto* upload = dialog.findChild<QPushButton*>(u"Command3"_s);
    ASSERT_NE(upload, nullptr);
    // Clicks the button as a person does. The first message is then the question whether to upload
    // and the last one the failure, so at least two are needed before they are compared.
    QTest::mouseClick(upload, Qt::LeftButton);

    ASSERT_GE(answers.messages.size(), 2) << answers.messages.join(u" / "_s).toStdString();
    EXPECT_EQ(answers.messages.first(), u"ＦＴＰサイトにデータファイルをアップロードします。よろしいですか？"_s);
    EXPECT_EQ(answers.icons.first(), QMessageBox::Information);
    const QString failure = answers.messages.last();
    EXPECT_TRUE(failure.startsWith(u"アップロードに失敗しました。FTP通信ログをご確認ください。\n"_s)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(u"FTPサーバーに接続できませんでした。"_s)) << failure.toStdString();
    // Together with the check for "port" in the log, this catches an English error text passed on
    // as it came.
    EXPECT_FALSE(failure.contains(u"Failed"_s));
    EXPECT_EQ(answers.icons.last(), QMessageBox::Information);
    EXPECT_TRUE(dialog.Log()->Text().contains(u"FTPサーバーに接続できませんでした。"_s)) << dialog.Log()->Text().toStdString();
    EXPECT_FALSE(dialog.Log()->Text().contains(u"port"_s));
    EXPECT_TRUE(QFile::exists(QDir(WorkFolder()).filePath(u"shop_2024_03_31(出勤簿).txt"_s)));
}

// The only attendance row is from March 2024, so January 2023 has none. The dialog says so and
// stops before it asks for an address.
TEST_F(ExportDialogTest, AttendanceUploadWithNoRowsNeverConnects)
{
    Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Attendance);
    dialog.SetPeriod(QDate(2023, 1, 1), QDate(2023, 1, 31));
    dialog.show();
    dialog.UploadExportByFtp();
    EXPECT_TRUE(answers.messages.contains(u"この期間に該当する出勤簿はありません。"_s));
    EXPECT_FALSE(opened.contains(u"DialogInet"_s));
}

// The preset is given before the dialog is shown, and its second value leaves the retired employee
// out: two rows in the grid and three in the sheet, the first of them the headings. The extension
// .xlsx in the chosen name is what makes this save a workbook.
TEST_F(ExportDialogTest, LedgerWorkbookHonoursTheRetiredFilter)
{
    Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Ledger);
    dialog.SetLedgerPreset(EmployeeExportRequest{{}, true});
    dialog.show();
    EXPECT_EQ(dialog.Grid()->RowCount(), 2);
    answers.savePath = dir_.filePath(u"ledger.xlsx"_s);
    ASSERT_TRUE(dialog.SaveExport());
    EXPECT_EQ(dialog.Summary().subject, u"カフェ　従業員台帳"_s);
    EXPECT_TRUE(answers.messages.contains(u"エクセル形式のファイルを作成しました。ファイルを表示しますか？"_s));
    QProcess py;
    py.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
             {u"-c"_s, u"import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1])['Sheet1']\n"
                       "print(ws.max_row, ws.cell(1,2).value, ws.cell(1,4).value, ws.cell(2,2).value)"_s,
              answers.savePath});
    // Without a Python that has openpyxl the output is empty, and the comparison below shows the
    // error text of the script.
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), u"3 従業員氏名 給料 山田　太郎"_s)
        << py.readAllStandardError().toStdString();
}

// The ledger's dates are date cells and its yes/no columns TRUE/FALSE cells,
// as a spreadsheet reads them.
TEST_F(ExportDialogTest, LedgerWorkbookHasDateAndYesNoCells)
{
    // 退社年月日 is left unset, so one row shows filled date cells and an empty one. 送信区分 is set to -1,
    // the stored form of yes, while 退職 stays 0.
    w_.Run(u"UPDATE 従業員情報 SET 生年月日 = '1978-04-12', 入社年月日 = '2020-04-01', 送信区分 = -1 WHERE 氏名ID = 1"_s);
    Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Ledger);
    dialog.show();
    answers.savePath = dir_.filePath(u"ledger.xlsx"_s);
    ASSERT_TRUE(dialog.SaveExport());
    QProcess py;
    // The script finds the columns by their headings and the row by the employee's name, so the
    // check does not depend on the order of either. For each cell it prints the type letter: d for
    // a date, b for a yes/no value, n for a number or an empty cell.
    py.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
             {u"-c"_s, uR"(import openpyxl, sys
ws = openpyxl.load_workbook(sys.argv[1])['Sheet1']
heads = {ws.cell(1, c).value: c for c in range(1, ws.max_column + 1)}
row = [r for r in range(2, ws.max_row + 1) if ws.cell(r, heads['従業員氏名']).value == '山田　太郎'][0]
for h in ['生年月日', '入社年月日', '退社年月日', '退職', '送信区分']:
    c = ws.cell(row, heads[h])
    print(h, c.data_type, c.value, c.number_format))"_s,
              answers.savePath});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              u"生年月日 d 1978-04-12 00:00:00 yyyy/mm/dd\n入社年月日 d 2020-04-01 00:00:00 yyyy/mm/dd\n"
              "退社年月日 n None General\n退職 b False General\n送信区分 b True General"_s)
        << py.readAllStandardError().toStdString();
}

// The table has fourteen columns and the sheet twelve. The row's own ID is not among them, so 日付
// comes first, and the seventh cell holds the 8 hours worked.
TEST_F(ExportDialogTest, AttendanceWorkbookHasTwelveColumns)
{
    Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Attendance);
    dialog.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.show();
    answers.savePath = dir_.filePath(u"a.xlsx"_s);
    ASSERT_TRUE(dialog.SaveExport());
    EXPECT_EQ(dialog.Summary().subject, u"カフェ　2024/03/31日までの出勤簿"_s);
    QProcess py;
    py.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
             {u"-c"_s, u"import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1])['Sheet1']\n"
                       "d=ws.cell(2,1)\n"
                       "print(ws.max_column, ws.cell(1,1).value, ws.cell(1,2).value, d.value.strftime('%Y/%m/%d'),"
                       " d.number_format, ws.cell(2,7).value)"_s,
              answers.savePath});
    ASSERT_TRUE(py.waitForFinished(20000));
    // 日付 is a date cell.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), u"12 日付 氏名ID 2024/03/31 yyyy/mm/dd 8"_s)
        << py.readAllStandardError().toStdString();
}

// Saves into a folder other than the fixture's, so the folder found in the session can only have
// come from this save. With .txt in the name the same command writes tab-separated CP932 text in
// place of a workbook.
TEST_F(ExportDialogTest, AttendanceTextSaveRemembersTheFolder)
{
    Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Attendance);
    dialog.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    dialog.show();
    EXPECT_EQ(dialog.ProposedName(), u"shop_2024_03_31(出勤簿)"_s);
    QTemporaryDir other;
    answers.savePath = other.filePath(u"a.txt"_s);
    ASSERT_TRUE(dialog.SaveExport());
    EXPECT_EQ(session_.ExportFolder, other.path());
    EXPECT_TRUE(ReadCp932(answers.savePath).startsWith(u"ＩＤ\t日付\t氏名ＩＤ"_s));
    EXPECT_TRUE(dialog.Summary().body.endsWith(QString(45, u'-') + u"\r\n"_s));
}

// A screen is active again when a window it opened closes, and reads its
// lists anew: rows that came while that window was open (another program
// or screen wrote them) show at once. Each case clicks a command that opens
// a window (the mail window after No to writing files, the FTP settings,
// an upload that finds no FTP address) and adds one row of every kind
// while that window is open.
enum class ExportScreen { Combined, Ledger, Attendance, Shifts };

// One click to try: the screen to build, the object name of the button, and the form that has to
// open because of it.
struct ReturnCase {
    const char* name;
    ExportScreen screen;
    const char* command;
    const char* opens;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

// The base fixture has no parameter of its own, so the interface is added here.
class ExportScreenActiveAgain : public ExportDialogTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ExportScreenActiveAgain, ListsAreReadAgainWhenTheOpenedWindowCloses)
{
    const ReturnCase& c = GetParam();
    Answers answers;
    // For the mail buttons: No to writing files leads straight to the mail window. The other cases
    // are not touched by it.
    answers.noTo = u"メール送信用"_s;
    QString away;
    // Held as a QDialog, since the screens have different types; the test needs only its child
    // widgets.
    std::unique_ptr<QDialog> screen;
    switch (c.screen) {
    case ExportScreen::Combined: screen = std::make_unique<CombinedExportDialog>(context_); break;
    case ExportScreen::Ledger:
        screen = std::make_unique<TableExportDialog>(context_, TableExportDialog::Table::Ledger);
        break;
    case ExportScreen::Attendance: {
        // Built under its own type first, because SetPeriod is not a member of QDialog; only then
        // is it handed over.
        auto attendance = std::make_unique<TableExportDialog>(context_, TableExportDialog::Table::Attendance);
        attendance->SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
        screen = std::move(attendance);
        break;
    }
    case ExportScreen::Shifts: screen = std::make_unique<ShiftExportDialog>(context_); break;
    }
    screen->show();
    // Counts the rows of each grid on the screen, three on the combined one. The grids are found
    // in the same order both times, so the counts can be compared by position.
    auto rows = [&] {
        QList<int> counts;
        for (ExportGrid* grid : screen->findChildren<ExportGrid*>())
            counts << grid->RowCount();
        return counts;
    };
    const QList<int> before = rows();
    ASSERT_FALSE(before.isEmpty());

    // The hook refers to local variables of this test, so it may only run while the test body
    // does.
    whileOpen = [&](const QString& form) {
        // Windows other than the expected one are passed over, so the rows with their fixed IDs go
        // in only for the window under test.
        if (form != QString::fromUtf8(c.opens))
            return;
        away = form;
        w_.Run(uR"(
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, TEL, 退職) VALUES (4, '高橋　次郎', 'タカハシ', '', 0);
INSERT INTO シフト表 VALUES (13, '2024-03-15', 1, 4, '高橋　次郎', '09:00', '12:00', 0, 3, 0, 0, 0, 0, 0);
INSERT INTO 出勤簿 VALUES (21, '2024-03-15', 4, '高橋　次郎', '09:00', '12:00', 0, 3, 0, 0, 0, 0, 0, 0);
)"_s);
    };

    auto* command = screen->findChild<QPushButton*>(QString::fromLatin1(c.command));
    ASSERT_NE(command, nullptr);
    QTest::mouseClick(command, Qt::LeftButton);
    // Shows that the window really was opened; the row counts alone would not say why a grid
    // stayed the same.
    EXPECT_EQ(away, QString::fromUtf8(c.opens));
    const QList<int> after = rows();
    ASSERT_EQ(after.size(), before.size());
    // Employee 4 is still employed and the new shift and attendance row lie on 15 March, inside
    // the period, so each grid gains exactly one row, whichever table it shows.
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after.at(i), before.at(i) + 1) << "grid " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportScreenActiveAgain,
    ::testing::Values(ReturnCase{"CombinedMail", ExportScreen::Combined, "Command2", "DialogExportMail"},
                      ReturnCase{"CombinedFtpSettings", ExportScreen::Combined, "Command4", "DialogInet"},
                      ReturnCase{"CombinedUploadWithoutAddress", ExportScreen::Combined, "Command3", "DialogInet"},
                      ReturnCase{"LedgerMail", ExportScreen::Ledger, "Command2", "DialogExportMail"},
                      ReturnCase{"LedgerUploadWithoutAddress", ExportScreen::Ledger, "Command3", "DialogInet"},
                      ReturnCase{"AttendanceMail", ExportScreen::Attendance, "Command2", "DialogExportMail"},
                      ReturnCase{"AttendanceUploadWithoutAddress", ExportScreen::Attendance, "Command3", "DialogInet"},
                      ReturnCase{"ShiftsMail", ExportScreen::Shifts, "Command2", "DialogExportMail"},
                      ReturnCase{"ShiftsUploadWithoutAddress", ExportScreen::Shifts, "Command3", "DialogInet"}),
    [](const auto& info) { return std::string(info.param.name); });

// The employee box of the export screens, typed into as a person does and
// left with Tab: the ledger export lists the employee chosen by 氏名ID, or
// everybody still employed when nobody is, and the proposed file name
// carries the chosen name. Employees: 1 山田　太郎, 2 佐藤花子, 3 鈴木一郎
// (retired, left out by the screen's option), and for these cases
// 4 山田　花子, 5 田中, 6 田中　健太.
struct TypedNameCase {
    const char* name;
    const char* typed;   // empty: everything deleted
    const char* shown;   // the box's text after leaving
    int employee;        // 0: everybody
    int listed;          // ledger rows shown
};

void PrintTo(const TypedNameCase& c, std::ostream* os) { *os << c.name; }

// Takes the rows and the opener from the dialog fixture and adds the typed name as parameter.
class ExportNameBoxTest : public ExportDialogTest, public ::testing::WithParamInterface<TypedNameCase> {};

// Types the name through the input composition, leaves the box with Tab, and then checks the text,
// the rows and the proposed file name. The choice has to be made by leaving the box alone, without
// a message.
TEST_P(ExportNameBoxTest, LeavingChoosesTheNamedPersonOrEverybody)
{
    const TypedNameCase& c = GetParam();
    w_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (4, '山田　花子', 0), (5, '田中', 0), (6, '田中　健太', 0);"_s);
    Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Ledger);
    dialog.show();
    // Makes the dialog the active window, so that setFocus takes effect and focusWidget() below
    // finds the box that was typed into.
    QApplication::setActiveWindow(&dialog);
    QTest::mouseClick(dialog.findChild<QCheckBox*>(u"Check1"_s), Qt::LeftButton);  // retired employees left out
    auto* box = dialog.findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    // The box shows すべての従業員 at first and empties itself when clicked. If that text stayed, the
    // typed characters would be added to it.
    ASSERT_TRUE(box->currentText().isEmpty());
    test::ComposeKeys(box->lineEdit(), QString::fromUtf8(c.typed));
    // Goes to whatever holds the focus, as a real key would, and not to a widget picked by the
    // test.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(box->currentText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(dialog.Grid()->RowCount(), c.listed);
    QSet<int> ids;
    // Compares the IDs as well as the count: five rows could also be the wrong five, with the
    // retired employee in place of another.
    for (const QSqlRecord& r : dialog.Grid()->Rows())
        ids.insert(r.value(u"氏名ID"_s).toInt());
    if (c.employee != 0) {
        EXPECT_EQ(ids, QSet<int>{c.employee});
        // The name goes into the file name without its wide space; here those are 佐藤花子 and 田中.
        EXPECT_TRUE(dialog.ProposedName().endsWith(QString::fromUtf8(c.shown).remove(u'　'))) << dialog.ProposedName().toStdString();
    } else {
        EXPECT_EQ(ids, (QSet<int>{1, 2, 4, 5, 6}));
    }
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportNameBoxTest,
    ::testing::Values(TypedNameCase{"OneMatchIsCompleted", "佐藤", "佐藤花子", 2, 1},
                      TypedNameCase{"SharedStartChoosesNobody", "山田", "山田", 0, 5},
                      TypedNameCase{"NameThatBeginsAnother", "田中", "田中", 5, 1},
                      TypedNameCase{"RetiredAreNotListed", "鈴木", "鈴木", 0, 5},
                      TypedNameCase{"EmptyIsEverybodyAgain", "", "すべての従業員", 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Two employees of one name: the one picked from the list is exported, by
// 氏名ID, not everybody whose name holds the text.
TEST_F(ExportDialogTest, ANamePickedFromTheListIsThatEmployee)
{
    // The same name as employee 1, down to the wide space, so only the ID tells the two apart.
    w_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (7, '山田　太郎', 0);"_s);
    Answers answers;
    TableExportDialog dialog(context_, TableExportDialog::Table::Ledger);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QTest::mouseClick(dialog.findChild<QCheckBox*>(u"Check1"_s), Qt::LeftButton);  // retired employees left out
    auto* box = dialog.findChild<EmployeeNameBox*>(u"dbcName"_s);
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    test::ComposeKeys(box->lineEdit(), u"山田　太郎"_s);
    // The list has narrowed to the two of that name; the keys below depend on there being a second
    // entry.
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(dialog.Grid()->RowCount(), 3);  // two of that name: nobody chosen yet, everybody listed
    // Down and Return in the open list take employee 7. A choice made again from the text would
    // leave both, or fall back to everybody.
    box->showPopup();
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_EQ(box->ChosenId(), std::optional<int>(7));
    ASSERT_EQ(dialog.Grid()->RowCount(), 1);
    EXPECT_EQ(dialog.Grid()->Rows().front().value(u"氏名ID"_s).toInt(), 7);
}

// With one employee still employed, "すべての従業員" lists only that one,
// so the screen works on that employee (the undecided shift drops out) while
// the box keeps its text and nobody is chosen by name.
TEST_F(ExportDialogTest, OneEmployeeInTheListIsTheOneExported)
{
    w_.Run(u"UPDATE 従業員情報 SET 退職 = -1 WHERE 氏名ID = 2;"_s);
    Answers answers;
    CombinedExportDialog dialog(context_);
    dialog.show();
    EXPECT_EQ(dialog.Picker()->Text(), u"すべての従業員"_s);
    // The ID is that of the only employee although the text still says everybody. NamePart() stays
    // empty, since nobody was chosen by name.
    EXPECT_EQ(dialog.Picker()->EmployeeId(), 1);
    EXPECT_TRUE(dialog.Picker()->NamePart().isEmpty());
    EXPECT_EQ(dialog.ShiftGrid()->RowCount(), 1);
    EXPECT_EQ(dialog.LedgerGrid()->RowCount(), 1);
}

// The reason may be a bare text or an error that already begins with the heading. In both cases
// the message must carry the heading once, so the helper cannot simply put it in front.
TEST(NotWrittenText, TheHeadingStandsOnceAboveTheReason)
{
    EXPECT_EQ(NotWrittenText(u"理由"_s), u"ファイルを作成できませんでした。\n理由"_s);
    // The folder does not exist, so this gives a real error from the writer, and the path in it
    // has to survive into the message.
    const Result<> failed = WriteFileAtomically(u"/nonexistent-folder/x.txt"_s, QByteArray("a"));
    ASSERT_FALSE(failed);
    const QString text = NotWrittenText(failed.error);
    EXPECT_EQ(text.count(u"ファイルを作成できませんでした。"_s), 1);
    EXPECT_TRUE(text.contains(u"/nonexistent-folder/x.txt"_s));
}

}  // namespace
}  // namespace divez
