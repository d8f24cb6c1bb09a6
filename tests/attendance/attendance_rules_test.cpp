/*
 * Checks the attendance rules without a screen or database: rounding typed times, planning a hand
 * entry, normalising a corrected time, deciding what a grid edit does, and wording the texts shown
 * to the user. Most of it is table-driven, with a case struct holding input and expected outcome
 * and one test body that feeds it to the rule. An entry passes through checking, rounding and the
 * split into hours before it is accepted with texts to store, or refused with a message and a box
 * to focus. Corrections take a stored row and one edited cell and end in one of four actions.
 */
#include "core/attendance/attendance_rules.h"

#include "attendance_fixture.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

// ---- Rounding of the hour and minute boxes --------------------------------------

struct RoundingCase {
    // Becomes the suffix of the test name, so it has to be unique within its table and limited to
    // letters, digits and underscores. The other case structs below use their names the same way.
    const char* name;
    // Chooses the rule: true rounds a start, which moves up to the next mark, and false rounds an
    // end, which moves down.
    bool start;
    int unit;
    // When false, the unit and the grace minutes have no effect on the texts; they are only padded
    // to two digits.
    bool grace;
    int graceMinutes;
    const char16_t* hour;
    const char16_t* minute;
    // Two digits, and not folded at midnight: a start of 23:50 carries to hour 24, not 00.
    const char16_t* wantHour;
    const char16_t* wantMinute;
};

class AttendanceRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(AttendanceRounding, MovesMinutesToTheUnit)
{
    const RoundingCase& c = GetParam();
    const HourOptions o = test::Options(c.unit, c.grace, c.graceMinutes);
    const AttendanceHourMinute in{QString::fromUtf16(c.hour), QString::fromUtf16(c.minute)};
    const AttendanceHourMinute out = c.start ? RoundAttendanceStart(in, o) : RoundAttendanceEnd(in, o);
    EXPECT_EQ(out.hour, QString::fromUtf16(c.wantHour));
    EXPECT_EQ(out.minute, QString::fromUtf16(c.wantMinute));
}

// With unit 15 and grace 5, a start of 9:05 is still within the grace and counts from 09:00, while
// 9:06 moves up to 09:15. For an end the grace lies before the mark: 17:10 is five minutes short
// of 17:15 and is raised to it, and 17:56 becomes 18:00. With unit 30, an end of 17:24 is six
// minutes short of 17:30 and so drops to 17:00. A start of 9:36 is six past the half hour and
// carries to 10:00.
INSTANTIATE_TEST_SUITE_P(
    Table, AttendanceRounding,
    ::testing::Values(
        RoundingCase{"StartLateEveningCarriesIntoHour24", true, 15, true, 0, u"23", u"50", u"24", u"00"},
        RoundingCase{"EndFourteenPastDropsToTheHour", false, 15, true, 0, u"17", u"14", u"17", u"00"},
        RoundingCase{"StartWithinGraceCountsFromMark", true, 15, true, 5, u"9", u"05", u"09", u"00"},
        RoundingCase{"StartPastGraceMovesUp", true, 15, true, 5, u"9", u"06", u"09", u"15"},
        RoundingCase{"EndWithinGraceOfNextHour", false, 15, true, 5, u"17", u"56", u"18", u"00"},
        RoundingCase{"EndTenPastWithGraceFive", false, 15, true, 5, u"17", u"10", u"17", u"15"},
        RoundingCase{"StartHalfHourUnit", true, 30, true, 5, u"9", u"06", u"09", u"30"},
        RoundingCase{"StartHalfHourUnitCarries", true, 30, true, 5, u"9", u"36", u"10", u"00"},
        RoundingCase{"EndHalfHourUnit", false, 30, true, 5, u"17", u"24", u"17", u"00"},
        RoundingCase{"OffKeepsMinutesPadded", true, 15, false, 0, u"9", u"7", u"09", u"07"},
        RoundingCase{"OffEndPadded", false, 30, false, 0, u"5", u"3", u"05", u"03"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Hand entry ---------------------------------------------------------------------

struct EntryCase {
    const char* name;
    HourOptions options;
    // Raw texts as typed, including full-width digits, blanks and letters. Blank minutes count as
    // 00 and a blank break as 0, but a blank end hour refuses the entry.
    const char16_t* boxes[5];  // start hour, start minute, end hour, end minute, break
    // When true, a start before the base hour is stored under the previous day: 3:00 picked on 10
    // April with base hour 5 is dated 9 April. A start of 9:00 keeps the picked date.
    bool dateFollowsBaseHour;
    // Expected outcome: accepted with stored texts and hours, or a message.
    bool accepted;
    // A leading e marks a start before the base hour, so 3:00 is stored as e03:00. Ends carry no
    // such marker.
    const char16_t* start;
    // Hours above 24 lose 24 when stored, so an end typed as 30 becomes 06:00 while 24 itself
    // stays. The hours are still worked out on the unfolded axis, where 22 to 30 gives 8.
    const char16_t* end;
    // The break comes off the worked time and must not exceed it: 9:00 to 10:00 with 90 minutes is
    // refused. Up to three digits are accepted, so 999 passes and 1000 does not.
    int breakMinutes;
    // Hours, not minutes. For 22:00 to 6:00 with a 60-minute break, 8 hours less 1 gives 7 worked,
    // of which 1 is early morning (5:00 to 6:00) and 6 late night, so here the break is taken from
    // the night part. For 9:15 to 18:00, 8.75 hours are worked and the 0.75 beyond the threshold
    // of 8 is overtime.
    double worked, overtime, early, night;
    int dayOffset;  // stored date relative to the picked date
    // Compared only for refused cases; accepted ones leave it empty.
    const char16_t* message;
    // The box the cursor should go to after a refusal. A missing end hour points to the start
    // hour, and a contradiction between times and break points to none.
    AttendanceEntryFocus focus;
};

class AttendanceEntryTable : public ::testing::TestWithParam<EntryCase> {};

// Employee and date are the same valid ones for each case, so the outcome depends on the boxes,
// the options and the date switch alone.
TEST_P(AttendanceEntryTable, ChecksAndComputes)
{
    const EntryCase& c = GetParam();
    AttendanceEntryInput in;
    in.pickedDate = QDate(2024, 4, 10);
    in.employeeName = u"山田太郎"_s;
    in.employeeId = 3;
    in.boxes = {QString::fromUtf16(c.boxes[0]), QString::fromUtf16(c.boxes[1]), QString::fromUtf16(c.boxes[2]),
                QString::fromUtf16(c.boxes[3]), QString::fromUtf16(c.boxes[4])};
    in.dateFollowsBaseHour = c.dateFollowsBaseHour;
    const AttendanceEntryPlan plan = PlanAttendanceEntry(in, c.options, test::AttendanceRules());
    // Stops the case here if the decision differs, since the fields compared next would mean
    // nothing; the plan's message is printed to show which check refused.
    ASSERT_EQ(plan.accepted, c.accepted) << plan.message.toStdString();
    if (!c.accepted) {
        EXPECT_EQ(plan.message, QString::fromUtf16(c.message));
        EXPECT_EQ(plan.focus, c.focus);
        // A refused plan has no stored texts or hours to compare, so the zeros in those table
        // columns are fillers.
        return;
    }
    EXPECT_EQ(plan.start, QString::fromUtf16(c.start));
    EXPECT_EQ(plan.end, QString::fromUtf16(c.end));
    EXPECT_EQ(plan.breakMinutes, c.breakMinutes);
    // The expected hours are multiples of a quarter, which a double holds exactly.
    EXPECT_DOUBLE_EQ(plan.hours.worked, c.worked);
    EXPECT_DOUBLE_EQ(plan.hours.overtime, c.overtime);
    EXPECT_DOUBLE_EQ(plan.hours.earlyMorning, c.early);
    EXPECT_DOUBLE_EQ(plan.hours.lateNight, c.night);
    // An accepted entry counts as one commute, even when its rounded hours come to zero.
    EXPECT_EQ(plan.hours.commute, 1);
    EXPECT_EQ(plan.storedDate, in.pickedDate.addDays(c.dayOffset));
}

constexpr AttendanceEntryFocus kNone = AttendanceEntryFocus::None;

// An end hour below the start hour belongs to the next day, but an equal hour does not: 9:30 to
// 9:10 stays on the same day with 0 hours, and adding a 15-minute break to it is refused. Rounding
// can also turn a short stint round: 9:50 moves up to 10:00 while 9:58 would drop to 9:45, so the
// end is raised to the start and the result is zero instead of almost a day. The same holds at
// midnight, where 23:50 to 23:58 becomes 24:00 twice.
INSTANTIATE_TEST_SUITE_P(
    Table, AttendanceEntryTable,
    ::testing::Values(
        EntryCase{"NightShiftWithBreak", test::Options(), {u"22", u"00", u"6", u"00", u"60"}, false,
                  true, u"22:00", u"06:00", 60, 7, 0, 1, 6, 0, u"", kNone},
        EntryCase{"EndNotBeforeStartHourIsSameDay", test::Options(), {u"9", u"30", u"9", u"10", u""}, false,
                  true, u"09:30", u"09:10", 0, 0, 0, 0, 0, 0, u"", kNone},
        EntryCase{"SameHourWithBreakRefused", test::Options(), {u"9", u"30", u"9", u"10", u"15"}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"出勤時刻、退勤時刻または休憩時間に誤りがあります。", kNone},
        EntryCase{"EndHourThirtyStoredAsSix", test::Options(), {u"22", u"", u"30", u"", u""}, false,
                  true, u"22:00", u"06:00", 0, 8, 0, 1, 7, 0, u"", kNone},
        EntryCase{"GraceStartCarriesToMidnight", test::Options(15, true, 0), {u"23", u"50", u"2", u"14", u""},
                  false, true, u"24:00", u"02:00", 0, 2, 0, 0, 2, 0, u"", kNone},
        EntryCase{"GraceFiveRoundsBothEnds", test::Options(15, true, 5), {u"9", u"06", u"17", u"56", u""},
                  false, true, u"09:15", u"18:00", 0, 8.75, 0.75, 0, 0, 0, u"", kNone},
        EntryCase{"ShortStintTurnedRoundByRoundingIsZero", test::Options(15, true, 0),
                  {u"9", u"50", u"9", u"58", u""}, false, true, u"10:00", u"10:00", 0, 0, 0, 0, 0, 0, u"", kNone},
        EntryCase{"LateStintTurnedRoundAtMidnightIsZero", test::Options(15, true, 0),
                  {u"23", u"50", u"23", u"58", u""}, false, true, u"24:00", u"24:00", 0, 0, 0, 0, 0, 0, u"", kNone},
        EntryCase{"GraceFiveStartWithinGrace", test::Options(15, true, 5), {u"9", u"05", u"17", u"00", u""},
                  false, true, u"09:00", u"17:00", 0, 8, 0, 0, 0, 0, u"", kNone},
        EntryCase{"GraceOffKeepsMinutesTyped", test::Options(), {u"9", u"7", u"17", u"52", u""}, false,
                  true, u"09:07", u"17:52", 0, 8.75, 0.75, 0, 0, 0, u"", kNone},
        EntryCase{"StartBeforeBaseHourMarked", test::Options(), {u"3", u"00", u"8", u"00", u""}, false,
                  true, u"e03:00", u"08:00", 0, 5, 0, 3, 2, 0, u"", kNone},
        EntryCase{"MarkedStartDatedOnBusinessDay", test::Options(), {u"3", u"00", u"8", u"00", u""}, true,
                  true, u"e03:00", u"08:00", 0, 5, 0, 3, 2, -1, u"", kNone},
        EntryCase{"UnmarkedStartKeepsPickedDate", test::Options(), {u"9", u"00", u"17", u"00", u""}, true,
                  true, u"09:00", u"17:00", 0, 8, 0, 0, 0, 0, u"", kNone},
        EntryCase{"EmptyMinutesAndBreak", test::Options(), {u"9", u"", u"17", u"", u""}, false,
                  true, u"09:00", u"17:00", 0, 8, 0, 0, 0, 0, u"", kNone},
        EntryCase{"FullWidthDigits", test::Options(), {u"９", u"３０", u"１８", u"", u"６０"}, false,
                  true, u"09:30", u"18:00", 60, 7.5, 0, 0, 0, 0, u"", kNone},
        EntryCase{"BreakLongerThanWorkRefused", test::Options(), {u"9", u"", u"10", u"", u"90"}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"出勤時刻、退勤時刻または休憩時間に誤りがあります。", kNone},
        EntryCase{"NoEndHour", test::Options(), {u"9", u"", u"", u"", u""}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"時間が入力されていません。", AttendanceEntryFocus::StartHour},
        EntryCase{"StartHourThreeCharacters", test::Options(), {u"100", u"", u"17", u"", u""}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"出勤時刻に誤りがあります。", AttendanceEntryFocus::StartHour},
        EntryCase{"EndMinuteThreeCharacters", test::Options(), {u"9", u"", u"17", u"123", u""}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"退勤時刻に誤りがあります。", AttendanceEntryFocus::EndHour},
        EntryCase{"StartMinuteAboveFiftyNineRefused", test::Options(), {u"9", u"75", u"17", u"", u""}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"時刻に誤りがあります。", AttendanceEntryFocus::StartMinute},
        EntryCase{"EndMinuteAboveFiftyNineRefused", test::Options(), {u"9", u"", u"17", u"60", u""}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"時刻に誤りがあります。", AttendanceEntryFocus::EndMinute},
        EntryCase{"LetterInStartHourRefused", test::Options(), {u"9a", u"", u"17", u"", u""}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"時刻に誤りがあります。", AttendanceEntryFocus::StartHour},
        EntryCase{"ColonInMinuteRefused", test::Options(), {u"9", u":3", u"17", u"", u""}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"時刻に誤りがあります。", AttendanceEntryFocus::StartMinute},
        EntryCase{"EndHourBeyondOneFoldRefused", test::Options(), {u"9", u"", u"49", u"", u""}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"時刻に誤りがあります。", AttendanceEntryFocus::EndHour},
        EntryCase{"RoundedStartBeyondOneFoldRefused", test::Options(15, true, 0), {u"48", u"50", u"17", u"", u""},
                  false, false, u"", u"", 0, 0, 0, 0, 0, 0, u"時刻に誤りがあります。", AttendanceEntryFocus::StartHour},
        EntryCase{"BreakWithLettersRefused", test::Options(), {u"9", u"", u"17", u"", u"6O"}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"休憩時間に誤りがあります。", AttendanceEntryFocus::Break},
        EntryCase{"BreakOfFourDigitsRefused", test::Options(), {u"9", u"", u"17", u"", u"1000"}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"休憩時間に誤りがあります。", AttendanceEntryFocus::Break},
        EntryCase{"NegativeBreakRefused", test::Options(), {u"9", u"", u"17", u"", u"-5"}, false,
                  false, u"", u"", 0, 0, 0, 0, 0, 0, u"休憩時間に誤りがあります。", AttendanceEntryFocus::Break},
        // 22:00 to 00:30: the end hour 0 is raised to 24 for the split and
        // stays 24 when stored (only hours above 24 lose 24): 2.5 h at night.
        EntryCase{"EndHourZeroStoredAs24", test::Options(), {u"22", u"00", u"0", u"30", u""}, false,
                  true, u"22:00", u"24:30", 0, 2.5, 0, 0, 2.5, 0, u"", kNone},
        EntryCase{"EndHourZeroOnTheHourStoredAs24", test::Options(), {u"23", u"", u"00", u"", u""}, false,
                  true, u"23:00", u"24:00", 0, 1, 0, 0, 1, 0, u"", kNone},
        // 22:00 to 24:56, grace 5: the end rounds up to 25:00, three hours
        // after the start on the typed axis (not 01:00 before it); stored
        // as the clock shows it, 01:00.
        EntryCase{"EndRoundedUpTo25IsNotTurnedRound", test::Options(15, true, 5),
                  {u"22", u"00", u"24", u"56", u""}, false, true, u"22:00", u"01:00", 0, 3, 0, 0, 3, 0, u"",
                  kNone},
        EntryCase{"BreakOf999Accepted", test::Options(), {u"0", u"", u"24", u"", u"999"}, false,
                  true, u"e00:00", u"24:00", 999, 7.25, 0, 3, 4.25, 0, u"", kNone}),
    [](const auto& info) { return std::string(info.param.name); });

// The times are valid and a name is typed, but no employee ID is set. The typed text alone must
// not be taken as a choice.
TEST(AttendanceEntry, RefusesWithoutAChosenEmployee)
{
    AttendanceEntryInput in;
    in.pickedDate = QDate(2024, 4, 10);
    in.employeeName = u"山田"_s;
    in.boxes = {u"9"_s, {}, u"17"_s, {}, {}};
    const AttendanceEntryPlan plan = PlanAttendanceEntry(in, test::Options(), test::AttendanceRules());
    EXPECT_FALSE(plan.accepted);
    EXPECT_EQ(plan.message, u"従業員氏名が選択されていません。"_s);
    EXPECT_EQ(plan.focus, AttendanceEntryFocus::Name);
}

// 23:00 to 1:00 is 2 hours, less than the 180-minute break, so the entry is refused only after the
// times have been worked out.
TEST(AttendanceEntry, RefusedBreakLeavesTheWorkedValuesInTheBoxes)
{
    AttendanceEntryInput in;
    in.pickedDate = QDate(2024, 4, 10);
    in.employeeName = u"山田太郎"_s;
    in.employeeId = 3;
    in.boxes = {u"23"_s, {}, u"1"_s, {}, u"180"_s};
    const AttendanceEntryPlan plan = PlanAttendanceEntry(in, test::Options(), test::AttendanceRules());
    EXPECT_FALSE(plan.accepted);
    // The boxes come back rewritten although the entry is refused: blank minutes are filled with
    // 00, and the end hour 1 is raised by 24 to 25 because it lies on the next day.
    const AttendanceEntryBoxes want{u"23"_s, u"00"_s, u"25"_s, u"00"_s, u"180"_s};
    EXPECT_EQ(plan.boxes, want);
}

// ---- Time normalisation of corrections -----------------------------------------------

struct NormaliseCase {
    const char* name;
    const char16_t* typed;
    const char16_t* want;  // nullptr: refused
};

class AttendanceTimeNormalisation : public ::testing::TestWithParam<NormaliseCase> {};

// The result is an optional, where no value means that the text is not a usable time.
TEST_P(AttendanceTimeNormalisation, MakesHhMm)
{
    const NormaliseCase& c = GetParam();
    const std::optional<QString> t = NormaliseAttendanceTime(QString::fromUtf16(c.typed));
    if (!c.want) {
        // If a time comes back where none was expected, it is printed with the failure.
        EXPECT_FALSE(t.has_value()) << t.value_or(QString()).toStdString();
        return;
    }
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, QString::fromUtf16(c.want));
}

// Without a colon, one or two digits are an hour and in three or four the last two are minutes, so
// 930 gives 09:30. A colon needs two minute digits after it, which is why 9:5 is refused, but the
// hour before it may be missing. Hours above 24 are folded once: 26 becomes 02, 45 becomes 21 and
// 48 becomes 24. 49 would still be 25 after that and is refused. An empty text is midnight, 00:00,
// and not an error.
INSTANTIATE_TEST_SUITE_P(
    Table, AttendanceTimeNormalisation,
    ::testing::Values(NormaliseCase{"FullWidth", u"１７：３０", u"17:30"},
                      NormaliseCase{"ThreeDigits", u"930", u"09:30"},
                      NormaliseCase{"FourDigits", u"1730", u"17:30"},
                      NormaliseCase{"OneDigit", u"9", u"09:00"},
                      NormaliseCase{"TwoDigits", u"17", u"17:00"},
                      NormaliseCase{"MinutesOnly", u":30", u"00:30"},
                      NormaliseCase{"OneDigitHourWithColon", u"9:30", u"09:30"},
                      NormaliseCase{"Empty", u"", u"00:00"},
                      NormaliseCase{"TypedMarkerDropped", u"e09:00", u"09:00"},
                      NormaliseCase{"HourTwentySixFolds", u"2630", u"02:30"},
                      NormaliseCase{"HourFortyFiveFolds", u"4500", u"21:00"},
                      NormaliseCase{"HourFortyEightIsTwentyFour", u"4800", u"24:00"},
                      NormaliseCase{"HourTwentyFourKept", u"2430", u"24:30"},
                      NormaliseCase{"HourFortyNineRefused", u"4900", nullptr},
                      NormaliseCase{"LettersRefused", u"ab", nullptr},
                      NormaliseCase{"MinutesAboveFiftyNineRefused", u"12:75", nullptr},
                      NormaliseCase{"OneDigitMinuteRefused", u"9:5", nullptr},
                      NormaliseCase{"MinusRefused", u"-1:00", nullptr},
                      NormaliseCase{"TooLongRefused", u"09:300", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Corrections in the grids ---------------------------------------------------------

AttendanceRow StoredRow(const char16_t* start, const char16_t* end, int breakMinutes = 0)
{
    AttendanceRow r;
    r.id = 7;
    r.date = QDate(2024, 4, 10);
    r.employeeId = 3;
    r.name = u"山田太郎"_s;
    r.start = QString::fromUtf16(start);
    r.end = QString::fromUtf16(end);
    r.breakMinutes = breakMinutes;
    // Differs from the hours the table expects after a recalculation, so a correction that kept
    // the stored value would fail its case.
    r.worked = 1.5;
    // Already 1, so the cases that recompute hours show that the commute count is kept.
    r.commute = 1;
    return r;
}

struct CorrectionCase {
    const char* name;
    HourOptions options;
    const char16_t* start;
    const char16_t* end;
    // Minutes of break already in the row; they still count when another cell is edited.
    int storedBreak;
    AttendanceColumn column;
    const char16_t* typed;
    // Decides which of the remaining columns are checked; a discarded edit has nothing else to
    // compare.
    AttendanceCorrectionAction action;
    const char16_t* cell;      // the cell text once stored, or the message of a refusal
    // Edits of other cells must leave the start as it was, marker included, so this column is
    // filled for them too.
    const char16_t* rowStart;  // the row's start once stored
    double worked;             // hours once stored (StoreWithHours)
};

class AttendanceCorrectionTable : public ::testing::TestWithParam<CorrectionCase> {};

// The row passed in is const; the outcome is read from the returned plan, whose after row holds
// the corrected values.
TEST_P(AttendanceCorrectionTable, DecidesWhatTheEditDoes)
{
    const CorrectionCase& c = GetParam();
    const AttendanceRow row = StoredRow(c.start, c.end, c.storedBreak);
    const AttendanceCorrection k =
        PlanAttendanceCorrection(row, c.column, QString::fromUtf16(c.typed), c.options, test::AttendanceRules());
    // The branches below rely on the action being the expected one, so a mismatch ends the case at
    // once and prints the message.
    ASSERT_EQ(k.action, c.action) << k.message.toStdString();
    switch (c.action) {
    case AttendanceCorrectionAction::Refuse:
        EXPECT_EQ(k.message, QString::fromUtf16(c.cell));
        break;
    case AttendanceCorrectionAction::Discard:
        break;
    // The cell is stored without new hours. Commute edits end here, and so do edits to the start
    // or break of a row that has no end yet, since there is no span to compute from.
    case AttendanceCorrectionAction::StoreField:
        EXPECT_EQ(k.cellText, QString::fromUtf16(c.cell));
        EXPECT_EQ(k.after.start, QString::fromUtf16(c.rowStart));
        break;
    // The edited cell and the recalculated hours are stored together, so the row's times and hours
    // stay in step.
    case AttendanceCorrectionAction::StoreWithHours:
        EXPECT_EQ(k.cellText, QString::fromUtf16(c.cell));
        EXPECT_EQ(k.after.start, QString::fromUtf16(c.rowStart));
        EXPECT_DOUBLE_EQ(k.after.worked, c.worked);
        EXPECT_EQ(k.after.commute, 1);
        break;
    }
}

using A = AttendanceCorrectionAction;
using C = AttendanceColumn;

// The cell keeps the time as typed while the hours follow the rounded one: with grace 5, a start
// of 09:07 is stored as 09:07 but counts from 09:15, giving 7.75 hours up to 17:00. Hours typed by
// hand are not kept: 99 is replaced by the 8 computed from 09:00 to 17:00. A commute other than 1
// becomes 0. An open row that gets its end, 18:00 after 09:00, is completed with 9 hours. Emptying
// the date or editing the name or allowance changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, AttendanceCorrectionTable,
    ::testing::Values(
        CorrectionCase{"StartFullWidth", test::Options(), u"09:00", u"18:00", 0, C::Start, u"１０：３０",
                       A::StoreWithHours, u"10:30", u"10:30", 7.5},
        CorrectionCase{"StartBeforeBaseHourGetsMarker", test::Options(), u"09:00", u"08:00", 0, C::Start,
                       u"0130", A::StoreWithHours, u"e01:30", u"e01:30", 6.5},
        CorrectionCase{"StartBeforeBaseHourKeepsTypedMarker", test::Options(), u"09:00", u"08:00", 0,
                       C::Start, u"e01:30", A::StoreWithHours, u"e01:30", u"e01:30", 6.5},
        CorrectionCase{"MarkerOnDaytimeStartDropped", test::Options(), u"10:00", u"18:00", 0, C::Start,
                       u"e09:00", A::StoreWithHours, u"09:00", u"09:00", 9},
        CorrectionCase{"EndOfMarkedRowKeepsMarker", test::Options(), u"e01:30", u"06:00", 0, C::End,
                       u"0800", A::StoreWithHours, u"08:00", u"e01:30", 6.5},
        CorrectionCase{"GraceHoursFollowRoundedStart", test::Options(15, true, 5), u"09:00", u"17:00", 0,
                       C::Start, u"09:07", A::StoreWithHours, u"09:07", u"09:07", 7.75},
        CorrectionCase{"ShortStintTurnedRoundByRoundingIsZero", test::Options(15, true, 0), u"09:00", u"09:58", 0,
                       C::Start, u"0950", A::StoreWithHours, u"09:50", u"09:50", 0},
        CorrectionCase{"BreakRecomputes", test::Options(), u"09:00", u"17:00", 0, C::Break, u"60",
                       A::StoreWithHours, u"60", u"09:00", 7},
        CorrectionCase{"EmptyBreakIsZero", test::Options(), u"09:00", u"17:00", 60, C::Break, u"",
                       A::StoreWithHours, u"0", u"09:00", 8},
        CorrectionCase{"BreakOfFourDigitsRefused", test::Options(), u"09:00", u"17:00", 0, C::Break, u"1000",
                       A::Refuse, u"休憩時間に誤りがあります。", u"", 0},
        CorrectionCase{"BreakWithLettersRefused", test::Options(), u"09:00", u"17:00", 0, C::Break, u"1h",
                       A::Refuse, u"休憩時間に誤りがあります。", u"", 0},
        CorrectionCase{"BreakLongerThanWorkRefused", test::Options(), u"09:00", u"10:00", 0, C::Break, u"120",
                       A::Refuse, u"出勤時刻、退勤時刻または休憩時間に誤りがあります。", u"", 0},
        CorrectionCase{"UnrealEndRefused", test::Options(), u"09:00", u"17:00", 0, C::End, u"4900",
                       A::Refuse, u"時刻に誤りがあります。", u"", 0},
        CorrectionCase{"MinutesAboveFiftyNineRefused", test::Options(), u"09:00", u"17:00", 0, C::End,
                       u"17:65", A::Refuse, u"時刻に誤りがあります。", u"", 0},
        CorrectionCase{"CommuteTwoBecomesZero", test::Options(), u"09:00", u"17:00", 0, C::Commute, u"2",
                       A::StoreField, u"0", u"09:00", 0},
        CorrectionCase{"CommuteOneStays", test::Options(), u"09:00", u"17:00", 0, C::Commute, u"1",
                       A::StoreField, u"1", u"09:00", 0},
        CorrectionCase{"CommuteEmptiedBecomesZero", test::Options(), u"09:00", u"17:00", 0, C::Commute, u"",
                       A::StoreField, u"0", u"09:00", 0},
        CorrectionCase{"NameEditDiscarded", test::Options(), u"09:00", u"17:00", 0, C::Name, u"別人",
                       A::Discard, u"", u"", 0},
        CorrectionCase{"AllowanceEditDiscarded", test::Options(), u"09:00", u"17:00", 0, C::Special, u"1",
                       A::Discard, u"", u"", 0},
        CorrectionCase{"EmptiedDateDiscarded", test::Options(), u"09:00", u"17:00", 0, C::Date, u"",
                       A::Discard, u"", u"", 0},
        CorrectionCase{"DateRecomputes", test::Options(), u"09:00", u"17:00", 0, C::Date, u"2024/04/12",
                       A::StoreWithHours, u"2024/04/12", u"09:00", 8},
        CorrectionCase{"BadDateRefused", test::Options(), u"09:00", u"17:00", 0, C::Date, u"2024/13/40",
                       A::Refuse, u"日付に誤りがあります。", u"", 0},
        CorrectionCase{"TypedHoursReplacedByComputed", test::Options(), u"09:00", u"17:00", 0, C::Worked,
                       u"99", A::StoreWithHours, u"8", u"09:00", 8},
        CorrectionCase{"OpenRowGetsItsEnd", test::Options(), u"09:00", u"", 0, C::End, u"1800",
                       A::StoreWithHours, u"18:00", u"09:00", 9},
        CorrectionCase{"OpenRowStartStoredAlone", test::Options(), u"09:00", u"", 0, C::Start, u"0830",
                       A::StoreField, u"08:30", u"08:30", 0},
        CorrectionCase{"OpenRowStartBeforeBaseHourGetsMarker", test::Options(), u"09:00", u"", 0, C::Start,
                       u"0130", A::StoreField, u"e01:30", u"e01:30", 0},
        CorrectionCase{"OpenRowBreakStoredAlone", test::Options(), u"09:00", u"", 0, C::Break, u"30",
                       A::StoreField, u"30", u"09:00", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Shown texts -----------------------------------------------------------------------

TEST(AttendanceTexts, DeleteQuestion)
{
    AttendanceRow r;
    r.date = QDate(2024, 4, 1);
    r.name = u"山田太郎"_s;
    // Month and day appear without leading zeros and with the weekday in brackets; 1 April 2024 is
    // a Monday.
    EXPECT_EQ(AttendanceDeleteRowQuestion(r), u"4 / 1 (月) 山田太郎の出勤を削除します。よろしいですか？"_s);
}

struct CaptionCase {
    const char* name;
    bool grace;
    // The text of the unit choice, not a number of minutes. With grace off, a text that is not one
    // of the two choices is worded as 15 minutes.
    const char16_t* unit;
    // Appears only in the wording for grace rounding; with that off, the caption does not mention
    // it.
    int graceMinutes;
    const char16_t* want;
};

class AttendanceRoundingCaptions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(AttendanceRoundingCaptions, StatesTheRule)
{
    const CaptionCase& c = GetParam();
    EXPECT_EQ(AttendanceRoundingCaption(c.grace, QString::fromUtf16(c.unit), c.graceMinutes), QString::fromUtf16(c.want));
}

// The two wordings describe different calculations. With grace off the worked time as a whole is
// cut down to the unit, whereas with grace on the start and the end are each rounded by
// themselves, so the caption has to change with the switch and not just with the numbers.
INSTANTIATE_TEST_SUITE_P(
    Table, AttendanceRoundingCaptions,
    ::testing::Values(
        CaptionCase{"OffHalfHour", false, u"３０分", 0, u"勤務時間は､実働時間を３０分単位で切捨て計算します"},
        CaptionCase{"OffQuarter", false, u"１５分", 0, u"勤務時間は､実働時間を１５分単位で切捨て計算します"},
        CaptionCase{"OffOtherText", false, u"", 0, u"勤務時間は､実働時間を１５分単位で切捨て計算します"},
        CaptionCase{"OnHalfHour", true, u"３０分", 5,
                    u"出勤時刻、退勤時刻を各々３０分単位で切捨て計算します。ただし、前後　5分は切上げます。"},
        CaptionCase{"OnQuarter", true, u"１５分", 10,
                    u"出勤時刻、退勤時刻を各々１５分単位で切捨て計算します。ただし、前後　10分は切上げます。"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace divez
