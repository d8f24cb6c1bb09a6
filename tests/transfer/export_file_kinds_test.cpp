// Every export screen writes the kind of file chosen in it, under a name
// with that kind's ending: a name given without an ending (the proposal as
// it is) gets the ending of the kind chosen, a name typed with the ending of
// another kind the screen writes is written as that kind, and the filter the
// save dialog was left on counts as the choice. Each file is read back for
// what it holds, not for its name.
#include "export_fixture.h"
#include "support/fixture.h"
#include "transfer/combined_export_dialog.h"
#include "transfer/shift_export_dialogs.h"
#include "transfer/table_export_dialog.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// What a written file is, from its bytes: "xlsx" (a workbook whose cells
// name the staff), "html", "ics", "csv" or "txt" (the heading line split by
// commas or tabs); "?" for anything else.
QString KindWritten(const QString& path)
{
    const QByteArray bytes = test::FileBytes(path);
    if (bytes.startsWith("PK\x03\x04")) {
        const QString cells = test::RunPython(uR"(import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print('|'.join(str(c.value) for row in book.active.iter_rows() for c in row if c.value is not None))
)"_s,
                                              path);
        return cells.contains(u"山田　太郎"_s) ? u"xlsx"_s : u"? "_s + cells.left(200);
    }
    if (bytes.contains("<table") || bytes.contains("<TABLE"))
        return u"html"_s;
    if (bytes.startsWith("BEGIN:VCALENDAR"))
        return u"ics"_s;
    const QByteArray heading = bytes.left(bytes.indexOf('\n'));
    if (heading.contains('\t'))
        return u"txt"_s;
    if (heading.contains(','))
        return u"csv"_s;
    return u"?"_s;
}

// Chooses entry `index` of a combo box as a person does: focus, Home, Down.
void ChooseEntry(QComboBox* box, int index)
{
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), index);
}

// The filter pattern of entry `entry` of a screen's kind box.
QString ChosenPattern(const QString& screen, int entry)
{
    QStringList endings = {u"xlsx"_s, u"txt"_s};
    if (screen == u"shift"_s)
        endings = {u"htm"_s, u"html"_s, u"xlsx"_s, u"csv"_s, u"txt"_s};
    else if (screen == u"calendar"_s)
        endings = {u"csv"_s, u"ics"_s};
    return u"(*."_s + endings.value(entry) + u')';
}

struct KindCase {
    const char* label;
    const char* screen;  // "shift", "ledger", "attendance", "calendar"
    int entry;           // of the screen's kind box
    const char* given;   // the name given in the save dialog
    const char* written; // the file that must be there after
    const char* kind;    // what it must hold (KindWritten)
    int leftOn = -1;     // the filter line the dialog was left on (-1: as offered)
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }

class ExportFileKinds : public test::ExportScreenTest, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override
    {
        w_.Run(uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表; DELETE FROM 出勤簿;
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, TEL, 退職) VALUES (0, '', '', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, TEL, 退職) VALUES (1, '山田　太郎', 'ヤマダ', '', 0);
INSERT INTO シフト表 VALUES (10, '2024-03-30', 1, 1, '山田　太郎', '09:00', '17:30', 60, 7.5, 0, 0, 0, 0, 0);
INSERT INTO 出勤簿 VALUES (20, '2024-03-30', 1, '山田　太郎', '09:00', '18:00', 60, 8, 0, 0, 0, 0, 0, 0);
)"_s);
        OpenSession(u"/somewhere/shop.qrd"_s, QDate(2024, 3, 1), QDate(2024, 3, 31), &opener_);
    }

    // The screen of the case, its kind box and its save button.
    struct Opened {
        std::unique_ptr<QDialog> dialog;
        QComboBox* kinds = nullptr;
        QPushButton* save = nullptr;
    };
    Opened Open(const QString& screen)
    {
        Opened o;
        QString box = u"Combo1"_s;
        QString button = u"Command10"_s;
        if (screen == u"shift"_s) {
            o.dialog = std::make_unique<ShiftExportDialog>(context_);
        } else if (screen == u"ledger"_s) {
            o.dialog = std::make_unique<TableExportDialog>(context_, TableExportDialog::Table::Ledger);
        } else if (screen == u"attendance"_s) {
            auto* table = new TableExportDialog(context_, TableExportDialog::Table::Attendance);
            table->SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
            o.dialog.reset(table);
        } else {
            o.dialog = std::make_unique<CalendarExportDialog>(context_, true);
            box = u"cboFileKind"_s;
            button = u"Command3"_s;
        }
        o.dialog->show();
        QApplication::setActiveWindow(o.dialog.get());
        o.kinds = o.dialog->findChild<QComboBox*>(box);
        o.save = o.dialog->findChild<QPushButton*>(button);
        return o;
    }

    // Older files at `paths` that cannot be replaced (read-only).
    static void PutReadOnlyOlderFiles(const QStringList& paths)
    {
        for (const QString& path : paths) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("older");
            f.close();
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
        }
    }
    // Each of `paths` writable again and still its older file.
    static void ExpectOlderFilesKept(const QStringList& paths)
    {
        for (const QString& path : paths) {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_EQ(test::FileBytes(path), QByteArray("older")) << path.toStdString();
        }
    }
    // The combined export saved under `given` by a click on its button; the
    // last message it showed.
    QString SaveCombined(const QString& given)
    {
        test::Answers answers;
        answers.savePath = given;
        CombinedExportDialog dialog(context_);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"Command10"_s), Qt::LeftButton);
        return answers.messages.value(answers.messages.size() - 1);
    }

    FunctionOpener opener_{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
};

TEST_P(ExportFileKinds, WritesTheKindChosenUnderItsEnding)
{
    const KindCase& c = GetParam();
    test::Answers answers;
    QStringList offered;
    // The save dialog answered as a person would: the name given, the filter
    // line left as it was offered or moved to another.
    const FileHandler earlier = SetFileHandler([&](QWidget*, const FileRequest& r) {
        offered = r.filter.split(u";;"_s);
        if (c.leftOn >= 0 && r.chosenFilter)
            *r.chosenFilter = offered.value(c.leftOn);
        return dir_.filePath(QString::fromUtf8(c.given));
    });
    Opened o = Open(QString::fromLatin1(c.screen));
    ASSERT_NE(o.kinds, nullptr);
    ASSERT_NE(o.save, nullptr);
    ChooseEntry(o.kinds, c.entry);
    QTest::mouseClick(o.save, Qt::LeftButton);
    SetFileHandler(earlier);

    const QString written = dir_.filePath(QString::fromUtf8(c.written));
    ASSERT_TRUE(QFileInfo::exists(written)) << QDir(dir_.path()).entryList(QDir::Files).join(u' ').toStdString()
                                            << "\n" << answers.messages.join(u'|').toStdString();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QFileInfo(written).fileName()});
    EXPECT_EQ(KindWritten(written), QString::fromLatin1(c.kind));
    // The kind chosen on the screen is the one the dialog offers first.
    EXPECT_TRUE(offered.value(0).contains(ChosenPattern(QString::fromLatin1(c.screen), c.entry)))
        << offered.join(u";;"_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ExportFileKinds,
    ::testing::Values(
        // Each kind of each screen, the name given without its ending.
        KindCase{"ShiftHtm", "shift", 0, "out", "out.htm", "html"},
        KindCase{"ShiftHtml", "shift", 1, "out", "out.html", "html"},
        KindCase{"ShiftWorkbook", "shift", 2, "out", "out.xlsx", "xlsx"},
        KindCase{"ShiftCsv", "shift", 3, "out", "out.csv", "csv"},
        KindCase{"ShiftTab", "shift", 4, "out", "out.txt", "txt"},
        KindCase{"LedgerWorkbook", "ledger", 0, "out", "out.xlsx", "xlsx"},
        KindCase{"LedgerTab", "ledger", 1, "out", "out.txt", "txt"},
        KindCase{"AttendanceWorkbook", "attendance", 0, "out", "out.xlsx", "xlsx"},
        KindCase{"AttendanceTab", "attendance", 1, "out", "out.txt", "txt"},
        KindCase{"CalendarCsv", "calendar", 0, "out", "out.csv", "csv"},
        KindCase{"CalendarIcs", "calendar", 1, "out", "out.ics", "ics"},
        // The proposal's way of naming: a dot inside the name is no ending.
        KindCase{"DotInTheName", "ledger", 0, "shop.v2_2024_03_31(従業員台帳)", "shop.v2_2024_03_31(従業員台帳).xlsx",
                 "xlsx"},
        KindCase{"NameEndingInADot", "attendance", 0, "out.", "out.xlsx", "xlsx"},
        // A name typed with an ending the screen writes is that kind.
        KindCase{"TypedEndingOfAnotherKind", "shift", 2, "out.csv", "out.csv", "csv"},
        KindCase{"TypedEndingInCapitals", "ledger", 1, "OUT.XLSX", "OUT.XLSX", "xlsx"},
        // An ending of no kind the screen writes is part of the name (the
        // older workbook's too: what is written is the newer workbook).
        KindCase{"TypedEndingOfNoKind", "ledger", 0, "out.2024", "out.2024.xlsx", "xlsx"},
        KindCase{"TypedOlderWorkbookEnding", "shift", 2, "out.xls", "out.xls.xlsx", "xlsx"},
        // The filter the dialog was left on is the kind chosen.
        KindCase{"LedgerDialogLeftOnTab", "ledger", 0, "out", "out.txt", "txt", 1},
        KindCase{"ShiftDialogLeftOnWorkbook", "shift", 4, "out", "out.xlsx", "xlsx", 3},
        KindCase{"CalendarDialogLeftOnAllFiles", "calendar", 1, "out", "out.ics", "ics", 2}),
    [](const auto& info) { return std::string(info.param.label); });

// The combined export's three files take their names from the one given,
// with or without its ending.
TEST_F(ExportFileKinds, CombinedFilesTakeTheGivenNameWithoutItsEnding)
{
    for (const QString& given : {u"both"_s, u"both.txt"_s}) {
        SaveCombined(dir_.filePath(given));
        QStringList names = QDir(dir_.path()).entryList(QDir::Files);
        names.sort();
        QStringList wanted = {u"both(従業員台帳).txt"_s, u"both(シフト表).txt"_s, u"both(出勤簿).txt"_s};
        wanted.sort();
        EXPECT_EQ(names, wanted) << given.toStdString();
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
            EXPECT_EQ(KindWritten(dir_.filePath(name)), u"txt"_s) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath(given)));
    }
}

// When none of the combined export's files can be written, the message says
// of each whether its older file is still there, and says so only of those
// that were there.
TEST_F(ExportFileKinds, CombinedFailureTellsWhichOlderFilesAreKept)
{
    const QString stem = dir_.filePath(u"all"_s);
    const QString ledger = stem + u"(従業員台帳).txt"_s;
    const QString shifts = stem + u"(シフト表).txt"_s;
    const QString attendance = stem + u"(出勤簿).txt"_s;
    // Two older files that cannot be replaced, and a folder where the third
    // would go: nothing can be written, and no older third file is there.
    PutReadOnlyOlderFiles({ledger, shifts});
    ASSERT_TRUE(QDir().mkpath(attendance));
    const QString told = SaveCombined(stem + u".txt"_s);
    ExpectOlderFilesKept({ledger, shifts});
    ASSERT_FALSE(told.isEmpty());
    EXPECT_FALSE(told.contains(u"作成したファイル:"_s)) << told.toStdString();
    const qsizetype notWritten = told.indexOf(u"作成できなかったファイル:\n"_s);
    const qsizetype kept = told.indexOf(u"同じ名前の以前のファイルが、そのまま残っています:\n"_s);
    ASSERT_GE(notWritten, 0) << told.toStdString();
    ASSERT_GT(kept, notWritten) << told.toStdString();
    const QString keptPart = told.mid(kept);
    const QString notWrittenPart = told.mid(notWritten, kept - notWritten);
    for (const QString& path : {ledger, shifts, attendance})
        EXPECT_TRUE(notWrittenPart.contains(path)) << told.toStdString();
    EXPECT_TRUE(keptPart.contains(ledger) && keptPart.contains(shifts)) << told.toStdString();
    EXPECT_FALSE(keptPart.contains(attendance)) << told.toStdString();
}

// Nothing written and nothing there before: no older file is claimed.
TEST_F(ExportFileKinds, CombinedFailureWithoutOlderFilesClaimsNoneKept)
{
    const QString told = SaveCombined(dir_.filePath(u"gone/all.txt"_s));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.startsWith(u"ファイルを作成できませんでした。"_s)) << told.toStdString();
    EXPECT_FALSE(told.contains(u"残っています"_s)) << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(u"gone"_s)));
}

// Every older file kept: the list of files not written says so in its heading.
TEST_F(ExportFileKinds, CombinedFailureWithEveryOlderFileKeptSaysSoOnce)
{
    const QString stem = dir_.filePath(u"all"_s);
    const QStringList paths = {stem + u"(従業員台帳).txt"_s, stem + u"(シフト表).txt"_s, stem + u"(出勤簿).txt"_s};
    PutReadOnlyOlderFiles(paths);
    const QString told = SaveCombined(stem + u".txt"_s);
    ExpectOlderFilesKept(paths);
    ASSERT_FALSE(told.isEmpty());
    const qsizetype notWritten =
        told.indexOf(u"作成できなかったファイル（同じ名前の以前のファイルは、そのまま残っています）:\n"_s);
    ASSERT_GE(notWritten, 0) << told.toStdString();
    for (const QString& path : paths)
        EXPECT_TRUE(told.mid(notWritten).contains(path)) << told.toStdString();
}

}  // namespace
}  // namespace divez
