// A screen opened while another program holds the workplace file: the main
// window waits once, painting, and says so in a box once the wait is
// noticeable; the screen opens with its data as soon as the file is free.
// Held beyond the busy wait, the screen opens at once with each read saying
// it could not read, instead of every read waiting in turn; stopped from the
// box, nothing opens.
#include "app/app_driver.h"
#include "chart/today_panel.h"
#include "data/content_mark.h"
#include "data/database.h"
#include "data/storage_failure.h"
#include "support/other_program_lock.h"
#include "ui/held_file_wait.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

const QString kScreen = u"frmShiftI"_s;  // the shift pair view: it lists the staff as it opens

// What the user sees of a wait while this lives: how often a 20 ms timer of
// the window's thread ticks, and the waiting box once it shows (`onBox` runs
// once on it); `eachWindow` sees every shown window at each look.
class WaitSeen {
public:
    explicit WaitSeen(std::function<void(QProgressDialog*)> onBox = {},
                      std::function<void(QWidget*)> eachWindow = {})
    {
        tick_.setInterval(20);
        QObject::connect(&tick_, &QTimer::timeout, [this] { ++ticks; });
        tick_.start();
        watch_.setInterval(10);
        QObject::connect(&watch_, &QTimer::timeout, [this, onBox, eachWindow] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && !boxSeen) {
                    boxSeen = true;
                    boxText = box->labelText();
                    if (onBox)
                        onBox(box);
                }
                if (eachWindow)
                    eachWindow(w);
            }
        });
        watch_.start();
    }
    int ticks = 0;
    bool boxSeen = false;
    QString boxText;

private:
    QTimer tick_;
    QTimer watch_;
};

struct Opening {
    bool boxSeen = false;
    QString boxText;
    bool screenShown = false;
    qint64 shownAfterMs = -1;
    int ticks = 0;
};

// Opens the screen through the main window's table as a link does and
// watches what the user sees until it stands; `onBox` runs once on the
// waiting box.
Opening OpenWatching(test::AppDriver& app, const std::function<void(QProgressDialog*)>& onBox = {})
{
    Opening seen;
    QElapsedTimer clock;
    clock.start();
    {
        const WaitSeen wait(onBox, [&](QWidget* w) {
            if (w->objectName() == kScreen && !seen.screenShown) {
                seen.screenShown = true;
                seen.shownAfterMs = clock.elapsed();
                // What it reads from a zero timer as it opens is in too.
                QTimer::singleShot(50, w, [w] { static_cast<QDialog*>(w)->reject(); });
            }
        });
        app.window().Open(kScreen, {}, &app.window());
        seen.boxSeen = wait.boxSeen;
        seen.boxText = wait.boxText;
        seen.ticks = wait.ticks;
    }
    return seen;
}

bool SaidNotRead(const test::AppDriver& app)
{
    for (const QString& text : app.MessageTexts())
        if (text.contains(u"読み込め"_s) || StorageCauseIn(text) == StorageCause::Busy)
            return true;
    return false;
}

class HeldFileGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::DefaultWorkplaceKind() == test::WorkplaceKind::Server)
            GTEST_SKIP() << "another program holds a file";
    }
    void TearDown() override { SetBusyBudgetMs(0); }
};

TEST_F(HeldFileGateTest, AScreenOpenedWhileTheFileIsHeldWaitsOnceSaysSoAndOpensWithItsDataOnceFree)
{
    test::AppDriver app;
    auto lock = std::make_unique<test::OtherProgramsLock>(app.workplace().path());
    ASSERT_TRUE(lock->Held());
    QTimer::singleShot(1200, [&] { lock->End(); });
    app.ClearMessages();
    const Opening seen = OpenWatching(app);
    EXPECT_TRUE(seen.boxSeen);
    EXPECT_EQ(seen.boxText, u"他のプログラムがこのファイルを使用中です。使用が終わるのを待っています…"_s);
    ASSERT_TRUE(seen.screenShown);
    EXPECT_GE(seen.shownAfterMs, 1100);
    // The window kept going while it waited: a 20 ms timer of its thread
    // ticked through the hold.
    EXPECT_GE(seen.ticks, 30) << seen.ticks;
    EXPECT_FALSE(SaidNotRead(app)) << app.MessageTexts().join(u'|').toStdString();
}

TEST_F(HeldFileGateTest, HeldBeyondTheWaitTheScreenOpensAtOnceAndSaysItCouldNotRead)
{
    SetBusyBudgetMs(600);
    test::AppDriver app;
    sqlite3_busy_timeout(NativeHandle(app.window().Database()), 600);
    {
        test::OtherProgramsLock lock(app.workplace().path());
        ASSERT_TRUE(lock.Held());
        app.ClearMessages();
        const Opening seen = OpenWatching(app);
        ASSERT_TRUE(seen.screenShown);
        // One wait, not one for each of the screen's reads.
        EXPECT_LT(seen.shownAfterMs, 600 + 900) << seen.shownAfterMs;
        EXPECT_TRUE(SaidNotRead(app)) << app.MessageTexts().join(u'|').toStdString();
    }
    // The file free again, the usual wait is back and the screen reads.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QSqlQuery q(app.window().Database());
            return q.exec(u"PRAGMA busy_timeout"_s) && q.next() && q.value(0).toInt() == 600;
        },
        2000));
    app.ClearMessages();
    const Opening again = OpenWatching(app);
    EXPECT_TRUE(again.screenShown);
    EXPECT_FALSE(again.boxSeen);
    EXPECT_FALSE(SaidNotRead(app)) << app.MessageTexts().join(u'|').toStdString();
}

TEST_F(HeldFileGateTest, StoppedFromTheBoxNothingOpens)
{
    // A budget far beyond a loaded machine's pauses: the wait that ends
    // before it was ended by 中止.
    SetBusyBudgetMs(30000);
    test::AppDriver app;
    test::OtherProgramsLock lock(app.workplace().path());
    ASSERT_TRUE(lock.Held());
    app.ClearMessages();
    QElapsedTimer clock;
    clock.start();
    const Opening seen = OpenWatching(app, [](QProgressDialog* box) {
        QPushButton* stop = box->findChild<QPushButton*>();
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->text(), u"中止"_s);
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    EXPECT_TRUE(seen.boxSeen);
    EXPECT_FALSE(seen.screenShown);
    EXPECT_LT(clock.elapsed(), BusyBudgetMs());
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'|').toStdString();
}

// Presses 更新 of the work record (a screen open on good data) while another
// program holds the file, and watches what the user sees meanwhile; `onBox`
// runs once on the waiting box. What the count box shows afterwards.
struct Pressed {
    bool boxSeen = false;
    int ticks = 0;
    QString countBefore;
    QString countAfter;
};

Pressed PressUpdateWhileHeld(test::AppDriver& app, int endAfterMs,
                             const std::function<void(QProgressDialog*)>& onBox = {})
{
    Pressed seen;
    app.WhenModal([&] { app.window().Open(u"frmShiftA1"_s, {}, &app.window()); }, [&](QWidget* screen) {
        auto* count = screen->findChild<QLineEdit*>(u"Text1"_s);
        auto* update = screen->findChild<QPushButton*>(u"Command1"_s);
        ASSERT_TRUE(count && update);
        seen.countBefore = count->text();
        test::OtherProgramsLock lock(app.workplace().path());
        ASSERT_TRUE(lock.Held());
        if (endAfterMs > 0)
            QTimer::singleShot(endAfterMs, [&lock] { lock.End(); });
        const WaitSeen wait(onBox);
        app.ClearMessages();
        QTest::mouseClick(update, Qt::LeftButton);
        QTest::qWait(50);
        seen.boxSeen = wait.boxSeen;
        seen.ticks = wait.ticks;
        seen.countAfter = count->text();
    });
    return seen;
}

// An action inside an open screen meets the held file as the opening does:
// it waits once, the window painting and the box saying so, and reads its
// data as soon as the file is free.
TEST_F(HeldFileGateTest, AnActionInsideAScreenWaitsPaintingAndReadsOnceTheFileIsFree)
{
    test::AppDriver app;
    const Pressed seen = PressUpdateWhileHeld(app, 1200);
    EXPECT_TRUE(seen.boxSeen);
    EXPECT_GE(seen.ticks, 30) << seen.ticks;
    EXPECT_FALSE(SaidNotRead(app)) << app.MessageTexts().join(u'|').toStdString();
    EXPECT_TRUE(seen.countAfter.endsWith(u"件"_s)) << seen.countAfter.toStdString();
    EXPECT_EQ(seen.countAfter, seen.countBefore);
}

// Stopped from the box, the action is not carried out and the program says
// so; the screen shows what it showed.
TEST_F(HeldFileGateTest, AnActionStoppedFromTheBoxIsNotCarriedOutAndSaysSo)
{
    test::AppDriver app;
    const Pressed seen = PressUpdateWhileHeld(app, 0, [](QProgressDialog* box) {
        QPushButton* stop = box->findChild<QPushButton*>();
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->text(), u"中止"_s);
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    EXPECT_TRUE(seen.boxSeen);
    EXPECT_EQ(app.MessageTexts(), QStringList{HeldFileStoppedText()});
    EXPECT_EQ(seen.countAfter, seen.countBefore);
}

// Today's panel while another program holds the file across the main
// window's looks: the bars stay as they were read and the panel says they
// are what it read last (nothing else would say so while nobody redraws);
// once the file is free it reads the day again by itself.
TEST_F(HeldFileGateTest, TodaysPanelSaysItShowsWhatItReadLastWhileItsLooksDoNotReachTheFile)
{
    test::AppDriver app;
    auto* panel = app.window().findChild<TodayPanel*>();
    auto* follower = app.window().findChild<ContentFollower*>(u"ContentFollower"_s, Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(follower);
    follower->SetTroubleAfterMs(0);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    app.workplace().Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + today +
                        u"'; INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('"_s + today +
                        u"', 1, 0, NULL, '09:00', '17:00'), ('"_s + today + u"', 1, 0, NULL, '10:00', '18:00');"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Bars().size() == 2; }, 8000)) << panel->Bars().size();
    ASSERT_TRUE(panel->ReadTrouble().isEmpty());
    {
        test::OtherProgramsLock lock(app.workplace().path());
        ASSERT_TRUE(lock.Held());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->ReadTrouble().isEmpty(); }, 8000));
        EXPECT_TRUE(panel->ReadTrouble().startsWith(u"今日のシフトを読み込めませんでした。表示は "_s))
            << panel->ReadTrouble().toStdString();
        EXPECT_EQ(panel->Bars().size(), 2);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->ReadTrouble().isEmpty(); }, 8000))
        << panel->ReadTrouble().toStdString();
    EXPECT_EQ(panel->Bars().size(), 2);
}

}  // namespace
}  // namespace divez
