// Every layout of the daily schedule on the sample workplace: the controls
// each layout has, the grid widths, the chart's rows, the hour scroll and its
// shared position, the narrow layouts' hand-off to the weekday template
// editor, Enter as Tab, and the spinner on the scrolled axes.
#include "chart/shift_chart.h"
#include "chart/spinner_scale.h"
#include "shift_screen_support.h"
#include "shifts/daily_shift_schedule.h"
#include "shifts/shift_screens.h"
#include "support/fixture.h"
#include "support/scroll_bar_parts.h"
#include "ui/screen_requests.h"
#include "ui/screen_table.h"
#include "workplace/settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;

// One recorded request to open another form. Both parts are held by value, because the opener
// receives them by reference and the tests read them after the call has returned.
struct OpenedForm {
    QString form;
    ScreenRequest request;
};

class DailyLayoutTest : public ::testing::Test {
protected:
    // Builds a screen and connects it to the fixture. The settings are taken from the session
    // during construction, so a test must fill in the session fields before calling this. The
    // session and opener are then handed over as pointers into the fixture, which outlives a
    // screen held in a test body.
    std::unique_ptr<DailyShiftSchedule> Open(const char* form, const QDate& day,
                                             EditRights rights = EditRights::Full())
    {
        const LayoutProfile* profile = ProfileFor(QString::fromLatin1(form));
        // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in a
        // function that returns a pointer. An unknown form name is therefore reported, but the
        // function goes on.
        EXPECT_NE(profile, nullptr) << form;
        auto s = std::make_unique<DailyShiftSchedule>(wp.db(), ShiftScreenSettings::FromSession(session), rights,
                                                      nullptr, day, profile);
        s->SetSession(&session);
        s->SetOpener(&opener);
        s->ActivateScreen();
        return s;
    }
    // The condition is pasted into the SQL as it stands, so callers write the quotes around dates
    // and text themselves.
    int Count(const QString& where) const
    {
        return wp.Scalar(u"SELECT COUNT(*) FROM シフト表 WHERE "_s + where).toInt();
    }
    static QString Day(const QDate& d) { return d.toString(u"yyyy-MM-dd"_s); }
    static void StoreScroll(const QString& text)
    {
        // A failing ASSERT leaves only this helper; the calling test still runs on.
        SettingsStore store;
        ASSERT_TRUE(store.WriteText(keys::FlatScrollBar.key, text));
    }
    // The fallback text tells a key that was never written apart from any hour value a screen
    // stores.
    static QString StoredScroll() { return SettingsStore().ReadText(keys::FlatScrollBar.key, u"(none)"_s); }

    test::TempWorkplace wp{true};
    test::ScriptedMessages messages;
    SessionState session;
    QList<OpenedForm> opened;
    QString scrollAtHandOff;  // the stored hour scroll when a screen was asked for
    // Stands in for the real opening of forms: it records the request and returns at once. Reading
    // the settings store inside the call is what lets a test prove that the scroll was stored
    // before the other form was asked for, not just at some time.
    FunctionOpener opener{[this](const QString& form, const ScreenRequest& request, QWidget*) {
        opened.append({form, request});
        scrollAtHandOff = StoredScroll();
        return 0;
    }};
    const QDate today = QDate::currentDate();
    // A real calendar Friday, so the screen looks for the templates of weekday 5. Tests rely on
    // this date having no shifts until they add one.
    const QDate emptyFriday{2030, 1, 4};
};

// What each layout shows -----------------------------------------------------------

struct LayoutCase {
    const char* form;
    bool menus;           // mnuPrint, mnuMail, mnuWeek, mnuShift, Command6
    bool staffList;       // lstStaff
    bool sideLists;       // List3, List2
    bool fileLabel;       // Label5
    bool dutyPicker;      // Command5, dbcShift, Command3 "(&U)"
    bool narrowButtons;   // Command7, Command3 "基本シフト(&S)"
    const char* templateCaption;  // Command4
    // The most bars the chart draws. With 15 slots, 18 shifts give 15 bars and 4 shifts give 4.
    int barSlots;
    // The spinner counts half hours along the visible axis: 34 on frmShiftB1z is 17 hours, 7:00 to
    // 24:00 at scroll value 17.
    int spinnerMax;
    // The marker is -1 because 0 is a real minimum on the base-hour layouts. The test looks at
    // scrollMin alone to decide whether a scroll is expected.
    int scrollMin, scrollMax, scrollInitial;  // -1: no hour scroll
    // True where a higher value means an earlier first hour. There the chart starts at 24 minus
    // the value: 17 gives 7:00, 18 gives 6:00 and 24 gives 0:00.
    bool countsBack;
    // Divided by 15 and rounded to get pixels: 1600 gives 107, 860 gives 57 and 820 gives 55.
    int nameWidth, timeWidth, overtimeWidth;  // twips
};
// GoogleTest finds this by the argument's namespace and prints the form name for a failing case;
// without it the struct would be dumped as bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.form; }

// The values follow the field order of LayoutCase. A row added here runs through both DailyLayout
// tests and through the screen table test, so its form must be registered as well as have a
// profile.
const LayoutCase kLayouts[] = {
    {"frmShiftB3x", true, true, true, true, true, false, "曜日別シフトを追加(&N)", 20, 64, -1, -1, -1, false, 1600, 860,
     520},
    {"frmShiftB1x", true, true, false, true, true, false, "曜日別シフトを追加(&N)", 20, 48, 0, 7, 0, false, 1600, 860,
     520},
    {"frmShiftB2x", false, false, false, false, false, true, "曜日別シフトを追加(&A)", 15, 48, 0, 9, 0, false, 1620,
     820, 520},
    {"frmShiftB3z", true, true, true, true, true, false, "曜日別シフトを追加(&N)", 20, 48, -1, -1, -1, false, 1600, 860,
     820},
    {"frmShiftB1z", true, true, false, true, true, false, "曜日別シフトを追加(&N)", 20, 34, 17, 24, 17, true, 1600, 860,
     820},
    {"frmShiftB2z", false, false, false, false, false, true, "曜日別シフトを追加(&A)", 15, 24, 12, 24, 17, true, 1550,
     820, 820},
};

class DailyLayout : public DailyLayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DailyLayout, ControlsGridAndChart)
{
    const LayoutCase& c = GetParam();
    // Set ahead of Open, which copies the session into the screen's settings.
    session.PerDutyMode = true;
    session.DatabasePath = u"/tmp/sample.qrd"_s;
    auto s = Open(c.form, today);
    EXPECT_EQ(s->objectName(), QString::fromLatin1(c.form));
    EXPECT_EQ(s->windowTitle(), u"シフト勤務予定表"_s);

    // findChild returns null for a missing child but also finds hidden ones, so these lines check
    // whether a control was created at all, not whether it can be seen.
    EXPECT_EQ(s->findChild<QAction*>(u"mnuPrint"_s) != nullptr, c.menus);
    EXPECT_EQ(s->findChild<QAction*>(u"mnuWeek"_s) != nullptr, c.menus);
    EXPECT_EQ(s->findChild<QPushButton*>(u"Command6"_s) != nullptr, c.menus);
    EXPECT_EQ(s->findChild<QListWidget*>(u"lstStaff"_s) != nullptr, c.staffList);
    EXPECT_EQ(s->findChild<QListWidget*>(u"List3"_s) != nullptr, c.sideLists);
    EXPECT_EQ(s->findChild<QLabel*>(u"Label5"_s) != nullptr, c.fileLabel);
    EXPECT_EQ(s->findChild<QComboBox*>(u"dbcShift"_s) != nullptr, c.dutyPicker);
    EXPECT_EQ(s->findChild<QPushButton*>(u"Command5"_s) != nullptr, c.dutyPicker);
    EXPECT_EQ(s->findChild<QPushButton*>(u"Command7"_s) != nullptr, c.narrowButtons);
    auto* command3 = s->findChild<QPushButton*>(u"Command3"_s);
    // Command3 exists on both kinds of layout with a different caption, so its presence is
    // required here and the caption tells the kinds apart.
    ASSERT_NE(command3, nullptr);
    EXPECT_EQ(command3->text(), c.narrowButtons ? u"基本シフト(&S)"_s : u"(&U)"_s);
    if (c.narrowButtons) {
        EXPECT_EQ(s->findChild<QPushButton*>(u"Command7"_s)->text(), u"曜日別シフト(&S)"_s);
        EXPECT_EQ(s->findChild<QPushButton*>(u"Command7"_s)->toolTip(), u"曜日別基本シフトの登録"_s);
        EXPECT_EQ(command3->toolTip(), u"基本シフトの登録"_s);
    }
    EXPECT_EQ(s->findChild<QPushButton*>(u"Command4"_s)->text(), QString::fromUtf8(c.templateCaption));
    EXPECT_NE(s->findChild<QLabel*>(u"lblTantou"_s), nullptr);
    EXPECT_NE(s->findChild<QPushButton*>(u"cmdClose"_s), nullptr);

    ASSERT_NE(s->timeSpinner(), nullptr);
    EXPECT_EQ(s->timeSpinner()->maximum(), c.spinnerMax);
    if (c.scrollMin < 0) {
        EXPECT_EQ(s->axisScroll(), nullptr);
    } else {
        ASSERT_NE(s->axisScroll(), nullptr);
        EXPECT_EQ(s->axisScroll()->objectName(), u"FlatScrollBar2"_s);
        EXPECT_EQ(s->axisScroll()->minimum(), c.scrollMin);
        EXPECT_EQ(s->axisScroll()->maximum(), c.scrollMax);
        EXPECT_EQ(s->ScrollValue(), c.scrollInitial);
        // A counting-back scroll stands mirrored: its highest value at the left.
        EXPECT_EQ(s->axisScroll()->layoutDirection() == Qt::RightToLeft, c.countsBack);
    }

    const QTableView* grid = s->grid();
    const auto widthOf = [&](ShiftField f) { return grid->columnWidth(s->model()->ColumnOf(f)); };
    // Name and time columns must match the layout exactly, while the overtime column below has
    // only a lower bound, since its heading may widen it.
    EXPECT_EQ(widthOf(ShiftField::Name), qRound(c.nameWidth / 15.0));
    EXPECT_EQ(widthOf(ShiftField::Start), qRound(c.timeWidth / 15.0));
    EXPECT_EQ(widthOf(ShiftField::End), qRound(c.timeWidth / 15.0));
    // A heading wider than the layout's column (the Japanese fonts here are
    // wider than the original's) widens its column to show whole.
    EXPECT_GE(widthOf(ShiftField::Overtime), qRound(c.overtimeWidth / 15.0));
    EXPECT_GE(widthOf(ShiftField::Overtime),
              grid->horizontalHeader()->fontMetrics().horizontalAdvance(u"残業時間"_s));
    // The key stays in the model, so that rows can be traced to the database, but is not shown.
    EXPECT_TRUE(grid->isColumnHidden(s->model()->ColumnOf(ShiftField::Id)));

    ASSERT_NE(s->chart(), nullptr);
    const int rows = s->model()->rowCount();
    ASSERT_GT(rows, 0) << "the sample has shifts today";
    // The number of sample rows is not fixed by this test, so the expected count is the smaller of
    // rows and slots.
    EXPECT_EQ(s->chart()->bars().size(), std::min(rows, c.barSlots));

    // The screen is shown with a start cell selected before the picture is taken, so the picture
    // has the selection in it. Saving it is optional and needs the environment variable; the test
    // itself only asks that a picture exists.
    s->show();
    s->SetCurrentCell(0, ShiftField::Start);
    const QImage shot = s->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (qEnvironmentVariableIsSet("DIVEZ_SAVE_SCREEN_PNG"))
        shot.save(QDir::temp().filePath(QString::fromLatin1(c.form) + u"_sample.png"_s));
}

// On a day without rows the template button stands right under the add
// button, on every layout and whatever the duty caption beside it says, as
// it does at the window's first size and at the size of a 1366 px screen.
TEST_P(DailyLayout, TheTemplateButtonStandsUnderTheAddButton)
{
    const LayoutCase& c = GetParam();
    // A short and a very long duty name: the long one would push its neighbours about if the
    // caption's width took part in the layout.
    for (const QString& duty : {u"キッチン"_s, u"キッチン・仕込み・洗い場・ホール応援の担当"_s}) {
        SCOPED_TRACE(duty.toStdString());
        session.PerDutyMode = true;
        session.Duty = DutyScope{2, duty};
        auto s = Open(c.form, emptyFriday);
        s->show();
        // Lets pending layout work finish, because the positions are compared just below.
        QCoreApplication::processEvents();
        // The list is built once before the loop, so its first entry is the size at first showing,
        // even after the later resize.
        for (const QSize size : {s->size(), QSize(1366, 740)}) {
            s->resize(size);
            QCoreApplication::processEvents();
            auto* add = s->findChild<QPushButton*>(u"Command8"_s);
            auto* templates = s->findChild<QPushButton*>(u"Command4"_s);
            auto* dutyCaption = s->findChild<QLabel*>(u"lblTantou"_s);
            ASSERT_TRUE(templates->isVisible());
            ASSERT_TRUE(dutyCaption->isVisible());
            // A widget's own position is relative to its parent, and these controls need not share
            // one. Mapping all three to the screen makes the rectangles comparable.
            const QRect addAt(add->mapTo(s.get(), QPoint()), add->size());
            const QRect templatesAt(templates->mapTo(s.get(), QPoint()), templates->size());
            const QRect dutyAt(dutyCaption->mapTo(s.get(), QPoint()), dutyCaption->size());
            EXPECT_EQ(templatesAt.left(), addAt.left());
            // QRect's bottom is the last row of pixels inside the rectangle, so a strictly greater
            // top means the two buttons do not overlap.
            EXPECT_GT(templatesAt.top(), addAt.bottom());
            EXPECT_FALSE(dutyAt.intersects(templatesAt));
            // A duty name too long for its room is cut, and read whole in the tooltip.
            EXPECT_EQ(dutyCaption->text(), u"≪　"_s + duty + u"　≫"_s);
        }
        s->hide();
    }
}

// The form name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Forms, DailyLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.form); });

// Each form name opens its own layout through the screen table.
TEST_F(DailyLayoutTest, EveryDailyFormOpensItsOwnLayout)
{
    ScreenTable table;
    RegisterShiftScreens(table);
    for (const LayoutCase& c : kLayouts) {
        const QString form = QString::fromLatin1(c.form);
        SCOPED_TRACE(c.form);
        const ScreenFactory* factory = table.Find(form);
        ASSERT_NE(factory, nullptr);
        // Filled in by hand with what a screen needs from its caller. The profile comes from the
        // same form name as the factory, and the checks below make sure the two end up in one
        // screen.
        ScreenContext context;
        context.form = form;
        context.db = wp.db();
        context.session = &session;
        context.rights = EditRights::Full();
        context.opener = &opener;
        context.profile = ProfileFor(form);
        std::unique_ptr<QDialog> screen((*factory)(context, DayScheduleRequest{today}));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->objectName(), form);
        // Null if the factory built some other dialog class, which the object name alone would not
        // reveal.
        auto* daily = qobject_cast<DailyShiftSchedule*>(screen.get());
        ASSERT_NE(daily, nullptr);
        EXPECT_EQ(daily->profile().formName, form);
        EXPECT_EQ(daily->ShownDate(), today);
    }
}

// The shared hour scroll -------------------------------------------------------------

struct ScrollRestoreCase {
    // Used as the test name, hence underscores in place of spaces.
    const char* label;
    const char* form;
    // Kept as text because the store holds text, which also allows a case that is no number.
    const char* stored;  // text in the settings store
    int value;           // the scroll value after opening
};
void PrintTo(const ScrollRestoreCase& c, std::ostream* os) { *os << c.label; }

// The layouts share one stored value though their ranges differ, so each case asks whether a value
// fits the layout being opened. A value outside the range is dropped for the layout's initial
// value, not moved to the nearest end: 10 on frmShiftB1x, which takes 0 to 7, opens at 0 and not
// at 7.
const ScrollRestoreCase kScrollRestores[] = {
    {"B1z_takes_20", "frmShiftB1z", "20", 20},
    {"B1z_leaves_5_of_a_base_hour_screen", "frmShiftB1z", "5", 17},
    {"B1z_leaves_12_of_the_narrow_day_screen", "frmShiftB1z", "12", 17},
    {"B1z_leaves_text", "frmShiftB1z", "abc", 17},
    {"B2z_takes_20", "frmShiftB2z", "20", 20},
    {"B2z_takes_12", "frmShiftB2z", "12", 12},
    {"B2z_leaves_5", "frmShiftB2z", "5", 17},
    {"B1x_takes_7", "frmShiftB1x", "7", 7},
    {"B1x_leaves_10", "frmShiftB1x", "10", 0},
    {"B2x_takes_7", "frmShiftB2x", "7", 7},
    {"B2x_takes_9", "frmShiftB2x", "9", 9},
    {"B2x_leaves_17", "frmShiftB2x", "17", 0},
};

class DailyScrollRestore : public DailyLayoutTest, public ::testing::WithParamInterface<ScrollRestoreCase> {};

TEST_P(DailyScrollRestore, TakesOnlyItsOwnRange)
{
    const ScrollRestoreCase& c = GetParam();
    // Must come before Open, since the stored value is taken up while the screen opens.
    StoreScroll(QString::fromLatin1(c.stored));
    auto s = Open(c.form, today);
    EXPECT_EQ(s->ScrollValue(), c.value);
    // The chart and the spinner follow the scroll.
    EXPECT_EQ(s->chart()->renderer().scrollValue(), c.value);
}

INSTANTIATE_TEST_SUITE_P(Stored, DailyScrollRestore, ::testing::ValuesIn(kScrollRestores),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DailyLayoutTest, ClosingStoresTheScrollAndTheWideLayoutsStoreNothing)
{
    {
        auto s = Open("frmShiftB1z", today);
        s->axisScroll()->setValue(20);
        s->reject();
        // Read while the screen object still exists, so it is reject() that stores the value and
        // not the destructor.
        EXPECT_EQ(StoredScroll(), u"20"_s);
    }
    {
        auto wide = Open("frmShiftB3z", today);
        wide->reject();
        // A wide layout has no scroll of its own; closing it must leave the value of the scrolling
        // layouts as it was.
        EXPECT_EQ(StoredScroll(), u"20"_s);
    }
    // The next scrolling screen of the same range opens there.
    auto again = Open("frmShiftB2z", today);
    EXPECT_EQ(again->ScrollValue(), 20);
}

TEST_F(DailyLayoutTest, ScrollingMovesTheBarsAndTheSpinner)
{
    auto s = Open("frmShiftB1z", today);
    ASSERT_GT(s->model()->rowCount(), 0);
    const int row = 0;
    // Gives the spinner a time to stand for; its value is compared after the scroll has moved.
    s->SetCurrentCell(row, ShiftField::Start);
    const AxisFrame before = s->chart()->renderer().frame();
    s->axisScroll()->setValue(18);  // one hour back: the chart starts at 6:00
    const AxisFrame after = s->chart()->renderer().frame();
    EXPECT_EQ(before.firstHour, 7);
    EXPECT_EQ(after.firstHour, 6);
    const QString start = s->model()->Row(row).start;
    const auto x0 = TimeTextToX(before, start);
    const auto x1 = TimeTextToX(after, start);
    // Both conversions can come back empty, so they are checked before being dereferenced.
    ASSERT_TRUE(x0 && x1);
    // The axis now starts one hour earlier, so the same start time lies one hour's width further
    // right, and that width is 536 in chart units.
    EXPECT_DOUBLE_EQ(*x1 - *x0, 536);
    // The spinner stands for the same time on the moved axis: two steps on.
    const SpinnerScale scale = SpinnerScaleOf(s->profile(), 0, 18);
    // A start of 09:00 would be value 4 on an axis from 7:00 and value 6 on one from 6:00. The
    // spinner's value is wrapped in an optional so that a time without a spinner value fails the
    // comparison.
    EXPECT_EQ(std::optional<int>(s->timeSpinner()->value()), SpinnerValueOf(scale, start));
}

TEST_F(DailyLayoutTest, WeekdayTableHandOffStoresTheScrollFirst)
{
    auto s = Open("frmShiftB1x", emptyFriday);
    s->axisScroll()->setValue(4);
    s->OpenWeekdayShiftTable();
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().form, u"frmCalendarD2"_s);
    // The value seen at the moment of the request; reading the store after the call could not show
    // which came first.
    EXPECT_EQ(scrollAtHandOff, u"4"_s);
}

// The narrow layouts' weekday template editor ------------------------------------------

struct EditorCase {
    const char* form;
    const char* editor;
};
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.form; }

// Each narrow layout opens the editor of its own kind, x to x and z to z.
const EditorCase kEditors[] = {
    {"frmShiftB2x", "frmShiftD2x"},
    {"frmShiftB2z", "frmShiftD2z"},
};

class NarrowHandOff : public DailyLayoutTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(NarrowHandOff, NoTemplatesOffersTheEditorAndCopiesNothing)
{
    const EditorCase& c = GetParam();
    // Friday's template is kept under the fifth of the month, matching weekday number 5; the date
    // itself was no Friday.
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '2000-01-05'"_s);  // Friday's template
    auto s = Open(c.form, emptyFriday);
    // Moves the scroll off its initial value, to 9 or 24, so the value stored at the hand-off
    // cannot be mistaken for the one the screen opened with.
    s->axisScroll()->setValue(s->axisScroll()->maximum());
    // The screen is never shown in this test, so isVisible() would be false for every child;
    // isHidden() tells whether the button itself was hidden.
    EXPECT_FALSE(s->findChild<QPushButton*>(u"Command4"_s)->isHidden());
    s->CopyWeekdayShifts();
    ASSERT_EQ(messages.Texts(), QStringList{u" 曜日別シフトを作成しまか？"_s});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].form, QString::fromLatin1(c.editor));
    // Gives null when the request holds another type, so this also checks the kind of request.
    const auto* request = opened[0].request.As<WeekdayTemplateRequest>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->weekday, 5);  // Friday
    EXPECT_EQ(scrollAtHandOff, QString::number(s->axisScroll()->maximum()));
    EXPECT_EQ(Count(u"日付 = '"_s + Day(emptyFriday) + u"'"_s), 0);
    EXPECT_FALSE(s->findChild<QPushButton*>(u"Command4"_s)->isHidden());
}

TEST_P(NarrowHandOff, DecliningChangesNothing)
{
    const EditorCase& c = GetParam();
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '2000-01-05'"_s);
    auto s = Open(c.form, emptyFriday);
    // The reply has to be in place before the copy, which asks its question during the call.
    messages.answers = {QMessageBox::No};
    s->CopyWeekdayShifts();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Count(u"日付 = '"_s + Day(emptyFriday) + u"'"_s), 0);
}

TEST_P(NarrowHandOff, TheEditorButtonOpensTheEditorEvenWithTemplates)
{
    const EditorCase& c = GetParam();
    auto s = Open(c.form, emptyFriday);
    auto* button = s->findChild<QPushButton*>(u"Command7"_s);
    ASSERT_NE(button, nullptr);
    // click() does nothing on a disabled button, so a disabled one is reported here and not as a
    // missing request further down.
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].form, QString::fromLatin1(c.editor));
    EXPECT_EQ(opened[0].request.As<WeekdayTemplateRequest>()->weekday, 5);
    // Unlike the copy button, this one goes straight to the editor without a question.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(NarrowHandOff, WithoutRightsTheButtonsFollowTheAddButton)
{
    const EditorCase& c = GetParam();
    auto s = Open(c.form, emptyFriday, EditRights::ReadOnly());
    EXPECT_FALSE(s->findChild<QPushButton*>(u"Command8"_s)->isEnabled());
    EXPECT_FALSE(s->findChild<QPushButton*>(u"Command7"_s)->isEnabled());
    EXPECT_FALSE(s->findChild<QPushButton*>(u"Command3"_s)->isEnabled());
    // Called directly, past the disabled button, to show that the method itself refuses without
    // edit rights.
    s->OpenWeekdayShiftEditor();
    EXPECT_TRUE(opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Forms, NarrowHandOff, ::testing::ValuesIn(kEditors),
                         [](const auto& info) { return std::string(info.param.form); });

TEST_F(DailyLayoutTest, WideLayoutsKeepTheWeekdayTableQuestion)
{
    // The same missing template as in the narrow tests, but here the question has another wording
    // and leads to the weekday table.
    wp.Run(u"DELETE FROM シフト表 WHERE 日付 = '2000-01-05'"_s);
    auto s = Open("frmShiftB1z", emptyFriday);
    s->CopyWeekdayShifts();
    ASSERT_EQ(messages.Texts(), QStringList{u" 曜日別シフトが登録されていません。曜日別シフトを登録しますか？"_s});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].form, u"frmCalendarD2"_s);
}

// Keys, the spinner, the session ------------------------------------------------------

TEST_F(DailyLayoutTest, EnterMovesOnLikeTabOnTheNarrowDayAxisLayout)
{
    auto s = Open("frmShiftB2z", today);
    s->show();
    // Keyboard focus belongs to the active window, so without this the focus checks below would
    // have nothing to go by.
    QApplication::setActiveWindow(s.get());
    auto* next = s->findChild<QPushButton*>(u"Command2"_s);
    next->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), next);
    // Command2 steps to the next day, so an unchanged date shows that the Enter did not press it.
    const QDate shown = s->ShownDate();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(next, &enter);
    EXPECT_NE(QApplication::focusWidget(), next);
    EXPECT_EQ(s->ShownDate(), shown);  // the button never saw the Enter
    EXPECT_TRUE(s->isVisible());       // nor did the dialog close
}

TEST_F(DailyLayoutTest, EnterOnTheDateStillGoesToAddingWhereEnterActsAsTab)
{
    auto s = Open("frmShiftB2z", today);
    s->show();
    QApplication::setActiveWindow(s.get());
    auto* date = s->findChild<QDateEdit*>(u"DTPicker1"_s);
    ASSERT_NE(date, nullptr);
    date->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent to whichever widget holds the focus, as a real key press would be. The date is an
    // exception to Enter acting as Tab: the focus goes to the add button, not to the next control.
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    EXPECT_EQ(QApplication::focusWidget(), s->findChild<QPushButton*>(u"Command8"_s));
}

TEST_F(DailyLayoutTest, EnterInTheNamePickerGoesBackToTheGridWhereEnterActsAsTab)
{
    // Taken from the workplace's active staff, so the picker has a real person to match the text
    // with.
    const QString name = test::FirstActiveEmployee(wp, QStringLiteral("氏名")).toString();
    ASSERT_FALSE(name.isEmpty());
    auto s = Open("frmShiftB2z", emptyFriday);
    s->show();
    QApplication::setActiveWindow(s.get());
    auto* add = s->findChild<QPushButton*>(u"Command8"_s);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    ASSERT_EQ(s->model()->rowCount(), 1);
    auto* namePicker = s->findChild<QComboBox*>(u"dbcName"_s);
    ASSERT_TRUE(namePicker->hasFocus());
    QInputMethodEvent commit;  // the name as an input method commits it
    commit.setCommitString(name);
    QApplication::sendEvent(namePicker, &commit);
    QTest::keyClick(namePicker, Qt::Key_Return);
    // The picker put the focus on the grid; the Enter it passed on to its
    // parents is no Tab that moves it further.
    EXPECT_TRUE(s->grid()->hasFocus());
    EXPECT_EQ(s->model()->Row(0).name.value_or(QString()), name);
}

TEST_F(DailyLayoutTest, TheStartSpinnerNeverGivesTheEndOfTheDay)
{
    wp.Run(u"UPDATE シフト表 SET 休憩時間 = 0"_s);  // so half an hour's shift is no refused break
    auto s = Open("frmShiftB1z", today);
    ASSERT_GT(s->model()->rowCount(), 0);
    s->SetCurrentCell(0, ShiftField::Start);
    s->timeSpinner()->setValue(s->timeSpinner()->maximum());  // 24:00 at v 17
    // The full 34 steps from 7:00 reach 24:00, which a shift may end at but not start at, so the
    // start is held one step lower.
    EXPECT_EQ(s->model()->Row(0).start, u"23:30"_s);
    s->SetCurrentCell(0, ShiftField::End);
    // Setting the value a spinner already has sends no change signal. Going to 0 first makes sure
    // the move to the maximum is a real change that gets written.
    s->timeSpinner()->setValue(0);
    s->timeSpinner()->setValue(s->timeSpinner()->maximum());
    EXPECT_EQ(s->model()->Row(0).end, u"24:00"_s);
}

TEST_F(DailyLayoutTest, AnEmptyTimeCellLeavesTheSpinnerWorking)
{
    auto s = Open("frmShiftB2z", emptyFriday);
    s->AddDayShift();
    ASSERT_EQ(s->model()->rowCount(), 1);
    const qint64 id = s->model()->Row(0).id;
    // Written straight to the database, behind the model's back, which is why Reload has to follow
    // before the cell is looked at.
    wp.Run(u"UPDATE シフト表 SET 出勤時刻 = '', 氏名ID = 1, 氏名 = 'x' WHERE ID = "_s + QString::number(id));
    s->Reload();
    s->SetCurrentCell(0, ShiftField::Start);  // an empty cell: the spinner stays where it was
    s->timeSpinner()->setValue(3);            // and still writes: 07:00 + 2 h
    // Two different values in a row guarantee at least one change, wherever the spinner stood
    // before. Value 4 is four half hours from 7:00, the first hour at scroll value 17.
    s->timeSpinner()->setValue(4);
    EXPECT_EQ(s->model()->Row(0).start, u"09:00"_s);
}

TEST_F(DailyLayoutTest, OpeningClearsAChoiceLeftByAnEarlierChooser)
{
    // The screen holds a pointer to this session, so its reset on opening can be read back from
    // the fixture's own copy.
    session.NoDutyChosen = false;
    auto s = Open("frmShiftB2x", today);
    EXPECT_TRUE(session.NoDutyChosen);
    EXPECT_FALSE(s->AddWaiting());
}

TEST_F(DailyLayoutTest, NameSearchesNeverPickTheUndecidedKey)
{
    // Works whether or not the workplace already has an employee with key 0: an existing row is
    // renamed and made active.
    wp.Run(u"INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (0, '未定者ゼロ', 0) "
           "ON CONFLICT (氏名ID) DO UPDATE SET 氏名 = excluded.氏名, 退職 = excluded.退職"_s);
    auto s = Open("frmShiftB2x", emptyFriday);
    s->AddDayShift();
    ASSERT_EQ(s->model()->rowCount(), 1);
    s->AssignEmployeeByName(u"未定者ゼロ"_s);
    EXPECT_EQ(s->model()->Row(0).employeeId, 0);
    // An undecided row already has key 0, so the key check above would pass even if the person had
    // been assigned. The name staying empty is what shows that nothing was picked.
    EXPECT_FALSE(s->model()->Row(0).name.has_value() && !s->model()->Row(0).name->isEmpty());
    // Nor does the lookup itself, whatever list it is given.
    const QList<StaffName> staff{{0, u"未定者ゼロ"_s}, {7, u"七海"_s}};
    EXPECT_FALSE(MatchStaff(staff, u"未定者ゼロ"_s).has_value());
    EXPECT_TRUE(StaffContaining(staff, u"ゼロ"_s).isEmpty());
    // The counterpart with an ordinary key: part of a name is enough to find 七海, so the empty
    // results above come from the key and not from a lookup that finds nothing.
    EXPECT_EQ(MatchStaff(staff, u"七"_s)->employeeId, 7);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// On the fixed 0-24 axis the thumb's left end stands for 0:00 (the highest
// value); on a base-hour axis for the base hour (value 0).
QRect ThumbAt(QScrollBar* bar, int value)
{
    // The slider's rectangle follows the bar's current value, so the bar is really moved and stays
    // at this value afterwards.
    bar->setValue(value);
    return test::ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
}

TEST_F(DailyLayoutTest, TheThumbStandsWhereTheAxisStarts)
{
    for (const char* form : {"frmShiftB1z", "frmShiftB2z", "frmShiftB1x", "frmShiftB2x"}) {
        SCOPED_TRACE(form);
        auto s = Open(form, today);
        // The bar needs its final size before thumb positions mean anything.
        s->show();
        QScrollBar* bar = s->axisScroll();
        const bool dayAxis = s->profile().axis.kind == AxisKind::FixedDay;
        const QRect low = ThumbAt(bar, bar->minimum());
        const QRect high = ThumbAt(bar, bar->maximum());
        // On frmShiftB1z the maximum of 24 stands for 0:00 and must lie left of the minimum, 17,
        // which stands for 7:00. On frmShiftB1x values run the usual way, with 0 at the left and 7
        // at the right.
        if (dayAxis)
            EXPECT_LT(high.left(), low.left());
        else
            EXPECT_LT(low.left(), high.left());
    }
}

}  // namespace
}  // namespace divez
