/*
 * Checks AnsiByteLength against a table of byte counts written out by hand, one test for each row.
 */
#include "data/text_bytes.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

struct ByteCase {
    const char* label;
    const char* text;  // UTF-8
    int bytes;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.label; }

// Half-width katakana count one byte, full-width characters two. 𠮷 takes two UTF-16 units but
// still counts two bytes in all, so 𠮷野 gives 4, where two bytes for each unit would give 6.
const ByteCase kCases[] = {
    {"Empty", "", 0},
    {"Ascii", "abc", 3},
    {"AsciiPunctuationAndSpace", "A-1 ~", 5},
    {"FullWidthKana", "カタカ", 6},
    {"HalfWidthKatakana", "ｶﾀｶ", 3},
    {"HalfWidthKanaEdges", "｡ﾟ", 2},  // U+FF61 and U+FF9F
    {"Kanji", "漢字", 4},
    {"FullWidthLetters", "ＡＢ", 4},
    {"FullWidthSpace", "　", 2},
    {"Mixed", "山田 ﾀﾛｳ様1", 2 + 2 + 1 + 3 + 2 + 1},
    {"SurrogatePair", "𠮷野", 4},
};

class AnsiByteLengthTable : public ::testing::TestWithParam<ByteCase> {};

TEST_P(AnsiByteLengthTable, CountsShiftJisBytes)
{
    const ByteCase& c = GetParam();
    EXPECT_EQ(AnsiByteLength(QString::fromUtf8(c.text)), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, AnsiByteLengthTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace divez
