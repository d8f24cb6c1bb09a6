// A print to a PDF file onto a disk that is full, over an older PDF of that
// name: the run is told as not printed, with the file and the cause; the
// older PDF stays byte for byte and no short file is left. With room, the
// whole PDF is written and told as saved. Also a read-only older file and a
// folder at the path.
#include "core/printing/print_canvas.h"
#include "core/printing/printer_catalog.h"
#include "printing/print_job.h"
#include "support/fixture.h"
#include "support/full_disk.h"
#include "support/pdf_only_printers.h"
#include "ui/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::StringLiterals;

// Three pages of text: a PDF of some KB, more than the room left.
void DrawPages(PrintCanvas& canvas)
{
    for (int page = 1; page <= 3; ++page) {
        for (int line = 0; line < 40; ++line)
            canvas.PrintAt(10, 10 + line * 6, u"勤務実績表 %1 行 %2 従業員 ﾃｽﾄ"_s.arg(page).arg(line));
        if (page < 3)
            canvas.NewPage();
    }
}

struct PdfRunOutcome {
    bool printed = false;
    QStringList told;
};

PdfRunOutcome PrintToPdf(const QString& path, const std::function<void(const std::function<void()>&)>& hold)
{
    PdfRunOutcome outcome;
    test::PdfOnlyPrinters catalog;
    const MessageHandler previous = SetMessageHandler([&](QWidget*, const MessageRequest& r) {
        outcome.told << r.text;
        return QMessageBox::Ok;
    });
    hold([&] {
        outcome.printed = RunPrintJob(nullptr, CurrentPrinter{PdfPrinterName(), path}, catalog, u"勤務実績表"_s, DrawPages);
    });
    SetMessageHandler(previous);
    return outcome;
}

const QByteArray kOlderPdf = "%PDF-1.4\n% an older print of the same name\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

struct RoomCase {
    const char* name;
    qint64 free;  // bytes left for the new file
};

class PdfOnAFullDisk : public test::FullDiskTest<std::tuple<RoomCase, test::FullDiskKind>> {};

TEST_P(PdfOnAFullDisk, IsToldWithItsCauseAndTheOlderPdfStays)
{
    const RoomCase room = std::get<0>(GetParam());
    const QString target = disk.PathOf(u"print.pdf"_s);
    ASSERT_TRUE(disk.Place(u"print.pdf"_s, kOlderPdf));
    ASSERT_TRUE(disk.Fill(room.free)) << "free: " << disk.FreeBytes();
    const PdfRunOutcome outcome = PrintToPdf(target, [&](const std::function<void()>& work) { disk.Hold(work); });
    EXPECT_FALSE(outcome.printed);
    ASSERT_EQ(outcome.told.size(), 1) << outcome.told.join(u'|').toStdString();
    const QString& text = outcome.told.first();
    EXPECT_FALSE(text.contains(u"保存しました"_s)) << text.toStdString();
    EXPECT_TRUE(text.startsWith(u"印刷できませんでした。\nPDF ファイル「"_s + target + u"」を保存できませんでした。\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"ディスクの空き容量が足りないため、"_s)) << text.toStdString();
    EXPECT_EQ(test::FileBytes(target), kOlderPdf);
    EXPECT_EQ(disk.Names(), QStringList{u"print.pdf"_s});
}

const RoomCase kRoomCases[] = {{"NoRoom", 0}, {"RoomForAPiece", 4096}};

INSTANTIATE_TEST_SUITE_P(Disks, PdfOnAFullDisk,
                         ::testing::Combine(::testing::ValuesIn(kRoomCases), ::testing::ValuesIn(test::kFullDiskKinds)),
                         test::FullDiskRowCaseName<RoomCase>);

TEST(PdfWithRoom, TheWholeFileReplacesTheOlderOneAndIsToldAsSaved)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"print.pdf"_s);
    {
        QFile older(target);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(kOlderPdf);
    }
    const PdfRunOutcome outcome = PrintToPdf(target, [](const std::function<void()>& work) { work(); });
    EXPECT_TRUE(outcome.printed);
    ASSERT_EQ(outcome.told.size(), 1);
    EXPECT_EQ(outcome.told.first(), PdfWrittenMessage(target));
    const QByteArray written = test::FileBytes(target);
    EXPECT_TRUE(written.startsWith("%PDF-")) << written.left(16).toStdString();
    EXPECT_TRUE(written.trimmed().endsWith("%%EOF"));
    EXPECT_GT(written.size(), kOlderPdf.size());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"print.pdf"_s});
}

// A read-only older PDF is not replaced behind the user's back, and a
// folder of that name is no file: each told with its cause.
struct RefusedCase {
    const char* name;
    const char* cause;
    bool folder;
};

class PdfRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PdfRefused, IsToldAndNothingChanges)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"print.pdf"_s);
    if (GetParam().folder) {
        ASSERT_TRUE(QDir().mkpath(target));
    } else {
        QFile older(target);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(kOlderPdf);
        older.close();
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    const PdfRunOutcome outcome = PrintToPdf(target, [](const std::function<void()>& work) { work(); });
    EXPECT_FALSE(outcome.printed);
    ASSERT_EQ(outcome.told.size(), 1);
    EXPECT_TRUE(outcome.told.first().contains(target)) << outcome.told.first().toStdString();
    EXPECT_TRUE(outcome.told.first().contains(QString::fromUtf8(GetParam().cause))) << outcome.told.first().toStdString();
    if (!GetParam().folder) {
        EXPECT_EQ(test::FileBytes(target), kOlderPdf);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"print.pdf"_s});
}

INSTANTIATE_TEST_SUITE_P(Targets, PdfRefused,
                         ::testing::Values(RefusedCase{"ReadOnlyOlderFile", "読み取り専用", false},
                                           RefusedCase{"FolderAtThePath", "フォルダー", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
