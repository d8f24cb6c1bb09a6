// The daily schedule's name echo box in the fully linked program: opened
// with Ctrl+A from a main window wide enough for the wide layout, the box
// follows the rows moved to with keys and the mouse and shows the name being
// replaced while a new one is typed into the grid.
#include "app/app_driver.h"

#include "shifts/daily_shift_schedule.h"
#include "support/key_typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

TEST(NameEchoAppTest, FollowsTheRowsAndShowsTheNameBeingReplaced)
{
    test::AppDriver app;
    const test::TempWorkplace& file = app.workplace();
    const QString first =
        file.Scalar(QStringLiteral("SELECT 氏名 FROM 従業員情報 WHERE 氏名ID <> 0 AND 退職 <> -1 ORDER BY 氏名ID"))
            .toString();
    const int firstId =
        file.Scalar(QStringLiteral("SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID <> 0 AND 退職 <> -1 ORDER BY 氏名ID"))
            .toInt();
    ASSERT_FALSE(first.isEmpty());
    // Today's rows, one named and one not, before the sample's own (05:00).
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    file.Run(QStringLiteral("INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
                            "(990101, '%1', 0, %2, '%3', '05:01', '12:00'), (990102, '%1', 0, 0, NULL, '05:02', '12:00')")
                 .arg(day)
                 .arg(firstId)
                 .arg(first));

    MainWindow& window = app.window();
    window.showNormal();
    window.resize(1300, 800);  // 19500 twips: the wide layout of either axis
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const bool opened = app.WhenModal([&] { QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier); },
                                      [&](QWidget* modal) {
        auto* s = qobject_cast<DailyShiftSchedule*>(modal);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->objectName().startsWith(QStringLiteral("frmShiftB3")));
        ASSERT_TRUE(s->profile().Has(ProfileControl::NameHint));
        auto* echo = test::Find<QLineEdit>(s, QStringLiteral("Text21"));
        ASSERT_NE(echo, nullptr);
        const int named = s->model()->RowOfId(990101);
        const int unnamed = s->model()->RowOfId(990102);
        ASSERT_GE(named, 0);
        ASSERT_EQ(unnamed, named + 1);

        // The mouse on the named row, the keys down to the unnamed one.
        const auto click = [s](int row, ShiftField field) {
            const QModelIndex cell = s->model()->index(row, s->model()->ColumnOf(field));
            s->grid()->scrollTo(cell);
            QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, s->grid()->visualRect(cell).center());
            QCoreApplication::processEvents();
        };
        click(named, ShiftField::End);
        EXPECT_EQ(echo->text(), first);
        EXPECT_FALSE(echo->isVisible());
        s->grid()->setFocus();
        QTest::keyClick(s->grid(), Qt::Key_Down);
        ASSERT_EQ(s->CurrentRow(), unnamed);
        EXPECT_EQ(echo->text(), QString());
        EXPECT_FALSE(echo->isVisible());
        QTest::keyClick(s->grid(), Qt::Key_Up);
        ASSERT_EQ(s->CurrentRow(), named);
        EXPECT_EQ(echo->text(), first);

        // A name typed key by key into the named row's cell: the box shows
        // the name it replaces, and the typing stays in the cell.
        QTest::keyClick(s->grid(), Qt::Key_Left);
        QTest::keyClick(s->grid(), Qt::Key_Left);
        ASSERT_EQ(s->grid()->currentIndex().column(), s->model()->ColumnOf(ShiftField::Name));
        for (const QChar c : first.left(1))
            test::TypeKeys(QApplication::focusWidget(), QString(c));
        QCoreApplication::processEvents();
        EXPECT_TRUE(echo->isVisible());
        EXPECT_EQ(echo->text(), first);
        EXPECT_NE(QApplication::focusWidget(), echo);
        EXPECT_TRUE(s->grid()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();

        // Leaving the row takes it away.
        s->grid()->setFocus();
        QTest::keyClick(s->grid(), Qt::Key_Down);
        EXPECT_FALSE(echo->isVisible());
        EXPECT_EQ(echo->text(), QString());
    });
    ASSERT_TRUE(opened);
}

}  // namespace
}  // namespace divez
