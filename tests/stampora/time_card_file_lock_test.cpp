// The time card on a workplace file that another program holds for a while
// (a long write of the main program or of a second time card: its
// exclusive lock): the window goes on painting and says what it waits for,
// a press is stored with the time it was pressed or refused with a
// message, never stored with the time the lock ended.
#include "stampora/time_card_window.h"

#include "data/database.h"
#include "support/fixture.h"
#include "support/other_program_lock.h"
#include "ui/messages.h"
#include "workplace/settings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::OtherProgramsLock;

class TimeCardFileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            shown << r.text;
            return QMessageBox::Ok;
        });
        wp.Run(u"DELETE FROM 従業員情報; DELETE FROM 出勤簿;"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (7, '山田太郎', 0);"_s);
        ASSERT_TRUE(shared.Write(keys::cdbFileName, wp.path()));
        shared.Sync();
    }
    void TearDown() override
    {
        window.reset();
        SetMessageHandler(previous_);
        SetBusyBudgetMs(0);
    }
    void Open()
    {
        window = std::make_unique<TimeCardWindow>([this] { return now; });
        window->show();
        window->StartUp();
    }
    template <class T>
    T* Find(const QString& name)
    {
        T* w = window->findChild<T*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    int Stamps() { return wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE 氏名ID = 7"_s).toInt(); }
    QString StoredStart() { return wp.Scalar(u"SELECT 出勤時刻 FROM 出勤簿 WHERE 氏名ID = 7"_s).toString(); }

    test::FileWorkplace wp;
    SettingsStore shared;
    QStringList shown;
    QDateTime now{QDate(2026, 3, 10), QTime(9, 3)};
    std::unique_ptr<TimeCardWindow> window;

private:
    MessageHandler previous_;
};

// What the window did while the lock lasted.
struct DuringTheLock {
    int beats = 0;            // a timer of the window's thread, every 50 ms
    QString statusLine;       // the status line a moment into the wait
};

TEST_F(TimeCardFileLockTest, APressWhileAnotherProgramHoldsTheFileIsStoredWithThePressTime)
{
    Open();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    ASSERT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), u"山田太郎"_s);

    OtherProgramsLock lock(wp.path());
    ASSERT_TRUE(lock.Held());
    DuringTheLock seen;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (lock.Held())
            ++seen.beats;
    });
    beat.start(50);
    // A second and a half later the clock reads 10:40, and the other
    // program lets the file go.
    QTimer::singleShot(900, [&] { seen.statusLine = Find<QLabel>(u"Label1"_s)->text(); });
    QTimer::singleShot(1500, [&] {
        now = QDateTime(now.date(), QTime(10, 40));
        lock.End();
    });
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    beat.stop();

    EXPECT_FALSE(lock.Held());
    // The window's loop went on throughout (about thirty beats).
    EXPECT_GE(seen.beats, 15);
    EXPECT_TRUE(seen.statusLine.contains(u"他のプログラムがファイルに書き込み中です。"_s))
        << seen.statusLine.toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    ASSERT_EQ(Stamps(), 1);
    // The press's 09:03, not the 10:40 at which the write could go in.
    EXPECT_EQ(StoredStart(), u"09:03"_s);
    // The line says again what it said before the wait.
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(), u""_s + wp.Scalar(u"SELECT 会社名 FROM 給料支払者"_s).toString());
}

TEST_F(TimeCardFileLockTest, AClockOutWhileAnotherProgramHoldsTheFileIsStoredWithThePressTime)
{
    wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2026-03-10', 7, '山田太郎', '08:00', '');"_s);
    Open();
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    ASSERT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), u"山田太郎"_s);
    Find<QLineEdit>(u"Text15"_s)->setText(u"0"_s);

    OtherProgramsLock lock(wp.path());
    ASSERT_TRUE(lock.Held());
    int beats = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (lock.Held())
            ++beats;
    });
    beat.start(50);
    QTimer::singleShot(1500, [&] {
        now = QDateTime(now.date(), QTime(10, 40));
        lock.End();
    });
    QTest::mouseClick(Find<QPushButton>(u"Command3"_s), Qt::LeftButton);
    beat.stop();
    EXPECT_GE(beats, 15);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(wp.Scalar(u"SELECT 退勤時刻 FROM 出勤簿 WHERE ID = 1"_s).toString(), u"09:03"_s);
}

TEST_F(TimeCardFileLockTest, APressGivenWhileTheWindowWaitedForTheFileIsRefusedNotStoredLate)
{
    Open();
    OtherProgramsLock lock(wp.path());
    ASSERT_TRUE(lock.Held());
    QTimer::singleShot(1500, [&] { lock.End(); });
    // The number's lookup waits for the file; the press given meanwhile is
    // handled once the wait has ended.
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    EXPECT_FALSE(lock.Held());
    ASSERT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), u"山田太郎"_s);
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"出勤は記録していません。他のプログラムがファイルに書き込み終わるのを待っている間"_s))
        << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(u"もう一度「出勤」を押してください。"_s)) << shown.first().toStdString();
    EXPECT_EQ(Stamps(), 0);

    // Pressed again with the window answering: stored with its own time.
    QTest::qWait(600);
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    EXPECT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(Stamps(), 1);
}

TEST_F(TimeCardFileLockTest, AFileHeldBeyondTheBudgetRefusesThePressWithItsCauseAndStoresNothing)
{
    SetBusyBudgetMs(1200);
    Open();
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    ASSERT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), u"山田太郎"_s);
    OtherProgramsLock lock(wp.path());
    ASSERT_TRUE(lock.Held());
    int beats = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
    beat.start(50);
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    beat.stop();
    EXPECT_GE(beats, 10);
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"出勤を記録できませんでした。"_s)) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(u"もう一度「出勤」を押して"_s)) << shown.first().toStdString();
    // What was typed or pressed during the wait is said not to be taken.
    EXPECT_TRUE(shown.first().contains(u"入力されたキーやボタンは受け付けていません"_s)) << shown.first().toStdString();
    lock.End();
    EXPECT_EQ(Stamps(), 0);
}

}  // namespace
}  // namespace divez
