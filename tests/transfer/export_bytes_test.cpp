// The export files must not change by a byte when the way they are written
// changes. The digests below were taken from the files as the writers made
// them while every file was still built whole in memory; the texts spell
// out what the digests hold, so a difference reads as a difference.
#include "support/fixture.h"
#include "core/transfer/calendar_csv.h"
#include "core/transfer/export_files.h"
#include "core/transfer/export_store.h"
#include "core/transfer/export_stream.h"
#include "core/transfer/table_file.h"
#include "core/transfer/workbook.h"
#include "data/server_copy_read.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The result is lower-case hex, so it compares as text with the digest literals in
// ExpectedFiles().
QString Digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Rows of every kind a writer must treat with care: formulas, quotes,
// commas, breaks, Null, a date that is none, hours with many digits, a
// whole number stored as REAL, characters the Windows code page lacks, the
// after-midnight mark, a weekday template.
class ExportBytes : public ::testing::Test {
protected:
    // With no kind given, w_ is set up as TempWorkplace chooses by default, so the tests that use
    // this fixture directly may meet a file or a server; StreamedFilesAreTheRecordsBytes asks
    // onServer() for that reason.
    ExportBytes() = default;
    // Pins the kind of workplace for a derived fixture whose expected bytes depend on how the
    // store keeps its values.
    explicit ExportBytes(test::WorkplaceKind kind) : w_(false, {}, kind) {}

    // Empties the three tables before filling them, so the rows below are the only ones the
    // exports can meet. The tests rely on particular IDs: 12 and 13 lie in the first week of
    // January 2000, before the 2000-01-08 the dated reads start from, and 36 is the row the
    // failing reads stop at. A row added or changed here also changes the pinned digests and the
    // spelled-out CSV text.
    void SetUp() override
    {
        // A raw string keeps backslash escapes as they are typed, so the line breaks inside values
        // are written as {CR} and {LF} and replaced before the SQL runs. The tabs in 特記事項 of
        // employee 1 and in the name of shift 32 are typed as real tabs; an editor that turns them
        // into spaces would change what the writers are given.
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表; DELETE FROM 出勤簿;
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 給料, TEL, 携帯, メールアドレス, 特記事項, 退職, 送信区分, 愛称)
  VALUES (0, '', '', 0, '', '', '', '', 0, 0, '');
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 給料, TEL, 携帯, メールアドレス, 特記事項, 退職, 送信区分, 愛称)
  VALUES (1, '山田　太郎', ' ヤマダ ', 200000, ' 03-1111 ', '　090　', NULL, '行1{CR}{LF}行2	タブ', 0, -1, 'たろう');
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 給料, TEL, 携帯, メールアドレス, 特記事項, 退職, 送信区分, 愛称)
  VALUES (2, '佐藤 花子', 'サトウ', 0, '', '', 'h@example.jp', '', -1, 0, '');
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 給料, TEL, 携帯, メールアドレス, 特記事項, 退職, 送信区分, 愛称)
  VALUES (3, '森 鷗外', 'モリ', 1500.5, '', '', '', '=1+1', 0, 0, '𠮷田, "A"');
INSERT INTO シフト表 VALUES (10, '2024-03-30', 1, 1, '山田　太郎', '09:00', '17:30', 60, 7.5, 0, 0, 0, 0, 500);
INSERT INTO シフト表 VALUES (11, '2024-03-31', 2, 0, NULL, 'e01:30', '06:00', 0, 4.5, 0, 0, 0.25, 0, 0);
INSERT INTO シフト表 VALUES (12, '2000-01-01', 1, 1, '山田　太郎', '10:00', '15:00', 0, 5, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (13, '2000-01-03', 2, 3, '森 鷗外', '11:00', '14:00', 0, 3, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (30, '2024-03-05', 1, 1, '=HYPERLINK("x")', '-1', '+2', -60, -1.5, 1e-7, 0, 0, -3, 0);
INSERT INTO シフト表 VALUES (31, '2024-03-06 00:00:00', NULL, NULL, 'a,b', '@x', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO シフト表 VALUES (32, '2024-03-07', 2, 2, '改	行{LF}x', 'e01:30', '00:00', 0, 24, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (33, '2024-03-08', 1, 1, '-', '1e5', '- 1', 0, 0.1, 0, 0, 0, 0, 12.0);
INSERT INTO シフト表 VALUES (34, '2024-03-2x', 1, 1, '', '', '', 0, 0, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (35, '2024-03-09', 1, 3, '森 鷗外 𠮷', '08:00', '12:00', 0, 3.3333333333333335, 0.1, 0.2, 0.3, 1200.5, 123456789);
INSERT INTO シフト表 VALUES (36, '2024-03-10', 1, 3, '"引用"', 'e23:59', '24:00', 15, 0, 0, 0, 0, 0, 0);
INSERT INTO 出勤簿 VALUES (20, '2024-03-31', 1, '山田　太郎', '09:00', '', 0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO 出勤簿 VALUES (21, '2024-03-09', 3, '森 鷗外', '08:00', '12:00', 0, 3.5, 0, 0, 0, 0, 0, 0);
)"_s.replace(u"{CR}"_s, u"\r"_s).replace(u"{LF}"_s, u"\n"_s));
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    test::TempWorkplace w_;
    // Holds every file a test writes and goes away with the fixture. Two tests compare its
    // complete listing, so a test must not leave helper files here without naming them in that
    // check.
    QTemporaryDir dir_;
};

// The text of the shift CSV the digest below holds (CP932, CR LF).
// The heading's first field is quoted: Excel takes a file that begins with
// "ID" for a SYLK file.
const QString kShiftCsvText =
    u"\"ID\",日付,担当ID,氏名ID,氏名,出勤時刻,退勤時刻,休憩時間,勤務時間,残業時間,早朝時間,深夜時間,特別手当,通勤\r\n"
    "30,2024/03/05,1,1,\"'=HYPERLINK(\"\"x\"\")\",-1,+2,-60,-1.5,0.0000001,0,0,-3,0\r\n"
    "31,2024/03/06,,,\"a,b\",'@x,,,,,,,,\r\n"
    "32,2024/03/07,2,2,改 行 x,e01:30,00:00,0,24,0,0,0,0,0\r\n"
    "33,2024/03/08,1,1,'-,1e5,'- 1,0,0.1,0,0,0,0,12\r\n"
    "35,2024/03/09,1,3,森 ?外 ?,08:00,12:00,0,3.33333333333333,0.1,0.2,0.3,1200.5,123456789\r\n"
    "36,2024/03/10,1,3,\"\"\"引用\"\"\",e23:59,24:00,15,0,0,0,0,0,0\r\n"
    "34,2024-03-2x,1,1,,,,0,0,0,0,0,0,0\r\n"
    "10,2024/03/30,1,1,山田　太郎,09:00,17:30,60,7.5,0,0,0,0,500\r\n"
    "11,2024/03/31,2,0,,e01:30,06:00,0,4.5,0,0,0.25,0,0\r\n"_s;

// One pinned file: the label shown when it differs, the SHA-256 its bytes must have, and the
// function that makes the bytes. An entry that builds the file in memory ignores the folder; one
// that streams writes a file into it and reads that back. Both give plain bytes, so one loop can
// check both ways against the same digest.
struct Expected {
    const char* name;
    const char* digest;
    std::function<QByteArray(const QSqlDatabase&, const QString& folder)> write;
};

// Turns the bytes back into text, so that a difference can be read as characters and fields can be
// counted. Characters the writer had already replaced by "?" stay "?", which is why the expected
// texts hold question marks.
QString ReadCp932(const QByteArray& bytes)
{
    QStringDecoder d("windows-31j");
    return d.decode(bytes);
}

// Formats that have both an in-memory and a streaming writer stand here twice with one digest, so
// the two ways cannot drift apart without one of them failing. The off-duty lists are made in
// memory only. When a format is changed on purpose, both entries of its pair need the new digest.
QList<Expected> ExpectedFiles()
{
    // The range starts on 2000-01-08, so shifts 12 (2000-01-01) and 13 (2000-01-03) stay out of
    // the dated rows and reach the text file only through the weekday read.
    const QDate from(2000, 1, 8), to(2030, 12, 31);
    // The lambdas that need the dates capture them by value: they run after this function has
    // returned, when a reference to from or to would point at nothing.
    return {
        {"ShiftCsv", "b39a741d3c210b6732ad496add734c68f418995f52f3d70491aa66da619c5c24",
         [=](const QSqlDatabase& db, const QString&) { return ShiftCsvBytes(*QueryShiftRows(db, from, to, 0, 0)); }},
        {"ShiftText", "751ad91ece5a74a6dcd3617d8e292d0e6f3d97954ecffa8a4ec78073e6822d95",
         [=](const QSqlDatabase& db, const QString&) {
             // The weekday rows follow the dated ones. The streaming entry lists its two queries
             // in the same order, since the order of the reads is the order of the lines.
             return TableTextBytes(TableLayout::Shifts, *QueryShiftRows(db, from, to, 0, 0) + *QueryWeekdayRows(db, 0, 0));
         }},
        {"LedgerText", "30990beb9624578ee5fad105996a73c2ea3b37f156170e656cd42f770b6d8f5d",
         [](const QSqlDatabase& db, const QString&) { return TableTextBytes(TableLayout::Ledger, *QueryLedgerRows(db, false, 0)); }},
        {"AttendanceText", "7cb6242289438c545567b68e3af1bcea7984f005d363f443d2f5fa09a90df092",
         [](const QSqlDatabase& db, const QString&) {
             return TableTextBytes(TableLayout::Attendance,
                                   *QueryAttendanceRows(db, QDate(2024, 1, 1), QDate(2024, 12, 31), 0));
         }},
        {"ShiftHtml", "29650c17b0db01f947c7c07e11b4216f523feb523c82b930a6d41becc55266d3",
         [=](const QSqlDatabase& db, const QString&) {
             return ShiftHtmlBytes(*QueryShiftRows(db, from, to, 0, 0), u"シフト勤務予定表のエクスポート"_s);
         }},
        // The same files written straight from their reads.
        {"ShiftCsv", "b39a741d3c210b6732ad496add734c68f418995f52f3d70491aa66da619c5c24",
         [=](const QSqlDatabase& db, const QString& folder) {
             // Each streaming entry uses a file name of its own, as all of them write into one
             // folder within a single test.
             const QString path = folder + u"/s.csv"_s;
             // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda
             // that must return bytes does not allow. After a failed write the digest comparison
             // still runs on whatever the file holds.
             EXPECT_TRUE(StreamShiftCsvFile(db, path, ShiftRowsQuery(from, to, 0, 0)).ok);
             return test::FileBytes(path);
         }},
        {"ShiftText", "751ad91ece5a74a6dcd3617d8e292d0e6f3d97954ecffa8a4ec78073e6822d95",
         [=](const QSqlDatabase& db, const QString& folder) {
             const QString path = folder + u"/s.txt"_s;
             // Two reads go into one file here, dated shifts first and weekday rows second, to
             // give the bytes of the joined lists above.
             EXPECT_TRUE(StreamTableTextFile(db, path, TableLayout::Shifts,
                                             {ShiftRowsQuery(from, to, 0, 0), WeekdayRowsQuery(0, 0)})
                             .ok);
             return test::FileBytes(path);
         }},
        {"LedgerText", "30990beb9624578ee5fad105996a73c2ea3b37f156170e656cd42f770b6d8f5d",
         [](const QSqlDatabase& db, const QString& folder) {
             const QString path = folder + u"/l.txt"_s;
             EXPECT_TRUE(StreamTableTextFile(db, path, TableLayout::Ledger, {LedgerRowsQuery(false, 0)}).ok);
             return test::FileBytes(path);
         }},
        {"AttendanceText", "7cb6242289438c545567b68e3af1bcea7984f005d363f443d2f5fa09a90df092",
         [](const QSqlDatabase& db, const QString& folder) {
             const QString path = folder + u"/a.txt"_s;
             EXPECT_TRUE(StreamTableTextFile(db, path, TableLayout::Attendance,
                                             {AttendanceRowsQuery(QDate(2024, 1, 1), QDate(2024, 12, 31), 0)})
                             .ok);
             return test::FileBytes(path);
         }},
        {"ShiftHtml", "29650c17b0db01f947c7c07e11b4216f523feb523c82b930a6d41becc55266d3",
         [=](const QSqlDatabase& db, const QString& folder) {
             const QString path = folder + u"/s.html"_s;
             EXPECT_TRUE(StreamShiftHtmlFile(db, path, ShiftRowsQuery(from, to, 0, 0),
                                             u"シフト勤務予定表のエクスポート"_s)
                             .ok);
             return test::FileBytes(path);
         }},
        {"GoogleCsv", "bc1f233efba75524dcaedc06ad1d635f54868d8a4c6f9b2ac91f8535334a0bf1",
         [](const QSqlDatabase& db, const QString& folder) {
             const QString path = folder + u"/g.csv"_s;
             // The query, the target and both flags have to match the in-memory GoogleCsv entry
             // further down, because the two share one digest.
             EXPECT_TRUE(StreamCalendarCsvFile(db, path, CalendarShiftsQuery(QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0),
                                               CalendarTarget::Google, true, true)
                             .ok);
             return test::FileBytes(path);
         }},
        {"OutlookCsv", "64bdfba3391d9a3d115cb35272dd60c7835234e1f8abf7bd04025d0f02e42487",
         [](const QSqlDatabase& db, const QString& folder) {
             const QString path = folder + u"/o.csv"_s;
             EXPECT_TRUE(StreamCalendarCsvFile(db, path, CalendarShiftsQuery(QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0),
                                               CalendarTarget::Outlook, false, false)
                             .ok);
             return test::FileBytes(path);
         }},
        {"GoogleCsv", "bc1f233efba75524dcaedc06ad1d635f54868d8a4c6f9b2ac91f8535334a0bf1",
         [](const QSqlDatabase& db, const QString&) {
             // The whole-list twin of the streamed Google file; the read covers March 2024 in
             // both.
             return CalendarCsvBytes(*QueryCalendarShifts(db, QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0),
                                     CalendarTarget::Google, true, true);
         }},
        {"OutlookCsv", "64bdfba3391d9a3d115cb35272dd60c7835234e1f8abf7bd04025d0f02e42487",
         [](const QSqlDatabase& db, const QString&) {
             return CalendarCsvBytes(*QueryCalendarShifts(db, QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0),
                                     CalendarTarget::Outlook, false, false);
         }},
        {"OffDutyCsv", "c16b3a9b32680c0519d463a992d9b9b8db4aed742cbe67008b2a0faa4c96105e",
         [](const QSqlDatabase& db, const QString&) {
             // The read takes the persons from a second read, nested in its arguments. The range
             // of 29 to 31 March includes the shifts of 30 and 31 March and the attendance row of
             // 31 March.
             return OffDutyCsvBytes(*QueryOffDutyEntries(db, QDate(2024, 3, 29), QDate(2024, 3, 31),
                                                         *QueryOffDutyPersons(db, 0), true),
                                    true);
         }},
        {"OffDutyTab", "88b37cd06ea8c23efe5a2e1b54d1500d886483e7bad1535b59cbeabb4d031e6e",
         [](const QSqlDatabase& db, const QString&) {
             return OffDutyListBytes(*QueryOffDutyEntries(db, QDate(2024, 3, 29), QDate(2024, 3, 31),
                                                          *QueryOffDutyPersons(db, 0), true),
                                     true);
         }},
        {"OffDutyComma", "6e8d35b51c37ed618f91d0e353f1cf0252b5f8b9ef45c7aaab8ded8dc01c6a96",
         [](const QSqlDatabase& db, const QString&) {
             // Same entries as in OffDutyTab; only the last argument differs, and with it the
             // digest.
             return OffDutyListBytes(*QueryOffDutyEntries(db, QDate(2024, 3, 29), QDate(2024, 3, 31),
                                                          *QueryOffDutyPersons(db, 0), true),
                                     false);
         }},
    };
}

// The pinned bytes hold a fraction kept in a whole-number column (1200.5 as
// 特別手当), which only a file keeps as it was typed: a server column
// rounds it. So these rows are written from a file on every run.
class ExportBytesOfAFile : public ExportBytes {
protected:
    // GoogleTest builds a fixture through its default constructor, so the file kind is fixed here
    // instead of being passed in by the test.
    ExportBytesOfAFile() : ExportBytes(test::WorkplaceKind::File) {}
};

// Makes each pinned file from the same rows and compares its digest. EXPECT lets the loop go on,
// so one run reports every format that changed and not just the first.
TEST_F(ExportBytesOfAFile, FilesStayByteForByte)
{
    for (const Expected& e : ExpectedFiles()) {
        SCOPED_TRACE(e.name);
        const QByteArray bytes = e.write(w_.db(), dir_.path());
        EXPECT_EQ(Digest(bytes), QString::fromLatin1(e.digest));
        // The view compares characters; comparing two char pointers with == would compare
        // addresses. Both ShiftCsv entries, in memory and streamed, pass through this check.
        if (QByteArrayView(e.name) == "ShiftCsv") {
            // Worked rows: the name =HYPERLINK("x") gets an apostrophe in front and its quotes
            // doubled, while the times -1 and +2 stay bare and "- 1" gets the apostrophe. 1e-7
            // becomes 0.0000001, 3.3333333333333335 is cut to fifteen digits, and 12.0 becomes 12.
            // The tab and the line feed in 改/行/x become spaces. The date 2024-03-2x is written as
            // stored and stands between 03/10 and 03/30, where its text sorts.
            EXPECT_EQ(ReadCp932(bytes), kShiftCsvText);
        }
    }
}

// The rows above, whatever holds them: each file written straight from its
// read is, byte for byte, the file made from the driver's records of the
// same read. On a server the long reads go in the server's copy form, so
// this holds its values (quotes, breaks, Null, characters outside the code
// page, reals to the last digit) to the driver's.
TEST_F(ExportBytes, StreamedFilesAreTheRecordsBytes)
{
    // The same span as in the pinned files: it starts after the first week of 2000, so the weekday
    // rows have to come from their own read.
    const QDate from(2000, 1, 8), to(2030, 12, 31);
    const ExportQuery shifts = ShiftRowsQuery(from, to, 0, 0);
    // Makes sure that on a server this read really starts in the copy form. Without the check a
    // quiet change to another way of reading would leave the comparisons below passing while the
    // copy form went untested. The block ends the reader's life before the next reads use the same
    // connection.
    if (w_.onServer()) {
        ServerCopyRead copy(w_.db());
        EXPECT_EQ(copy.Start(shifts.sql, shifts.values), ServerCopyRead::Started::Reading);
    }
    // These lists are the reference side: they are read as records, turned into bytes in memory,
    // and compared with the file streamed from the matching query.
    const auto shiftRows = QueryShiftRows(w_.db(), from, to, 0, 0);
    const auto weekday = QueryWeekdayRows(w_.db(), 0, 0);
    const auto ledger = QueryLedgerRows(w_.db(), false, 0);
    const auto attendance = QueryAttendanceRows(w_.db(), QDate(2024, 1, 1), QDate(2024, 12, 31), 0);
    const auto calendar = QueryCalendarShifts(w_.db(), QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0);
    // Checked together before the first dereference below; the results may only be opened when the
    // reads succeeded.
    ASSERT_TRUE(shiftRows && weekday && ledger && attendance && calendar);
    // Keeps the comparison from passing on two files that hold nothing but headings. The fixture
    // has nine dated shifts in this range when it is kept in a file.
    ASSERT_GT(shiftRows->size(), 5);

    const QString csv = Path(u"s.csv"_s);
    // The write is asserted, because comparing the bytes of a file that was not written would only
    // hide the cause.
    ASSERT_TRUE(StreamShiftCsvFile(w_.db(), csv, shifts).ok);
    EXPECT_EQ(test::FileBytes(csv), ShiftCsvBytes(*shiftRows));
    const QString text = Path(u"s.txt"_s);
    ASSERT_TRUE(StreamTableTextFile(w_.db(), text, TableLayout::Shifts, {shifts, WeekdayRowsQuery(0, 0)}).ok);
    // The in-memory side joins the lists in the order in which the streaming call names its
    // queries: dated shifts, then weekday rows.
    EXPECT_EQ(test::FileBytes(text), TableTextBytes(TableLayout::Shifts, *shiftRows + *weekday));
    const QString ledgerText = Path(u"l.txt"_s);
    ASSERT_TRUE(StreamTableTextFile(w_.db(), ledgerText, TableLayout::Ledger, {LedgerRowsQuery(false, 0)}).ok);
    EXPECT_EQ(test::FileBytes(ledgerText), TableTextBytes(TableLayout::Ledger, *ledger));
    const QString attendanceText = Path(u"a.txt"_s);
    ASSERT_TRUE(StreamTableTextFile(w_.db(), attendanceText, TableLayout::Attendance,
                                    {AttendanceRowsQuery(QDate(2024, 1, 1), QDate(2024, 12, 31), 0)})
                    .ok);
    EXPECT_EQ(test::FileBytes(attendanceText), TableTextBytes(TableLayout::Attendance, *attendance));
    const QString html = Path(u"s.html"_s);
    ASSERT_TRUE(StreamShiftHtmlFile(w_.db(), html, shifts, u"t"_s).ok);
    // The title is part of the page, so both sides must be given the same one; which one it is
    // does not matter, as no digest is pinned here.
    EXPECT_EQ(test::FileBytes(html), ShiftHtmlBytes(*shiftRows, u"t"_s));
    const QString google = Path(u"g.csv"_s);
    ASSERT_TRUE(StreamCalendarCsvFile(w_.db(), google, CalendarShiftsQuery(QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0),
                                      CalendarTarget::Google, true, true)
                    .ok);
    EXPECT_EQ(test::FileBytes(google), CalendarCsvBytes(*calendar, CalendarTarget::Google, true, true));
}

// Enough rows for the file to go out in several chunks, with names in
// and out of the code page, formulas, quotes and breaks among them: the
// streamed files are the in-memory ones, byte for byte.
TEST_F(ExportBytes, LongExportsAcrossChunksMatchTheWholeFile)
{
    // The rows are made here rather than by a recursive query, so the same
    // statement fills a file and a server.
    QStringList values;
    // Forty rows share a day, so the 8000 rows cover 200 days, from 2023-01-01 to 2023-07-19, all
    // inside the range read below. The remainders used for names, times and numbers differ, which
    // lets the awkward values meet in changing combinations and fall at different places relative
    // to the chunk borders.
    for (int i = 0; i < 8000; ++i) {
        const QString date = QDate(2023, 1, 1).addDays(i / 40).toString(u"yyyy-MM-dd"_s);
        const QString n = QString::number(i);
        QString name;
        // Each branch yields a complete SQL literal with its own quotes, so that NULL can go in
        // bare as a real Null and not as a four-letter name. Five of nine rows get a special name;
        // the rest share up to fifty 社員 names, so the same name also returns in later chunks.
        switch (i % 9) {
        case 0: name = u"'鷗外"_s + n + u"'"_s; break;
        case 1: name = u"'=A"_s + n + u"'"_s; break;
        case 2: name = u"'a\"b,"_s + n + u"'"_s; break;
        case 3: name = u"NULL"_s; break;
        case 4: name = u"'行\n"_s + n + u"'"_s; break;
        default: name = u"'社員"_s + QString::number(i % 50) + u"'"_s; break;
        }
        // Every eleventh row starts after midnight: row 11 gives e05:15, as 11 % 6 is 5. The
        // others run from 06:00 to 17:00, padded to two digits: row 12 gives 06:00, row 13 gives
        // 07:00.
        const QString start = i % 11 == 0 ? u"e0%1:15"_s.arg(i % 6) : u"%1:00"_s.arg(6 + i % 12, 2, 10, QChar(u'0'));
        // Ends lie between 12:30 and 21:30; row 17, for example, ends at 19:30.
        const QString end = u"%1:30"_s.arg(12 + i % 10, 2, 10, QChar(u'0'));
        // The space after the SQL modulo sign matters: "%17" would be read by arg() as a
        // placeholder. All nine values go in through one call, so text that was put in is not
        // searched for placeholders again. Row 20 gives (20 % 17) / 4.0 = 0.75, (20 % 13) / 3.0 =
        // 2.33..., 20 * 1e-9 and 20.5: short, endless and very small fractions for the number
        // writer.
        values << u"('%1', %2, %3, %4, '%5', '%6', %7, (%8 % 17) / 4.0, (%8 % 13) / 3.0, 0, %8 * 1e-9, %9 + 0.5, %8)"_s
                      .arg(date, QString::number(i % 3), QString::number(i % 7), name, start, end,
                           QString::number(i % 90), n, QString::number(i % 500));
    }
    // The ID column is left out of the list, so the table numbers the rows itself and they cannot
    // clash with IDs written out here.
    w_.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, "
           u"深夜時間, 特別手当, 通勤) VALUES "_s +
           values.join(u",\n"_s));
    const QDate from(2000, 1, 8), to(2030, 12, 31);
    const auto rows = QueryShiftRows(w_.db(), from, to, 0, 0);
    const auto weekday = QueryWeekdayRows(w_.db(), 0, 0);
    ASSERT_TRUE(rows && weekday);
    // More than 8000, because the dated rows of the fixture come on top of the 8000 made here.
    ASSERT_GT(rows->size(), 8000);

    const QString csv = Path(u"long.csv"_s);
    ASSERT_TRUE(StreamShiftCsvFile(w_.db(), csv, ShiftRowsQuery(from, to, 0, 0)).ok);
    const QByteArray csvBytes = test::FileBytes(csv);
    // The point of the test depends on this size: a file that fits into one chunk would never show
    // a value cut or repeated at a border. If kChunk grows, the number of rows has to grow with
    // it.
    ASSERT_GT(csvBytes.size(), 2 * AtomicFileWriter::kChunk);
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both long files when they differ.
    EXPECT_TRUE(csvBytes == ShiftCsvBytes(*rows));

    const QString text = Path(u"long.txt"_s);
    ASSERT_TRUE(StreamTableTextFile(w_.db(), text, TableLayout::Shifts,
                                    {ShiftRowsQuery(from, to, 0, 0), WeekdayRowsQuery(0, 0)})
                    .ok);
    // Here a second read begins after thousands of rows of the first, so the passage from one
    // query to the next also falls far into the file.
    EXPECT_TRUE(test::FileBytes(text) == TableTextBytes(TableLayout::Shifts, *rows + *weekday));

    const QString html = Path(u"long.html"_s);
    ASSERT_TRUE(StreamShiftHtmlFile(w_.db(), html, ShiftRowsQuery(from, to, 0, 0), u"t"_s).ok);
    EXPECT_TRUE(test::FileBytes(html) == ShiftHtmlBytes(*rows, u"t"_s));

    const auto calendar = QueryCalendarShifts(w_.db(), from, to, 0, 0);
    ASSERT_TRUE(calendar);
    // A floor on the rows makes sure the comparison is not made over a nearly empty calendar; the
    // size check further down does the same for the chunks.
    ASSERT_GT(calendar->size(), 3000);
    const QString google = Path(u"long-google.csv"_s);
    ASSERT_TRUE(StreamCalendarCsvFile(w_.db(), google, CalendarShiftsQuery(from, to, 0, 0), CalendarTarget::Google,
                                      true, true)
                    .ok);
    const QByteArray googleBytes = test::FileBytes(google);
    ASSERT_GT(googleBytes.size(), AtomicFileWriter::kChunk);
    EXPECT_TRUE(googleBytes == CalendarCsvBytes(*calendar, CalendarTarget::Google, true, true));
}

// The writer keeps the bytes of the names it met: more different names
// than it keeps are each written as stored, and a name changed between two
// exports is written as it is stored now, in every format.
TEST_F(ExportBytes, NamesMetBeforeAreWrittenAsStoredNow)
{
    QStringList values;
    // Of the 5000 rows, every fourth (1250) repeats a name: 417 of them, where i divides by 12,
    // are 山田 and the other 833 are 山田太郎. The remaining 3750 names occur once each. The counts
    // expected below follow from these figures and change with the loop.
    for (int i = 0; i < 5000; ++i) {
        // Most names met once, past what a column keeps; every fourth row
        // one of a few that repeat, some of them prefixes of others.
        const bool repeated = i % 4 == 0;
        // 山田 is the beginning of 山田太郎, so kept bytes that were matched by their start and not by
        // the full name would show up as a wrong field.
        const QString name = !repeated ? u"社員"_s + QString::number(i) : i % 12 == 0 ? u"山田"_s : u"山田太郎"_s;
        // Fifty rows share a day, which gives a hundred days from 2024-01-01 to 2024-04-09, inside
        // the year read below.
        values << u"('%1', 1, %2, '%3', '09:00', '17:00', 0, 7.5, 0, 0, 0, 0, 0)"_s.arg(
                      QDate(2024, 1, 1).addDays(i / 50).toString(u"yyyy-MM-dd"_s), repeated ? u"1"_s : u"2"_s, name);
    }
    w_.Run(u"INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間, 早朝時間, "
           u"深夜時間, 特別手当, 通勤) VALUES "_s +
           values.join(u",\n"_s));
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    // Streams the same range anew on each call, under another file name and in the encoding asked
    // for, so the exports before and after the renaming are separate runs in one process.
    const auto written = [&](const QString& name, TextEncoding encoding) {
        const QString csv = Path(name);
        EXPECT_TRUE(StreamShiftCsvFile(w_.db(), csv, ShiftRowsQuery(from, to, 0, 0), encoding).ok);
        return test::FileBytes(csv);
    };
    const auto rows = QueryShiftRows(w_.db(), from, to, 0, 0);
    ASSERT_TRUE(rows);
    ASSERT_GT(rows->size(), 5000);
    const QByteArray before = written(u"before.csv"_s, TextEncoding::Cp932);
    EXPECT_TRUE(before == ShiftCsvBytes(*rows));
    // The commas on both sides make this a match on a whole field. Row 4999 is not a fourth row,
    // so its name stands exactly once.
    EXPECT_EQ(ReadCp932(before).count(u",社員4999,"_s), 1);

    // Renamed, one to a name with a comma and a character outside the
    // code page, one to a name another row had.
    w_.Run(u"UPDATE シフト表 SET 氏名 = '山田,𠮷' WHERE 氏名 = '山田';"
           u"UPDATE シフト表 SET 氏名 = '社員4999' WHERE 氏名 = '山田太郎';"_s);
    // Read again after the update: the list from before still holds the old names and would be the
    // wrong reference.
    const auto renamed = QueryShiftRows(w_.db(), from, to, 0, 0);
    ASSERT_TRUE(renamed);
    const QByteArray after = written(u"after.csv"_s, TextEncoding::Cp932);
    EXPECT_TRUE(after == ShiftCsvBytes(*renamed));
    const QString text = ReadCp932(after);
    EXPECT_FALSE(text.contains(u",山田,"_s));
    EXPECT_FALSE(text.contains(u"山田太郎"_s));
    // All 417 rows that held 山田. The comma in the new name brings the quotes, and the character
    // outside the code page becomes a single "?".
    EXPECT_EQ(text.count(u",\"山田,?\","_s), 417);
    // The 833 renamed rows and the one that had this name from the start.
    EXPECT_EQ(text.count(u",社員4999,"_s), 834);

    // The same rows in UTF-8 keep the character that CP932 turned into "?", so bytes kept for one
    // encoding must not be used for the other.
    const QString utf8 = QString::fromUtf8(written(u"after-utf8.csv"_s, TextEncoding::Utf8WithBom));
    EXPECT_EQ(utf8.count(u",\"山田,𠮷\","_s), 417);
}

// A failure on the way (a read that cannot run, before or after rows were
// written; a folder that is not there) says so in Japanese, leaves the file
// of that name as it was and no temporary file behind.
struct BrokenCase {
    const char* name;
    // Read in this order into one file; a failure in a later one comes after rows of the earlier
    // ones were already taken.
    QList<ExportQuery> sources;
    // Relative to the test's temporary folder.
    const char* file;
    // Only the beginning of the error is compared, as further detail may follow it.
    const char* message;
};

// ExportBytes is a plain fixture without a parameter, so the parameter interface is added beside
// it.
class BrokenExport : public ExportBytes, public ::testing::WithParamInterface<BrokenCase> {};

// Sets up two files: old.txt, which is never a target, and its copy keep.txt, which three of the
// four cases try to replace. In the fourth the target lies in a folder that does not exist, and
// keep.txt has to stay untouched there as well.
TEST_P(BrokenExport, KeepsTheOldFile)
{
    const BrokenCase& c = GetParam();
    const QString path = Path(QString::fromUtf8(c.file));
    QFile old(Path(u"old.txt"_s));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    ASSERT_TRUE(QFile::copy(old.fileName(), Path(u"keep.txt"_s)));
    const Result<> written = StreamTableTextFile(w_.db(), path, TableLayout::Shifts, c.sources);
    ASSERT_FALSE(written.ok);
    EXPECT_TRUE(written.error.startsWith(QString::fromUtf8(c.message))) << written.error.toStdString();
    EXPECT_EQ(test::FileBytes(Path(u"keep.txt"_s)), QByteArray("older file"));
    // Hidden files are listed too, so a temporary file whose name begins with a dot would be
    // noticed. The list is sorted by name, which fixes the order of the two.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).join(u'|'), u"keep.txt|old.txt"_s);
}

// abs() of the smallest 64-bit integer has no 64-bit result, so the database reports an error at
// the moment it is computed. It is written as -9223372036854775807 - 1 because the positive number
// one larger does not fit. In ReadFailingMidway only the row with ID 36 computes it, and ORDER BY
// ID puts ten fixture rows before that one, so the read breaks after it has delivered rows.
INSTANTIATE_TEST_SUITE_P(
    Failures, BrokenExport,
    ::testing::Values(
        BrokenCase{"ReadThatCannotRun", {ExportQuery{u"SELECT * FROM 無い表"_s, {}}}, "keep.txt",
                   "データを読み込めませんでした。"},
        BrokenCase{"SecondReadAfterRows",
                   {ShiftRowsQuery(QDate(2000, 1, 8), QDate(2030, 12, 31), 0, 0),
                    ExportQuery{u"SELECT * FROM シフト表 WHERE abs(-9223372036854775807 - 1) > 0"_s, {}}},
                   "keep.txt", "データを読み込めませんでした。"},
        BrokenCase{"ReadFailingMidway",
                   {ExportQuery{u"SELECT * FROM シフト表 WHERE CASE WHEN ID = 36 THEN abs(-9223372036854775807 - 1) "
                                "ELSE 1 END ORDER BY ID"_s,
                                {}}},
                   "keep.txt", "データを読み込めませんでした。"},
        BrokenCase{"FolderNotThere", {ShiftRowsQuery(QDate(2000, 1, 8), QDate(2030, 12, 31), 0, 0)},
                   "missing/keep.txt", "ファイルを作成できませんでした。"}),
    [](const auto& info) { return std::string(info.param.name); });

// The workbook taken from the read holds the sheet the list of rows gave
// (the parts of the package compared one by one; only the time of writing
// in its properties differs).
QString WorkbookParts(const QString& path)
{
    // Lists each part of the package with the SHA-256 of its unpacked content, sorted by name.
    // Order, packing and time stamps inside the zip therefore do not count, only what the parts
    // hold.
    QProcess py;
    py.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
             {u"-c"_s, u"import zipfile,sys,hashlib\n"
                       "z=zipfile.ZipFile(sys.argv[1])\n"
                       "for n in sorted(z.namelist()):\n"
                       "  if n!='docProps/core.xml': print(n, hashlib.sha256(z.read(n)).hexdigest())"_s,
              path});
    // A failure gives a text of its own in place of a list. Two unreadable files could then look
    // equal, which is why the test first looks for the sheet's part in the list.
    if (!py.waitForFinished(20000) || py.exitCode() != 0)
        return u"unreadable: "_s + QString::fromUtf8(py.readAllStandardError());
    return QString::fromUtf8(py.readAllStandardOutput());
}

TEST_F(ExportBytes, WorkbookFromTheReadHoldsTheSameSheet)
{
    // Headings and columns are kept apart because the ledger shows other texts in its first row
    // than the names its values are read by; the other two sheets use one list for both.
    struct Sheet {
        const char* name;
        QStringList headings;
        QStringList columns;
        ExportQuery query;
    };
    const QList<Sheet> sheets = {
        {"Shifts", ShiftColumnNames(), ShiftColumnNames(), ShiftRowsQuery(QDate(2000, 1, 8), QDate(2030, 12, 31), 0, 0)},
        {"Ledger", LedgerWorkbookHeadings(), LayoutColumns(TableLayout::Ledger), LedgerRowsQuery(false, 0)},
        {"Attendance", AttendanceWorkbookColumns(), AttendanceWorkbookColumns(),
         AttendanceRowsQuery(QDate(2024, 1, 1), QDate(2024, 12, 31), 0)},
    };
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        // Runs the very query the streaming call is given, so the two workbooks can only differ
        // through the way they are written.
        const auto rows = QueryRecords(w_.db(), sheet.query.sql, sheet.query.values);
        ASSERT_TRUE(rows);
        // The names are used again for each sheet, so from the second pass on both writers also
        // replace an existing workbook.
        const QString listed = Path(u"listed.xlsx"_s), streamed = Path(u"streamed.xlsx"_s);
        ASSERT_TRUE(WriteWorkbook(listed, sheet.headings, WorkbookRows(*rows, sheet.columns)).ok);
        ASSERT_TRUE(StreamWorkbookFile(w_.db(), streamed, sheet.headings, sheet.columns, sheet.query).ok);
        const QString parts = WorkbookParts(listed);
        // The trailing space is the one print puts between name and digest. The check shows that
        // the list is real before two lists are compared.
        EXPECT_TRUE(parts.contains(u"xl/worksheets/sheet1.xml "_s)) << parts.toStdString();
        EXPECT_EQ(WorkbookParts(streamed), parts);
    }
}

// The workbook counterpart of BrokenExport. The target itself holds the older content here, and
// the folder must list nothing but that file afterwards. The query has no ORDER BY, so the test
// does not depend on how many rows arrive before the one that fails.
TEST_F(ExportBytes, WorkbookFromABrokenReadKeepsTheOldFile)
{
    const QString path = Path(u"keep.xlsx"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    const Result<> written = StreamWorkbookFile(
        w_.db(), path, ShiftColumnNames(), ShiftColumnNames(),
        {u"SELECT * FROM シフト表 WHERE CASE WHEN ID = 36 THEN abs(-9223372036854775807 - 1) ELSE 1 END"_s, {}});
    ASSERT_FALSE(written.ok);
    EXPECT_TRUE(written.error.startsWith(u"データを読み込めませんでした。"_s)) << written.error.toStdString();
    EXPECT_EQ(test::FileBytes(path), QByteArray("older file"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"keep.xlsx"_s});
}

}  // namespace
}  // namespace divez
