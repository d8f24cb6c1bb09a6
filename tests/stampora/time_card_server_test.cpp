// The time card on a workplace named by a server address (the stored last
// workplace or the one the main program hands over): the title names it, a
// server that does not answer is told in Japanese at the start and tried
// again at the next stamp, and (with a throwaway cluster) a clock-in lands
// on the server.
#include "stampora/time_card_window.h"

#include "data/database.h"
#include "data/server_address.h"
#include "data/storage_failure.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "workplace/settings.h"

#include "support/key_typing.h"
#include "support/server_cluster.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

const QString kSilentServer = u"postgresql://tanaka@127.0.0.1:1/cafe?sslmode=disable"_s;

class TimeCardServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            shown << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        window.reset();
        SetMessageHandler(previous_);
        SetServerAnswerLimitMs(0);
    }
    void Open(const QString& handedOver = {})
    {
        window = std::make_unique<TimeCardWindow>([this] { return now; });
        window->UseWorkplaceFile(handedOver);
        window->StartUp();
    }
    template <class T>
    T* Find(const QString& name)
    {
        T* w = window->findChild<T*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // The workplace the card opens at its start, as the settings name it.
    bool UseWorkplace(const QString& path)
    {
        if (!shared.Write(keys::cdbFileName, path))
            return false;
        shared.Sync();
        return true;
    }
    // The clock-in button pressed a moment after the last press, so it counts
    // as a press of its own.
    void PressStampAfterAPause()
    {
        QTest::qWait(600);
        QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    }

    SettingsStore shared;
    QStringList shown;
    QDateTime now{QDate(2026, 3, 10), QTime(9, 3)};
    std::unique_ptr<TimeCardWindow> window;

private:
    MessageHandler previous_;
};

TEST_F(TimeCardServerTest, AServerThatDoesNotAnswerIsToldAtTheStartAndTriedAgainAtTheNextStamp)
{
    ASSERT_TRUE(shared.Write(keys::cdbFileName, kSilentServer));
    shared.Sync();
    Open();
    EXPECT_EQ(window->windowTitle(), u"Time Card　－　cafe@127.0.0.1"_s);
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(), u"サーバーのワークプレースに接続できませんでした。"_s);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(u"サーバーのワークプレースに接続できませんでした。\n"_s)) << shown.first().toStdString();
    EXPECT_FALSE(test::HasDriverSentence(shown.first())) << shown.first().toStdString();

    // The press tries the server again and says again that it does not answer.
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    Find<QPushButton>(u"Command2"_s)->click();
    ASSERT_EQ(shown.size(), 2) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.last().startsWith(u"サーバーのワークプレースに接続できませんでした。"_s));
    EXPECT_FALSE(test::HasDriverSentence(shown.last()));
}

TEST_F(TimeCardServerTest, TheHandedOverServerIsTheOneOpenedAndNamed)
{
    test::TempWorkplace wp(true);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open(kSilentServer);
    EXPECT_EQ(window->windowTitle(), u"Time Card　－　cafe@127.0.0.1"_s);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(u"サーバーのワークプレースに接続できませんでした。"_s));
}

TEST_F(TimeCardServerTest, AFileKeepsThePlainTitle)
{
    test::TempWorkplace wp(true);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open();
    EXPECT_EQ(window->windowTitle(), u"Time Card"_s);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
}

TEST_F(TimeCardServerTest, AServerWorkplaceOpensWithItsStaffAndIsNamedInTheTitle)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, u"card-server"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0 WHERE 氏名ID = 7;"
           "UPDATE 給料支払者 SET 会社名 = 'カフェ・サーバー';"_s);
    const QString name = wp.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 7"_s).toString();
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(window->windowTitle(), u"Time Card　－　"_s + WorkplaceShortName(wp.path()));
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(), u"カフェ・サーバー"_s);
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    EXPECT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), name);
}

// The server restarted while the time card sat open: the first number
// typed finds the employee (the read goes out on a new connection), with no
// message; a stamp after it lands.
TEST_F(TimeCardServerTest, TheFirstLookupAfterAServerRestartWorks)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, u"card-restart"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0 WHERE 氏名ID = 7;"_s);
    const QString name = wp.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 7"_s).toString();
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    ASSERT_TRUE(test::RestartServer());
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    EXPECT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), name);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
}


// The server processes of the workplace but the fixture's own: the time
// card's.
QList<qint64> TheCardsServer(const test::TempWorkplace& wp)
{
    const QString pids = wp.Scalar(u"SELECT string_agg(pid::text, ',') FROM pg_stat_activity "
                                   "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s)
                             .toString();
    QList<qint64> found;
    for (const QString& pid : pids.split(u',', Qt::SkipEmptyParts))
        found.append(pid.toLongLong());
    return found;
}

// The time card's server processes stopped, as a hung server or a network
// cut leaves them; each goes on when its object ends.
std::vector<std::unique_ptr<test::StoppedServerProcess>> StopTheCardsServer(const test::TempWorkplace& wp)
{
    std::vector<std::unique_ptr<test::StoppedServerProcess>> stopped;
    for (const qint64 pid : TheCardsServer(wp))
        stopped.push_back(std::make_unique<test::StoppedServerProcess>(pid));
    return stopped;
}

int StampsOf(const test::TempWorkplace& wp, int id)
{
    // The fixture's own connection may have seen the server go and come.
    EnsureConnected(wp.db()).Ignore();
    return wp.Scalar(u"SELECT count(*) FROM 出勤簿 WHERE 氏名ID = %1"_s.arg(id)).toInt();
}

// The server stops answering while the card sits open: the number typed is
// told within the answer limit as a server that does not answer, named by
// its place, and once it answers again the next number finds the person.
TEST_F(TimeCardServerTest, AnIdTypedWhileTheServerIsSilentIsToldWithinTheLimitAndTheNextOneWorks)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(1000);
    test::TempWorkplace wp(true, u"card-silent"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0 WHERE 氏名ID = 7;"_s);
    const QString name = wp.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 7"_s).toString();
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    {
        const auto stopped = StopTheCardsServer(wp);
        ASSERT_FALSE(stopped.empty());
        QElapsedTimer waited;
        waited.start();
        QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
        EXPECT_LT(waited.elapsed(), 10000);
        ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
        EXPECT_TRUE(shown.first().startsWith(u"従業員を読み込めませんでした。\n"_s)) << shown.first().toStdString();
        EXPECT_EQ(StorageCauseIn(shown.first()), StorageCause::ServerSilent) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(test::ServerSocketFolder())) << shown.first().toStdString();
        EXPECT_FALSE(test::HasDriverSentence(shown.first())) << shown.first().toStdString();
    }
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    EXPECT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), name);
    EXPECT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
}

// A 出勤 pressed while the window waited for the server (its loop takes the
// press as it is given) is refused and said so, never stored with the later
// time the server answered at. A press given right after that long wait,
// with nothing pressed during it, is stored with its own time.
TEST_F(TimeCardServerTest, AStampPressedWhileTheWindowWaitedForTheServerIsNotStoredLate)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(15000);
    test::TempWorkplace wp(true, u"card-late"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0 WHERE 氏名ID = 7;"_s);
    const QString name = wp.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = 7"_s).toString();
    const int before = StampsOf(wp, 7);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    // Silent for two seconds, then answering again by itself; `press`
    // clicks 出勤 a second into the silence.
    const auto silentWhile = [&](bool press) {
        const QList<qint64> pids = TheCardsServer(wp);
        const auto stopped = StopTheCardsServer(wp);
        ASSERT_FALSE(stopped.empty());
        std::thread answerAgain([pids] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            for (const qint64 pid : pids)
                ::kill(pid_t(pid), SIGCONT);
        });
        if (press)
            QTimer::singleShot(1000, window.get(), [this] {
                QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
            });
        QElapsedTimer waited;
        waited.start();
        QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
        answerAgain.join();
        EXPECT_GE(waited.elapsed(), 1000);
        EXPECT_EQ(Find<QComboBox>(u"dbcName"_s)->currentText(), name);
    };
    silentWhile(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"出勤は記録していません。データベースサーバーの応答を待っている間"_s))
        << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(u"もう一度「出勤」を押してください。"_s)) << shown.first().toStdString();
    EXPECT_EQ(StampsOf(wp, 7), before);

    // Pressed again with the window answering: stored with its own time.
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    EXPECT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(StampsOf(wp, 7), before + 1);

    // A long wait with nothing pressed: the press right after it is stored.
    Find<QLineEdit>(u"Text2"_s)->clear();
    now = QDateTime(now.date(), QTime(9, 30));
    wp.Run(u"DELETE FROM 出勤簿 WHERE 氏名ID = 7;"_s);
    silentWhile(false);
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    EXPECT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    ASSERT_EQ(StampsOf(wp, 7), 1);
    EXPECT_EQ(wp.Scalar(u"SELECT 出勤時刻 FROM 出勤簿 WHERE 氏名ID = 7"_s).toString(), u"09:30"_s);
}

// The server goes down while the card sits open: the number typed and the
// stamp pressed say the server cannot be reached, as the start does; once
// it is back the next press is stored.
TEST_F(TimeCardServerTest, AServerDownDuringUseIsToldAsUnreachable)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, u"card-down"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0 WHERE 氏名ID = 7;"_s);
    const int before = StampsOf(wp, 7);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    ASSERT_TRUE(test::StopServer());
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    const bool started = test::StartServer();
    ASSERT_TRUE(started);
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"従業員を読み込めませんでした。\n"_s)) << shown.first().toStdString();
    EXPECT_EQ(StorageCauseIn(shown.first()), StorageCause::ServerUnreachable) << shown.first().toStdString();
    EXPECT_FALSE(test::HasDriverSentence(shown.first())) << shown.first().toStdString();

    // Chosen while the server is up, pressed while it is down.
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    ASSERT_TRUE(test::StopServer());
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    ASSERT_TRUE(test::StartServer());
    ASSERT_EQ(shown.size(), 2) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.last().startsWith(u"出勤を記録できませんでした。\n"_s)) << shown.last().toStdString();
    EXPECT_EQ(StorageCauseIn(shown.last()), StorageCause::ServerUnreachable) << shown.last().toStdString();
    EXPECT_EQ(StampsOf(wp, 7), before);
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    EXPECT_EQ(shown.size(), 2) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(StampsOf(wp, 7), before + 1);
}

// Another time card (a shop's second PC) stamps: this card's list of the
// day's stamps shows it within a few seconds, on a file as on a server.
TEST_F(TimeCardServerTest, TheDaysStampsFollowAnotherTimeCard)
{
    for (const test::WorkplaceKind kind : {test::WorkplaceKind::File, test::WorkplaceKind::Server}) {
        if (kind == test::WorkplaceKind::Server && !test::ServerAvailable())
            continue;
        SCOPED_TRACE(kind == test::WorkplaceKind::Server ? "server" : "file");
        test::TempWorkplace wp(true, u"card-follow"_s, kind);
        ASSERT_TRUE(shared.Write(keys::cdbFileName, wp.path()));
        shared.Sync();
        Open();
        ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
        auto* grid = Find<QTableView>(u"DataGrid1"_s);
        ASSERT_TRUE(grid);
        const int before = grid->model()->rowCount();
        wp.Run(u"INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻) VALUES ('2026-03-10', 7, '他の端末', '09:01')"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == before + 1; }, 10000))
            << grid->model()->rowCount() << " rows, " << before << " before";
        window.reset();
    }
}

// A name typed while the server is silent, key by key or committed at once
// by an input method: the window goes on (its clock drawn), the user is
// told within the answer limit, once, that the server does not answer, by
// host and port; once it answers the next name typed completes and fills
// the ID.
TEST_F(TimeCardServerTest, ANameTypedWhileTheServerIsSilentIsToldOnceAndTheNextOneWorks)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(1500);
    test::TempWorkplace wp(true, u"card-name-silent"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0, 氏名 = '静野時子' WHERE 氏名ID = 7;"_s);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    const QString port = QString::number(QUrl(wp.path()).port(5432));
    struct Way {
        const char* name;
        void (*type)(QWidget*, const QString&);
        bool perEmployee;  // the day's stamps listed for the one chosen
    };
    const Way ways[] = {{"key by key", &test::TypeKeys, false},
                        {"input method", &test::ComposeAndCommit, false},
                        {"key by key, by employee", &test::TypeKeys, true},
                        {"input method, by employee", &test::ComposeAndCommit, true}};
    SettingsStore own(u"Stampora"_s);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(own.Write(keys::timecard::TimeCheck22, way.perEmployee ? CheckBox::Ticked : CheckBox::Clear));
        own.Sync();
        now = QDateTime(QDate(2026, 3, 10), QTime(9, 3));
        Open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
        auto* box = Find<QComboBox>(u"dbcName"_s);
        auto* clock = Find<QLabel>(u"lblDisp"_s);
        // The time moves on a minute a beat: each clock text drawn meanwhile
        // is a redraw.
        // The longest time the window's thread went without a beat: a wait
        // for the server on that thread would be the whole answer limit.
        QSet<QString> drawn;
        QElapsedTimer sinceBeat;
        qint64 longestGap = 0;
        QTimer beat;
        beat.setInterval(100);
        QObject::connect(&beat, &QTimer::timeout, [this, clock, &drawn, &sinceBeat, &longestGap] {
            drawn.insert(clock->text());
            now = now.addSecs(60);
            longestGap = std::max(longestGap, sinceBeat.restart());
        });
        sinceBeat.start();
        beat.start();
        {
            const auto stopped = StopTheCardsServer(wp);
            ASSERT_FALSE(stopped.empty());
            QElapsedTimer waited;
            waited.start();
            way.type(box->lineEdit(), u"静野"_s);
            EXPECT_LT(waited.elapsed(), 10000);
        }
        beat.stop();
        EXPECT_GE(drawn.size(), 5);
        EXPECT_LT(longestGap, 1000);
        ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
        EXPECT_TRUE(shown.first().startsWith(u"従業員を読み込めませんでした。\n"_s)) << shown.first().toStdString();
        EXPECT_EQ(StorageCauseIn(shown.first()), StorageCause::ServerSilent) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(test::ServerSocketFolder() + u" のポート "_s + port))
            << shown.first().toStdString();
        EXPECT_FALSE(test::HasDriverSentence(shown.first())) << shown.first().toStdString();
        EXPECT_FALSE(Find<QLineEdit>(u"Text2"_s)->text().contains(u"7"_s));

        // The next name typed, a moment later, is looked up and completed.
        QTest::qWait(400);
        QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        way.type(box->lineEdit(), u"静野"_s);
        EXPECT_EQ(box->currentText(), u"静野時子"_s);
        EXPECT_EQ(Find<QLineEdit>(u"Text2"_s)->text(), u"7"_s);
        EXPECT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
        window.reset();
        shown.clear();
    }
}

// The server gives no answer to the start's reads (here: another program
// holds the payroll rules locked beyond the answer limit): the window goes
// on meanwhile, the user is told by host and port, and no stamp is stored
// with rules not read; once the server answers, the next press reads them
// and is stored.
TEST_F(TimeCardServerTest, StartUpReadsTheServerDoesNotAnswerAreToldAndReadAgainAtTheNextStamp)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(1000);
    test::TempWorkplace wp(true, u"card-start-silent"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0 WHERE 氏名ID = 7;"
           "UPDATE 給料支払者 SET 会社名 = 'カフェ・サーバー';"_s);
    const int before = StampsOf(wp, 7);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    ASSERT_TRUE(wp.db().transaction());
    QSqlQuery lock(wp.db());
    ASSERT_TRUE(lock.exec(u"LOCK TABLE 給料支払者 IN ACCESS EXCLUSIVE MODE"_s)) << lock.lastError().text().toStdString();

    window = std::make_unique<TimeCardWindow>([this] { return now; });
    auto* clock = Find<QLabel>(u"lblDisp"_s);
    QSet<QString> drawn;
    QTimer beat;
    beat.setInterval(100);
    QObject::connect(&beat, &QTimer::timeout, [this, clock, &drawn] {
        drawn.insert(clock->text());
        now = now.addSecs(60);
    });
    beat.start();
    QElapsedTimer waited;
    waited.start();
    window->StartUp();
    EXPECT_LT(waited.elapsed(), 10000);
    beat.stop();
    now = QDateTime(QDate(2026, 3, 10), QTime(9, 3));
    EXPECT_GE(drawn.size(), 5);
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"サーバーからタイムカードの設定（給料計算基準）を読み込めませんでした。\n"_s))
        << shown.first().toStdString();
    EXPECT_EQ(StorageCauseIn(shown.first()), StorageCause::ServerSilent) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(test::ServerSocketFolder() + u" のポート "_s +
                                       QString::number(QUrl(wp.path()).port(5432))))
        << shown.first().toStdString();
    EXPECT_FALSE(test::HasDriverSentence(shown.first())) << shown.first().toStdString();
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(), u"サーバーから設定を読み込めませんでした。"_s);

    // Still no answer: the person is chosen, the press is refused and said so.
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    QTest::qWait(600);  // a press, not a key held back during the wait
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 2) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.last().startsWith(u"サーバーからタイムカードの設定（給料計算基準）を読み込めないため、出勤を記録していません。\n"_s))
        << shown.last().toStdString();
    EXPECT_EQ(StorageCauseIn(shown.last()), StorageCause::ServerSilent) << shown.last().toStdString();
    ASSERT_TRUE(wp.db().rollback());
    EXPECT_EQ(StampsOf(wp, 7), before);

    // The server answers again: the next press reads the rules and is stored.
    PressStampAfterAPause();
    EXPECT_EQ(shown.size(), 2) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(StampsOf(wp, 7), before + 1);
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(), u"カフェ・サーバー"_s);
    EXPECT_GE(Find<QTableView>(u"DataGrid1"_s)->model()->rowCount(), 1);
}

// The server's main process (the one that takes new connections): the
// parent of the workplace's own server process.
qint64 ServerMainProcess(const test::TempWorkplace& wp)
{
    QFile stat(u"/proc/%1/stat"_s.arg(test::BackendPid(wp.db())));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // pid (name) state ppid ...: the name may hold blanks, never ')'.
    const QString line = QString::fromLatin1(stat.readAll());
    const QStringList after = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
    return after.size() > 1 ? after.at(1).toLongLong() : 0;
}

// The server takes no new connection at the start (its main process
// stopped): the start gives up within the connection limit and says so,
// naming the workplace; the next press tries again and, with the server
// answering, opens it.
TEST_F(TimeCardServerTest, AServerThatTakesNoConnectionAtTheStartIsToldWithinTheLimit)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(1000);
    test::TempWorkplace wp(true, u"card-no-connect"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0 WHERE 氏名ID = 7;"_s);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    const qint64 main = ServerMainProcess(wp);
    ASSERT_GT(main, 1);
    {
        test::StoppedServerProcess stopped(main);
        ASSERT_TRUE(stopped.stopped());
        QElapsedTimer waited;
        waited.start();
        // The window's loop goes on while the connection is tried, and its
        // status line says what it waits for.
        int beats = 0;
        QString waiting;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            ++beats;
            if (waiting.isEmpty() && window)
                waiting = window->findChild<QLabel*>(u"Label1"_s)->text();
        });
        beat.start(50);
        Open();
        beat.stop();
        EXPECT_LT(waited.elapsed(), 15000);
        EXPECT_GE(beats, int(waited.elapsed() / 50 / 2));
        EXPECT_EQ(waiting, u"データベースサーバーに接続しています…"_s);
    }
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"サーバーのワークプレースに接続できませんでした。\n"_s)) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(test::ServerSocketFolder() + u" のポート "_s +
                                       QString::number(QUrl(wp.path()).port(5432))))
        << shown.first().toStdString();
    EXPECT_EQ(StorageCauseIn(shown.first()), StorageCause::ServerUnreachable) << shown.first().toStdString();
    EXPECT_FALSE(test::HasDriverSentence(shown.first())) << shown.first().toStdString();

    // Answering again: the press opens the workplace, the next one is stored.
    const int before = StampsOf(wp, 7);
    PressStampAfterAPause();
    ASSERT_EQ(shown.size(), 2) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.last().startsWith(u"データベースに接続しました。"_s)) << shown.last().toStdString();
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    PressStampAfterAPause();
    EXPECT_EQ(shown.size(), 2) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(StampsOf(wp, 7), before + 1);
}

// While the card waits for a silent server the window goes on: its timers
// fire and its clock is drawn; the user's keys wait until the answer.
TEST_F(TimeCardServerTest, TheWindowGoesOnWhileTheServerIsSilent)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(2000);
    test::TempWorkplace wp(true, u"card-goes-on"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0 WHERE 氏名ID = 7;"_s);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    int ticks = 0;
    QTimer beat;
    beat.setInterval(50);
    QObject::connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
    beat.start();
    {
        const auto stopped = StopTheCardsServer(wp);
        ASSERT_FALSE(stopped.empty());
        QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    }
    beat.stop();
    // About forty beats in the two seconds of waiting.
    EXPECT_GE(ticks, 15);
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(StorageCauseIn(shown.first()), StorageCause::ServerSilent) << shown.first().toStdString();
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A commit the server finishes only after the answer limit (a server slow
// at its commit, a link back after the cut): the card cannot know whether
// the stamp went in and says so, advising to look at the list rather than
// to press again; once the server answers, the list shows the stored stamp.
TEST_F(TimeCardServerTest, ACommitLeftUnansweredIsToldAsUnknownAndTheListIsReadAgain)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, u"card-slow-commit"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0 WHERE 氏名ID = 6;"_s);
    {
        QSqlQuery q(wp.db());
        ASSERT_TRUE(q.exec(u"CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN PERFORM pg_sleep(2.5); RETURN NULL; END $$"_s))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(u"CREATE CONSTRAINT TRIGGER slow_stamp AFTER INSERT ON 出勤簿 DEFERRABLE INITIALLY DEFERRED "
                           "FOR EACH ROW WHEN (NEW.氏名ID = 6) EXECUTE FUNCTION slow_commit()"_s))
            << q.lastError().text().toStdString();
    }
    const int before = StampsOf(wp, 6);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    SetServerAnswerLimitMs(1000);
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"6"_s);
    auto* grid = Find<QTableView>(u"DataGrid1"_s);
    const int listed = grid->model()->rowCount();
    QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"出勤が記録されたかどうか分かりません。\n"_s)) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(u"下の一覧で出勤の記録を確かめてください"_s)) << shown.first().toStdString();
    EXPECT_FALSE(shown.first().contains(u"もう一度「出勤」を押してください"_s)) << shown.first().toStdString();
    // The server finishes the commit; the list follows without a press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == listed + 1; }, 10000))
        << grid->model()->rowCount();
    EXPECT_EQ(StampsOf(wp, 6), before + 1);
    EXPECT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A press of 出勤 on a server that has fallen silent, with the name box
// focused: the lookup the press's focus change runs is told as the stamp
// not recorded (not as an employee lookup), once, and nothing is stored.
TEST_F(TimeCardServerTest, APressOnASilentServerIsToldAsTheStampOnce)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, u"card-silent-press"_s, test::WorkplaceKind::Server);
    wp.Run(u"UPDATE 従業員情報 SET 退職 = 0, 氏名 = 'Watanabe Sho' WHERE 氏名ID = 7;"_s);
    const int before = StampsOf(wp, 7);
    ASSERT_TRUE(UseWorkplace(wp.path()));
    Open();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The name typed into its box; the press leaves the box and so checks it.
    auto* name = Find<QComboBox>(u"dbcName"_s);
    name->setFocus();
    QTest::keyClicks(name->lineEdit(), u"Watanabe Sho"_s);
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    SetServerAnswerLimitMs(1000);
    {
        const auto stopped = StopTheCardsServer(wp);
        ASSERT_FALSE(stopped.empty());
        QTest::mouseClick(Find<QPushButton>(u"Command2"_s), Qt::LeftButton);
    }
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.first().startsWith(u"出勤を記録していません。従業員を読み込めなかったため"_s))
        << shown.first().toStdString();
    EXPECT_EQ(StorageCauseIn(shown.first()), StorageCause::ServerSilent) << shown.first().toStdString();
    EXPECT_EQ(StampsOf(wp, 7), before);
}

// After a start that found no server, a number typed stays and the line
// says what brings the workplace back, instead of the number vanishing.
TEST_F(TimeCardServerTest, AnIdTypedAfterAFailedStartStaysAndTheLineSaysWhy)
{
    ASSERT_TRUE(shared.Write(keys::cdbFileName, kSilentServer));
    shared.Sync();
    Open();
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    QTest::keyClicks(Find<QLineEdit>(u"Text2"_s), u"7"_s);
    EXPECT_EQ(Find<QLineEdit>(u"Text2"_s)->text(), u"7"_s);
    EXPECT_EQ(Find<QLabel>(u"Label1"_s)->text(),
              u"データベースに接続されていません。「出勤」か「退勤」を押すと、もう一度接続します。"_s);
    EXPECT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
}

}  // namespace
}  // namespace divez
