/*
 * Drives the payroll rules dialog through its widgets and its two public actions, saving the rules
 * and choosing the base hour, and then looks at what reached the database, the session and the
 * settings. The fixture gives every test a fresh workplace with a known company name and tax rate,
 * and replaces the message boxes by a handler that records the text and answers at once. Tests can
 * thus check that a refusal stores nothing and that a question was, or was not, asked.
 */
#include "payroll/payroll_rules_dialog.h"

#include "core/payroll/payroll_settings_store.h"
#include "data/paths.h"
#include "support/fixture.h"
#include "ui/messages.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

// Widgets are looked up by object name, so the names in the dialog are part of what these tests
// rely on.
class PayrollRulesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.Run(QStringLiteral("UPDATE 給料支払者 SET 会社名 = 'カフェ', 税率 = 3.063"));
        // The handler answers Yes or No where the box offers Yes, and Ok otherwise. It reads
        // answerYes at the time of the call, so a test can change its answer halfway. Since it
        // captures this, TearDown must put the previous handler back before the fixture is
        // destroyed.
        previous = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            messages << r.text;
            return (r.buttons & QMessageBox::Yes) ? (answerYes ? QMessageBox::Yes : QMessageBox::No) : QMessageBox::Ok;
        });
    }
    void TearDown() override { SetMessageHandler(previous); }

    // Gives nullptr when no child of this type has the name; a wrong T counts as not found too.
    template <class T>
    T* Child(QWidget& dialog, const char* name)
    {
        return dialog.findChild<T*>(QLatin1String(name));
    }

    test::TempWorkplace w;
    SessionState session;
    QStringList messages;
    bool answerYes = true;
    MessageHandler previous;
};

// The 乙欄 caption names the limit of the table that is loaded: the shipped
// table's first 乙欄 amount starts at 105,000 yen (not the 88,000 of older
// tables); without a readable table no amount is named.
TEST_F(PayrollRulesDialogTest, SecondaryCaptionFollowsTheLoadedTable)
{
    // A folder with nothing in it stands for a program folder without a tax table.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const struct {
        QString folder;
        QString caption;
    } cases[] = {
        {ProgramFolder(), QStringLiteral("税表区分　乙欄105,000円未満の税率")},
        {empty.path(), QStringLiteral("税表区分　乙欄（税額表の乙欄の額がない金額）の税率")},
    };
    for (const auto& c : cases) {
        PayrollRulesDialog dialog(w.db(), &session, EditRights::Full(), nullptr, c.folder);
        auto* caption = Child<QLabel>(dialog, "SecondaryRateCaption");
        ASSERT_TRUE(caption) << c.folder.toStdString();
        EXPECT_EQ(caption->text(), c.caption) << c.folder.toStdString();
    }
    // A missing table changes the caption but must not bring up a message.
    EXPECT_TRUE(messages.isEmpty());
}

// The name is checked before anything is written: the save reports false, one message appears and
// the stored name stays as SetUp left it.
TEST_F(PayrollRulesDialogTest, EmptyNameStoresNothing)
{
    PayrollRulesDialog dialog(w.db(), &session, EditRights::Full());
    Child<QLineEdit>(dialog, "Text1")->clear();
    EXPECT_FALSE(dialog.SavePayrollRules());
    EXPECT_EQ(messages, QStringList{QStringLiteral("給料支払者（事業所名）が入力されていません。")});
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 会社名 FROM 給料支払者")).toString(), QStringLiteral("カフェ"));
}

TEST_F(PayrollRulesDialogTest, SaveStoresTheRowAndRefreshesTheSession)
{
    PayrollRulesDialog dialog(w.db(), &session, EditRights::Full());
    Child<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("喫茶さくら"));
    Child<QLineEdit>(dialog, "Text18")->setText(QStringLiteral("4.5"));
    Child<QTimeEdit>(dialog, "DTPicker40")->setTime(QTime(7, 30));
    Child<QTimeEdit>(dialog, "DTPicker21")->setTime(QTime(8, 0));
    // 6:00 lies before the start of 8:00 set one line above. The window may not end before it
    // starts, so 早朝手当2 is expected as 08:00 further down.
    Child<QTimeEdit>(dialog, "DTPicker22")->setTime(QTime(6, 0));
    Child<QComboBox>(dialog, "Combo1")->setCurrentText(QStringLiteral("３０分"));
    Child<QRadioButton>(dialog, "Option2")->setChecked(true);
    Child<QSpinBox>(dialog, "Text2")->setValue(5);
    ASSERT_TRUE(dialog.SavePayrollRules());
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 会社名 FROM 給料支払者")).toString(), QStringLiteral("喫茶さくら"));
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 早朝手当2 FROM 給料支払者")).toString(), QStringLiteral("08:00"));
    // The threshold is entered as a time of day but kept in hours: 7:30 becomes 7.5.
    EXPECT_DOUBLE_EQ(session.Payroll.OvertimeThreshold, 7.5);
    EXPECT_DOUBLE_EQ(session.Payroll.SecondaryColumnTaxRate, 4.5);
    EXPECT_EQ(session.CompanyName, QStringLiteral("喫茶さくら"));
    EXPECT_EQ(session.CalculationUnit, QStringLiteral("３０分"));
    EXPECT_TRUE(session.GraceRounding);
    EXPECT_EQ(session.RoundingGraceMinutes, 5);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("基準時刻を除く変更した設定は")));
}

// An UPDATE on an empty table succeeds without touching a row, so a save that relied on it alone
// would report success and lose the input. The row count of 1 shows that the row was really
// created.
TEST_F(PayrollRulesDialogTest, MissingRowIsCreatedNotReportedAsSaved)
{
    w.Run(QStringLiteral("DELETE FROM 給料支払者"));
    PayrollRulesDialog dialog(w.db(), &session, EditRights::Full());
    Child<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("新店"));
    ASSERT_TRUE(dialog.SavePayrollRules());
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT COUNT(*) FROM 給料支払者")).toInt(), 1);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 会社名 FROM 給料支払者")).toString(), QStringLiteral("新店"));
}

// A rate that does not read is refused with the box named, the box back at
// the rate it had and nothing stored; the dialog stays open.
TEST_F(PayrollRulesDialogTest, ATaxRateThatDoesNotReadIsRefusedAndThePreviousRateKept)
{
    // Keys typed with the input method off, then what it commits.
    const struct {
        // Four inputs: letters, a digit followed by a committed kana, nothing at all (the box
        // stays empty after Delete), and a number above the limit of 100.
        QString keys, committed;
    } cases[] = {{QStringLiteral("abc"), {}}, {QStringLiteral("4"), QStringLiteral("お")}, {}, {QStringLiteral("150"), {}}};
    for (const auto& typed : cases) {
        SCOPED_TRACE(QString(typed.keys + typed.committed).toStdString());
        messages.clear();
        // Session, messages and database are shared by all rounds, so what the checks below
        // compare is set back for each one.
        session.Payroll.SecondaryColumnTaxRate = 3.063;
        PayrollRulesDialog dialog(w.db(), &session, EditRights::Full());
        dialog.show();
        // Keyboard focus belongs to the active window; without this the check with hasFocus at the
        // end could not hold.
        QApplication::setActiveWindow(&dialog);
        auto* rate = Child<QLineEdit>(dialog, "Text18");
        ASSERT_EQ(rate->text(), QStringLiteral("3.063"));
        rate->setFocus();
        rate->selectAll();
        QTest::keyClick(rate, Qt::Key_Delete);
        QTest::keyClicks(rate, typed.keys);
        if (!typed.committed.isEmpty()) {
            // An input method delivers finished text as a commit event, not as key presses, so it
            // takes another way into the box than keyClicks.
            QInputMethodEvent commit;
            commit.setCommitString(typed.committed);
            QApplication::sendEvent(rate, &commit);
        }
        // Makes sure that the box took the text as typed. The refusal checked next therefore comes
        // from the save and not from a box that swallowed the keys.
        ASSERT_EQ(rate->text(), QString(typed.keys + typed.committed));
        QTest::mouseClick(Child<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{QStringLiteral("税率に誤りがあります。0から100までの数字で入力してください。")});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(rate->text(), QStringLiteral("3.063"));
        EXPECT_TRUE(rate->hasFocus());
        EXPECT_DOUBLE_EQ(w.Scalar(QStringLiteral("SELECT 税率 FROM 給料支払者")).toDouble(), 3.063);
        EXPECT_DOUBLE_EQ(session.Payroll.SecondaryColumnTaxRate, 3.063);
    }
    // The control: a rate that reads is stored.
    PayrollRulesDialog dialog(w.db(), &session, EditRights::Full());
    // Full-width digits and a full-width point are read as well: ４．０８４ is stored as 4.084.
    Child<QLineEdit>(dialog, "Text18")->setText(QStringLiteral("４．０８４"));
    ASSERT_TRUE(dialog.SavePayrollRules());
    EXPECT_DOUBLE_EQ(w.Scalar(QStringLiteral("SELECT 税率 FROM 給料支払者")).toDouble(), 4.084);
}

// The end of the night window and the start of the early window are one boundary, and moving
// either moves the other. A start of 6:00 also pushes an early end of 5:45 up to 6:00, so the
// window cannot turn negative.
TEST_F(PayrollRulesDialogTest, WindowsAreCoupled)
{
    PayrollRulesDialog dialog(w.db(), &session, EditRights::Full());
    auto* nightEnd = Child<QTimeEdit>(dialog, "DTPicker12");
    auto* earlyStart = Child<QTimeEdit>(dialog, "DTPicker21");
    auto* earlyEnd = Child<QTimeEdit>(dialog, "DTPicker22");
    nightEnd->setTime(QTime(5, 30));
    EXPECT_EQ(earlyStart->time(), QTime(5, 30));
    earlyEnd->setTime(QTime(5, 45));
    earlyStart->setTime(QTime(6, 0));
    EXPECT_EQ(nightEnd->time(), QTime(6, 0));
    EXPECT_EQ(earlyEnd->time(), QTime(6, 0));
    Child<QCheckBox>(dialog, "Check2")->setChecked(true);
    EXPECT_EQ(earlyEnd->time(), earlyStart->time());
}

TEST_F(PayrollRulesDialogTest, RoundingCaptionsFollowTheUnit)
{
    PayrollRulesDialog dialog(w.db(), &session, EditRights::Full());
    auto* unit = Child<QComboBox>(dialog, "Combo1");
    unit->setCurrentText(QStringLiteral("３０分"));
    // QComboBox emits activated only for a choice made by the user, not for setCurrentText, so the
    // test has to send it.
    emit unit->activated(1);
    EXPECT_EQ(Child<QRadioButton>(dialog, "Option1")->text(), QStringLiteral("実働時間を３０分単位で切捨て計算します"));
    EXPECT_FALSE(Child<QSpinBox>(dialog, "Text2")->isEnabled());
    // A disabled spin box still accepts a value from code. The 7 set here shows up in the tooltip
    // once the second option is chosen.
    Child<QSpinBox>(dialog, "Text2")->setValue(7);
    Child<QRadioButton>(dialog, "Option2")->click();
    EXPECT_TRUE(Child<QSpinBox>(dialog, "Text2")->isEnabled());
    EXPECT_EQ(Child<QLabel>(dialog, "Label8")->toolTip(), QStringLiteral("遅刻しても早退しても、7分までは大目に見ます。"));
    const QString shots = qEnvironmentVariable("DIVEZ_SHOT_DIR");
    if (!shots.isEmpty()) {
        dialog.show();
        dialog.grab().save(shots + QStringLiteral("/payroll_rules.png"));
    }
}

TEST_F(PayrollRulesDialogTest, BaseHourChoiceRewritesTheStoredTimes)
{
    w.Run(QStringLiteral("INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('2024-04-10', 1, 'a', '03:00', '09:00')"));
    PayrollRulesDialog dialog(w.db(), &session, EditRights::Full());
    // Entry 6 is hour 5. A time before the base hour counts to the day before, so 03:00 on
    // 2024-04-10 becomes e03:00 on 2024-04-09, where the "e" marks a time after midnight.
    dialog.ApplyBaseHourChoice(6);  // 午前５時
    EXPECT_EQ(messages.first(), QStringLiteral("すべての出勤簿とシフトを基準時刻 午前５時に更新します。よろしいですか？"));
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 出勤時刻 || ' ' || 日付 FROM 出勤簿")).toString(),
              QStringLiteral("e03:00 2024-04-09"));
    EXPECT_EQ(session.BaseHour, 5);
    EXPECT_EQ(SettingsStore().Read(keys::StartTime), 5);
    // The dialog is never shown here, so isVisible would be false in any case; isVisibleTo tells
    // whether the label would appear with it.
    EXPECT_TRUE(Child<QLabel>(dialog, "Label7")->isVisibleTo(&dialog));

    // No: nothing moves and the saved choice shows again.
    answerYes = false;
    dialog.ApplyBaseHourChoice(0);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 出勤時刻 FROM 出勤簿")).toString(), QStringLiteral("e03:00"));
    EXPECT_EQ(Child<QComboBox>(dialog, "Combo2")->currentText(), QStringLiteral("午前５時"));
}

// The first entry and 午前０時 both mean base hour 0. Going from one to the other stores the new
// choice text, but must neither ask nor rewrite the attendance times.
TEST_F(PayrollRulesDialogTest, AChoiceOfTheSameBaseHourAsksNothingAndRewritesNothing)
{
    w.Run(QStringLiteral("INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES ('2024-04-10', 1, 'a', '03:00', '09:00')"));
    PayrollRulesDialog dialog(w.db(), &session, EditRights::Full());
    dialog.show();
    auto* list = Child<QComboBox>(dialog, "Combo2");
    const int midnight = list->findText(QStringLiteral("午前０時"));
    // Rules out -1 for an entry that is not found, and makes sure that the loop below presses the
    // key at least once.
    ASSERT_GT(midnight, 0);
    ASSERT_EQ(SettingsStore().Read(keys::StartTime), 0);  // the wide default: base hour 0 too
    list->setFocus();
    while (list->currentIndex() < midnight)
        QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 出勤時刻 || ' ' || 日付 FROM 出勤簿")).toString(),
              QStringLiteral("03:00 2024-04-10"));
    EXPECT_EQ(SettingsStore().Read(keys::CmbStartTime), QStringLiteral("午前０時"));
    EXPECT_EQ(session.BaseHour, 0);
    // A choice of another hour still asks, with Yes as its default.
    messages.clear();
    answerYes = false;
    // One step past midnight is a different hour, so the question comes; the answer is No and the
    // time stays without its mark.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 出勤時刻 FROM 出勤簿")).toString(), QStringLiteral("03:00"));
}

// A disabled button alone is not enough: both actions are also called directly and must refuse by
// themselves. answerYes is still true, so a question about the base hour would have been accepted
// and would show in the stored hour.
TEST_F(PayrollRulesDialogTest, WithoutRightsNothingIsStored)
{
    PayrollRulesDialog dialog(w.db(), &session, EditRights::ReadOnly());
    EXPECT_FALSE(Child<QPushButton>(dialog, "OKButton")->isEnabled());
    Child<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("x"));
    EXPECT_FALSE(dialog.SavePayrollRules());
    dialog.ApplyBaseHourChoice(6);
    EXPECT_EQ(w.Scalar(QStringLiteral("SELECT 会社名 FROM 給料支払者")).toString(), QStringLiteral("カフェ"));
    EXPECT_EQ(SettingsStore().Read(keys::StartTime), 0);
}

}  // namespace
}  // namespace divez
