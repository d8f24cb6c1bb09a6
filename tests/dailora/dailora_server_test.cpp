// Today's viewer on a workplace named by a server address: the server link
// beside the file-name line takes an address and a password in a small form,
// an address it cannot read is named and the form stays, a server that does
// not answer is told in Japanese, and (with a throwaway cluster) a server
// workplace is shown with its short name in the title.
#include "dailora/dailora_window.h"
#include "data/content_mark.h"

#include "data/database.h"
#include "data/server_address.h"
#include "data/stored_date.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "workplace/settings.h"

#include "support/server_cluster.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

const QString kSilentServer = u"postgresql://tanaka@127.0.0.1:1/cafe?sslmode=disable"_s;

// A shift of two hours on `day`, written beside the viewer.
void AddShift(test::TempWorkplace& wp, int id, const QString& day)
{
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           u"(%1, '%2', 1, 1, '甲', '10:00', '12:00');"_s.arg(id).arg(day));
}

// Stops the server processes of the window's connection and its reads',
// once all three are there; the look's (opened last) goes on answering.
void StopAllButTheLook(test::TempWorkplace& wp, std::vector<std::unique_ptr<test::StoppedServerProcess>>& stopped)
{
    const QString others = u"SELECT string_agg(pid::text, ',' ORDER BY backend_start) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return wp.Scalar(others).toString().split(u',').size() >= 3; }, 10000));
    QStringList pids = wp.Scalar(others).toString().split(u',');
    pids.removeLast();
    for (const QString& pid : pids)
        stopped.push_back(std::make_unique<test::StoppedServerProcess>(pid.toLongLong()));
}

class DailoraServerTest : public ::testing::Test {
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
    }
    void Open(const QString& stored)
    {
        SettingsStore store;
        ASSERT_TRUE(store.Write(keys::cdbFileName, stored));
        store.Sync();
        window = std::make_unique<DailoraWindow>();
        window->SetClock([] { return QTime(10, 0); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QLabel* Label(const QString& name)
    {
        auto* label = window->findChild<QLabel*>(name);
        EXPECT_TRUE(label) << name.toStdString();
        return label;
    }
    // Clicks the server link; `fill` gets the form once it shows.
    bool ChooseServer(const std::function<void(QDialog*)>& fill)
    {
        QLabel* link = Label(u"ServerLink"_s);
        if (!link || !link->isVisible())
            return false;
        bool seen = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (seen || !form || form->objectName() != u"ServerConnectDialog"_s || !form->isVisible())
                return;
            seen = true;
            fill(form);
            // A form left open by a failed step is cancelled, so the click returns.
            if (form->isVisible())
                form->reject();
        });
        watch.start();
        QTest::mouseClick(link, Qt::LeftButton);
        watch.stop();
        return seen;
    }
    static void Type(QDialog* form, const QString& name, const QString& text)
    {
        auto* box = form->findChild<QLineEdit*>(name);
        ASSERT_TRUE(box) << name.toStdString();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // The silent server's fields: nothing listens on port 1.
    static void TypeSilentServer(QDialog* form)
    {
        Type(form, u"ServerHost"_s, u"127.0.0.1"_s);
        Type(form, u"ServerPort"_s, u"1"_s);
        Type(form, u"ServerDatabase"_s, u"cafe"_s);
        Type(form, u"ServerUser"_s, u"tanaka"_s);
        auto* tls = form->findChild<QComboBox*>(u"ServerTls"_s);
        ASSERT_TRUE(tls);
        tls->setCurrentIndex(tls->findText(u"使用しない"_s));
    }
    static void Press(QDialog* form, const QString& button)
    {
        QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
    }

    QStringList shown;
    std::unique_ptr<DailoraWindow> window;

private:
    MessageHandler previous_;
};

TEST_F(DailoraServerTest, TheServerLinkShowsWithTheFileNameLine)
{
    test::TempWorkplace wp(true);
    Open(wp.path());
    EXPECT_FALSE(Label(u"ServerLink"_s)->isVisible());
    QTest::mouseClick(Label(u"Label10"_s), Qt::LeftButton);
    EXPECT_TRUE(Label(u"Label18"_s)->isVisible());
    EXPECT_TRUE(Label(u"ServerLink"_s)->isVisible());
    EXPECT_EQ(Label(u"ServerLink"_s)->text(), u"サーバー..."_s);
    // The link does not cover the file name nor the version.
    EXPECT_FALSE(Label(u"ServerLink"_s)->geometry().intersects(Label(u"Label18"_s)->geometry()));
    const QLabel* version = Label(u"lblVersion"_s);
    const int versionLeft = version->geometry().right() -
                            version->fontMetrics().horizontalAdvance(version->text());
    EXPECT_LT(Label(u"ServerLink"_s)->geometry().left() +
                  Label(u"ServerLink"_s)->fontMetrics().horizontalAdvance(u"サーバー..."_s),
              versionLeft);
    if (const QString out = qEnvironmentVariable("DIVEZ_SCREENSHOT_DIR"); !out.isEmpty()) {
        window->grab().save(QDir(out).filePath(u"dailora_server_link.png"_s));
        ChooseServer([&](QDialog* form) {
            TypeSilentServer(form);
            form->grab().save(QDir(out).filePath(u"dailora_server_form.png"_s));
            Press(form, u"cmdCancel"_s);
        });
    }
    QTest::mouseClick(Label(u"Label10"_s), Qt::LeftButton);
    EXPECT_FALSE(Label(u"ServerLink"_s)->isVisible());
}

TEST_F(DailoraServerTest, AnAddressItCannotReadIsNamedAndTheFormStays)
{
    test::TempWorkplace wp(true);
    Open(wp.path());
    QTest::mouseClick(Label(u"Label10"_s), Qt::LeftButton);
    bool stayed = false;
    ASSERT_TRUE(ChooseServer([&](QDialog* form) {
        Type(form, u"ServerHost"_s, u"127.0.0.1"_s);
        Type(form, u"ServerUser"_s, u"tanaka"_s);
        Type(form, u"ServerDatabase"_s, QString());
        Press(form, u"cmdOK"_s);
        stayed = form->isVisible();
        Press(form, u"cmdCancel"_s);
    }));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(u"データベース名を入力してください。"_s)) << shown.first().toStdString();
    // Cancelled: the file stays open.
    EXPECT_EQ(window->ConnectionState(), u"Open"_s);
}

TEST_F(DailoraServerTest, AServerThatDoesNotAnswerIsToldInJapanese)
{
    test::TempWorkplace wp(true);
    Open(wp.path());
    QTest::mouseClick(Label(u"Label10"_s), Qt::LeftButton);
    ASSERT_TRUE(ChooseServer([&](QDialog* form) {
        TypeSilentServer(form);
        Type(form, u"ServerPassword"_s, u"pw-typed"_s);
        EXPECT_EQ(form->findChild<QLineEdit*>(u"ServerPassword"_s)->echoMode(), QLineEdit::Password);
        Press(form, u"cmdOK"_s);
    }));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(u"サーバーのワークプレースに接続できませんでした。"_s)) << shown.first().toStdString();
    EXPECT_FALSE(test::HasDriverSentence(shown.first())) << shown.first().toStdString();
    EXPECT_FALSE(shown.first().contains(u"pw-typed"_s));
    EXPECT_EQ(window->ConnectionState(), u"Close"_s);
    // For this run only: the stored workplace is still the file.
    EXPECT_EQ(SettingsStore().Read(keys::cdbFileName), wp.path());
}

TEST_F(DailoraServerTest, AStoredServerThatDoesNotAnswerIsToldAtTheStart)
{
    Open(kSilentServer);
    EXPECT_EQ(window->ConnectionState(), u"Close"_s);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(u"サーバーのワークプレースに接続できませんでした。"_s));
    EXPECT_FALSE(test::HasDriverSentence(shown.first()));
}

TEST_F(DailoraServerTest, AServerWorkplaceIsShownWithItsShortName)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, u"viewer-server"_s, test::WorkplaceKind::Server);
    Open(wp.path());
    ASSERT_EQ(window->ConnectionState(), u"Open"_s) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    EXPECT_TRUE(window->windowTitle().endsWith(u"　－　"_s + WorkplaceShortName(wp.path())))
        << window->windowTitle().toStdString();
    EXPECT_EQ(Label(u"Label18"_s)->text(), u"FILE NAME : "_s + WorkplaceShortName(wp.path()));
}


// The viewer's look at the server every few seconds runs beside the window:
// with every server process of the workplace stopped (a hung server, a
// network cut), the window goes on drawing and answering the user.
TEST_F(DailoraServerTest, ASilentServerNeverHoldsUpTheWindow)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(5000);
    {
        test::TempWorkplace wp(true, u"viewer-silent"_s, test::WorkplaceKind::Server);
        Open(wp.path());
        ASSERT_EQ(window->ConnectionState(), u"Open"_s) << shown.join(u"|"_s).toStdString();
        const QString others = u"SELECT string_agg(pid::text, ',') FROM pg_stat_activity "
                               "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s;
        // The window's connection and the look's own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wp.Scalar(others).toString().split(u',').size() >= 2; }, 10000));
        std::vector<std::unique_ptr<test::StoppedServerProcess>> stopped;
        for (const QString& pid : wp.Scalar(others).toString().split(u','))
            stopped.push_back(std::make_unique<test::StoppedServerProcess>(pid.toLongLong()));
        QElapsedTimer since;
        since.start();
        QElapsedTimer gap;
        gap.start();
        qint64 longest = 0;
        // Past the next look (every two seconds).
        while (since.elapsed() < 3000) {
            QTest::qWait(10);
            longest = std::max(longest, gap.restart());
        }
        EXPECT_LT(longest, 1000) << "the window waited " << longest << " ms at once";
        // The user's click is answered meanwhile.
        QTest::mouseClick(Label(u"Label10"_s), Qt::LeftButton);
        EXPECT_TRUE(Label(u"Label18"_s)->isVisible());
        // The next day is read beside the window: its timers go on while
        // the server is silent, until the answer limit.
        int ticks = 0;
        QTimer beat;
        beat.setInterval(50);
        QObject::connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
        beat.start();
        auto* next = window->findChild<QPushButton*>(u"Command3"_s);
        ASSERT_TRUE(next);
        QElapsedTimer stepped;
        stepped.start();
        QTest::mouseClick(next, Qt::LeftButton);
        beat.stop();
        EXPECT_GE(stepped.elapsed(), 4000);  // the limit passed: the read was cut
        EXPECT_GE(ticks, 30);
        stopped.clear();
        window.reset();
    }
    SetServerAnswerLimitMs(0);
}

// A change another connection makes is redrawn by the viewer; the day and
// the change mark are read beside the window. With the window's and those
// reads' server processes stopped while the look's still answers, the
// redraw the look starts never stops the window's clock.
TEST_F(DailoraServerTest, ARedrawOnASilentServerNeverHoldsUpTheWindow)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(5000);
    {
        test::TempWorkplace wp(true, u"viewer-redraw"_s, test::WorkplaceKind::Server);
        const QString day = ToStoredDate(QDate::currentDate());
        wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + day + u"';"
               u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               u"(9101, '"_s + day + u"', 1, 1, '甲', '09:00', '17:00');"_s);
        Open(wp.path());
        ASSERT_EQ(window->ConnectionState(), u"Open"_s) << shown.join(u"|"_s).toStdString();
        ASSERT_EQ(window->RowCount(), 1);
        const auto addShift = [&](int id) { AddShift(wp, id, day); };
        // Each change is seen once and redrawn: the mark handed over with
        // the rows makes the next change count as new.
        addShift(9102);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->RowCount() == 2; }, 10000));
        addShift(9103);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->RowCount() == 3; }, 10000));
        // The window's connection, the one its reads run on, and the look's
        // (opened last, at the first look).
        std::vector<std::unique_ptr<test::StoppedServerProcess>> stopped;
        ASSERT_NO_FATAL_FAILURE(StopAllButTheLook(wp, stopped));
        addShift(9104);
        // Past the next look and the answer limit of the redraw it starts.
        // The window's timers tell whether its thread ran: the redraw's wait
        // runs inside this loop's own.
        QElapsedTimer gap;
        gap.start();
        qint64 longest = 0;
        QTimer beat;
        beat.setInterval(20);
        QObject::connect(&beat, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
        beat.start();
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < 8500)
            QTest::qWait(10);
        beat.stop();
        longest = std::max(longest, gap.elapsed());
        EXPECT_LT(longest, 1000) << "the window waited " << longest << " ms at once";
        QTest::mouseClick(Label(u"Label10"_s), Qt::LeftButton);
        EXPECT_TRUE(Label(u"Label18"_s)->isVisible());
        stopped.clear();
        window.reset();
    }
    SetServerAnswerLimitMs(0);
}

// A redraw the server leaves unanswered keeps the day last read, names the
// cause on the status line (no box at every look), and once the server
// answers again the change is shown without another change.
TEST_F(DailoraServerTest, ARedrawTheServerLeavesUnansweredKeepsTheDayAndComesLater)
{
    DIVEZ_REQUIRE_SERVER();
    SetServerAnswerLimitMs(3000);
    {
        test::TempWorkplace wp(true, u"viewer-keep"_s, test::WorkplaceKind::Server);
        const QString day = ToStoredDate(QDate::currentDate());
        const auto addShift = [&](int id) { AddShift(wp, id, day); };
        wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + day + u"';"_s);
        addShift(9201);
        Open(wp.path());
        ASSERT_EQ(window->ConnectionState(), u"Open"_s) << shown.join(u"|"_s).toStdString();
        ASSERT_EQ(window->RowCount(), 1);
        QLabel* status = Label(u"Label10"_s);
        ASSERT_TRUE(status);
        const QString company = status->text();
        // The window's connection, its reads' and the look's (opened last).
        std::vector<std::unique_ptr<test::StoppedServerProcess>> stopped;
        ASSERT_NO_FATAL_FAILURE(StopAllButTheLook(wp, stopped));
        addShift(9202);
        // The look sees the change, the redraw it starts gets no answer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().contains(u"データベースサーバーが応答しません"_s); },
                                    15000))
            << status->text().toStdString();
        EXPECT_TRUE(status->text().startsWith(u"表示は前回読み込んだ内容です"_s)) << status->text().toStdString();
        EXPECT_TRUE(status->toolTip().contains(u"秒待っても応答がありませんでした"_s)) << status->toolTip().toStdString();
        // The day read before stays shown.
        EXPECT_EQ(window->RowCount(), 1);
        EXPECT_EQ(window->Bars().size(), 1);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
        // The server answers again (the stopped processes go on, or the
        // reads' connection was renewed): the change comes without another.
        stopped.clear();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->RowCount() == 2; }, 20000)) << status->text().toStdString();
        EXPECT_EQ(window->Bars().size(), 2);
        EXPECT_EQ(status->text(), company);
        EXPECT_TRUE(status->toolTip().isEmpty());
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
        window.reset();
    }
    SetServerAnswerLimitMs(0);
}

// The server form is the main program's: its fields name a server
// workplace, and the viewer shows it, named in the title.
TEST_F(DailoraServerTest, TheFormOpensAServerWorkplace)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace file(true);
    test::TempWorkplace wp(true, u"viewer-form"_s, test::WorkplaceKind::Server);
    const Result<ServerAddress> address = ParseServerAddress(wp.path());
    ASSERT_TRUE(address.ok) << address.error.toStdString();
    Open(file.path());
    QTest::mouseClick(Label(u"Label10"_s), Qt::LeftButton);
    ASSERT_TRUE(ChooseServer([&](QDialog* form) {
        Type(form, u"ServerHost"_s, address->host);
        Type(form, u"ServerPort"_s, QString::number(address->port));
        Type(form, u"ServerDatabase"_s, address->database);
        Type(form, u"ServerUser"_s, address->user);
        auto* tls = form->findChild<QComboBox*>(u"ServerTls"_s);
        ASSERT_TRUE(tls);
        tls->setCurrentIndex(tls->findText(u"使用しない"_s));
        Press(form, u"cmdOK"_s);
    }));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(window->ConnectionState(), u"Open"_s);
    EXPECT_TRUE(window->windowTitle().endsWith(u"　－　"_s + WorkplaceShortName(wp.path())))
        << window->windowTitle().toStdString();
    // For this run only: the stored workplace is still the file.
    EXPECT_EQ(SettingsStore().Read(keys::cdbFileName), file.path());
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// A server stopped while the viewer is open: the looks get no answer, and
// the status line says the picture is the last one read and since when
// (nothing else tells it, as no look sees a change); once the server is
// back, the day is read again and a change made meanwhile shows.
TEST_F(DailoraServerTest, AServerDownIsToldOnTheStatusLineAndTheDayIsReadAgainAfterwards)
{
    DIVEZ_REQUIRE_SERVER();
    test::TempWorkplace wp(true, u"viewer-down"_s, test::WorkplaceKind::Server);
    const QString day = ToStoredDate(QDate::currentDate());
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '"_s + day + u"';"_s);
    AddShift(wp, 9301, day);
    Open(wp.path());
    ASSERT_EQ(window->ConnectionState(), u"Open"_s) << shown.join(u"|"_s).toStdString();
    ASSERT_EQ(window->RowCount(), 1);
    auto* follower = window->findChild<ContentFollower*>(u"ContentFollower"_s);
    ASSERT_TRUE(follower);
    follower->SetTroubleAfterMs(500);
    QLabel* status = Label(u"Label10"_s);
    ASSERT_TRUE(status);
    const QString company = status->text();

    ASSERT_TRUE(test::StopServer());
    const bool told = QTest::qWaitFor([&] { return status->text().startsWith(u"表示は前回読み込んだ内容です（"_s); }, 8000);
    const QString said = status->text();
    ASSERT_TRUE(test::StartServer());
    EXPECT_TRUE(told) << said.toStdString();
    EXPECT_TRUE(said.contains(u" 時点。"_s)) << said.toStdString();
    EXPECT_EQ(window->RowCount(), 1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();

    // Back: a shift written meanwhile shows, and the line names the shop again.
    AddShift(wp, 9302, day);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->RowCount() == 2 && status->text() == company; }, 10000))
        << status->text().toStdString();
    window.reset();
}

}  // namespace
}  // namespace divez
