// The printers' listing read by a short process of divez's own: what it
// writes is taken only whole, and a process that fails, hangs or writes
// something else gives nothing, so the catalog asks itself as before.
#include "shell/printer_listing_child.h"
#include "core/printing/printer_catalog.h"
#include "support/local_cups.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace divez {
namespace {

const PrinterListing kTwoQueues{{QStringLiteral("事務所A4"), QStringLiteral("LetterQ/copy"), PdfPrinterName()},
                                QStringLiteral("事務所A4")};

TEST(PrinterListingText, ReadsBackWhatWasWritten)
{
    for (const PrinterListing& listing : {kTwoQueues, PrinterListing{{PdfPrinterName()}, QString()}}) {
        const std::optional<PrinterListing> read = DecodePrinterListing(EncodePrinterListing(listing));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->names, listing.names);
        EXPECT_EQ(read->defaultName, listing.defaultName);
    }
}

TEST(PrinterListingText, RefusesWhatIsNoWholeListing)
{
    const QByteArray whole = EncodePrinterListing(kTwoQueues);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"its last line unended", whole.chopped(1)},
        {"cut before the PDF output", whole.left(whole.indexOf("LetterQ"))},
        {"another program's words", QByteArrayLiteral("Usage: divez [file]\n\n") + PdfPrinterName().toUtf8() + '\n'},
        {"an empty printer line", whole + '\n'},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DecodePrinterListing(c.bytes).has_value()) << c.what;
}

// A stand-in for the listing process: a shell script of `body`.
class ListingProgram {
public:
    explicit ListingProgram(const QByteArray& body) : path_(dir_.filePath(QStringLiteral("lister")))
    {
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\n" + body + '\n');
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    QByteArray path() const { return QFile::encodeName(path_); }

private:
    QTemporaryDir dir_;
    QString path_;
};

TEST(PrinterListingProcess, TakesTheListingItWrote)
{
    const QByteArray listing = EncodePrinterListing(kTwoQueues);
    // Written in two parts, the option it was given checked.
    const ListingProgram program("[ \"$1\" = --printer-listing ] || exit 3\nprintf '%s' '" +
                                 listing.left(30) + "'\nsleep 0.1\nprintf '%s' '" + listing.mid(30) + "'");
    const std::optional<PrinterListing> read = ReadPrinterListingOf(program.path().constData());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->names, kTwoQueues.names);
    EXPECT_EQ(read->defaultName, kTwoQueues.defaultName);
}

TEST(PrinterListingProcess, GivesNothingWhenTheProcessFailsHangsOrIsMissing)
{
    const QByteArray listing = EncodePrinterListing(kTwoQueues);
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"the listing written, then a failure", "printf '%s' '" + listing + "'\nexit 1"},
        {"killed", "printf '%s' '" + listing + "'\nkill -9 $$"},
        {"nothing written", "exit 0"},
        {"still running", "printf '%s' '" + listing + "'\nexec sleep 30"},
    };
    for (const auto& c : cases) {
        const ListingProgram program(c.body);
        EXPECT_FALSE(ReadPrinterListingOf(program.path().constData(), 1500).has_value()) << c.what;
    }
    QTemporaryDir empty;
    EXPECT_FALSE(ReadPrinterListingOf(QFile::encodeName(empty.filePath(QStringLiteral("none"))).constData()));
}

// The built divez lists the printers of a print service of the test's own
// as this process's print libraries list them.
TEST(PrinterListingProcess, TheProgramListsWhatThePrintLibrariesList)
{
    if (const QString why = test::LocalCups::MissingReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    test::LocalCups cups;
    ASSERT_TRUE(cups.ok()) << cups.error().toStdString();
    const QByteArray divez = qgetenv("DIVEZ_PROGRAM_DIR") + "/divez";
    const std::optional<PrinterListing> read = ReadPrinterListingOf(divez.constData());
    ASSERT_TRUE(read.has_value());
    const PrinterListing here = ReadSystemPrinterListing();
    EXPECT_EQ(read->names, here.names);
    EXPECT_EQ(read->defaultName, here.defaultName);
    EXPECT_TRUE(read->names.contains(test::LocalCups::LetterQueue()));
    EXPECT_EQ(read->defaultName, test::LocalCups::A4Queue());
}

// The catalog's read ahead takes the reader's listing, and asks the print
// libraries itself when the reader finds none.
TEST(PrinterListingProcess, TheReadAheadTakesTheReadersListingOrAsksItself)
{
    {
        SystemPrinterCatalog catalog;
        catalog.SetListingReader([] { return std::optional<PrinterListing>(kTwoQueues); });
        catalog.ReadAhead();
        const std::optional<PrinterListing> taken = catalog.TakeReadAhead();
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(taken->names, kTwoQueues.names);
        EXPECT_EQ(taken->defaultName, kTwoQueues.defaultName);
    }
    SystemPrinterCatalog catalog;
    catalog.SetListingReader([] { return std::optional<PrinterListing>(); });
    catalog.ReadAhead();
    const std::optional<PrinterListing> taken = catalog.TakeReadAhead();
    ASSERT_TRUE(taken.has_value());
    EXPECT_TRUE(taken->names.contains(PdfPrinterName()));
}

}  // namespace
}  // namespace divez
