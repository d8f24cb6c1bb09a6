/*
 * Checks each export format from stored rows to finished bytes: tab-separated table files,
 * calendar CSV, workbooks, the mail-style summary and the names the files get. Most fixture tests
 * fill a temporary workplace, read rows back with the same query functions the exports use, pass
 * them to a writer and compare the decoded text or raw bytes with a literal. Where a literal would
 * prove little, something independent judges the result: a slower reference CSV writer, Python's
 * csv and openpyxl readers, or a re-import into a second workplace. Pure formatting rules are
 * tested without a database, mostly through parameter tables whose labels become test names.
 */
#include "core/transfer/calendar_csv.h"
#include "core/transfer/export_files.h"
#include "core/transfer/export_store.h"
#include "core/transfer/table_file.h"
#include "core/transfer/workbook.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

QString FromCp932(const QByteArray& bytes)
{
    // A decoder keeps state between calls, so each call builds its own; half a double-byte
    // character left over from one text cannot run into the next.
    QStringDecoder decoder("windows-31j");
    return decoder.decode(bytes);
}

// Debian's python carries the readers the tests use (openpyxl, pyftpdlib).
QString SystemPython()
{
    // The fixed path comes first because another python3 found earlier in PATH may lack those
    // modules. PATH decides only where that file does not exist.
    return QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
}

// A small workplace: two employees (one retired), shifts, attendance.
class ExportFixture : public ::testing::Test {
protected:
    // The rows carry the odd cases later tests count on. Employee 1 has blanks around the
    // contacts, a NULL mail address and a note with a break and a tab; employee 2 is retired.
    // Shift 11 has employee 0 and a NULL name and starts after midnight, and shift 12 has the date
    // 2000-01-01 that the weekday query reads. Changing a value here changes expected texts
    // further down.
    void SetUp() override
    {
        // The raw string cannot spell escapes, so {CR} and {LF} stand for the two break characters
        // and are replaced before the SQL runs. The tab in the same note is a real one in the
        // source.
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表; DELETE FROM 出勤簿;
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 給料, TEL, 携帯, メールアドレス, 特記事項, 退職, 送信区分, 愛称)
  VALUES (0, '', '', 0, '', '', '', '', 0, 0, '');
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 給料, TEL, 携帯, メールアドレス, 特記事項, 退職, 送信区分, 愛称)
  VALUES (1, '山田　太郎', ' ヤマダ ', 200000, ' 03-1111 ', '　090　', NULL, '行1{CR}{LF}行2	タブ', 0, -1, 'たろう');
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 給料, TEL, 携帯, メールアドレス, 特記事項, 退職, 送信区分, 愛称)
  VALUES (2, '佐藤 花子', 'サトウ', 0, '', '', 'h@example.jp', '', -1, 0, '');
INSERT INTO シフト表 VALUES (10, '2024-03-30', 1, 1, '山田　太郎', '09:00', '17:30', 60, 7.5, 0, 0, 0, 0, 500);
INSERT INTO シフト表 VALUES (11, '2024-03-31', 2, 0, NULL, 'e01:30', '06:00', 0, 4.5, 0, 0, 0.25, 0, 0);
INSERT INTO シフト表 VALUES (12, '2000-01-01', 1, 1, '山田　太郎', '10:00', '15:00', 0, 5, 0, 0, 0, 0, 0);
INSERT INTO 出勤簿 VALUES (20, '2024-03-31', 1, '山田　太郎', '09:00', '', 0, 0, 0, 0, 0, 0, 0, 0);
)"_s.replace(u"{CR}"_s, u"\r"_s).replace(u"{LF}"_s, u"\n"_s));
    }
    // GoogleTest builds a new fixture object for each test, so an UPDATE or INSERT in one test
    // does not show in the next.
    test::TempWorkplace w_;
};

TEST(TableHeadings, LedgerHasThirtySixWithMonthlyPay)
{
    const QStringList h = LayoutHeadings(TableLayout::Ledger);
    // Must stop the test on failure, since at(35) below would read past the end of a shorter list.
    ASSERT_EQ(h.size(), 36);
    EXPECT_EQ(h.at(0), u"氏名ID"_s);
    EXPECT_EQ(h.at(3), u"給料(月給)"_s);
    EXPECT_EQ(h.at(35), u"雇用保険料率"_s);
}

// The two layouts differ by one column: shifts have 担当ＩＤ and so 14 headings, attendance has 13.
// The ID headings are in full-width letters here, while the CSV and the workbook write a plain ID.
TEST(TableHeadings, ShiftAndAttendanceUseFullWidthId)
{
    EXPECT_EQ(LayoutHeadings(TableLayout::Shifts).join(u'|'),
              u"ＩＤ|日付|担当ＩＤ|氏名ＩＤ|氏名|出勤時刻|退勤時刻|休憩時間|勤務時間|残業時間|早朝時間|深夜時間|特別手当|通勤"_s);
    EXPECT_EQ(LayoutHeadings(TableLayout::Attendance).join(u'|'),
              u"ＩＤ|日付|氏名ＩＤ|氏名|出勤時刻|退勤時刻|休憩時間|勤務時間|残業時間|早朝時間|深夜時間|特別手当|通勤"_s);
}

struct FieldCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits or underscores.
    const char* name;
    QString column;
    // Typed as the database would hand it over: a number, a text or a NULL. The same text can come
    // out differently for another column, as the column name picks the form.
    QVariant value;
    QString expected;
};

class FieldText : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldText, IsWrittenInItsForm)
{
    EXPECT_EQ(TableFieldText(GetParam().column, GetParam().value), GetParam().expected);
}

// The column decides the form: -1 in 退職 is written True, while -1200 in 給料 stays a number. Numbers
// never take an exponent, so 0.00001 is not 1e-05. A stored date loses its time and gets slashes,
// but 2023-02-29 is no day and is kept as stored. A tab, a CR and an LF each become one blank, so
// "a\tb\r\nc" gives one blank after a and two after b, and the row stays on one line.
INSTANTIATE_TEST_SUITE_P(
    Forms, FieldText,
    ::testing::Values(FieldCase{"NullIsEmpty", u"氏名"_s, QVariant(QMetaType(QMetaType::QString)), u""_s},
                      FieldCase{"WholeHours", u"勤務時間"_s, QVariant(8.0), u"8"_s},
                      FieldCase{"HalfHour", u"勤務時間"_s, QVariant(7.5), u"7.5"_s},
                      FieldCase{"Quarter", u"深夜時間"_s, QVariant(0.25), u"0.25"_s},
                      FieldCase{"TinyHoursNoExponent", u"残業時間"_s, QVariant(0.00001), u"0.00001"_s},
                      FieldCase{"NegativeWhole", u"給料"_s, QVariant(qlonglong(-1200)), u"-1200"_s},
                      FieldCase{"RetiredTrue", u"退職"_s, QVariant(-1), u"True"_s},
                      FieldCase{"SendFalse", u"送信区分"_s, QVariant(0), u"False"_s},
                      FieldCase{"StoredDate", u"日付"_s, QVariant(u"2000-01-01"_s), u"2000/01/01"_s},
                      FieldCase{"StoredDateLate", u"日付"_s, QVariant(u"2031-12-09"_s), u"2031/12/09"_s},
                      FieldCase{"StoredDateWithTime", u"日付"_s, QVariant(u"2024-02-29 00:00:00"_s), u"2024/02/29"_s},
                      FieldCase{"StoredDateEarlyYear", u"日付"_s, QVariant(u"0999-05-10"_s), u"0999/05/10"_s},
                      FieldCase{"StoredNoDateKept", u"日付"_s, QVariant(u"2023-02-29"_s), u"2023-02-29"_s},
                      FieldCase{"StoredOddDateOneLine", u"日付"_s, QVariant(u"x\ty"_s), u"x y"_s},
                      FieldCase{"MarkedStartKept", u"出勤時刻"_s, QVariant(u"e01:30"_s), u"e01:30"_s},
                      FieldCase{"BlanksKept", u"住所1"_s, QVariant(u" 東京 "_s), u" 東京 "_s},
                      FieldCase{"TabAndBreakBecomeBlanks", u"特記事項"_s, QVariant(u"a\tb\r\nc"_s), u"a b  c"_s}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    QString kind;
    QString employee;
    QString extension;
    QString expected;
};

class ExportNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExportNames, FollowTheNamingRule)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(ExportFileName(u"/data/shop.qrd"_s, QDate(2024, 3, 31), c.kind, SpacelessEmployeeName(c.employee),
                             c.extension),
              c.expected);
}

// An empty employee leaves nothing after the kind. In "../x/y" only the slashes go, giving "..xy":
// dots are harmless once other characters stand beside them and no separator is left.
INSTANTIATE_TEST_SUITE_P(
    Rule, ExportNames,
    ::testing::Values(
        NameCase{"LedgerOne", u"(従業員台帳)"_s, u"ＡＢＣ　ＤＥＦ"_s, u".txt"_s, u"shop_2024_03_31(従業員台帳)ＡＢＣＤＥＦ.txt"_s},
        NameCase{"ShiftsOne", u"(シフト表)"_s, u"ＡＢＣ　ＤＥＦ"_s, u".txt"_s, u"shop_2024_03_31(シフト表)ＡＢＣＤＥＦ.txt"_s},
        NameCase{"AttendanceAll", u"(出勤簿)"_s, u""_s, u".txt"_s, u"shop_2024_03_31(出勤簿).txt"_s},
        NameCase{"HalfWidthBlanksGo", u"(出勤簿)"_s, u"A B"_s, u".xlsx"_s, u"shop_2024_03_31(出勤簿)AB.xlsx"_s},
        NameCase{"PathPiecesDropped", u"(出勤簿)"_s, u"../x/y"_s, u".txt"_s, u"shop_2024_03_31(出勤簿)..xy.txt"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Without its slashes this name would be "..", which means the parent folder, so a name of dots
// alone becomes empty.
TEST(ExportNamesSafety, DotsOnlyNameIsDropped) { EXPECT_EQ(ExportNamePart(u"/../"_s), u""_s); }

TEST_F(ExportFixture, ShiftFileIsByteForByte)
{
    const auto rows = QueryShiftRows(w_.db(), QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0);
    // The result holds either rows or an error text, so it is tested before *rows is read; the
    // error is printed when the query failed.
    ASSERT_TRUE(rows) << rows.error.toStdString();
    // Shift 12 lies outside the March range and comes only from this second query. It is appended
    // after the dated rows, which is why it is the last line of the expected file despite its
    // earlier date.
    auto weekday = QueryWeekdayRows(w_.db(), 0, 0);
    ASSERT_TRUE(weekday);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.txt"_s);
    ASSERT_TRUE(WriteTableTextFile(path, TableLayout::Shifts, *rows + *weekday).ok);
    const QString expected =
        u"ＩＤ\t日付\t担当ＩＤ\t氏名ＩＤ\t氏名\t出勤時刻\t退勤時刻\t休憩時間\t勤務時間\t残業時間\t早朝時間\t深夜時間\t特別手当\t通勤\r\n"
        "10\t2024/03/30\t1\t1\t山田　太郎\t09:00\t17:30\t60\t7.5\t0\t0\t0\t0\t500\r\n"
        "11\t2024/03/31\t2\t0\t\te01:30\t06:00\t0\t4.5\t0\t0\t0.25\t0\t0\r\n"
        "12\t2000/01/01\t1\t1\t山田　太郎\t10:00\t15:00\t0\t5\t0\t0\t0\t0\t0\r\n"_s;
    const QByteArray bytes = test::FileBytes(path);
    // The decoded text is compared first because a mismatch is readable there. The byte comparison
    // after it catches what decoding could hide, such as two byte sequences that read as the same
    // character.
    EXPECT_EQ(FromCp932(bytes), expected);
    EXPECT_EQ(bytes, EncodeCp932(expected));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

// The shift CSV as it was written before rows were read by position and
// dates digit by digit: every field by name, the general date parser and
// formatter, the number test on every field.
QString ReferenceCsvField(const QString& text)
{
    QString value = text;
    // Only the success flag matters. A text that reads as a number as a whole, such as -1 or +2,
    // may keep its leading sign.
    bool number = false;
    (void)value.toDouble(&number);
    // Runs before the quoting test so that the apostrophe ends up inside the quotes:
    // =HYPERLINK("x") becomes "'=HYPERLINK(""x"")". The text "- 1" is not a number because of its
    // blank and gets the apostrophe too.
    if (!value.isEmpty() && !number && u"=+-@"_s.contains(value.front()))
        value.prepend(u'\'');
    if (value.contains(u',') || value.contains(u'"') || value.contains(u'\r') || value.contains(u'\n'))
        return u"\""_s + QString(value).replace(u"\""_s, u"\"\""_s) + u"\""_s;
    return value;
}

// Kept slow and simple on purpose of comparison: ShiftCsvBytes has to give the same bytes for
// whatever rows the test below feeds both. A change to the CSV format has to be made in both
// places.
QByteArray ReferenceShiftCsv(const RecordList& rows)
{
    const QStringList columns = ShiftColumnNames();
    QStringList head;
    for (const QString& c : columns)
        head << ReferenceCsvField(c);
    // Excel takes a file that begins with "ID" for a SYLK file.
    head[0] = u"\"ID\""_s;
    QString text = head.join(u',') + u"\r\n"_s;
    for (const QSqlRecord& r : rows) {
        QStringList fields;
        for (const QString& c : columns) {
            // Gives the form for every column, then the date column is worked out again below with
            // Qt's general parser, so that the reference does not lean on TableFieldText for
            // dates.
            QString field = TableFieldText(c, r.value(c));
            if (c == u"日付"_s && !r.value(c).isNull()) {
                const QString stored = r.value(c).toString();
                // Ten characters are the date part, so "2024-03-06 00:00:00" is read as
                // 2024-03-06. "2024-03-2x" does not parse and goes out as stored, with tabs and
                // breaks turned to blanks.
                const QDate date = QDate::fromString(stored.left(10), u"yyyy-MM-dd"_s);
                field = date.isValid() ? date.toString(u"yyyy/MM/dd"_s)
                                       : QString(stored).replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
            }
            fields << ReferenceCsvField(field);
        }
        text += fields.join(u',') + u"\r\n"_s;
    }
    return EncodeCp932(text);
}

TEST_F(ExportFixture, ShiftCsvIsByteForByteWithOddRows)
{
    // Each row aims at a different rule: formula-like and signed texts, negative and tiny numbers,
    // a date with a time, NULL in nearly every column, a comma, a tab with a break inside a name,
    // and a date that is no date.
    w_.Run(uR"(
INSERT INTO シフト表 VALUES (30, '2024-03-05', 1, 1, '=HYPERLINK("x")', '-1', '+2', -60, -1.5, 1e-7, 0, 0, -3, 0);
INSERT INTO シフト表 VALUES (31, '2024-03-06 00:00:00', NULL, NULL, 'a,b', '@x', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO シフト表 VALUES (32, '2024-03-07', 2, 2, '改	行{LF}x', 'e01:30', '00:00', 0, 24, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (33, '2024-03-08', 1, 1, '-', '1e5', '- 1', 0, 0.1, 0, 0, 0, 0, 12.0);
INSERT INTO シフト表 VALUES (34, '2024-03-2x', 1, 1, '', '', '', 0, 0, 0, 0, 0, 0, 0);
)"_s.replace(u"{LF}"_s, u"\n"_s));
    // Starts after 2000-01-01, so shift 12 stays out while the rows dated 2024 are in range.
    const auto rows = QueryShiftRows(w_.db(), QDate(2000, 1, 8), QDate(2030, 12, 31), 0, 0);
    ASSERT_TRUE(rows) << rows.error.toStdString();
    // Keeps the comparison below from passing on a short list. Shifts 10, 11 and 30 to 33 make
    // six; the bound leaves open whether row 34 with its unreadable date is returned.
    ASSERT_GE(rows->size(), 6);
    EXPECT_EQ(ShiftCsvBytes(*rows), ReferenceShiftCsv(*rows));
    // A list whose rows differ in shape (as a merged list may) reads the
    // same as by name.
    RecordList mixed = *rows;
    // Has three columns, in an order other than the table's. Positions worked out from the first
    // row of the merged list would therefore pick wrong fields here; columns missing from a record
    // read as null by name.
    const auto fewer = QueryRecords(w_.db(), u"SELECT ID, 氏名, 日付 FROM シフト表 ORDER BY ID"_s);
    ASSERT_TRUE(fewer);
    mixed += *fewer;
    EXPECT_EQ(ShiftCsvBytes(mixed), ReferenceShiftCsv(mixed));
}

TEST_F(ExportFixture, AttendanceOfSomeoneStillAtWorkHasThirteenFields)
{
    // The same day serves as start and end, so the range must include both ends for this row to be
    // found.
    const auto rows = QueryAttendanceRows(w_.db(), QDate(2024, 3, 31), QDate(2024, 3, 31), 0);
    ASSERT_TRUE(rows);
    const QString text = FromCp932(TableTextBytes(TableLayout::Attendance, *rows));
    const QStringList lines = text.split(u"\r\n"_s);
    // Three pieces: the heading, the one row, and the empty piece after the last line break.
    ASSERT_EQ(lines.size(), 3);
    // The empty leaving time still takes its place between two tabs. The stored row has 14 values,
    // but its last one is not part of the file.
    EXPECT_EQ(lines.at(1), u"20\t2024/03/31\t1\t山田　太郎\t09:00\t\t0\t0\t0\t0\t0\t0\t0"_s);
    EXPECT_EQ(lines.at(1).count(u'\t'), 12);
}

TEST_F(ExportFixture, EmptySourceGivesHeadingOnly)
{
    const auto rows = QueryAttendanceRows(w_.db(), QDate(2020, 1, 1), QDate(2020, 1, 2), 0);
    ASSERT_TRUE(rows);
    // One line break means the heading alone: with no rows the file is still valid for an import,
    // not empty.
    EXPECT_EQ(FromCp932(TableTextBytes(TableLayout::Attendance, *rows)).count(u"\r\n"_s), 1);
}

TEST_F(ExportFixture, LedgerKeepsEachEmployeeOnOneLine)
{
    const auto rows = QueryLedgerRows(w_.db(), false, 0);
    ASSERT_TRUE(rows);
    // Three employees are stored, but the reserved row 0 is not exported. The retired one is, as
    // the first argument is false.
    ASSERT_EQ(rows->size(), 2);
    const QStringList lines = FromCp932(TableTextBytes(TableLayout::Ledger, *rows)).split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 4);
    const QStringList first = lines.at(1).split(u'\t');
    ASSERT_EQ(first.size(), 36);
    // The CR and the LF each became a blank, hence two between 行1 and 行2, and the tab became one.
    // Left alone, they would have split the row into more lines and fields.
    EXPECT_EQ(first.at(26), u"行1  行2 タブ"_s);
    EXPECT_EQ(first.at(32), u"False"_s);
    EXPECT_EQ(first.at(33), u"True"_s);
    EXPECT_EQ(first.at(22), u""_s);  // Null mail address
    EXPECT_EQ(lines.at(2).split(u'\t').at(32), u"True"_s);
}

TEST_F(ExportFixture, RetiredFilterAndSingleChoice)
{
    EXPECT_EQ(QueryLedgerRows(w_.db(), true, 0)->size(), 1);
    // Choosing a retired employee by ID does not get round the filter: both conditions must hold,
    // so nobody is left.
    EXPECT_EQ(QueryLedgerRows(w_.db(), true, 2)->size(), 0);
    EXPECT_EQ(QueryLedgerRows(w_.db(), false, 2)->size(), 1);
    // A single choice drops the unassigned shift.
    EXPECT_EQ(QueryShiftRows(w_.db(), QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 1)->size(), 1);
    // The last two arguments are the duty and the employee, with 0 for no limit. Duty 2 leaves
    // only shift 11, the unassigned one.
    EXPECT_EQ(QueryShiftRows(w_.db(), QDate(2024, 3, 1), QDate(2024, 3, 31), 2, 0)->size(), 1);
}

TEST_F(ExportFixture, PickerSearchIsLiteral)
{
    // The text for all employees is taken as no search at all, just like the empty text further
    // down. Only the retired flag then makes the difference between one and two.
    EXPECT_EQ(QueryPickerEmployees(w_.db(), ExportAllEmployeesText(), true)->size(), 1);
    EXPECT_EQ(QueryPickerEmployees(w_.db(), ExportAllEmployeesText(), false)->size(), 2);
    EXPECT_EQ(QueryPickerEmployees(w_.db(), u"佐藤"_s, false)->size(), 1);
    // As a LIKE wildcard this would match everyone; as a plain character it is in nobody's name.
    EXPECT_EQ(QueryPickerEmployees(w_.db(), u"%"_s, false)->size(), 0);
    EXPECT_EQ(QueryPickerEmployees(w_.db(), u""_s, false)->size(), 2);
    // ASCII letters match whatever their case, full-width ones as typed.
    w_.Run(u"UPDATE 従業員情報 SET 氏名 = 'Tom 山田Ａ' WHERE 氏名ID = 1"_s);
    EXPECT_EQ(QueryPickerEmployees(w_.db(), u"tom"_s, false)->size(), 1);
    EXPECT_EQ(QueryPickerEmployees(w_.db(), u"TOM"_s, false)->size(), 1);
    EXPECT_EQ(QueryPickerEmployees(w_.db(), u"山田Ａ"_s, false)->size(), 1);
    EXPECT_EQ(QueryPickerEmployees(w_.db(), u"山田ａ"_s, false)->size(), 0);
}

TEST_F(ExportFixture, TrimTouchesContactsOnly)
{
    ASSERT_TRUE(TrimEmployeeContacts(w_.db()).ok);
    EXPECT_EQ(w_.Scalar(u"SELECT フリガナ FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u"ヤマダ"_s);
    EXPECT_EQ(w_.Scalar(u"SELECT TEL FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u"03-1111"_s);
    // The blanks around this value are full-width ones, so trimming has to take those as well as
    // ASCII blanks.
    EXPECT_EQ(w_.Scalar(u"SELECT 携帯 FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u"090"_s);
    // Trimming must not turn a NULL into an empty string.
    EXPECT_TRUE(w_.Scalar(u"SELECT メールアドレス FROM 従業員情報 WHERE 氏名ID = 1"_s).isNull());
    EXPECT_EQ(w_.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 1"_s).toString(), u"山田　太郎"_s);
}

TEST(AtomicWrite, FailureKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"keep.txt"_s);
    ASSERT_TRUE(WriteFileAtomically(path, "old").ok);
    // The folder does not exist, so the write has to report failure and not create it.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath(u"missing/x.txt"_s), "new").ok);
    EXPECT_EQ(test::FileBytes(path), QByteArray("old"));
    ASSERT_TRUE(WriteFileAtomically(path, "new").ok);
    EXPECT_EQ(test::FileBytes(path), QByteArray("new"));
}

// ---- calendar CSV ----

CalendarExportShift Shift(QDate d, QString start, QString end, QString name = u"山田　太郎"_s, QString nick = {},
                    int duty = 3)
{
    // Filled by position, in the struct's order and not the parameters': the duty comes second,
    // then a fixed 1, the two names, and the times last.
    return CalendarExportShift{d, duty, 1, name, nick, start, end};
}

TEST(CalendarCsv, HeadingHasTwentyTwoFields)
{
    // 21 commas part 22 fields, which holds as long as no heading contains a comma itself.
    EXPECT_EQ(CalendarCsvHeading().count(u','), 21);
}

TEST(CalendarCsv, AfterMidnightStartMovesToNextDay)
{
    const QString line =
        CsvLine(CalendarShiftFields(Shift(QDate(2013, 1, 8), u"e01:30"_s, u"06:00"_s), CalendarTarget::Outlook,
                                    false, false));
    // The e is dropped and all three dates move from the 8th to the 9th, the one followed by a
    // second 01:30 included. The end is not moved once more, because 06:00 is already later than
    // 01:30.
    EXPECT_EQ(line, u"山田　太郎,2013/01/09,01:30,2013/01/09,06:00,FALSE,FALSE,2013/01/09,01:30,,,,,FALSE,,2,,,,標準,,標準"_s);
}

// An entry that ended before it started would be refused or shown wrong by
// the calendar: the end goes to the next day.
TEST(CalendarCsv, OvernightEndsOnTheNextDay)
{
    const QStringList f = CalendarShiftFields(Shift(QDate(2013, 1, 8), u"22:00"_s, u"02:00"_s),
                                              CalendarTarget::Outlook, false, false);
    // Without the e mark the start stays on its own day. Only the end moves, since 02:00 is
    // earlier than 22:00.
    EXPECT_EQ(f.at(1), u"2013/01/08"_s);
    EXPECT_EQ(f.at(3), u"2013/01/09"_s);
    EXPECT_EQ(f.at(4), u"02:00"_s);
}

TEST(CalendarCsv, GoogleSubjectUsesNicknameWhenAsked)
{
    // For Google the subject is the end time and the nickname. An employee without a nickname gets
    // the full name instead, and for Outlook the option has no effect, so the subject is the name
    // alone.
    EXPECT_EQ(CalendarShiftFields(Shift(QDate(2013, 1, 8), u"09:00"_s, u"17:00"_s, u"山田"_s, u"やま"_s),
                                  CalendarTarget::Google, true, false)
                  .at(0),
              u"17:00 やま"_s);
    EXPECT_EQ(CalendarShiftFields(Shift(QDate(2013, 1, 8), u"09:00"_s, u"17:00"_s, u"山田"_s, u""_s),
                                  CalendarTarget::Google, true, false)
                  .at(0),
              u"17:00 山田"_s);
    EXPECT_EQ(CalendarShiftFields(Shift(QDate(2013, 1, 8), u"09:00"_s, u"17:00"_s, u"山田"_s, u"やま"_s),
                                  CalendarTarget::Outlook, true, false)
                  .at(0),
              u"山田"_s);
}

TEST(CalendarCsv, PlaceHoldsDutyOnlyPerDuty)
{
    const auto shift = Shift(QDate(2013, 1, 8), u"09:00"_s, u"17:00"_s);
    // The 3 is the helper's default duty. Only the flag decides whether it is written, and its
    // field stays in place, empty, when it is not.
    EXPECT_TRUE(CsvLine(CalendarShiftFields(shift, CalendarTarget::Google, false, true))
                    .endsWith(u",,,,,FALSE,,2,,3,,標準,,標準"_s));
    EXPECT_TRUE(CsvLine(CalendarShiftFields(shift, CalendarTarget::Google, false, false))
                    .endsWith(u",,,,,FALSE,,2,,,,標準,,標準"_s));
}

struct CsvCase {
    const char* name;
    QString in;
    QString out;
};
class CsvQuoting : public ::testing::TestWithParam<CsvCase> {};
TEST_P(CsvQuoting, Rfc4180AndFormulaSafe) { EXPECT_EQ(CsvField(GetParam().in), GetParam().out); }
// A leading =, @, + or - gets an apostrophe unless the whole text is a number: -1.5 and -1e5 stay,
// -1+A1 and a lone - do not. The apostrophe goes in before the quoting, so =SUM(A1,B1) ends as
// "'=SUM(A1,B1)". Only the first character counts, which leaves a=b alone.
INSTANTIATE_TEST_SUITE_P(Fields, CsvQuoting,
                         ::testing::Values(CsvCase{"Plain", u"山田"_s, u"山田"_s},
                                           CsvCase{"Comma", u"a,b"_s, u"\"a,b\""_s},
                                           CsvCase{"Quote", u"a\"b"_s, u"\"a\"\"b\""_s},
                                           CsvCase{"Break", u"a\nb"_s, u"\"a\nb\""_s},
                                           CsvCase{"Formula", u"=1+1"_s, u"'=1+1"_s},
                                           CsvCase{"At", u"@x"_s, u"'@x"_s},
                                           CsvCase{"NegativeNumber", u"-1.5"_s, u"-1.5"_s},
                                           CsvCase{"MinusFormula", u"-1+A1"_s, u"'-1+A1"_s},
                                           CsvCase{"PlusNumber", u"+2"_s, u"+2"_s},
                                           CsvCase{"LoneMinus", u"-"_s, u"'-"_s},
                                           CsvCase{"MinusExponent", u"-1e5"_s, u"-1e5"_s},
                                           CsvCase{"PlainNumber", u"12.5"_s, u"12.5"_s},
                                           CsvCase{"PlainTextLikeNumber", u"1e5x"_s, u"1e5x"_s},
                                           CsvCase{"FormulaWithComma", u"=SUM(A1,B1)"_s, u"\"'=SUM(A1,B1)\""_s},
                                           CsvCase{"FormulaWithQuote", u"@\"x"_s, u"\"'@\"\"x\""_s},
                                           CsvCase{"CarriageReturn", u"a\rb"_s, u"\"a\rb\""_s},
                                           CsvCase{"Empty", u""_s, u""_s},
                                           CsvCase{"EqualsInside", u"a=b"_s, u"a=b"_s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarCsv, FileNames)
{
    // The result carries no extension. With the last argument true and no employee, as below,
    // 休日予定者 stands where the employee's name would.
    EXPECT_EQ(CalendarFileName(u"/x/divez.qrd"_s, QDate(2013, 1, 31), CalendarTarget::Google, u"山田太郎"_s, false),
              u"divez_2013_01_31(Googleインポート用)山田太郎"_s);
    EXPECT_EQ(CalendarFileName(u"/x/divez.qrd"_s, QDate(2013, 1, 31), CalendarTarget::Outlook, u""_s, true),
              u"divez_2013_01_31(MicosoftOutlookインポート用)休日予定者"_s);
}

TEST_F(ExportFixture, CalendarCsvImportsIntoItsColumns)
{
    const auto shifts = QueryCalendarShifts(w_.db(), QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0);
    ASSERT_TRUE(shifts);
    ASSERT_EQ(shifts->size(), 2);  // the unassigned shift joins the reserved row 0
    // The name is stored in both tables, so both are changed and the comma arrives whichever of
    // them the query reads. The earlier result still holds the old name, hence the second query.
    w_.Run(u"UPDATE 従業員情報 SET 氏名 = '山田, 太郎' WHERE 氏名ID = 1; UPDATE シフト表 SET 氏名 = '山田, 太郎' WHERE ID = 10;"_s);
    const auto again = QueryCalendarShifts(w_.db(), QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cal.csv"_s);
    ASSERT_TRUE(WriteFileAtomically(path, CalendarCsvBytes(*again, CalendarTarget::Outlook, false, false)).ok);
    // Python's csv reader stands in for a calendar's import: every row must
    // have the 22 columns and the subject must come back whole.
    QProcess py;
    // Opening with newline='' leaves line ends to the csv module. A row of another width fails the
    // assert, which ends Python with a non-zero exit code and the row lengths on its error output.
    // Row 0 is the heading, so rows[1] is shift 10.
    py.start(SystemPython(), {u"-c"_s, u"import csv,sys\n"
                                    "rows=list(csv.reader(open(sys.argv[1],encoding='cp932',newline='')))\n"
                                    "assert all(len(r)==22 for r in rows), [len(r) for r in rows]\n"
                                    "print(rows[1][0]+'|'+rows[1][1]+'|'+rows[1][2]+'|'+rows[1][4])"_s,
                                    path});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), u"山田, 太郎|2024/03/30|09:00|17:30"_s);
}

TEST_F(ExportFixture, PeopleOffAreMatchedById)
{
    // Two active employees with the same name: only the one without a shift is off.
    w_.Run(uR"(UPDATE 従業員情報 SET 退職 = 0, 氏名 = '山田　太郎' WHERE 氏名ID = 2;
INSERT INTO シフト表 VALUES (13, '2024-03-29', 1, 2, '山田　太郎', 'e00:30', '05:00', 0, 4.5, 0, 0, 0, 0, 0);)"_s);
    const auto persons = QueryOffDutyPersons(w_.db(), 0);
    ASSERT_TRUE(persons);
    ASSERT_EQ(persons->size(), 2);
    // Only the 30th and 31st are asked for, yet the shift of the 29th matters: e00:30 to 05:00
    // falls on the 30th by the calendar. Shift 11 on the 31st has employee 0 and takes nobody off
    // the list.
    const auto entries = QueryOffDutyEntries(w_.db(), QDate(2024, 3, 30), QDate(2024, 3, 31), *persons, false);
    ASSERT_TRUE(entries);
    // 1 works on 03-30 only; 2's after-midnight shift of 03-29 covers 03-30.
    ASSERT_EQ(entries->size(), 2);
    EXPECT_EQ(entries->at(0).date, QDate(2024, 3, 31));
    EXPECT_EQ(entries->at(0).employeeId, 1);
    EXPECT_EQ(entries->at(1).employeeId, 2);
    EXPECT_EQ(CsvLine(OffDutyFields(entries->at(0), true)),
              u"山田　太郎,2024/03/31,,2024/03/31,,False,False,2024/03/31,,,,,,False,,2,,,,標準,,標準"_s);
    // The two equal lines are two people with one name, so the list must not drop repeated lines.
    EXPECT_EQ(FromCp932(OffDutyListBytes(*entries, true)),
              u"日付\t氏名\r\n2024/03/31\t山田　太郎\r\n2024/03/31\t山田　太郎\r\n"_s);
}

TEST_F(ExportFixture, WorkbookReadsBack)
{
    const auto rows = QueryShiftRows(w_.db(), QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0);
    ASSERT_TRUE(rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.xlsx"_s);
    // Has to run before the query below, so that the exported name looks like a formula.
    w_.Run(u"UPDATE シフト表 SET 氏名 = '=1+2' WHERE ID = 10"_s);
    const auto formula = QueryShiftRows(w_.db(), QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 0);
    ASSERT_TRUE(WriteWorkbook(path, ShiftColumnNames(), WorkbookRows(*formula, ShiftColumnNames())).ok);
    QProcess py;
    // openpyxl's cell() counts from 1 and the list r from 0, so c(2,5) is the same cell as
    // r[1][4]. The data type s marks a text, where a formula would give f, and repr shows 500
    // rather than 500.0 for a whole number.
    py.start(SystemPython(), {u"-c"_s, u"import openpyxl,sys\n"
                                    "ws=openpyxl.load_workbook(sys.argv[1])['Sheet1']\n"
                                    "r=[[c.value for c in row] for row in ws.iter_rows()]\n"
                                    "c=ws.cell\n"
                                    "print(r[0][0], r[1][1].date(), c(2,2).number_format, r[1][4], c(2,5).data_type,"
                                    " r[1][8], r[1][5], c(2,6).number_format, r[2][5], c(3,6).number_format, r[2][6],"
                                    " repr(r[1][13]))"_s,
                                    path});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // Dates and times are cells of their kind; a start after midnight
    // (e01:30) and the end after it count on from the business day's
    // midnight (25:30, 30:00); the formula-like name is a text cell without
    // an apostrophe; amounts stay whole numbers.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              u"ID 2024-03-30 yyyy/mm/dd =1+2 s 7.5 09:00:00 h:mm 1 day, 1:30:00 [h]:mm 1 day, 6:00:00 500"_s);
}

TEST(Summary, WorkFolderFormClosesWithRule)
{
    SummaryParts p;
    p.company = u"カフェ"_s;
    p.dutyLabel = u"≪　すべての勤務担当　≫　"_s;
    p.from = QDate(2024, 3, 1);
    p.to = QDate(2024, 3, 31);
    p.employeeText = u"すべての従業員"_s;
    // The empty second line stands for a file that was not made; the body must leave it out
    // instead of printing an indented blank line.
    p.fileLines = {u"a(出勤簿).txt"_s, u""_s};
    const QString rule = QString(45, u'-');
    EXPECT_EQ(SummaryBody(p), rule + u"\r\nカフェ\r\n\r\n勤務担当：　≪　すべての勤務担当　≫　\r\n期間：　2024/03/01 ～ 2024/03/31\r\n"
                                     "従業員：　すべての従業員\r\n添付ファイル：　\r\n　　a(出勤簿).txt\r\n\r\n"_s +
                                  rule + u"\r\n"_s);
    // With neither files nor a closing rule, the text ends right after the attachment label's
    // line.
    p.closingRule = false;
    p.fileLines.clear();
    EXPECT_TRUE(SummaryBody(p).endsWith(u"添付ファイル：　\r\n"_s));
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Reads a table file back the way the import does (heading line skipped,
// fields split at Tab, field k from column k) into another workplace, and
// compares what arrives with what was exported.
TEST_F(ExportFixture, LedgerAndAttendanceComeBackThroughTheImportReading)
{
    // Breaks and tabs are written as blanks, so the original note could not come back as it was
    // stored; a plain one can.
    w_.Run(u"UPDATE 従業員情報 SET 特記事項 = 'メモ' WHERE 氏名ID = 1"_s);
    const auto ledger = QueryLedgerRows(w_.db(), false, 0);
    const auto attendance = QueryAttendanceRows(w_.db(), QDate(2024, 1, 1), QDate(2024, 12, 31), 0);
    ASSERT_TRUE(ledger && attendance);
    test::TempWorkplace target;
    // Emptied so that IDs do not collide and what is read back later came from the file alone.
    target.Run(u"DELETE FROM 従業員情報; DELETE FROM 出勤簿;"_s);

    // The ASSERT macros return from this lambda only, so after a failure here the test still goes
    // on to the comparisons below.
    auto import = [&](TableLayout layout, const RecordList& rows, const QString& table, const QStringList& columns) {
        const QStringList lines = FromCp932(TableTextBytes(layout, rows)).split(u"\r\n"_s, Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(1)) {
            // Empty fields must be kept here, unlike empty lines above: dropping one would shift
            // every later value into the wrong column.
            const QStringList fields = line.split(u'\t');
            ASSERT_EQ(fields.size(), columns.size());
            QStringList marks;
            QVariantList values;
            for (int k = 0; k < columns.size(); ++k) {
                QString v = fields.at(k);
                if (columns.at(k) == u"日付"_s)
                    v = QDate::fromString(v, u"yyyy/MM/dd"_s).toString(u"yyyy-MM-dd"_s);
                // Turns the written words back into the stored -1 and 0. The test is on the text
                // alone, whatever the column.
                if (v == u"True"_s)
                    v = u"-1"_s;
                if (v == u"False"_s)
                    v = u"0"_s;
                marks << u"?"_s;
                values << v;
            }
            QSqlQuery q(target.db());
            // Placeholders can stand only for values, so the table and column names are joined
            // into the statement. There is one mark per column, bound below in the same order.
            ASSERT_TRUE(q.prepare(u"INSERT INTO "_s + table + u" ("_s + columns.join(u", "_s) + u") VALUES ("_s +
                                  marks.join(u", "_s) + u")"_s));
            for (const QVariant& v : values)
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
        }
    };
    import(TableLayout::Ledger, *ledger, u"従業員情報"_s, LayoutColumns(TableLayout::Ledger));
    import(TableLayout::Attendance, *attendance, u"出勤簿"_s, LayoutColumns(TableLayout::Attendance));

    const auto back = QueryLedgerRows(target.db(), false, 0);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), ledger->size());
    // Values are compared in their written form because a NULL and an empty text look alike in the
    // file, so the import cannot tell which was stored. Equal sizes were asserted first, as both
    // lists are read at the same index.
    for (qsizetype r = 0; r < back->size(); ++r)
        for (const QString& c : LayoutColumns(TableLayout::Ledger))
            EXPECT_EQ(TableFieldText(c, back->at(r).value(c)), TableFieldText(c, ledger->at(r).value(c)))
                << c.toStdString();
    const auto backAttendance = QueryAttendanceRows(target.db(), QDate(2024, 1, 1), QDate(2024, 12, 31), 0);
    ASSERT_TRUE(backAttendance);
    // Writing the re-imported rows again must give the same bytes, which checks the row order and
    // each exported field at once.
    EXPECT_EQ(TableTextBytes(TableLayout::Attendance, *backAttendance), TableTextBytes(TableLayout::Attendance, *attendance));
}

}  // namespace
}  // namespace divez
