// What the holiday requests allow in each login state, with the rights the
// main window hands over: adding and deleting requests and applying them to
// the schedule, each both as the buttons show it and as the command does.
#include "shifts/holiday_request_editor.h"
#include "../shift_screen_support.h"
#include "support/fixture.h"
#include "ui/screen_table.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// One login state and what it must allow. The first four flags set up the session and the last
// three are the expected rights; the cases are filled by position, so the order of the fields
// matters.
struct LoginCase {
    const char* label;
    bool password;
    bool loggedIn;
    bool loggedOut;
    bool fileReadOnly;
    bool add;
    bool remove;
    bool apply;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoginCase; failures then show the label instead of raw bytes.
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.label; }

class HolidayRequestRightsTest : public ::testing::TestWithParam<LoginCase> {};

TEST_P(HolidayRequestRightsTest, EachCommandAsTheLoginAllows)
{
    const LoginCase& c = GetParam();
    test::ScriptedMessages messages;  // every question answered Yes
    test::TempWorkplace wp;
    // Request 1 matches shift 1 by date and employee, so applying has exactly one shift to free.
    // Request 2 is in June, outside the session's period, so an empty table at the end shows that
    // deletion goes beyond that period.
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '佐藤花子', 0), (2, '鈴木一郎', 0);"
           "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           "(1, '2024-05-03', 1, 1, '佐藤花子', '09:00', '13:00');"
           "INSERT INTO 休日 (ID, 日付, 氏名ID, 氏名) VALUES (1, '2024-05-03', 1, '佐藤花子'), (2, '2024-06-03', 2, '鈴木一郎')"_s);
    SessionState session;
    session.Period = {QDate(2024, 5, 1), QDate(2024, 5, 31)};
    if (c.password)
        session.Login.AdminPasswordHash = u"stored"_s;
    session.Login.AdminLoggedIn = c.loggedIn;
    session.Login.AdminLoggedOut = c.loggedOut;
    session.FileReadOnly = c.fileReadOnly;
    ScreenContext context;
    context.db = wp.db();
    context.session = &session;
    // Taken only once the login flags and FileReadOnly are set, since the rights are worked out
    // from them.
    context.rights = session.Rights();
    {
        HolidayRequestEditor screen(context);
        screen.show();
        const auto enabled = [&](const QString& name) { return screen.findChild<QWidget*>(name)->isEnabled(); };
        EXPECT_EQ(enabled(u"Command1"_s), c.add);
        EXPECT_EQ(enabled(u"dbcName"_s), c.add);
        EXPECT_EQ(enabled(u"cmdMasterCancel"_s), c.remove);
        EXPECT_EQ(enabled(u"Command3"_s), c.remove);
        EXPECT_EQ(enabled(u"Label7"_s), c.remove);
        EXPECT_EQ(enabled(u"Command2"_s), c.apply);

        // From here the commands are called directly, past any disabled button, so each has to
        // refuse by itself.
        screen.AddRequest();
        screen.TypeRequestName(u"鈴木"_s);
        // Left as a user leaves the box: the file takes the name then.
        QTest::keyClick(screen.findChild<QWidget*>(u"dbcName"_s), Qt::Key_Return);
        // The table starts with IDs 1 and 2, so an added request gets 3; "鈴木" fits only employee
        // 2.
        EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 休日 WHERE ID = 3 AND 氏名ID = 2"_s).toInt(), c.add ? 1 : 0);
        // Applying comes before deleting because it works from the requests. An unassigned shift
        // has 氏名ID 0.
        screen.UnassignHolidayShifts();
        EXPECT_EQ(wp.Scalar(u"SELECT 氏名ID FROM シフト表 WHERE ID = 1"_s).toInt(), c.apply ? 0 : 1);
        screen.DeleteAllRequests();
        // Where deletion is refused rows remain: 3 for LoggedOut, which could add one, and 2 for
        // PasswordNobodyLoggedIn.
        EXPECT_EQ(wp.Scalar(u"SELECT COUNT(*) FROM 休日"_s).toInt() == 0, c.remove);
    }
}

// Logging out leaves adding and applying but not deleting, with or without a password. A set
// password with nobody logged in leaves only applying, and a read-only file refuses all three.
INSTANTIATE_TEST_SUITE_P(
    Logins, HolidayRequestRightsTest,
    ::testing::Values(LoginCase{"NoPassword", false, false, false, false, true, true, true},
                      LoginCase{"PasswordNobodyLoggedIn", true, false, false, false, false, false, true},
                      LoginCase{"LoggedIn", true, true, false, false, true, true, true},
                      LoginCase{"LoggedOut", true, false, true, false, true, false, true},
                      LoginCase{"LoggedOutWithoutPassword", false, false, true, false, true, false, true},
                      LoginCase{"ReadOnlyFile", false, false, false, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
