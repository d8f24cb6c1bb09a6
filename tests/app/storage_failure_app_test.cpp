// The daily schedule and the main window in the linked program when the file
// cannot take a write: the disk full, the file moved away, the file made
// read-only. Each failure is said in Japanese with its cause (never SQLite's
// or Qt's words), nothing is written, a typed time stays on screen, and the
// same action works once the cause is gone.
#include "app/app_driver.h"

#include "data/database.h"
#include "data/storage_failure.h"
#include "data/stored_date.h"
#include "shell/main_window.h"
#include "shifts/daily_shift_schedule.h"
#include "support/fixture.h"
#include "support/grid_typing.h"
#include "support/storage_faults.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

bool HasDriverText(QString text, const QString& path)
{
    static const QRegularExpression english(u"[A-Za-z]{3,}"_s);
    text.remove(path);
    return english.match(text).hasMatch() || text.contains(u"フェッチ"_s) || text.contains(u"実行できません"_s);
}

// Each cause, brought about on the main window's own connection; returns
// what undoes it.
using Cause = std::function<std::function<void()>(test::AppDriver&)>;

std::function<void()> DiskFull(test::AppDriver& app) { return test::FillTheFileWithShifts(app.window().Database()); }
std::function<void()> FileMoved(test::AppDriver& app) { return test::MoveTheFileAway(app.workplace().path()); }
std::function<void()> ReadOnly(test::AppDriver& app) { return test::WriteProtect(app.window().Database()); }

struct CauseCase {
    const char* name;
    StorageCause cause;
    const char16_t* advice;
    Cause make;
};

qint64 TodaysRows(test::AppDriver& app)
{
    QSqlQuery q(app.window().Database());
    q.prepare(u"SELECT COUNT(*) FROM シフト表 WHERE 日付 = ?"_s);
    q.addBindValue(ToStoredDate(QDate::currentDate()));
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

class StorageFailureAppTest : public ::testing::TestWithParam<CauseCase> {};

TEST_P(StorageFailureAppTest, AddingAShiftSaysWhyAndWorksOnceTheCauseIsGone)
{
    test::AppDriver app;
    const QString path = app.workplace().path();
    test::OpenDailySchedule(app, [&](DailyShiftSchedule* s) {
        auto* add = test::Find<QPushButton>(s, u"Command8"_s);
        ASSERT_NE(add, nullptr);
        const std::function<void()> undo = GetParam().make(app);
        const qint64 before = TodaysRows(app);
        const int shown = s->model()->rowCount();
        app.ClearMessages();

        test::Click(add);
        ASSERT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(u"|"_s).toStdString();
        const QString text = app.MessageTexts().first();
        EXPECT_TRUE(text.startsWith(u"シフトを追加できませんでした。\n"_s)) << text.toStdString();
        EXPECT_EQ(StorageCauseIn(text), GetParam().cause) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf16(GetParam().advice))) << text.toStdString();
        EXPECT_FALSE(HasDriverText(text, path)) << text.toStdString();
        EXPECT_EQ(s->model()->rowCount(), shown);
        EXPECT_EQ(TodaysRows(app), before);

        undo();
        app.ClearMessages();
        test::Click(add);
        EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u"|"_s).toStdString();
        EXPECT_EQ(s->model()->rowCount(), shown + 1);
        EXPECT_EQ(TodaysRows(app), before + 1);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StorageFailureAppTest,
    ::testing::Values(CauseCase{"DiskFull", StorageCause::DiskFull, u"空き容量を増やして", DiskFull},
                      CauseCase{"FileMoved", StorageCause::Moved, u"を元の場所に戻すか", FileMoved},
                      CauseCase{"ReadOnly", StorageCause::ReadOnly, u"書き込み権限を確認", ReadOnly}),
    [](const ::testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

// A time typed into a cell the file will not take stays in the cell, marked,
// with the cause said; typed again once the file is back, it is stored.
// (A full disk refuses a grown row only when its page has no room; a moved
// or write-protected file refuses every change, so those drive this case.)
class TypedCellTest : public ::testing::TestWithParam<CauseCase> {};

TEST_P(TypedCellTest, ATypedTimeStaysInItsCellUntilItCanBeStored)
{
    test::AppDriver app;
    test::OpenDailySchedule(app, [&](DailyShiftSchedule* s) {
        test::Click(test::Find<QPushButton>(s, u"Command8"_s));
        const int row = s->model()->rowCount() - 1;
        ASSERT_GE(row, 0);
        const qint64 id = s->model()->Row(row).id;
        const QModelIndex cell = s->model()->index(row, s->model()->ColumnOf(ShiftField::Start));
        const std::function<void()> undo = GetParam().make(app);
        app.ClearMessages();

        test::TypeIntoCell(s->grid(), cell, u"1000"_s);
        ASSERT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(u"|"_s).toStdString();
        const QString text = app.MessageTexts().first();
        EXPECT_TRUE(text.startsWith(u"入力した値を保存できませんでした"_s)) << text.toStdString();
        EXPECT_EQ(StorageCauseIn(text), GetParam().cause) << text.toStdString();
        EXPECT_FALSE(HasDriverText(text, app.workplace().path())) << text.toStdString();
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), u"1000"_s);
        EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_TRUE(s->model()->HasUnsaved(row, ShiftField::Start));
        // DIVEZ_SAVE_SCREENS=1 keeps a picture of the marked cell for a look.
        if (qEnvironmentVariableIsSet("DIVEZ_SAVE_SCREENS"))
            s->grab().save(QDir::temp().filePath(u"unsaved_cell.png"_s));

        undo();
        QSqlQuery q(app.window().Database());
        ASSERT_TRUE(q.exec(u"SELECT 出勤時刻 FROM シフト表 WHERE ID = %1"_s.arg(id)) && q.next());
        EXPECT_EQ(q.value(0).toString(), u"00:00"_s);
        app.ClearMessages();
        test::TypeIntoCell(s->grid(), cell, u"1000"_s);
        EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(u"|"_s).toStdString();
        EXPECT_FALSE(s->model()->HasUnsaved(row, ShiftField::Start));
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), u"10:00"_s);
        ASSERT_TRUE(q.exec(u"SELECT 出勤時刻 FROM シフト表 WHERE ID = %1"_s.arg(id)) && q.next());
        EXPECT_EQ(q.value(0).toString(), u"10:00"_s);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Causes, TypedCellTest,
    ::testing::Values(CauseCase{"FileMoved", StorageCause::Moved, u"を元の場所に戻すか", FileMoved},
                      CauseCase{"ReadOnly", StorageCause::ReadOnly, u"書き込み権限を確認", ReadOnly}),
    [](const ::testing::TestParamInfo<CauseCase>& info) { return std::string(info.param.name); });

// The main window says once, naming the path, that its file is gone, and
// again only after it came back and went again.
TEST(StorageFailureAppTest, TheMainWindowNoticesItsFileWasMoved)
{
    test::AppDriver app;
    const QString path = app.workplace().path();
    app.ClearMessages();
    EXPECT_TRUE(app.window().CheckFileStillThere());
    EXPECT_TRUE(app.MessageTexts().isEmpty());

    ASSERT_TRUE(QFile::rename(path, path + u".moved"_s));
    EXPECT_FALSE(app.window().CheckFileStillThere());
    EXPECT_FALSE(app.window().CheckFileStillThere());
    ASSERT_EQ(app.MessageTexts().size(), 1);
    const QString text = app.MessageTexts().first();
    EXPECT_TRUE(text.startsWith(u"開いているファイルが見つかりません（移動または削除された可能性があります）。"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();

    ASSERT_TRUE(QFile::rename(path + u".moved"_s, path));
    EXPECT_TRUE(app.window().CheckFileStillThere());
    EXPECT_EQ(app.MessageTexts().size(), 1);
}

// Another workplace file moved over the open one: the window says the file
// was replaced (not that it is gone), once; a write is refused with the same
// cause and reaches neither file.
TEST(StorageFailureAppTest, TheMainWindowNoticesItsFileWasReplaced)
{
    test::AppDriver app;
    const QString path = app.workplace().path();
    test::TempWorkplace other(true);
    other.Run(u"UPDATE 給料支払者 SET 会社名 = '別会社'"_s);
    const QByteArray otherBytes = test::FileDigest(other.path());
    app.ClearMessages();
    EXPECT_TRUE(app.window().CheckFileStillThere());
    ASSERT_EQ(::rename(QFile::encodeName(other.path()).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_FALSE(app.window().CheckFileStillThere());
    EXPECT_FALSE(app.window().CheckFileStillThere());
    ASSERT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(u"|"_s).toStdString();
    const QString text = app.MessageTexts().first();
    EXPECT_TRUE(text.startsWith(u"開いているファイルが、別のファイルに置き換えられました。\n"_s + QDir::toNativeSeparators(path)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"見つかりません"_s)) << text.toStdString();

    const DbResult written = Exec(app.window().Database(), u"UPDATE 従業員情報 SET 氏名 = '書き換え' WHERE 氏名ID = 1"_s);
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(written.error.startsWith(u"開いていたファイルが、別のファイルに置き換えられています"_s))
        << written.error.toStdString();
    EXPECT_EQ(StorageCauseIn(written.error), StorageCause::Moved);
    EXPECT_EQ(test::FileDigest(path), otherBytes);
}

// Save as into a folder that is not there: the message names the folder, not
// a database that is "not available yet"; the open file stays open.
TEST(StorageFailureAppTest, SaveAsIntoAMissingFolderNamesTheFolder)
{
    test::AppDriver app;
    const QString folder = app.OutputPath(u"消えたフォルダー"_s);
    app.QueueFile(folder + u"/コピー.qrd"_s);
    app.ClearMessages();
    app.window().Command(u"mnuSave"_s)->trigger();
    ASSERT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(u"|"_s).toStdString();
    const QString text = app.MessageTexts().first();
    EXPECT_TRUE(text.startsWith(u"ファイルを保存できませんでした。\n\n書き込み先のフォルダーが見つかりません"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder))) << text.toStdString();
    EXPECT_FALSE(text.contains(u"データベースが使用可能になってから"_s));
    EXPECT_EQ(app.window().DatabasePath(), app.workplace().path());
    EXPECT_TRUE(app.window().IsDatabaseOpen());
}

}  // namespace
}  // namespace divez
