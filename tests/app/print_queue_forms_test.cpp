// Every form printed through a real print queue comes out as the PDF path
// writes it: the test's own cupsd (an A4 queue with a 12 pt unprintable edge
// as the system default, a Letter queue beside it), each form printed from
// its screen twice, once to the PDF file and once to the queue, both read
// back word by word.
#include "app/app_driver.h"
#include "core/printing/printer_catalog.h"
#include "printing/print_job.h"
#include "support/local_cups.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace divez {
namespace {

using test::Find;

// Runs `open` (the click that brings up the print dialog) and prints to the
// printer of that name; for the PDF output, into `pdf`.
void PrintThrough(test::AppDriver& app, const std::function<void()>& open, const QString& printer, const QString& pdf)
{
    const bool asked = app.WhenModal(open, [&](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), QStringLiteral("frmPrinter"));
        auto* names = Find<QComboBox>(dialog, QStringLiteral("Combo3"));
        ASSERT_NE(names, nullptr);
        const int index = names->findText(printer);
        ASSERT_GE(index, 0) << printer.toStdString();
        names->setCurrentIndex(index);
        emit names->activated(index);
        if (printer != PdfPrinterName()) {
            test::Click(Find<QPushButton>(dialog, QStringLiteral("Command1")));
            return;
        }
        app.QueueFile(pdf);
        app.WhenModal([&] { test::Click(Find<QPushButton>(dialog, QStringLiteral("Command1"))); },
                      [&](QWidget* files) {
                          auto* fileDialog = qobject_cast<QFileDialog*>(files);
                          ASSERT_NE(fileDialog, nullptr);
                          auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                          ASSERT_NE(name, nullptr);
                          test::TypeInto(name, pdf);
                          QTest::keyClick(name, Qt::Key_Return);
                      },
                      300);
    });
    ASSERT_TRUE(asked) << "no print dialog opened";
}

// Prints a form from its screen: `open` brings up the print dialog.
using PrintTwice = std::function<void(const std::function<void()>& open)>;

struct FormCase {
    const char* what;
    // Opens the form's screen as a person does and calls `twice` with the
    // click that prints it.
    std::function<void(test::AppDriver& app, const PrintTwice& twice)> drive;
    const char* shows;  // a word the form holds
    bool letterQueue = false;
};

void TypeThisMonth(QWidget* screen, const char* from = "DTPicker1", const char* to = "DTPicker2")
{
    test::TypeDate(Find<QDateEdit>(screen, QString::fromLatin1(from)), test::ThisMonthStart());
    test::TypeDate(Find<QDateEdit>(screen, QString::fromLatin1(to)), test::ThisMonthEnd());
}

void ShiftList(test::AppDriver& app, const PrintTwice& twice)
{
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label14")); }, [&](QWidget* screen) {
        TypeThisMonth(screen);
        twice([&] { test::Click(Find<QPushButton>(screen, QStringLiteral("Command9"))); });
    }));
}

void Calendar(test::AppDriver& app, const PrintTwice& twice)
{
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label19")); }, [&](QWidget* screen) {
        QWidget* button = nullptr;
        for (const char* name : {"Command3", "Command4"}) {
            auto* candidate = screen->findChild<QPushButton*>(QString::fromLatin1(name));
            if (candidate && candidate->isVisible())
                button = candidate;
        }
        twice([&] { test::Click(button); });
    }));
}

// 従業員別に印刷 for every employee: a calendar for each, one after another.
void CalendarPerEmployee(test::AppDriver& app, const PrintTwice& twice)
{
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label19")); }, [&](QWidget* screen) {
        test::Click(Find<QWidget>(screen, QStringLiteral("Check3")));
        auto* button = Find<QPushButton>(screen, QStringLiteral("Command4"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        twice([&] { test::Click(button); });
    }));
}

void PaySlips(test::AppDriver& app, const PrintTwice& twice)
{
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command2")); }, [&](QWidget* window) {
        TypeThisMonth(window);
        test::Click(Find<QPushButton>(window, QStringLiteral("Command8")));
        twice([&] { test::ClickMenuBarEntry(window, QStringLiteral("mnuPrint1")); });
    }));
}

void PayEnvelopes(test::AppDriver& app, const PrintTwice& twice)
{
    auto* action = app.window().findChild<QAction*>(QStringLiteral("mnuFukuro"));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(app.WhenModal([&] { action->trigger(); }, [&](QWidget* screen) {
        TypeThisMonth(screen);
        twice([&] { test::Click(Find<QPushButton>(screen, QStringLiteral("Command3"))); });
    }));
}

// The address print on the paper of that option, for the employee typed.
void Address(test::AppDriver& app, const PrintTwice& twice, const char* option)
{
    auto* action = app.window().findChild<QAction*>(QStringLiteral("mnuAtena2"));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(app.WhenModal([&] { action->trigger(); }, [&](QWidget* screen) {
        test::Click(Find<QRadioButton>(screen, QString::fromLatin1(option)));
        auto* names = Find<QComboBox>(screen, QStringLiteral("dbcName"));
        ASSERT_NE(names, nullptr);
        names->setFocus(Qt::MouseFocusReason);
        test::TypeInto(names, QStringLiteral("佐藤　花子"));
        QTest::keyClick(names, Qt::Key_Tab);
        twice([&] { test::Click(Find<QPushButton>(screen, QStringLiteral("Command3"))); });
    }));
}

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.what; }

class PrintQueueFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(PrintQueueFormTest, ThroughTheQueueAsInThePdfFile)
{
    if (const QString why = test::LocalCups::MissingReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const FormCase& c = GetParam();
    test::LocalCups cups;
    ASSERT_TRUE(cups.ok()) << cups.error().toStdString();
    const QString queue = c.letterQueue ? test::LocalCups::LetterQueue() : test::LocalCups::A4Queue();
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const QString pdf = app.OutputPath(QStringLiteral("path.pdf"));
    QString printed;
    c.drive(app, [&](const std::function<void()>& open) {
        PrintThrough(app, open, PdfPrinterName(), pdf);
        cups.ClearOutput(queue);
        PrintThrough(app, open, queue, {});
        printed = cups.WaitForOutput(queue);
    });
    const std::string shown = app.MessageTexts().join(QStringLiteral("\n---\n")).toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf)) << shown;
    // Each print told its end by the pages it put out: the PDF as saved,
    // once; neither the file nor the queue's pages as nothing printed.
    EXPECT_EQ(app.MessageTexts().count(PdfWrittenMessage(pdf)), 1) << shown;
    EXPECT_FALSE(app.MessageTexts().contains(NothingPrintedMessage())) << shown;
    ASSERT_FALSE(printed.isEmpty()) << "the queue printed nothing\n" << shown;
    EXPECT_TRUE(test::PdfText(printed).contains(QString::fromUtf8(c.shows))) << c.shows;
    const test::PdfLayout expected = test::ReadPdfLayout(pdf);
    ASSERT_FALSE(expected.words.isEmpty());
    const QString difference = test::LayoutDifference(expected, test::ReadPdfLayout(printed), 0.5);
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    if (!qEnvironmentVariableIsEmpty("DIVEZ_SAVE_PRINTS")) {
        const QString keep = qEnvironmentVariable("DIVEZ_SAVE_PRINTS") + QLatin1Char('/') + QString::fromLatin1(c.what);
        QFile::copy(pdf, keep + QStringLiteral("-pdf.pdf"));
        QFile::copy(printed, keep + QStringLiteral("-queue.pdf"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PrintQueueFormTest,
    ::testing::Values(
        FormCase{"ShiftList", ShiftList, "佐藤"},
        FormCase{"ShiftListOnALetterQueue", ShiftList, "佐藤", true},
        FormCase{"Calendar", Calendar, "花子"},
        // The last employee's calendar comes after the first one's.
        FormCase{"CalendarPerEmployee", CalendarPerEmployee, "美咲"},
        FormCase{"PaySlips", PaySlips, "給料"},
        FormCase{"PaySlipsOnALetterQueue", PaySlips, "給料", true},
        FormCase{"PayEnvelopes", PayEnvelopes, "給"},
        FormCase{"Postcard", [](test::AppDriver& app, const PrintTwice& twice) { Address(app, twice, "Option4"); }, "佐藤"},
        FormCase{"StandardEnvelope", [](test::AppDriver& app, const PrintTwice& twice) { Address(app, twice, "Option5"); }, "佐藤"},
        FormCase{"EnvelopeA5", [](test::AppDriver& app, const PrintTwice& twice) { Address(app, twice, "Option1"); }, "佐藤"},
        FormCase{"EnvelopeA4", [](test::AppDriver& app, const PrintTwice& twice) { Address(app, twice, "Option2"); }, "佐藤"}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace divez
