// A long employee name in the one-line list of staff without a shift, in
// every layout of the daily schedule, the weekday templates and the day
// editor of the linked program: the list stays one line of names with no
// sideways scroll bar, the long name is cut to the list's width, can be
// pointed at, and reads whole in its tooltip.
#include "app/app_driver.h"

#include "ui/screen_requests.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDate>
#include <QHelpEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace divez {
namespace {

const QString kLongName = QStringLiteral("長谷川　アレクサンドラ明日香ＡＢＣＤ");

// Gives the last active employee the long name and no shift or weekday row
// at all, so that every day and every weekday lists them; another employee
// keeps a shift today, so the day editor has a row to edit.
void MakeLongNamedStaff(test::AppDriver& app)
{
    const QVariant last = app.workplace().Scalar(
        QStringLiteral("SELECT MAX(氏名ID) FROM 従業員情報 WHERE 氏名ID <> 0 AND 退職 <> -1"));
    const int first = test::FirstActiveEmployee(app.workplace(), QStringLiteral("氏名ID")).toInt();
    ASSERT_NE(last.toInt(), first);
    const QString firstName = test::FirstActiveEmployee(app.workplace(), QStringLiteral("氏名")).toString();
    app.workplace().Run(QStringLiteral("UPDATE 従業員情報 SET 氏名 = '%1' WHERE 氏名ID = %2; "
                                       "DELETE FROM シフト表 WHERE 氏名ID = %2; "
                                       "INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間) "
                                       "VALUES ('%3', 0, %4, '%5', '09:00', '12:00', '00:00');")
                            .arg(kLongName)
                            .arg(last.toInt())
                            .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
                            .arg(first)
                            .arg(firstName));
}

void ExpectOneLineOfNames(QListWidget* list)
{
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->isVisible());
    const QList<QListWidgetItem*> found = list->findItems(kLongName, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << "listed: " << list->count();
    QListWidgetItem* item = found.first();
    list->scrollToItem(item);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    const QRect rect = list->visualItemRect(item);
    const QRect port = list->viewport()->rect();
    // The whole line shows, no wider than the list.
    EXPECT_GE(rect.top(), port.top());
    EXPECT_LE(rect.bottom(), port.bottom()) << rect.height() << " of " << port.height();
    EXPECT_LE(rect.right(), port.right());
    EXPECT_GE(rect.height(), list->fontMetrics().height());
    EXPECT_EQ(list->itemAt(rect.center()), item);
    // The name is wider than the list, so it is cut there and read whole in the tooltip.
    ASSERT_GT(list->fontMetrics().horizontalAdvance(kLongName), port.width());
    QHelpEvent tip(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(list->viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), kLongName);
    QToolTip::hideText();
}

class LongNameListTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LongNameListTest, TheOneLineListShowsALongNameCut)
{
    const QString form = QString::fromLatin1(GetParam());
    test::AppDriver app;
    MakeLongNamedStaff(app);
    ScreenRequest request;
    if (form.startsWith(QStringLiteral("frmShiftD")))
        request = ScreenRequest(WeekdayTemplateRequest{3});
    else if (form == QStringLiteral("frmCalenSplashX"))
        request = ScreenRequest(DayEditorRequest{QDate::currentDate()});
    else
        request = ScreenRequest(DayScheduleRequest{QDate::currentDate()});
    bool listed = false;
    ASSERT_TRUE(app.WhenModal([&] { app.window().Open(form, request, &app.window()); }, [&](QWidget* screen) {
        auto* list = screen->findChild<QListWidget*>(QStringLiteral("lstStaff"));
        if (!list)
            return;  // a layout without the list
        if (form == QStringLiteral("frmCalenSplashX")) {
            // The list belongs to the edit mode.
            auto* edit = test::Find<QAbstractButton>(screen, QStringLiteral("cmdMasterCancel"));
            ASSERT_NE(edit, nullptr);
            test::Click(edit);
        }
        listed = true;
        ExpectOneLineOfNames(list);
        screen->grab().save(app.OutputPath(form + QStringLiteral(".png")));
    }));
    if (form == QStringLiteral("frmCalenSplashX") || form.endsWith(QStringLiteral("1x"))) {
        EXPECT_TRUE(listed) << "no lstStaff";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LongNameListTest,
                         ::testing::Values("frmShiftB1x", "frmShiftB1z", "frmShiftB2x", "frmShiftB2z", "frmShiftB3x",
                                           "frmShiftB3z", "frmShiftD1x", "frmShiftD1z", "frmShiftD2x", "frmShiftD2z",
                                           "frmShiftD3x", "frmShiftD3z", "frmCalenSplashX"));

}  // namespace
}  // namespace divez
