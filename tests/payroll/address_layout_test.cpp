/*
 * Checks how an employee's address is laid out on a postcard or envelope, without a printer or a
 * window. The paper kind and the printer's offsets give counts of blank lines and spaces; those
 * counts and the address fields give a list of font, blank, text and line steps. Most tests
 * compare these values directly, and the last one plays a step list on a recording canvas to get
 * positions in millimetres. Postal code rows inside the step lists are built with the same
 * functions that the postal row tests check against written-out strings, so a mistake in those
 * functions shows there first.
 */
#include "core/payroll/address_layout.h"
#include "core/payroll/address_print.h"
#include "core/printing/print_canvas.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

// The full-width space U+3000. Naming it keeps it apart from the ASCII spaces that the postal rows
// mix with it.
const QString I = QString(QChar(0x3000));

// One row checks one direction: `lines` decides whether the offset is read as a top or as a left
// margin. The adjustment is a double because a user may enter halves.
struct CountRow {
    const char* name;
    AddressPaperKind kind;
    int offsetTwips;
    double adjustment;
    bool lines;  // true: blank-line count from the top margin; false: spaces from the left
    int expected;
};

class AddressCountTest : public ::testing::TestWithParam<CountRow> {};

TEST_P(AddressCountTest, CountFollowsMarginAndAdjustment)
{
    const CountRow& row = GetParam();
    // A larger margin gives a smaller or equal count: on a postcard a top margin of 0 gives 7
    // lines, 255 gives 6, and 300 and 400 both give 5.
    const int base = row.lines ? BaseLineCount(row.kind, row.offsetTwips)
                               : BaseSpaceCount(row.kind, row.offsetTwips);
    // The adjustment is added to the base and halves round to the even number. For a postcard top
    // of 255 the base is 6, so 2.5 gives 8.5 and then 8, while -5 gives 1.
    EXPECT_EQ(AdjustedCount(row.adjustment, base), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressCountTest,
    ::testing::Values(
        CountRow{"PostcardTop255NoAdjustment", AddressPaperKind::Postcard, 255, 0, true, 6},
        CountRow{"PostcardTop255AtFloor", AddressPaperKind::Postcard, 255, -5, true, 1},
        CountRow{"PostcardTop255HalfRoundsToEven", AddressPaperKind::Postcard, 255, 2.5, true, 8},
        CountRow{"PostcardTopZero", AddressPaperKind::Postcard, 0, 0, true, 7},
        CountRow{"PostcardTop5mm", AddressPaperKind::Postcard, 300, 0, true, 5},
        CountRow{"PostcardTopBeyondTable", AddressPaperKind::Postcard, 400, 0, true, 5},
        CountRow{"EnvelopeLeft170", AddressPaperKind::StandardEnvelope, 170, 0, false, 11},
        CountRow{"EnvelopeLeft255", AddressPaperKind::StandardEnvelope, 255, 0, false, 10},
        CountRow{"EnvelopeLeft312", AddressPaperKind::StandardEnvelope, 312, 0, false, 9},
        CountRow{"EnvelopeTop255", AddressPaperKind::StandardEnvelope, 255, 0, true, 8},
        CountRow{"PostcardLeftZero", AddressPaperKind::Postcard, 0, 0, false, 4},
        CountRow{"PostcardLeftAtFloor", AddressPaperKind::Postcard, 300, -2, false, 0},
        CountRow{"NeverBelowZero", AddressPaperKind::Postcard, 300, -5, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ZipRow {
    const char* name;
    QString zip;
    QString rowB;
};

class PostalRowTest : public ::testing::TestWithParam<ZipRow> {};

// Seven digits, with or without a hyphen, fill the row, and full-width digits pass through
// unconverted. A text of six or nine characters leaves the digits out but keeps the spacing,
// including the ASCII space before the fourth place.
TEST_P(PostalRowTest, DigitsGoIntoTheBoxes)
{
    EXPECT_EQ(PostalDigitRowB(PostalDigits(GetParam().zip)), GetParam().rowB);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PostalRowTest,
    ::testing::Values(
        ZipRow{"EightWithHyphen", u"123-4567"_s, u"1"_s + I + u"2"_s + I + u"3"_s + I + u" 4"_s + I
                                                      + u"5"_s + I + u"6"_s + I + u"7"_s},
        ZipRow{"SevenDigits", u"1234567"_s, u"1"_s + I + u"2"_s + I + u"3"_s + I + u" 4"_s + I
                                                 + u"5"_s + I + u"6"_s + I + u"7"_s},
        ZipRow{"FullWidthKeptAsTyped", u"１２３－４５６７"_s,
               u"１"_s + I + u"２"_s + I + u"３"_s + I + u" ４"_s + I + u"５"_s + I + u"６"_s + I
                   + u"７"_s},
        ZipRow{"SixCharactersOnlySpacing", u"123456"_s, I + I + I + u" "_s + I + I + I},
        ZipRow{"NineCharactersOnlySpacing", u"123-45678"_s, I + I + I + u" "_s + I + I + I},
        ZipRow{"EmptyOnlySpacing", QString(), I + I + I + u" "_s + I + I + I}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the gaps are uneven mixes of full-width and ASCII spaces, so the exact string is what has
// to stay the same.
TEST(PostalRow, LargeEnvelopeSpacing)
{
    EXPECT_EQ(PostalDigitRowA(PostalDigits(u"123-4567"_s)),
              u"1"_s + I + u"  2"_s + I + u"  3 "_s + I + u" 4 "_s + I + u"5 "_s + I + u"6   7"_s);
}

TEST(AddressBlock, PostcardStepsInOrder)
{
    const AddressFields f{u"山田太郎"_s, u"123-4567"_s, u"東京都千代田区1-1"_s, u"ビル2F"_s};
    const QString mincho = u"ＭＳ 明朝"_s;
    // The steps open with the proportional face for the postal digits although the caller passes
    // the plain one; the lines from the 〒 code onward use the font that was passed.
    const QString p = u"ＭＳ Ｐ明朝"_s;
    // The last argument is the left and then the top offset. A left of 0 gives the 4 spaces and a
    // top of 255 the 6 blank lines below, as in the count table.
    const auto steps = AddressBlockSteps(AddressPaperKind::Postcard, f, mincho, 0, 0, {0, 255});
    // Order matters because a blank step advances by the font set before it: 6 lines at 4 points
    // are 24 points, but 4 lines at 16 points are 64. The text step does not end its line, so the
    // digits follow the 4 spaces on the same one.
    const QList<AddressStep> expected{
        FontStep(p, 4), BlankStep(6), TextStep(Spaces(4)), FontStep(p, 16),
        LineStep(Spaces(24) + PostalDigitRowB(PostalDigits(f.zip))), FontStep(mincho, 16),
        BlankStep(4), FontStep(mincho, 12), LineStep(Spaces(6) + u"〒123-4567"_s),
        LineStep(Spaces(6) + f.address1), LineStep(Spaces(6) + f.address2), BlankStep(1),
        FontStep(mincho, 14), LineStep(Spaces(8) + u"山田太郎"_s + I + u"様"_s)};
    EXPECT_EQ(steps, expected);
}

TEST(AddressBlock, StandardEnvelopeHasGapsAfterCodeAndBeforeName)
{
    const AddressFields f{u"山田"_s, u"1234567"_s, u"a"_s, u"b"_s};
    const auto steps = AddressBlockSteps(AddressPaperKind::StandardEnvelope, f, u"F"_s, 0, 0, {170, 170});
    // One step more than the postcard's 14, namely the blank line after the 〒 code. The size is
    // asserted first because the checks below index up to 14.
    ASSERT_EQ(steps.size(), 15);
    EXPECT_EQ(steps[1], BlankStep(9));
    EXPECT_EQ(steps[2], TextStep(Spaces(11)));
    EXPECT_EQ(steps[4], LineStep(Spaces(34) + PostalDigitRowB(PostalDigits(f.zip))));
    EXPECT_EQ(steps[6], BlankStep(8));
    EXPECT_EQ(steps[8], LineStep(Spaces(10) + u"〒1234567"_s));
    EXPECT_EQ(steps[9], BlankStep(1));
    EXPECT_EQ(steps[12], BlankStep(2));
    EXPECT_EQ(steps[14], LineStep(Spaces(12) + u"山田"_s + I + u"様"_s));
}

TEST(AddressBlock, LargeEnvelopesIgnoreAdjustmentsAndMargins)
{
    const AddressFields f{u"とても長い名前の従業員さんです"_s, u"123-4567"_s, u"a"_s, u"b"_s};
    const auto a4 = AddressBlockSteps(AddressPaperKind::EnvelopeA4, f, u"F"_s, 50, 50, {300, 300});
    // Adjustments of 50 and margins of 300 must give the same list as zeros, since the large
    // envelopes use fixed counts.
    EXPECT_EQ(a4, AddressBlockSteps(AddressPaperKind::EnvelopeA4, f, u"F"_s, 0, 0, {}));
    EXPECT_EQ(a4[1], BlankStep(9));
    // The digit row sits at index 3, not 4 as on the standard envelope, and carries its whole
    // indent of 64 spaces itself.
    EXPECT_EQ(a4[3], LineStep(Spaces(64) + PostalDigitRowA(PostalDigits(f.zip))));
    EXPECT_EQ(a4[7], LineStep(Spaces(33) + u"〒123-4567"_s));
    EXPECT_EQ(a4.last(), LineStep(Spaces(36) + f.name + I + u"様"_s));
    const auto a5 = AddressBlockSteps(AddressPaperKind::EnvelopeA5, f, u"F"_s, 0, 0, {});
    EXPECT_EQ(a5[1], BlankStep(4));
    EXPECT_EQ(a5[3], LineStep(Spaces(46) + PostalDigitRowA(PostalDigits(f.zip))));
    EXPECT_EQ(a5.last(), LineStep(Spaces(27) + f.name + I + u"様"_s));
}

struct NameRow {
    const char* name;
    AddressPaperKind kind;
    int length;
    double size;
};

class NameSizeTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(NameSizeTest, SizeFollowsLength)
{
    // The same character is repeated, so length is all that varies. On the postcard and the
    // standard envelope 11 characters still print at 14 points and 12 drop to 11 points.
    EXPECT_EQ(NamePointSize(GetParam().kind, QString(GetParam().length, QChar(0x5c71))),
              GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameSizeTest,
    ::testing::Values(NameRow{"PostcardEleven", AddressPaperKind::Postcard, 11, 14},
                      NameRow{"PostcardTwelve", AddressPaperKind::Postcard, 12, 11},
                      NameRow{"EnvelopeEleven", AddressPaperKind::StandardEnvelope, 11, 14},
                      NameRow{"EnvelopeTwelve", AddressPaperKind::StandardEnvelope, 12, 11},
                      NameRow{"A5Twelve", AddressPaperKind::EnvelopeA5, 12, 12},
                      NameRow{"A4Three", AddressPaperKind::EnvelopeA4, 3, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// A twip is 1/1440 inch, so 100 pixels at 600 dpi are 100 × 1440 / 600 = 240. A resolution of zero
// gives 0 instead of a division by zero.
TEST(PhysicalOffset, PixelsToTwipsRoundHalfToEven)
{
    EXPECT_EQ(DevicePixelsToTwips(100, 600), 240);
    EXPECT_EQ(DevicePixelsToTwips(0, 600), 0);
    // 1 px at 2880 dpi is half a twip: rounds to 0; 3 px is 1.5 → 2.
    EXPECT_EQ(DevicePixelsToTwips(1, 2880), 0);
    EXPECT_EQ(DevicePixelsToTwips(3, 2880), 2);
    EXPECT_EQ(DevicePixelsToTwips(5, 0), 0);
}

// Paper size, offsets and rectangle are all in twips. The expected values read left, top, right,
// bottom.
struct RectRow {
    const char* name;
    AddressPaperKind kind;
    int w, h;
    PhysicalOffset off;
    BodyTwipsRect expected;
};

class BodyRectTest : public ::testing::TestWithParam<RectRow> {};

TEST_P(BodyRectTest, SitsAtFixedPlacesOnThePaper)
{
    const RectRow& r = GetParam();
    // Offsets are subtracted because drawing starts at the printable corner: a left of 284 less
    // 170 is 114, and a bottom of 13323 less 255 is 13068. The right edges in the table fit width
    // - 283.5 - left offset with halves rounded to even, so 5669 (5385.5) and 5670 (5386.5) both
    // give 5386.
    EXPECT_EQ(BodyRectangle(r.kind, r.w, r.h, r.off), r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BodyRectTest,
    ::testing::Values(
        RectRow{"PostcardNoMargin", AddressPaperKind::Postcard, 5669, 8391, {0, 0},
                {284, 4536, 5386, 8391}},
        RectRow{"PostcardEvenWidth", AddressPaperKind::Postcard, 5670, 8391, {0, 0},
                {284, 4536, 5386, 8391}},
        RectRow{"EnvelopeWithMargins", AddressPaperKind::StandardEnvelope, 6803, 13323, {170, 255},
                {114, 7683, 6350, 13068}},
        RectRow{"A5", AddressPaperKind::EnvelopeA5, 9000, 13000, {0, 0}, {284, 7938, 8716, 13000}},
        RectRow{"A4", AddressPaperKind::EnvelopeA4, 13606, 18822, {101, 101},
                {183, 8971, 13222, 18721}}),
    [](const auto& info) { return std::string(info.param.name); });

// Text goes in and text comes out. The two boxes have different floors, -2 across and -5 down;
// empty or non-numeric text becomes 0, and a valid decimal such as 2.5 is left as typed.
TEST(OffsetBox, EmptyAndBelowFloorAreMended)
{
    EXPECT_EQ(NormalizedOffsetText(QString(), kHorizontalOffsetFloor), u"0"_s);
    EXPECT_EQ(NormalizedOffsetText(u"-3"_s, kHorizontalOffsetFloor), u"-2"_s);
    EXPECT_EQ(NormalizedOffsetText(u"-9"_s, kVerticalOffsetFloor), u"-5"_s);
    EXPECT_EQ(NormalizedOffsetText(u"2.5"_s, kVerticalOffsetFloor), u"2.5"_s);
    EXPECT_EQ(NormalizedOffsetText(u"abc"_s, kVerticalOffsetFloor), u"0"_s);
}

// The dialog divides these widths by 15 to get the editor's wrap width, so a change here also
// moves the line breaks on screen.
TEST(PaperKinds, WrapWidthsAndKeys)
{
    EXPECT_EQ(PaperInfo(AddressPaperKind::Postcard).wrapWidthTwips, 5103);
    EXPECT_EQ(PaperInfo(AddressPaperKind::StandardEnvelope).wrapWidthTwips, 6237);
    EXPECT_EQ(PaperInfo(AddressPaperKind::EnvelopeA5).wrapWidthTwips, 8505);
    EXPECT_EQ(PaperInfo(AddressPaperKind::EnvelopeA4).wrapWidthTwips, 13608);
    EXPECT_STREQ(PaperInfo(AddressPaperKind::EnvelopeA4).bodyFileKey, "Settings/sFile2");
}

TEST(AddressBlock, PlayedOnACanvasLinesFollowTheFontHeight)
{
    // Cell metric: one line of a font is its size in points.
    RecordingCanvas canvas(RecordingCanvas::Metric::Cells);
    const AddressFields f{u"山田"_s, u"123-4567"_s, u"住所一"_s, u"住所二"_s};
    PlayAddressSteps(canvas, AddressBlockSteps(AddressPaperKind::Postcard, f, u"ＭＳ 明朝"_s, 0, 0, {0, 255}));
    ASSERT_TRUE(canvas.EndDoc());
    const double pt = 25.4 / 72;
    QList<PrintOp> texts;
    for (const PrintOp& op : canvas.Ops())
        if (op.kind == PrintOp::Kind::Text)
            texts.append(op);
    // The margin spaces, the digit row, the 〒 line, two address lines and the name. Blank and font
    // steps leave no text operation.
    ASSERT_EQ(texts.size(), 6);
    // 6 blank 4-point lines, then 4 spaces at 4 pt and the code row at 16 pt on that line.
    EXPECT_NEAR(texts[0].y1, 6 * 4 * pt, 1e-9);
    EXPECT_NEAR(texts[1].y1, 6 * 4 * pt, 1e-9);
    // The digit row begins where the 4 small spaces end, so the left margin is measured in 4-point
    // cells, not 16-point ones.
    EXPECT_NEAR(texts[1].x1, RecordingCanvas::CellWidthMm(Spaces(4), 4), 1e-9);
    // Then the 16-point line, 4 blank 16-point lines and the 12-point lines.
    const double code = 6 * 4 * pt + 16 * pt + 4 * 16 * pt;
    // In points this is 24 + 16 + 64 = 104. Three 12-point lines and one blank one then put the
    // name at 152 points, about 53.6 mm.
    EXPECT_NEAR(texts[2].y1, code, 1e-9);
    EXPECT_EQ(texts[2].text, Spaces(6) + u"〒123-4567"_s);
    EXPECT_NEAR(texts[3].y1, code + 12 * pt, 1e-9);
    EXPECT_NEAR(texts[4].y1, code + 24 * pt, 1e-9);
    // One blank 12-point line before the name at 14 points.
    EXPECT_NEAR(texts[5].y1, code + 48 * pt, 1e-9);
    EXPECT_EQ(texts[5].font.size, 14);
    EXPECT_EQ(texts[5].text, Spaces(8) + u"山田　様"_s);
}

}  // namespace
}  // namespace divez
