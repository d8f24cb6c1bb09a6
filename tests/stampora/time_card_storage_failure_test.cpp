// A clock-in the file cannot take: the time card names the cause in Japanese
// and asks for another press only when another program holds the file, since
// pressing again helps nothing while the disk is full or the file is gone.
// Nothing is stored, and the same press works once the cause is gone.
#include "stampora/time_card_window.h"

#include "data/storage_failure.h"
#include "support/fixture.h"
#include "support/storage_faults.h"
#include "ui/messages.h"
#include "workplace/settings.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest/QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

using Undo = test::UndoFault;

// The file full for the connection the time card writes with (its work
// beside the window has a connection of its own): filled, and emptied
// again, on that connection's thread.
Undo FillTheFile(test::TempWorkplace&, TimeCardWindow& window)
{
    Undo inner;
    window.RunOnWorkplace([&inner](const QSqlDatabase& db) {
        inner = test::FillTheFile(db,
                                  u"INSERT INTO 出勤簿 (日付, 氏名ID, 出勤時刻, 退勤時刻) VALUES ('2041-05-05', 0, '08:00', '09:00')"_s,
                                  u"DELETE FROM 出勤簿 WHERE 日付 = '2041-05-05'"_s);
    });
    return [&window, inner] { window.RunOnWorkplace([&inner](const QSqlDatabase&) { inner(); }); };
}

Undo MoveTheFile(test::TempWorkplace& wp, TimeCardWindow&) { return test::MoveTheFileAway(wp.path()); }

struct CardCase {
    const char* name;
    StorageCause cause;
    std::function<Undo(test::TempWorkplace&, TimeCardWindow&)> make;
};

class TimeCardStorageFailureTest : public ::testing::TestWithParam<CardCase> {
protected:
    void SetUp() override
    {
        wp.Run(u"DELETE FROM 従業員情報; DELETE FROM 出勤簿;"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (3, '佐藤花子', 0);"_s);
        ASSERT_TRUE(shared.Write(keys::cdbFileName, wp.path()));
        shared.Sync();
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            shown << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { SetMessageHandler(previous); }
    int Stamps() { return wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE 氏名ID = 3"_s).toInt(); }

    test::TempWorkplace wp{true};
    SettingsStore shared;
    QStringList shown;
    MessageHandler previous;
};

TEST_P(TimeCardStorageFailureTest, TheClockInSaysTheCauseAndNoPressAgain)
{
    auto window = std::make_unique<TimeCardWindow>([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
    window->StartUp();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    auto* id = window->findChild<QLineEdit*>(u"Text2"_s);
    auto* clockIn = window->findChild<QPushButton*>(u"Command2"_s);
    ASSERT_TRUE(id && clockIn);
    const Undo undo = GetParam().make(wp, *window);

    QTest::keyClicks(id, u"3"_s);
    clockIn->click();
    ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
    const QString text = shown.first();
    EXPECT_TRUE(text.startsWith(u"出勤を記録できませんでした。\n"_s)) << text.toStdString();
    EXPECT_EQ(StorageCauseIn(text), GetParam().cause) << text.toStdString();
    EXPECT_FALSE(text.contains(u"もう一度「出勤」を押してください"_s)) << text.toStdString();

    undo();
    EXPECT_EQ(Stamps(), 0);
    shown.clear();
    id->clear();
    QTest::keyClicks(id, u"3"_s);
    clockIn->click();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u"|"_s).toStdString();
    EXPECT_EQ(Stamps(), 1);
    window.reset();
}

// A workplace a newer program wrote reads, but takes no stamp: the time
// card says so when it starts and at the press, as a newer program's file,
// not as a folder without the right to write. Newer is a newer file format
// (the header's write version) or a newer workplace layout (its recorded
// layout version), which SQLite alone would let the stamp into.
struct NewerCase {
    const char* name;
    qint64 offset;
    QByteArray bytes;
};

class TimeCardNewerFileTest : public ::testing::TestWithParam<NewerCase> {};

TEST_P(TimeCardNewerFileTest, ANewerProgramsFileIsToldAtTheStartAndAtTheStamp)
{
    test::FileWorkplace wp{true};
    wp.Run(u"DELETE FROM 従業員情報; DELETE FROM 出勤簿;"
           "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (3, '佐藤花子', 0);"_s);
    {
        QFile f(wp.path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(GetParam().offset));
        ASSERT_EQ(f.write(GetParam().bytes), GetParam().bytes.size());
    }
    SettingsStore shared;
    ASSERT_TRUE(shared.Write(keys::cdbFileName, wp.path()));
    shared.Sync();
    QStringList shown;
    const MessageHandler previous = SetMessageHandler([&shown](QWidget*, const MessageRequest& r) {
        shown << r.text;
        return QMessageBox::Ok;
    });
    {
        auto window = std::make_unique<TimeCardWindow>([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
        window->StartUp();
        ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
        EXPECT_EQ(shown.first(), u"このファイルには打刻できません。\n"_s + NewerFormatText(NewerFormat::ReadOnly));
        shown.clear();
        auto* id = window->findChild<QLineEdit*>(u"Text2"_s);
        auto* clockIn = window->findChild<QPushButton*>(u"Command2"_s);
        ASSERT_TRUE(id && clockIn);
        QTest::keyClicks(id, u"3"_s);
        clockIn->click();
        ASSERT_EQ(shown.size(), 1) << shown.join(u"|"_s).toStdString();
        EXPECT_TRUE(shown.first().startsWith(u"出勤を記録できませんでした。\n"_s)) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(NewerFormatText(NewerFormat::ReadOnly))) << shown.first().toStdString();
        EXPECT_FALSE(shown.first().contains(u"書き込み権限"_s)) << shown.first().toStdString();
    }
    SetMessageHandler(previous);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿"_s).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TimeCardNewerFileTest,
                         ::testing::Values(NewerCase{"FileFormat", 18, QByteArray("\x03", 1)},
                                           NewerCase{"WorkplaceLayout", 60, QByteArray("\x00\x00\x00\x63", 4)}),
                         [](const ::testing::TestParamInfo<NewerCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Causes, TimeCardStorageFailureTest,
                         ::testing::Values(CardCase{"DiskFull", StorageCause::DiskFull, FillTheFile},
                                           CardCase{"FileMoved", StorageCause::Moved, MoveTheFile}),
                         [](const ::testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
