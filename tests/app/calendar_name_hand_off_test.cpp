// The shift calendar's name box in the linked program: a name typed key by
// key and left with Tab chooses one person (or nobody), the calendar's print
// command hands that person to the calendar print dialog, and the PDF holds
// that person's month. The sample file gets a second 田中 and a second 山田
// whose names share a start with the sample's.
#include "app/app_driver.h"
#include "ui/employee_name_box.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

struct HandOffCase {
    const char* what;
    const char* typed;
    const char* shown;     // the box's text once left
    int chosenId;          // 0: nobody
    const char* printed;   // nicknames the PDF shows, "|" between them
    const char* absent;    // nicknames it must not show
};

void PrintTo(const HandOffCase& c, std::ostream* os) { *os << c.what; }

class CalendarNameHandOffTest : public ::testing::TestWithParam<HandOffCase> {};

TEST_P(CalendarNameHandOffTest, ThePrintHoldsThePersonTheBoxChose)
{
    const HandOffCase& c = GetParam();
    test::AppDriver app;
    app.workplace().Run(QStringLiteral(
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職, 愛称) VALUES (9, '田中', 0, 'たなか'), (10, '山田　花子', 0, 'はなこ');"
        "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) VALUES "
        "('%1', 0, 9, '田中', '06:00', '07:00', '00:00'), ('%1', 0, 10, '山田　花子', '06:00', '07:00', '00:00');")
                            .arg(test::ThisMonthStart().addDays(2).toString(QStringLiteral("yyyy-MM-dd"))));
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    const QString pdf = app.OutputPath(QStringLiteral("calendar.pdf"));
    bool printed = false;
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Command15")); }, [&](QWidget* calendar) {
        ASSERT_EQ(calendar->objectName(), QStringLiteral("frmCalendarA"));
        auto* box = Find<EmployeeNameBox>(calendar, QStringLiteral("dbcName"));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);  // "すべての従業員" steps aside
        test::TypeInto(box->lineEdit(), QString::fromUtf8(c.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(box->ChosenId().value_or(0), c.chosenId);
        printed = app.WhenModal([&] { test::ClickMenuBarEntry(calendar, QStringLiteral("mnuPrint")); },
                                [&](QWidget* dialog) {
                                    ASSERT_EQ(dialog->objectName(), QStringLiteral("DialogPrintS11"));
                                    auto* perEmployee = Find<QCheckBox>(dialog, QStringLiteral("Check3"));
                                    EXPECT_EQ(perEmployee->isChecked(), c.chosenId != 0);
                                    if (c.chosenId != 0) {
                                        auto* name = Find<EmployeeNameBox>(dialog, QStringLiteral("dbcName"));
                                        EXPECT_EQ(name->ChosenId().value_or(0), c.chosenId);
                                    }
                                    app.QueueFile(pdf);
                                    auto* link = Find<QWidget>(dialog, QString::fromLatin1(c.chosenId ? "Label2" : "Label1"));
                                    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
                                });
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(printed);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    const QString text = test::PdfText(pdf);
    for (const QString& nick : QString::fromUtf8(c.printed).split(QLatin1Char('|')))
        EXPECT_TRUE(text.contains(nick)) << nick.toStdString();
    for (const QString& nick : QString::fromUtf8(c.absent).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        EXPECT_FALSE(text.contains(nick)) << nick.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CalendarNameHandOffTest,
    ::testing::Values(HandOffCase{"NameThatBeginsAnother", "田中", "田中", 9, "たなか", "健太|はなこ"},
                      HandOffCase{"OneMatchIsCompleted", "田中　健", "田中　健太", 5, "健太", "たなか|はなこ"},
                      HandOffCase{"SharedStartChoosesNobody", "山田", "山田", 0, "たなか|健太|はなこ", ""}),
    [](const ::testing::TestParamInfo<HandOffCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace divez
