// A daily-schedule edit whose commit the server finishes only after the
// answer limit (a server slow at its commit, a link back after the cut): the
// screen cannot know whether the change went in and says so, rather than
// that it was not stored; the cell is not marked as unsaved, and once the
// server has committed the row shows what is stored, without a key.
#include "app/app_driver.h"
#include "data/database.h"
#include "shifts/daily_shift_schedule.h"
#include "support/fixture.h"
#include "support/grid_typing.h"
#include "support/server_cluster.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

struct AnswerLimitBack {
    ~AnswerLimitBack() { SetServerAnswerLimitMs(0); }
};

TEST(LateCommitToldTest, ADailyEditCommittedAfterTheLimitIsToldAsUnknownAndReadAgain)
{
    DIVEZ_REQUIRE_SERVER();
    test::AppDriver app(test::WorkplaceKind::Server);
    const AnswerLimitBack limitBack;
    test::OpenDailySchedule(app, [&](DailyShiftSchedule* s) {
        test::Click(test::Find<QPushButton>(s, u"Command8"_s));
        const int row = s->model()->rowCount() - 1;
        ASSERT_GE(row, 0);
        const qint64 id = s->model()->Row(row).id;
        {
            QSqlQuery q(app.workplace().db());
            ASSERT_TRUE(q.exec(u"CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN PERFORM pg_sleep(2.5); RETURN NULL; END $$"_s))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(u"CREATE CONSTRAINT TRIGGER slow_edit AFTER UPDATE ON シフト表 DEFERRABLE INITIALLY "
                               "DEFERRED FOR EACH ROW WHEN (NEW.ID = %1) EXECUTE FUNCTION slow_commit()"_s.arg(id)))
                << q.lastError().text().toStdString();
        }
        const QModelIndex cell = s->model()->index(row, s->model()->ColumnOf(ShiftField::Start));
        SetServerAnswerLimitMs(1000);
        app.ClearMessages();
        test::TypeIntoCell(s->grid(), cell, u"1000"_s);
        ASSERT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(u"|"_s).toStdString();
        const QString text = app.MessageTexts().first();
        EXPECT_TRUE(text.startsWith(u"入力した値が保存されたかどうか分かりません。\n"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"保存できませんでした"_s)) << text.toStdString();
        EXPECT_FALSE(s->model()->HasUnsaved(row, ShiftField::Start));
        // The server finishes the commit; the row follows by itself.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return s->model()->index(row, s->model()->ColumnOf(ShiftField::Start)).data().toString() == u"10:00"_s; },
            12000))
            << s->model()->index(row, s->model()->ColumnOf(ShiftField::Start)).data().toString().toStdString();
        QSqlQuery q(app.workplace().db());
        ASSERT_TRUE(q.exec(u"SELECT 出勤時刻 FROM シフト表 WHERE ID = %1"_s.arg(id)) && q.next());
        EXPECT_EQ(q.value(0).toString(), u"10:00"_s);
        EXPECT_EQ(app.MessageTexts().size(), 1) << app.MessageTexts().join(u"|"_s).toStdString();
        SetServerAnswerLimitMs(0);
    });
}

}  // namespace
}  // namespace divez
