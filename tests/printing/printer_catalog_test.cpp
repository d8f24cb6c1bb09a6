// Texts of the print dialogs, the system printer list and opening a job on
// the current printer.
#include "core/printing/printer_catalog.h"
#include "support/fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// Checks paper codes, paper sizes and print dialog strings against literal expected texts, then
// tries the PDF output as a printer. The table-driven suites pass one code, or a code and a size,
// to a single function. The later tests each build their own SystemPrinterCatalog and go from
// listing to capabilities to a canvas that writes a file. The canvas test expects A4 from a new
// catalog, so when both run in one process a default paper set through one catalog must not reach
// the next.
struct CodeLabelCase {
    const char* name;
    int code;
    const char16_t* label;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const CodeLabelCase& c, std::ostream* os) { *os << c.name; }

class PaperCodeLabelTest : public ::testing::TestWithParam<CodeLabelCase> {};

TEST_P(PaperCodeLabelTest, NameAndCode)
{
    EXPECT_EQ(PaperCodeLabel(GetParam().code), QString::fromUtf16(GetParam().label));
}

// The cases sit on the edges of the ranges: 118 still has a name, 119 and 0 fall back to UNKNOWN,
// and both 256 and 520 read USER. The number in brackets is the code passed in, so 520 gives
// USER(520), not USER(256).
INSTANTIATE_TEST_SUITE_P(
    Cases, PaperCodeLabelTest,
    ::testing::Values(CodeLabelCase{"Letter", 1, u"LETTER(1)"}, CodeLabelCase{"A4", 9, u"A4(9)"},
                      CodeLabelCase{"Postcard", 43, u"JAPANESE_POSTCARD(43)"},
                      CodeLabelCase{"You4", 91, u"JENV_YOU4(91)"},
                      CodeLabelCase{"Last", 118, u"PENV_10_ROTATED(118)"},
                      CodeLabelCase{"Unknown", 119, u"UNKNOWN(119)"},
                      CodeLabelCase{"Zero", 0, u"UNKNOWN(0)"},
                      CodeLabelCase{"User", 256, u"USER(256)"},
                      CodeLabelCase{"DriverOwn", 520, u"USER(520)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DescriptionCase {
    const char* name;
    int code;
    // Given as width then height, while the size texts print height first: 100 and 148 become "H
    // 148 × W 100㎜".
    double widthMm, heightMm;
    const char16_t* text;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class PaperDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(PaperDescriptionTest, FixedTextOrPageSize)
{
    const DescriptionCase& c = GetParam();
    EXPECT_EQ(PaperDescription(c.code, QSizeF(c.widthMm, c.heightMm)), QString::fromUtf16(c.text));
}

// Codes 9, 1 and 41 have a fixed text, whereas 43, 256 and 300 spell out the page size. Halves go
// to the even neighbour: 182.5 gives 182, 257.5 gives 258, 100.5 gives 100 and 147.5 gives 148.
// Ordinary rounding up would fail on the widths.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaperDescriptionTest,
    ::testing::Values(
        DescriptionCase{"A4", 9, 210, 297, u"A4、210 x 297 mm"},
        DescriptionCase{"Letter", 1, 216, 279, u"レター、8 1/2 x 11 インチ"},
        DescriptionCase{"LastFixed", 41, 216, 330, u"ドイツ リーガル ファンフォールド、8 1/2 x 13 インチ"},
        DescriptionCase{"Postcard", 43, 100, 148, u"User Size  H 148 × W 100㎜"},
        DescriptionCase{"UserDefined", 256, 100.5, 147.5, u"ユーザー定義サイズ  H 148 × W 100㎜"},
        DescriptionCase{"HalvesToEven", 300, 182.5, 257.5, u"User Size  H 258 × W 182㎜"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterTexts, CopiesSourceAndNames)
{
    EXPECT_EQ(CopiesLine(999), u"このプリンターの最大印刷部数は　999枚です。"_s);
    EXPECT_EQ(CopiesLine(0), u"このプリンターの最大印刷部数は　0枚です。"_s);
    EXPECT_EQ(CopiesLine(-1), u"このプリンターの最大印刷部数は　-1枚です。"_s);
    EXPECT_EQ(PaperSourceText(1), u"上段のトレーの用紙を使います。"_s);
    EXPECT_EQ(PaperSourceText(14), u"カセットカートリッジの用紙を使います。"_s);
    // Source codes without a text give an empty string rather than a placeholder, including 12 and
    // 13 just below the known 14.
    for (int code : {0, 12, 13, 15, 257})
        EXPECT_TRUE(PaperSourceText(code).isEmpty()) << code;
    // A name that fills all 64 characters has no terminating null, so it must come back whole. A
    // shorter one ends at its first null and whatever follows is dropped.
    const QString full(64, u'x');
    EXPECT_EQ(PaperNameFromBlock(full), full);
    EXPECT_EQ(PaperNameFromBlock(u"A4"_s + QChar(u'\0') + u"garbage"_s), u"A4"_s);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(296.9), 297);
    // Only the leading @ goes; a family name without it passes through unchanged.
    EXPECT_EQ(PrintFaceFromChosenFamily(u"@ＭＳ ゴシック"_s), u"ＭＳ ゴシック"_s);
    EXPECT_EQ(PrintFaceFromChosenFamily(u"ＭＳ ゴシック"_s), u"ＭＳ ゴシック"_s);
}

TEST(PrinterTexts, FixedPitchFaces)
{
    // The two names differ only by the full-width Ｐ, so a comparison on a shared part of the name
    // would confuse them.
    EXPECT_TRUE(IsFixedPitchFace(u"ＭＳ ゴシック"_s));
    EXPECT_FALSE(IsFixedPitchFace(u"ＭＳ Ｐゴシック"_s));
}

TEST(SystemPrinters, PdfOutputIsAlwaysListed)
{
    SystemPrinterCatalog catalog;
    const QStringList names = catalog.PrinterNames();
    // Stops the test here on an empty list, because last() needs at least one element.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), PdfPrinterName());
    EXPECT_EQ(names.count(PdfPrinterName()), 1);

    PrinterCapabilities pdf = catalog.Capabilities(PdfPrinterName());
    EXPECT_EQ(pdf.paperCode, kPaperA4);
    // Codes and names are parallel lists: an index into one has to be valid in the other.
    EXPECT_EQ(pdf.paperCodes.size(), pdf.paperNames.size());
    EXPECT_TRUE(pdf.paperCodes.contains(kPaperJapanesePostcard));
    EXPECT_FALSE(pdf.maxCopies.has_value());
    EXPECT_FALSE(catalog.HasPropertySheet(PdfPrinterName()));

    EXPECT_TRUE(catalog.SetDefaultPaper(PdfPrinterName(), kPaperJapanesePostcard));
    // Read again because pdf is a value taken before the change; the new default shows only in a
    // fresh query.
    pdf = catalog.Capabilities(PdfPrinterName());
    EXPECT_EQ(pdf.paperCode, kPaperJapanesePostcard);
    EXPECT_EQ(pdf.physicalSizeMm, QSizeF(100, 148));
    EXPECT_FALSE(catalog.SetDefaultPaper(PdfPrinterName(), 0));
    EXPECT_FALSE(catalog.SetDefaultPaper(u"no such printer"_s, kPaperA4));
    EXPECT_TRUE(catalog.Capabilities(u"no such printer"_s).paperCodes.isEmpty());
}

TEST(OpenPrintCanvas, PdfOutputWritesTheChosenFile)
{
    QTemporaryDir dir;
    SystemPrinterCatalog catalog;
    CurrentPrinter printer{PdfPrinterName(), {}};
    QString error;
    // With no file chosen the PDF output gives no canvas and fills in the error text.
    EXPECT_EQ(OpenPrintCanvas(printer, catalog, u"一覧"_s, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    printer.pdfFile = dir.filePath(u"out.pdf"_s);
    auto canvas = OpenPrintCanvas(printer, catalog, u"一覧"_s, &error);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->Setup().size.windowsId(), kPaperA4);
    canvas->PrintAt(10, 10, u"テスト"_s);
    // The file is looked for only after EndDoc has finished the document.
    EXPECT_TRUE(canvas->EndDoc());
    EXPECT_TRUE(QFile::exists(printer.pdfFile));
}

TEST(OpenPrintCanvas, MissingPrinterIsReported)
{
    SystemPrinterCatalog catalog;
    QString error;
    EXPECT_EQ(OpenPrintCanvas({u"gone"_s, {}}, catalog, {}, &error), nullptr);
    // The message has to name the printer, so the user can tell which one is gone.
    EXPECT_TRUE(error.contains(u"gone"_s));
}

}  // namespace
}  // namespace divez
