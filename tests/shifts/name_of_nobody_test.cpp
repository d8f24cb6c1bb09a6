// A name typed into a shift grid's name cell that stands for no active
// employee is refused as the cell is left (Tab, or a click on another row):
// a message names the box, the row keeps its person in the file and the
// cell shows that person again. A name that stands for one employee is
// still stored. The daily schedule and the weekday templates share the
// cell; the weekday templates' weekday box refuses a text that is no
// weekday the same way.

#include "chart/layout_profile.h"
#include "data/stored_date.h"
#include "shift_screen_support.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/weekday_template_screen.h"
#include "shifts/weekday_template_store.h"
#include "support/fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

const QDate kNobodyDay(2024, 5, 10);
constexpr int kNobodyWeekday = 3;

enum class NobodyFamily { Daily, Weekday };
enum class NobodyLeave { Tab, ClickOnAnotherRow };

struct NobodyCase {
    const char* form;
    NobodyFamily family;
    NobodyLeave leave;
    const char* typed;
    bool stored;  // the typed text names one employee
};

std::string NobodyCaseName(const NobodyCase& c)
{
    std::string name = c.form;
    name += c.leave == NobodyLeave::Tab ? "_Tab" : "_ClickOnAnotherRow";
    name += c.stored ? "_OneEmployee" : "_Nobody";
    return name;
}
void PrintTo(const NobodyCase& c, std::ostream* os) { *os << NobodyCaseName(c); }

class NameOfNobodyTest : public ::testing::TestWithParam<NobodyCase> {
protected:
    void SetUp() override
    {
        const NobodyCase c = GetParam();
        const QString date = c.family == NobodyFamily::Daily ? kNobodyDay.toString(Qt::ISODate)
                                                       : WeekdayKeyDate(kNobodyWeekday).toString(Qt::ISODate);
        wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '田中　健太', 0), (3, '鈴木　一郎', 0), "
               u"(4, '佐藤　花子', 0)"_s);
        wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
               u"(34, '%1', 0, 3, '鈴木　一郎', '09:00', '17:00'), (36, '%1', 0, 1, '田中　健太', '18:00', '22:00')"_s
                   .arg(date));
    }
    std::unique_ptr<ShiftScreenBase> Open(const NobodyCase& c)
    {
        ShiftScreenSettings settings;
        settings.baseHour = 5;
        const LayoutProfile* profile = ProfileFor(QString::fromLatin1(c.form));
        EXPECT_NE(profile, nullptr);
        std::unique_ptr<ShiftScreenBase> s;
        if (c.family == NobodyFamily::Daily)
            s = std::make_unique<DailyShiftSchedule>(wp.db(), settings, EditRights::Full(), nullptr, kNobodyDay, profile);
        else
            s = std::make_unique<WeekdayTemplateScreen>(wp.db(), *profile, settings, EditRights::Full(),
                                                        WeekdayKeyDate(kNobodyWeekday));
        s->show();
        QApplication::setActiveWindow(s.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(s.get()));
        return s;
    }
    QString Stored(int id) const
    {
        return wp.Scalar(u"SELECT 氏名ID || '/' || COALESCE(氏名, '<null>') FROM シフト表 WHERE ID = %1"_s.arg(id))
            .toString();
    }
    static void ClickOn(ShiftScreenBase* s, int row, ShiftField field)
    {
        const QRect cell = s->grid()->visualRect(s->model()->index(row, s->model()->ColumnOf(field)));
        QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }

    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

TEST_P(NameOfNobodyTest, IsRefusedAndTheRowKeepsItsPerson)
{
    const NobodyCase c = GetParam();
    const QString typed = QString::fromUtf8(c.typed);
    auto s = Open(c);
    const int row = s->model()->RowOfId(34);
    const int other = s->model()->RowOfId(36);
    ASSERT_GE(row, 0);
    ASSERT_GE(other, 0);
    // The cell's own editor: the current cell put on the name with the
    // keyboard, F2, the name selected and typed over.
    ClickOn(s.get(), row, ShiftField::Start);
    s->grid()->setFocus();
    QTest::keyClick(s->grid(), Qt::Key_Left);
    ASSERT_EQ(s->grid()->currentIndex().column(), s->model()->ColumnOf(ShiftField::Name));
    QTest::keyClick(s->grid(), Qt::Key_F2);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    if (c.stored) {
        // A name comes through the input method.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(edit, &commit);
    } else {
        QTest::keyClicks(edit, typed);
    }
    ASSERT_EQ(edit->text(), typed);
    if (c.leave == NobodyLeave::Tab)
        QTest::keyClick(edit, Qt::Key_Tab);
    else
        ClickOn(s.get(), other, ShiftField::End);
    QCoreApplication::processEvents();

    EXPECT_EQ(Stored(36), u"1/田中　健太"_s);
    if (c.stored) {
        EXPECT_EQ(Stored(34), u"4/佐藤　花子"_s);
        EXPECT_TRUE(messages.Texts().filter(u"氏名："_s).isEmpty()) << messages.Texts().join(u'\n').toStdString();
    } else {
        EXPECT_EQ(Stored(34), u"3/鈴木　一郎"_s);
        EXPECT_EQ(s->model()->Row(s->model()->RowOfId(34)).employeeId, 3);
        EXPECT_EQ(s->model()->index(s->model()->RowOfId(34), s->model()->ColumnOf(ShiftField::Name)).data().toString(),
                  u"鈴木　一郎"_s);
        EXPECT_EQ(messages.Texts().filter(u"氏名：「"_s + typed + u"」に当てはまる在籍中の従業員はいません。"_s).size(), 1)
            << messages.Texts().join(u'\n').toStdString();
        EXPECT_EQ(messages.Texts().filter(u"「鈴木　一郎」のまま"_s).size(), 1);
    }
    s->close();
}

const NobodyCase kNobodyCases[] = {
    {"frmShiftB1x", NobodyFamily::Daily, NobodyLeave::Tab, "1978/0", false},
    {"frmShiftB1x", NobodyFamily::Daily, NobodyLeave::ClickOnAnotherRow, "2026/12/3x4", false},
    {"frmShiftB3z", NobodyFamily::Daily, NobodyLeave::Tab, "2026/12/3x4", false},
    {"frmShiftB2z", NobodyFamily::Daily, NobodyLeave::ClickOnAnotherRow, "1978/0", false},
    {"frmShiftB1x", NobodyFamily::Daily, NobodyLeave::Tab, "花子", true},
    {"frmShiftD1z", NobodyFamily::Weekday, NobodyLeave::Tab, "1978/0", false},
    {"frmShiftD1z", NobodyFamily::Weekday, NobodyLeave::ClickOnAnotherRow, "2026/12/3x4", false},
    {"frmShiftD3x", NobodyFamily::Weekday, NobodyLeave::Tab, "2026/12/3x4", false},
    {"frmShiftD2x", NobodyFamily::Weekday, NobodyLeave::ClickOnAnotherRow, "1978/0", false},
    {"frmShiftD1z", NobodyFamily::Weekday, NobodyLeave::ClickOnAnotherRow, "花子", true},
};

INSTANTIATE_TEST_SUITE_P(Cells, NameOfNobodyTest, ::testing::ValuesIn(kNobodyCases),
                         [](const auto& info) { return NobodyCaseName(info.param); });

// The weekday box of the templates: a text that is no weekday, left with
// Tab or a click into the grid, is refused with a message, and the box
// shows the weekday it had; the rows shown stay those of that weekday.
class WeekdayBoxTextTest : public ::testing::TestWithParam<NobodyLeave> {
protected:
    test::TempWorkplace wp;
    test::ScriptedMessages messages;
};

TEST_P(WeekdayBoxTextTest, ATextThatIsNoWeekdayIsRefused)
{
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (3, '鈴木　一郎', 0)"_s);
    wp.Run(u"INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES "
           u"(34, '%1', 0, 3, '鈴木　一郎', '09:00', '17:00')"_s.arg(WeekdayKeyDate(kNobodyWeekday).toString(Qt::ISODate)));
    ShiftScreenSettings settings;
    settings.baseHour = 5;
    auto s = std::make_unique<WeekdayTemplateScreen>(wp.db(), *ProfileFor(u"frmShiftD1x"_s), settings,
                                                     EditRights::Full(), WeekdayKeyDate(kNobodyWeekday));
    s->show();
    QApplication::setActiveWindow(s.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    auto* chooser = s->findChild<QComboBox*>(u"Combo2"_s);
    ASSERT_NE(chooser, nullptr);
    const QString shown = TemplateWeekdayNames().at(kNobodyWeekday - 1);
    ASSERT_EQ(chooser->currentText(), shown);
    chooser->setFocus(Qt::MouseFocusReason);
    chooser->lineEdit()->selectAll();
    QTest::keyClicks(chooser->lineEdit(), u"2026/12/3x4"_s);
    ASSERT_EQ(chooser->currentText(), u"2026/12/3x4"_s);
    if (GetParam() == NobodyLeave::Tab) {
        QTest::keyClick(chooser->lineEdit(), Qt::Key_Tab);
    } else {
        const QRect cell = s->grid()->visualRect(s->model()->index(0, s->model()->ColumnOf(ShiftField::End)));
        QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Said once the focus has settled.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !messages.Texts().filter(u"曜日：「2026/12/3x4」は曜日ではありません。"_s).isEmpty(); }))
        << messages.Texts().join(u'\n').toStdString();
    EXPECT_EQ(messages.Texts().filter(u"曜日："_s).size(), 1);
    EXPECT_EQ(chooser->currentText(), shown);
    EXPECT_EQ(chooser->currentIndex(), kNobodyWeekday - 1);
    EXPECT_EQ(s->ShownKeyDate(), WeekdayKeyDate(kNobodyWeekday));
    EXPECT_EQ(messages.Texts().filter(u"「"_s + shown + u"」のまま"_s).size(), 1);
    ASSERT_EQ(s->model()->rowCount(), 1);
    EXPECT_EQ(wp.Scalar(u"SELECT 氏名ID FROM シフト表 WHERE ID = 34"_s).toInt(), 3);
    s->close();
}

INSTANTIATE_TEST_SUITE_P(Leaves, WeekdayBoxTextTest, ::testing::Values(NobodyLeave::Tab, NobodyLeave::ClickOnAnotherRow),
                         [](const auto& info) { return info.param == NobodyLeave::Tab ? "Tab" : "Click"; });

}  // namespace
}  // namespace divez
