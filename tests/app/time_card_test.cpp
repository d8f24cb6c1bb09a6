// The time card in the linked programs: the main program has the sample
// workplace open and names it in the shared settings; the time card's window
// clocks a person in and out by their name typed key by key.
#include "app/app_driver.h"

#include "stampora/time_card_window.h"
#include "support/key_typing.h"
#include "workplace/settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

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

TEST(TimeCardAppTest, ClocksTheTypedPersonInAndOut)
{
    test::AppDriver app;
    SettingsStore shared;
    ASSERT_TRUE(shared.Write(keys::cdbFileName, app.workplace().path()));
    shared.Sync();
    const QDate today = QDate::currentDate();
    QDateTime now(today, QTime(9, 2));
    const QSqlDatabase db = app.workplace().db();
    // 佐藤　花子 (氏名ID 2) has no attendance today in the sample.
    ASSERT_TRUE(StampsOf(db, 2, today).isEmpty());

    TimeCardWindow card([&now] { return now; });
    card.show();
    card.StartUp();
    TypeName(card, QStringLiteral("佐藤　花子"));
    test::Click(Find<QPushButton>(&card, QStringLiteral("Command2")));
    QList<Stamp> stamps = StampsOf(db, 2, today);
    ASSERT_EQ(stamps.size(), 1) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stamps.first().end.isEmpty());

    now = QDateTime(today, QTime(17, 1));
    TypeName(card, QStringLiteral("佐藤　花子"));
    test::Click(Find<QPushButton>(&card, QStringLiteral("Command3")));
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

}  // namespace
}  // namespace divez
