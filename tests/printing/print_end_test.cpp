// How the end of a print job is told: a job that drew no page printed
// nothing and wrote no file, and says so rather than "saved"; a job with
// pages into a PDF file names the file; a print to paper that went out
// says nothing more.
#include "core/printing/print_canvas.h"
#include "printing/print_job.h"
#include "support/messages_kept.h"
#include "support/pdf_only_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::StringLiterals;

struct EndCase {
    const char* what;
    int pages;     // pages the draw puts out
    bool printed;  // what RunPrintJob returns
    bool file;     // a PDF file is there afterwards
    const char* told;
};

class PrintEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(PrintEndTest, RunPrintJobTellsWhatWentOut)
{
    const EndCase& c = GetParam();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"勤務実績表.pdf"_s);
    test::PdfOnlyPrinters printers;
    test::MessagesKept told;
    const int pages = c.pages;
    const bool printed = RunPrintJob(nullptr, CurrentPrinter{PdfPrinterName(), pdf}, printers, u"勤務実績表"_s,
                                     [pages](PrintCanvas& canvas) {
                                         // A heading set up but no row: what an empty list draws.
                                         canvas.SetFont(u"IPAGothic"_s, 10);
                                         for (int page = 1; page <= pages; ++page) {
                                             if (page > 1)
                                                 canvas.NewPage();
                                             canvas.PrintAt(10, 10, u"勤務実績表 %1"_s.arg(page));
                                         }
                                     });
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(QFile::exists(pdf), c.file);
    const QString expected = QString::fromUtf8(c.told).replace(u"{pdf}"_s, QDir::toNativeSeparators(pdf));
    EXPECT_EQ(told.texts, QStringList{expected}) << told.texts.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, PrintEndTest,
    ::testing::Values(EndCase{"NoPage", 0, false, false, "印刷するページがありませんでした。何も印刷されていません。"},
                      EndCase{"OnePage", 1, true, true, "PDF ファイルを保存しました。\n{pdf}"},
                      EndCase{"ThreePages", 3, true, true, "PDF ファイルを保存しました。\n{pdf}"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.what); });

// The screens that keep their own canvas tell their end from its pages.
TEST(PrintDoneTest, TheEndIsToldFromThePagesThatWentOut)
{
    struct Row {
        int pages;
        const char* pdfFile;
        bool wentOut;
        QStringList told;
    };
    const QList<Row> rows{
        {0, "", false, {u"印刷するページがありませんでした。何も印刷されていません。"_s}},
        {0, "/tmp/a.pdf", false, {u"印刷するページがありませんでした。何も印刷されていません。"_s}},
        {2, "", true, {}},
        {2, "/tmp/a.pdf", true, {u"PDF ファイルを保存しました。\n/tmp/a.pdf"_s}},
    };
    for (const Row& r : rows) {
        test::MessagesKept told;
        EXPECT_EQ(TellPrintDone(nullptr, r.pages, QString::fromUtf8(r.pdfFile)), r.wentOut) << r.pages << r.pdfFile;
        EXPECT_EQ(told.texts, r.told) << r.pages << r.pdfFile;
    }
}

}  // namespace
}  // namespace divez
