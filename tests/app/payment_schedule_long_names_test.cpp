// The planned-pay list printed from the linked program as a person does
// (main window link, the month, 印刷, the PDF printer), with employees whose
// names run to twenty-odd full-width characters and whose planned pay runs
// to eight digits: read back word by word, no name lies over an amount, no
// two totals run together, nothing leaves the paper.
#include "app/app_driver.h"

#include "core/payroll/payment_schedule_print.h"
#include "support/printed_word_boxes.h"

#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

QString LongStaffName(int i)
{
    return QStringLiteral("長谷川 アレクサンドラ・エリザベス・ミナミ%1").arg(i);
}

TEST(PaymentScheduleLongNamesAppTest, NamesAndTotalsStayReadable)
{
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    // Eighteen employees at 50,000 yen an hour, ten 20-hour shifts each:
    // 10,000,000 yen of base pay apiece, 180,000,000 in all.
    QStringList employees;
    QStringList shifts;
    const QDate first = test::ThisMonthStart();
    for (int i = 1; i <= 18; ++i) {
        employees << QStringLiteral("(%1, '%2', 0, 50000, 60000, '甲欄')").arg(960 + i).arg(LongStaffName(i));
        for (int d = 0; d < 10; ++d) {
            shifts << QStringLiteral("(%1, '%2', (SELECT MIN(担当ID) FROM 担当 WHERE 担当ID > 0), %3, '%4', '02:00', '22:00', 0, "
                                     "20, 1)")
                          .arg(996000 + i * 100 + d)
                          .arg(first.addDays(d).toString(Qt::ISODate))
                          .arg(960 + i)
                          .arg(LongStaffName(i));
        }
    }
    app.workplace().Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名, 退職, 時間給, 残業時給, 税表区分) VALUES ") +
                        employees.join(QLatin1Char(',')) +
                        QStringLiteral(";INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, "
                                       "勤務時間, 通勤) VALUES ") +
                        shifts.join(QLatin1Char(',')));
    const QString pdf = app.OutputPath(QStringLiteral("schedule.pdf"));
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label16")); }, [&](QWidget* screen) {
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(screen, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        test::Click(Find<QPushButton>(screen, QStringLiteral("Command3")));  // 更新
        app.PrintThroughDialog([&] { test::Click(Find<QPushButton>(screen, QStringLiteral("Command1"))); }, pdf);
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();

    const test::PrintedLayout layout = test::ReadPrintedLayout(pdf);
    ASSERT_GE(layout.pages.size(), 2) << test::PrintedLineTexts(layout).join(QLatin1Char('\n')).toStdString();
    const QStringList over = test::OverlappingWords(layout);
    EXPECT_TRUE(over.isEmpty()) << over.size() << " overlaps, first: " << over.value(0).toStdString();
    const QStringList touching = test::TouchingWords(layout);
    EXPECT_TRUE(touching.isEmpty()) << touching.size() << " touching, first: " << touching.value(0).toStdString();
    const QStringList off = test::WordsOffThePage(layout);
    EXPECT_TRUE(off.isEmpty()) << off.size() << " off the page, first: " << off.value(0).toStdString();
    for (int i = 1; i <= 18; ++i)
        EXPECT_GE(test::TimesWholeOrCut(layout, LongStaffName(i)), 1) << i;
    // Each employee's base pay and the total of them stand as words of their own.
    const QStringList words = test::PrintedWordTexts(layout);
    EXPECT_GE(words.count(GroupedYen(10'000'000)), 18);
    // No two amounts read as one number.
    const QStringList merged = test::AmountsRunTogether(layout);
    EXPECT_TRUE(merged.isEmpty()) << merged.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
}  // namespace divez
