// The awkward names through every export writer, each file read back as its
// users' programs read it: Python's csv module (CP932, or UTF-8 with its
// byte-order mark), openpyxl, an iCalendar parser, an HTML parser.

#include "export_fixture.h"
#include "core/transfer/table_text.h"
#include "core/transfer/workbook.h"
#include "transfer/combined_export_dialog.h"
#include "transfer/export_widgets.h"
#include "transfer/table_export_dialog.h"
#include "transfer/shift_export_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using test::Answers;

using test::RunPython;

// The names as the tests give them, one a line in the reader's output.
const QStringList kNames = {u"𠮷田　一郎"_s, u"波〜ダッシュ"_s, u"=1+2"_s, u"ID太郎"_s, u"佐藤,花子"_s,
                            u"\"愛\"子"_s};

// Prints the first bytes, then column `col` of each record (the 氏名 of
// the shift files), decoded as a user's program decodes the file.
const QString kReadCsv = uR"(import sys, csv, io
raw = open(sys.argv[1], 'rb').read()
print(repr(raw[:5]))
enc = 'utf-8-sig' if raw.startswith(b'\xef\xbb\xbf') else 'cp932'
tab = len(sys.argv) > 2
rows = list(csv.reader(io.StringIO(raw.decode(enc), newline=''), delimiter='\t' if tab else ',',
                       quoting=csv.QUOTE_NONE if tab else csv.QUOTE_MINIMAL))
for r in rows[1:]:
    print(r[4])
)"_s;

class ExportNamesTest : public test::ExportScreenTest {
protected:
    // Gives each name one employee and one shift, on rising days, so that a file in date order
    // lists the names in the order of kNames and the tests can compare whole outputs.
    void SetUp() override
    {
        w_.Run(u"DELETE FROM 従業員情報; DELETE FROM シフト表;"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (0, '', '', 0);"_s);
        for (int i = 0; i < kNames.size(); ++i) {
            QString name = kNames.at(i);
            // Doubles apostrophes, so that a name containing one would stay inside its SQL
            // literal.
            name.replace(u"'"_s, u"''"_s);
            // The first name gets employee 1, shift 100 and day 01; the sixth gets employee 6,
            // shift 105 and day 06. %1 and %2 each stand in both statements, so the shift carries
            // the same person and name as the employee.
            w_.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (%1, '%2', '', 0);"
                   "INSERT INTO シフト表 VALUES (%3, '2026-12-%4', 1, %1, '%2', '09:00', '17:00', 60, 7, 0, 0, 0, 0, 0);"_s
                       .arg(i + 1)
                       .arg(name)
                       .arg(100 + i)
                       .arg(i + 1, 2, 10, QLatin1Char('0')));
        }
        OpenSession(u"/x/divez.qrd"_s, QDate(2026, 12, 1), QDate(2026, 12, 31), &opener_);
    }

    // Saves the shift export under `name`; the answer to the question about
    // characters CP932 cannot hold is Yes (UTF-8) unless `keepCp932`.
    QString SaveShifts(const QString& name, bool keepCp932)
    {
        Answers answers;
        // noTo holds a single text, so refusing the Shift_JIS question means that one about
        // 曜日別シフト表 gets Yes instead.
        answers.noTo = keepCp932 ? u"Shift_JIS"_s : u"曜日別シフト表"_s;
        ShiftExportDialog dialog(context_);
        dialog.show();
        answers.savePath = dir_.filePath(name);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"Command10"_s), Qt::LeftButton);
        // Copied out because Answers ends with this function; the file itself stays until the
        // fixture's folder is removed.
        messages_ = answers.messages;
        return answers.savePath;
    }

    FunctionOpener opener_{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
    QStringList messages_;
};

// Ends with a line break because Python's print puts one after the last name too.
QString Lines(const QStringList& names) { return names.join(u'\n') + u'\n'; }

TEST_F(ExportNamesTest, CsvAsksFirstAndKeepsEveryNameInUtf8)
{
    const QString path = SaveShifts(u"s.csv"_s, false);
    // value(0) gives an empty string when nothing was asked, so the next check fails with the
    // recorded messages instead of reading past the list.
    const QString question = messages_.filter(u"Shift_JIS"_s).value(0);
    EXPECT_TRUE(question.contains(u"2行目「𠮷田　一郎」：𠮷"_s)) << messages_.join(u"|"_s).toStdString();
    EXPECT_FALSE(question.contains(u"〜"_s)) << "the wave dash has a CP932 code";
    QStringList expected = kNames;
    expected[2] = u"'=1+2"_s;  // the formula guard stays in the CSV
    EXPECT_EQ(RunPython(kReadCsv, path), u"b'\\xef\\xbb\\xbf\"I'\n"_s + Lines(expected));
}

TEST_F(ExportNamesTest, CsvKeptInCp932ChangesOnlyTheOneCharacterItNamed)
{
    const QString path = SaveShifts(u"s.csv"_s, true);
    QStringList expected = kNames;
    // Only 𠮷 becomes "?"; the rest of the name is kept.
    expected[0] = u"?田　一郎"_s;
    expected[1] = u"波～ダッシュ"_s;  // 0x8160, as Windows writes the wave dash
    expected[2] = u"'=1+2"_s;
    EXPECT_EQ(RunPython(kReadCsv, path), u"b'\"ID\",'\n"_s + Lines(expected));
}

TEST_F(ExportNamesTest, TabTextInUtf8KeepsEveryName)
{
    const QString path = SaveShifts(u"s.txt"_s, false);
    // The extra argument makes the script split at tabs and take quotes literally, so "=1+2" must
    // come without an apostrophe and "愛" with its plain quotes. After the mark come EF BC, the
    // first two bytes of the fullwidth Ｉ that starts this heading.
    EXPECT_EQ(RunPython(kReadCsv, path, {u"tab"_s}), u"b'\\xef\\xbb\\xbf\\xef\\xbc'\n"_s + Lines(kNames));
}

TEST_F(ExportNamesTest, WorkbookHasTextCellsWithoutApostrophe)
{
    const QString path = SaveShifts(u"s.xlsx"_s, false);
    EXPECT_TRUE(messages_.filter(u"Shift_JIS"_s).isEmpty()) << "a workbook holds every character";
    // Prints the cell type before the value: openpyxl gives "s" for text and "f" for a formula, so
    // "s =1+2" shows that the name was stored as text and needs no guard.
    const QString out = RunPython(uR"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['Sheet1']
for row in ws.iter_rows(min_row=2):
    c = row[4]
    print(c.data_type, c.value)
)"_s,
                                  path);
    QStringList expected;
    for (const QString& n : kNames)
        expected << u"s "_s + n;
    EXPECT_EQ(out, Lines(expected));
}

TEST_F(ExportNamesTest, HtmlKeepsEveryName)
{
    const QString path = SaveShifts(u"s.html"_s, false);
    // HTMLParser turns character references back into characters and may deliver one cell's text
    // in several pieces, so the script adds them up until the closing tag. The first row is the
    // heading and is skipped.
    const QString out = RunPython(uR"(import sys, html.parser
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None
    def handle_starttag(self, tag, a):
        if tag == 'tr': self.rows.append([])
        if tag == 'td': self.cell = ''
    def handle_endtag(self, tag):
        if tag == 'td': self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, d):
        if self.cell is not None: self.cell += d
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())
for r in p.rows[1:]:
    print(r[4])
)"_s,
                                  path);
    EXPECT_EQ(out, Lines(kNames));
}

TEST_F(ExportNamesTest, CalendarCsvAndIcsKeepEveryName)
{
    for (const bool ics : {false, true}) {
        // New for each file kind, so the count of questions starts at zero. With noTo empty the
        // Shift_JIS question gets Yes, which makes the CSV a UTF-8 file.
        Answers answers;
        CalendarExportDialog dialog(context_, true);
        dialog.show();
        dialog.FileKindBox()->setCurrentIndex(ics ? 1 : 0);
        answers.savePath = dir_.filePath(ics ? u"c.ics"_s : u"c.csv"_s);
        dialog.CalendarCsvExport();
        // The iCalendar file is UTF-8: nothing to ask.
        EXPECT_EQ(answers.messages.filter(u"Shift_JIS"_s).size(), ics ? 0 : 1);
        // Both scripts print one line ahead of the names, so the outputs compare alike: a fixed
        // "-" for the calendar, the number of heading columns (22) for the CSV.
        const QString out =
            ics ? RunPython(uR"(import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read().decode('utf-8'))
print('-')
for e in cal.walk('VEVENT'):
    print(str(e['SUMMARY']))
)"_s,
                            answers.savePath)
                : RunPython(uR"(import sys, csv, io
raw = open(sys.argv[1], 'rb').read()
rows = list(csv.reader(io.StringIO(raw.decode('utf-8-sig'), newline='')))
print(len(rows[0]))
for r in rows[1:]:
    print(r[0])
)"_s,
                            answers.savePath);
        QStringList expected = kNames;
        // The apostrophe guard is expected in the CSV alone; the iCalendar summary keeps "=1+2" as
        // it is.
        if (!ics)
            expected[2] = u"'=1+2"_s;
        EXPECT_EQ(out, (ics ? u"-\n"_s : u"22\n"_s) + Lines(expected));
    }
}

// The ledger and the combined export ask the same question; their UTF-8
// files read back through the import reader with every name.
TEST_F(ExportNamesTest, LedgerAndCombinedFilesAskAndReadBack)
{
    {
        // The inner block ends this dialog and its Answers before the combined export starts, so
        // the two questions counted further down are that export's own.
        Answers answers;
        TableExportDialog dialog(context_, TableExportDialog::Table::Ledger);
        dialog.show();
        answers.savePath = dir_.filePath(u"ledger.txt"_s);
        ASSERT_TRUE(dialog.SaveExport());
        EXPECT_EQ(answers.messages.filter(u"「𠮷田　一郎」：𠮷"_s).size(), 1) << answers.messages.join(u"|"_s).toStdString();
        // Read back with the import's own decoder, which must recognise the encoding from the
        // bytes alone.
        const Result<TableText> t = DecodeTableText(test::FileBytes(answers.savePath));
        ASSERT_TRUE(t.ok) << t.error.toStdString();
        EXPECT_TRUE(t->records.join(u'\n').contains(u"𠮷田　一郎"_s));
    }
    Answers answers;
    CombinedExportDialog dialog(context_);
    dialog.show();
    answers.savePath = dir_.filePath(u"all.txt"_s);
    ASSERT_TRUE(dialog.SaveExportFiles());
    // One question for each of the two files written.
    EXPECT_EQ(answers.messages.filter(u"Shift_JIS"_s).size(), 2) << answers.messages.join(u"|"_s).toStdString();
    for (const QString& kind : {u"(従業員台帳)"_s, u"(シフト表)"_s}) {
        // The chosen all.txt only gives the pattern: the kind goes between the base name and the
        // extension, as in all(シフト表).txt.
        const QByteArray bytes = test::FileBytes(dir_.filePath(u"all"_s + kind + u".txt"_s));
        // The mark shows that the Yes took effect for this file, not just that the question was
        // asked.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << kind.toStdString();
        const Result<TableText> t = DecodeTableText(bytes);
        ASSERT_TRUE(t.ok) << t.error.toStdString();
        EXPECT_TRUE(t->records.join(u'\n').contains(u"𠮷田　一郎"_s)) << kind.toStdString();
    }
}

// The one CP932 encoder writes what Windows writes for the characters CP932
// holds under another code point, and says which it cannot hold at all.
struct Cp932Case {
    const char* name;
    QString text;
    QByteArray bytes;
    // Each character once, in the order it first appears, however often it occurs in the text.
    QStringList unwritable;
};

class Cp932Encoding : public ::testing::TestWithParam<Cp932Case> {};

TEST_P(Cp932Encoding, WritesAsWindowsDoes)
{
    // Compared as hex, so a failure prints the codes instead of unreadable bytes.
    EXPECT_EQ(EncodeCp932(GetParam().text).toHex(' '), GetParam().bytes.toHex(' '));
    EXPECT_EQ(Cp932Unwritable(GetParam().text), GetParam().unwritable);
}

// The wave dash and the fullwidth tilde share 81 60, so reading a file back cannot tell them
// apart. 𠮷 takes two UTF-16 units but gives one "?", and 𠮷😀𠮷 gives three with only two characters
// listed. A "?" that was in the text is not reported.
INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932Encoding,
    ::testing::Values(Cp932Case{"WaveDash", u"〜"_s, "\x81\x60", {}},
                      Cp932Case{"FullwidthTilde", u"～"_s, "\x81\x60", {}},
                      Cp932Case{"DoubleVerticalLine", u"‖"_s, "\x81\x61", {}},
                      Cp932Case{"MinusSign", u"−"_s, "\x81\x7c", {}},
                      Cp932Case{"EmDash", u"—"_s, "\x81\x5c", {}},
                      Cp932Case{"Cent", u"¢"_s, "\x81\x91", {}},
                      Cp932Case{"Pound", u"£"_s, "\x81\x92", {}},
                      Cp932Case{"Not", u"¬"_s, "\x81\xca", {}},
                      Cp932Case{"BrokenBar", u"¦"_s, "\xfa\x55", {}},
                      Cp932Case{"CircledOneAndTakahashi", u"①髙"_s, "\x87\x40\xfb\xfc", {}},
                      Cp932Case{"Yoshi", u"𠮷田"_s, "?\x93\x63", {u"𠮷"_s}},
                      Cp932Case{"QuestionMarkItself", u"?"_s, "?", {}},
                      Cp932Case{"TwoUnwritableOnceEach", u"𠮷😀𠮷"_s, "???", {u"𠮷"_s, u"😀"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// An import file that is not text of the encoding it is read in is refused
// with its line, never read with "?" or replacement characters.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    // Only the start of the error is compared, so a case may give just the line number and leave
    // the rest of the wording open.
    QString failure;  // empty: read
    // Expected as records[0], because the heading line is not among the records.
    QString secondLine;
};

class ImportBytes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ImportBytes, AreReadOrRefusedWithTheirLine)
{
    const Result<TableText> t = DecodeTableText(GetParam().bytes);
    if (GetParam().failure.isEmpty()) {
        ASSERT_TRUE(t.ok) << t.error.toStdString();
        EXPECT_EQ(t->records.value(0), GetParam().secondLine);
    } else {
        ASSERT_FALSE(t.ok);
        EXPECT_TRUE(t.error.startsWith(GetParam().failure)) << t.error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportBytes,
    ::testing::Values(DecodeCase{"Cp932", "ID\tname\r\n1\t\x8e\x52\x93\x63\r\n", {}, u"1\t山田"_s},
                      DecodeCase{"Utf8WithMark", "\xef\xbb\xbfID\tname\r\n1\t\xf0\xa0\xae\xb7\r\n", {}, u"1\t𠮷"_s},
                      DecodeCase{"UnassignedCodeOnLineThree", "ID\tname\r\n1\ta\r\n2\t\x85\x40\r\n",
                                 u"3 行目に Shift_JIS（CP932）として読めない文字があります。"_s, {}},
                      DecodeCase{"CutCharacterAtTheEnd", "ID\tname\r\n1\t\x8e", u"2 行目に"_s, {}},
                      DecodeCase{"BrokenUtf8", "\xef\xbb\xbfID\r\n\xe5\xb1\r\n", u"2 行目に UTF-8"_s, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportFile, RefusedFileNamesItsLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.txt"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID\tname\r\n\xff\xfe\r\n");
    // Closing writes out what QFile still buffers; the reader opens the file by its path and would
    // otherwise miss it.
    f.close();
    const Result<TableText> t = ReadTableTextFile(path);
    ASSERT_FALSE(t.ok);
    EXPECT_TRUE(t.error.startsWith(u"2 行目に"_s)) << t.error.toStdString();
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The pay history and the shift summary hand their periods over as stored
// date texts under the headings 期間1 and 期間2: they become date cells.
TEST(WorkbookCells, PeriodsAreDatesAndAmountsWholeNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pay.xlsx"_s);
    // The first row gives the dates with both separators, and a formula-like name. The second
    // gives what must not become a date: a text that is none, and a null value.
    ASSERT_TRUE(WriteWorkbook(path, {u"氏名"_s, u"期間1"_s, u"期間2"_s, u"基本給"_s, u"勤務時間"_s},
                              {{u"=SUM(A1)"_s, u"2026-12-01"_s, u"2026/12/31"_s, qlonglong(200000), 7.5},
                               {u"@x"_s, u"not a date"_s, QVariant(), qlonglong(0), 0}})
                    .ok);
    // Type "d" with yyyy/mm/dd shows a real date cell. A text that does not parse stays "s", and
    // the null comes back as an empty cell, which openpyxl reports as "n" with None.
    EXPECT_EQ(RunPython(uR"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['Sheet1']
for row in ws.iter_rows(min_row=2):
    print([(c.data_type, str(c.value), c.number_format) for c in row])
)"_s,
                        path),
              u"[('s', '=SUM(A1)', 'General'), ('d', '2026-12-01 00:00:00', 'yyyy/mm/dd'), "
              "('d', '2026-12-31 00:00:00', 'yyyy/mm/dd'), ('n', '200000', 'General'), ('n', '7.5', 'General')]\n"
              "[('s', '@x', 'General'), ('s', 'not a date', 'General'), ('n', 'None', 'General'), "
              "('n', '0', 'General'), ('n', '0', 'General')]\n"_s);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A workbook is readable by others as the text exports are (it was made
// for its owner alone).
TEST(WorkbookFile, GetsTheUsualPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"w.xlsx"_s);
    ASSERT_TRUE(WriteWorkbook(path, {u"a"_s}, {{1}}).ok);
    // umask can only be read by setting it, so it is set to 0 and put back at once; it belongs to
    // the whole process, and files made in between would get wider permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QFileDevice::Permissions others = QFileDevice::ReadOther;
    // The expected bit follows the mask of whoever runs the test: with 022 others may read the
    // workbook, with 077 they may not.
    EXPECT_EQ(bool(QFile::permissions(path) & others), !(mask & S_IROTH));
}

}  // namespace
}  // namespace divez
