// The shift list print dialog in the linked program: a duty chosen through
// its 勤務担当 label stays the program's duty once the main window is active
// again (the main window's picker shows it, the next opening of the dialog
// and its print use it), and the ">>" tip names the new end date as soon as
// the button has moved it. The calendar print dialog's 勤務担当 label does the
// same. The shift list print dialog opens in the middle of the screen, not
// over the main window.
#include "app/app_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

const QString kKitchen = QStringLiteral("キッチン");
const QString kKitchenCaption = QStringLiteral("≪　キッチン　≫");

void ClickLink(QWidget* link)
{
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
}

// The mouse enters a button. The offscreen platform moves no pointer over
// widgets, so the entry is the event a pointer would bring.
void Hover(QWidget* widget)
{
    const QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
    QEnterEvent enter(middle, widget->mapTo(widget->window(), middle), widget->mapToGlobal(middle));
    QCoreApplication::sendEvent(widget, &enter);
}

QString BandCaption(QWidget* dialog)
{
    auto* band = Find<QLabel>(dialog, QStringLiteral("lblTantou"));
    return band ? band->text() : QString();
}

TEST(ShiftListPrintDutyTest, DutyChosenInTheDialogHoldsForTheWholeProgram)
{
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    auto* perDuty = Find<QCheckBox>(&app.window(), QStringLiteral("Check3"));
    ASSERT_NE(perDuty, nullptr);
    test::Click(perDuty);
    ASSERT_TRUE(perDuty->isChecked());
    auto* mainPicker = Find<QComboBox>(&app.window(), QStringLiteral("dbcShift"));
    ASSERT_NE(mainPicker, nullptr);

    // First opening: the label's chooser picks キッチン.
    bool chose = false;
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label14")); }, [&](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), QStringLiteral("DialogPrintS1"));
        EXPECT_EQ(BandCaption(dialog), QStringLiteral("≪　すべての勤務担当　≫　"));
        chose = app.WhenModal([&] { ClickLink(Find<QWidget>(dialog, QStringLiteral("lblTantou"))); },
                              [&](QWidget* chooser) {
                                  ASSERT_EQ(chooser->objectName(), QStringLiteral("frmSplashA"));
                                  auto* picker = Find<QComboBox>(chooser, QStringLiteral("dbcShift"));
                                  ASSERT_NE(picker, nullptr);
                                  test::TypeInto(picker->lineEdit(), kKitchen);
                                  test::Click(Find<QPushButton>(chooser, QStringLiteral("Command1")));
                              });
        EXPECT_EQ(BandCaption(dialog), kKitchenCaption);
    }));
    ASSERT_TRUE(chose);

    // The main window, active again, keeps the choice.
    QCoreApplication::processEvents();
    EXPECT_EQ(mainPicker->currentText(), kKitchen);

    // Second opening: the band and the print still carry キッチン.
    const QString pdf = app.OutputPath(QStringLiteral("kitchen.pdf"));
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label14")); }, [&](QWidget* dialog) {
        EXPECT_EQ(BandCaption(dialog), kKitchenCaption);
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker1")), test::ThisMonthStart());
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker2")), test::ThisMonthEnd());
        app.QueueFile(pdf);
        ClickLink(Find<QWidget>(dialog, QStringLiteral("Label4")));
    }));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    // pdftotext spreads the caption's full-width spaces; the words count.
    QString text = test::PdfText(pdf);
    text.remove(QRegularExpression(QStringLiteral("[\\s　]")));
    EXPECT_TRUE(text.contains(QStringLiteral("≪キッチン≫"))) << text.left(400).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("すべての勤務担当"))) << text.left(400).toStdString();
}

TEST(ShiftListPrintDutyTest, DutyChosenInTheCalendarDialogHoldsForTheWholeProgram)
{
    test::AppDriver app;
    app.answer = [](const MessageRequest& r) {
        return r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    auto* perDuty = Find<QCheckBox>(&app.window(), QStringLiteral("Check3"));
    ASSERT_NE(perDuty, nullptr);
    test::Click(perDuty);
    ASSERT_TRUE(perDuty->isChecked());
    auto* mainPicker = Find<QComboBox>(&app.window(), QStringLiteral("dbcShift"));
    ASSERT_NE(mainPicker, nullptr);

    bool chose = false;
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label19")); }, [&](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), QStringLiteral("DialogPrintS11"));
        chose = app.WhenModal([&] { ClickLink(Find<QWidget>(dialog, QStringLiteral("lblTantou"))); },
                              [&](QWidget* chooser) {
                                  ASSERT_EQ(chooser->objectName(), QStringLiteral("frmSplashA"));
                                  auto* picker = Find<QComboBox>(chooser, QStringLiteral("dbcShift"));
                                  ASSERT_NE(picker, nullptr);
                                  test::TypeInto(picker->lineEdit(), kKitchen);
                                  test::Click(Find<QPushButton>(chooser, QStringLiteral("Command1")));
                              });
        EXPECT_EQ(BandCaption(dialog), kKitchenCaption);
    }));
    ASSERT_TRUE(chose);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainPicker->currentText(), kKitchen);
    // Opened again, the dialog still shows キッチン.
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label19")); }, [&](QWidget* dialog) {
        EXPECT_EQ(BandCaption(dialog), kKitchenCaption);
    }));
}

TEST(ShiftListPrintDutyTest, TheDialogOpensInTheMiddleOfTheScreen)
{
    test::AppDriver app;
    app.window().showNormal();
    app.window().resize(640, 480);
    app.window().move(0, 0);
    QCoreApplication::processEvents();
    const QRect screen = app.window().screen()->availableGeometry();
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label14")); }, [&](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), QStringLiteral("DialogPrintS1"));
        const QPoint middle = dialog->frameGeometry().center();
        EXPECT_NEAR(middle.x(), screen.center().x(), 2) << dialog->x();
        EXPECT_NEAR(middle.y(), screen.center().y(), 2) << dialog->y();
    }));
}

TEST(ShiftListPrintDutyTest, ExtendTipNamesTheNewEndAtOnce)
{
    test::AppDriver app;
    ASSERT_TRUE(app.WhenModal([&] { app.ClickMainControl(QStringLiteral("Label14")); }, [&](QWidget* dialog) {
        const QDate start = test::ThisMonthStart();
        const auto tip = [](const QDate& d) -> QString {
            return d.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" から一週間");
        };
        auto* end = Find<QDateEdit>(dialog, QStringLiteral("DTPicker2"));
        test::TypeDate(Find<QDateEdit>(dialog, QStringLiteral("DTPicker1")), start);
        auto* week = Find<QPushButton>(dialog, QStringLiteral("Command6"));
        auto* extend = Find<QPushButton>(dialog, QStringLiteral("Command5"));
        ASSERT_TRUE(end && week && extend);
        EXPECT_EQ(extend->toolTip(), QStringLiteral("一週間"));
        Hover(week);
        test::Click(week);
        EXPECT_EQ(end->date(), start.addDays(6));
        EXPECT_EQ(week->toolTip(), tip(start));
        Hover(extend);
        EXPECT_EQ(extend->toolTip(), tip(start.addDays(6)));
        for (int step = 2; step <= 3; ++step) {
            test::Click(extend);
            // The mouse stays where it was: the tip names the new end already.
            EXPECT_EQ(end->date(), start.addDays(6 * step));
            EXPECT_EQ(extend->toolTip(), tip(start.addDays(6 * step)));
        }
    }));
}

}  // namespace
}  // namespace divez
