/*
 * Checks how text typed into a start, end or break cell becomes the text that is stored, or is
 * refused with a message. Each table row passes through ParseTimeCell with the HourOptions its
 * test sets, and the result is compared as exact text. The first table covers parsing, folding
 * past midnight and the e marker that a start before the base hour carries. The later ones switch
 * on one option at a time: rounding with a grace, the fixed day axis, and the refusal of a typed
 * marker. ToHalfWidth is checked by itself.
 */
#include "core/shifts/time_cell.h"

#include "support/fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::Literals::StringLiterals;

namespace divez {
namespace {

constexpr auto S = TimeCellColumn::Start;
constexpr auto E = TimeCellColumn::End;
constexpr auto B = TimeCellColumn::Break;

struct CellCase {
    const char* label;
    TimeCellColumn column;
    // A start earlier than this hour is stored with the marker: 7 typed at base hour 8 gives
    // e07:00, while 9 at base hour 5 gives 09:00. End times are never marked in these cases.
    int baseHour;
    const char* typed;
    const char* stored;  // nullptr: refused
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.label; }

class ParseTimeCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(ParseTimeCellTest, StoredOrRefused)
{
    const CellCase c = GetParam();
    HourOptions o;
    o.baseHour = c.baseHour;
    // Switched off, so that the stored text shows parsing alone and 9:06 would not turn into
    // another time.
    o.graceRounding = false;
    const TimeCellResult r = ParseTimeCell(QString::fromUtf8(c.typed), c.column, o);
    if (!c.stored) {
        EXPECT_FALSE(r.accepted) << r.text.toStdString();
        // The message depends on the column and not on the kind of mistake: a break has its own
        // text, while start and end share one.
        EXPECT_EQ(r.message, c.column == B ? u"休憩時間に誤りがあります。"_s : u"時刻に誤りがあります。"_s);
        return;
    }
    EXPECT_TRUE(r.accepted) << r.message.toStdString();
    EXPECT_EQ(r.text, QString::fromUtf8(c.stored));
}

// Up to two digits are an hour; with three or four the last two are minutes, so 930 is 09:30.
// Hours run up to 48 and lose one day at most: 25:15 becomes 01:15 and 48:00 becomes 24:00. An end
// keeps 24:00 to 24:30 as typed, but a start folds to 0:00 and is then marked. The marker is
// worked out anew, so e7:00 at base hour 5 is stored as 07:00. One minute digit passes with kanji
// (９時５分) but not after a colon (12:5).
const CellCase kCellCases[] = {
    // Accepted forms, base hour 5, start column.
    {"Start9", S, 5, "9", "09:00"},
    {"Start09", S, 5, "09", "09:00"},
    {"StartFullWidth9", S, 5, "９", "09:00"},
    {"Start930", S, 5, "930", "09:30"},
    {"Start0930", S, 5, "0930", "09:30"},
    {"Start9Colon30", S, 5, "9:30", "09:30"},
    {"StartFullWidth930", S, 5, "９：３０", "09:30"},
    {"StartColon30", S, 5, ":30", "e00:30"},
    {"StartEmpty", S, 5, "", "e00:00"},
    {"Start2400", S, 5, "2400", "e00:00"},
    {"Start2515", S, 5, "25:15", "e01:15"},
    {"StartTypedMarker", S, 5, "e4:30", "e04:30"},
    {"Start1730", S, 5, "17:30", "17:30"},
    // The same in the end column.
    {"End9", E, 5, "9", "09:00"},
    {"End09", E, 5, "09", "09:00"},
    {"EndFullWidth9", E, 5, "９", "09:00"},
    {"End930", E, 5, "930", "09:30"},
    {"End0930", E, 5, "0930", "09:30"},
    {"End9Colon30", E, 5, "9:30", "09:30"},
    {"EndFullWidth930", E, 5, "９：３０", "09:30"},
    {"EndColon30", E, 5, ":30", "00:30"},
    {"EndEmpty", E, 5, "", "00:00"},
    {"End2400", E, 5, "2400", "24:00"},
    {"End2515", E, 5, "25:15", "01:15"},
    {"EndTypedMarker", E, 5, "e4:30", "04:30"},
    {"End1730", E, 5, "17:30", "17:30"},
    // Base hour 8.
    {"B8Start7", S, 8, "7", "e07:00"},
    {"B8Start24", S, 8, "24", "e00:00"},
    {"B8Start2530", S, 8, "25:30", "e01:30"},
    {"B8Start3400", S, 8, "34:00", "10:00"},
    {"B8StartEmpty", S, 8, "", "e00:00"},
    {"B8StartMarkedAfterBase", S, 8, "e10:00", "10:00"},
    {"B8StartColon30", S, 8, ":30", "e00:30"},
    {"B8End1730", E, 8, "1730", "17:30"},
    {"B8EndFullWidth2200", E, 8, "２２：００", "22:00"},
    {"B8End24", E, 8, "24", "24:00"},
    {"B8End2430", E, 8, "24:30", "24:30"},
    {"B8End2530", E, 8, "25:30", "01:30"},
    {"B8End26", E, 8, "26", "02:00"},
    {"B8End960", E, 8, "9:60", nullptr},
    {"B8EndLetters", E, 8, "abc", nullptr},
    {"B8End99", E, 8, "99", nullptr},
    // Folding and the marker.
    {"Start2700", S, 5, "27:00", "e03:00"},
    {"Start2400Colon", S, 5, "24:00", "e00:00"},
    {"Start2400BaseZero", S, 0, "24:00", "00:00"},
    {"StartBaseZeroNeverMarked", S, 0, "0:30", "00:30"},
    {"StartMarkerAfterBaseDropped", S, 5, "e7:00", "07:00"},
    {"StartTypedAsTwo", S, 5, "2:00", "e02:00"},
    {"StartMarkedInPlace", S, 5, "e02:00", "e02:00"},
    {"End2600", E, 5, "26:15", "02:15"},
    {"End2500", E, 5, "25:00", "01:00"},
    {"End3400", E, 5, "34:00", "10:00"},
    {"Start4800", S, 5, "48:00", "24:00"},
    {"End4800", E, 5, "48:00", "24:00"},
    // A time converted with kanji by the input method.
    {"StartKanji", S, 5, "9時30分", "09:30"},
    {"StartFullWidthKanji", S, 5, "９時３０分", "09:30"},
    {"StartKanjiOneMinuteDigit", S, 5, "９時５分", "09:05"},
    {"StartKanjiHourOnly", S, 5, "9時", "09:00"},
    {"StartKanjiBeforeTheBaseHour", S, 5, "２時", "e02:00"},
    {"EndKanjiHourOnly", E, 5, "21時", "21:00"},
    {"EndFullWidthKanji", E, 5, "２１時４５分", "21:45"},
    {"EndKanjiAfterMidnight", E, 5, "25時30分", "01:30"},
    {"EndKanjiMinutesOnly", E, 5, "30分", "00:30"},
    {"KanjiHourTwice", S, 5, "9時30時", nullptr},
    {"KanjiMinutesTwice", E, 5, "9分30分", nullptr},
    {"KanjiMarkAlone", S, 5, "時", nullptr},
    {"KanjiMinuteMarkAlone", E, 5, "分", nullptr},
    {"KanjiMinutes60", E, 5, "9時60分", nullptr},
    {"KanjiLetters", S, 5, "あ時", nullptr},
    // Refusals.
    {"Minutes60", S, 5, "9:60", nullptr},
    {"Minutes75", E, 5, "9:75", nullptr},
    {"OneMinuteDigit", S, 5, "12:5", nullptr},
    {"OneMinuteDigitEnd", E, 5, "12:3", nullptr},
    {"Hour99", S, 5, "99:00", nullptr},
    {"Hour49", E, 5, "49:00", nullptr},
    {"Letters", S, 5, "ab", nullptr},
    {"LettersEnd", E, 5, "ab:cd", nullptr},
    {"TooLong", S, 5, "9:300", nullptr},
    // Nothing but the exact forms: a longer text is never cut down to a time.
    {"ThreeDigitHourEnd", E, 5, "252:30", nullptr},
    {"ThreeDigitHourStart", S, 5, "324:00", nullptr},
    {"FourDigitHour", S, 5, "2400:00", nullptr},
    {"MarkedWithLongMinutes", S, 5, "e12:3456", nullptr},
    {"MarkedWithLongMinutesEnd", E, 5, "e12:3456", nullptr},
    {"SixDigits", E, 5, "123456", nullptr},
    {"ColonOnly", S, 5, ":", nullptr},
    {"SignedHour", S, 5, "+9:00", nullptr},
    {"SpaceInside", E, 5, "9 :00", nullptr},
    {"DoubleMarker", S, 5, "ee9:00", nullptr},
    // The break column.
    {"BreakEmpty", B, 5, "", "0"},
    {"BreakFullWidth", B, 5, "６０", "60"},
    {"BreakPlain", B, 5, "45", "45"},
    {"BreakNegative", B, 5, "-30", nullptr},
    {"BreakFullWidthNegative", B, 5, "－３０", nullptr},
    {"BreakText", B, 5, "abc", nullptr},
};

// GoogleTest builds the test name from the label, so a new row needs a label of its own made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Examples, ParseTimeCellTest, ::testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct GraceCellCase {
    const char* label;
    TimeCellColumn column;
    int unit;
    // Minutes of leeway in the employee's disfavour or favour depending on the column: a start may
    // run this far past a unit and still go down, an end may fall this far short of one and still
    // go up.
    int grace;
    const char* typed;
    const char* stored;
};

void PrintTo(const GraceCellCase& c, std::ostream* os) { *os << c.label; }

class ParseTimeCellGraceTest : public ::testing::TestWithParam<GraceCellCase> {};

// Rounding works on the parsed time, and the marker is decided after it: 4:55 rounds up to 05:00,
// reaches the base hour and is stored unmarked, while 2:55 becomes e03:00.
TEST_P(ParseTimeCellGraceTest, RoundedAfterParsing)
{
    const GraceCellCase c = GetParam();
    HourOptions o;
    o.baseHour = 5;
    o.graceRounding = true;
    o.unitMinutes = c.unit;
    o.roundingGraceMinutes = c.grace;
    const TimeCellResult r = ParseTimeCell(QString::fromUtf8(c.typed), c.column, o);
    ASSERT_TRUE(r.accepted) << r.message.toStdString();
    EXPECT_EQ(r.text, QString::fromUtf8(c.stored));
}

// With unit 15 and grace 5, a start at 9:05 is 5 minutes past 9:00 and goes down, while 9:06 goes
// up to 09:15. An end at 17:55 is 5 minutes short of 18:00 and goes up, while 17:54 drops to
// 17:45. A result is not folded again: 24:57 gives 25:00, although 25:00 typed without rounding is
// stored as 01:00.
const GraceCellCase kGraceCellCases[] = {
    {"StartUp", S, 15, 5, "906", "09:15"},
    {"StartDown", S, 15, 5, "9:05", "09:00"},
    {"StartUnit30", S, 30, 5, "９：０６", "09:30"},
    {"StartCarryTo24", S, 15, 5, "23:55", "24:00"},
    {"MarkedStartLiftedToBase", S, 15, 5, "4:55", "05:00"},
    {"MarkedStartStaysMarked", S, 15, 5, "2:55", "e03:00"},
    {"StartTypedTwoRounded", S, 15, 5, "2:00", "e02:00"},
    {"EndDown", E, 15, 5, "17:54", "17:45"},
    {"EndUp", E, 15, 5, "1755", "18:00"},
    {"EndCarryTo25", E, 15, 5, "24:57", "25:00"},
    {"EndUnit30", E, 30, 5, "17:24", "17:00"},
    {"EndNoGrace", E, 15, 0, "17:14", "17:00"},
};

INSTANTIATE_TEST_SUITE_P(Examples, ParseTimeCellGraceTest, ::testing::ValuesIn(kGraceCellCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ToHalfWidth, DigitsColonLetters)
{
    EXPECT_EQ(ToHalfWidth(u"１７：３０"_s), u"17:30"_s);
    EXPECT_EQ(ToHalfWidth(u"ｅ０１：００"_s), u"e01:00"_s);
    // Letters keep their case and the wide space becomes a plain one. Kana have no counterpart
    // here and pass through unchanged, as the next check shows.
    EXPECT_EQ(ToHalfWidth(u"ＡＢｃ　"_s), u"ABc "_s);
    EXPECT_EQ(ToHalfWidth(u"あ9"_s), u"あ9"_s);
}

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// The fixed 0:00-24:00 axis: the same parsing, no start marked (whatever
// the base hour says), starts rounded without the marker rule.
struct DayAxisCase {
    const char* label;
    TimeCellColumn column;
    const char* typed;
    bool grace;
    const char* stored;
};
void PrintTo(const DayAxisCase& c, std::ostream* os) { *os << c.label; }

class ParseTimeCellDayAxisTest : public ::testing::TestWithParam<DayAxisCase> {};

TEST_P(ParseTimeCellDayAxisTest, Stored)
{
    const DayAxisCase c = GetParam();
    HourOptions o;
    // Kept at 5 on purpose: without the fixed axis, 3 typed as a start would be stored as e03:00,
    // so the unmarked 03:00 shows that the base hour is ignored.
    o.baseHour = 5;
    o.fixedDayAxis = true;
    o.graceRounding = c.grace;
    // The unit is not set here, so the two rounding rows rest on the default of unitMinutes and
    // may change with it.
    o.roundingGraceMinutes = 5;
    const TimeCellResult r = ParseTimeCell(QString::fromUtf8(c.typed), c.column, o);
    ASSERT_TRUE(r.accepted) << r.message.toStdString();
    EXPECT_EQ(r.text, QString::fromUtf8(c.stored));
}

// Only the marker goes; folding stays as it was. A start of 24:30 becomes 00:30 while an end keeps
// 24:30, and 48:00 still loses a single day and stays 24:00. An emptied start is plain 00:00, the
// same text as a start typed at midnight.
const DayAxisCase kDayAxisCases[] = {
    {"EarlyStartUnmarked", TimeCellColumn::Start, "3", false, "03:00"},
    {"TypedMarkerDropped", TimeCellColumn::Start, "e9:00", false, "09:00"},
    {"EmptyStartIsMidnight", TimeCellColumn::Start, "", false, "00:00"},
    {"Start2430Folds", TimeCellColumn::Start, "24:30", false, "00:30"},
    {"End2430Stays", TimeCellColumn::End, "24:30", false, "24:30"},
    {"FullWidth2500", TimeCellColumn::Start, "２５：００", false, "01:00"},
    {"Start4800", TimeCellColumn::Start, "48:00", false, "24:00"},
    {"GraceRoundsEarlyStartUnmarked", TimeCellColumn::Start, "0255", true, "03:00"},
    {"GraceCarriesTo24", TimeCellColumn::Start, "23:55", true, "24:00"},
};

INSTANTIATE_TEST_SUITE_P(Examples, ParseTimeCellDayAxisTest, ::testing::ValuesIn(kDayAxisCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez

namespace divez {
namespace {

// Where a typed marker is refused (the one-day editor), every time that
// still begins with it is refused; a plain time is marked as usual.
struct TypedMarkerCase {
    const char* label;
    TimeCellColumn column;
    const char* typed;
    const char* stored;  // nullptr: refused
};
void PrintTo(const TypedMarkerCase& c, std::ostream* os) { *os << c.label; }

class ParseTimeCellTypedMarkerTest : public ::testing::TestWithParam<TypedMarkerCase> {};

TEST_P(ParseTimeCellTypedMarkerTest, RefusedOrMarked)
{
    const TypedMarkerCase c = GetParam();
    HourOptions o;
    o.baseHour = 5;
    // The first table accepts e02:00 with this base hour, so the refusals below come from this
    // option alone.
    o.refuseTypedMarker = true;
    const TimeCellResult r = ParseTimeCell(QString::fromUtf8(c.typed), c.column, o);
    if (!c.stored) {
        EXPECT_FALSE(r.accepted) << r.text.toStdString();
        EXPECT_EQ(r.message, u"時刻に誤りがあります。"_s);
        return;
    }
    ASSERT_TRUE(r.accepted) << r.message.toStdString();
    EXPECT_EQ(r.text, QString::fromUtf8(c.stored));
}

// The wide ｅ is refused like the plain one, so a marker cannot slip in through the input method.
// The end column refuses it as well, though without the option it would just drop it. Since 2:00
// is still stored as e02:00, the stored text of an early start cannot be handed back as typed text
// under this option.
const TypedMarkerCase kTypedMarkerCases[] = {
    {"MarkedStart", TimeCellColumn::Start, "e02:00", nullptr},
    {"MarkedShortStart", TimeCellColumn::Start, "e2", nullptr},
    {"FullWidthMarkedStart", TimeCellColumn::Start, "ｅ０２：００", nullptr},
    {"MarkedEnd", TimeCellColumn::End, "e06:00", nullptr},
    {"PlainEarlyStartIsMarked", TimeCellColumn::Start, "2:00", "e02:00"},
    {"PlainStart", TimeCellColumn::Start, "9", "09:00"},
};

INSTANTIATE_TEST_SUITE_P(Examples, ParseTimeCellTypedMarkerTest, ::testing::ValuesIn(kTypedMarkerCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
