// Sending again after a run that did not reach everybody, against the local
// test server: one address refused, or the line cut once mid-run. Whoever
// has the mail already gets it again only when the user chooses so; the
// list kept for the retry survives a cancelled choice; the planned count is
// the count that will be sent.

#include "local_mail_server.h"
#include "mail_screen_fixture.h"

#include "mail/shift_mail_window.h"
#include "ui/messages.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMap>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using test::LocalMailServer;

enum class Failure { RefusedAddress, CutOnce };
enum class PickerAnswer { Ok, Cancel };

struct RetryCase {
    const char* name;
    Failure failure;
    QMessageBox::StandardButton retryAnswer;  // 「前回送信できなかった宛先…」
    PickerAnswer picker;                      // the second choice of recipients, if any
    QMessageBox::StandardButton againAnswer;  // 「…すでに送信しています。もう一度送信しますか？」
    QList<int> received;                      // yamada, sato, tanaka, ito at the end
    QStringList keptAtTheEnd;                 // names left in the list
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

const QStringList kAddresses{u"yamada@example.com"_s, u"sato@example.com"_s, u"tanaka@example.com"_s,
                             u"ito@example.com"_s};

class MailRetryTest : public test::MailScreensTest, public ::testing::WithParamInterface<RetryCase> {};

QMap<QString, int> ReceivedPerAddress(const LocalMailServer& server)
{
    QMap<QString, int> count;
    for (qsizetype n = 1; n <= server.Messages().size(); ++n) {
        for (const QString& to : server.Recipients(int(n)))
            ++count[to];
    }
    return count;
}

QStringList Listed(QWidget* window)
{
    QStringList names;
    const auto* list = window->findChild<QListWidget*>(u"lstName1"_s);
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

TEST_P(MailRetryTest, SendingAgainReachesOnlyThoseNotYetMailedUnlessChosen)
{
    const RetryCase& c = GetParam();
    w.Run(uR"(INSERT INTO 従業員情報 (氏名ID, 氏名, メールアドレス, 退職, 送信区分) VALUES
             (5, '田中　健太', 'tanaka@example.com', 0, -1),
             (6, '伊藤　由美', 'ito@example.com', 0, -1);)"_s);
    if (c.failure == Failure::RefusedAddress)
        w.Run(u"UPDATE 従業員情報 SET メールアドレス = 'refuse@example.com' WHERE 氏名ID = 2"_s);
    LocalMailServer server;
    QStringList options = kTlsAuth;
    if (c.failure == Failure::CutOnce)
        options << u"--cut-once-after"_s << u"2"_s;
    ASSERT_TRUE(server.Start(u"smtp"_s, options));
    UseServer(server);
    SetMessageHandler([this, &c](QWidget*, const MessageRequest& r) {
        messages << r.text;
        if (r.text.startsWith(u"前回送信できなかった宛先"_s))
            return c.retryAnswer;
        if (r.text.contains(u"すでに送信しています"_s))
            return c.againAnswer;
        if (r.text.contains(u"名前を付けて保存しますか"_s) || r.text.contains(u"アカウントが設定されていません"_s))
            return QMessageBox::No;
        return QMessageBox::Yes;
    });

    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 30), true, false});
    window.SetLogPathForTests(logPath);
    window.show();
    bool acceptPicker = true;
    test::ModalAnswerer modal([&acceptPicker](QWidget* w) {
        if (auto* picker = qobject_cast<RecipientPicker*>(w); picker && acceptPicker)
            picker->findChild<QPushButton*>(u"Command1"_s)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    });
    window.SendShiftMail();

    // The first run: three (refused) or two (cut) have it; the rest are kept
    // and the planned count says how many a retry sends.
    const QStringList keptFirst = c.failure == Failure::RefusedAddress
                                      ? QStringList{u"佐藤　花子"_s}
                                      : QStringList{u"田中　健太"_s, u"伊藤　由美"_s};
    ASSERT_EQ(Listed(&window), keptFirst) << messages.join(u"|"_s).toStdString();
    EXPECT_EQ(window.findChild<QLineEdit*>(u"Text1"_s)->text(), QString::number(keptFirst.size()));
    // The user checks the refused address and corrects it.
    if (c.failure == Failure::RefusedAddress)
        w.Run(u"UPDATE 従業員情報 SET メールアドレス = 'sato@example.com' WHERE 氏名ID = 2"_s);

    messages.clear();
    acceptPicker = c.picker == PickerAnswer::Ok;
    window.SendShiftMail();

    const QStringList asked = messages.filter(u"前回送信できなかった宛先"_s);
    ASSERT_EQ(asked.size(), 1) << messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(asked.first().startsWith(u"前回送信できなかった宛先（%1件）にだけ、もう一度送信します。\n"_s.arg(
        keptFirst.size())))
        << asked.first().toStdString();
    if (c.failure == Failure::RefusedAddress) {
        EXPECT_TRUE(asked.first().contains(u"・佐藤　花子 <sato@example.com>\n"_s)) << asked.first().toStdString();
    }
    const QMap<QString, int> received = ReceivedPerAddress(server);
    for (qsizetype i = 0; i < kAddresses.size(); ++i)
        EXPECT_EQ(received.value(kAddresses.at(i)), c.received.at(i)) << kAddresses.at(i).toStdString();
    EXPECT_EQ(Listed(&window), c.keptAtTheEnd);
    if (!c.keptAtTheEnd.isEmpty()) {
        EXPECT_EQ(window.findChild<QLineEdit*>(u"Text1"_s)->text(), QString::number(c.keptAtTheEnd.size()));
    }
}

const RetryCase kRetryCases[] = {
    {"RefusedThenKeptOnly", Failure::RefusedAddress, QMessageBox::Yes, PickerAnswer::Ok, QMessageBox::No,
     {1, 1, 1, 1}, {}},
    {"CutThenKeptOnly", Failure::CutOnce, QMessageBox::Yes, PickerAnswer::Ok, QMessageBox::No, {1, 1, 1, 1}, {}},
    {"RefusedThenCancelled", Failure::RefusedAddress, QMessageBox::Cancel, PickerAnswer::Ok, QMessageBox::No,
     {1, 0, 1, 1}, {u"佐藤　花子"_s}},
    {"RefusedThenChoiceCancelled", Failure::RefusedAddress, QMessageBox::No, PickerAnswer::Cancel, QMessageBox::No,
     {1, 0, 1, 1}, {u"佐藤　花子"_s}},
    {"CutThenChoiceCancelled", Failure::CutOnce, QMessageBox::No, PickerAnswer::Cancel, QMessageBox::No,
     {1, 1, 0, 0}, {u"田中　健太"_s, u"伊藤　由美"_s}},
    {"CutThenChosenAnewLeavingOutTheMailed", Failure::CutOnce, QMessageBox::No, PickerAnswer::Ok, QMessageBox::No,
     {1, 1, 1, 1}, {}},
    {"RefusedThenChosenAnewMailingEverybodyAgain", Failure::RefusedAddress, QMessageBox::No, PickerAnswer::Ok,
     QMessageBox::Yes, {2, 1, 2, 2}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MailRetryTest, ::testing::ValuesIn(kRetryCases),
                         [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });


// A run that reached everybody, then a second to everybody again that broke
// off after two: the retry mails the two kept, and the two it leaves out are
// those mailed before and not being mailed now.
class MailRetryCountTest : public test::MailScreensTest {};

TEST_F(MailRetryCountTest, LeavesOutOnlyTheMailedThatAreNotKept)
{
    w.Run(uR"(INSERT INTO 従業員情報 (氏名ID, 氏名, メールアドレス, 退職, 送信区分) VALUES
             (5, '田中　健太', 'tanaka@example.com', 0, -1),
             (6, '伊藤　由美', 'ito@example.com', 0, -1);)"_s);
    // Four messages go through, then the line breaks once after two more.
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth + QStringList{u"--cut-once-after"_s, u"6"_s}));
    UseServer(server);
    SetMessageHandler([this](QWidget*, const MessageRequest& r) {
        messages << r.text;
        if (r.text.contains(u"名前を付けて保存しますか"_s) || r.text.contains(u"アカウントが設定されていません"_s))
            return QMessageBox::No;
        return QMessageBox::Yes;
    });
    ShiftMailWindow window(context, ShiftMailRequest{QDate(2024, 4, 1), QDate(2024, 4, 30), true, false});
    window.SetLogPathForTests(logPath);
    window.show();
    test::ModalAnswerer modal([](QWidget* w) {
        if (auto* picker = qobject_cast<RecipientPicker*>(w))
            picker->findChild<QPushButton*>(u"Command1"_s)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    });
    window.SendShiftMail();
    ASSERT_TRUE(Listed(&window).isEmpty()) << messages.join(u"|"_s).toStdString();

    window.SendShiftMail();
    ASSERT_EQ(Listed(&window), (QStringList{u"田中　健太"_s, u"伊藤　由美"_s})) << messages.join(u"|"_s).toStdString();

    messages.clear();
    window.SendShiftMail();
    const QStringList asked = messages.filter(u"前回送信できなかった宛先"_s);
    ASSERT_EQ(asked.size(), 1) << messages.join(u"|"_s).toStdString();
    EXPECT_TRUE(asked.first().startsWith(u"前回送信できなかった宛先（2件）にだけ、もう一度送信します。\n"_s))
        << asked.first().toStdString();
    EXPECT_TRUE(asked.first().contains(u"\n送信済みの2件には送信しません。"_s)) << asked.first().toStdString();
    const QMap<QString, int> received = ReceivedPerAddress(server);
    for (const QString& address : kAddresses)
        EXPECT_EQ(received.value(address), 2) << address.toStdString();
    EXPECT_TRUE(Listed(&window).isEmpty());
}

}  // namespace
}  // namespace divez
