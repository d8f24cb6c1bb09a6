// The month's iCalendar file, made in the linked program from the main
// window's link onto a disk that is full, over an older file of that name:
// the user is told why, and the older file stays as it was.
#include "app/app_driver.h"
#include "support/fixture.h"
#include "support/full_disk.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

class CalendarOnAFullDisk : public test::FullDiskTest<> {};

TEST_P(CalendarOnAFullDisk, IsToldAndTheOlderFileStaysWhole)
{
    test::AppDriver app;
    const QString target = disk.PathOf(QStringLiteral("calendar.ics"));
    const QByteArray older = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";
    ASSERT_TRUE(disk.Place(QStringLiteral("calendar.ics"), older));
    ASSERT_TRUE(disk.Fill(0)) << "free: " << disk.FreeBytes();
    app.QueueFile(target);
    app.answer = [](const MessageRequest& r) {
        return r.text.contains(QStringLiteral("上書き")) ? QMessageBox::Yes : QMessageBox::No;
    };
    const bool opened = app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label12")); }, [&](QWidget* dialog) {
        // A week: a file of a few KB, the size that used to reach the disk
        // only in a last flush whose failure went unseen.
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker2")), test::ThisMonthStart().addDays(6));
        test::Click(Find<QRadioButton>(dialog, QStringLiteral("Option1")));
        disk.Hold([&] { test::Click(Find<QPushButton>(dialog, QStringLiteral("Command3"))); });
    });
    ASSERT_TRUE(opened);
    const QStringList told = app.MessageTexts();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_FALSE(told.join(QLatin1Char('\n')).contains(QStringLiteral("作成しました"))) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(told.last().startsWith(QStringLiteral("ファイルを作成できませんでした。\n") + target +
                                       QStringLiteral("\nディスクの空き容量が足りないため、")))
        << told.last().toStdString();
    EXPECT_EQ(test::FileBytes(target), older);
    EXPECT_EQ(disk.Names(), QStringList{QStringLiteral("calendar.ics")});
}

INSTANTIATE_TEST_SUITE_P(Disks, CalendarOnAFullDisk,
                         ::testing::ValuesIn(test::kFullDiskKinds), test::FullDiskCaseName);

}  // namespace
}  // namespace divez
