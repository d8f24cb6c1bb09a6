// A sending run whose sent-mail log cannot be written (the disk is full):
// nothing is sent, and the message is headed by what stopped it, the log and
// the system's reason, not by the mail server, which was never asked.
#include "core/mail/mail_run.h"
#include "mail/mail_sending.h"
#include "mail_test_support.h"
#include "support/fixture.h"
#include "support/full_disk.h"
#include "ui/messages.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

class SentLogOnAFullDisk : public test::FullDiskTest<> {};

TEST_P(SentLogOnAFullDisk, StopsTheRunHeadedByTheLogAndItsCause)
{
    ASSERT_TRUE(disk.Fill(0));
    QList<MessageRequest> told;
    const MessageHandler previous = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        told << r;
        return QMessageBox::Ok;
    });
    // No server listens there: a run that reached it would say so.
    const MailRunSetup setup = test::LocalMailRun(9, disk.PathOf(u"SendMail.csv"_s));
    const QList<OutgoingMail> mails{{1, u"山田　太郎"_s, {}, u"yamada@example.com"_s, u"件名"_s, u"本文\r\n"_s}};
    QWidget parent;
    MailRunReport report;
    disk.Hold([&] { report = RunMailingWithProgress(&parent, setup, mails); });
    SetMessageHandler(previous);
    EXPECT_EQ(report.end, MailRunEnd::LogFailed);
    EXPECT_EQ(report.sent, 0);
    ASSERT_EQ(told.size(), 1);
    const QString& text = told.first().text;
    EXPECT_TRUE(text.startsWith(u"送信済ログに書き込めないため、送信を中止しました（送信済み 0件、未送信 1件）。\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"ディスクの空き容量が足りないため"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"サーバー情報を確認"_s)) << text.toStdString();
    EXPECT_EQ(told.first().icon, QMessageBox::Warning);
}

INSTANTIATE_TEST_SUITE_P(Disks, SentLogOnAFullDisk, ::testing::ValuesIn(test::kFullDiskKinds),
                         test::FullDiskCaseName);

}  // namespace
}  // namespace divez
