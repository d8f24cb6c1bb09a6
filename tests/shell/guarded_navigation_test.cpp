/*
 * Checks the steps between a command of the main window and the screen it opens. A table gives
 * each command its form, guard and presets; the guard counts the active employees and, when there
 * are too few, tells the user and opens the ledger instead. The form may depend on the window's
 * width and the axis choice, and presets then enable or disable the screen's controls by login
 * state. The pure decisions run from tables of cases, while the guard's count runs against a
 * temporary workplace with messages recorded rather than shown.
 */
#include "shell/guarded_navigation.h"
#include "ui/messages.h"
#include "shell/window_controls.h"
#include "workplace/axis_choice.h"
#include "support/fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Records each message and answers Ok while it lives, so a guard that reports something does not
// wait for a user.
class Messages {
public:
    Messages()
    {
        // The handler keeps a pointer to this object, so the object must stay where it is while
        // installed. The destructor puts the old handler back before the list of requests is
        // destroyed.
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            requests.append(r);
            return QMessageBox::Ok;
        });
    }
    ~Messages() { SetMessageHandler(previous_); }
    QList<MessageRequest> requests;

private:
    MessageHandler previous_;
};

struct GuardCase {
    const char* name;
    StaffGuard guard;
    bool payrollShown;
    // Empty when the count could not be read, which differs from a count of 0.
    std::optional<int> count;
    bool passes;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class StaffGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(StaffGuardTest, Boundaries)
{
    // Only the decision is tested here: the count is handed in, so no database or message is
    // involved.
    const GuardCase& c = GetParam();
    EXPECT_EQ(StaffGuardPasses(c.guard, c.payrollShown, c.count), c.passes);
}

// With payroll hidden the two-employee guard passes even at 0, while the one-employee guard still
// refuses. A failed count fails both guards where they apply, and only StaffGuard::None lets it
// through.
const GuardCase kGuards[] = {
    {"TwoWithTwo", StaffGuard::TwoWhilePayrollShown, true, 2, true},
    {"TwoWithOne", StaffGuard::TwoWhilePayrollShown, true, 1, false},
    {"TwoWithNone", StaffGuard::TwoWhilePayrollShown, true, 0, false},
    {"TwoFailedCount", StaffGuard::TwoWhilePayrollShown, true, std::nullopt, false},
    {"TwoLockedNone", StaffGuard::TwoWhilePayrollShown, false, 0, true},
    {"OneWithOne", StaffGuard::OneAlways, true, 1, true},
    {"OneWithNone", StaffGuard::OneAlways, true, 0, false},
    {"OneLockedNone", StaffGuard::OneAlways, false, 0, false},
    {"OneFailedCount", StaffGuard::OneAlways, false, std::nullopt, false},
    {"NoGuard", StaffGuard::None, true, std::nullopt, true},
};
INSTANTIATE_TEST_SUITE_P(Table, StaffGuardTest, ::testing::ValuesIn(kGuards),
                         [](const auto& info) { return std::string(info.param.name); });

class GuardDbTest : public ::testing::Test {
protected:
    void AddEmployee(int id, int retired)
    {
        // arg() fills both places of %1 with the id and then %2 with the retired mark:
        // AddEmployee(2, -1) inserts (2, '社員2', -1).
        wp.Run(QStringLiteral("INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (%1, '社員%1', %2)").arg(id).arg(retired));
    }
    test::TempWorkplace wp{false};
    Messages messages;
    // Counts how often a guard sent the user to the ledger, which must happen once for each
    // refusal for lack of staff and not when a guard passes.
    int ledgerOpened = 0;
    std::function<void()> ledger = [this] { ++ledgerOpened; };
};

TEST_F(GuardDbTest, RetiredAndReservedEmployeesDoNotCount)
{
    // Id 0 is reserved and id 2 is marked retired by -1, so only id 1 counts. One is too few for
    // the two-employee guard.
    AddEmployee(0, 0);
    AddEmployee(1, 0);
    AddEmployee(2, -1);
    EXPECT_EQ(ActiveEmployeeQuery(wp.db()), 1);
    EXPECT_FALSE(MinimumStaffGuard(nullptr, wp.db(), StaffGuard::TwoWhilePayrollShown, true, ledger));
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.first().text,
              QStringLiteral("退職者を除く２名以上の従業員の登録が必要です。従業員台帳に登録してください。"));
    EXPECT_EQ(messages.requests.first().title, QStringLiteral("Information"));
    EXPECT_EQ(messages.requests.first().icon, QMessageBox::Information);
    EXPECT_EQ(ledgerOpened, 1);

    // The same single employee satisfies the one-employee guard, and with payroll hidden the other
    // guard asks for nothing.
    EXPECT_TRUE(MinimumStaffGuard(nullptr, wp.db(), StaffGuard::OneAlways, true, ledger));
    EXPECT_TRUE(MinimumStaffGuard(nullptr, wp.db(), StaffGuard::TwoWhilePayrollShown, false, ledger));
    // Ids 1 and 3 now make two active employees, so the guard that refused before passes. The
    // ledger count and the message count stay at 1, because passing is silent.
    AddEmployee(3, 0);
    EXPECT_TRUE(MinimumStaffGuard(nullptr, wp.db(), StaffGuard::TwoWhilePayrollShown, true, ledger));
    EXPECT_EQ(ledgerOpened, 1);
    EXPECT_EQ(messages.requests.size(), 1);
}

TEST_F(GuardDbTest, AttendanceBookNeedsOneEmployeeEvenWhileLocked)
{
    // No employee has been added, and hiding payroll does not lift this guard. Its message differs
    // from the one of the two-employee guard.
    EXPECT_FALSE(MinimumStaffGuard(nullptr, wp.db(), StaffGuard::OneAlways, false, ledger));
    ASSERT_EQ(messages.requests.size(), 1);
    EXPECT_EQ(messages.requests.first().text, QStringLiteral("従業員情報が登録されていませんので登録してください。"));
    EXPECT_EQ(ledgerOpened, 1);
}

TEST_F(GuardDbTest, ClosedDatabaseCountsAsTooFew)
{
    // A default QSqlDatabase is an invalid connection, so the query gives no count at all. Here
    // the guard treats that as too few and opens the ledger, unlike a closed server connection in
    // the next test.
    EXPECT_FALSE(ActiveEmployeeQuery(QSqlDatabase()));
    EXPECT_FALSE(MinimumStaffGuard(nullptr, QSqlDatabase(), StaffGuard::TwoWhilePayrollShown, true, ledger));
    EXPECT_EQ(ledgerOpened, 1);
}

// A server workplace whose connection an outage left closed, the server
// still away: the count could not be read, which is no shop without staff.
// Said so, and neither the screen nor the ledger opens.
TEST_F(GuardDbTest, AClosedServerConnectionIsToldAsUnreadNotAsAShopWithoutStaff)
{
    const QString name = QStringLiteral("guard-closed-server");
    {
        // The inner block ends this handle's life before removeDatabase, which needs every handle
        // to the connection to be gone. The connection is set up here but not opened.
        QSqlDatabase away = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // PostgreSQL's client library takes an absolute path as the directory of a local socket,
        // so a try to connect to one needs no network.
        away.setHostName(wp.folder() + QStringLiteral("/no-server-here"));
        away.setDatabaseName(QStringLiteral("shop"));
    }
    for (const StaffGuard guard : {StaffGuard::TwoWhilePayrollShown, StaffGuard::OneAlways}) {
        // Cleared for each guard, so that exactly one message is expected in both passes.
        messages.requests.clear();
        // The false asks Qt not to open the connection while fetching it, so the guard receives it
        // closed.
        EXPECT_FALSE(MinimumStaffGuard(nullptr, QSqlDatabase::database(name, false), guard, true, ledger));
        ASSERT_EQ(messages.requests.size(), 1);
        EXPECT_TRUE(messages.requests.first().text.startsWith(QStringLiteral("従業員の登録件数を読み込めませんでした。\n")))
            << messages.requests.first().text.toStdString();
        EXPECT_EQ(messages.requests.first().icon, QMessageBox::Warning);
        // The wording that asks for employees to be registered would be wrong when the number is
        // simply unknown.
        EXPECT_FALSE(messages.requests.first().text.contains(QStringLiteral("登録が必要")));
    }
    EXPECT_EQ(ledgerOpened, 0);
    EXPECT_FALSE(ActiveEmployeeQuery(QSqlDatabase::database(name, false)));
    QSqlDatabase::removeDatabase(name);
}

struct LayoutCase {
    const char* name;
    NavigationFamily family;
    int width;
    bool wideAxis;
    const char* form;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, FormForWidthAndAxis)
{
    const LayoutCase& c = GetParam();
    // Hour 5 stands for the ordinary axis; the wide axis is one fixed text.
    const QString axis = c.wideAxis ? kWideAxisChoice : AxisChoiceForBaseHour(5);
    EXPECT_EQ(ChooseNavigationLayout(c.family, c.width, axis), QString::fromLatin1(c.form));
}

// The rows sit on both sides of each limit. 12000 is still narrow and 12001 is not; the wide form
// starts at 18000 on the base axis but at 19000 on the wide one, so a daily 18500 gives
// frmShiftB3x or frmShiftB1z. The work record table takes no notice of the axis here: 18500 on the
// wide axis gives frmShiftA3.
const LayoutCase kLayouts[] = {
    {"Daily12000", NavigationFamily::DailySchedule, 12000, false, "frmShiftB2x"},
    {"Daily12001", NavigationFamily::DailySchedule, 12001, false, "frmShiftB1x"},
    {"Daily17999", NavigationFamily::DailySchedule, 17999, false, "frmShiftB1x"},
    {"Daily18000", NavigationFamily::DailySchedule, 18000, false, "frmShiftB3x"},
    {"Daily18500Base", NavigationFamily::DailySchedule, 18500, false, "frmShiftB3x"},
    {"Daily18500Wide", NavigationFamily::DailySchedule, 18500, true, "frmShiftB1z"},
    {"Daily18999Wide", NavigationFamily::DailySchedule, 18999, true, "frmShiftB1z"},
    {"Daily19000Wide", NavigationFamily::DailySchedule, 19000, true, "frmShiftB3z"},
    {"Employee12000Wide", NavigationFamily::EmployeeSchedule, 12000, true, "frmShiftC2z"},
    {"Employee18000Base", NavigationFamily::EmployeeSchedule, 18000, false, "frmShiftC3x"},
    {"Work12000", NavigationFamily::WorkRecordTable, 12000, true, "frmShiftA2"},
    {"Work12001", NavigationFamily::WorkRecordTable, 12001, false, "frmShiftA1"},
    {"Work18500Wide", NavigationFamily::WorkRecordTable, 18500, true, "frmShiftA3"},
};
INSTANTIATE_TEST_SUITE_P(Widths, LayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavigationAxis, AnyOtherTextIsTheBaseHourAxis)
{
    // The axis text must match exactly; one trailing space makes it the base axis. At 19000 both
    // axes pick a wide form, so the final letter of the name alone shows which axis was used.
    EXPECT_EQ(ChooseNavigationLayout(NavigationFamily::DailySchedule, 19000, kWideAxisChoice + QStringLiteral(" ")),
              QStringLiteral("frmShiftB3x"));
}

TEST(NavigationCommands, TableRows)
{
    // The lookup gives a pointer that is null for an unknown name, so it is asserted before use.
    const NavigationCommand* daily = FindNavigationCommand(QStringLiteral("Command5"));
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->guard, StaffGuard::TwoWhilePayrollShown);
    // This command's form is worked out from width and axis at opening time, while the calendar
    // below has a fixed one.
    EXPECT_EQ(FormOfCommand(*daily, 18500, kWideAxisChoice), QStringLiteral("frmShiftB1z"));
    EXPECT_TRUE(daily->presets.contains(CommandPreset::EditRights));

    const NavigationCommand* calendar = FindNavigationCommand(QStringLiteral("Command15"));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->form, QStringLiteral("frmCalendarA"));
    EXPECT_TRUE(calendar->presetsBeforeGuard);
    EXPECT_TRUE(calendar->presets.contains(CommandPreset::TodayDate));

    EXPECT_EQ(FindNavigationCommand(QStringLiteral("Command1"))->guard, StaffGuard::OneAlways);
    EXPECT_EQ(FindNavigationCommand(QStringLiteral("Command6"))->guard, StaffGuard::None);
    EXPECT_EQ(FindNavigationCommand(QStringLiteral("Command19"))->form, QStringLiteral("frmShiftX"));
    EXPECT_EQ(FindNavigationCommand(QStringLiteral("mnuCalenD2"))->form, QStringLiteral("frmCalendarD2"));
    EXPECT_EQ(FindNavigationCommand(QStringLiteral("mnuOldNew"))->presets,
              QList<CommandPreset>{CommandPreset::SharedPeriod});
    EXPECT_EQ(FindNavigationCommand(QStringLiteral("Command3"))->presets,
              QList<CommandPreset>{CommandPreset::CalculationUnit});
    for (const char* none : {"Command17", "Command2", "Command10", "Command3", "Command6"})
        EXPECT_EQ(FindNavigationCommand(QString::fromLatin1(none))->guard, StaffGuard::None) << none;
    // A control that is not in the table gives null, so a caller must test the result before
    // reading a row.
    EXPECT_FALSE(FindNavigationCommand(QStringLiteral("cmdClose")));
}

// A stand-in screen with the controls of an employee schedule.
struct EmployeeScreen {
    // The controls are found by object name and belong to the dialog, which deletes them with
    // itself.
    EmployeeScreen()
    {
        screen.setObjectName(QStringLiteral("frmShiftC1x"));
        for (const char* name : {"cmdMasterCancel", "Command8"})
            (new QPushButton(&screen))->setObjectName(QString::fromLatin1(name));
        (new QComboBox(&screen))->setObjectName(QStringLiteral("dbcName"));
    }
    // value() throws when there is no such control, so a wrong name fails the test instead of
    // reading as disabled.
    bool On(const char* name) { return ControlEnabled(&screen, QString::fromLatin1(name)).value(); }
    QDialog screen;
};

struct RightsCase {
    const char* name;
    bool password;
    bool loggedIn;
    bool loggedOut;
    // The last two fields are the expected states: one for both buttons, one for the name picker.
    bool restrictedOn;
    bool pickerOn;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class EditRightsPresetTest : public ::testing::TestWithParam<RightsCase> {};

TEST_P(EditRightsPresetTest, ThreeSteps)
{
    const RightsCase& c = GetParam();
    EmployeeScreen s;
    // After a login the picker (F only) starts disabled, to see the login
    // turn it on; otherwise it starts enabled, as screens are created.
    SetControlEnabled(&s.screen, QStringLiteral("dbcName"), !c.loggedIn);
    LoginState login;
    login.AdminPasswordHash = c.password ? QStringLiteral("$argon2id$x") : QString();
    login.AdminLoggedIn = c.loggedIn;
    login.AdminLoggedOut = c.loggedOut;
    ApplyEditRightsPresets(&s.screen, QStringLiteral("frmShiftC1x"), login);
    EXPECT_EQ(s.On("cmdMasterCancel"), c.restrictedOn);
    EXPECT_EQ(s.On("Command8"), c.restrictedOn);
    EXPECT_EQ(s.On("dbcName"), c.pickerOn);
}

// The buttons start enabled in each row. A password without a login disables them, and so does a
// logout even without a password, while the picker is left on. In the login row the picker starts
// disabled, so only the preset can have enabled it.
const RightsCase kRights[] = {
    {"NoPasswordNothing", false, false, false, true, true},
    {"PasswordNoLogin", true, false, false, false, true},
    {"LoggedIn", true, true, false, true, true},
    {"LoggedOut", true, false, true, false, true},
    {"LoggedOutNoPassword", false, false, true, false, true},
};
INSTANTIATE_TEST_SUITE_P(States, EditRightsPresetTest, ::testing::ValuesIn(kRights),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditRightsControls, ScreensAndSets)
{
    EXPECT_EQ(EditRightsControlsFor(QStringLiteral("frmShiftB3x"))->restricted.size(), 5);
    // The list belongs to the single form, not to its family, so another daily layout may restrict
    // other controls.
    EXPECT_FALSE(EditRightsControlsFor(QStringLiteral("frmShiftB2z"))->restricted.contains(QStringLiteral("Command6")));
    EXPECT_EQ(EditRightsControlsFor(QStringLiteral("frmShiftC3z"))->full.size(), 3);
    EXPECT_EQ(EditRightsControlsFor(QStringLiteral("frmCalendarA"))->restricted, QStringList{QStringLiteral("Command4")});
    EXPECT_EQ(EditRightsControlsFor(QStringLiteral("frmShiftX"))->restricted,
              (QStringList{QStringLiteral("Command8"), QStringLiteral("Command5")}));
    EXPECT_EQ(EditRightsControlsFor(QStringLiteral("frmShiftH"))->full.size(), 4);
    // A form without edit rights gives an empty result rather than one with empty lists, so test
    // it before using the arrow. A name that merely resembles a known form, such as frmShiftC4x,
    // gets nothing either.
    EXPECT_FALSE(EditRightsControlsFor(QStringLiteral("frmTekiyo")));
    EXPECT_FALSE(EditRightsControlsFor(QStringLiteral("frmShiftC4x")));
}

}  // namespace
}  // namespace divez
