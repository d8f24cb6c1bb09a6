// A print run of the pay screens ends, when its PDF file was written whole,
// with one message that names the file; a run that failed or wrote nothing
// never says "saved".
#include "payroll/pay_envelope_dialog.h"
#include "core/printing/print_canvas.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "ui/screen_requests.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

struct EndCase {
    const char* what;
    bool pdfPrinter;       // the chosen printer is the PDF file (else paper)
    bool writable;         // the file's folder exists
    bool payMode;          // pay envelopes of a period without pay: nothing to print
    bool saysSaved;
    const char* lastWords; // how the last message starts
};

class PrintEndMessageTest : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override
    {
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            return (r.buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        session.CompanyName = QStringLiteral("ダイブ商店");
    }
    void TearDown() override { SetMessageHandler(previous); }

    test::TempWorkplace w{true};
    SessionState session;
    QStringList messages;
    MessageHandler previous;
    QTemporaryDir dir;
};

TEST_P(PrintEndMessageTest, EnvelopeRunForEveryone)
{
    const EndCase& c = GetParam();
    const QString pdf = c.writable ? dir.filePath(QStringLiteral("封筒.pdf"))
                                   : dir.filePath(QStringLiteral("no/such/folder/封筒.pdf"));
    PayrollRunWindow::PrintService service;
    service.confirm = [](QWidget&) { return true; };
    service.open = [&](const QString&, QString*) -> std::unique_ptr<PrintCanvas> {
        return PainterCanvas::ForPdfFile(pdf);
    };
    const bool pdfPrinter = c.pdfPrinter;
    service.pdfFile = [&pdf, pdfPrinter] { return pdfPrinter ? pdf : QString(); };

    // Without attendance nobody has pay once salaries and passes are gone.
    if (c.payMode)
        w.Run(QStringLiteral("UPDATE 従業員情報 SET 給料 = 0, 通勤手当 = 0, 定期代 = 0"));
    PayEnvelopeDialog d(w.db(), &session);
    d.SetPrintService(service);
    // Bonus envelopes print for everyone listed; pay envelopes of a period
    // long before the sample's attendance print for nobody (see above).
    const QDate day = c.payMode ? QDate(2001, 1, 1) : QDate::currentDate();
    PayEnvelopeRequest request;
    request.from = day;
    request.to = c.payMode ? QDate(2001, 1, 31) : day;
    request.payEnvelopes = c.payMode;
    d.Apply(request);
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);

    const QString saved = QStringLiteral("PDF ファイルを保存しました。\n") + QDir::toNativeSeparators(pdf);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.count(saved), c.saysSaved ? 1 : 0) << messages.join(QStringLiteral("\n---\n")).toStdString();
    if (!c.saysSaved) {
        for (const QString& m : std::as_const(messages))
            EXPECT_FALSE(m.startsWith(QStringLiteral("PDF ファイルを保存しました。"))) << m.toStdString();
    }
    EXPECT_TRUE(messages.last().startsWith(QString::fromUtf8(c.lastWords))) << messages.last().toStdString();
    EXPECT_EQ(QFile::exists(pdf), c.writable && !c.payMode);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PrintEndMessageTest,
    ::testing::Values(
        EndCase{"Written", true, true, false, true, "PDF ファイルを保存しました。"},
        EndCase{"NotWritable", true, false, false, false, "印刷できませんでした。"},
        EndCase{"PaperPrinter", false, true, false, false, "該当するすべての給料袋を印刷しました。"},
        EndCase{"NothingToPrint", true, true, true, false, "印刷するページがありませんでした。"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace divez
