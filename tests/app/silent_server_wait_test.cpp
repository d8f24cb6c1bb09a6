// A workplace on a server that falls silent (its processes stopped: it takes
// no connection and answers nothing) while divez is open: a press in a
// screen, or a screen about to open, is not left to wait on the window's
// thread. The window goes on painting, a box says what it waits for, and
// past the answer limit (or stopped from the box) nothing is done and the
// user is told the server does not answer. Once it answers again the tables
// are as they were and the same press works.
#include "app/app_driver.h"
#include "app/silent_server.h"
#include "data/database.h"
#include "data/storage_failure.h"
#include "shifts/daily_shift_schedule.h"
#include "support/key_typing.h"
#include "support/server_cluster.h"
#include "ui/held_file_wait.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using test::SilentServer;

// What the user sees of a wait while this lives: the longest the window's
// thread went without running its 20 ms timer, and the waiting box once it
// shows (`onBox` runs once on it).
class SilentWaitSeen {
public:
    explicit SilentWaitSeen(std::function<void(QProgressDialog*)> onBox = {})
    {
        since_.start();
        tick_.setInterval(20);
        QObject::connect(&tick_, &QTimer::timeout, [this, onBox] {
            longestGapMs = std::max(longestGapMs, since_.restart());
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible() && !boxSeen) {
                    boxSeen = true;
                    boxText = box->labelText();
                    if (onBox)
                        QTimer::singleShot(0, box, [onBox, box] { onBox(box); });
                }
        });
        tick_.start();
    }
    qint64 longestGapMs = 0;
    bool boxSeen = false;
    QString boxText;

private:
    QElapsedTimer since_;
    QTimer tick_;
};

// The rows of every table of the workplace.
QString TableRows(const test::TempWorkplace& wp)
{
    QStringList counts;
    for (const QString& table : WorkplaceTables())
        counts << table + u'=' + wp.Scalar(u"SELECT count(*) FROM "_s + table).toString();
    return counts.join(u' ');
}

// The window's connection has had no answer for a moment, so the next
// action asks the server first.
void LetTheLastAnswerAge(test::AppDriver& app)
{
    QTest::qWait(1200);
    ASSERT_FALSE(ServerAnsweredWithin(app.window().Database(), 1000));
}

class SilentServerWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DIVEZ_REQUIRE_SERVER();
        SetServerAnswerLimitMs(4000);
    }
    void TearDown() override { SetServerAnswerLimitMs(0); }
};

TEST_F(SilentServerWaitTest, APressOnASilentServerIsNotCarriedOutAndSaysSoWithTheWindowPainting)
{
    test::AppDriver app(test::WorkplaceKind::Server);
    const QString before = TableRows(app.workplace());
    app.WhenModal([&] { app.window().Open(u"frmShiftA1"_s, {}, &app.window()); }, [&](QWidget* screen) {
        auto* count = screen->findChild<QLineEdit*>(u"Text1"_s);
        auto* update = screen->findChild<QPushButton*>(u"Command1"_s);
        ASSERT_TRUE(count && update);
        const QString shown = count->text();
        ASSERT_NO_FATAL_FAILURE(LetTheLastAnswerAge(app));
        app.ClearMessages();
        {
            const SilentServer silent(app.workplace().db());
            ASSERT_TRUE(silent.Stopped());
            const SilentWaitSeen seen;
            QElapsedTimer pressed;
            pressed.start();
            QTest::mouseClick(update, Qt::LeftButton);
            EXPECT_GE(pressed.elapsed(), ServerAnswerLimitMs() - 500);
            EXPECT_TRUE(seen.boxSeen);
            EXPECT_EQ(seen.boxText, ServerAnswerWaitText());
            // The window went on: no pause anywhere near the limit.
            EXPECT_LT(seen.longestGapMs, 1500) << seen.longestGapMs;
        }
        ASSERT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(u'|').toStdString();
        const QString told = app.MessageTexts().first();
        EXPECT_TRUE(told.startsWith(u"データベースサーバーから応答がないため、この操作は行っていません"_s))
            << told.toStdString();
        EXPECT_EQ(StorageCauseIn(told), StorageCause::ServerSilent) << told.toStdString();
        EXPECT_EQ(count->text(), shown);

        // The server back, the same press reads as ever.
        app.ClearMessages();
        QTest::mouseClick(update, Qt::LeftButton);
        EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'|').toStdString();
        EXPECT_EQ(count->text(), shown);
    });
    EXPECT_EQ(TableRows(app.workplace()), before);
}

TEST_F(SilentServerWaitTest, AScreenOpenedOnASilentServerAndStoppedFromTheBoxDoesNotOpenAndSaysSo)
{
    SetServerAnswerLimitMs(15000);
    test::AppDriver app(test::WorkplaceKind::Server);
    const QString before = TableRows(app.workplace());
    ASSERT_NO_FATAL_FAILURE(LetTheLastAnswerAge(app));
    app.ClearMessages();
    int opened = -1;
    bool screenShown = false;
    QTimer closeScreen;
    closeScreen.setInterval(50);
    QObject::connect(&closeScreen, &QTimer::timeout, [&screenShown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmShiftI"_s && w->isVisible()) {
                screenShown = true;
                static_cast<QDialog*>(w)->reject();
            }
    });
    closeScreen.start();
    QElapsedTimer clock;
    {
        const SilentServer silent(app.workplace().db());
        ASSERT_TRUE(silent.Stopped());
        const SilentWaitSeen seen([](QProgressDialog* box) {
            QPushButton* stop = box->findChild<QPushButton*>();
            ASSERT_NE(stop, nullptr);
            EXPECT_EQ(stop->text(), u"中止"_s);
            QTest::mouseClick(stop, Qt::LeftButton);
        });
        clock.start();
        opened = app.window().Open(u"frmShiftI"_s, {}, &app.window());
        EXPECT_TRUE(seen.boxSeen);
        EXPECT_LT(seen.longestGapMs, 1500) << seen.longestGapMs;
    }
    closeScreen.stop();
    EXPECT_LT(clock.elapsed(), ServerAnswerLimitMs());
    EXPECT_FALSE(screenShown);
    EXPECT_EQ(opened, int(QDialog::Rejected));
    ASSERT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.MessageTexts().first().startsWith(u"待つのを中止しました。"_s))
        << app.MessageTexts().first().toStdString();
    EXPECT_EQ(StorageCauseIn(app.MessageTexts().first()), StorageCause::ServerSilent);
    EXPECT_EQ(TableRows(app.workplace()), before);

    // Answering again, the screen opens with its data.
    app.ClearMessages();
    EXPECT_TRUE(app.WhenModal([&] { app.window().Open(u"frmShiftI"_s, {}, &app.window()); },
                              [](QWidget*) {}));
    EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'|').toStdString();
}

// A write started from the keyboard (シフトの追加 by its access key) on a
// silent server: no row is added, neither on the screen nor in the server,
// and once it answers the same key adds one to the server.
TEST_F(SilentServerWaitTest, AnAddByItsKeyOnASilentServerAddsNothingAndSaysSo)
{
    test::AppDriver app(test::WorkplaceKind::Server);
    const QString before = TableRows(app.workplace());
    test::OpenDailySchedule(app, [&](DailyShiftSchedule* s) {
        const int rows = s->model()->rowCount();
        ASSERT_NO_FATAL_FAILURE(LetTheLastAnswerAge(app));
        app.ClearMessages();
        {
            const SilentServer silent(app.workplace().db());
            ASSERT_TRUE(silent.Stopped());
            const SilentWaitSeen seen;
            QTest::keyClick(s, Qt::Key_E, Qt::AltModifier);
            EXPECT_TRUE(seen.boxSeen);
            EXPECT_LT(seen.longestGapMs, 1500) << seen.longestGapMs;
        }
        // Long enough for a click the access key would have made.
        QTest::qWait(300);
        ASSERT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(u'|').toStdString();
        EXPECT_EQ(StorageCauseIn(app.MessageTexts().first()), StorageCause::ServerSilent)
            << app.MessageTexts().first().toStdString();
        EXPECT_EQ(s->model()->rowCount(), rows);
        EXPECT_EQ(TableRows(app.workplace()), before);

        app.ClearMessages();
        // Back in the screen, as a click into it gives it the keys again.
        s->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(s));
        const QString shifts = u"SELECT count(*) FROM シフト表"_s;
        const int stored = app.workplace().Scalar(shifts).toInt();
        QTest::keyClick(s, Qt::Key_E, Qt::AltModifier);
        // A button's access key clicks it a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.workplace().Scalar(shifts).toInt() == stored + 1; }, 5000));
        EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'|').toStdString();
    });
}


// A cell of the daily schedule clicked as the user does.
void ClickDailyCellOnSilentServer(DailyShiftSchedule* s, int row, ShiftField field)
{
    const QModelIndex cell = s->model()->index(row, s->model()->ColumnOf(field));
    s->grid()->scrollTo(cell);
    QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, s->grid()->visualRect(cell).center());
}

// A name typed into a row of the daily schedule, and the server falls
// silent a moment after its last answer (the look before the click or key is
// then left out): leaving the cell, by a click on another row or by Tab,
// would send its write on the window's connection. It waits beside the
// window instead, the box shows, and the user is told the name was not
// stored; once the server answers, the row holds what it held, or the name
// if it was stored.
enum class CellLeftBy { ClickOnAnotherRow, Tab };

class SilentCellLeaveTest : public SilentServerWaitTest, public ::testing::WithParamInterface<CellLeftBy> {};

TEST_P(SilentCellLeaveTest, ANameLeftWaitsPaintingAndIsTold)
{
    SetServerAnswerLimitMs(2500);
    test::AppDriver app(test::WorkplaceKind::Server);
    const test::TempWorkplace& wp = app.workplace();
    const QString name = test::FirstActiveEmployee(wp, u"氏名"_s).toString();
    ASSERT_FALSE(name.isEmpty());
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(990301, '%1', 0, 0, NULL, '05:01', '12:00'), (990302, '%1', 0, 0, NULL, '05:02', '12:00')"_s.arg(day));
    const QString nameOfRow = u"SELECT COALESCE(氏名, '') FROM シフト表 WHERE ID = 990301"_s;
    test::OpenDailySchedule(app, [&](DailyShiftSchedule* s) {
        const int row = s->model()->RowOfId(990301);
        const int other = s->model()->RowOfId(990302);
        ASSERT_GE(row, 0);
        ASSERT_GE(other, 0);
        ClickDailyCellOnSilentServer(s, row, ShiftField::End);
        test::TypeIntoDailyNameCell(s, name);
        if (::testing::Test::HasFatalFailure())
            return;
        QCoreApplication::processEvents();
        const QString before = TableRows(wp);
        app.ClearMessages();
        {
            // The window's connection answers, then the server falls silent.
            QSqlQuery(app.window().Database()).exec(u"SELECT 1"_s);
            const SilentServer silent(wp.db());
            ASSERT_TRUE(silent.Stopped());
            QTest::qWait(2 * kFreshBeforeWriteMs);
            ASSERT_TRUE(ServerAnsweredWithin(app.window().Database(), 1000));
            const SilentWaitSeen seen;
            if (GetParam() == CellLeftBy::Tab)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            else
                ClickDailyCellOnSilentServer(s, other, ShiftField::End);
            QTest::qWait(100);
            EXPECT_TRUE(seen.boxSeen);
            EXPECT_EQ(seen.boxText, ServerAnswerWaitText());
            EXPECT_LT(seen.longestGapMs, 1500) << seen.longestGapMs;
        }
        const QStringList told = app.MessageTexts();
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(std::any_of(told.cbegin(), told.cend(),
                                [](const QString& t) { return StorageCauseIn(t) == StorageCause::ServerSilent; }))
            << told.join(u'|').toStdString();
        for (const QString& t : told)
            EXPECT_FALSE(test::LooksEnglish(t)) << t.toStdString();
        // Answering again: stored, or told as not stored and left as it was.
        const QString stored = wp.Scalar(nameOfRow).toString();
        const bool toldNotStored = std::any_of(told.cbegin(), told.cend(), [](const QString& t) {
            return t.startsWith(u"入力した値を保存できませんでした"_s);
        });
        if (stored != name) {
            EXPECT_TRUE(toldNotStored) << told.join(u'|').toStdString();
            EXPECT_EQ(stored, QString());
            EXPECT_EQ(TableRows(wp), before);
        }
        // The next action reaches the server again.
        app.ClearMessages();
        ClickDailyCellOnSilentServer(s, row, ShiftField::End);
        QTest::qWait(100);
        EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u'|').toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(LeftBy, SilentCellLeaveTest, ::testing::Values(CellLeftBy::ClickOnAnotherRow, CellLeftBy::Tab),
                         [](const ::testing::TestParamInfo<CellLeftBy>& info) {
                             return info.param == CellLeftBy::Tab ? std::string("Tab") : std::string("ClickOnAnotherRow");
                         });

}  // namespace
}  // namespace divez
