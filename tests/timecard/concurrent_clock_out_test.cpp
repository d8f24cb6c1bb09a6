// Two terminals stamp one person at the same moment. Each terminal is its
// own connection to the workplace file; the checks are about what is stored
// and what each terminal is told, never about how long anything takes.
#include "core/timecard/time_card_store.h"

#include "data/database.h"
#include "data/payroll_rules.h"
#include "support/fixture.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <barrier>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr int kRounds = 50;
constexpr int kEmployee = 3;
const QDate kDay(2026, 3, 10);

class ClockOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wp.Run(u"DELETE FROM 従業員情報; DELETE FROM 出勤簿;"
               "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (3, '佐藤花子', 0);"_s);
        ASSERT_TRUE(LoadPayrollRules(wp.db(), rules));
    }

    ClockOutRequest Request(int endHour, int endMinute, int breakMinutes = 0,
                            const QDate& searchDate = kDay) const
    {
        ClockOutRequest r;
        r.employeeId = kEmployee;
        r.searchDate = searchDate;
        r.input.end = {endHour, endMinute};
        r.input.clockDate = searchDate;
        r.input.breakMinutes = breakMinutes;
        r.options.baseHour = 0;
        r.rules = rules;
        return r;
    }

    void AddRow(qint64 id, const QDate& date, const QString& start, const QString& end) const
    {
        QSqlQuery q(wp.db());
        q.prepare(u"INSERT INTO 出勤簿 (ID, 日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) "
                  "VALUES (?, ?, ?, '佐藤花子', ?, ?)"_s);
        q.addBindValue(id);
        q.addBindValue(date.toString(u"yyyy-MM-dd"_s));
        q.addBindValue(kEmployee);
        q.addBindValue(start);
        q.addBindValue(end);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // end|break|worked of row `id`, a real written as SQLite shows it
    // ("7.0"), whichever kind of workplace holds it.
    QString Stored(qint64 id) const
    {
        QSqlQuery q(wp.db());
        q.prepare(u"SELECT 退勤時刻, 休憩時間, 勤務時間 FROM 出勤簿 WHERE ID = ?"_s);
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return {};
        QStringList parts;
        for (int i = 0; i < 3; ++i) {
            const QVariant v = q.value(i);
            QString text = v.isNull() ? QString() : v.toString();
            if (v.typeId() == QMetaType::Double) {
                text = QString::number(v.toDouble(), 'g', 15);
                if (!text.contains(u'.'))
                    text += u".0"_s;
            }
            parts << text;
        }
        return parts.join(u'|');
    }

    // Every row as ID:end (a missing end as "-"), in key order.
    QString Ends() const
    {
        QSqlQuery q(wp.db());
        QStringList parts;
        if (q.exec(u"SELECT ID, 退勤時刻 FROM 出勤簿 ORDER BY ID"_s))
            while (q.next())
                parts << q.value(0).toString() + u':' + (q.value(1).isNull() ? u"-"_s : q.value(1).toString());
        return parts.join(u',');
    }

    test::TempWorkplace wp;
    PayrollRules rules;
};

TEST_F(ClockOutTest, AnOpenRowIsCompletedInOneGo)
{
    AddRow(1, kDay, u"09:00"_s, QString(u""_s));
    const ClockOutResult r = StoreClockOutOfDay(wp.db(), Request(17, 0, 60));
    ASSERT_EQ(r.status, ClockOutStatus::Stored) << r.error.toStdString();
    EXPECT_EQ(r.row.id, 1);
    EXPECT_TRUE(r.onSearchDay);
    EXPECT_EQ(Stored(1), u"17:00|60|7.0"_s);
}

// What the one-transaction clock-out tells for each situation of the rows;
// nothing is written unless it says Stored.
struct OutcomeCase {
    const char* name;
    const char* rows;  // SQL values for 出勤簿 (ID, 日付, 出勤時刻, 退勤時刻)
    ClockOutStatus status;
    qint64 rowId;      // the row stored or asked about (0: none)
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class ClockOutOutcomeTest : public ClockOutTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ClockOutOutcomeTest, TellsAndWritesOnlyWhenStored)
{
    const OutcomeCase& c = GetParam();
    if (*c.rows)
        wp.Run(u"INSERT INTO 出勤簿 (ID, 日付, 出勤時刻, 退勤時刻, 氏名ID, 氏名) VALUES "_s +
               QString::fromUtf8(c.rows));
    const QString before = Ends();
    const ClockOutResult r = StoreClockOutOfDay(wp.db(), Request(17, 0));
    EXPECT_EQ(r.status, c.status) << r.error.toStdString();
    EXPECT_EQ(r.row.id, c.rowId);
    const QString after = Ends();
    if (c.status == ClockOutStatus::Stored) {
        EXPECT_EQ(Stored(c.rowId).section(u'|', 0, 0), u"17:00"_s);
    } else {
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClockOutOutcomeTest,
    ::testing::Values(
        OutcomeCase{"NoRow", "", ClockOutStatus::NoRow, 0},
        OutcomeCase{"OpenRowToday",
                    "(1, '2026-03-10', '09:00', NULL, 3, '佐藤花子')", ClockOutStatus::Stored, 1},
        OutcomeCase{"FirstRowCompletedAsks",
                    "(1, '2026-03-10', '09:00', '12:00', 3, '佐藤花子'), "
                    "(2, '2026-03-10', '13:00', '', 3, '佐藤花子')",
                    ClockOutStatus::NeedsConfirmation, 2},
        OutcomeCase{"OpenRowOfTheDayBefore",
                    "(1, '2026-03-09', '22:00', '', 3, '佐藤花子')", ClockOutStatus::Stored, 1},
        OutcomeCase{"CompletedRowOfTheDayBefore",
                    "(1, '2026-03-09', '09:00', '12:00', 3, '佐藤花子')",
                    ClockOutStatus::PreviousDayClosed, 0},
        OutcomeCase{"LatestRowOfTheDayBeforeCompleted",
                    "(1, '2026-03-09', '09:00', '', 3, '佐藤花子'), "
                    "(2, '2026-03-09', '13:00', '15:00', 3, '佐藤花子')",
                    ClockOutStatus::PreviousDayUnclear, 0},
        OutcomeCase{"TooLongIsRefused",
                    "(1, '2026-03-09', '17:30', '', 3, '佐藤花子')", ClockOutStatus::HoursRefused, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClockOutTest, ARowAgreedToIsCompletedAgainOnlyWhileItIsAsShown)
{
    AddRow(1, kDay, u"09:00"_s, u"12:00"_s);
    AddRow(2, kDay, u"13:00"_s, QString(u""_s));

    ClockOutRequest request = Request(17, 0);
    ClockOutResult asked = StoreClockOutOfDay(wp.db(), request);
    ASSERT_EQ(asked.status, ClockOutStatus::NeedsConfirmation);
    ASSERT_EQ(asked.row.id, 2);

    // While the question is open, another terminal completes row 2.
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), u"other-terminal"_s));
    {
        const QSqlDatabase other = QSqlDatabase::database(u"other-terminal"_s);
        const ClockOutResult theirs = StoreClockOutOfDay(other, Request(16, 0));
        ASSERT_EQ(theirs.status, ClockOutStatus::NeedsConfirmation);
        ClockOutRequest agreed = Request(16, 0);
        agreed.agreedRedo = theirs.row;
        ASSERT_EQ(StoreClockOutOfDay(other, agreed).status, ClockOutStatus::Stored);
    }
    CloseWorkplaceFile(u"other-terminal"_s);
    ASSERT_EQ(Stored(2), u"16:00|0|3.0"_s);

    // The yes was given for the open row: the person is asked again about
    // the row as it is now, and the other terminal's end stays.
    request.agreedRedo = asked.row;
    asked = StoreClockOutOfDay(wp.db(), request);
    ASSERT_EQ(asked.status, ClockOutStatus::NeedsConfirmation);
    EXPECT_EQ(asked.row.end, u"16:00"_s);
    EXPECT_EQ(Stored(2), u"16:00|0|3.0"_s);

    // A yes about the row as it now is completes it again.
    request.agreedRedo = asked.row;
    const ClockOutResult stored = StoreClockOutOfDay(wp.db(), request);
    ASSERT_EQ(stored.status, ClockOutStatus::Stored) << stored.error.toStdString();
    EXPECT_EQ(Stored(2), u"17:00|0|4.0"_s);
}

TEST_F(ClockOutTest, ARowClosedBetweenTheReadAndTheWriteIsNotOverwritten)
{
    AddRow(1, kDay, u"09:00"_s, QString(u""_s));
    // One terminal looks up the open row and computes its hours ...
    const ClockOutTarget target = FindClockOutRow(wp.db(), kEmployee, kDay);
    ASSERT_EQ(target.search, ClockOutSearch::Found);
    ClockOutInput input;
    input.storedStart = target.row.start;
    input.end = {18, 0};
    const ClockOutHours mine = ComputeClockOut(input, Request(18, 0).options, rules);
    ASSERT_TRUE(mine.computed());

    // ... another completes it meanwhile ...
    ASSERT_TRUE(OpenWorkplaceFile(wp.path(), u"other-terminal"_s));
    {
        const QSqlDatabase other = QSqlDatabase::database(u"other-terminal"_s);
        ASSERT_EQ(StoreClockOutOfDay(other, Request(17, 0, 60)).status, ClockOutStatus::Stored);
    }
    CloseWorkplaceFile(u"other-terminal"_s);

    // ... and the first one's write is refused, not reported as done.
    const DbResult write = StoreClockOut(wp.db(), target.row.id, mine);
    EXPECT_FALSE(write);
    EXPECT_FALSE(write.error.isEmpty());
    EXPECT_EQ(Stored(1), u"17:00|60|7.0"_s);
    // Asked afresh, the row is a completed one: the question comes.
    EXPECT_EQ(StoreClockOutOfDay(wp.db(), Request(18, 0)).status, ClockOutStatus::NeedsConfirmation);
}

// ---- Two threads, each with its own connection --------------------------------

// Runs `work(terminal, round)` on two threads at once for every round, each
// thread on its own connection, with `prepare(round)` on this thread before
// each round and `check(round)` after it.
void RaceTwoTerminals(const QString& path,
                      const std::function<void(int)>& prepare,
                      const std::function<void(const QSqlDatabase&, int, int)>& work,
                      const std::function<void(int)>& check)
{
    std::barrier<> sync(3);
    auto terminal = [&](int t) {
        const QString name = u"terminal-"_s + QString::number(t);
        const bool open = bool(OpenWorkplaceFile(path, name));
        {
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            for (int round = 0; round < kRounds; ++round) {
                sync.arrive_and_wait();  // the round's rows are in place
                if (open)
                    work(db, t, round);
                sync.arrive_and_wait();  // both have stamped
            }
        }
        CloseWorkplaceFile(name);
    };
    std::thread first(terminal, 0);
    std::thread second(terminal, 1);
    for (int round = 0; round < kRounds; ++round) {
        prepare(round);
        sync.arrive_and_wait();
        sync.arrive_and_wait();
        check(round);
    }
    first.join();
    second.join();
}

// The clock-out as the screen did it before, in two steps (look, then
// write), and as one transaction. Either way exactly one terminal stores.
enum class ClockOutPath { LookThenWrite, OneTransaction };

struct RaceCase {
    const char* name;
    ClockOutPath path;
    bool rowOfTheDayBefore;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class ClockOutRaceTest : public ClockOutTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(ClockOutRaceTest, ExactlyOneTerminalStoresAndTheOtherIsTold)
{
    const RaceCase& c = GetParam();
    std::array<bool, 2> stored{};
    std::array<ClockOutStatus, 2> status{};
    std::array<QString, 2> error;
    int bothStored = 0;
    int noneStored = 0;
    int lost = 0;

    auto prepare = [&](int round) {
        // Every round has its own day, so the rounds never meet.
        const QDate day = kDay.addDays(2 * round);
        if (c.rowOfTheDayBefore)
            AddRow(round + 1, day.addDays(-1), u"22:00"_s, QString(u""_s));
        else
            AddRow(round + 1, day, u"09:00"_s, QString(u""_s));
    };
    auto work = [&](const QSqlDatabase& db, int t, int round) {
        const QDate day = kDay.addDays(2 * round);
        // The terminals stamp different ends, so the stored row tells whose it is.
        const ClockOutRequest request = Request(17 + t, 0, 0, day);
        if (c.path == ClockOutPath::OneTransaction) {
            const ClockOutResult r = StoreClockOutOfDay(db, request);
            status[t] = r.status;
            stored[t] = r.status == ClockOutStatus::Stored;
            error[t] = r.error;
            return;
        }
        const ClockOutTarget target = FindClockOutRow(db, kEmployee, day);
        stored[t] = false;
        if (target.search != ClockOutSearch::Found)
            return;
        ClockOutInput input = request.input;
        input.storedStart = target.row.start;
        input.rowDate = target.row.date;
        const ClockOutHours hours = ComputeClockOut(input, request.options, request.rules);
        const DbResult r = StoreClockOut(db, target.row.id, hours);
        stored[t] = r.ok;
        error[t] = r.error;
    };
    auto check = [&](int round) {
        bothStored += stored[0] && stored[1];
        noneStored += !stored[0] && !stored[1];
        if (stored[0] != stored[1]) {
            const int winner = stored[0] ? 0 : 1;
            const QString end = QString::number(17 + winner) + u":00"_s;
            lost += Stored(round + 1).section(u'|', 0, 0) != end;
            if (c.path == ClockOutPath::OneTransaction) {
                // The other terminal finds the row completed and is told so.
                const ClockOutStatus expected = c.rowOfTheDayBefore
                                                    ? ClockOutStatus::PreviousDayClosed
                                                    : ClockOutStatus::NeedsConfirmation;
                EXPECT_EQ(status[1 - winner], expected) << round;
            }
        } else {
            ADD_FAILURE() << "round " << round << ": " << error[0].toStdString() << " / "
                          << error[1].toStdString();
        }
    };
    RaceTwoTerminals(wp.path(), prepare, work, check);
    EXPECT_EQ(bothStored, 0);
    EXPECT_EQ(noneStored, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE COALESCE(退勤時刻, '') = ''"_s).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ClockOutRaceTest,
    ::testing::Values(RaceCase{"LookThenWrite", ClockOutPath::LookThenWrite, false},
                      RaceCase{"OneTransaction", ClockOutPath::OneTransaction, false},
                      RaceCase{"OneTransactionRowOfTheDayBefore", ClockOutPath::OneTransaction, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClockOutTest, TwoClockInsOfOnePersonAtOnceLeaveOneOpenRow)
{
    std::array<ClockInOutcome, 2> first;
    std::array<ClockInOutcome, 2> confirmed;
    auto work = [&](const QSqlDatabase& db, int t, int round) {
        ClockInRequest r;
        r.employee = {kEmployee, u"佐藤花子"_s};
        r.date = kDay.addDays(round);
        r.startText = u"09:00"_s;
        r.now = QTime(9, 0);
        first[t] = StoreClockIn(db, r);
        confirmed[t] = {};
        if (first[t].status == ClockInStatus::NeedsConfirmation) {
            // The person answers yes to the further clock-in.
            r.furtherConfirmed = true;
            confirmed[t] = StoreClockIn(db, r);
        }
    };
    int rounds = 0;
    auto check = [&](int round) {
        const int winner = first[0].status == ClockInStatus::Stored ? 0 : 1;
        EXPECT_EQ(first[winner].status, ClockInStatus::Stored) << round << ' '
                                                               << first[winner].error.toStdString();
        EXPECT_EQ(first[1 - winner].status, ClockInStatus::NeedsConfirmation) << round;
        // Still at work on the first terminal's row: the yes is refused.
        EXPECT_EQ(confirmed[1 - winner].status, ClockInStatus::Refused) << round;
        EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿 WHERE 日付 = '"_s +
                            kDay.addDays(round).toString(u"yyyy-MM-dd"_s) + u"'"_s)
                      .toInt(),
                  1)
            << round;
        ++rounds;
    };
    RaceTwoTerminals(wp.path(), [](int) {}, work, check);
    EXPECT_EQ(rounds, kRounds);
    EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 出勤簿"_s).toInt(), kRounds);
}

}  // namespace
}  // namespace divez
