// Printing to the PDF printer in the linked program, reached from the main
// window's links with clicks: the shift list and the month calendar, through
// the print dialog (印刷 → the PDF file) and through the PDF link. The PDFs
// are read back. The calendar shows each person's nickname.
#include "app/app_driver.h"

#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;


struct PrintCase {
    const char* what;
    const char* link;        // the main window's link
    const char* form;        // the screen it opens
    const char* printButton; // 印刷 on that screen ("" when the PDF link is used)
    const char* pdfLink;     // the PDF link on that screen ("" when the button is used)
    bool typesPeriod;        // the screen has the DTPicker1/2 period
    const char* names;       // names the PDF shows, "|" between them
};

class PrintFromMainWindowTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintFromMainWindowTest, WritesAPdfThatNamesTheStaff)
{
    const PrintCase& c = GetParam();
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const QString pdf = app.OutputPath(QStringLiteral("out.pdf"));
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QString::fromLatin1(c.link)); }, [&](QWidget* screen) {
        EXPECT_EQ(screen->objectName(), QString::fromLatin1(c.form));
        if (c.typesPeriod) {
            test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), test::ThisMonthStart());
            test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        }
        if (*c.printButton) {
            // Screens keep two print buttons in one place and show the one
            // that fits the chosen layout.
            QWidget* button = nullptr;
            for (const QString& name : QString::fromLatin1(c.printButton).split(QLatin1Char('|'))) {
                auto* candidate = screen->findChild<QPushButton*>(name);
                if (candidate && candidate->isVisible())
                    button = candidate;
            }
            app.PrintThroughDialog([&] { test::Click(button); }, pdf);
        } else {
            app.QueueFile(pdf);
            auto* link = Find<QWidget>(screen, QString::fromLatin1(c.pdfLink));
            ASSERT_NE(link, nullptr);
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
        }
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(test::PdfPages(pdf), 1);
    const QString text = test::PdfText(pdf);
    for (const QString& name : QString::fromUtf8(c.names).split(QLatin1Char('|')))
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << "\n" << text.left(600).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Prints, PrintFromMainWindowTest,
    ::testing::Values(PrintCase{"ShiftListPrintButton", "Label14", "DialogPrintS1", "Command9", "", true, "佐藤|鈴木|田中"},
                      PrintCase{"ShiftListPdfLink", "Label14", "DialogPrintS1", "", "Label4", true, "佐藤|鈴木|田中"},
                      PrintCase{"CalendarPrintButton", "Label19", "DialogPrintS11", "Command3|Command4", "", false,
                                "花子|一郎|健太"}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace divez
