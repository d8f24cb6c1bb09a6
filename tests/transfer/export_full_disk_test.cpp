/*
 * Writes exports onto disks that have less room than the export needs, then checks that the
 * failure is told with its cause and that the folder ends as it began. The first suite calls the
 * file writers directly, with the bytes whole or in pieces; the second clicks the save button of
 * the shift export screen and reads the messages that Answers caught. In both, an older file is
 * placed first, then the disk is filled, and only the write itself runs inside Hold. Both suites
 * run once for each entry of kFullDiskKinds.
 */
#include "export_fixture.h"
#include "support/fixture.h"
#include "support/full_disk.h"
#include "core/transfer/table_file.h"
#include "transfer/shift_export_dialogs.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

using test::Answers;
using test::FullDisk;
using test::FullDiskKind;

const QString kDiskFull = u"ディスクの空き容量が足りないため、"_s;

QByteArray ExportLike(qsizetype size)
{
    QByteArray bytes = "ＩＤ\t日付\r\n";
    for (int row = 1; bytes.size() < size; ++row)
        bytes += QByteArray::number(row) + "\t2026/12/01\t1\t3\tsato\t09:00\t17:00\t60\t7\t0\t0\t0\t0\t0\r\n";
    // The cut gives the exact size asked for, even inside a row: for 300, the 15-byte heading and
    // six rows of 50 bytes make 315, cut to 300.
    bytes.truncate(size);
    return bytes;
}

// The writers every export goes through, onto a disk that is really full.
struct WriterCase {
    const char* name;
    qint64 free;
    qsizetype older;  // an older export of the same name (0: none)
    qsizetype size;
    bool streamed;  // in pieces through the export writer's buffer
};

// What matters is size against free bytes: 7618 against 4096, 300 against none, and 282144 against
// 278528 in the two long cases, which are 3616 bytes too long.
const WriterCase kWriterCases[] = {
    {"FewKBOnto4KFree", 4096, 0, 7618, false},
    {"FullDiskOverAnOlderExport", 0, 397, 300, false},
    {"LongExportWhoseLastPieceDoesNotFit", 256 * 1024 + 16384, 0, 256 * 1024 + 20000, true},
    {"LongExportOverAnOlderOne", 256 * 1024 + 16384, 3000, 256 * 1024 + 20000, true},
};

class ExportWritersOnAFullDisk : public test::FullDiskTest<std::tuple<WriterCase, FullDiskKind>, 1024 * 1024> {};

TEST_P(ExportWritersOnAFullDisk, TellTheCauseAndKeepTheOlderFile)
{
    const WriterCase& c = std::get<0>(GetParam());
    const QString path = disk.PathOf(u"shifts.txt"_s);
    const QByteArray older = QByteArray(c.older, 'o');
    if (c.older > 0) {
        // Placed before the disk is filled: with 0 bytes left free there would be no room for
        // these 397.
        ASSERT_TRUE(disk.Place(u"shifts.txt"_s, older));
    }
    ASSERT_TRUE(disk.Fill(c.free)) << "free: " << disk.FreeBytes();
    const QByteArray bytes = ExportLike(c.size);
    Result<> written;
    disk.Hold([&] {
        if (!c.streamed) {
            written = WriteFileAtomically(path, bytes);
            return;
        }
        AtomicFileWriter file(path);
        written = file.Open();
        // Appends 500 bytes a turn and stops at the first failure; 282144 bytes make 564 full
        // pieces and a last one of 144, which mid() shortens.
        for (qsizetype at = 0; at < bytes.size() && written; at += 500) {
            file.Buffer().append(bytes.mid(at, 500));
            written = file.WriteIfFull();
        }
        // Commits only when no piece failed, so an earlier error stays in `written` for the checks
        // below.
        if (written)
            written = file.Commit();
    });
    ASSERT_FALSE(written) << "an export that did not fit was told as written";
    // section() from index 2 is the third line to the end, taken from the error itself, so this
    // pins only the first two lines: the sentence and the path. The cause is checked next.
    EXPECT_EQ(written.error, u"ファイルを作成できませんでした。\n"_s + path + u"\n"_s +
                                 written.error.section(u'\n', 2))
        << written.error.toStdString();
    EXPECT_TRUE(written.error.section(u'\n', 2).startsWith(kDiskFull)) << written.error.toStdString();
    if (c.older > 0) {
        EXPECT_TRUE(test::FileBytes(path) == older) << "the older export was not left whole";
        // A second name here would be a file the failed write left beside the export.
        EXPECT_EQ(disk.Names(), QStringList{u"shifts.txt"_s});
    } else {
        EXPECT_TRUE(disk.Names().isEmpty()) << disk.Names().join(u" "_s).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportWritersOnAFullDisk,
                         ::testing::Combine(::testing::ValuesIn(kWriterCases),
                                            ::testing::ValuesIn(test::kFullDiskKinds)),
                         test::FullDiskRowCaseName<WriterCase>);

// The shift export screen, saved onto the full disk by its button: the
// user is told why, and no short file is left as if it had been made.
struct FullDiskScreenCase {
    const char* name;
    qint64 free;
    bool older;
};

class ShiftExportOnAFullDisk : public test::ExportScreenTest,
                               public ::testing::WithParamInterface<std::tuple<FullDiskScreenCase, FullDiskKind>> {
protected:
    void SetUp() override
    {
        // The days below are 1 + id % 28, so they stay within 1 to 28 (id 27 gives 28, id 28 gives
        // 01) and all rows fall inside the December period opened at the end.
        QString sql = uR"(
DELETE FROM 従業員情報; DELETE FROM シフト表;
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (0, '', '', 0);
INSERT INTO 従業員情報 (氏名ID, 氏名, 愛称, 退職) VALUES (1, '山田　太郎', 'たろう', 0);
)"_s;
        // 133 rows: about 8 KB of tab text, twice what fits.
        for (int id = 1; id <= 133; ++id)
            sql += u"INSERT INTO シフト表 VALUES (%1, '2026-12-%2', 1, 1, '山田　太郎', '09:00', '17:00', 60, 7, 0, 0, 0, 0, 0);\n"_s
                       .arg(id)
                       .arg(1 + id % 28, 2, 10, QLatin1Char('0'));
        w_.Run(sql);
        OpenSession(u"/x/divez.qrd"_s, QDate(2026, 12, 1), QDate(2026, 12, 31), &opener_);
    }
    FunctionOpener opener_{[](const QString&, const ScreenRequest&, QWidget*) { return 0; }};
};

TEST_P(ShiftExportOnAFullDisk, SaysTheDiskIsFullAndLeavesNoShortFile)
{
    const auto& [c, kind] = GetParam();
    FullDisk disk(kind, 64 * 1024);
    if (!disk.Ready()) {
        GTEST_SKIP() << "no right to mount a tmpfs here; the size-limit case covers the full disk";
    }
    const QByteArray older = "ＩＤ\t日付\r\n1\t2026/11/30\r\n";
    if (c.older) {
        ASSERT_TRUE(disk.Place(u"shift.txt"_s, older));
    }
    ASSERT_TRUE(disk.Fill(c.free)) << "free: " << disk.FreeBytes();
    Answers answers;
    answers.noTo = u"曜日別シフト表"_s;
    ShiftExportDialog dialog(context_);
    dialog.show();
    // Makes sure the export has all its rows; with fewer it might fit into the 4096 free bytes and
    // the save would rightly succeed.
    ASSERT_EQ(dialog.Preview()->RowCount(), 133);
    // The file handler reads savePath when the dialog asks for it, so it has to be set before the
    // click.
    answers.savePath = disk.PathOf(u"shift.txt"_s);
    disk.Hold([&] { QTest::mouseClick(dialog.findChild<QPushButton*>(u"Command10"_s), Qt::LeftButton); });
    ASSERT_FALSE(answers.messages.isEmpty());
    // Questions answered on the way are recorded too; the last message is the one that tells the
    // outcome.
    const QString told = answers.messages.last();
    EXPECT_FALSE(told.contains(u"作成しました"_s)) << told.toStdString();
    EXPECT_TRUE(told.startsWith(u"ファイルを作成できませんでした。\n"_s + answers.savePath + u"\n"_s + kDiskFull))
        << told.toStdString();
    EXPECT_EQ(answers.icons.last(), QMessageBox::Warning);
    EXPECT_TRUE(dialog.Summary().files.isEmpty());
    if (c.older) {
        EXPECT_TRUE(test::FileBytes(answers.savePath) == older) << "the older export was not left whole";
        EXPECT_EQ(disk.Names(), QStringList{u"shift.txt"_s});
    } else {
        EXPECT_TRUE(disk.Names().isEmpty()) << disk.Names().join(u" "_s).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShiftExportOnAFullDisk,
                         ::testing::Combine(::testing::Values(FullDiskScreenCase{"Onto4KFree", 4096, false},
                                                              FullDiskScreenCase{"FullDiskOverAnOlderExport", 0, true}),
                                            ::testing::ValuesIn(test::kFullDiskKinds)),
                         test::FullDiskRowCaseName<FullDiskScreenCase>);

}  // namespace
}  // namespace divez
