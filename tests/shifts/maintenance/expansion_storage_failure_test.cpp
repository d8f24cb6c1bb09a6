// The weekday expansion when the file cannot take the rows (disk full, file
// moved away, file read-only): the message keeps its own first line and
// names the cause in Japanese, never SQLite's words; the schedule is
// unchanged, and the same click adds the rows once the cause is gone.
#include "shifts/weekday_shift_expansion.h"
#include "../shift_screen_support.h"
#include "data/storage_failure.h"
#include "support/fixture.h"
#include "support/storage_faults.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

using Undo = std::function<void()>;

// One fault to run the test under: `make` brings it about on the workplace and hands back the Undo
// that lifts it, and `cause` is what the failure message must then be recognised as.
struct ExpansionCase {
    const char* name;
    StorageCause cause;
    std::function<Undo(test::TempWorkplace&)> make;
};

Undo FillTheFile(test::TempWorkplace& wp) { return test::FillTheFileWithShifts(wp.db()); }
Undo MoveTheFile(test::TempWorkplace& wp) { return test::MoveTheFileAway(wp.path()); }
Undo WriteProtect(test::TempWorkplace& wp) { return test::WriteProtect(wp.db()); }

class ExpansionStorageFailureTest : public ::testing::TestWithParam<ExpansionCase> {
protected:
    // The opener does nothing and returns 0. The one template shift is dated 2000-01-01, a date
    // whose rows are copied to Mondays, and it lies outside May 2024, so InMay() counts only the
    // copies.
    ExpansionStorageFailureTest()
        : opener([](const QString&, const ScreenRequest&, QWidget*) { return 0; })
    {
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '佐藤花子', 0);"
               "INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール');"
               "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 勤務時間) VALUES "
               "(101, '2000-01-01', 1, 1, '佐藤花子', '09:00', '17:00', 7)"_s);
        session.Period = {QDate(2024, 5, 1), QDate(2024, 5, 31)};
        session.BaseHour = 5;
    }
    int InMay() const
    {
        // BETWEEN takes in both ends, and dates stored as yyyy-MM-dd text sort in calendar order.
        return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE 日付 BETWEEN '2024-05-01' AND '2024-05-31'"_s).toInt();
    }

    // A full disk, a moved file and a write-protected file are the file's own faults.
    test::TempWorkplace wp{false, {}, test::WorkplaceKind::File};
    SessionState session;
    FunctionOpener opener;
    test::ScriptedMessages messages;
};

TEST_P(ExpansionStorageFailureTest, SaysTheCauseChangesNothingAndAddsOnceItIsGone)
{
    ScreenContext context;
    context.db = wp.db();
    context.session = &session;
    context.rights = EditRights::Full();
    context.opener = &opener;
    WeekdayShiftExpansion screen(context);
    screen.show();
    screen.SetPeriod(QDate(2024, 5, 6), QDate(2024, 5, 19));
    auto* add = screen.findChild<QPushButton*>(u"Command8"_s);
    ASSERT_NE(add, nullptr);
    // The fault comes only after the screen is shown and its period set, so the click is the first
    // step to meet it.
    const Undo undo = GetParam().make(wp);
    messages.shown.clear();

    QTest::mouseClick(add, Qt::LeftButton);
    const QStringList texts = messages.Texts();
    // Two messages are expected: the question before adding, answered Yes, and then the failure.
    ASSERT_EQ(texts.size(), 2) << texts.join(u"|"_s).toStdString();
    const QString text = texts.last();
    EXPECT_TRUE(text.startsWith(u"曜日別シフトを追加できませんでした。シフト表は変更されていません。\n"_s))
        << text.toStdString();
    EXPECT_EQ(StorageCauseIn(text), GetParam().cause) << text.toStdString();
    static const QRegularExpression english(u"[A-Za-z]{3,}"_s);
    // The workplace path may itself hold Latin words, so it is taken out of a copy before looking
    // for runs of three or more letters.
    EXPECT_FALSE(english.match(QString(text).remove(wp.path())).hasMatch()) << text.toStdString();
    // A translated database error in katakana would slip past the Latin-letter check above.
    EXPECT_FALSE(text.contains(u"フェッチ"_s)) << text.toStdString();

    undo();
    // Zero here means the failed run left no partial rows behind.
    EXPECT_EQ(InMay(), 0);
    // Changing the end date and changing it back has the list read again, which frees the button.
    // The period must end on the 19th again: its Mondays are the 6th and 13th, hence 2 rows below,
    // while the 20th would be a third.
    screen.SetPeriod(QDate(2024, 5, 6), QDate(2024, 5, 20));
    screen.SetPeriod(QDate(2024, 5, 6), QDate(2024, 5, 19));
    ASSERT_TRUE(add->isEnabled());
    messages.shown.clear();
    QTest::mouseClick(add, Qt::LeftButton);
    // Only the question this time, with no failure after it.
    EXPECT_EQ(messages.Texts().size(), 1) << messages.Texts().join(u"|"_s).toStdString();
    EXPECT_EQ(screen.ResultText(), u"追加したシフト：2件"_s);
    EXPECT_EQ(InMay(), 2);
}

INSTANTIATE_TEST_SUITE_P(Causes, ExpansionStorageFailureTest,
                         ::testing::Values(ExpansionCase{"DiskFull", StorageCause::DiskFull, FillTheFile},
                                           ExpansionCase{"FileMoved", StorageCause::Moved, MoveTheFile},
                                           ExpansionCase{"ReadOnly", StorageCause::ReadOnly, WriteProtect}),
                         [](const ::testing::TestParamInfo<ExpansionCase>& info) {
                             // Test names may hold only letters, digits and underscores, so `name`
                             // has no spaces.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace divez
