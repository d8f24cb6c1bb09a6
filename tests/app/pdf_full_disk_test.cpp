// A print to the PDF printer in the linked program, reached from the main
// window's links, onto a disk that is full over an older PDF of the chosen
// name: told as not written with the file and the cause, never as saved; the
// older PDF stays byte for byte and nothing else is left. With room the same
// print writes a whole PDF that reads back.
#include "app/app_driver.h"
#include "support/fixture.h"
#include "support/full_disk.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

struct PdfPrintRoad {
    const char* name;
    const char* link;         // the main window's link
    const char* printButton;  // 印刷 on that screen ("" when the PDF link is used)
    const char* pdfLink;      // the PDF link on that screen
    bool typesPeriod;
};

const QByteArray kOlderPrint = "%PDF-1.4\n% the older print\ntrailer << >>\n%%EOF\n";

// Opens the screen, prints to `pdf` (through the print dialog or the PDF
// link), running the writing part inside `hold`.
void PrintToPdfFile(test::AppDriver& app, const PdfPrintRoad& road, const QString& pdf,
                    const std::function<void(const std::function<void()>&)>& hold)
{
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QString::fromLatin1(road.link)); }, [&](QWidget* screen) {
        if (road.typesPeriod) {
            test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), test::ThisMonthStart());
            test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        }
        if (*road.printButton) {
            QWidget* button = nullptr;
            for (const QString& name : QString::fromLatin1(road.printButton).split(QLatin1Char('|'))) {
                auto* candidate = screen->findChild<QPushButton*>(name);
                if (candidate && candidate->isVisible())
                    button = candidate;
            }
            hold([&] { app.PrintThroughDialog([&] { test::Click(button); }, pdf); });
        } else {
            app.QueueFile(pdf);
            auto* link = Find<QWidget>(screen, QString::fromLatin1(road.pdfLink));
            ASSERT_NE(link, nullptr);
            hold([&] { QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2)); });
        }
    });
    ASSERT_TRUE(opened);
}

const PdfPrintRoad kRoads[] = {
    {"ShiftListPdfLink", "Label14", "", "Label4", true},
    {"CalendarPrintButton", "Label19", "Command3|Command4", "", false},
};

class PdfPrintOnAFullDisk : public test::FullDiskTest<std::tuple<PdfPrintRoad, test::FullDiskKind>> {};

TEST_P(PdfPrintOnAFullDisk, IsToldWithItsCauseAndKeepsTheOlderPdf)
{
    const PdfPrintRoad& road = std::get<0>(GetParam());
    test::AppDriver app;
    const QString pdf = disk.PathOf(QStringLiteral("out.pdf"));
    ASSERT_TRUE(disk.Place(QStringLiteral("out.pdf"), kOlderPrint));
    ASSERT_TRUE(disk.Fill(0)) << "free: " << disk.FreeBytes();
    PrintToPdfFile(app, road, pdf, [&](const std::function<void()>& work) { disk.Hold(work); });
    if (HasFatalFailure())
        return;
    const QString told = app.MessageTexts().join(QLatin1Char('\n'));
    EXPECT_FALSE(told.contains(QStringLiteral("保存しました"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("PDF ファイル「") + pdf + QStringLiteral("」を保存できませんでした。\n") +
                              QStringLiteral("ディスクの空き容量が足りないため、")))
        << told.toStdString();
    EXPECT_EQ(test::FileBytes(pdf), kOlderPrint);
    EXPECT_EQ(disk.Names(), QStringList{QStringLiteral("out.pdf")});
}

INSTANTIATE_TEST_SUITE_P(Disks, PdfPrintOnAFullDisk,
                         ::testing::Combine(::testing::ValuesIn(kRoads), ::testing::ValuesIn(test::kFullDiskKinds)),
                         test::FullDiskRowCaseName<PdfPrintRoad>);

class PdfPrintWithRoom : public ::testing::TestWithParam<PdfPrintRoad> {};

TEST_P(PdfPrintWithRoom, ReplacesTheOlderPdfWholeAndSaysSo)
{
    test::AppDriver app;
    const QString pdf = app.OutputPath(QStringLiteral("out.pdf"));
    {
        QFile older(pdf);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(kOlderPrint);
    }
    PrintToPdfFile(app, GetParam(), pdf, [](const std::function<void()>& work) { work(); });
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(app.MessageTexts().join(QLatin1Char('\n')).contains(QStringLiteral("PDF ファイルを保存しました。")))
        << app.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(test::PdfPages(pdf), 1);
    EXPECT_TRUE(test::FileBytes(pdf).trimmed().endsWith("%%EOF"));
}

INSTANTIATE_TEST_SUITE_P(Roads, PdfPrintWithRoom, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
