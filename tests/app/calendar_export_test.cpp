// The calendar files for Google Calendar and Outlook, made in the linked
// program from the main window's link with clicks and typed dates.
#include "app/app_driver.h"

#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;


struct CalendarCase {
    const char* option;     // which calendar the radio button picks
    const char* file;       // what the proposed file name says of the calendar
};

class CalendarExportTest : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(CalendarExportTest, WritesTheMonthsShiftsFromTheMainWindowLink)
{
    const CalendarCase& c = GetParam();
    test::AppDriver app;
    const QString target = app.OutputPath(QStringLiteral("calendar.csv"));
    app.QueueFile(target);
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label12")); }, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("DialogExportC"));
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker2")), test::ThisMonthStart().addMonths(1).addDays(-1));
        test::Click(Find<QRadioButton>(dialog, QString::fromLatin1(c.option)));
        test::Click(Find<QPushButton>(dialog, QStringLiteral("Command3")));
    });
    ASSERT_TRUE(opened);
    ASSERT_EQ(app.FileRequests().size(), 1) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(app.FileRequests().first().folder.contains(QString::fromUtf8(c.file)))
        << app.FileRequests().first().folder.toStdString();
    ASSERT_TRUE(QFileInfo::exists(target)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    const QStringList lines = test::ReadText(target, true).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The heading and one line a shift of the month; every shift line names
    // its employee and the month's dates.
    ASSERT_GT(lines.size(), 20);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("件名,開始日,開始時刻,"))) << lines.first().toStdString();
    const QString sample = lines.mid(1).join(QLatin1Char('\n'));
    EXPECT_TRUE(sample.contains(QStringLiteral("花子"))) << sample.left(400).toStdString();
    // A name ending .csv is the CSV, whichever kind the box started on.
    EXPECT_EQ(app.MessageTexts(), QStringList{QStringLiteral("CSVファイルを作成しました。ファイルを表示しますか？")});
}

INSTANTIATE_TEST_SUITE_P(BothCalendars, CalendarExportTest,
                         ::testing::Values(CalendarCase{"Option1", "(Googleインポート用)"},
                                           CalendarCase{"Option2", "(MicosoftOutlookインポート用)"}));

}  // namespace
}  // namespace divez
