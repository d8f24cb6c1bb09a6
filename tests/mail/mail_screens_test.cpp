/*
 * Opens the mail screens with real widgets, works them by clicks, keys and direct calls, and
 * checks what reaches a local mail server, the employee table, the settings and the sent-mail log.
 * Most tests share the fixture's screen context, the database `w`, the log path and the list of
 * message texts shown. A sending test starts the server, points the account at it, builds the
 * screen and sets the log path before it sends. Modal windows are answered by a ModalAnswerer,
 * which has to exist before the call that opens them. The hand-off tests catch the mailto link in
 * place of a server and read the address and body out of it.
 */
#include "local_mail_server.h"
#include "mail_screen_fixture.h"
#include "mail_test_support.h"

#include "mail/body_text_file.h"
#include "mail/mail_account_dialog.h"
#include "mail/mail_screens.h"
#include "mail/outlook_shift_mail_dialog.h"
#include "mail/recipient_picker.h"
#include "mail/sent_mail_log_viewer.h"
#include "mail/shift_mail_window.h"
#include "mail/transfer_mail_dialog.h"
#include "core/mail/sent_mail_log.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "ui/messages.h"
#include "ui/screen_table.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::StringLiterals;
using test::AcceptPickerCloseOthers;
using test::Find;
using test::MailScreensTest;
using test::ModalAnswerer;
using test::SendNotice;

// Clicks a toolbar button of a dialog by its caption, as a person does.
void ClickToolbarButton(QWidget* dialog, const QString& caption)
{
    // The caption must match exactly, including the full-width spaces at its end, and the first
    // match in toolbar order is clicked.
    for (QToolBar* bar : dialog->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == caption) {
                QWidget* button = bar->widgetForAction(action);
                // A fatal assertion in a helper leaves the helper alone, so the calling test still
                // runs on and its own expectations fail as well.
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
    // Reached when no toolbar of the dialog holds the caption; without this failure a renamed
    // button would turn the click into a silent no-op.
    ADD_FAILURE() << "no toolbar button " << caption.toStdString();
}

TEST_F(MailScreensTest, RegistersItsForms)
{
    ScreenTable table;
    RegisterMailScreens(table);
    for (const QString& form : {u"frmMailAll"_s, u"frmOptions"_s, u"frmLog"_s, u"DialogExportMail"_s, u"DialogPrintS5"_s})
        EXPECT_TRUE(table.Contains(form)) << form.toStdString();
}

TEST(BodyTextFileTest, SubjectOnTheFirstLineAndTheBodyAfterIt)
{
    // The subject comes first, each \n of the body is written as \r\n, and one more \r\n closes
    // the file. The body's two lines thus end in \r\n\r\n: its own last break and the closing one.
    const QByteArray bytes = BodyTextFileBytes({u"件名"_s, u"一行目\n二行目\n"_s});
    EXPECT_EQ(bytes, QByteArray("\x8c\x8f\x96\xbc\r\n\x88\xea\x8d\x73\x96\xda\r\n\x93\xf1\x8d\x73\x96\xda\r\n\r\n"));
    const BodyText back = ReadBodyTextBytes(bytes);
    EXPECT_EQ(back.subject, u"件名"_s);
    // A body that ends with a line break comes back with one more empty line.
    EXPECT_EQ(back.body, u"一行目\r\n二行目\r\n\r\n"_s);
    // A file that ends right after its subject line gives an empty body, not a body of one empty
    // line.
    const BodyText one = ReadBodyTextBytes("only\r\n");
    EXPECT_EQ(one.subject, u"only"_s);
    EXPECT_TRUE(one.body.isEmpty());
}

TEST(MailOnSampleTest, TheScreenTableOpensTheMailWindowOnTheSample)
{
    // This test is not on the fixture: it opens the sample workplace and fills the few context
    // fields the window needs by hand.
    test::TempWorkplace sample(true);
    SessionState session;
    ScreenContext context;
    context.db = sample.db();
    context.session = &session;
    ScreenTable table;
    RegisterMailScreens(table);
    // Each question is answered No, so no message box waits for a user. The handler before it is
    // kept and put back at the end, because other tests use the same global hook.
    const MessageHandler before = SetMessageHandler([](QWidget*, const MessageRequest&) { return QMessageBox::No; });
    // The table returns a factory, which is called with the context and a request of the type this
    // form expects. The unique_ptr takes ownership of the dialog.
    std::unique_ptr<QDialog> dialog((*table.Find(u"frmMailAll"_s))(context, ShiftMailRequest{}));
    dialog->show();
    auto* window = qobject_cast<ShiftMailWindow*>(dialog.get());
    ASSERT_NE(window, nullptr);
    // The expected count comes from the data, so the test survives a changed sample. COALESCE
    // counts a NULL retired flag as still employed and a NULL address as no address.
    const int withAddress = sample.Scalar(u"SELECT COUNT(*) FROM 従業員情報 WHERE 氏名ID <> 0 AND COALESCE(退職, 0) <> -1 "
                                          u"AND COALESCE(メールアドレス, '') <> ''"_s).toInt();
    // Keeps the comparison meaningful: with an empty sample, 0 would equal 0 and prove nothing.
    EXPECT_GE(withAddress, 2);
    EXPECT_EQ(window->EmployeeCount(), withAddress);
    EXPECT_TRUE(window->RecipientsArePlaceholder());
    SetMessageHandler(before);
}

TEST_F(MailScreensTest, FreeTextModeFromTheMainWindow)
{
    // An empty request has no dates and no name, so the window opens for free text with every
    // employee who can be mailed.
    ShiftMailWindow window(context, ShiftMailRequest{});
    window.show();
    EXPECT_EQ(window.EmployeeCount(), 2);  // an empty address and a retired employee are no recipients
    EXPECT_TRUE(window.RecipientsArePlaceholder());
    // The list shows one line that stands for all registered employees, while the count beside it,
    // in Text1, still tells the real number, 2.
    EXPECT_EQ(Find<QListWidget>(&window, u"lstName1"_s)->item(0)->text(), u"登録されているすべての従業員"_s);
    EXPECT_EQ(Find<QLineEdit>(&window, u"Text1"_s)->text(), u"2"_s);
    // The frame stays hidden in free-text mode; the test of the daily screen expects the same
    // frame to be visible.
    EXPECT_FALSE(Find<QWidget>(&window, u"Frame3"_s)->isVisible());
    // The fixture has no account set up at this point, so opening the window asks whether to
    // register one.
    EXPECT_TRUE(messages.contains(u"メール送信　アカウントが設定されていません。登録を行いますか？"_s));
}

TEST_F(MailScreensTest, DailyScreenOpensTheAllShiftsListOfTheDay)
{
    // The last flag asks for the list of all shifts; with false in that place the window writes
    // each employee a list of his own.
    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 1), true, true});
    window.show();
    const QString body = Find<QPlainTextEdit>(&window, u"txtBody"_s)->toPlainText();
    EXPECT_TRUE(body.contains(u"【2024/04/01日～2024/04/01日までのシフト状況】"_s)) << body.toStdString();
    // Both shifts of the day are expected in one run of text, so their order and the rule above
    // them are checked too. The shift without an employee is kept and marked －未定－.
    EXPECT_TRUE(body.contains(u"-----------------\n04/01  09:00 - 17:00　 山田　太郎\n04/01  10:00 - 14:00　 　－未定－　\n"_s))
        << body.toStdString();
    EXPECT_TRUE(Find<QLineEdit>(&window, u"txtSubject"_s)->text().endsWith(u" 日現在のシフト状況】"_s));
    EXPECT_TRUE(Find<QWidget>(&window, u"Frame3"_s)->isVisible());
    // Saving a picture does not create its folder, so it is made first. The pictures are for
    // looking at: the result of save is not checked, and a failed one fails no test.
    QDir().mkpath(QDir::tempPath() + u"/divez-mail-shots"_s);
    window.grab().save(QDir::tempPath() + u"/divez-mail-shots/frmMailAll.png"_s);
}

TEST_F(MailScreensTest, MailWindowReadsTheAllShiftsListAgainWhenAWindowItOpenedCloses)
{
    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 1), true, true});
    window.show();
    auto* body = Find<QPlainTextEdit>(&window, u"txtBody"_s);
    // Proves that the 06:00 shift is not there yet, so finding it later can come from the second
    // reading alone.
    ASSERT_FALSE(body->toPlainText().contains(u"06:00 - 08:00"_s));
    // Someone adds a shift while the mail window is open.
    w.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
          u"VALUES ('2024-04-01', 1, 2, '佐藤　花子', '06:00', '08:00')"_s);
    // Inside the lambda `w` is the window that opened, not the fixture's database of the same
    // name. The account dialog is cancelled, which shows that the list is read again even when
    // nothing was changed there.
    ModalAnswerer modal([](QWidget* w) {
        if (w->objectName() == u"frmOptions"_s)
            QTest::mouseClick(w->findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton);
    });
    // The click returns after the account dialog has closed, so the body can be checked on the
    // very next line.
    ClickToolbarButton(&window, u"送信ｱｶｳﾝﾄ　　"_s);
    EXPECT_TRUE(body->toPlainText().contains(u"04/01  06:00 - 08:00　 佐藤　花子\n"_s)) << body->toPlainText().toStdString();
}

TEST_F(MailScreensTest, OneNamedEmployeeGetsHisOwnListAndIsTheOnlyRecipient)
{
    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 30), true, false, u"佐藤"_s});
    window.show();
    EXPECT_EQ(window.EmployeeCount(), 1);
    EXPECT_EQ(Find<QComboBox>(&window, u"dbcName"_s)->currentText(), u"佐藤　花子"_s);
    ASSERT_EQ(window.Recipients().size(), 1);
    EXPECT_EQ(window.Recipients().first().address, u"sato@example.com"_s);
    const QString body = Find<QPlainTextEdit>(&window, u"txtBody"_s)->toPlainText();
    // A personal list has no name after the times, unlike the all-shifts list, because it goes to
    // the one person it is about.
    EXPECT_TRUE(body.contains(u"日付    勤務時間\n04/02  12:00 - 20:00\n"_s)) << body.toStdString();
    EXPECT_FALSE(body.contains(u"山田"_s));
}

TEST_F(MailScreensTest, PersonalRunMailsEachChosenEmployeeHisOwnShifts)
{
    test::LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    // The same month as in the test above, but without a name, so the run covers every flagged
    // employee who has an address.
    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 30), true, false});
    window.SetLogPathForTests(logPath);
    window.show();
    // The answerer must be in place before SendShiftMail, which does not return while a modal
    // window it opened is still waiting.
    ModalAnswerer modal(AcceptPickerCloseOthers);
    window.SendShiftMail();
    // The number is announced for confirmation before the run and reported again after it; both
    // must agree with what the server received.
    EXPECT_TRUE(messages.contains(u"送信件数予定は、2件です。よろしいですか？"_s)) << messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(messages.contains(u"2件の送信を完了しました。"_s)) << messages.join(u"|"_s).toStdString();
    const QList<QByteArray> received = server.Messages();
    ASSERT_EQ(received.size(), 2);
    const test::ReceivedMail first = test::ReadReceived(received.at(0));
    // Recipients() of the server counts messages from 1, while the list from Messages() counts
    // from 0, so 1 here and at(0) above are the same mail.
    EXPECT_EQ(server.Recipients(1), QStringList{u"yamada@example.com"_s});
    EXPECT_TRUE(first.subject.endsWith(u" 日現在のシフト状況】"_s));
    EXPECT_TRUE(first.body.startsWith(u"山田　太郎　様\r\nお疲れさまです。\r\n"_s)) << first.body.toStdString();
    EXPECT_TRUE(first.body.contains(u"04/01  09:00 - 17:00\r\n04/02  01:30 - 05:00\r\n"_s)) << first.body.toStdString();
    // The other employee's name must not turn up in this mail: each body is composed from the
    // shifts of its own recipient.
    EXPECT_FALSE(first.body.contains(u"佐藤"_s));
    // Employees who were mailed are taken off the list, so a complete run leaves it empty.
    EXPECT_TRUE(window.Recipients().isEmpty());

    const Result<SentMailLog> log = ReadSentMailLog(logPath);
    ASSERT_TRUE(log.ok);
    // The log's subject gets a note that the mail went to all employees. The mailed subject does
    // not carry it, as the check on `first.subject` shows.
    EXPECT_TRUE(log->header->subject.endsWith(u"　すべての従業員宛"_s));
    ASSERT_EQ(log->records.size(), 2);
    EXPECT_EQ(log->records[1].status, u"送信済"_s);
}

TEST_F(MailScreensTest, PersonalRunLeavesOutThoseWithoutShiftsUnlessAsked)
{
    // Employee 5 has an address and the send flag -1 but no row in the shift table, which makes
    // the window ask what to do with him.
    w.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, メールアドレス, 退職, 送信区分) VALUES (5, '田中　健太', 'tanaka@example.com', 0, -1)"_s);
    test::LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    ModalAnswerer modal(AcceptPickerCloseOthers);
    {
        // The block destroys the first window before the second opens, so each run starts with a
        // fresh recipients list.
        ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 30), true, false});
        window.SetLogPathForTests(logPath);
        window.show();
        window.SendShiftMail();
        EXPECT_TRUE(messages.contains(u"該当するシフトがない従業員にも送信しますか？"_s));
        EXPECT_TRUE(messages.contains(u"2件の送信を完了しました。"_s)) << messages.join(u"|"_s).toStdString();
        // Without a Yes to the question, the employee without shifts is left out: two mails for
        // three flagged employees.
        EXPECT_EQ(server.Messages().size(), 2);
    }
    // The fixture answers the question about employees without shifts from this member, so the
    // second run includes them.
    withoutShifts = QMessageBox::Yes;
    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 30), true, false});
    window.SetLogPathForTests(logPath);
    window.show();
    window.SendShiftMail();
    // The server keeps the mails of both runs: 2 from the first and 3 from the second make 5.
    ASSERT_EQ(server.Messages().size(), 5);
    EXPECT_EQ(server.Recipients(5), QStringList{u"tanaka@example.com"_s});
    const test::ReceivedMail last = test::ReadReceived(server.Messages().last());
    // With no shifts the heading of the list is still written, and the signature follows it
    // directly after an empty line.
    EXPECT_TRUE(last.body.endsWith(u"日付    勤務時間\r\n\r\n店長\r\n\r\n"_s)) << last.body.toStdString();
}

TEST_F(MailScreensTest, OnlyFlaggedEmployeesAreMailed)
{
    // Flag 0 holds an employee back although the address is still there; -1 means that mail is
    // wanted.
    w.Run(u"UPDATE 従業員情報 SET 送信区分 = 0 WHERE 氏名ID = 2"_s);
    test::LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    ShiftMailWindow window(context, ShiftMailRequest{});
    SendNotice(window, logPath);
    // One mail for two employees with addresses: the flag decides, not the address alone.
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_EQ(server.Recipients(1), QStringList{u"yamada@example.com"_s});
    const test::ReceivedMail mail = test::ReadReceived(server.Messages().first());
    EXPECT_EQ(mail.subject, u"お知らせ"_s);
    EXPECT_TRUE(mail.body.startsWith(u"山田　太郎　様\r\nお疲れさまです。\r\n"_s)) << mail.body.toStdString();
}

TEST_F(MailScreensTest, SubjectWithALineBreakIsRefusedBeforeSending)
{
    test::LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 30), false, false, u"山田"_s});
    window.SetLogPathForTests(logPath);
    window.show();
    // A line break in a subject would end that header line, and the rest would be read as a header
    // of its own, here Bcc. The window therefore refuses the text and does not strip it.
    Find<QLineEdit>(&window, u"txtSubject"_s)->setText(u"件名\r\nBcc: x@example.com"_s);
    window.SendShiftMail();
    // The position in the message counts from 1: 件 is 1, 名 is 2, and the carriage return is 3.
    EXPECT_TRUE(messages.contains(u"件名の3文字目に改行コードが含まれています。件名を修正してください。"_s))
        << messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(server.Messages().isEmpty());
    // The refusal comes before the log is opened, so a refused run leaves no log file behind.
    EXPECT_FALSE(QFile::exists(logPath));
}

TEST_F(MailScreensTest, UnreachableServerStopsAndKeepsTheRecipients)
{
    test::LocalMailServer server;
    // In this mode the server hangs up after its greeting, so the account below is written by hand
    // with authentication off.
    ASSERT_TRUE(server.Start(u"drop"_s));
    MailAccount a;
    a.server = u"127.0.0.1"_s;
    // The port is read from the running server, so Start must come before the account is filled in
    // and saved.
    a.port = QString::number(server.port());
    a.from = u"cafe@example.com"_s;
    a.fromName = u"カフェ"_s;
    a.smtpAuth = 0;
    SettingsStore store;
    ASSERT_TRUE(SaveMailAccount(store, SecretBox(), 0, a));
    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 30), false, false, u"山田"_s});
    window.SetLogPathForTests(logPath);
    window.show();
    Find<QLineEdit>(&window, u"txtSubject"_s)->setText(u"お知らせ"_s);
    Find<QPlainTextEdit>(&window, u"txtBody"_s)->setPlainText(u"本文"_s);
    window.SendShiftMail();
    // The server greets and hangs up: the line broke off, nothing was sent.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const QString& m) {
        // The message is matched by two parts, the broken connection and the counts, so the text
        // around them may vary. Sent and unsent add up to the one recipient.
        return m.contains(u"との接続が途中で切れました。"_s) && m.contains(u"送信済み 0件、未送信 1件です。"_s);
    })) << messages.join(u"|"_s).toStdString();
    // A recipient whose mail did not go out stays on the list, so the user can simply send again.
    EXPECT_EQ(window.Recipients().size(), 1);
    const Result<SentMailLog> log = ReadSentMailLog(logPath);
    ASSERT_TRUE(log.ok);
    // Records are written for mails that went out. This run had none, and the log still reads back
    // without an error.
    EXPECT_TRUE(log->records.isEmpty());
}

TEST_F(MailScreensTest, ServerGoneMidRunTakesTheMailedOffTheLists)
{
    // With these two there are four flagged employees, enough for the connection to break in the
    // middle of the run.
    w.Run(uR"(INSERT INTO 従業員情報 (氏名ID, 氏名, メールアドレス, 退職, 送信区分) VALUES
             (5, '田中　健太', 'tanaka@example.com', 0, -1),
             (6, '伊藤　由美', 'ito@example.com', 0, -1);)"_s);
    test::LocalMailServer server;
    QStringList options = kTlsAuth;
    // The server breaks the connection off after the second mail, which leaves two of the four
    // unsent.
    options << u"--drop-after"_s << u"2"_s;
    ASSERT_TRUE(server.Start(u"smtp"_s, options));
    UseServer(server);
    ShiftMailWindow window(context, ShiftMailRequest{});
    SendNotice(window, logPath);
    EXPECT_EQ(server.Messages().size(), 2);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const QString& m) {
        return m.contains(u"との接続が途中で切れました。"_s) && m.contains(u"送信済み 2件、未送信 2件です。"_s);
    })) << messages.join(u"|"_s).toStdString();
    // The two who have the mail are off the lists; sending again reaches only the others.
    QStringList left;
    for (const MailRecipient& r : window.Recipients())
        left << r.address;
    // The remaining recipients keep their order, employee 5 before employee 6; the list on screen
    // below must shrink in step with them.
    EXPECT_EQ(left, (QStringList{u"tanaka@example.com"_s, u"ito@example.com"_s}));
    EXPECT_EQ(Find<QListWidget>(&window, u"lstAddress"_s)->count(), 2);
    const Result<SentMailLog> log = ReadSentMailLog(logPath);
    ASSERT_TRUE(log.ok);
    // The log agrees with the server: two mails were accepted and two are recorded, so a broken
    // run can be told apart from a finished one.
    EXPECT_EQ(log->records.size(), 2);
}

TEST_F(MailScreensTest, PickerRegistersAddressesNormalisedAndFlagsFollow)
{
    CurrentMail account;
    // The picker opens as a send list, which shows the two employees who have an address.
    // Switching to address registration adds the one who has none.
    RecipientPicker picker(context, RecipientPicker::Mode::SendList, &account);
    picker.show();
    EXPECT_EQ(picker.grid()->rowCount(), 2);
    picker.EnterAddressRegistration();
    ASSERT_EQ(picker.grid()->rowCount(), 3);  // every active employee
    EXPECT_TRUE(picker.AddressesRegistered());
    picker.grid()->item(2, 3)->setText(u"mailto:ＳＵＺＵＫＩ＠ＥＸＡＭＰＬＥ．ＣＯＭ"_s);
    EXPECT_EQ(w.Scalar(u"SELECT メールアドレス FROM 従業員情報 WHERE 氏名ID = 3"_s).toString(), u"suzuki@example.com"_s);
    // Storing an address for employee 3 also leaves his send flag at -1, so he is mailed without
    // another step.
    EXPECT_EQ(w.Scalar(u"SELECT 送信区分 FROM 従業員情報 WHERE 氏名ID = 3"_s).toInt(), -1);
    // An address without an at sign gives a message, and the database keeps the earlier one.
    picker.grid()->item(0, 3)->setText(u"no-at-sign"_s);
    EXPECT_TRUE(messages.contains(u"メールアドレスが不正です。"_s));
    EXPECT_EQ(w.Scalar(u"SELECT メールアドレス FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u"yamada@example.com"_s);
    // Clearing the cell stores NULL, not an empty string, and sets the send flag to 0, so nobody
    // without an address stays flagged.
    picker.grid()->item(1, 3)->setText(QString());
    EXPECT_TRUE(w.Scalar(u"SELECT メールアドレス FROM 従業員情報 WHERE 氏名ID = 2"_s).isNull());
    EXPECT_EQ(w.Scalar(u"SELECT 送信区分 FROM 従業員情報 WHERE 氏名ID = 2"_s).toInt(), 0);
    // The toggle works on the current row, so a cell of row 0 is made current first. Employee 1
    // goes from -1 to 0, and the text box marks him as held back.
    picker.grid()->setCurrentCell(0, 2);
    picker.ToggleSendFlag();
    EXPECT_EQ(w.Scalar(u"SELECT 送信区分 FROM 従業員情報 WHERE 氏名ID = 1"_s).toInt(), 0);
    EXPECT_EQ(Find<QLineEdit>(&picker, u"Text1"_s)->text(), u"山田　太郎　- 送信保留 -"_s);
    picker.grid()->setCurrentCell(0, 2);
    picker.grab().save(QDir::tempPath() + u"/divez-mail-shots/DialogMailAll.png"_s);
}

TEST_F(MailScreensTest, AccountDialogStoresThePasswordSealed)
{
    CurrentMail current;
    MailAccountDialog dialog(&current);
    dialog.show();
    Find<QLineEdit>(&dialog, u"Text1"_s)->setText(u"smtp.example.com"_s);
    Find<QLineEdit>(&dialog, u"Text5"_s)->setText(u"カフェ"_s);
    // Typed in full-width capitals on purpose: the stored sender is expected in half-width small
    // letters, like the addresses in the picker.
    Find<QLineEdit>(&dialog, u"Text2"_s)->setText(u"ＣＡＦＥ＠ＥＸＡＭＰＬＥ．ＣＯＭ"_s);
    Find<QLineEdit>(&dialog, u"Text6"_s)->setText(u"cafe"_s);
    Find<QLineEdit>(&dialog, u"Text7"_s)->setText(u"p@ssw0rd-clear"_s);
    EXPECT_EQ(Find<QLineEdit>(&dialog, u"Text7"_s)->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(dialog.StoreMailAccount(false)) << messages.join(u"|"_s).toStdString();
    EXPECT_EQ(current.account.from, u"cafe@example.com"_s);
    // No port was typed, so the submission port 587 is filled in as the default.
    EXPECT_EQ(current.account.port, u"587"_s);
    SettingsStore store;
    QFile ini(store.FilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The settings file is read raw, past the settings class. Finding the server name shows that
    // this is the right file and that it has been written, which gives the missing password its
    // meaning.
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("smtp.example.com"));
    EXPECT_FALSE(text.contains("p@ssw0rd-clear"));
    CurrentMail loaded;
    // A fresh object is loaded from the settings, so the password compared here was unsealed from
    // storage and not left over in memory.
    ASSERT_TRUE(LoadCurrentMailAccount(&loaded).passwordReadable);
    EXPECT_EQ(loaded.account.password, u"p@ssw0rd-clear"_s);
    dialog.grab().save(QDir::tempPath() + u"/divez-mail-shots/frmOptions.png"_s);

}

// An account chosen in the list is current at once; ｷｬﾝｾﾙ stores nothing
// and leaves it current (the opener shows and uses it), `Account` as stored.
TEST_F(MailScreensTest, AccountChosenThenCancelledStaysCurrentAsStored)
{
    SettingsStore store;
    // The second sub account gets nothing but a server name, enough to recognise it when it is
    // chosen in the list.
    store.WriteText("Settings/szServer2", u"smtp.sub2.example.com"_s);
    CurrentMail current;
    ASSERT_TRUE(LoadCurrentMailAccount(&current).passwordReadable);
    ASSERT_EQ(current.index, 0);
    MailAccountDialog dialog(&current);
    dialog.show();
    // Key presses and focus depend on the active window, so the dialog is made active before the
    // list is given focus.
    QApplication::setActiveWindow(&dialog);
    auto* list = Find<QComboBox>(&dialog, u"Combo1"_s);
    list->setFocus(Qt::MouseFocusReason);
    // Each Down moves one entry on: from the main account at 0 to 1, and then to the second sub
    // account at 2.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentText(), u"サブ　アカウント２"_s);
    EXPECT_EQ(Find<QLineEdit>(&dialog, u"Text1"_s)->text(), u"smtp.sub2.example.com"_s);
    // This text is typed after the account was chosen and must be lost on cancel, both from the
    // current account and from the settings.
    Find<QLineEdit>(&dialog, u"Text1"_s)->setText(u"typed.but.not.stored"_s);
    QTest::mouseClick(Find<QPushButton>(&dialog, u"cmdCancel"_s), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // The choice outlives the cancel in `current`, which belongs to the opener, while the stored
    // account number below is still 0.
    EXPECT_EQ(current.index, 2);
    EXPECT_EQ(current.account.server, u"smtp.sub2.example.com"_s);
    EXPECT_EQ(SettingsStore().ReadText("Settings/Account", u"0"_s), u"0"_s);
    EXPECT_EQ(SettingsStore().ReadText("Settings/szServer2", {}), u"smtp.sub2.example.com"_s);
    // Clears the server name this test wrote, so the sub account is not left behind in the
    // settings.
    store.WriteText("Settings/szServer2", QString());
}

TEST_F(MailScreensTest, AccountDialogHelpTipShowsItsSevenLines)
{
    CurrentMail current;
    MailAccountDialog dialog(&current);
    QStringList seen;
    ModalAnswerer modal([&seen](QWidget* w) {
        // The answerer can be called more than once for the same window. This guard keeps the
        // labels from being collected twice, which would give 14 lines where 7 are expected.
        if (!seen.isEmpty())
            return;
        for (int n = 1; n <= 7; ++n)
            seen << w->findChild<QLabel*>(u"lblTipText%1"_s.arg(n))->text();
        w->findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
    // The click returns when the tip has been closed by its OK button, so `seen` is complete on
    // the next line.
    Find<QPushButton>(&dialog, u"Picture1"_s)->click();
    ASSERT_EQ(seen.size(), 7);
    // The labels are numbered from 1 and the list from 0, so seen[1] is lblTipText2.
    EXPECT_EQ(seen[1], u"サブミッションポート番号の既定値は５８７です。"_s);
    EXPECT_EQ(seen[6], u"本文の見出し署名を登録します。特に必要ない場合は空白にします。"_s);
}

TEST_F(MailScreensTest, LogViewerShowsTheRecordsAndOffersACopyOnce)
{
    {
        // The block ends the writer's life, and with it its hold on the file, before the viewer
        // reads the log.
        SentMailLogWriter log;
        ASSERT_TRUE(log.Open(logPath, {u"カフェ"_s, u"cafe@example.com"_s, u"smtp.example.com"_s, u"お知らせ"_s,
                                       u"2024/03/25 9:00:00"_s}).ok);
        ASSERT_TRUE(log.Append({u"山田　太郎"_s, u"隠れ"_s, u"yamada@example.com"_s, u"送信済"_s, u"2024/03/25 9:00:01"_s}).ok);
    }
    SentMailLogViewer viewer(nullptr, logPath);
    viewer.show();
    ASSERT_EQ(viewer.grid()->rowCount(), 1);
    EXPECT_EQ(viewer.grid()->item(0, 0)->text(), u"山田　太郎"_s);
    // The grid leaves out the record's second name, "隠れ", so the address follows directly after
    // the name.
    EXPECT_EQ(viewer.grid()->item(0, 1)->text(), u"yamada@example.com"_s);
    EXPECT_EQ(viewer.grid()->item(0, 2)->text(), u"送信済"_s);
    EXPECT_EQ(Find<QLineEdit>(&viewer, u"txtSubject"_s)->text(), u"お知らせ"_s);
    EXPECT_TRUE(viewer.OffersToSave());
    viewer.grab().save(QDir::tempPath() + u"/divez-mail-shots/frmLog.png"_s);
    const QString copy = logDir.filePath(u"copy.csv"_s);
    // Stands in for the file dialog and returns the path of the copy at once. The previous handler
    // is put back straight after the save.
    const FileHandler before = SetFileHandler([&](QWidget*, const FileRequest&) { return copy; });
    EXPECT_TRUE(viewer.SaveLogCopy());
    SetFileHandler(before);
    QFile a(logPath), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The copy must equal the log byte for byte; it is not written anew from the grid.
    EXPECT_EQ(a.readAll(), b.readAll());
    // Once a copy is saved the viewer has nothing left to offer, so closing it below must not ask
    // whether to save.
    EXPECT_FALSE(viewer.OffersToSave());
    viewer.reject();
    EXPECT_FALSE(messages.contains(u"送信済みログを名前を付けて保存しますか？"_s));
}

TEST_F(MailScreensTest, TransferMailRefusesAnEmptyAddressAndSendsTheFiles)
{
    test::LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    SettingsStore store;
    ASSERT_TRUE(store.Write(keys::Account2, 0));
    QTemporaryDir dir;
    const QString file = dir.filePath(u"cafe_2024_04_30(従業員台帳).txt"_s);
    {
        // The file is closed at the end of the block, so its whole content is on disk before the
        // dialog attaches it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID\tNAME\r\n1\tyamada\r\n");
    }
    TransferMailDialog dialog(context, TransferMailRequest{u"従業員台帳"_s, {file}, u"従業員台帳を送ります。"_s});
    dialog.SetLogPathForTests(logPath);
    dialog.show();
    const QString body = Find<QPlainTextEdit>(&dialog, u"txtBody"_s)->toPlainText();
    EXPECT_EQ(body, u"　様\n\nお疲れさまです。\n\n従業員台帳を送ります。\n\n店長\n"_s);

    Find<QPlainTextEdit>(&dialog, u"txtName"_s)->setPlainText(u"本社　経理"_s);
    dialog.SendTransferMail();
    // The missing address is found before any connection is made, so the server has received
    // nothing.
    EXPECT_TRUE(messages.contains(u"メールアドレスが入力されていません。"_s)) << messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(server.Messages().isEmpty());

    auto* address = Find<QComboBox>(&dialog, u"cmbAddress"_s);
    address->setEditText(u"keiri@example.com"_s);
    dialog.RememberRecentAddress();
    // The new address and its name share one index, 4, in the two lists of recent entries; they
    // must stay paired, since one index picks both.
    EXPECT_EQ(dialog.Recent().address[4], u"keiri@example.com"_s);
    EXPECT_EQ(dialog.Recent().name[4], u"本社　経理"_s);
    // The body is replaced after the name was entered, so the mail must carry the user's own text
    // and not a body composed again at sending.
    Find<QPlainTextEdit>(&dialog, u"txtBody"_s)->setPlainText(u"編集した本文"_s);
    // Dialogs that open during the sending are rejected, so that SendTransferMail can return.
    ModalAnswerer modal([](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
    dialog.SendTransferMail();
    ASSERT_EQ(server.Messages().size(), 1);
    const test::ReceivedMail mail = test::ReadReceived(server.Messages().first());
    EXPECT_EQ(mail.subject, u"従業員台帳"_s);
    EXPECT_EQ(mail.body, u"編集した本文\r\n"_s);
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments[0].content, QByteArray("ID\tNAME\r\n1\tyamada\r\n"));
    // The send button is disabled after a successful run, which prevents sending the same mail
    // twice by a second click.
    EXPECT_FALSE(Find<QPushButton>(&dialog, u"Command1"_s)->isEnabled());
    const Result<SentMailLog> log = ReadSentMailLog(logPath);
    ASSERT_TRUE(log.ok);
    ASSERT_EQ(log->records.size(), 1);
    EXPECT_EQ(log->records[0].name, u"本社　経理"_s);
    // A transfer mail has one name to give, so the log repeats it in the second name field.
    EXPECT_EQ(log->records[0].secondName, u"本社　経理"_s);
    dialog.grab().save(QDir::tempPath() + u"/divez-mail-shots/DialogExportMail.png"_s);
    dialog.accept();
    // The stored keys are numbered one higher than the list: the entry at index 4 is found under
    // key 5 once the dialog is accepted.
    EXPECT_EQ(SettingsStore().Read(keys::txtAddress[5]), u"keiri@example.com"_s);
}

TEST_F(MailScreensTest, TransferMailSendsSeveralFilesPickedInOneGoInOneMessage)
{
    test::LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    ASSERT_TRUE(SettingsStore().Write(keys::Account2, 0));
    QTemporaryDir dir;
    QStringList picked;
    for (const QString& name : {u"shift.txt"_s, u"staff.csv"_s, u"pay.pdf"_s}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file contains its own name, so the received attachments can be told apart by their
        // content.
        f.write(name.toUtf8());
        picked << f.fileName();
    }
    TransferMailDialog dialog(context, TransferMailRequest{u"データ"_s, {}, u"ファイルを送ります。"_s});
    dialog.SetLogPathForTests(logPath);
    dialog.show();
    QList<FileRequest> asked;
    const FileHandler before = SetFileHandler([&](QWidget*, const FileRequest& r) {
        asked << r;
        // The file handler returns several paths in one string, one to a line. The dialog shows
        // them separated by tabs, as the check on txtFile expects.
        return picked.join(u'\n');
    });
    ClickToolbarButton(&dialog, u"添付ファイル　　"_s);
    SetFileHandler(before);
    // All three files must come from a single question to the user, asked in the mode that allows
    // several.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].mode, FileDialogMode::OpenSeveral);
    EXPECT_EQ(Find<QLineEdit>(&dialog, u"txtFile"_s)->text(), picked.join(u'\t'));

    Find<QComboBox>(&dialog, u"cmbAddress"_s)->setEditText(u"keiri@example.com"_s);
    Find<QPlainTextEdit>(&dialog, u"txtName"_s)->setPlainText(u"本社　経理"_s);
    ModalAnswerer modal([](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
    // Sends with a click on the dialog's own button, so its connection to the sending code is
    // covered too.
    QTest::mouseClick(Find<QPushButton>(&dialog, u"Command1"_s), Qt::LeftButton);
    ASSERT_EQ(server.Messages().size(), 1) << messages.join(u"|"_s).toStdString();
    const test::ReceivedMail mail = test::ReadReceived(server.Messages().first());
    ASSERT_EQ(mail.attachments.size(), 3);
    // The attachments must arrive in the order in which the files were picked.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mail.attachments[i].content, QFileInfo(picked[i]).fileName().toUtf8());
}

TEST_F(MailScreensTest, TransferMailAccountChangeRecomposesHeadingAndSignature)
{
    test::LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    UseServer(server);
    {
        MailAccount sub;
        sub.server = u"127.0.0.1"_s;
        sub.port = QString::number(server.port());
        sub.from = u"office@example.com"_s;
        sub.fromName = u"本部"_s;
        sub.bodyHeader = u"いつもお世話になっております。"_s;
        sub.signature = u"本部　総務"_s;
        SettingsStore store;
        // The sub account goes into slot 1 while both stored account numbers are set to 0, so the
        // dialog opens with the main account and the change has something to change.
        ASSERT_TRUE(SaveMailAccount(store, SecretBox(), 1, sub));
        ASSERT_TRUE(store.Write(keys::Account, 0));
        ASSERT_TRUE(store.Write(keys::Account2, 0));
    }
    TransferMailDialog dialog(context, TransferMailRequest{u"データ"_s, {}, u"ファイルを送ります。"_s});
    dialog.SetLogPathForTests(logPath);
    dialog.show();
    auto* body = Find<QPlainTextEdit>(&dialog, u"txtBody"_s);
    // The body before the change, with the main account's heading and signature; after it just
    // those two parts may differ.
    ASSERT_EQ(body->toPlainText(), u"　様\n\nお疲れさまです。\n\nファイルを送ります。\n\n店長\n"_s);
    int okClicks = 0;
    // The answerer acts in steps, one for each call: the first moves the list to entry 1, and the
    // next presses OK. `okClicks` lives outside the lambda to remember that OK was already
    // pressed.
    ModalAnswerer modal([&okClicks](QWidget* w) {
        if (w->objectName() != u"frmOptions"_s) {
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            return;
        }
        auto* list = w->findChild<QComboBox*>(u"Combo1"_s);
        if (list->currentIndex() != 1) {
            list->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(list, Qt::Key_Down);
            return;
        }
        // OK once; a dialog that stays open after it is closed by its cancel.
        QTest::mouseClick(w->findChild<QPushButton*>(okClicks++ == 0 ? u"cmdOK"_s : u"cmdCancel"_s), Qt::LeftButton);
    });
    ClickToolbarButton(&dialog, u"送信ｱｶｳﾝﾄ　　"_s);
    // The heading and the signature now come from the sub account, while the request's own
    // sentence between them is unchanged.
    EXPECT_EQ(body->toPlainText(), u"　様\n\nいつもお世話になっております。\n\nファイルを送ります。\n\n本部　総務\n"_s)
        << messages.join(u"|"_s).toStdString();
}

// Receives mailto links in place of a mail program. QDesktopServices finds the handler by the name
// of its slot, so `Open` must be a slot taking a QUrl in a QObject with Q_OBJECT. As the class is
// defined in a .cpp file, its generated moc code is included at the end.
class MailtoCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

TEST_F(MailScreensTest, MailProgramHandOffFailureGivesOneMessage)
{
    OutlookShiftMailDialog dialog(context, ShiftListPrintRequest{QDate(2024, 4, 1), QDate(2024, 4, 2), false, true});
    EXPECT_EQ(dialog.windowTitle(), u"シフトのメール送信　Microsoft Outllook"_s);
    dialog.show();
    // The table is dropped after the dialog has opened, so the failure falls into the reading of
    // the shifts during the hand-off and not into the opening.
    w.Run(u"DROP TABLE シフト表"_s);
    EXPECT_FALSE(dialog.HandToMailProgram());
    ASSERT_FALSE(messages.isEmpty());
    // The shifts could not be read: the message says so and does not blame
    // a missing mail program that was never asked.
    EXPECT_TRUE(messages.last().startsWith(u"シフトを読み込めませんでした。"_s)) << messages.join(u"|"_s).toStdString();
    EXPECT_FALSE(messages.last().contains(u"Outlook"_s));
}

TEST_F(MailScreensTest, MailProgramHandOffPeriodLabelUnderlinesItsKey)
{
    OutlookShiftMailDialog dialog(context, ShiftListPrintRequest{});
    dialog.show();
    QLabel* period = nullptr;
    // The label has no object name to search by here, so it is found by its text; if several
    // matched, the last would be kept.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().contains(u"期間"_s))
            period = label;
    ASSERT_NE(period, nullptr);
    // Without a buddy a label shows the "&" as it is.
    EXPECT_EQ(period->buddy(), Find<QDateEdit>(&dialog, u"DTPicker1"_s));
}

TEST_F(MailScreensTest, MailProgramHandOffCancelKeepsWhatWasEnteredForTheNextOpening)
{
    ScreenTable table;
    RegisterMailScreens(table);
    // Each opening below goes through this one factory, as the program's own openings do. What was
    // entered has to outlive the first dialog, which is destroyed at the end of the block.
    const ScreenFactory& factory = *table.Find(u"DialogPrintS5"_s);
    {
        std::unique_ptr<QDialog> first(factory(context, ShiftListPrintRequest{}));
        first->show();
        auto* from = Find<QDateEdit>(first.get(), u"DTPicker1"_s);
        from->setFocus();
        // Up changes the section that is current, so the day is selected first; two presses then
        // move 1 April to 3 April.
        from->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(from, Qt::Key_Up);
        QTest::keyClick(from, Qt::Key_Up);
        auto* undecided = Find<QCheckBox>(first.get(), u"Check2"_s);
        undecided->setFocus();
        QTest::keyClick(undecided, Qt::Key_Space);
        ASSERT_TRUE(undecided->isChecked());
        auto* name = Find<QComboBox>(first.get(), u"dbcName"_s);
        name->setFocus();
        QInputMethodEvent typed;  // as an input method commits Japanese text
        typed.setCommitString(u"佐藤"_s);
        QApplication::sendEvent(name->lineEdit(), &typed);
        // The dialog is left by its close button without any hand-off: leaving is enough for the
        // entries to be kept.
        QTest::mouseClick(Find<QPushButton>(first.get(), u"cmdClose"_s), Qt::LeftButton);
        EXPECT_FALSE(first->isVisible());
    }
    std::unique_ptr<QDialog> again(factory(context, ShiftListPrintRequest{}));
    again->show();
    EXPECT_EQ(Find<QDateEdit>(again.get(), u"DTPicker1"_s)->date(), QDate(2024, 4, 3));
    // The end date was not touched in the first dialog and comes back as the end of the month.
    EXPECT_EQ(Find<QDateEdit>(again.get(), u"DTPicker2"_s)->date(), QDate(2024, 4, 30));
    EXPECT_TRUE(Find<QCheckBox>(again.get(), u"Check2"_s)->isChecked());
    // "佐藤" fits one employee: the box completed it, and keeps the full name.
    EXPECT_EQ(Find<QComboBox>(again.get(), u"dbcName"_s)->currentText(), u"佐藤　花子"_s);

    // An opener's presets still replace what was kept.
    std::unique_ptr<QDialog> preset(factory(context, ShiftListPrintRequest{QDate(2024, 4, 2), QDate(2024, 4, 2), false, true}));
    EXPECT_EQ(Find<QDateEdit>(preset.get(), u"DTPicker1"_s)->date(), QDate(2024, 4, 2));
    // The request's two flags set both boxes: Check3 is ticked, and Check2, which was kept as
    // ticked, is cleared again by the false.
    EXPECT_TRUE(Find<QCheckBox>(preset.get(), u"Check3"_s)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(preset.get(), u"Check2"_s)->isChecked());
}

TEST_F(MailScreensTest, MailProgramHandOffAddressesOnlyAChosenEmployee)
{
    MailtoCatcher catcher;
    QDesktopServices::setUrlHandler(u"mailto"_s, &catcher, "Open");
    OutlookShiftMailDialog dialog(context, ShiftListPrintRequest{QDate(2024, 4, 1), QDate(2024, 4, 2), false, true});
    dialog.show();
    ASSERT_TRUE(dialog.HandToMailProgram());
    ASSERT_EQ(catcher.urls.size(), 1);
    const QUrl url = catcher.urls.first();
    // The list of all shifts has no single addressee, so the link has an empty path and the user
    // fills in the address in the mail program.
    EXPECT_TRUE(url.path().isEmpty()) << url.toString().toStdString();
    // The query is cut at "&body=" while it is still percent-encoded. Decoded first, an "&" inside
    // the text could be taken for a separator. Encoded text is plain ASCII, so toLatin1 loses
    // nothing.
    const QString body = QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).section(u"&body="_s, 1).toLatin1());
    // The shift without an employee has nothing after its times here, where the mail window writes
    // －未定－.
    EXPECT_TRUE(body.contains(u"04/01  10:00 - 14:00　 \r\n"_s)) << body.toStdString();

    // The box for all shifts is unticked so that the name counts; with it ticked the link above
    // had no address.
    Find<QCheckBox>(&dialog, u"Check3"_s)->setChecked(false);
    Find<QComboBox>(&dialog, u"dbcName"_s)->setEditText(u"佐藤"_s);
    ASSERT_TRUE(dialog.HandToMailProgram());
    EXPECT_EQ(catcher.urls.last().path(), u"sato@example.com"_s);
    const QString own = QUrl::fromPercentEncoding(catcher.urls.last().query(QUrl::FullyEncoded).section(u"&body="_s, 1).toLatin1());
    // The one employee "佐藤" fits, under the full name the box completed.
    EXPECT_TRUE(own.contains(u"佐藤　花子　様\r\n日付    勤務時間\r\n04/02  12:00 - 20:00\r\n"_s)) << own.toStdString();
    // The handler is taken away while `catcher` still exists, so later links are not sent to an
    // object that is gone.
    QDesktopServices::unsetUrlHandler(u"mailto"_s);

    // With no name and the box for all shifts unticked, there is nothing to say whose shifts to
    // send, so the hand-off is refused.
    Find<QComboBox>(&dialog, u"dbcName"_s)->setEditText(QString());
    EXPECT_FALSE(dialog.HandToMailProgram());
    EXPECT_TRUE(messages.contains(u"従業員氏名を選択するか「すべてのシフト(A)」を選択してください。"_s));
}

// Names typed key by key into the real name boxes of the two mail screens
// and left with Tab. Beside 山田　太郎 there are 山田　花子 (a shared start)
// and 山田 (a name that starts the others).
struct MailNameCase {
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char* name;
    QString typed;
    // Equal to `typed` unless the box completed the name when the focus left it.
    QString shownAfterLeaving;
    int employees;    // the mail window's recipients list
    QString address;  // the one recipient's, empty for none
    QString handOffMessage;  // the Outlook hand-off's refusal, empty when it goes
};

// GoogleTest finds this function through the parameter's namespace and prints the case name on
// failure, in place of the raw bytes of the struct.
void PrintTo(const MailNameCase& c, std::ostream* os) { *os << c.name; }

class MailTypedNameTest : public MailScreensTest, public ::testing::WithParamInterface<MailNameCase> {
protected:
    void SetUp() override
    {
        // The fixture's own SetUp must run first, since the rows below go into the database it
        // prepares.
        MailScreensTest::SetUp();
        w.Run(uR"(INSERT INTO 従業員情報 (氏名ID, 氏名, メールアドレス, 退職, 送信区分) VALUES
                 (5, '山田　花子', 'hanako@example.com', 0, -1),
                 (6, '山田', 'yamada6@example.com', 0, -1);)"_s);
    }

    static QComboBox* TypeAndLeave(QWidget& screen, const QString& typed)
    {
        auto* box = Find<QComboBox>(&screen, u"dbcName"_s);
        test::RetypeAndLeave(box, typed);
        // Completion takes effect when the box is left, so the checks that follow are worth
        // something only if the focus has really moved on.
        EXPECT_FALSE(box->hasFocus());
        return box;
    }
};

TEST_P(MailTypedNameTest, TheMailWindowMailsTheTypedPerson)
{
    const MailNameCase& c = GetParam();
    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 30), false, false});
    window.show();
    QComboBox* box = TypeAndLeave(window, c.typed);
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    EXPECT_EQ(window.EmployeeCount(), c.employees);
    // An empty address stands for no recipient at all, even when several employees are still
    // listed, as with "山".
    if (c.address.isEmpty()) {
        EXPECT_TRUE(window.Recipients().isEmpty());
    } else {
        ASSERT_EQ(window.Recipients().size(), 1);
        EXPECT_EQ(window.Recipients().first().address, c.address);
    }
}

TEST_P(MailTypedNameTest, TheHandOffAddressesTheTypedPerson)
{
    const MailNameCase& c = GetParam();
    MailtoCatcher catcher;
    QDesktopServices::setUrlHandler(u"mailto"_s, &catcher, "Open");
    OutlookShiftMailDialog dialog(context, ShiftListPrintRequest{QDate(2024, 4, 1), QDate(2024, 4, 2), false, false});
    dialog.show();
    QComboBox* box = TypeAndLeave(dialog, c.typed);
    EXPECT_EQ(box->currentText(), c.shownAfterLeaving);
    // The button is clicked, and the handler is removed before any check, so the early return for
    // a refusal leaves no handler behind either.
    QTest::mouseClick(Find<QPushButton>(&dialog, u"Command3"_s), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(u"mailto"_s);
    if (!c.handOffMessage.isEmpty()) {
        // The whole list is compared, so a second message after the refusal would fail the test.
        EXPECT_EQ(messages, QStringList{c.handOffMessage});
        EXPECT_TRUE(catcher.urls.isEmpty());
        return;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u"|"_s).toStdString();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().path(), c.address);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailTypedNameTest,
    ::testing::Values(
        MailNameCase{"SharedStartChoosesNobody", u"山"_s, u"山"_s, 3, QString(), u"従業員氏名が選択されていません。"_s},
        MailNameCase{"OneMatchIsCompleted", u"山田　花"_s, u"山田　花子"_s, 1, u"hanako@example.com"_s, QString()},
        MailNameCase{"FullName", u"佐藤　花子"_s, u"佐藤　花子"_s, 1, u"sato@example.com"_s, QString()},
        MailNameCase{"Nobody", u"中村"_s, u"中村"_s, 0, QString(), u"「中村」に該当する従業員はいません。"_s},
        MailNameCase{"ANameThatStartsOthersIsChosen", u"山田"_s, u"山田"_s, 1, u"yamada6@example.com"_s, QString()}),
    [](const ::testing::TestParamInfo<MailNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez

#include "mail_screens_test.moc"
