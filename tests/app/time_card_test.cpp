// The time card in the linked programs: the main program has the sample
// workplace open and names it in the shared settings; the time card's window
// clocks a person in and out by their name typed key by key.
#include "app/app_driver.h"

#include "data/server_address.h"
#include "stampora/time_card_window.h"
#include "support/key_typing.h"
#include "support/other_program_lock.h"
#include "workplace/settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

using test::Find;

struct Stamp {
    QString start;
    QString end;
};

QList<Stamp> StampsOf(const QSqlDatabase& db, int employeeId, const QDate& day)
{
    QList<Stamp> stamps;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 出勤時刻, 退勤時刻 FROM 出勤簿 WHERE 氏名ID = ? AND 日付 = ? ORDER BY ID"));
    q.addBindValue(employeeId);
    q.addBindValue(day.toString(Qt::ISODate));
    EXPECT_TRUE(q.exec());
    while (q.next())
        stamps.append({q.value(0).toString(), q.value(1).toString()});
    return stamps;
}

// Types a name into the time card's name box as a person does and leaves it.
void TypeName(TimeCardWindow& card, const QString& name)
{
    auto* box = Find<QComboBox>(&card, QStringLiteral("dbcName"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    box->setFocus(Qt::MouseFocusReason);
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    test::ComposeKeys(box->lineEdit(), name);
    QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
}

// The time card started on the sample the main program has open, at 09:02.
class TimeCardAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsStore shared;
        ASSERT_TRUE(shared.Write(keys::cdbFileName, app.workplace().path()));
        shared.Sync();
        // 佐藤　花子 (氏名ID 2) has no attendance today in the sample.
        ASSERT_TRUE(StampsOf(db, 2, today).isEmpty());
        window = std::make_unique<TimeCardWindow>([this] { return now; });
        window->show();
        window->StartUp();
    }

    test::AppDriver app;
    const QDate today = QDate::currentDate();
    QDateTime now{today, QTime(9, 2)};
    const QSqlDatabase db = app.workplace().db();
    std::unique_ptr<TimeCardWindow> window;  // made once the settings name the sample
};

TEST_F(TimeCardAppTest, ClocksTheTypedPersonInAndOut)
{
    TypeName(*window, QStringLiteral("佐藤　花子"));
    test::Click(Find<QPushButton>(window.get(), QStringLiteral("Command2")));
    QList<Stamp> stamps = StampsOf(db, 2, today);
    ASSERT_EQ(stamps.size(), 1) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stamps.first().end.isEmpty());

    now = QDateTime(today, QTime(17, 1));
    TypeName(*window, QStringLiteral("佐藤　花子"));
    test::Click(Find<QPushButton>(window.get(), QStringLiteral("Command3")));
    stamps = StampsOf(db, 2, today);
    ASSERT_EQ(stamps.size(), 1);
    EXPECT_FALSE(stamps.first().end.isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    // Nobody else was stamped.
    QSqlQuery others(db);
    ASSERT_TRUE(others.exec(QStringLiteral("SELECT COUNT(*) FROM 出勤簿 WHERE 日付 = '%1' AND 氏名ID <> 2")
                                .arg(today.toString(Qt::ISODate))));
    ASSERT_TRUE(others.next());
    EXPECT_EQ(others.value(0).toInt(), 0);
}

// Another program holds the workplace file: the name typed is checked as it
// is left by Tab, and that check waits. Enter given during the wait (to
// whatever has the focus then; Tab goes on to 出勤 once the check is done)
// is not recorded as a press of 出勤 and is told; pressed again afterwards
// it is stored with the time of that press.
TEST_F(TimeCardAppTest, AStampPressedWhileTheFileIsHeldIsToldAndThePressAfterIsStored)
{
    // On a server the same gate is tried by the time card's own server tests.
    if (IsServerAddress(app.workplace().path()))
        GTEST_SKIP() << "another program's hold on a file";
    app.ClearMessages();
    auto* clockIn = Find<QPushButton>(window.get(), QStringLiteral("Command2"));
    {
        test::OtherProgramsLock lock(app.workplace().path());
        ASSERT_TRUE(lock.Held());
        bool pressedWhileHeld = false;
        QTimer::singleShot(500, window.get(), [&] {
            pressedWhileHeld = lock.Held();
            // To the window, as the window system gives a key.
            QTest::keyClick(window->windowHandle(), Qt::Key_Return);
            QTimer::singleShot(300, window.get(), [&] { lock.End(); });
        });
        TypeName(*window, QStringLiteral("佐藤　花子"));
        EXPECT_TRUE(pressedWhileHeld);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.MessageTexts().isEmpty(); }, 5000));
    ASSERT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(app.MessageTexts().first().startsWith(QStringLiteral("出勤は記録していません。")))
        << app.MessageTexts().first().toStdString();
    EXPECT_TRUE(StampsOf(db, 2, today).isEmpty());

    now = QDateTime(today, QTime(9, 4));
    test::Click(clockIn);
    const QList<Stamp> stamps = StampsOf(db, 2, today);
    ASSERT_EQ(stamps.size(), 1) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace divez
