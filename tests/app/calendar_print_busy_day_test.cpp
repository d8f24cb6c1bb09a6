// The month calendar printed from the linked program with a day of 55
// shifts: its cell prints the first 50 lines and drops the rest, while the
// row keeps the height of all 55, so the page still breaks before a row that
// would run past the frame. The PDF is read back.
#include "app/app_driver.h"

#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

// Start times 06:00, 06:01, … one minute apart, so each line is known.
QString StartOf(int i) { return QStringLiteral("06:%1").arg(i, 2, 10, QLatin1Char('0')); }

TEST(CalendarPrintBusyDayTest, ADayPrintsItsFirstFiftyShifts)
{
    constexpr int kShifts = 55;
    test::AppDriver app;
    const QDate month = test::ThisMonthStart().addMonths(2);
    const QDate busy = month.addDays(8);
    const int id = test::FirstActiveEmployee(app.workplace(), QStringLiteral("氏名ID")).toInt();
    const QString name = test::FirstActiveEmployee(app.workplace(), QStringLiteral("氏名")).toString();
    QStringList values;
    for (int i = 0; i < kShifts; ++i)
        values << QStringLiteral("('%1', 0, %2, '%3', '%4', '15:00', '01:00')")
                      .arg(busy.toString(QStringLiteral("yyyy-MM-dd")))
                      .arg(id)
                      .arg(name, StartOf(i));
    app.workplace().Run(QStringLiteral("INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
                                       "VALUES ")
                        + values.join(QLatin1Char(',')) + QLatin1Char(';'));
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };

    const QString pdf = app.OutputPath(QStringLiteral("busy.pdf"));
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label19")); }, [&](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), QStringLiteral("DialogPrintS11"));
        auto* picker = Find<QDateEdit>(dialog, QStringLiteral("DTPicker3"));
        ASSERT_NE(picker, nullptr);
        // Year and month stepped with the arrow keys, each in its section.
        picker->setFocus(Qt::MouseFocusReason);
        const auto step = [&](int section, int by) {
            picker->setCurrentSectionIndex(section);
            for (int i = 0; i < std::abs(by); ++i)
                QTest::keyClick(picker, by > 0 ? Qt::Key_Up : Qt::Key_Down);
        };
        step(0, month.year() - picker->date().year());
        step(1, month.month() - picker->date().month());
        QTest::keyClick(picker, Qt::Key_Tab);
        ASSERT_EQ(picker->date().year(), month.year());
        ASSERT_EQ(picker->date().month(), month.month());
        app.QueueFile(pdf);
        auto* link = Find<QWidget>(dialog, QStringLiteral("Label1"));
        ASSERT_NE(link, nullptr);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    }));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    const QString text = test::PdfText(pdf);
    for (int i = 0; i < kShifts; ++i) {
        const QString line = StartOf(i) + QStringLiteral(" - 15:00");
        if (i < 50)
            EXPECT_TRUE(text.contains(line)) << line.toStdString();
        else
            EXPECT_FALSE(text.contains(line)) << line.toStdString();
    }
    // A week row of 55 lines is taller than half the frame: one row a page,
    // five rows (six for a month that touches six weeks).
    const int cellsUsed = month.daysInMonth() + month.dayOfWeek() % 7;
    EXPECT_EQ(test::PdfPages(pdf), cellsUsed > 35 ? 6 : 5);
}

}  // namespace
}  // namespace divez
