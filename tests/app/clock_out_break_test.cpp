// The time card's clock-out with a typed break, in the linked programs: a
// clock-out a few minutes before the (rounded) start is no work at all, so a
// typed break is longer than the time worked and is refused; the open row
// stays as it was.
#include "app/app_driver.h"

#include "stampora/time_card_window.h"
#include "support/key_typing.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using test::Find;

struct BreakCase {
    const char* name;
    const char* rowDate;   // 日付 of the open row
    const char* start;     // its 出勤時刻
    QDateTime clockOut;    // the clock at the click on 退勤
    const char* typedBreak;
    bool refused;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class ClockOutBreakAppTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(ClockOutBreakAppTest, ABreakLongerThanNoWorkIsRefused)
{
    const BreakCase& c = GetParam();
    test::AppDriver app;
    SettingsStore shared;
    ASSERT_TRUE(shared.Write(keys::cdbFileName, app.workplace().path()));
    shared.Sync();
    const QSqlDatabase db = app.workplace().db();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM 出勤簿 WHERE 氏名ID = 3")));
    ASSERT_TRUE(q.prepare(QStringLiteral(
        "INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES (9001, ?, 3, '鈴木　一郎', ?, '')")));
    q.addBindValue(QString::fromLatin1(c.rowDate));
    q.addBindValue(QString::fromLatin1(c.start));
    ASSERT_TRUE(q.exec());

    QDateTime now = c.clockOut;
    TimeCardWindow card([&now] { return now; });
    card.show();
    card.StartUp();
    QApplication::setActiveWindow(&card);
    auto* box = Find<QComboBox>(&card, QStringLiteral("dbcName"));
    ASSERT_NE(box, nullptr);
    test::RetypeAndLeave(box, QStringLiteral("鈴木　一郎"));
    auto* breakBox = Find<QLineEdit>(&card, QStringLiteral("Text15"));
    ASSERT_NE(breakBox, nullptr);
    ASSERT_TRUE(breakBox->isVisible()) << "the sample types its breaks";
    breakBox->setFocus(Qt::MouseFocusReason);
    breakBox->selectAll();
    QTest::keyClicks(breakBox, QString::fromLatin1(c.typedBreak));
    app.ClearMessages();
    test::Click(Find<QPushButton>(&card, QStringLiteral("Command3")));

    ASSERT_TRUE(q.exec(QStringLiteral("SELECT 退勤時刻, 休憩時間, 勤務時間 FROM 出勤簿 WHERE ID = 9001")));
    ASSERT_TRUE(q.next());
    if (c.refused) {
        EXPECT_EQ(app.MessageTexts(), QStringList{QStringLiteral("休憩時間または勤務時間に誤りがあります。")});
        EXPECT_EQ(q.value(0).toString(), QString()) << "the row stays open";
        EXPECT_EQ(q.value(1).toInt(), 0);
    } else {
        EXPECT_TRUE(app.MessageTexts().isEmpty()) << app.MessageTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(c.start).remove(QLatin1Char('e')));
        EXPECT_EQ(q.value(2).toDouble(), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockOutBreakAppTest,
    ::testing::Values(
        BreakCase{"MarkedStartOutSixMinutesBefore", "2026-02-16", "e04:16", QDateTime({2026, 2, 17}, {4, 10}), "281",
                  true},
        BreakCase{"MidnightStartOutTenMinutesBefore", "2026-02-16", "24:00", QDateTime({2026, 2, 16}, {23, 50}),
                  "60", true},
        // No break typed: the row closes at its start with no hours.
        BreakCase{"NoBreakClosesAtTheStart", "2026-02-16", "24:00", QDateTime({2026, 2, 16}, {23, 50}), "0", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
