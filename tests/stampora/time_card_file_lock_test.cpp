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

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>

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

// How a press of 出勤 is given.
struct StampPressWay {
    const char* name;
    void (*press)(QWidget* window, QPushButton* button);
};

const StampPressWay kStampPressWays[] = {
    {"click", [](QWidget*, QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }},
    {"Space on the button", [](QWidget*, QPushButton* button) { QTest::keyClick(button, Qt::Key_Space); }},
    {"Enter on the button", [](QWidget*, QPushButton* button) { QTest::keyClick(button, Qt::Key_Return); }},
    {"access key", [](QWidget* window, QPushButton*) { QTest::keyClick(window, Qt::Key_E, Qt::AltModifier); }},
};

// The number's lookup waits for the file another program holds; 出勤 is
// pressed during that wait (its loop takes the press as it is given) and
// the file is let go a moment later. The press is refused and said so, not
// stored with the time the wait ended; pressed again it is stored.
TEST_F(TimeCardFileLockTest, APressGivenWhileTheWindowWaitedForTheFileIsRefusedNotStoredLate)
{
    for (const StampPressWay& way : kStampPressWays) {
        SCOPED_TRACE(way.name);
        wp.Run(u"DELETE FROM 出勤簿;"_s);
        shown.clear();
        Open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto* clockIn = Find<QPushButton>(u"Command2"_s);
        OtherProgramsLock lock(wp.path());
        ASSERT_TRUE(lock.Held());
        bool pressedWhileHeld = false;
        QTimer::singleShot(500, window.get(), [&] {
            pressedWhileHeld = lock.Held();
            way.press(window.get(), clockIn);
            QTimer::singleShot(300, window.get(), [&] { lock.End(); });
        });
        QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
        EXPECT_TRUE(pressedWhileHeld);
        EXPECT_FALSE(lock.Held());
        ASSERT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), u"山田太郎"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
        ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
        EXPECT_TRUE(shown.first().startsWith(
            u"出勤は記録していません。他のプログラムがファイルに書き込み終わるのを待っている間"_s))
            << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(u"もう一度「出勤」を押してください。"_s)) << shown.first().toStdString();
        EXPECT_EQ(Stamps(), 0);

        // Pressed again with the window answering: stored with its own time.
        QTest::mouseClick(clockIn, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
        EXPECT_EQ(Stamps(), 1);
        window.reset();
    }
}

// The window's own work on the file took over a second (another program
// held it) and nobody pressed anything meanwhile: the press given right
// after the wait is stored with its time, however long the wait took.
TEST_F(TimeCardFileLockTest, APressGivenRightAfterALongWaitIsStoredWithItsTime)
{
    Open();
    {
        OtherProgramsLock lock(wp.path());
        ASSERT_TRUE(lock.Held());
        QTimer::singleShot(1200, window.get(), [&] { lock.End(); });
        QElapsedTimer waited;
        waited.start();
        QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
        ASSERT_GE(waited.elapsed(), 1000);
        EXPECT_FALSE(lock.Held());
    }
    ASSERT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), u"山田太郎"_s);
    now = QDateTime(now.date(), QTime(9, 5));
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    ASSERT_EQ(Stamps(), 1);
    EXPECT_EQ(StoredStart(), u"09:05"_s);
}

// 出勤 pressed with the name box focused: the press leaves the box, whose
// check of the name waits for the file; the button is let go during that
// wait. The click begun before the wait is completed after it, stored with
// the moment it was let go, not the one the wait ended at.
TEST_F(TimeCardFileLockTest, AClickBegunBeforeTheWaitAndLetGoDuringItIsStoredWithItsMoment)
{
    Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* name = Find<QComboBox>(u"dbcName"_s);
    name->setFocus();
    name->lineEdit()->setText(u"山田太郎"_s);
    ASSERT_TRUE(name->hasFocus());
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    auto* clockIn = Find<QPushButton>(u"Command2"_s);
    OtherProgramsLock lock(wp.path());
    ASSERT_TRUE(lock.Held());
    bool letGoWhileHeld = false;
    QTimer::singleShot(400, window.get(), [&] {
        letGoWhileHeld = lock.Held();
        QTest::mouseRelease(clockIn, Qt::LeftButton);
        QTimer::singleShot(500, window.get(), [&] {
            now = QDateTime(now.date(), QTime(10, 40));
            lock.End();
        });
    });
    QTest::mousePress(clockIn, Qt::LeftButton);
    EXPECT_TRUE(letGoWhileHeld);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Stamps() == 1 || !shown.isEmpty(); }, 5000));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    ASSERT_EQ(Stamps(), 1);
    EXPECT_EQ(StoredStart(), u"09:03"_s);
    EXPECT_FALSE(clockIn->isDown());
}

// The file stays held beyond the busy budget: the press's write gives up
// and says why. Only when something was typed or pressed during that wait
// does the text say it was not taken, and what was typed is not put in
// afterwards.
TEST_F(TimeCardFileLockTest, AFileHeldBeyondTheBudgetRefusesThePressWithItsCauseAndStoresNothing)
{
    struct Given {
        const char* name;
        void (*give)(TimeCardWindow& window);  // during the wait; null: nothing
        bool told;
    };
    const Given cases[] = {
        {"nothing", nullptr, false},
        {"a key typed", [](TimeCardWindow& w) { QTest::keyClick(w.findChild<QLineEdit*>(u"Text2"_s), Qt::Key_9); },
         true},
        {"出勤 pressed again",
         [](TimeCardWindow& w) { QTest::mouseClick(w.findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton); }, true},
    };
    SetBusyBudgetMs(1200);
    for (const Given& given : cases) {
        SCOPED_TRACE(given.name);
        shown.clear();
        Open();
        QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
        ASSERT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), u"山田太郎"_s);
        OtherProgramsLock lock(wp.path());
        ASSERT_TRUE(lock.Held());
        int beats = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
        beat.start(50);
        if (given.give)
            QTimer::singleShot(400, window.get(), [&] { given.give(*window); });
        QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
        beat.stop();
        EXPECT_GE(beats, 10);
        QTest::qWait(50);
        ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
        EXPECT_TRUE(shown.first().startsWith(u"出勤を記録できませんでした。"_s)) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(u"もう一度「出勤」を押して"_s)) << shown.first().toStdString();
        EXPECT_EQ(shown.first().contains(u"入力されたキーやボタンは受け付けていません"_s), given.told)
            << shown.first().toStdString();
        EXPECT_FALSE(Find<QLineEdit>(u"Text2"_s)->text().contains(u"9"_s));
        lock.End();
        EXPECT_EQ(Stamps(), 0);
        window.reset();
    }
}

// Keys typed while the window waits for the file are not lost: they come
// in, in their order, once the wait is over (a number's lookup waits; the
// digit is corrected meanwhile), and nothing is said.
TEST_F(TimeCardFileLockTest, KeysTypedDuringTheWaitComeInAfterIt)
{
    Open();
    auto* id = Find<QLineEdit>(u"Text2"_s);
    OtherProgramsLock lock(wp.path());
    ASSERT_TRUE(lock.Held());
    bool typedWhileHeld = false;
    QTimer::singleShot(400, window.get(), [&] {
        typedWhileHeld = lock.Held();
        QTest::keyClick(id, Qt::Key_Backspace);
        QTest::keyClick(id, Qt::Key_7);
        QTimer::singleShot(300, window.get(), [&] { lock.End(); });
    });
    QTest::keyClicks(id, u"1"_s);
    EXPECT_TRUE(typedWhileHeld);
    EXPECT_TRUE(QTest::qWaitFor([&] { return id->text() == u"7"_s; }, 5000)) << id->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QComboBox>(u"dbcName"_s)->currentText() == u"山田太郎"_s; }, 5000));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
}

// The window manager's close asked while the window waits is not lost, nor
// carried out in the middle of the wait: the question comes once the wait
// is over.
TEST_F(TimeCardFileLockTest, ACloseAskedDuringTheWaitIsAskedAfterIt)
{
    Open();
    OtherProgramsLock lock(wp.path());
    ASSERT_TRUE(lock.Held());
    QStringList shownDuringTheWait;
    QTimer::singleShot(400, window.get(), [&] {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QCoreApplication::sendEvent(window->windowHandle(), &close);
        shownDuringTheWait = shown;
        QTimer::singleShot(300, window.get(), [&] { lock.End(); });
    });
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    EXPECT_TRUE(shownDuringTheWait.isEmpty()) << shownDuringTheWait.join(u"|"_s).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown, QStringList{u"タイムカードを終了します。よろしいですか。"_s});
    // Answered no: the window stays, the number looked up.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), u"山田太郎"_s);
}

}  // namespace
}  // namespace divez
