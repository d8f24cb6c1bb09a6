// The hours summary's totals over a period, and that showing the same totals
// again leaves the workplace file untouched.
#include "calendars/hours_summary_dialog.h"
#include "calendars/weekday_table_cells.h"
#include "calendars/weekday_table_store.h"
#include "core/payroll/payment_schedule.h"
#include "support/fixture.h"
#include "staff/workplace_sql.h"
#include "ui/screen_requests.h"

#include <QDateEdit>
#include <QTest>
#include <QWindow>

#include <QSqlQuery>

#include <cmath>

#include <gtest/gtest.h>

#include <algorithm>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// Employees: 1 active, 2 active with 退職 NULL, 3 retired, 4 with shifts
// whose hours were never computed, 5 without a name. Shifts: an overnight
// shift stored on its first day, a shift without a duty, an undecided shift,
// a shift of someone gone from the ledger, shifts on both edges of May and
// just outside it, a NULL hour column, and keys that name nobody (a fraction,
// a text).
void FillMay(const test::TempWorkplace& wp)
{
    wp.Run(u"DELETE FROM 従業員情報; DELETE FROM シフト表; DELETE FROM 給料支払予定;"
           u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '青木', 0), (2, '井上', NULL), (3, '上田', -1),"
           u" (4, '江藤', 0), (5, NULL, 0);"
           u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間, 残業時間, 早朝時間, 深夜時間, 通勤)"
           u" VALUES"
           u" (1, '2024-05-01', 1, 1, '青木', '09:00', '17:00', 7.5, 0, 0, 0, 1),"
           u" (2, '2024-05-31', 2, 1, '青木', '05:00', '14:00', 8, 0.5, 1, 0, 1),"
           u" (3, '2024-06-01', 1, 1, '青木', '09:00', '17:00', 8, 0, 0, 0, 1),"
           u" (4, '2024-05-10', 1, 2, '井上', '22:00', '06:00', 7, 0, 0, 7, 1),"
           u" (5, '2024-05-15', NULL, 2, '井上', '10:00', '14:00', 4, 0, 0, 0, 1),"
           u" (6, '2024-05-02', 1, 0, NULL, '10:00', '15:00', 5, 0, 0, 0, 1),"
           u" (7, '2024-05-03', 1, 3, '上田', 'e01:00', '10:00', 9, 1, NULL, 4, 1),"
           u" (8, '2024-05-04', 1, 4, '江藤', '09:00', '09:00', 0, 0, 0, 0, 0),"
           u" (9, '2024-05-05', 1, 9, '消えた人', '08:00', '14:00', 6, 0, 0, 0, 1),"
           u" (10, '2024-04-30', 1, 5, NULL, '09:00', '12:00', 3, 0, 0, 0, 1),"
           u" (11, '2024-05-20', 2, 5, NULL, '09:00', '12:00', 3, 0, 0, 0, 1),"
           u" (12, '2024-05-21', 1, 1.5, '青木', '09:00', '12:00', 3, 0, 0, 0, 1),"
           u" (13, '2024-05-22', 1, 'x', '青木', '09:00', '12:00', 3, 0, 0, 0, 1);"_s);
}

// 給料支払予定 as ID:氏名ID:勤務日数:勤務時間 in key order, the hours written
// as the file writes a real (11.0), whichever kind holds them.
QString StagedRows(const test::TempWorkplace& wp)
{
    QSqlQuery q(wp.db());
    EXPECT_TRUE(q.exec(u"SELECT ID, 氏名ID, 勤務日数, 勤務時間 FROM 給料支払予定 ORDER BY ID"_s));
    QStringList rows;
    while (q.next()) {
        const double hours = q.value(3).toDouble();
        const QString shown = hours == std::floor(hours) ? QString::number(hours, 'f', 1) : QString::number(hours, 'g', 15);
        rows << q.value(0).toString() + u':' + q.value(1).toString() + u':' + q.value(2).toString() + u':' + shown;
    }
    return rows.join(u',');
}

// The totals as the summary has always made them: one sum per ledger
// employee, those without counted days left out, largest worked hours first.
QStringList OnePerEmployee(const test::TempWorkplace& wp, const QDate& from, const QDate& to, int duty)
{
    QList<std::pair<QString, HourSums>> rows;
    const QString ids = test::JoinedRows(wp, u"SELECT 氏名ID FROM 従業員情報 WHERE 氏名ID <> 0 ORDER BY 氏名ID"_s);
    for (const QString& id : ids.split(u',', Qt::SkipEmptyParts)) {
        const auto sums = SumShiftHours(
            wp.db(), ShiftHourFilter{from, to, id.toInt(), duty == 0 ? std::nullopt : std::optional(duty)});
        EXPECT_TRUE(sums.ok);
        if (!sums->days || *sums->days == 0)
            continue;
        rows.append({wp.Scalar(u"SELECT 氏名 FROM 従業員情報 WHERE 氏名ID = "_s + id).toString(), *sums});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second.worked.value_or(0) > b.second.worked.value_or(0);
    });
    QStringList lines;
    for (const auto& [name, s] : rows)
        lines << QStringList{name, PlainNumber(s.days), PlainNumber(s.worked), PlainNumber(s.overtime),
                             PlainNumber(s.early), PlainNumber(s.night)}
                     .join(u'|');
    return lines;
}

struct TotalsCase {
    const char* label;
    QDate from;
    QDate to;
    int duty;
    QStringList lines;
    const char* staged;  // 給料支払予定 as ID:氏名ID:勤務日数:勤務時間, in key order
};

// The rows hold keys a file keeps and a server refuses (a fraction, a text
// in 氏名ID): these cases are about what the sums make of them on a file.
class HoursSummaryTotals : public ::testing::TestWithParam<TotalsCase> {
protected:
    test::FileWorkplace wp{true};
    SessionState session;
};

TEST_P(HoursSummaryTotals, ListAndStagedRowsAreThoseOfOneSumPerEmployee)
{
    const TotalsCase& c = GetParam();
    FillMay(wp);
    session.Duty.DutyId = c.duty;
    ScreenContext context;
    context.db = wp.db();
    context.session = &session;
    HoursSummaryDialog dialog(context, HoursSummaryRequest{c.from, c.to});
    dialog.show();
    EXPECT_EQ(dialog.Lines(), c.lines);
    EXPECT_EQ(dialog.Lines(), OnePerEmployee(wp, c.from, c.to, c.duty));
    EXPECT_EQ(StagedRows(wp), QString::fromUtf8(c.staged));
    // Every staged row carries the period and nothing but hours.
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 給料支払予定 WHERE 期間1 IS NULL OR 期間1 <> '%1' OR 期間2 IS NULL OR 期間2 <> '%2' "
                        u"OR 基本給 IS NOT NULL OR 支給額 IS NOT NULL OR 調整 IS NOT NULL"_s
                            .arg(c.from.toString(u"yyyy-MM-dd"_s), c.to.toString(u"yyyy-MM-dd"_s)))
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Periods, HoursSummaryTotals,
    ::testing::Values(
        TotalsCase{"MayEveryDuty", QDate(2024, 5, 1), QDate(2024, 5, 31), 0,
                   {u"青木|2|15.5|0.5|1|0"_s, u"井上|2|11|0|0|7"_s, u"上田|1|9|1||4"_s, u"|1|3|0|0|0"_s},
                   "1:1:2:15.5,2:2:2:11.0,3:3:1:9.0,4:5:1:3.0"},
        TotalsCase{"MayFirstDuty", QDate(2024, 5, 1), QDate(2024, 5, 31), 1,
                   {u"上田|1|9|1||4"_s, u"青木|1|7.5|0|0|0"_s, u"井上|1|7|0|0|7"_s},
                   "1:1:1:7.5,2:2:1:7.0,3:3:1:9.0"},
        TotalsCase{"MaySecondDuty", QDate(2024, 5, 1), QDate(2024, 5, 31), 2,
                   {u"青木|1|8|0.5|1|0"_s, u"|1|3|0|0|0"_s}, "1:1:1:8.0,2:5:1:3.0"},
        TotalsCase{"DutyWithoutShifts", QDate(2024, 5, 1), QDate(2024, 5, 31), 7, {}, ""},
        TotalsCase{"LastDayOnly", QDate(2024, 5, 31), QDate(2024, 5, 31), 0, {u"青木|1|8|0.5|1|0"_s},
                   "1:1:1:8.0"},
        TotalsCase{"AcrossTheMonthEnd", QDate(2024, 5, 31), QDate(2024, 6, 1), 0, {u"青木|2|16|0.5|1|0"_s},
                   "1:1:2:16.0"},
        TotalsCase{"EmptyPeriod", QDate(2024, 7, 1), QDate(2024, 7, 31), 0, {}, ""},
        TotalsCase{"ReversedPeriod", QDate(2024, 5, 31), QDate(2024, 5, 1), 0, {}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The dialog has no caption of its own: its title bar stays empty rather
// than take the program's name.
TEST(HoursSummaryTitle, TitleBarIsEmpty)
{
    test::TempWorkplace wp;
    SessionState session;
    ScreenContext context;
    context.db = wp.db();
    context.session = &session;
    HoursSummaryDialog dialog(context, HoursSummaryRequest{QDate(2024, 5, 1), QDate(2024, 5, 31)});
    dialog.show();
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_TRUE(dialog.windowHandle()->title().trimmed().isEmpty()) << dialog.windowHandle()->title().toStdString();
}

// ---- Writes ------------------------------------------------------------------

class HoursSummaryWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillMay(wp);
        context.db = wp.db();
        context.session = &session;
    }
    void OpenMay()
    {
        HoursSummaryDialog dialog(context, HoursSummaryRequest{QDate(2024, 5, 1), QDate(2024, 5, 31)});
        dialog.show();
        ASSERT_EQ(dialog.Lines().size(), 4);
    }
    // The file's change counter tells whether the summary wrote.
    test::TempWorkplace wp{true, {}, test::WorkplaceKind::File};
    SessionState session;
    ScreenContext context;
};

TEST_F(HoursSummaryWrites, OpeningAgainOnTheSameTotalsWritesNothing)
{
    OpenMay();
    const test::FileChangeWatch watch(wp.path());
    OpenMay();
    OpenMay();
    EXPECT_FALSE(watch.Changed());
}

TEST_F(HoursSummaryWrites, ChangedHoursAreStagedAgain)
{
    OpenMay();
    wp.Run(u"UPDATE シフト表 SET 勤務時間 = 6.25 WHERE ID = 1"_s);
    const test::FileChangeWatch watch(wp.path());
    OpenMay();
    EXPECT_TRUE(watch.Changed());
    EXPECT_EQ(wp.Scalar(u"SELECT 勤務時間 FROM 給料支払予定 WHERE 氏名ID = 1"_s).toDouble(), 14.25);
}

TEST_F(HoursSummaryWrites, RowsLeftByAnotherScreenAreReplaced)
{
    // The weekday table's totals (seven weekday rows) sit in the scratch
    // table; the summary puts its own there, as before.
    ASSERT_TRUE(StageWeekdayTotals(wp.db(), 0).ok);
    const test::FileChangeWatch watch(wp.path());
    OpenMay();
    EXPECT_TRUE(watch.Changed());
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) || '/' || MAX(ID) FROM 給料支払予定"_s).toString(), u"4/4"_s);
}

TEST_F(HoursSummaryWrites, AnExtraOrAlteredStagedRowIsWrittenOver)
{
    OpenMay();
    struct Tamper {
        const char* label;
        const char* sql;
    };
    const Tamper tampers[] = {
        {"extra row", "INSERT INTO 給料支払予定 (ID, 氏名ID) VALUES (5, 8)"},
        {"money column", "UPDATE 給料支払予定 SET 基本給 = 0 WHERE ID = 2"},
        {"period", "UPDATE 給料支払予定 SET 期間2 = '2024-05-30' WHERE ID = 1"},
        {"name", "UPDATE 給料支払予定 SET 氏名 = '青木 ' WHERE ID = 1"},
        {"missing row", "DELETE FROM 給料支払予定 WHERE ID = 4"},
        {"text for a number", "UPDATE 給料支払予定 SET 勤務日数 = '2x' WHERE ID = 1"},
    };
    const QString before = wp.Scalar(u"SELECT group_concat(r, ',') FROM (SELECT quote(ID) || quote(氏名ID) || quote(氏名) "
                                     u"|| quote(期間1) || quote(期間2) || quote(勤務日数) || quote(勤務時間) "
                                     u"|| quote(基本給) AS r FROM 給料支払予定 ORDER BY ID)"_s)
                               .toString();
    for (const Tamper& t : tampers) {
        SCOPED_TRACE(t.label);
        wp.Run(QString::fromUtf8(t.sql));
        const test::FileChangeWatch watch(wp.path());
        OpenMay();
        EXPECT_TRUE(watch.Changed());
        EXPECT_EQ(wp.Scalar(u"SELECT group_concat(r, ',') FROM (SELECT quote(ID) || quote(氏名ID) || quote(氏名) "
                            u"|| quote(期間1) || quote(期間2) || quote(勤務日数) || quote(勤務時間) "
                            u"|| quote(基本給) AS r FROM 給料支払予定 ORDER BY ID)"_s)
                      .toString(),
                  before);
    }
}

}  // namespace
}  // namespace divez
