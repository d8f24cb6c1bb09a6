/*
 * Exports shifts through CalendarExportDialog and checks the files written, as iCalendar and as
 * CSV. The fixtures fill the employee and shift tables and open a session for December 2026;
 * test::Answers supplies the save path and collects the filters, proposed names and messages.
 * Events in iCalendar files are read back with Python's icalendar module, while CSV files are
 * compared as text. Line folding and text escaping are tested directly, and a table of cases ties
 * the command, the box's choice and the file name's ending to the kind written.
 */
#include "export_fixture.h"
#include "core/transfer/calendar_csv.h"
#include "core/transfer/calendar_ics.h"
#include "transfer/shift_export_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using test::Answers;

using test::RunPython;

// The events as a real iCalendar parser reads them, one line each, in the
// file's order: UID, start and end with their zone, summary, location.
const QString kReadEvents = uR"(import sys, icalendar
raw = open(sys.argv[1], 'rb').read()
assert raw.count(b'\r\n') == raw.count(b'\n'), 'bare LF'
for line in raw.split(b'\r\n'):
    assert len(line) <= 75, line
cal = icalendar.Calendar.from_ical(raw.decode('utf-8'))
zones = [str(z['TZID']) for z in cal.walk('VTIMEZONE')]
print('zones', zones)
for e in cal.walk('VEVENT'):
    s = e.decoded('DTSTART'); t = e.decoded('DTEND')
    z = e['DTSTART'].params.get('TZID', '-')
    print(str(e['UID']).split('-')[0] + '-' + str(e['UID']).split('-')[1], s.isoformat(), t.isoformat(), z,
          str(e['SUMMARY']), str(e.get('LOCATION', '')))
)"_s;

class CalendarFileTest : public test::ExportScreenTest {
protected:
    void SetUp() override
    {
        // The shifts cover the ways past midnight: 11 ends at 02:00, 12 starts at the marked
        // e01:30 and 13 ends at 26:00. The names bring a character outside the 16-bit range, a
        // comma with quotes, and a leading equals sign.
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表;
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (0, '', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, '𠮷田　太郎', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (2, '佐藤,"花子"', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (3, '=1+2', '', 0);
INSERT INTO シフト表 VALUES (10, '2026-12-01', 1, 1, '𠮷田　太郎', '09:00', '17:00', 60, 7, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (11, '2026-12-05', 2, 2, '佐藤,"花子"', '22:00', '02:00', 0, 4, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (12, '2026-12-30', 1, 3, '=1+2', 'e01:30', '06:00', 0, 4.5, 0, 0, 0, 0, 0);
INSERT INTO シフト表 VALUES (13, '2026-12-31', 1, 1, '𠮷田　太郎', '20:00', '26:00', 0, 6, 0, 0, 0, 0, 0);
)"_s);
        OpenSession(u"/x/divez.qrd"_s, QDate(2026, 12, 1), QDate(2026, 12, 31), &opener_);
    }

    // Exports through the dialog, the file kind chosen in its box by keys.
    QString Export(bool ics, bool outlook, const QString& name)
    {
        // Has to live through the export, which takes savePath from it and leaves the filters and
        // proposals there; these are copied to the fixture before it goes out of scope.
        Answers answers;
        CalendarExportDialog dialog(context_, outlook);
        dialog.show();
        QComboBox* kind = dialog.FileKindBox();
        kind->setFocus();
        // CSV is the first entry of the box and iCalendar the last, so Home and End reach them
        // wherever the box started.
        QTest::keyClick(kind, ics ? Qt::Key_End : Qt::Key_Home);
        EXPECT_EQ(dialog.IcsFile(), ics);
        answers.savePath = dir_.filePath(name);
        dialog.CalendarCsvExport();
        filters_ = answers.filters;
        proposals_ = answers.proposals;
        return answers.savePath;
    }

    // Opens nothing and returns 0, so a request for another screen has no effect in these tests.
    FunctionOpener opener_{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
    QStringList filters_;
    QStringList proposals_;
};

TEST_F(CalendarFileTest, IcsOfAMonthReadsBackInTokyoTime)
{
    const QString path = Export(true, false, u"month.ics"_s);
    EXPECT_TRUE(filters_.value(0).startsWith(u"iCalendar"_s));
    EXPECT_TRUE(proposals_.value(0).endsWith(u"(Googleインポート用).ics"_s));
    // Shift 12 is dated the 30th, but its marked e01:30 falls on the 31st. Shift 13 ends at 26:00,
    // which becomes 02:00 on 1 January 2027, while its summary keeps 26:00 as stored. The script
    // also asserts CRLF line ends and at most 75 octets per line.
    EXPECT_EQ(RunPython(kReadEvents, path),
              u"zones ['Asia/Tokyo']\n"
              "shift-10 2026-12-01T09:00:00+09:00 2026-12-01T17:00:00+09:00 Asia/Tokyo 17:00 𠮷田　太郎 \n"
              "shift-11 2026-12-05T22:00:00+09:00 2026-12-06T02:00:00+09:00 Asia/Tokyo 02:00 佐藤,\"花子\" \n"
              "shift-12 2026-12-31T01:30:00+09:00 2026-12-31T06:00:00+09:00 Asia/Tokyo 06:00 =1+2 \n"
              "shift-13 2026-12-31T20:00:00+09:00 2027-01-01T02:00:00+09:00 Asia/Tokyo 26:00 𠮷田　太郎 \n"_s);
}

TEST_F(CalendarFileTest, SecondExportKeepsEveryUid)
{
    const QString uids = uR"(import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read().decode('utf-8'))
print(sorted(str(e['UID']) for e in cal.walk('VEVENT')))
)"_s;
    const QString first = RunPython(uids, Export(true, true, u"a.ics"_s));
    // Changing the end time must leave the UID alone: calendars recognise an event by it, and with
    // a new one a second import would add the shift again instead of updating it.
    w_.Run(u"UPDATE シフト表 SET 退勤時刻 = '18:00' WHERE ID = 10"_s);
    const QString second = RunPython(uids, Export(true, true, u"b.ics"_s));
    EXPECT_TRUE(first.contains(u"@divez"_s)) << first.toStdString();
    EXPECT_EQ(first, second);
}

TEST_F(CalendarFileTest, CsvStaysTheOutlookLayoutAndOvernightEndsNextDay)
{
    const QString path = Export(false, true, u"month.csv"_s);
    EXPECT_TRUE(filters_.value(0).startsWith(u"csv"_s));
    // 𠮷 asked about, Yes: UTF-8 with its mark.
    const QByteArray bytes = test::FileBytes(path);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // One heading line and the four shifts.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(0).startsWith(u"件名,開始日,開始時刻,終了日,終了時刻,"_s));
    // The comma and quotes force the field into quotes, with the inner ones doubled. 22:00 to
    // 02:00 moves the end date to the 6th.
    EXPECT_TRUE(lines.at(2).startsWith(u"\"佐藤,\"\"花子\"\"\",2026/12/05,22:00,2026/12/06,02:00,"_s))
        << lines.at(2).toStdString();
    // The name =1+2 gets an apostrophe in front, so a spreadsheet does not take it for a formula.
    // The marked start moves both dates from the 30th to the 31st.
    EXPECT_TRUE(lines.at(3).startsWith(u"'=1+2,2026/12/31,01:30,2026/12/31,06:00,"_s)) << lines.at(3).toStdString();
    EXPECT_TRUE(lines.at(4).contains(u",2026/12/31,20:00,2027/01/01,02:00,"_s)) << lines.at(4).toStdString();
}

TEST_F(CalendarFileTest, PeopleOffAreAllDayEvents)
{
    w_.Run(u"DELETE FROM シフト表 WHERE ID > 10"_s);
    // Leaves two days and one shift, employee 1 on the 1st. So two people are off on the 1st and
    // all three named employees on the 2nd.
    session_.Period = {QDate(2026, 12, 1), QDate(2026, 12, 2)};
    Answers answers;
    CalendarExportDialog dialog(context_, false);
    dialog.show();
    dialog.FileKindBox()->setCurrentIndex(1);
    // This click makes the export list the people without a shift instead of the shifts
    // themselves.
    QTest::mouseClick(dialog.findChild<QCheckBox*>(u"Check1"_s), Qt::LeftButton);
    answers.savePath = dir_.filePath(u"off.ics"_s);
    dialog.CalendarCsvExport();
    const QString out = RunPython(uR"(import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read().decode('utf-8'))
for e in cal.walk('VEVENT'):
    print(e.decoded('DTSTART').isoformat(), e.decoded('DTEND').isoformat(), str(e['SUMMARY']))
)"_s,
                                  answers.savePath);
    // The end of an all-day event is exclusive in iCalendar, so a single day off on the 1st ends
    // on the 2nd. Employee 0, whose name is empty, does not appear.
    EXPECT_EQ(out, u"2026-12-01 2026-12-02 佐藤,\"花子\"\n2026-12-01 2026-12-02 =1+2\n"
                   "2026-12-02 2026-12-03 𠮷田　太郎\n2026-12-02 2026-12-03 佐藤,\"花子\"\n2026-12-02 2026-12-03 =1+2\n"_s);
}

struct FoldCase {
    const char* name;
    QString line;
};

class IcsFolding : public ::testing::TestWithParam<FoldCase> {};

// Every piece at most 75 octets, no UTF-8 character cut, and unfolding
// gives the line back.
TEST_P(IcsFolding, KeepsCharactersWhole)
{
    const QByteArray folded = FoldedIcsLine(GetParam().line);
    ASSERT_TRUE(folded.endsWith("\r\n"));
    // The final CRLF is taken off first, or the split would give an extra empty piece. Inner
    // pieces still end in the CR of their fold, which the next line removes before measuring.
    for (const QByteArray& piece : folded.chopped(2).split('\n')) {
        const QByteArray p = piece.endsWith('\r') ? piece.chopped(1) : piece;
        // The space that opens a continuation line counts towards the 75 octets.
        EXPECT_LE(p.size(), 75);
        // A character cut in two would decode to the replacement character on either side of the
        // cut.
        EXPECT_FALSE(QString::fromUtf8(p).contains(QChar::ReplacementCharacter));
    }
    QByteArray unfolded = folded.chopped(2);
    // A fold is CRLF and one space. Removing exactly that keeps any space that belongs to the
    // text.
    unfolded.replace("\r\n ", "");
    EXPECT_EQ(QString::fromUtf8(unfolded), GetParam().line);
}

// SUMMARY: takes 8 octets, so Ascii80 is five over the limit. Kanji and FourByte are both 8 + 120
// = 128 octets; the 67 left on the first line divide by neither 3 nor 4, so a cut at exactly 75
// would split a character.
INSTANTIATE_TEST_SUITE_P(
    Lines, IcsFolding,
    ::testing::Values(FoldCase{"Short", u"SUMMARY:17:00 山田"_s},
                      FoldCase{"Ascii80", u"SUMMARY:"_s + QString(72, u'a')},
                      FoldCase{"Kanji", u"SUMMARY:"_s + QString(40, u'山')},
                      FoldCase{"FourByte", u"SUMMARY:"_s + (u"𠮷"_s).repeated(30)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IcsText, EscapesWhatTheFormatReserves)
{
    // CRLF and a lone LF both become the two characters \n. The backslash in the text is doubled,
    // but those added by the other escapes are not.
    EXPECT_EQ(IcsText(u"a,b;c\\d\r\ne\nf"_s), u"a\\,b\\;c\\\\d\\ne\\nf"_s);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The file kind follows the command and the name's ending; the button and
// the end message name the kind written.
struct CalendarKindCase {
    // Also becomes the end of the test's name, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    bool outlook;  // opened by the Outlook command, else by the Google one
    int chosen;    // the box's choice before saving: -1 as it opened, 0 CSV, 1 iCalendar
    const char* file;
    bool ics;  // what the box starts on (chosen -1) and what the file holds
    // The kind shown when the dialog opens; it differs from ics where the file name's ending
    // overrules it.
    bool startsOnIcs;
};

void PrintTo(const CalendarKindCase& c, std::ostream* os) { *os << c.name; }

class CalendarKindTest : public test::ExportScreenTest, public ::testing::WithParamInterface<CalendarKindCase> {
protected:
    void SetUp() override
    {
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表;
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, '山田　太郎', '', 0);
INSERT INTO シフト表 VALUES (10, '2026-12-01', 1, 1, '山田　太郎', '09:00', '17:00', 60, 7, 0, 0, 0, 0, 0);
)"_s);
        OpenSession(u"/x/divez.qrd"_s, QDate(2026, 12, 1), QDate(2026, 12, 31), &opener_);
    }
    FunctionOpener opener_{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
};

TEST_P(CalendarKindTest, TheFileIsTheKindItsNameAndCommandSay)
{
    const CalendarKindCase& c = GetParam();
    const auto kindWord = [](bool ics) { return ics ? u"iCalendar"_s : u"CSV"_s; };
    const auto caption = [](bool ics) {
        return ics ? u"iCalendarファイルの作成(&E)"_s : u"インポート用CSVファイルの作成(&E)"_s;
    };
    test::Answers answers;
    CalendarExportDialog dialog(context_, c.outlook);
    dialog.show();
    auto* button = dialog.findChild<QPushButton*>(u"Command3"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(dialog.IcsFile(), c.startsOnIcs);
    EXPECT_EQ(button->text(), caption(c.startsOnIcs));
    if (c.chosen >= 0) {
        QComboBox* kind = dialog.FileKindBox();
        kind->setFocus();
        QTest::keyClick(kind, c.chosen == 1 ? Qt::Key_End : Qt::Key_Home);
        EXPECT_EQ(button->text(), caption(c.chosen == 1));
    }
    answers.savePath = dir_.filePath(QString::fromUtf8(c.file));
    // Goes through the button, so its link to the export is covered as well, unlike in the tests
    // that call CalendarCsvExport directly.
    QTest::mouseClick(button, Qt::LeftButton);
    const QByteArray bytes = test::FileBytes(answers.savePath);
    ASSERT_FALSE(bytes.isEmpty()) << answers.messages.join(u"|"_s).toStdString();
    EXPECT_EQ(bytes.startsWith("BEGIN:VCALENDAR\r\n"), c.ics);
    // Saving moves the box and the caption to the kind written: with CSV chosen and x.ics as the
    // name, IcsFile turns from false to true.
    EXPECT_EQ(dialog.IcsFile(), c.ics);
    EXPECT_EQ(button->text(), caption(c.ics));
    EXPECT_TRUE(answers.messages.contains(kindWord(c.ics) + u"ファイルを作成しました。ファイルを表示しますか？"_s))
        << answers.messages.join(u"|"_s).toStdString();
}

// The name's ending wins over both the command and the box, in either direction and whatever its
// case: G.CSV gives a CSV although the Google command starts on iCalendar.
const CalendarKindCase kCalendarKinds[] = {
    {"GoogleStartsOnICalendar", false, -1, "g.ics", true, true},
    {"OutlookStartsOnCsv", true, -1, "o.csv", false, false},
    {"CsvChosenButNamedIcs", true, 0, "x.ics", true, false},
    {"ICalendarChosenButNamedCsv", false, 1, "x.csv", false, true},
    {"GoogleNamedCsvIsTheCsv", false, -1, "G.CSV", false, true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, CalendarKindTest, ::testing::ValuesIn(kCalendarKinds),
                         [](const ::testing::TestParamInfo<CalendarKindCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace divez
