// The main window goes down to its default 800 px on any workplace's data:
// the sample (whose own 作業手順 button joins the shift row), and a file
// with long duty, employee and company names. No data-driven caption sets
// the window's least size, and at 800 px the shift row's 日別 button opens
// the narrow layout of the daily schedule, which the screens pick from the
// main window's width.
#include "app/app_driver.h"
#include "support/modal_closer.h"

#include "chart/layout_profile.h"
#include "data/paths.h"
#include "shell/elided_button.h"
#include "ui/elided_text.h"
#include "workplace/settings.h"
#include "workplace/workplace_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

const QString kLongDuty = QStringLiteral("ホールスタッフ兼キッチン補助（平日夜間・週末早朝）");
const QString kLongEmployee = QStringLiteral("長谷川　アレクサンドラ明日香ＡＢＣＤ");
const QString kLongCompany = QStringLiteral("株式会社ダイニングサービス東日本　レストラン事業部　新宿西口駅前店");
const QString kLongFile = QStringLiteral("descriptive_name_of_our_workplace_for_the_december_2026_shift_plans.qrd");

struct DataCase {
    const char* label;
    bool atSampleCopy;  // the sample's own copy in the user's folder (作業手順 shown)
    bool longNames;
};
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.label; }

const DataCase kCases[] = {
    {"Sample", true, false},
    {"SampleWithLongNames", true, true},
    {"LongFileWithLongNames", false, true},
};

// Gives the file long names: a duty, an active employee, the company.
void WriteLongNames(const QString& path)
{
    const QString connection = QStringLiteral("long-names");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        const QStringList statements = {
            QStringLiteral("UPDATE 担当 SET 担当 = '%1' WHERE 担当ID = (SELECT MIN(担当ID) FROM 担当 WHERE 担当ID <> 0)")
                .arg(kLongDuty),
            QStringLiteral("UPDATE 従業員情報 SET 氏名 = '%1' WHERE 氏名ID = "
                           "(SELECT MAX(氏名ID) FROM 従業員情報 WHERE 氏名ID <> 0 AND 退職 <> -1)")
                .arg(kLongEmployee),
            QStringLiteral("UPDATE 給料支払者 SET 会社名 = '%1'").arg(kLongCompany),
        };
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            EXPECT_EQ(q.numRowsAffected(), 1) << sql.toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

class MainWindowDataWidth : public ::testing::TestWithParam<DataCase> {};

TEST_P(MainWindowDataWidth, GoesDownTo800PxAndOpensTheNarrowDailyLayout)
{
    const DataCase& c = GetParam();
    test::AppDriver app;  // answers the messages; its own window is not used
    app.window().WaitForBackup();
    app.window().close();
    QCoreApplication::processEvents();

    const QString path = c.atSampleCopy ? UserFile(kSampleFileName) : app.OutputPath(kLongFile);
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(SamplePath(), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (c.longNames)
        WriteLongNames(path);

    // Started as the program starts: the window first, then the file's
    // check and the activation that shows the sample's own button.
    auto window = test::StartNormalSize(path, 10110, MainWindow::StartOrder::WindowFirst);
    ASSERT_TRUE(window->IsDatabaseOpen());

    auto* procedure = test::Find<QPushButton>(window.get(), QStringLiteral("Command20"));
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->isVisible(), c.atSampleCopy);
    if (c.longNames) {
        auto* duties = test::Find<QComboBox>(window.get(), QStringLiteral("dbcShift"));
        ASSERT_NE(duties, nullptr);
        EXPECT_GE(duties->findText(kLongDuty), 0);
        auto* company = test::Find<QLineEdit>(window.get(), QStringLiteral("Text1"));
        ASSERT_NE(company, nullptr);
        EXPECT_EQ(company->cursorPosition(), 0) << "the name reads from its beginning";
        EXPECT_EQ(company->toolTip(), kLongCompany);
    }

    if (c.longNames) {
        // The long duty chosen, shown in the box beside 勤務担当別.
        auto* perDuty = test::Find<QCheckBox>(window.get(), QStringLiteral("Check3"));
        auto* duties = test::Find<QComboBox>(window.get(), QStringLiteral("dbcShift"));
        ASSERT_TRUE(perDuty && duties);
        if (!perDuty->isChecked())
            QTest::mouseClick(perDuty, Qt::LeftButton, {}, QPoint(8, perDuty->height() / 2));
        ASSERT_TRUE(duties->isVisible());
        duties->setFocus();
        while (duties->currentText() != kLongDuty && duties->currentIndex() + 1 < duties->count())
            QTest::keyClick(duties, Qt::Key_Down);
        ASSERT_EQ(duties->currentText(), kLongDuty);
        EXPECT_EQ(duties->toolTip(), kLongDuty);
        EXPECT_LT(duties->minimumSizeHint().width(), duties->fontMetrics().horizontalAdvance(kLongDuty));
    }

    window->layout()->activate();
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    EXPECT_LE(least.width(), 800) << "least size " << least.width() << "×" << least.height();
    EXPECT_LE(least.height(), 740) << "least size " << least.width() << "×" << least.height();

    window->resize(800, window->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(window->width(), 800);
    // At 800 px every caption of the window's buttons still reads whole
    // (its blanks left out at most), the sample's 作業手順 among them.
    const QList<ElidedButton*> buttons = window->findChildren<ElidedButton*>();
    ASSERT_TRUE(buttons.contains(procedure));
    for (const ElidedButton* button : buttons)
        EXPECT_FALSE(button->isVisible() && button->IsCut())
            << button->objectName().toStdString() << " 「" << button->Caption().toStdString() << "」 "
            << button->width() << " px";

    // The daily schedule's narrow layouts are the ones the window's width picks.
    QString opened;
    for (const LayoutProfile& p : AllLayoutProfiles()) {
        if (p.family != ScreenFamily::Daily)
            continue;
        const ScreenFactory* real = window->Screens().Find(p.formName);
        ASSERT_NE(real, nullptr) << p.formName.toStdString();
        window->Screens().Add(p.formName, [&opened, real = *real](const ScreenContext& context,
                                                                 const ScreenRequest& request) {
            opened = context.form;
            return real(context, request);
        });
    }
    auto* daily = test::Find<QPushButton>(window.get(), QStringLiteral("Command5"));
    ASSERT_NE(daily, nullptr);
    QString shownDialog;
    test::CloseModalsWhile([&] { QTest::mouseClick(daily, Qt::LeftButton); }, {},
                           [&](QWidget* modal) {
                               if (shownDialog.isEmpty())
                                   shownDialog = modal->objectName();
                           });
    EXPECT_TRUE(opened == QStringLiteral("frmShiftB2x") || opened == QStringLiteral("frmShiftB2z"))
        << "opened " << opened.toStdString();
    EXPECT_EQ(shownDialog, opened);

    window->WaitForBackup();
    window->close();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Data, MainWindowDataWidth, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DataCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
