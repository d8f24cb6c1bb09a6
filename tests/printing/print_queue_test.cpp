// Printing through a real print service: the test's own cupsd with an A4
// queue (the system default) and a Letter queue, each writing what it prints
// into a file that is read back and laid beside the PDF path's file.
#include "core/printing/print_canvas.h"
#include "core/printing/print_queues.h"
#include "core/printing/printer_catalog.h"
#include "printing/print_dialog.h"
#include "printing/print_job.h"
#include "ui/messages.h"
#include "workplace/session_state.h"
#include "support/local_cups.h"

#include <QComboBox>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using Draw = std::function<void(PrintCanvas&)>;

class PrintQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = test::LocalCups::MissingReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        cups_ = std::make_unique<test::LocalCups>();
        ASSERT_TRUE(cups_->ok()) << cups_->error().toStdString();
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages_ << r.text;
            return QMessageBox::Ok;
        });
        installed_ = true;
    }
    void TearDown() override
    {
        if (installed_)
            SetMessageHandler(previous_);
        cups_.reset();
    }

    // The form drawn on the PDF path, read back.
    test::PdfLayout ThroughPdf(const Draw& draw)
    {
        const CurrentPrinter pdf{PdfPrinterName(), dir_.filePath(u"path.pdf"_s)};
        QString error;
        auto canvas = OpenPrintCanvas(pdf, catalog_, u"帳票"_s, &error);
        EXPECT_NE(canvas, nullptr) << error.toStdString();
        if (!canvas)
            return {};
        draw(*canvas);
        EXPECT_TRUE(canvas->EndDoc()) << canvas->ErrorString().toStdString();
        return test::ReadPdfLayout(pdf.pdfFile);
    }

    // The form printed through the queue, read back from what it printed.
    test::PdfLayout ThroughQueue(const QString& queue, const Draw& draw)
    {
        cups_->ClearOutput(queue);
        QString error;
        auto canvas = OpenPrintCanvas({queue, {}}, catalog_, u"帳票"_s, &error);
        EXPECT_NE(canvas, nullptr) << error.toStdString();
        if (!canvas)
            return {};
        draw(*canvas);
        EXPECT_TRUE(canvas->EndDoc()) << canvas->ErrorString().toStdString();
        const QString out = cups_->WaitForOutput(queue);
        EXPECT_FALSE(out.isEmpty()) << "the queue printed nothing";
        return out.isEmpty() ? test::PdfLayout{} : test::ReadPdfLayout(out);
    }

    // A page whose words lie on every edge of the sheet, two millimetres in.
    static void EdgeWords(PrintCanvas& c)
    {
        const QSizeF sheet = c.Setup().SizeMm();
        c.SetFont(u"ＭＳ ゴシック"_s, 10);
        const double w = c.TextWidth(u"Ｍ"_s);
        const double h = c.TextHeight();
        c.PrintAt(2, 2, u"左上"_s);
        c.PrintAt(sheet.width() - 2 - 2 * w, 2, u"右上"_s);
        c.PrintAt(2, sheet.height() - 2 - h, u"左下"_s);
        c.PrintAt(sheet.width() - 2 - 2 * w, sheet.height() - 2 - h, u"右下"_s);
        c.PrintAt(sheet.width() / 2, sheet.height() / 2, u"中央"_s);
    }

    std::unique_ptr<test::LocalCups> cups_;
    SystemPrinterCatalog catalog_;
    QTemporaryDir dir_;
    QStringList messages_;
    MessageHandler previous_;
    bool installed_ = false;
};

TEST_F(PrintQueueTest, AStoppedQueueThatTakesJobsIsToldAsWaiting)
{
    const QString queue = test::LocalCups::A4Queue();
    EXPECT_TRUE(catalog_.WaitingText(queue).isEmpty());
    ASSERT_TRUE(cups_->Disable(queue));
    const QString waiting = catalog_.WaitingText(queue);
    EXPECT_TRUE(waiting.contains(queue)) << waiting.toStdString();
    EXPECT_TRUE(waiting.contains(u"停止しています"_s)) << waiting.toStdString();
    // It still takes the print: nothing refuses it.
    EXPECT_TRUE(catalog_.UnavailableText(queue).isEmpty());
    // The print dialog says so when 印刷 is pressed, and the print goes on.
    SessionState session;
    CurrentPrinter printer{queue, {}};
    PrintDialog dialog(session, printer, catalog_);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"Command1"_s), Qt::LeftButton);
    EXPECT_EQ(messages_, QStringList{waiting});
    EXPECT_TRUE(session.PrintConfirmed);
    ASSERT_TRUE(cups_->Enable(queue));
    EXPECT_TRUE(catalog_.WaitingText(queue).isEmpty());
}

TEST_F(PrintQueueTest, WithoutAStoredPrinterTheSystemDefaultIsChosen)
{
    const QStringList names = catalog_.PrinterNames();
    // The default queue is not the first in the list's order.
    ASSERT_LT(names.indexOf(test::LocalCups::LetterQueue()), names.indexOf(test::LocalCups::A4Queue()));
    EXPECT_EQ(catalog_.DefaultPrinterName(), test::LocalCups::A4Queue());
    EXPECT_EQ(FallbackPrinterName(catalog_), test::LocalCups::A4Queue());

    SessionState session;
    CurrentPrinter none;
    PrintDialog dialog(session, none, catalog_);
    EXPECT_EQ(none.deviceName, test::LocalCups::A4Queue());
    EXPECT_EQ(dialog.findChild<QComboBox*>(u"Combo3"_s)->currentText(), test::LocalCups::A4Queue());
    EXPECT_TRUE(dialog.GoneNotice().isEmpty());
}

struct SheetCase {
    const char* what;
    QPageSize::PageSizeId paper;
    QPageLayout::Orientation orientation;
    bool letterQueue;  // printed on the Letter queue
};

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.what; }

class PrintQueueSheetTest : public PrintQueueTest, public ::testing::WithParamInterface<SheetCase> {};

// Every form is laid out from the sheet's corner: through a queue it lands
// where the PDF file has it, on the paper the form asks for, words at the
// very edges included (the printer's unprintable edge does not move them).
TEST_P(PrintQueueSheetTest, QueueOutputMatchesThePdfPath)
{
    const SheetCase& c = GetParam();
    const Draw draw = [&c](PrintCanvas& canvas) {
        canvas.SetPageSize(QPageSize(c.paper));
        canvas.SetOrientation(c.orientation);
        EdgeWords(canvas);
        canvas.NewPage();
        EdgeWords(canvas);
    };
    const test::PdfLayout pdf = ThroughPdf(draw);
    ASSERT_EQ(pdf.pages.size(), 2);
    ASSERT_EQ(pdf.words.size(), 10);
    const QString queue = c.letterQueue ? test::LocalCups::LetterQueue() : test::LocalCups::A4Queue();
    const test::PdfLayout printed = ThroughQueue(queue, draw);
    const QString difference = test::LayoutDifference(pdf, printed, 0.5);
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PrintQueueSheetTest,
    ::testing::Values(SheetCase{"A4Portrait", QPageSize::A4, QPageLayout::Portrait, false},
                      SheetCase{"A4Landscape", QPageSize::A4, QPageLayout::Landscape, false},
                      SheetCase{"A4OnALetterQueue", QPageSize::A4, QPageLayout::Portrait, true},
                      SheetCase{"A4LandscapeOnALetterQueue", QPageSize::A4, QPageLayout::Landscape, true},
                      SheetCase{"Postcard", QPageSize::Postcard, QPageLayout::Portrait, false},
                      SheetCase{"EnvelopeChou3", QPageSize::EnvelopeChou3, QPageLayout::Portrait, false},
                      SheetCase{"EnvelopeC5", QPageSize::EnvelopeC5, QPageLayout::Portrait, false},
                      SheetCase{"EnvelopeKaku2", QPageSize::EnvelopeKaku2, QPageLayout::Portrait, false}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.what); });

// A paper the user chose for the printer (an envelope) is the paper the
// queue prints on, whatever its own.
TEST_F(PrintQueueTest, ThePaperTheUserChoseHolds)
{
    const QString queue = test::LocalCups::LetterQueue();
    ASSERT_TRUE(catalog_.SetDefaultPaper(queue, QPageSize(QPageSize::EnvelopeChou3).windowsId()));
    const test::PdfLayout printed = ThroughQueue(queue, [](PrintCanvas& c) { EdgeWords(c); });
    ASSERT_EQ(printed.pages.size(), 1);
    const QSizeF chou3 = QPageSize(QPageSize::EnvelopeChou3).size(QPageSize::Point);
    EXPECT_NEAR(printed.pages[0].width(), chou3.width(), 1.5);
    EXPECT_NEAR(printed.pages[0].height(), chou3.height(), 1.5);
}

TEST_F(PrintQueueTest, AQueueRefusingJobsIsToldBeforeAnythingIsDrawn)
{
    ASSERT_TRUE(cups_->Reject(test::LocalCups::A4Queue()));
    QString error;
    EXPECT_EQ(OpenPrintCanvas({test::LocalCups::A4Queue(), {}}, catalog_, {}, &error), nullptr);
    EXPECT_EQ(error, QueueProblemText(test::LocalCups::A4Queue(), QueueCondition::NotAccepting));

    bool drawn = false;
    EXPECT_FALSE(RunPrintJob(nullptr, {test::LocalCups::A4Queue(), {}}, catalog_, u"一覧"_s,
                             [&](PrintCanvas&) { drawn = true; }));
    EXPECT_FALSE(drawn);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith(u"印刷できませんでした。\nプリンタ「OfficeA4」は印刷の受け付けを止めています。"_s))
        << messages_[0].toStdString();
}

struct HandOverCase {
    const char* what;
    std::function<void(test::LocalCups&)> happen;  // between the drawing and the job's end
    QueueCondition told;
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.what; }

class PrintQueueHandOverTest : public PrintQueueTest, public ::testing::WithParamInterface<HandOverCase> {};

// The queue's own answer to the hand-over is read: a job it does not take
// is a failed print with the queue and the cause named, never a success.
TEST_P(PrintQueueHandOverTest, AJobTheQueueDoesNotTakeFailsWithItsCause)
{
    const QString queue = test::LocalCups::A4Queue();
    cups_->ClearOutput(queue);
    QString error;
    auto canvas = OpenPrintCanvas({queue, {}}, catalog_, u"一覧"_s, &error);
    ASSERT_NE(canvas, nullptr) << error.toStdString();
    canvas->PrintAt(20, 20, u"消えてはいけない印刷"_s);
    GetParam().happen(*cups_);
    EXPECT_FALSE(canvas->EndDoc());
    EXPECT_EQ(canvas->ErrorString(), QueueProblemText(queue, GetParam().told));
    EXPECT_TRUE(canvas->ErrorString().contains(queue));
    EXPECT_EQ(canvas->PagesPrinted(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, PrintQueueHandOverTest,
    ::testing::Values(
        HandOverCase{"QueueRejects", [](test::LocalCups& c) { c.Reject(test::LocalCups::A4Queue()); },
                     QueueCondition::NotAccepting},
        HandOverCase{"QueueRemoved", [](test::LocalCups& c) { c.Remove(test::LocalCups::A4Queue()); },
                     QueueCondition::Missing},
        HandOverCase{"ServiceStopped", [](test::LocalCups& c) { c.Stop(); }, QueueCondition::ServiceDown}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.what); });

struct GoneCase {
    const char* what;
    bool stopService;  // else the queue is removed
    QueueCondition told;
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.what; }

class PrintQueueGoneTest : public PrintQueueTest, public ::testing::WithParamInterface<GoneCase> {};

// A stored queue that has gone is not swapped for another in silence: the
// dialog says why when it opens, and the user chooses.
TEST_P(PrintQueueGoneTest, TheDialogSaysSoWhenItOpens)
{
    const QString stored = test::LocalCups::A4Queue();
    if (GetParam().stopService)
        cups_->Stop();
    else
        ASSERT_TRUE(cups_->Remove(stored));
    SessionState session;
    CurrentPrinter printer{stored, {}};
    PrintDialog dialog(session, printer, catalog_);
    EXPECT_NE(printer.deviceName, stored);
    dialog.show();
    QTRY_COMPARE(messages_.size(), 1);
    EXPECT_EQ(messages_[0], QueueProblemText(stored, GetParam().told));
    EXPECT_TRUE(messages_[0].contains(stored));

    // Printing on to the stored name is told, not lost.
    QString error;
    EXPECT_EQ(OpenPrintCanvas({stored, {}}, catalog_, {}, &error), nullptr);
    EXPECT_EQ(error, QueueProblemText(stored, GetParam().told));
}

INSTANTIATE_TEST_SUITE_P(Causes, PrintQueueGoneTest,
                         ::testing::Values(GoneCase{"QueueRemoved", false, QueueCondition::Missing},
                                           GoneCase{"ServiceStopped", true, QueueCondition::ServiceDown}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace divez
