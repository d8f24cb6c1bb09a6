// A payroll run in the linked program from the main window's button, and the
// period's pay slips printed to PDF from the window's menu: typed period,
// clicks, the print dialog answered as a person does.
#include "app/app_driver.h"

#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

QStringList PaidNames(const QSqlDatabase& db, const QDate& from, const QDate& to)
{
    QStringList names;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 氏名 FROM 給料明細履歴 WHERE 期間1 = ? AND 期間2 = ? ORDER BY 氏名ID"));
    q.addBindValue(from.toString(Qt::ISODate));
    q.addBindValue(to.toString(Qt::ISODate));
    EXPECT_TRUE(q.exec());
    while (q.next())
        names << q.value(0).toString();
    return names;
}

TEST(PayrollAppTest, RunsTheMonthAndPrintsEverySlipToOnePdf)
{
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    // This month's attendance is in the sample from its first day on.
    const QDate from = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    const QDate to = from.addMonths(1).addDays(-1);
    const QString pdf = app.OutputPath(QStringLiteral("slips.pdf"));
    QStringList paid;
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command2")); }, [&](QWidget* window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("DialogPrintAA"));
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker1")), from);
        test::TypeDate(Find<QDateEdit>(window, QStringLiteral("DTPicker2")), to);
        test::Click(Find<QPushButton>(window, QStringLiteral("Command8")));
        paid = PaidNames(app.workplace().db(), from, to);
        ASSERT_GE(paid.size(), 3) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
        app.PrintThroughDialog([&] { test::ClickMenuBarEntry(window, QStringLiteral("mnuPrint1")); }, pdf);
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    // One slip a page, each employee paid in the run.
    EXPECT_EQ(test::PdfPages(pdf), paid.size());
    const QString text = test::PdfText(pdf);
    // The slip sets family and given name apart in its own columns.
    for (const QString& name : paid) {
        for (const QString& part : name.split(QChar(0x3000), Qt::SkipEmptyParts))
            EXPECT_TRUE(text.contains(part)) << name.toStdString();
    }
}

}  // namespace
}  // namespace divez
