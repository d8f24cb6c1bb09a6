/*
 * Checks the reservation book from its cell texts up to its screens. The first tests pass rows
 * straight to the functions that build month and week texts. The later ones put rows into 予約表 of a
 * temporary workplace, open the entry dialog or the calendar on it, drive widgets found by object
 * name, and read the table or the screen back. Message boxes are answered by a recorder that the
 * screen fixture owns. Tests that depend on the keyboard focus show and activate the window before
 * they send keys.
 */
#include "calendars/calendar_cells.h"
#include "calendars/reservation_calendar.h"
#include "calendars/reservation_cells.h"
#include "calendars/reservation_entry_dialog.h"
#include "data/reservation_store.h"
#include "support/fixture.h"
#include "support/key_typing.h"
#include "staff/workplace_sql.h"
#include "ui/messages.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace divez {
namespace {

using namespace Qt::Literals::StringLiterals;
using C = ReservationColumn;

// Builds a row from the few fields that the texts use. For start, end, name and party, nullopt
// means that the field is missing, while an empty string means that it is there but blank; the
// builders write different text for the two, so tests must pass the one they mean.
ReservationRow Row(const QDate& day, std::optional<QString> start, std::optional<QString> name,
                   std::optional<QString> party, std::optional<QString> end = {}, QString seat = {},
                   QString content = {})
{
    ReservationRow r;
    r.date = day;
    r.At(C::Start) = std::move(start);
    r.At(C::End) = std::move(end);
    r.At(C::Name) = std::move(name);
    r.At(C::PartyMax) = std::move(party);
    r.At(C::Seat) = seat;
    r.At(C::Content) = content;
    return r;
}

// ---- Cell texts ------------------------------------------------------------

struct MonthLineCase {
    const char* label;
    std::optional<QString> start, name, party;
    const char16_t* line;
};
// Lets GoogleTest show the label of a failing case instead of the bytes of its fields.
void PrintTo(const MonthLineCase& c, std::ostream* os) { *os << c.label; }
class ReservationMonthLineTest : public ::testing::TestWithParam<MonthLineCase> {};

TEST_P(ReservationMonthLineTest, Text)
{
    const auto& c = GetParam();
    // The 4 is the number of name characters that fit, so 長谷川花子 with its five is cut to 長谷川花. The
    // date plays no part in the expected text.
    EXPECT_EQ(ReservationMonthLine(Row(QDate(2024, 5, 1), c.start, c.name, c.party), 4), QString::fromUtf16(c.line));
}

// A missing party drops the counter as well and gives 田中様, while an empty one leaves it and gives
// 田中名様. The start loses its leading e, and an empty start counts as none. The party is cut at
// eight characters, 123456789 to 12345678, and a row without a name gives no line at all, not even
// a line break.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReservationMonthLineTest,
    ::testing::Values(
        MonthLineCase{"TimedCutNameParty", u"18:00"_s, u"長谷川花子"_s, u"4"_s, u" 18:00  長谷川花4名様\r\n"},
        MonthLineCase{"MarkerDropped", u"e01:30"_s, u"田中"_s, u"2"_s, u" 01:30  田中2名様\r\n"},
        MonthLineCase{"EmptyStartIsNoTime", u""_s, u"田中"_s, u"2"_s, u" 田中2名様\r\n"},
        MonthLineCase{"NoStart", std::nullopt, u"田中"_s, u"2"_s, u" 田中2名様\r\n"},
        MonthLineCase{"MissingParty", u"12:00"_s, u"田中"_s, std::nullopt, u" 12:00  田中様\r\n"},
        MonthLineCase{"EmptyParty", u"12:00"_s, u"田中"_s, u""_s, u" 12:00  田中名様\r\n"},
        MonthLineCase{"PartyCutToEight", std::nullopt, u"A"_s, u"123456789"_s, u" A12345678名様\r\n"},
        MonthLineCase{"NoNameNoLine", u"12:00"_s, std::nullopt, u"2"_s, u""}));

TEST(ReservationWeekLine, FourForms)
{
    // The four forms come from start or no start, crossed with party or no party. The spacing
    // differs between them, with full-width and half-width blanks mixed, so the expected strings
    // must be kept character for character. The last line repeats the form without a start, this
    // time for a start that is empty and not missing.
    const QDate d(2024, 5, 1);
    // Here the leading e of the start is dropped and the party 12 is written in full-width digits,
    // １２. Without an end time, as in the next case, the dash stays with nothing after it.
    EXPECT_EQ(ReservationWeekLine(Row(d, u"e01:30"_s, u"田中"_s, u"12"_s, u"03:00"_s, u"A席"_s, u"宴会"_s)),
              u"　01:30 - 03:00　　田中 １２名様  A席  宴会\r\n"_s);
    EXPECT_EQ(ReservationWeekLine(Row(d, u"18:00"_s, u"田中"_s, std::nullopt, std::nullopt, u"A席"_s)),
              u"　18:00 - 　　田中様 A席  \r\n"_s);
    EXPECT_EQ(ReservationWeekLine(Row(d, std::nullopt, u"田中"_s, u"3"_s, {}, u"A席"_s, u"昼"_s)),
              u"　　田中 ３名様　A席  昼\r\n"_s);
    EXPECT_EQ(ReservationWeekLine(Row(d, std::nullopt, u"田中"_s, std::nullopt)), u"　　田中様   \r\n"_s);
    EXPECT_EQ(ReservationWeekLine(Row(d, u""_s, u"田中"_s, u"3"_s)), u"　　田中 ３名様　  \r\n"_s);
}

TEST(ReservationMonthCells, MarkedRowsMoveToTheNextDayWhenAsked)
{
    const MonthFrame frame = MonthFrameFor(QDate(2024, 5, 1), false);  // Wednesday: column 3
    // Four rows around the edges of May: a marked and an unmarked one on the day before it, one
    // inside, and a marked one on its last day. Their order matters, because the second half of
    // the test drops the first two by position.
    const QList<ReservationRow> rows{Row(QDate(2024, 4, 30), u"e01:30"_s, u"前夜"_s, u"2"_s),
                                     Row(QDate(2024, 4, 30), u"23:00"_s, u"前日"_s, u"2"_s),
                                     Row(QDate(2024, 5, 1), u"12:00"_s, u"昼"_s, u"3"_s),
                                     Row(QDate(2024, 5, 31), u"e02:00"_s, u"翌月"_s, u"2"_s)};
    // With moving switched on, the e01:30 row of 30 April shows under 1 May, ahead of the 12:00
    // one. The 23:00 row has no marker and stays in April, outside the frame. The e02:00 row of 31
    // May goes to 1 June and leaves the 31st with its heading only. The fullest cell is the 1st: a
    // heading and two rows make three lines.
    const auto on = BuildReservationMonthCells(frame, rows, true, 4);
    const int first = DayPosition(frame, 1);
    EXPECT_EQ(on.text[first], u"  1  \r\n 01:30  前夜2名様\r\n 12:00  昼3名様\r\n"_s);
    EXPECT_EQ(on.text[DayPosition(frame, 31)], u"  31  \r\n"_s);
    EXPECT_EQ(on.largestLines, 3);

    // With moving switched off, the marked row stays on 31 May and merely loses its e. mid(2)
    // leaves out the two April rows.
    const auto off = BuildReservationMonthCells(frame, rows.mid(2), false, 4);
    EXPECT_EQ(off.text[DayPosition(frame, 31)], u"  31  \r\n 02:00  翌月2名様\r\n"_s);
    // The 1st sits in column 3, so position 1 comes before the month begins and holds no text.
    EXPECT_TRUE(off.text[1].isEmpty());
}

TEST(ReservationMonthCells, BusyDayKeepsEveryReservation)
{
    const MonthFrame frame = MonthFrameFor(QDate(2024, 5, 1), false);
    QList<ReservationRow> rows;
    for (int i = 0; i < 80; ++i)
        rows << Row(QDate(2024, 5, 10), u"12:00"_s, u"客%1"_s.arg(i), u"2"_s);
    const auto cells = BuildReservationMonthCells(frame, rows, false, 4);
    // One line break for the heading and one for each of the 80 reservations make 81. A limit on
    // lines per cell would show up here and in largestLines.
    EXPECT_EQ(cells.text[DayPosition(frame, 10)].count(u"\r\n"_s), 81);
    EXPECT_EQ(cells.largestLines, 81);
}

TEST(ReservationWeekCells, HeadingsStepsAndRows)
{
    const QDate start(2024, 1, 14);  // Sunday
    const auto cells = BuildReservationWeekCells(start, {Row(QDate(2024, 1, 16), u"18:00"_s, u"田中"_s, u"4"_s)}, false);
    // The week's texts are numbered from its first day, Sunday the 14th, so Tuesday the 16th has
    // index 2. The heading is followed by a blank line and then by the rows.
    EXPECT_EQ(cells.text[2], u"  ０１　／　１６　　（火）　  \r\n\r\n　18:00 - 　　田中 ４名様    \r\n"_s);
    // Seven days fill indexes 0 to 6, index 7 stays empty, and 8 and 9 are the cells that step a
    // week back and forward. In the calendar's grid of two columns these last two form row 4.
    EXPECT_TRUE(cells.text[7].isEmpty());
    EXPECT_TRUE(cells.text[8].startsWith(u"  前週へ"_s));
    EXPECT_TRUE(cells.text[9].startsWith(u"  翌週へ"_s));
    // Heights in twips by number of lines. Seven lines take 1800, the height that the calendar
    // test below finds for a quiet week. From 8 to 20 lines the height grows from 2160 to 4320,
    // which is 180 twips for each line added.
    EXPECT_EQ(ReservationWeekRowHeightTwips(7), 1800);
    EXPECT_EQ(ReservationWeekRowHeightTwips(8), 2160);
    EXPECT_EQ(ReservationWeekRowHeightTwips(20), 4320);
}

// ---- Screens ---------------------------------------------------------------

class Answers {
public:
    // Takes over the program's message handler for as long as this object lives. The handler keeps
    // a pointer to the object, so the object must stay where it is until its destructor has put
    // the earlier handler back.
    Answers()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            asked << r.text;
            return answer;
        });
    }
    ~Answers() { SetMessageHandler(previous_); }
    // The texts of the messages in the order they came. Tests look at the last one, or compare the
    // whole list where an extra message would be an error.
    QStringList asked;
    // Read at the moment a message comes, so a test can change it between two calls and answer No
    // first and Yes later.
    QMessageBox::StandardButton answer = QMessageBox::Yes;

private:
    MessageHandler previous_;
};

// Shared base of the screen tests. The dialogs are locals of the test bodies and so are gone
// before these members. Of the members, the recorder declared last goes first, while the workplace
// is still there.
class ReservationScreenTest : public ::testing::Test {
protected:
    ReservationScreenTest() = default;
    // For derived fixtures that need a certain kind of workplace, such as one kept in a file.
    explicit ReservationScreenTest(test::WorkplaceKind kind) : workplace(false, {}, kind) {}
    test::TempWorkplace workplace;
    SessionState session;
    Answers answers;

    // Adds a reservation and returns its ID, read back as the largest in the table. The party is
    // fixed at 2, which is why the calendar tests look for 2名様 in the cells.
    qint64 Insert(const QString& day, const QString& start, const QString& name)
    {
        workplace.Run(u"INSERT INTO 予約表 (日付, 開始時刻, ご予約名, 最大人数) VALUES ('%1', '%2', '%3', '2')"_s
                          .arg(day, start, name));
        return workplace.Scalar(u"SELECT MAX(ID) FROM 予約表"_s).toLongLong();
    }
    // Counts the whole table whatever period a dialog shows, so it also notices rows deleted
    // outside that period.
    int Count() const { return workplace.Scalar(u"SELECT COUNT(*) FROM 予約表"_s).toInt(); }
    QLineEdit* Field(ReservationEntryDialog& d, const char* name)
    {
        // Looks a box up by its object name in the dialog, for example Text2 for the name or
        // Text15 for the start time. The name must match exactly, as findChild gives null for an
        // unknown one.
        return d.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
};

TEST_F(ReservationScreenTest, AddThenCancelDeletesOnlyTheNewRow)
{
    Insert(u"2024-05-01"_s, u"12:00"_s, u"小林"_s);
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.AddReservation();
    EXPECT_TRUE(dialog.InDetail());
    // The new row is in the table as soon as the panel opens, before anything is confirmed.
    // Cancelling therefore has to delete a row, and the last check makes sure that it was the new
    // one and not 小林's.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(dialog.ShownIds().size(), 2);
    dialog.CancelAdd();
    EXPECT_FALSE(dialog.InDetail());
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(workplace.Scalar(u"SELECT ご予約名 FROM 予約表"_s).toString(), u"小林"_s);
}

TEST_F(ReservationScreenTest, FailedAddStopsWithAMessageAndCancelLeavesEveryRow)
{
    Insert(u"2024-05-01"_s, u"12:00"_s, u"小林"_s);
    // The refusal is put in place after the first Insert, which it would otherwise stop too. From
    // here on, adding a row to 予約表 fails, while reading and deleting are not refused.
    test::RefuseOn(workplace, u"no_add"_s, u"INSERT"_s, u"予約表"_s, u"locked"_s);
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.AddReservation();
    EXPECT_FALSE(dialog.InDetail());
    ASSERT_FALSE(answers.asked.isEmpty());
    EXPECT_TRUE(answers.asked.last().startsWith(u"予約を追加できませんでした。"_s));
    // No row was added, so neither cancelling nor confirming has anything to work on. Either call
    // would do harm if it fell back on the current row and deleted or changed 小林's reservation.
    dialog.CancelAdd();
    dialog.ConfirmReservation();
    EXPECT_EQ(Count(), 1);
}

TEST_F(ReservationScreenTest, ConfirmStoresTheTypedTimesNameAndAStarForAMissingParty)
{
    session.BaseHour = 5;
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.AddReservation();
    // Clears the party directly in the table, so the dialog has to read the period again before it
    // knows of the missing value. Without LoadPeriod the panel would still work on the earlier
    // contents.
    workplace.Run(u"UPDATE 予約表 SET 最大人数 = NULL"_s);
    dialog.LoadPeriod();
    // With a base hour of 5, 2530 is 01:30 on the following day and is stored as e01:30. The end,
    // typed in full-width digits as ２７, becomes 03:00: the end time is stored without the marker.
    // The missing party is stored as ＊.
    Field(dialog, "Text15")->setText(u"2530"_s);
    Field(dialog, "Text16")->setText(u"２７"_s);
    Field(dialog, "Text2")->setText(u"加藤"_s);
    dialog.ConfirmReservation();
    EXPECT_FALSE(dialog.InDetail());
    auto rows = LoadReservationRows(workplace.db(), QDate(2024, 5, 1), QDate(2024, 5, 1));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first().Text(C::Start), u"e01:30"_s);
    EXPECT_EQ(rows->first().Text(C::End), u"03:00"_s);
    EXPECT_EQ(rows->first().Text(C::Name), u"加藤"_s);
    EXPECT_EQ(rows->first().Text(C::PartyMax), u"＊"_s);
}

TEST_F(ReservationScreenTest, BadTimeKeepsThePanelAndWritesNothing)
{
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.AddReservation();
    Field(dialog, "Text15")->setText(u"12:75"_s);
    Field(dialog, "Text2")->setText(u"加藤"_s);
    dialog.ConfirmReservation();
    EXPECT_TRUE(dialog.InDetail());
    EXPECT_EQ(answers.asked.last(), u"時刻に誤りがあります。"_s);
    // The row exists since the panel was opened, but its start is still NULL. The rejected time
    // was not written, not even in part.
    EXPECT_TRUE(workplace.Scalar(u"SELECT 開始時刻 FROM 予約表"_s).isNull());
}

// ---- Times typed into the panel and the dialog closed ------------------------

// Types into a box of the panel as the user does: a click into it, then key
// by key; Japanese text arrives as the input method commits it.
void TypeInto(QLineEdit* box, const QString& text)
{
    // The focus is set even when the text is empty, so a case with nothing typed still enters the
    // box and leaves it again.
    box->setFocus(Qt::MouseFocusReason);
    for (const QChar ch : text) {
        // ASCII characters go in as key presses. Others have no key to press and are sent as
        // input-method commits, one event for each character, which is also how the half-width
        // cases pass single full-width digits.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(box, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QCoreApplication::sendEvent(box, &commit);
        }
    }
}

// One time typed into the panel, followed by closing the dialog without confirming. A case with
// `closes` false goes through a second stage in the test, where the box is emptied and the dialog
// closed after all.
struct ClosedTimeCase {
    const char* name;
    const char* box;      // Text15 開始時刻 or Text16 終了時刻
    const char* typed;
    bool closeButton;     // Close clicked, else Esc
    const char* stored;   // the column afterwards ("" for no time)
    bool closes;          // false: the bad time keeps the dialog open on its box
};

// Adds the parameter through WithParamInterface, because the base fixture is already a
// ::testing::Test and TestWithParam would bring in a second one.
class ReservationClosedTimeTest : public ReservationScreenTest,
                                  public ::testing::WithParamInterface<ClosedTimeCase> {};

TEST_P(ReservationClosedTimeTest, OnlyACheckedTimeReachesTheRow)
{
    const ClosedTimeCase& c = GetParam();
    session.BaseHour = 5;
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.show();
    // Key presses and the later focusWidget check depend on an active window, so the dialog is
    // activated before the panel is opened.
    QApplication::setActiveWindow(&dialog);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdAdd"_s), Qt::LeftButton);
    ASSERT_TRUE(dialog.InDetail());
    // The name goes in first because closing deletes reservations without one. The row would
    // otherwise be gone before its time could be read back.
    TypeInto(Field(dialog, "Text2"), u"加藤"_s);
    QLineEdit* box = Field(dialog, c.box);
    TypeInto(box, QString::fromUtf8(c.typed));
    // The two ways out differ in the focus: clicking Close takes it away from the box, while
    // Escape is pressed with the box still holding it and its text not yet checked.
    if (c.closeButton)
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdClose"_s), Qt::LeftButton);
    else
        QTest::keyClick(box, Qt::Key_Escape);
    const QString column = QString::fromLatin1(c.box) == u"Text15"_s ? u"開始時刻"_s : u"終了時刻"_s;
    // Reading the value as text gives an empty string both for NULL and for a blank field, so
    // cases that expect "" accept either.
    EXPECT_EQ(workplace.Scalar(u"SELECT %1 FROM 予約表"_s.arg(column)).toString(), QString::fromUtf8(c.stored));
    EXPECT_EQ(dialog.isVisible(), !c.closes);
    if (c.closes) {
        EXPECT_TRUE(answers.asked.isEmpty()) << answers.asked.join(u'\n').toStdString();
        return;
    }
    // Compares the whole list, so a second message for the same bad time fails the test. The focus
    // must be back in the box, with its text selected to the last character; the Delete key below
    // relies on this to empty the box with one press.
    EXPECT_EQ(answers.asked, QStringList{u"時刻に誤りがあります。"_s});
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), box->text());
    // Emptied, the box holds no time and the dialog closes.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(workplace.Scalar(u"SELECT %1 FROM 予約表"_s.arg(column)).toString(), QString());
    // The reservation itself survives the bad time: it keeps the name typed earlier and merely has
    // no time.
    EXPECT_EQ(workplace.Scalar(u"SELECT ご予約名 FROM 予約表"_s).toString(), u"加藤"_s);
}

// The good times show how typed digits are read with a base hour of 5: 2000 gives 20:00, 930 gives
// 09:30, and 2530 gives e01:30. The bad ones are 60 minutes, a marker before digits without a
// colon in the end box, and a letter after a digit.
INSTANTIATE_TEST_SUITE_P(
    TypedThenClosed, ReservationClosedTimeTest,
    ::testing::Values(ClosedTimeCase{"StartEsc", "Text15", "2000", false, "20:00", true},
                      ClosedTimeCase{"StartAfterMidnightEsc", "Text15", "2530", false, "e01:30", true},
                      ClosedTimeCase{"EndCloseButton", "Text16", "930", true, "09:30", true},
                      ClosedTimeCase{"EmptyStartEsc", "Text15", "", false, "", true},
                      ClosedTimeCase{"BadStartEsc", "Text15", "12:60", false, "", false},
                      ClosedTimeCase{"BadEndEsc", "Text16", "e930", false, "", false},
                      ClosedTimeCase{"LettersEsc", "Text15", "1a", false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A rejected time is selected whole, so typing again replaces it; the
// corrected time is checked before it is stored.
TEST_F(ReservationScreenTest, RejectedTimeIsSelectedAndTheCorrectionIsChecked)
{
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdAdd"_s), Qt::LeftButton);
    TypeInto(Field(dialog, "Text2"), u"加藤"_s);
    QLineEdit* start = Field(dialog, "Text15");
    TypeInto(start, u"12:60"_s);
    // Tab is a third way to leave the box. The dialog stays open, so the message, the focus and
    // the selection can be looked at before anything is closed.
    QTest::keyClick(start, Qt::Key_Tab);
    EXPECT_EQ(answers.asked, QStringList{u"時刻に誤りがあります。"_s});
    EXPECT_EQ(QApplication::focusWidget(), start);
    EXPECT_EQ(start->selectedText(), u"12:60"_s);
    // keyClicks types into the box as it stands, so the text is 1900 only if the selection was
    // replaced. The box holds the digits as typed; the form 19:00 appears in the table after
    // Escape has had the time checked.
    QTest::keyClicks(start, u"1900"_s);
    EXPECT_EQ(start->text(), u"1900"_s);
    QTest::keyClick(start, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(workplace.Scalar(u"SELECT 開始時刻 FROM 予約表"_s).toString(), u"19:00"_s);
    // Still the one message from the first attempt, so the corrected time was accepted without a
    // further complaint.
    EXPECT_EQ(answers.asked.size(), 1);
}

// The fields typed with the input method off keep half-width digits and
// letters, whichever way the input method gave them: its whole reading
// committed at once, or each character as it is typed.
struct HalfWidthFieldCase {
    // The end of the name also steers the test: a name ending in Whole is committed in one piece,
    // and other names send the text character by character. A new case has to be named
    // accordingly.
    const char* name;
    const char* box;
    const char16_t* typed;  // committed by the input method
    const char16_t* column;
    const char16_t* stored;
};

// Prints the case's name on failure; the default output would be raw pointers.
void PrintTo(const HalfWidthFieldCase& c, std::ostream* os) { *os << c.name; }

class ReservationHalfWidthTest : public ReservationScreenTest,
                                 public ::testing::WithParamInterface<HalfWidthFieldCase> {};

TEST_P(ReservationHalfWidthTest, StoredAsTheHalfWidthText)
{
    const HalfWidthFieldCase& c = GetParam();
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdAdd"_s), Qt::LeftButton);
    ASSERT_TRUE(dialog.InDetail());
    TypeInto(Field(dialog, "Text2"), u"木村"_s);
    QLineEdit* box = Field(dialog, c.box);
    const QString typed = QString::fromUtf16(c.typed);
    // The two routes reach the box differently. A whole reading arrives as one commit after
    // composing, while TypeInto sends one commit for each full-width character. The stored text
    // must be half-width either way.
    if (std::string(c.name).ends_with("Whole")) {
        box->setFocus(Qt::MouseFocusReason);
        test::ComposeAndCommit(box, typed);
    } else {
        TypeInto(box, typed);
    }
    // Command2 confirms the panel. The panel closes only when the entry was accepted, so this is
    // checked before the column is read.
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"Command2"_s), Qt::LeftButton);
    EXPECT_FALSE(dialog.InDetail());
    EXPECT_EQ(workplace.Scalar(u"SELECT %1 FROM 予約表"_s.arg(QString::fromUtf16(c.column))).toString(),
              QString::fromUtf16(c.stored));
    EXPECT_TRUE(answers.asked.isEmpty()) << answers.asked.join(u'\n').toStdString();
}

// Digits, the comma and Latin letters are narrowed: １２，０００ becomes 12,000 with its comma kept, and
// Ａ１２ becomes A12. Kana are left as they are, so a seat typed as カウンター is stored unchanged.
INSTANTIATE_TEST_SUITE_P(
    InputMethodOff, ReservationHalfWidthTest,
    ::testing::Values(HalfWidthFieldCase{"PriceWhole", "Text7", u"１２０００", u"料金", u"12000"},
                      HalfWidthFieldCase{"PriceByCharacter", "Text7", u"８０００", u"料金", u"8000"},
                      HalfWidthFieldCase{"PriceWithCommaWhole", "Text7", u"１２，０００", u"料金", u"12,000"},
                      HalfWidthFieldCase{"PartyWhole", "Text3", u"１２", u"最大人数", u"12"},
                      HalfWidthFieldCase{"SeatWhole", "Text14", u"Ａ１２", u"座席", u"A12"},
                      HalfWidthFieldCase{"SeatInKanaWhole", "Text14", u"カウンター", u"座席", u"カウンター"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReservationScreenTest, NamelessConfirmAsksAndNoKeepsTheRow)
{
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.AddReservation();
    // Set after the row has been added and before the confirm, so that this question is answered
    // No. The panel stays open with its row in the table, and the same call answered Yes then
    // deletes it.
    answers.answer = QMessageBox::No;
    dialog.ConfirmReservation();
    EXPECT_EQ(answers.asked.last(), u"「ご予約名」のない予約は、削除されます。よろしいですか？"_s);
    EXPECT_TRUE(dialog.InDetail());
    EXPECT_EQ(Count(), 1);
    answers.answer = QMessageBox::Yes;
    dialog.ConfirmReservation();
    EXPECT_EQ(Count(), 0);
}

TEST_F(ReservationScreenTest, GridTimeCellIsNormalisedOrRestored)
{
    session.BaseHour = 5;
    Insert(u"2024-05-01"_s, u"12:00"_s, u"小林"_s);
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    auto* grid = dialog.findChild<QTableWidget*>(u"DataGrid1"_s);
    // Setting the item's text stands for a finished edit, and the dialog stores it at once. Column
    // 2 is the start and turns 2530 into e01:30; column 3 is the end and turns e1:30 into 01:30,
    // without the marker.
    grid->item(0, 2)->setText(u"2530"_s);
    EXPECT_EQ(workplace.Scalar(u"SELECT 開始時刻 FROM 予約表"_s).toString(), u"e01:30"_s);
    grid->item(0, 3)->setText(u"e1:30"_s);
    EXPECT_EQ(workplace.Scalar(u"SELECT 終了時刻 FROM 予約表"_s).toString(), u"01:30"_s);
    // A bad time brings the message, and the cell goes back to the value stored before, here
    // e01:30. The table keeps that value as well, so grid and table agree after the refusal.
    grid->item(0, 2)->setText(u"12:75"_s);
    EXPECT_EQ(answers.asked.last(), u"時刻に誤りがあります。"_s);
    EXPECT_EQ(grid->item(0, 2)->text(), u"e01:30"_s);
    EXPECT_EQ(workplace.Scalar(u"SELECT 開始時刻 FROM 予約表"_s).toString(), u"e01:30"_s);
}

TEST_F(ReservationScreenTest, DeleteAllDeletesExactlyTheRowsShownAfterTheDateWidensThePeriod)
{
    const qint64 shown = Insert(u"2024-05-01"_s, u"12:00"_s, u"小林"_s);
    Insert(u"2024-05-03"_s, u"12:00"_s, u"隣の日"_s);
    const qint64 moved = Insert(u"2024-05-01"_s, u"13:00"_s, u"移動"_s);
    Insert(u"2024-05-09"_s, u"12:00"_s, u"範囲外"_s);
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    EXPECT_EQ(dialog.ShownIds(), (QList<qint64>{shown, moved}));
    auto* grid = dialog.findChild<QTableWidget*>(u"DataGrid1"_s);
    // Moving the second row to 5 May stretches the period to 1 to 5 May. That brings in the row of
    // 3 May, so three rows are shown, while the one on 9 May stays outside.
    grid->item(1, 1)->setData(Qt::EditRole, QDate(2024, 5, 5));  // widens the period to 05/05
    // The ids are taken before the delete, as the list is empty afterwards. All three must be gone
    // and a single row, the one of 9 May, must be left in the table.
    const QList<qint64> ids = dialog.ShownIds();
    dialog.DeleteShown();
    EXPECT_EQ(answers.asked.last(), u" 表示中の予約をすべて削除します。よろしいですか？"_s);
    for (qint64 id : ids)
        EXPECT_EQ(workplace.Scalar(u"SELECT COUNT(*) FROM 予約表 WHERE ID = %1"_s.arg(id)).toInt(), 0);
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(Count(), 1);
    // Nothing is left in the period, so the second call reports that instead of asking. The row of
    // 9 May does not count, since it lies outside.
    dialog.DeleteShown();
    EXPECT_EQ(answers.asked.last(), u"この期間に該当する予約がありません。"_s);
}

TEST_F(ReservationScreenTest, DeleteOneAsksWithDateAndName)
{
    Insert(u"2024-05-01"_s, u"12:00"_s, u"小林"_s);
    Insert(u"2024-05-01"_s, u"13:00"_s, u"加藤"_s);
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    // DeleteCurrent works on the grid's current row. Row 0 is the 12:00 reservation, and the
    // question names its date, weekday and guest.
    dialog.findChild<QTableWidget*>(u"DataGrid1"_s)->setCurrentCell(0, 4);
    dialog.DeleteCurrent();
    EXPECT_EQ(answers.asked.last(), u"5 / 1 (水) 小林様の予約を削除します。よろしいですか？"_s);
    EXPECT_EQ(Count(), 1);
}

TEST_F(ReservationScreenTest, PrintButtonHandsOverTheRowsShown)
{
    Insert(u"2024-05-01"_s, u"12:00"_s, u"小林"_s);
    Insert(u"2024-05-02"_s, u"12:00"_s, u"翌日"_s);
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    auto* print = dialog.findChild<QPushButton*>(u"Command6"_s);
    // The print button stays hidden until a printer function has been set, so the dialog offers no
    // printing that nobody would carry out.
    EXPECT_TRUE(print->isHidden());
    QList<ReservationRow> printed;
    dialog.SetListPrinter([&](QWidget*, const QList<ReservationRow>& rows, const QDate&, const QDate&) { printed = rows; });
    EXPECT_FALSE(print->isHidden());
    print->click();
    // The table holds two reservations but the period is 1 May alone, so only that day's row is
    // handed over.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first().Text(C::Name), u"小林"_s);
}

TEST_F(ReservationScreenTest, ExtendAddsSixDaysEachTime)
{
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.ExtendPeriod();
    // DTPicker2 is the last day of the period. It goes from 1 to 7 May and then to 13 May: each
    // call counts from the current end and not from the opening day.
    EXPECT_EQ(dialog.findChild<QDateEdit*>(u"DTPicker2"_s)->date(), QDate(2024, 5, 7));
    dialog.ExtendPeriod();
    EXPECT_EQ(dialog.findChild<QDateEdit*>(u"DTPicker2"_s)->date(), QDate(2024, 5, 13));
}

TEST_F(ReservationScreenTest, ClosingSweepsNamelessShownRowsWhenEditable)
{
    Insert(u"2024-05-01"_s, u"12:00"_s, u""_s);
    Insert(u"2024-05-09"_s, u"12:00"_s, u""_s);
    {
        // The third argument is the right to edit. Without it the add button is disabled and
        // closing leaves the nameless row where it is, so both rows are still counted.
        ReservationEntryDialog readOnly(workplace.db(), QDate(2024, 5, 1), false, &session, {});
        EXPECT_FALSE(readOnly.findChild<QPushButton*>(u"cmdAdd"_s)->isEnabled());
        readOnly.reject();
    }
    EXPECT_EQ(Count(), 2);
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    // With editing allowed, closing deletes the nameless row of 1 May. The equally nameless one of
    // 9 May is not shown in this period and stays, which leaves one.
    dialog.reject();
    EXPECT_EQ(Count(), 1);
}

TEST_F(ReservationScreenTest, CalendarShowsTheMonthAndTheWeek)
{
    Insert(u"2024-05-10"_s, u"18:00"_s, u"小林"_s);
    ScreenContext context;
    context.db = workplace.db();
    context.session = &session;
    context.rights = EditRights::Full();
    ReservationCalendar calendar(context, DayScheduleRequest{QDate(2024, 5, 10)});
    EXPECT_FALSE(calendar.InWeekView());
    EXPECT_EQ(calendar.windowTitle(), u"今月の予約表"_s);
    const QTableWidget* grid = calendar.Grid();
    // May 2024 starts in column 3 and has 31 days, 34 cells in all, so five rows of seven are
    // needed. The number is fixed to this month.
    ASSERT_EQ(grid->rowCount(), 5);
    const MonthFrame frame = MonthFrameFor(QDate(2024, 5, 1), false);
    // CellOfDay counts its rows one higher than the grid's items do, hence the row - 1 here and in
    // the later tests.
    const auto [row, column] = CellOfDay(frame, 10);
    EXPECT_TRUE(grid->item(row - 1, column)->text().contains(u"18:00  小林2名様"_s));
    calendar.ToggleView();
    EXPECT_TRUE(calendar.InWeekView());
    EXPECT_EQ(calendar.windowTitle(), u"今週の予約表"_s);
    // 10 May is a Friday in the week that starts on Sunday the 5th. With two days to a row it has
    // index 5, which is row 2, column 1.
    EXPECT_EQ(calendar.ShownWeekStart(), QDate(2024, 5, 5));
    EXPECT_TRUE(calendar.Grid()->item(2, 1)->text().contains(u"小林 ２名様"_s));
    // One quiet week: every row, the step row too, is 1800 twips high.
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(calendar.Grid()->rowHeight(r), 1800 / 15) << r;
    // Row 4, column 1 is the cell that steps to the next week, from 5 May to 12 May.
    calendar.ClickCell(4, 1);
    EXPECT_EQ(calendar.ShownWeekStart(), QDate(2024, 5, 12));
    calendar.reject();
}

// 最大人数, 最低人数 and 座席 on one line of the panel, in that order.
TEST_F(ReservationScreenTest, PartySizesAndSeatShareOneLine)
{
    ReservationEntryDialog dialog(workplace.db(), QDate(2024, 5, 1), true, &session, {});
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdAdd"_s), Qt::LeftButton);
    // Lets the layout place the boxes that have just appeared; their geometry would otherwise be
    // read too early.
    QCoreApplication::processEvents();
    const QRect most = Field(dialog, "Text3")->geometry();
    const QRect least = Field(dialog, "Text4")->geometry();
    const QRect seat = Field(dialog, "Text14")->geometry();
    EXPECT_EQ(least.top(), most.top());
    EXPECT_EQ(seat.top(), most.top());
    EXPECT_LT(most.right(), least.left());
    EXPECT_LT(least.right(), seat.left());
    EXPECT_EQ(Field(dialog, "Text7")->geometry().left(), seat.left());  // 料金 under 座席
    EXPECT_EQ(Field(dialog, "Text6")->geometry().left(), most.left());  // ご担当者 on its own line
    dialog.CancelAdd();
}

// The entry dialog opened by 予約の追加 while the calendar runs it modally:
// the day its period starts on.
QDate DayOfTheAddedEntry(ReservationCalendar& calendar)
{
    QDate shown;
    // The timer has to be set before the click, because the click does not return until the modal
    // dialog is closed. The timer fires inside the dialog's own event loop, reads the start of its
    // period and rejects it, which lets the click come back. If no entry dialog is open, the date
    // stays invalid and the caller's comparison fails.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<ReservationEntryDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = dialog->findChild<QDateEdit*>(u"DTPicker1"_s)->date();
        dialog->reject();
    });
    QTest::mouseClick(calendar.findChild<QPushButton*>(u"Command9"_s), Qt::LeftButton);
    return shown;
}

TEST_F(ReservationScreenTest, MonthPickedInTheCalendarTakesTheChosenDayWithIt)
{
    ScreenContext context;
    context.db = workplace.db();
    context.session = &session;
    context.rights = EditRights::Full();
    ReservationCalendar calendar(context, DayScheduleRequest{QDate(2024, 5, 10)});
    calendar.show();
    QApplication::setActiveWindow(&calendar);
    auto* month = calendar.findChild<QDateEdit*>(u"DTPicker1"_s);
    month->setFocus(Qt::MouseFocusReason);
    // Up steps the section that holds the cursor, so the month is made current first. The day is
    // kept: 10 May becomes 10 June, both as the chosen day and as the day the entry dialog opens
    // on.
    month->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(month, Qt::Key_Up);
    EXPECT_EQ(calendar.ChosenDate(), QDate(2024, 6, 10));
    EXPECT_EQ(DayOfTheAddedEntry(calendar), QDate(2024, 6, 10));
    calendar.reject();
}

struct MonthStepCase {
    QDate from;
    Qt::Key key;
    QDate to;
};

class ReservationMonthStepTest : public ReservationScreenTest, public ::testing::WithParamInterface<MonthStepCase> {};

// The month field goes on over the year's end, as the < and > buttons do.
TEST_P(ReservationMonthStepTest, MonthFieldGoesOnOverTheYearsEnd)
{
    const MonthStepCase& c = GetParam();
    ScreenContext context;
    context.db = workplace.db();
    context.session = &session;
    ReservationCalendar calendar(context, DayScheduleRequest{c.from});
    calendar.show();
    QApplication::setActiveWindow(&calendar);
    auto* month = calendar.findChild<QDateEdit*>(u"DTPicker1"_s);
    month->setFocus(Qt::MouseFocusReason);
    month->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(month, c.key);
    // Only year and month are compared, so the day written in the case's `to` has no effect.
    EXPECT_EQ(month->date().year(), c.to.year());
    EXPECT_EQ(month->date().month(), c.to.month());
    calendar.reject();
}

// Up from December must give January of the next year, and Down from January must give December of
// the year before. The third case is an ordinary step inside the year.
INSTANTIATE_TEST_SUITE_P(UpAndDown, ReservationMonthStepTest,
                         ::testing::Values(MonthStepCase{QDate(2024, 12, 10), Qt::Key_Up, QDate(2025, 1, 1)},
                                           MonthStepCase{QDate(2024, 1, 10), Qt::Key_Down, QDate(2023, 12, 1)},
                                           MonthStepCase{QDate(2024, 5, 10), Qt::Key_Up, QDate(2024, 6, 1)}));

TEST_F(ReservationScreenTest, CalendarOpensInTheMainWindowsStateAndSize)
{
    ScreenContext context;
    context.db = workplace.db();
    context.session = &session;
    session.Geometry.State = WindowState::Normal;
    // The sizes are in twips, at 15 to a pixel: 13500 by 9000 gives a window of 900 by 600. The
    // context holds a pointer to the session, so the state changed further down is what the second
    // calendar sees.
    session.Geometry.Width = 13500;
    session.Geometry.Height = 9000;
    ReservationCalendar normal(context, DayScheduleRequest{QDate(2024, 5, 10)});
    EXPECT_FALSE(normal.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(normal.size(), QSize(900, 600));
    session.Geometry.State = WindowState::Maximised;
    ReservationCalendar maximised(context, DayScheduleRequest{QDate(2024, 5, 10)});
    EXPECT_TRUE(maximised.windowState() & Qt::WindowMaximized);
}

// The old form of a missing start or name (a lone U+0000) is cleared when the
// calendar opens, with or without editing rights; a file opened for reading
// is left alone.
// Only a file can hold the NUL character in a text.
class ReservationFileScreenTest : public ReservationScreenTest {
protected:
    // Passes the File kind to the base, which creates the workplace with it.
    ReservationFileScreenTest() : ReservationScreenTest(test::WorkplaceKind::File) {}
};

TEST_F(ReservationFileScreenTest, NullCharFieldsAreClearedWithoutEditRightsToo)
{
    workplace.Run(u"INSERT INTO 予約表 (日付, 開始時刻, ご予約名) VALUES ('2024-05-10', char(0), char(0))"_s);
    ScreenContext context;
    context.db = workplace.db();
    context.session = &session;
    // The file is marked read-only in the session alone. The calendar opened in the inner block
    // must respect this, and hex shows 00 because the lone NUL would not be visible as text.
    session.FileReadOnly = true;
    {
        ReservationCalendar readOnlyFile(context, DayScheduleRequest{QDate(2024, 5, 10)});
    }
    EXPECT_EQ(workplace.Scalar(u"SELECT hex(開始時刻) FROM 予約表"_s).toString(), u"00"_s);
    session.FileReadOnly = false;
    // This calendar has no editing rights, yet the fields are cleared, as clearing depends on the
    // file and not on the user. Joining the fields with || would give NULL if either were NULL, so
    // the bare | shows that both are now empty strings.
    ReservationCalendar locked(context, DayScheduleRequest{QDate(2024, 5, 10)});
    ASSERT_FALSE(locked.CanEdit());
    EXPECT_EQ(workplace.Scalar(u"SELECT 開始時刻 || '|' || ご予約名 FROM 予約表"_s).toString(), u"|"_s);
}

TEST_F(ReservationScreenTest, CalendarRightsFollowTheLogoutOption)
{
    ScreenContext context;
    context.db = workplace.db();
    context.session = &session;
    // The context is left with its default rights, which do not allow editing. The calendar reads
    // the logout option when it is built, so the option is set before the second one is made.
    ReservationCalendar locked(context, DayScheduleRequest{QDate(2024, 5, 10)});
    EXPECT_FALSE(locked.CanEdit());
    session.Logout.ReservationBook = 1;
    ReservationCalendar open(context, DayScheduleRequest{QDate(2024, 5, 10)});
    EXPECT_TRUE(open.CanEdit());
}


// ---- Navigation with the mouse and the keyboard -------------------------------

class ReservationNavigationTest : public ReservationScreenTest {
protected:
    // Returns a fresh context with full rights for each calendar. It points to the fixture's
    // session, so changes a test makes there still reach the calendar.
    ScreenContext Context()
    {
        ScreenContext context;
        context.db = workplace.db();
        context.session = &session;
        context.rights = EditRights::Full();
        return context;
    }
    static void Show(ReservationCalendar& calendar)
    {
        // Processing the pending events lets the layout settle, which the clicks on grid cells and
        // the checks of column widths depend on.
        calendar.show();
        QApplication::setActiveWindow(&calendar);
        QCoreApplication::processEvents();
    }
    static void Click(ReservationCalendar& calendar, const char* button)
    {
        QTest::mouseClick(calendar.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    static QTableWidget* GridOf(ReservationCalendar& calendar)
    {
        return calendar.findChild<QTableWidget*>(u"MSFlexGrid1"_s);
    }
    static void ClickGridCell(ReservationCalendar& calendar, int row, int column)
    {
        QTableWidget* grid = GridOf(calendar);
        // Does not scroll first, so the cell must already be in view. The click goes to the
        // viewport, since that is the widget that receives a view's mouse events.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }
    static QDate Picker(ReservationCalendar& calendar)
    {
        return calendar.findChild<QDateEdit*>(u"DTPicker1"_s)->date();
    }
};

// The week shown at the start is the one that holds `opened`, so `weekStart` lies one week before
// or after that week's Sunday, not seven days from `opened`.
struct WeekStepCase {
    const char* name;
    QDate opened;         // the day the month view opens on, then 表示切替
    const char* how;      // "<" or ">" (Command1/Command2), or "cell<" / "cell>" (the step cells)
    QDate weekStart;      // after the step
    int pickerYear, pickerMonth;
};

class ReservationWeekStepTest : public ReservationNavigationTest,
                                public ::testing::WithParamInterface<WeekStepCase> {};

// A week step moves the week and the chosen day to the week's first day; the
// month picker follows only when the week's first day lies in another month.
TEST_P(ReservationWeekStepTest, TheChosenDayAndTheMonthPickerFollowTheWeek)
{
    const WeekStepCase& c = GetParam();
    ReservationCalendar calendar(Context(), DayScheduleRequest{c.opened});
    Show(calendar);
    // Command7 switches from the month to the week view. The buttons used next step by a month or
    // a week depending on the view, so the switch is checked before going on.
    Click(calendar, "Command7");
    ASSERT_TRUE(calendar.InWeekView());
    const QString how = QString::fromLatin1(c.how);
    if (how == u"<"_s)
        Click(calendar, "Command1");
    else if (how == u">"_s)
        Click(calendar, "Command2");
    else
        ClickGridCell(calendar, 4, how == u"cell<"_s ? 0 : 1);
    EXPECT_EQ(calendar.ShownWeekStart(), c.weekStart);
    EXPECT_EQ(calendar.ChosenDate(), c.weekStart);
    EXPECT_EQ(Picker(calendar).year(), c.pickerYear);
    EXPECT_EQ(Picker(calendar).month(), c.pickerMonth);
    // The new week's first day is in the top left cell, which becomes the current one. The entry
    // dialog opened next must start on that day.
    EXPECT_EQ(GridOf(calendar)->currentRow(), 0);
    EXPECT_EQ(GridOf(calendar)->currentColumn(), 0);
    EXPECT_EQ(DayOfTheAddedEntry(calendar), c.weekStart);
    calendar.reject();
}

// From 29 May, in the week of 26 May, a step forward shows 2 June and the picker goes to June.
// From 2 January 2025 the week starts on 29 December, so a step back shows 22 December and the
// picker returns to 2024.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReservationWeekStepTest,
    ::testing::Values(WeekStepCase{"NextInsideTheMonth", QDate(2024, 5, 10), ">", QDate(2024, 5, 12), 2024, 5},
                      WeekStepCase{"NextIntoJune", QDate(2024, 5, 29), ">", QDate(2024, 6, 2), 2024, 6},
                      WeekStepCase{"NextFromThe31st", QDate(2024, 5, 31), ">", QDate(2024, 6, 2), 2024, 6},
                      WeekStepCase{"PreviousIntoMay", QDate(2024, 6, 3), "<", QDate(2024, 5, 26), 2024, 5},
                      WeekStepCase{"NextIntoTheNewYear", QDate(2024, 12, 29), ">", QDate(2025, 1, 5), 2025, 1},
                      WeekStepCase{"PreviousIntoTheOldYear", QDate(2025, 1, 2), "<", QDate(2024, 12, 22), 2024, 12},
                      WeekStepCase{"NextCellIntoJune", QDate(2024, 5, 29), "cell>", QDate(2024, 6, 2), 2024, 6},
                      WeekStepCase{"PreviousCellInsideTheMonth", QDate(2024, 5, 29), "cell<", QDate(2024, 5, 19),
                                   2024, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// `chosen` is both the day expected to be selected and the source of the year and month expected
// in the picker.
struct MonthButtonCase {
    const char* name;
    QDate opened;
    const char* button;  // Command1 "<" or Command2 ">"
    QDate chosen;        // the first day of the new month
};

class ReservationMonthButtonTest : public ReservationNavigationTest,
                                   public ::testing::WithParamInterface<MonthButtonCase> {};

// A month step shows the new month and chooses its first day, which the
// picker, the red text and 予約の追加 all follow.
TEST_P(ReservationMonthButtonTest, TheChosenDayIsTheNewMonthsFirst)
{
    const MonthButtonCase& c = GetParam();
    ReservationCalendar calendar(Context(), DayScheduleRequest{c.opened});
    Show(calendar);
    Click(calendar, c.button);
    EXPECT_FALSE(calendar.InWeekView());
    EXPECT_EQ(calendar.ChosenDate(), c.chosen);
    EXPECT_EQ(Picker(calendar).year(), c.chosen.year());
    EXPECT_EQ(Picker(calendar).month(), c.chosen.month());
    // The cell of the 1st is worked out from the new month, since its column changes from month to
    // month: 1 June 2024 is a Saturday, for example. The text, the red colour and the current cell
    // are then checked at that same place.
    const auto [row, column] = CellOfDay(MonthFrameFor(c.chosen, false), 1);
    QTableWidget* grid = GridOf(calendar);
    EXPECT_TRUE(grid->item(row - 1, column)->text().startsWith(u"  1  "_s));
    EXPECT_EQ(grid->item(row - 1, column)->foreground().color(), QColor(255, 128, 128));
    EXPECT_EQ(grid->currentRow(), row - 1);
    EXPECT_EQ(grid->currentColumn(), column);
    EXPECT_EQ(DayOfTheAddedEntry(calendar), c.chosen);
    calendar.reject();
}

// Besides a plain step each way, the cases cross the end of the year: December 2024 leads to 1
// January 2025, and January 2024 leads back to 1 December 2023.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReservationMonthButtonTest,
    ::testing::Values(MonthButtonCase{"Next", QDate(2024, 5, 10), "Command2", QDate(2024, 6, 1)},
                      MonthButtonCase{"Previous", QDate(2024, 5, 10), "Command1", QDate(2024, 4, 1)},
                      MonthButtonCase{"NextAfterDecember", QDate(2024, 12, 20), "Command2", QDate(2025, 1, 1)},
                      MonthButtonCase{"PreviousBeforeJanuary", QDate(2024, 1, 15), "Command1", QDate(2023, 12, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// A month typed into the picker and Enter: the screen stays, shows the month
// and keeps the picked day as the chosen day.
TEST_F(ReservationNavigationTest, EnterInTheMonthPickerKeepsTheScreenOnThePickedMonth)
{
    ReservationCalendar calendar(Context(), DayScheduleRequest{QDate(2024, 5, 10)});
    Show(calendar);
    auto* month = calendar.findChild<QDateEdit*>(u"DTPicker1"_s);
    month->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(month->inputMethodHints() & Qt::ImhPreferLatin);
    // Selecting the section makes the typed 8 replace the month and leave the rest alone, so 10
    // May becomes 10 August.
    month->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(month, u"8"_s);
    QTest::keyClick(month, Qt::Key_Return);
    EXPECT_TRUE(calendar.isVisible());
    EXPECT_EQ(month->date(), QDate(2024, 8, 10));
    EXPECT_EQ(calendar.ChosenDate(), QDate(2024, 8, 10));
    const auto [row, column] = CellOfDay(MonthFrameFor(QDate(2024, 8, 1), false), 10);
    EXPECT_TRUE(GridOf(calendar)->item(row - 1, column)->text().startsWith(u"  10  "_s));
    EXPECT_EQ(GridOf(calendar)->currentRow(), row - 1);
    // In the week view a picked month shows the week of the picked day.
    Click(calendar, "Command7");
    month->setFocus(Qt::MouseFocusReason);
    month->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(month, Qt::Key_Up);
    // The keypad's Enter is used here and Return above, as Qt reports them as different keys and
    // neither may close the screen. Up has moved 10 August to 10 September, a Tuesday, whose week
    // starts on Sunday the 8th.
    QTest::keyClick(month, Qt::Key_Enter);
    EXPECT_TRUE(calendar.isVisible());
    EXPECT_EQ(calendar.ChosenDate(), QDate(2024, 9, 10));
    EXPECT_EQ(calendar.ShownWeekStart(), QDate(2024, 9, 8));
    calendar.reject();
}

// `dayShift` depends on the layout of the view, because the arrow keys move by cells and not by
// days.
struct CurrentCellCase {
    const char* name;
    bool weekView;
    Qt::Key key;    // pressed in the grid before 予約の追加
    Qt::KeyboardModifiers modifiers;
    int dayShift;   // days from the opened day to the day of the entry
};

class ReservationCurrentCellTest : public ReservationNavigationTest,
                                   public ::testing::WithParamInterface<CurrentCellCase> {};

// 予約の追加 opens the day of the grid's current cell, and that day becomes
// the chosen day.
TEST_P(ReservationCurrentCellTest, AddOpensTheDayOfTheCurrentCell)
{
    const CurrentCellCase& c = GetParam();
    const QDate opened(2024, 5, 15);  // a Wednesday
    ReservationCalendar calendar(Context(), DayScheduleRequest{opened});
    Show(calendar);
    if (c.weekView)
        Click(calendar, "Command7");
    QTableWidget* grid = GridOf(calendar);
    // The grid needs the focus to get the key. The current cell at this point is the opened day's,
    // from which the shift is counted.
    grid->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(grid, c.key, c.modifiers);
    const QDate expected = opened.addDays(c.dayShift);
    EXPECT_EQ(DayOfTheAddedEntry(calendar), expected);
    EXPECT_EQ(calendar.ChosenDate(), expected);
    calendar.reject();
}

// A row down is seven days in the month but two in the week, which has two days to a row: from
// Wednesday the 15th to Friday the 17th. Control and End go to the last cell of the week grid, a
// step cell, so the entry opens on the 15th itself.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReservationCurrentCellTest,
    ::testing::Values(CurrentCellCase{"MonthRight", false, Qt::Key_Right, {}, 1},
                      CurrentCellCase{"MonthDown", false, Qt::Key_Down, {}, 7},
                      CurrentCellCase{"MonthLeft", false, Qt::Key_Left, {}, -1},
                      CurrentCellCase{"WeekLeft", true, Qt::Key_Left, {}, -1},
                      CurrentCellCase{"WeekDown", true, Qt::Key_Down, {}, 2},
                      // The week step cells are no day: the chosen day opens.
                      CurrentCellCase{"WeekStepCell", true, Qt::Key_End, Qt::ControlModifier, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The two views fill the grid's width from the first display on, not only
// after the window has been resized.
TEST_F(ReservationNavigationTest, ColumnsFillTheGridAtOpening)
{
    Insert(u"2024-05-10"_s, u"18:00"_s, u"あいうえおかきくけこさしすせそ"_s);
    for (const bool week : {false, true}) {
        // The stored setting decides which view a calendar opens in, so it has to be written
        // before the calendar is built.
        SettingsStore().WriteText("Settings/mnuCheckWeekC", week ? u"True"_s : u"False"_s);
        session.Geometry.State = WindowState::Normal;
        session.Geometry.Width = 18000;
        session.Geometry.Height = 10800;
        ReservationCalendar calendar(Context(), DayScheduleRequest{QDate(2024, 5, 10)});
        ASSERT_EQ(calendar.InWeekView(), week);
        Show(calendar);
        QTableWidget* grid = GridOf(calendar);
        const int available = grid->viewport()->width();
        int sum = 0;
        for (int c = 0; c < grid->columnCount(); ++c)
            sum += grid->columnWidth(c);
        // The columns may not be wider than the viewport, which would bring up a sideways scroll
        // bar. Up to 20 pixels may be left over, since whole pixels seldom divide evenly.
        EXPECT_LE(sum, available) << (week ? "week" : "month");
        EXPECT_GE(sum, available - 20) << (week ? "week" : "month");
        if (week) {
            EXPECT_EQ(grid->columnWidth(0), grid->columnWidth(1));
        } else {
            // The month's names are cut to what the settled grid holds.
            const int chars =
                MonthColumnLayout(calendar.width() * 15, available * 15).reservationNameChars;
            // The layout function works in twips, hence the factor 15 on the pixel widths. More
            // than four characters must fit here, or the narrowed window below would show the same
            // text and prove nothing.
            ASSERT_GT(chars, 4) << available;
            const auto [row, column] = CellOfDay(MonthFrameFor(QDate(2024, 5, 1), false), 10);
            EXPECT_TRUE(grid->item(row - 1, column)
                            ->text()
                            .contains(u" 18:00  "_s + u"あいうえおかきくけこさしすせそ"_s.left(chars) + u"2名様"_s))
                << grid->item(row - 1, column)->text().toStdString();
            // Narrowed to 13500 twips, the window keeps four characters.
            calendar.resize(900, 720);
            // The new width reaches the columns and the texts through events. After that the name
            // is cut to four characters again and a column is 1990 / 15 = 132 pixels wide, rounded
            // down.
            QCoreApplication::processEvents();
            EXPECT_TRUE(grid->item(row - 1, column)->text().contains(u" 18:00  あいうえ2名様"_s))
                << grid->item(row - 1, column)->text().toStdString();
            EXPECT_EQ(grid->columnWidth(0), 1990 / 15);
        }
        calendar.reject();
    }
}

// Opened from the main window (no day named), the month picker shows the
// main window's day and the chosen day is today; the week view shows this
// week while the picker keeps the main window's month.
TEST_F(ReservationNavigationTest, OpensOnTheMainWindowsMonthWithTodayChosen)
{
    const QDate today = QDate::currentDate();
    session.TodayPanelDate = QDate(2024, 5, 10);
    for (const bool week : {false, true}) {
        SettingsStore().WriteText("Settings/mnuCheckWeekC", week ? u"True"_s : u"False"_s);
        // The request names no day. That is what makes the calendar take its month from the
        // session's TodayPanelDate and its chosen day from the clock.
        ReservationCalendar calendar(Context(), DayScheduleRequest{});
        Show(calendar);
        EXPECT_EQ(calendar.InWeekView(), week);
        EXPECT_EQ(Picker(calendar).year(), 2024);
        EXPECT_EQ(Picker(calendar).month(), 5);
        EXPECT_EQ(calendar.ChosenDate(), today);
        if (week) {
            // The week follows the chosen day, today, although the picker still says May 2024. In
            // the month view it is the other way round: the grid shows the picker's month, so the
            // 10th is looked up in May.
            EXPECT_EQ(calendar.ShownWeekStart(), WeekStartOf(today, false));
        } else {
            const auto [row, column] = CellOfDay(MonthFrameFor(QDate(2024, 5, 1), false), 10);
            EXPECT_TRUE(GridOf(calendar)->item(row - 1, column)->text().startsWith(u"  10  "_s));
        }
        calendar.reject();
    }
}

// Saves pictures of the two views to look at (DIVEZ_SCREEN_PREVIEW_DIR or a
// temp folder).
TEST_F(ReservationNavigationTest, ViewsRender)
{
    // The three rows give the pictures an ordinary time, a marked one with a name long enough to
    // be cut, and a reservation without a start.
    Insert(u"2024-05-10"_s, u"18:00"_s, u"小林"_s);
    Insert(u"2024-05-10"_s, u"e01:30"_s, u"長谷川花子"_s);
    Insert(u"2024-05-14"_s, u""_s, u"田中"_s);
    const QString folder = qEnvironmentVariable("DIVEZ_SCREEN_PREVIEW_DIR", QDir::tempPath() + u"/reservation-screens"_s);
    QDir().mkpath(folder);
    session.Geometry.State = WindowState::Normal;
    session.Geometry.Width = 18000;
    session.Geometry.Height = 10800;
    ReservationCalendar calendar(Context(), DayScheduleRequest{QDate(2024, 5, 10)});
    Show(calendar);
    // save returns false when the picture cannot be written, so the test needs a folder it can
    // write to. Nothing in the picture itself is compared.
    EXPECT_TRUE(calendar.grab().save(folder + u"/reservation-month-view.png"_s));
    Click(calendar, "Command7");
    EXPECT_TRUE(calendar.grab().save(folder + u"/reservation-week-view.png"_s));
    calendar.reject();
}

// The colour is the panel's under the band of controls, with the rule along
// its top; a window 18000 twips wide cuts the month's names to 6 characters.
TEST_F(ReservationNavigationTest, ColouredPanelHoldsTheGrid)
{
    Insert(u"2024-05-10"_s, u"18:00"_s, u"あいうえおかきくけこ"_s);
    session.Geometry.State = WindowState::Normal;
    session.Geometry.Width = 18000;
    session.Geometry.Height = 10800;
    ReservationCalendar calendar(Context(), DayScheduleRequest{QDate(2024, 5, 10)});
    Show(calendar);
    auto* panel = calendar.findChild<QWidget*>(u"Picture1"_s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(230, 230, 242));
    // The dialog's own background must differ from the panel's, so that the colour is known to be
    // set on the panel and not on the whole window.
    EXPECT_NE(calendar.palette().color(QPalette::Window), QColor(230, 230, 242));
    QTableWidget* grid = GridOf(calendar);
    EXPECT_EQ(grid->parentWidget(), panel);
    // The grid's geometry is relative to the panel and the panel's is relative to the dialog.
    // Shifting the grid by the panel's position brings both into the same coordinates.
    EXPECT_TRUE(panel->geometry().contains(grid->geometry().translated(panel->pos())));
    auto* rule = calendar.findChild<QWidget*>(u"Line1"_s);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->y(), 0);
    EXPECT_EQ(rule->width(), panel->width());
    // Every button of the band lies above the panel.
    for (QPushButton* b : calendar.findChildren<QPushButton*>()) {
        // Buttons that are not visible in this view are passed over, as their geometry need not
        // have been laid out.
        if (b->isVisible()) {
            EXPECT_LE(b->geometry().bottom(), panel->y()) << b->objectName().toStdString();
        }
    }
    const auto [row, column] = CellOfDay(MonthFrameFor(QDate(2024, 5, 1), false), 10);
    EXPECT_TRUE(grid->item(row - 1, column)->text().contains(u" 18:00  あいうえおか2名様"_s))
        << grid->item(row - 1, column)->text().toStdString();
    // Reset (<) leaves the default colour; the panel takes a new one.
    calendar.findChild<QPushButton*>(u"Command6"_s)->click();
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(230, 230, 242));
    calendar.reject();
}

// The width is given in twips as the session stores it. `scrolls` serves for the scroll bar and
// also decides whether the test goes on to scroll.
struct SidewaysCase {
    const char* name;
    int windowTwips;
    bool week;
    bool scrolls;  // the month's last column lies past the grid's right edge
};

class ReservationSidewaysTest : public ReservationNavigationTest,
                                public ::testing::WithParamInterface<SidewaysCase> {};

// A narrow window keeps the month's 1990-twip columns and scrolls sideways to
// Saturday; a wide window and the week view never scroll sideways.
TEST_P(ReservationSidewaysTest, NarrowMonthScrollsToItsLastColumn)
{
    const SidewaysCase& c = GetParam();
    session.Geometry.State = WindowState::Normal;
    session.Geometry.Width = c.windowTwips;
    session.Geometry.Height = 10800;
    ReservationCalendar calendar(Context(), DayScheduleRequest{QDate(2024, 5, 10)});
    Show(calendar);
    if (c.week)
        Click(calendar, "Command7");
    QCoreApplication::processEvents();
    QTableWidget* grid = GridOf(calendar);
    // Seven columns of 132 pixels need 924, more than the 900 of a window 13500 twips wide, so the
    // month has to scroll there. At 18000 twips the window has 1200 pixels and the columns fit.
    EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), c.scrolls);
    if (!c.scrolls)
        return;
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const int last = grid->columnCount() - 1;
    // Scrolled as far as it goes, the right edge of the last column must lie inside the viewport.
    // Otherwise part of Saturday could never be reached.
    EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width());
}

INSTANTIATE_TEST_SUITE_P(Widths, ReservationSidewaysTest,
                         ::testing::Values(SidewaysCase{"NarrowMonth", 13500, false, true},
                                           SidewaysCase{"NarrowWeek", 13500, true, false},
                                           SidewaysCase{"WideMonth", 18000, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Today's cell keeps its background and the chosen day its red text while it
// is the grid's current cell.
TEST_F(ReservationNavigationTest, TheCurrentCellKeepsTheDaysMarks)
{
    const QDate today = QDate::currentDate();
    for (const bool week : {false, true}) {
        ReservationCalendar calendar(Context(), DayScheduleRequest{today});
        Show(calendar);
        // The view a calendar opens in comes from a stored setting, so the switch is pressed only
        // when the wrong one is up.
        if (week != calendar.InWeekView())
            Click(calendar, "Command7");
        QTableWidget* grid = GridOf(calendar);
        grid->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        const QModelIndex current = grid->currentIndex();
        ASSERT_TRUE(current.isValid());
        // The current cell has to be today's for this test, since the background marks today and
        // the red text marks the chosen day. Both are looked for in this one cell.
        ASSERT_EQ(calendar.ChosenDate(), today);
        // On the days of the last columns the cell may reach past the
        // viewport's edge: only its visible part is looked at.
        grid->scrollTo(current);
        QCoreApplication::processEvents();
        // Cutting the cell down to the viewport keeps the pixel positions below inside the grabbed
        // picture. A minimum width of 12 pixels leaves room for the margins taken off at either
        // side.
        const QRect cell = grid->visualRect(current) & grid->viewport()->rect();
        ASSERT_GT(cell.width(), 12);
        const QImage shot = grid->viewport()->grab().toImage();
        if (qEnvironmentVariableIsSet("DIVEZ_SCREEN_PREVIEW_DIR"))
            shot.save(qEnvironmentVariable("DIVEZ_SCREEN_PREVIEW_DIR") + (week ? u"/reservation-week.png"_s : u"/reservation-month.png"_s));
        // A corner away from the text shows the background.
        EXPECT_EQ(QColor(shot.pixel(cell.right() - 4, cell.bottom() - 4)), QColor(255, 232, 232))
            << (week ? "week" : "month");
        // The day's text is drawn in RGB(255, 128, 128) over that background:
        // its strongest pixel keeps full red with equal green and blue.
        QColor ink(255, 232, 232);
        // Searches the cell, less a small margin, for the pixel with the least green, starting
        // from the background's 232. If no text were drawn, the result would stay at 232 and fail
        // the limit of 160 below.
        for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y)
            for (int x = cell.left() + 2; x < cell.right() - 2; ++x)
                if (QColor(shot.pixel(x, y)).green() < ink.green())
                    ink = QColor(shot.pixel(x, y));
        EXPECT_EQ(ink.red(), 255) << (week ? "week" : "month");
        // Smoothed letters blend the text's 128 with the background's 232, so the exact colour may
        // not occur in any pixel. Up to 160 is accepted, and green and blue may differ by 2. A
        // selection colour painted over the cell would break these bounds.
        EXPECT_LE(ink.green(), 160) << (week ? "week" : "month");
        EXPECT_NEAR(ink.green(), ink.blue(), 2) << (week ? "week" : "month");
        calendar.reject();
    }
}

}  // namespace
}  // namespace divez
