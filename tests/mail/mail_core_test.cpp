/*
 * Checks the mail core from plain text building up to whole mailings. The first tests compare
 * exact strings and small state changes; the log tests write a CSV file and read it back. The
 * transport and run tests start a LocalMailServer, point a MailServer or MailRunSetup at its port,
 * and compare the outcome with what the server received or the log holds. Frame, Row, LocalServer
 * and JapaneseMessage supply shared inputs, so changing one of them shifts the expected values of
 * several cases.
 */
#include "local_mail_server.h"
#include "mail_test_support.h"

#include "core/mail/mail_fields.h"
#include "core/mail/mail_rules.h"
#include "core/mail/mail_run.h"
#include "core/mail/mail_transport.h"
#include "core/mail/sent_mail_log.h"
#include "core/mail/shift_mail_texts.h"
#include "support/fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::StringLiterals;

using test::LocalMailServer;

// ---- Shift texts ------------------------------------------------------------

ShiftTextFrame Frame()
{
    // Fixed dates keep the texts independent of the clock: today appears in the subjects as
    // 2024/03/25, and the range from and to appears in the headings.
    ShiftTextFrame f;
    f.from = QDate(2024, 4, 1);
    f.to = QDate(2024, 4, 30);
    f.today = QDate(2024, 3, 25);
    f.bodyHeader = QStringLiteral("お疲れさまです。");
    f.signature = QStringLiteral("カフェ店長");
    return f;
}

// An undecided shift has no name (nullopt), which differs from an empty one: AllShiftsText prints
// －未定－ for the first and nothing for the second. A leading e in start marks a time after midnight,
// and the texts print the time without the e.
MailShiftLine Row(int day, const QString& start, const QString& end, std::optional<int> duty = 1,
                  std::optional<QString> name = QStringLiteral("山田　太郎"))
{
    return {QDate(2024, 4, day), start, end, duty, name};
}

struct TextCase {
    const char* name;
    // A function rather than a finished text, so the builder runs inside the test of its own case.
    std::function<MailText()> build;
    QString subject;
    QString body;
};

class ShiftMailTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ShiftMailTextTest, BuildsTheExactText)
{
    const MailText text = GetParam().build();
    EXPECT_EQ(text.subject, GetParam().subject);
    EXPECT_EQ(text.body, GetParam().body);
}

const QString H = QStringLiteral("お疲れさまです。\r\n\r\n【2024/04/01日～2024/04/30");

// The expected strings mix ASCII and full-width spaces and are compared exactly, so an editor that
// normalises spaces would break these cases.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShiftMailTextTest,
    ::testing::Values(
        TextCase{"EmployeeWithRows",
                 [] { return EmployeeShiftText(Frame(), {Row(1, u"09:00"_s, u"17:00"_s), Row(1, u"e01:30"_s, u"05:00"_s)}); },
                 u"【2024/03/25 日現在のシフト状況】"_s,
                 H + u"日までのシフト状況】\r\n\r\n日付    勤務時間\r\n04/01  09:00 - 17:00\r\n04/01  01:30 - 05:00\r\n\r\nカフェ店長\r\n"_s},
        TextCase{"EmployeeAfterMidnightOnNextDay",
                 [] {
                     // The same e01:30 row of 1 April that prints as 04/01 in the first case
                     // prints as 04/02 here, the calendar day on which it falls.
                     ShiftTextFrame f = Frame();
                     f.midnightDates = true;
                     return EmployeeShiftText(f, {Row(1, u"e01:30"_s, u"05:00"_s)});
                 },
                 u"【2024/03/25 日現在のシフト状況】"_s,
                 H + u"日までのシフト状況】\r\n\r\n日付    勤務時間\r\n04/02  01:30 - 05:00\r\n\r\nカフェ店長\r\n"_s},
        TextCase{"EmployeeWithoutRows", [] { return EmployeeShiftText(Frame(), {}); },
                 u"【2024/03/25 日現在のシフト状況】"_s,
                 H + u"日までのシフト状況】\r\n\r\n日付    勤務時間\r\n\r\n該当する期間のシフトはありません。\r\n\r\nカフェ店長\r\n"_s},
        TextCase{"UndecidedPerDutyAllDuties",
                 [] {
                     // perDutyMode adds the 担当ID column, filled from the row's duty (2 here), and
                     // dutyLine goes directly under the heading.
                     ShiftTextFrame f = Frame();
                     f.perDutyMode = true;
                     f.dutyLine = u"≪　すべての勤務担当　≫　"_s;
                     return UndecidedShiftText(f, {Row(2, u"10:00"_s, u"15:00"_s, 2, std::nullopt)});
                 },
                 u"【2024/03/25 日現在　未定のシフト状況】"_s,
                 H + u"日まで　未定のシフト状況】\r\n≪　すべての勤務担当　≫　\r\n\r\n日付    勤務時間　　　　担当ID\r\n04/02  10:00 - 15:00　　2\r\n\r\nカフェ店長\r\n"_s},
        TextCase{"UndecidedWithoutRows", [] { return UndecidedShiftText(Frame(), {}); },
                 u"【2024/03/25 日現在　未定のシフト状況】"_s,
                 H + u"日まで　未定のシフト状況】\r\n\r\n日付    勤務時間\r\n\r\n該当する期間　未定のシフトはありません。\r\n\r\nカフェ店長\r\n"_s},
        TextCase{"AllShiftsTwoDates",
                 [] {
                     // A dashed line opens each date, not each row: the two rows of 04/01 share
                     // one and 04/02 gets its own.
                     return AllShiftsText(Frame(), {Row(1, u"09:00"_s, u"17:00"_s), Row(1, u"10:00"_s, u"14:00"_s, 1, std::nullopt),
                                                    Row(2, u"09:00"_s, u"12:00"_s, 1, u""_s)});
                 },
                 u"【2024/03/25 日現在のシフト状況】"_s,
                 H + u"日までのシフト状況】\r\n\r\n日付    勤務時間　　　　氏名\r\n-----------------\r\n04/01  09:00 - 17:00　 山田　太郎\r\n"
                     u"04/01  10:00 - 14:00　 　－未定－　\r\n-----------------\r\n04/02  09:00 - 12:00　 \r\n\r\nカフェ店長\r\n"_s},
        TextCase{"AllShiftsPerDuty",
                 [] {
                     ShiftTextFrame f = Frame();
                     f.perDutyMode = true;
                     f.dutyLine = u"≪　ホール　≫"_s;
                     return AllShiftsText(f, {Row(1, u"09:00"_s, u"17:00"_s, 3)});
                 },
                 u"【2024/03/25 日現在のシフト状況】"_s,
                 H + u"日までのシフト状況】\r\n≪　ホール　≫\r\n\r\n日付    勤務時間　　　　担当ID　氏名\r\n-----------------\r\n04/01  09:00 - 17:00　　3　 山田　太郎\r\n\r\nカフェ店長\r\n"_s},
        TextCase{"NoticeForSeveral", [] { return PerEmployeeNotice(Frame()); },
                 u"【2024/03/25 日現在のシフト状況】"_s,
                 H + u"日までのシフト状況】\r\n\r\n日付    勤務時間\r\n\r\n※従業員ごとのシフトを表示\r\nカフェ店長\r\n"_s},
        TextCase{"HandOffOneEmployee",
                 [] { return HandOffShiftList(HandOffList::OneEmployee, Frame(), u"山田"_s, {Row(1, u"09:00"_s, u"17:00"_s)}); },
                 u"【2024/03/25 日現在のシフト状況】"_s,
                 u"【2024/04/01日～2024/04/30日までのシフト状況】\r\n山田　様\r\n日付    勤務時間\r\n04/01  09:00 - 17:00\r\n"_s},
        TextCase{"HandOffUndecidedPerDuty",
                 [] {
                     // A hand-off list differs from the mail text: dutyLine comes before the
                     // heading, the greeting and signature are left out, and one full-width space
                     // instead of two separates the time from the duty.
                     ShiftTextFrame f = Frame();
                     f.perDutyMode = true;
                     f.dutyLine = u"≪　すべての勤務担当　≫　"_s;
                     return HandOffShiftList(HandOffList::Undecided, f, {}, {Row(1, u"09:00"_s, u"17:00"_s, 2, std::nullopt)});
                 },
                 u"【2024/03/25 日現在　未定のシフト状況】"_s,
                 u"≪　すべての勤務担当　≫　\r\n【2024/04/01日～2024/04/30日まで　未定のシフト状況】\r\n日付   勤務時間　　　　担当ID\r\n04/01  09:00 - 17:00　2\r\n"_s}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(ShiftMailTexts, FreeBodyAddresseeAndPersonalList)
{
    EXPECT_EQ(FreeTextBody(u"見出し"_s, u"署名"_s), u"見出し\r\n\r\n\r\n署名\r\n"_s);
    // The first flag turns the block on. With the second off, the name gets 様; with it on, 様 is
    // dropped and the second name takes a line of its own.
    EXPECT_EQ(AddresseeBlock(false, false, u"山田"_s, {}), QString());
    EXPECT_EQ(AddresseeBlock(true, false, u"山田"_s, {}), u"山田　様\r\n"_s);
    EXPECT_EQ(AddresseeBlock(true, true, u"山田"_s, u"総務部"_s), u"山田\r\n総務部\r\n"_s);
    EXPECT_EQ(PersonalRunLogSubject(QDate(2024, 3, 25)), u"【2024/03/25 日現在のシフト状況】　すべての従業員宛"_s);
    // The personal body puts the addressee block before the greeting and ends with one more empty
    // line than EmployeeShiftText does.
    EXPECT_EQ(PersonalShiftBody(Frame(), u"山田　様\r\n"_s, {Row(3, u"09:00"_s, u"17:00"_s)}),
              u"山田　様\r\n"_s + H + u"日までのシフト状況】\r\n\r\n日付    勤務時間\r\n04/03  09:00 - 17:00\r\n\r\nカフェ店長\r\n\r\n"_s);
}

// ---- Fields, account checks, recent addresses -------------------------------

TEST(MailFields, RefusesLineBreaksAndAngleBrackets)
{
    // Counted from 1: the four characters of 件名です come first, so the \r is at 5.
    // SubjectLineBreakMessage prints the number it is given unchanged.
    EXPECT_EQ(LineBreakPosition(u"件名です\r\nBcc: x"_s), 5);
    EXPECT_EQ(SubjectLineBreakMessage(11), u"件名の11文字目に改行コードが含まれています。件名を修正してください。"_s);
    EXPECT_FALSE(HeaderTextRefusal(u"件名"_s, u"a\nb"_s).isEmpty());
    EXPECT_FALSE(HeaderTextRefusal(u"宛名"_s, u"山田 <x@y>"_s).isEmpty());
    EXPECT_TRUE(HeaderTextRefusal(u"件名"_s, u"【2024/03/25 日現在のシフト状況】"_s).isEmpty());
    EXPECT_FALSE(AddressRefusal(u"宛先"_s, QString()).isEmpty());
    // An address becomes part of an SMTP command line, where a line break would end the command
    // and start a second RCPT TO.
    EXPECT_FALSE(AddressRefusal(u"宛先"_s, u"a@b>\r\nRCPT TO:<c@d"_s).isEmpty());
    EXPECT_FALSE(IsPlainMailAddress(u"a@@b"_s));
    EXPECT_TRUE(IsPlainMailAddress(u"yamada@example.com"_s));
    // Three changes at once: mailto: is dropped, full-width letters and signs become ASCII, and
    // capitals become small letters.
    EXPECT_EQ(NormaliseTypedAddress(u"mailto:ＹＡＭＡＤＡ＠ＥＸＡＭＰＬＥ．ＣＯＭ"_s), u"yamada@example.com"_s);
    // Sixty characters are cut to the limit of 50 rather than refused.
    EXPECT_EQ(NormaliseTypedAddress(QString(60, QLatin1Char('a'))).size(), 50);
    EXPECT_EQ(AddressFromSenderText(u"Yamada Taro <Yamada@Example.com>"_s), u"yamada@example.com"_s);
}

TEST(MailAccountChecks, RefuseInOrderAndConvertTheAddress)
{
    AccountInput in;
    // The server, name, address and user set here count as not set, although they hold text. Each
    // step below mends just the field last reported, so the next message shows which check
    // follows: server, name, address, user, password, port.
    in.server = u"****.example"_s;
    in.fromName = u"Myname"_s;
    in.from = u"myname@example"_s;
    in.user = u"myname"_s;
    in.port = u"587"_s;
    AccountCheck c = CheckAccountInput(in, false);
    EXPECT_EQ(c.message, u"送信メールサーバー（SMTP）が設定されていません。"_s);
    // The server text that was turned down comes back blank, not as it was typed.
    EXPECT_TRUE(c.boxes.server.isEmpty());

    // The surrounding blanks are trimmed, as account.server shows further down.
    in.server = u" smtp.example.com "_s;
    EXPECT_EQ(CheckAccountInput(in, false).message, u"送信者名が設定されていません。"_s);
    in.fromName = u"カフェ"_s;
    EXPECT_EQ(CheckAccountInput(in, false).message, u"送信元　メールアドレスが設定されていません。"_s);
    in.from = u"ＡＢＣ＠ＥＸ．ＪＰ"_s;
    EXPECT_EQ(CheckAccountInput(in, false).message, u"アカウントが設定されていません。"_s);
    in.user = u"cafe"_s;
    EXPECT_EQ(CheckAccountInput(in, false).message, u"パスワードが設定されていません。"_s);
    in.password = u"secret"_s;
    in.port.clear();
    EXPECT_EQ(CheckAccountInput(in, false).message, u"送信メールサーバー（SMTP）ポート番号が設定されていません。"_s);
    // The second argument selects the shorter wording without 送信メールサーバー; the input and the failing
    // check are the same.
    EXPECT_EQ(CheckAccountInput(in, true).message, u"（SMTP）ポート番号が設定されていません。"_s);
    in.port = u"587"_s;
    c = CheckAccountInput(in, false);
    EXPECT_TRUE(c.message.isEmpty());
    EXPECT_EQ(c.account.from, u"abc@ex.jp"_s);
    EXPECT_EQ(c.account.server, u"smtp.example.com"_s);

    // User and password are required while smtpAuth is on; with it off, empty ones pass.
    in.smtpAuth = false;
    in.user.clear();
    in.password.clear();
    EXPECT_TRUE(CheckAccountInput(in, false).message.isEmpty());
    // The name goes into the From header, where a line break would add a Bcc header of its own.
    in.fromName = u"カフェ\r\nBcc: x@y"_s;
    EXPECT_FALSE(CheckAccountInput(in, false).message.isEmpty());
}

TEST(RecentAddressesTest, NewAddressBecomesSlotFiveWithItsOwnName)
{
    RecentAddresses r;
    // Fills the five slots in order, from a0 in slot 0 to a4 in slot 4.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(r.Remember(QStringLiteral("a%1@x.jp").arg(i), QStringLiteral("名%1").arg(i)));
    EXPECT_FALSE(r.Remember(u"a2@x.jp"_s, u"別"_s));
    // With the slots full, the oldest entry a0 drops out and the rest move down by one, so a1 is
    // listed first and the new address lands at index 4.
    EXPECT_TRUE(r.Remember(u"new@x.jp"_s, u"新"_s));
    EXPECT_EQ(r.Listed().first(), u"a1@x.jp"_s);
    EXPECT_EQ(r.address[4], u"new@x.jp"_s);
    EXPECT_EQ(r.NameOf(u"new@x.jp"_s), u"新"_s);
    // With both flags on, the name opens the text; with both off, the text starts at the heading.
    EXPECT_EQ(ComposeTransferBody(true, true, u"山田"_s, u"見出し"_s, u"概要"_s, u"署名"_s),
              u"山田\r\n\r\n見出し\r\n\r\n概要\r\n\r\n署名\r\n"_s);
    EXPECT_EQ(ComposeTransferBody(false, false, u"山田"_s, u"見出し"_s, u"概要"_s, u"署名"_s),
              u"見出し\r\n\r\n概要\r\n\r\n署名\r\n"_s);
}

// ---- Sent log ---------------------------------------------------------------

TEST(SentMailLogTest, StatusKeepsTheFourthCommaAndQuotingKeepsFields)
{
    EXPECT_EQ(SentStatusText({}), u"送信済"_s);
    // The first three commas become spaces and those from the fourth on stay, so the commas after
    // x4 and x5 are still there.
    EXPECT_EQ(SentStatusText(u"x1,x2,x3,x4,x5,x6"_s), u"送信エラーx1 x2 x3 x4,x5,x6"_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"SendMail.csv"_s);
    {
        // The inner block ends the writer's life before the file is opened for reading.
        SentMailLogWriter log;
        ASSERT_TRUE(log.Open(path, {u"カフェ"_s, u"cafe@example.com"_s, u"smtp.example.com"_s, u"件名,コンマ"_s,
                                    u"2024/03/25 9:00:00"_s}).ok);
        ASSERT_TRUE(log.Append({u"山田　太郎"_s, QString(), u"yamada@example.com"_s, SentStatusText({}), u"t1"_s}).ok);
        // Puts the format under strain: quotes around the name, and a line break in the status
        // followed by text that looks like more fields. The break becomes a space and the quotes
        // are kept, so exactly two records read back.
        ASSERT_TRUE(log.Append({u"\"佐藤\""_s, QString(), u"sato@example.com"_s,
                                SentStatusText(u"550 a,b,c,d\r\nfake,送信済"_s), u"t2"_s}).ok);
    }
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The UTF-8 byte order mark comes first, directly followed by the first header field.
    EXPECT_TRUE(bytes.startsWith(QByteArray(QByteArray("\xEF\xBB\xBF") + u"カフェ,"_s.toUtf8())));
    EXPECT_TRUE(bytes.contains("\r\n"));

    const Result<SentMailLog> log = ReadSentMailLog(path);
    ASSERT_TRUE(log.ok);
    ASSERT_TRUE(log->header.has_value());
    EXPECT_EQ(log->header->subject, u"件名,コンマ"_s);
    ASSERT_EQ(log->records.size(), 2);
    EXPECT_EQ(log->records[0].status, u"送信済"_s);
    EXPECT_EQ(log->records[1].name, u"\"佐藤\""_s);
    // The commas in a,b,c,d use up the three replacements, so the one after fake stays and quoting
    // has to keep it inside the field.
    EXPECT_EQ(log->records[1].status, u"送信エラー550 a b c d fake,送信済"_s);
    EXPECT_EQ(log->records[1].dateTime, u"t2"_s);
}

// Every character of a name survives the log; a log an earlier version
// wrote in CP932 still reads.
TEST(SentMailLogTest, EveryCharacterSurvivesAndAnOldCp932LogStillReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"SendMail.csv"_s);
    {
        SentMailLogWriter log;
        // 😀 and 𠮷 are not in CP932 and take two UTF-16 units each, so a lost or halved character
        // would show.
        ASSERT_TRUE(log.Open(path, {u"カフェ😀"_s, u"cafe@example.com"_s, u"smtp.example.com"_s, u"𠮷のお知らせ"_s,
                                    u"2024/03/25 9:00:00"_s}).ok);
        ASSERT_TRUE(log.Append({u"𠮷田　花子"_s, u"髙橋"_s, u"yoshida@example.com"_s, SentStatusText({}), u"t1"_s}).ok);
    }
    Result<SentMailLog> log = ReadSentMailLog(path);
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(log->header->fromName, u"カフェ😀"_s);
    EXPECT_EQ(log->header->subject, u"𠮷のお知らせ"_s);
    ASSERT_EQ(log->records.size(), 1);
    EXPECT_EQ(log->records[0].name, u"𠮷田　花子"_s);
    EXPECT_EQ(log->records[0].secondName, u"髙橋"_s);

    QFile old(dir.filePath(u"old.csv"_s));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // カフェ,a@b,s,件名,t / 山田,,y@b,送信済,t in CP932, as earlier versions wrote it.
    old.write("\x83\x4a\x83\x74\x83\x46,a@b,s,\x8c\x8f\x96\xbc,t\r\n\x8e\x52\x93\x63,,y@b,"
              "\x91\x97\x90\x4d\x8d\xcf,t\r\n");
    // Closing flushes the buffered bytes to disk before ReadSentMailLog opens the file by name.
    old.close();
    log = ReadSentMailLog(old.fileName());
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(log->header->fromName, u"カフェ"_s);
    EXPECT_EQ(log->header->subject, u"件名"_s);
    ASSERT_EQ(log->records.size(), 1);
    EXPECT_EQ(log->records[0].name, u"山田"_s);
    EXPECT_EQ(log->records[0].status, u"送信済"_s);
}

// ---- Transport against local servers ----------------------------------------

MailServer LocalServer(int port, bool login)
{
    MailServer s;
    s.host = u"127.0.0.1"_s;
    s.port = port;
    s.login = login;
    // User and password must match the cafe:secret of the servers' --auth option, or the tests
    // that expect a login to work would fail.
    s.user = u"cafe"_s;
    s.password = u"secret"_s;
    s.timeoutSeconds = 10;
    // The same certificate that kTlsAuth gives the server, so verification succeeds without the
    // system's certificate store.
    s.caFile = test::CertFile();
    return s;
}

MailMessage JapaneseMessage()
{
    MailMessage m;
    m.fromName = u"カフェ　店長"_s;
    m.fromAddress = u"cafe@example.com"_s;
    m.toAddress = u"yamada@example.com"_s;
    // Too long for one encoded header line, so the test also covers folding the subject and
    // joining it again.
    m.subject = u"【2024/03/25 日現在のシフト状況】とても長い件名がここに続いて折り返しが必要になるほどの長さになります"_s;
    // ～ and － map differently in different Japanese character tables, so a detour through one of
    // them could change the body.
    m.body = u"山田　太郎　様\r\n04/01  09:00 - 17:00\r\n～－\r\n"_s;
    return m;
}

// --starttls matters as much as --auth: with login on, sending fails if the server does not offer
// it.
const QStringList kTlsAuth{u"--cert"_s, test::CertFile(), u"--key"_s, test::KeyFile(), u"--starttls"_s,
                           u"--auth"_s, u"cafe:secret"_s};

TEST(MailTransportTest, SendsOverStartTlsWithLoginAndAttachmentsIntact)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"シフト表.pdf"_s);
    QByteArray binary;
    // 7 and 256 have no common factor, so 256 bytes in a row hold every byte value once, including
    // NUL, CR and LF. The 3000 bytes also span many encoded lines.
    for (int i = 0; i < 3000; ++i)
        binary.append(char(i * 7));
    {
        // The file closes at the end of this block, so its whole content is on disk before it is
        // attached.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(binary);
    }
    MailMessage m = JapaneseMessage();
    m.attachments = {pdf};
    const SendOutcome outcome = SendMailMessage(LocalServer(server.port(), true), m);
    ASSERT_TRUE(outcome.Sent()) << outcome.text.toStdString();

    const QList<QByteArray> received = server.Messages();
    ASSERT_EQ(received.size(), 1);
    // Recipients counts messages from 1, while the received list counts from 0.
    EXPECT_EQ(server.Recipients(1), QStringList{u"yamada@example.com"_s});
    const test::ReceivedMail mail = test::ReadReceived(received.first());
    EXPECT_EQ(mail.subject, m.subject);
    EXPECT_EQ(mail.from, u"カフェ　店長 <cafe@example.com>"_s);
    EXPECT_EQ(mail.body, m.body);
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments[0].content, binary);
    // %E3%82%B7 is the UTF-8 form of シ, the first letter of the file name; filename*= is the
    // header form that can carry non-ASCII names.
    EXPECT_TRUE(mail.attachments[0].headers.contains("filename*=UTF-8''%E3%82%B7"));
}

TEST(MailTransportTest, RefusedLoginIsTheLoginClass)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    MailServer s = LocalServer(server.port(), true);
    s.password = u"wrong"_s;
    const SendOutcome outcome = SendMailMessage(s, JapaneseMessage());
    EXPECT_EQ(outcome.failure, SendFailure::LoginRefused) << outcome.text.toStdString();
    // The same login would fail for the next message too, so this class of failure ends a mailing.
    EXPECT_TRUE(outcome.StopsRun());
    EXPECT_FALSE(outcome.text.contains(u"wrong"_s));
    EXPECT_TRUE(server.Messages().isEmpty());
}

TEST(MailTransportTest, PasswordIsNeverSentWithoutTls)
{
    LocalMailServer server;
    // The server offers a login but no STARTTLS. The sender has to give up before the password
    // leaves, which counts as a connection failure, not as a refused login.
    ASSERT_TRUE(server.Start(u"smtp"_s, {u"--auth"_s, u"cafe:secret"_s}));
    const SendOutcome outcome = SendMailMessage(LocalServer(server.port(), true), JapaneseMessage());
    EXPECT_EQ(outcome.failure, SendFailure::CannotConnect) << outcome.text.toStdString();
    EXPECT_TRUE(outcome.text.contains(u"STARTTLS"_s));
    EXPECT_TRUE(server.Messages().isEmpty());
}

TEST(MailTransportTest, UntrustedCertificateIsRefused)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    MailServer s = LocalServer(server.port(), true);
    // Replaces the test certificate with the system's list of authorities, which does not include
    // it. The failure counts as a connection failure because the TLS handshake comes before the
    // login.
    s.caFile = u"/etc/ssl/certs/ca-certificates.crt"_s;
    const SendOutcome outcome = SendMailMessage(s, JapaneseMessage());
    EXPECT_EQ(outcome.failure, SendFailure::CannotConnect) << outcome.text.toStdString();
}

TEST(MailTransportTest, DroppedConnectionAndClosedPortAreTheConnectionClass)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"drop"_s));
    // Login is off here, so neither failure below can stem from a refused password or from absent
    // STARTTLS.
    SendOutcome outcome = SendMailMessage(LocalServer(server.port(), false), JapaneseMessage());
    EXPECT_EQ(outcome.failure, SendFailure::CannotConnect) << outcome.text.toStdString();

    // Nothing is expected to listen on port 1, so here the connect itself fails, while above the
    // server accepted and then hung up.
    outcome = SendMailMessage(LocalServer(1, false), JapaneseMessage());
    EXPECT_EQ(outcome.failure, SendFailure::CannotConnect) << outcome.text.toStdString();
}

TEST(MailTransportTest, RefusedRecipientFailsThatMessageOnly)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s));
    MailMessage m = JapaneseMessage();
    // The test server refuses this address. Another recipient may still be accepted, so the
    // outcome does not stop a run.
    m.toAddress = u"refuse@example.com"_s;
    const SendOutcome outcome = SendMailMessage(LocalServer(server.port(), false), m);
    EXPECT_EQ(outcome.failure, SendFailure::MessageRefused) << outcome.text.toStdString();
    EXPECT_FALSE(outcome.StopsRun());
}

TEST(MailRunTest, FiftyRecipientsAreSentAndTheLogReadsBack)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s, kTlsAuth));
    // The setup is given no certificate path, so the run gets it through the environment. The
    // variable is unset straight after the run, ahead of the assertions, so that an early return
    // cannot leave it for later tests.
    qputenv("DIVEZ_CA_FILE", test::CertFile().toLocal8Bit());
    QTemporaryDir dir;
    MailRunSetup setup = test::LocalMailRun(server.port(), dir.filePath(u"SendMail.csv"_s));
    setup.account.fromName = u"カフェ"_s;
    setup.account.smtpAuth = 1;
    setup.account.user = u"cafe"_s;
    setup.account.password = u"secret"_s;
    setup.logSubject = u"お知らせ"_s;
    QList<OutgoingMail> mails;
    for (int i = 1; i <= 50; ++i)
        mails.append({i, QStringLiteral("従業員%1").arg(i), {}, QStringLiteral("staff%1@example.com").arg(i),
                      u"お知らせ"_s, QStringLiteral("本文 %1\r\n").arg(i)});
    // Index 9 is the tenth mail, since i starts at 1. The server refuses it, which leaves 49 of 50
    // sent.
    mails[9].address = u"refuse10@example.com"_s;
    int calls = 0;
    // Returning true lets the run go on. The callback is called once more than there are mails,
    // hence the 51 below.
    const MailRunReport report = RunMailing(setup, mails, [&](int, int) { ++calls; return true; });
    qunsetenv("DIVEZ_CA_FILE");
    EXPECT_EQ(report.end, MailRunEnd::Completed) << report.message.toStdString();
    EXPECT_EQ(report.sent, 49);
    // A refused mail counts as handled, though not as sent.
    EXPECT_EQ(report.handledIndexes.size(), 50);
    EXPECT_EQ(calls, 51);
    EXPECT_EQ(server.Messages().size(), 49);

    const Result<SentMailLog> log = ReadSentMailLog(setup.logPath);
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(log->header->fromName, u"カフェ"_s);
    EXPECT_EQ(log->header->server, u"127.0.0.1"_s);
    ASSERT_EQ(log->records.size(), 50);
    EXPECT_EQ(log->records[0].status, u"送信済"_s);
    // The refused mail keeps its place in the log with its error text, so the records stay in step
    // with the mails.
    EXPECT_TRUE(log->records[9].status.startsWith(u"送信エラー"_s));
    EXPECT_EQ(log->records[49].address, u"staff50@example.com"_s);
}

TEST(MailRunTest, StopAtTheThirdLeavesHeaderAndTwoRecords)
{
    LocalMailServer server;
    ASSERT_TRUE(server.Start(u"smtp"_s));
    QTemporaryDir dir;
    const MailRunSetup setup = test::LocalMailRun(server.port(), dir.filePath(u"SendMail.csv"_s));
    QList<OutgoingMail> mails;
    for (int i = 1; i <= 5; ++i)
        mails.append({i, QString::number(i), {}, QStringLiteral("s%1@example.com").arg(i), u"s"_s, u"b"_s});
    // The index counts from 0: the callback agrees at 0 and 1 and refuses at 2, before the third
    // mail goes out.
    const MailRunReport report = RunMailing(setup, mails, [](int index, int) { return index < 2; });
    EXPECT_EQ(report.end, MailRunEnd::Cancelled);
    EXPECT_EQ(report.sentIndexes, (QList<int>{0, 1}));
    const Result<SentMailLog> log = ReadSentMailLog(setup.logPath);
    ASSERT_TRUE(log.ok);
    // Cancelling keeps what was already logged; the mail at which the run stopped gets no record.
    EXPECT_EQ(log->records.size(), 2);
}

TEST(MailRunTest, RefusedPopLoginLeavesThePreviousLog)
{
    LocalMailServer pop;
    ASSERT_TRUE(pop.Start(u"pop3"_s, {u"--cert"_s, test::CertFile(), u"--key"_s, test::KeyFile(), u"--auth"_s,
                                       u"cafe:secret"_s}));
    QTemporaryDir dir;
    MailRunSetup setup;
    setup.account.server = u"127.0.0.1"_s;
    // This test starts no SMTP server. Port 1 would give a connection failure, so PopRefused shows
    // that the run ended before it came to SMTP.
    setup.account.port = u"1"_s;
    setup.account.from = u"cafe@example.com"_s;
    setup.account.popBeforeSmtp = 1;
    setup.logPath = dir.filePath(u"SendMail.csv"_s);
    {
        QFile old(setup.logPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous\r\n");
    }
    MailServer popServer = LocalServer(pop.port(), true);
    popServer.password = u"wrong"_s;
    setup.popServer = popServer;
    const MailRunReport report = RunMailing(setup, {{1, u"a"_s, {}, u"a@example.com"_s, u"s"_s, u"b"_s}});
    EXPECT_EQ(report.end, MailRunEnd::PopRefused);
    EXPECT_TRUE(report.message.startsWith(u"POP Before SMTP 認証エラー "_s));
    QFile old(setup.logPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old content must survive, so the log may be opened for writing only after the POP login
    // has succeeded.
    EXPECT_EQ(old.readAll(), QByteArray("previous\r\n"));
}

TEST(PopTest, StatLogsInOverStlsAndListGivesSenders)
{
    QTemporaryDir spool;
    {
        // Written and closed in this block, so the mail is complete in the spool folder when the
        // server starts on it.
        QFile f(spool.filePath(u"1.eml"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("From: =?UTF-8?B?5bGx55Sw?= <Yamada@Example.com>\r\nDate: Mon, 25 Mar 2024 09:00:00 +0900\r\n"
                "Subject: x\r\n\r\nbody\r\n");
    }
    LocalMailServer pop;
    ASSERT_TRUE(pop.Start(u"pop3"_s, {u"--cert"_s, test::CertFile(), u"--key"_s, test::KeyFile(), u"--auth"_s,
                                       u"cafe:secret"_s}, spool.path()));
    const MailServer s = LocalServer(pop.port(), true);
    const Result<> stat = PopLogin(s);
    EXPECT_TRUE(stat.ok) << stat.error.toStdString();
    const Result<QStringList> list = PopListSenders(s);
    ASSERT_TRUE(list.ok) << list.error.toStdString();
    ASSERT_EQ(list->size(), 1);
    // An entry is the decoded From header, a tab and the Date header. The encoded name has become
    // 山田, while the address keeps its capitals.
    EXPECT_EQ(list->first(), u"From: 山田 <Yamada@Example.com>\tMon, 25 Mar 2024 09:00:00 +0900"_s);
    // mid(6) drops From: and the space after it, and section keeps what stands before the tab;
    // AddressFromSenderText then takes the part in angle brackets and lowers it.
    EXPECT_EQ(AddressFromSenderText(list->first().mid(6).section(u'\t', 0, 0)), u"yamada@example.com"_s);

    // A copy with one change: the login with s succeeded above, so the failure here comes from the
    // password.
    MailServer wrong = s;
    wrong.password = u"wrong"_s;
    EXPECT_FALSE(PopLogin(wrong).ok);
}

}  // namespace
}  // namespace divez
