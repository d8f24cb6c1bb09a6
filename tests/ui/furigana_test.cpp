/*
 * Checks how the kana typed for a name become the half-width reading in a second box. The text
 * functions are compared against tables. The tracker is then fed preedit and commit texts by hand,
 * and the edit it returns tells what to add to the reading and at which end. Last, the capture is
 * attached to real line edits: events go to the name box, and the reading box is looked at
 * afterwards. Order matters throughout, because a commit takes its reading from the preedits sent
 * before it.
 */
#include "ui/furigana_text.h"
#include "ui/furigana_capture.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "support/fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace divez {

// Prints the kind as its number before the quoted text, so a failed comparison shows which of the
// two differs.
void PrintTo(const ReadingEdit& e, std::ostream* os)
{
    *os << "{" << int(e.kind) << ", \"" << e.text.toStdString() << "\"}";
}

namespace {

// The name also becomes part of the test's name, so it must be unique in its table and made of
// letters, digits or underscores.
struct TextCase {
    const char* name;
    QString in;
    QString out;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class HalfWidthTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(HalfWidthTest, Converts)
{
    EXPECT_EQ(ToHalfWidthKana(GetParam().in), GetParam().out);
}

// Half-width voicing marks are characters of their own, so the three characters ガパヴ come out as
// six. Characters without a half-width form, such as ヶ and ヮ, pass through unchanged instead of
// being dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, HalfWidthTest,
    ::testing::Values(
        TextCase{"Empty", QString(), QString()},
        TextCase{"Ascii", u"Abc 123"_s, u"Abc 123"_s},
        TextCase{"FullWidthLetters", u"ＡＢｃ１２３！"_s, u"ABc123!"_s},
        TextCase{"IdeographicSpace", u"ヤマダ　タロウ"_s, u"ﾔﾏﾀﾞ ﾀﾛｳ"_s},
        TextCase{"VoicedAndSemiVoiced", u"ガパヴ"_s, u"ｶﾞﾊﾟｳﾞ"_s},
        TextCase{"SmallKanaAndLongMark", u"ショーット"_s, u"ｼｮｰｯﾄ"_s},
        TextCase{"Punctuation", u"「ア」、。・"_s, u"｢ｱ｣､｡･"_s},
        TextCase{"NoHalfWidthForm", u"ヶヮ"_s, u"ヶヮ"_s},
        TextCase{"KanjiAndHiraganaKept", u"山田やまだ"_s, u"山田やまだ"_s},
        TextCase{"AlreadyHalfWidth", u"ｱｲｳ"_s, u"ｱｲｳ"_s}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlagCase {
    const char* name;
    QString in;
    bool singleByte;
};

// Test listings name a case by its label, not by its bytes.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class SingleByteTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(SingleByteTest, Decides)
{
    EXPECT_EQ(IsSingleByteText(GetParam().in), GetParam().singleByte);
}

// One wide character is enough for false: "a山" fails although it starts with a letter. Half-width
// katakana count as single-byte though they lie outside ASCII, and so does an empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleByteTest,
    ::testing::Values(FlagCase{"Empty", QString(), true},
                      FlagCase{"Ascii", u"abc-12 !"_s, true},
                      FlagCase{"HalfWidthKatakana", u"ﾔﾏﾀﾞｰ"_s, true},
                      FlagCase{"FullWidthKatakana", u"ヤ"_s, false},
                      FlagCase{"Kanji", u"a山"_s, false},
                      FlagCase{"Hiragana", u"や"_s, false},
                      FlagCase{"FullWidthLetter", u"Ａ"_s, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The katakana stay full-width here; narrowing them is left to ToHalfWidthKana. The repeat mark ゝ
// changes along with the letters, while the space and the kanji stay.
TEST(FuriganaTextTest, HiraganaBecomeKatakana)
{
    EXPECT_EQ(ToKatakana(u"やまだ ゔゝ山"_s), u"ヤマダ ヴヽ山"_s);
}

// ---- the tracker, event by event ----

using Kind = ReadingEdit::Kind;

// The last preedit in kana, やまだ, is the reading; the kanji candidates shown after it must not
// overwrite it. The commit uses the reading up, so nothing is left over for the next name.
TEST(FuriganaTrackerTest, KanjiCommitGivesTheKanaTypedBefore)
{
    FuriganaTracker t;
    t.OnPreedit(u"y"_s);
    t.OnPreedit(u"や"_s);
    t.OnPreedit(u"やまd"_s);
    t.OnPreedit(u"やまだ"_s);
    t.OnPreedit(u"山田"_s);  // converting: the reading stays
    t.OnPreedit(u"山多"_s);
    EXPECT_EQ(t.OnCommit(u"山田"_s, QString(), false), (ReadingEdit{Kind::Append, u"ﾔﾏﾀﾞ"_s}));
    EXPECT_TRUE(t.PendingReading().isEmpty());
}

TEST(FuriganaTrackerTest, KatakanaLettersAndDigitsAreTheirOwnReading)
{
    FuriganaTracker t;
    t.OnPreedit(u"たなか"_s);
    EXPECT_EQ(t.OnCommit(u"タナカ"_s, QString(), false), (ReadingEdit{Kind::Append, u"ﾀﾅｶ"_s}));
    // No preedit precedes this commit, so its reading can come from nothing but the committed
    // text.
    EXPECT_EQ(t.OnCommit(u"ＡＢ１"_s, QString(), false), (ReadingEdit{Kind::Append, u"AB1"_s}));
}

TEST(FuriganaTrackerTest, HiraganaCommittedWithoutPreeditAreRead)
{
    FuriganaTracker t;
    EXPECT_EQ(t.OnCommit(u"ゆき"_s, QString(), false), (ReadingEdit{Kind::Append, u"ﾕｷ"_s}));
}

// The last argument of OnCommit tells that the caret stood at the start of the name, which turns
// the edit into a Prepend.
TEST(FuriganaTrackerTest, CaretAtStartPrepends)
{
    FuriganaTracker t;
    t.OnPreedit(u"すずき"_s);
    EXPECT_EQ(t.OnCommit(u"鈴木"_s, QString(), true), (ReadingEdit{Kind::Prepend, u"ｽｽﾞｷ"_s}));
}

// The second argument is what is still being composed after the commit. やまだたろう ends in that たろう,
// so the part before it, やまだ, belongs to 山田, and たろう stays pending until 太郎 is committed.
TEST(FuriganaTrackerTest, PhraseCommittedInPartsSplitsTheReading)
{
    FuriganaTracker t;
    t.OnPreedit(u"やまだたろう"_s);
    EXPECT_EQ(t.OnCommit(u"山田"_s, u"たろう"_s, false), (ReadingEdit{Kind::Append, u"ﾔﾏﾀﾞ"_s}));
    EXPECT_EQ(t.PendingReading(), u"たろう"_s);
    EXPECT_EQ(t.OnCommit(u"太郎"_s, QString(), false), (ReadingEdit{Kind::Append, u"ﾀﾛｳ"_s}));
}

TEST(FuriganaTrackerTest, CancelledCompositionLeavesNoReading)
{
    FuriganaTracker t;
    t.OnPreedit(u"やまだ"_s);
    t.OnPreedit(QString());  // Esc
    // The kanji alone do not tell how they are read, so without pending kana the edit is a default
    // one.
    EXPECT_EQ(t.OnCommit(u"山田"_s, QString(), false), ReadingEdit{});
}

TEST(FuriganaTrackerTest, EmptyCommitChangesNothing)
{
    FuriganaTracker t;
    t.OnPreedit(u"やまだ"_s);
    // The preedit passed along is already kanji, yet the kana typed before it stay pending for the
    // real commit.
    EXPECT_EQ(t.OnCommit(QString(), u"山田"_s, false), ReadingEdit{});
    EXPECT_EQ(t.PendingReading(), u"やまだ"_s);
}

TEST(FuriganaTrackerTest, TypedControlCharactersAppendNothing)
{
    FuriganaTracker t;
    EXPECT_EQ(t.OnTypedText(u"a"_s), (ReadingEdit{Kind::Append, u"a"_s}));
    // Keys such as Return, Backspace, Tab and Escape carry a control character as their text,
    // which must not end up in the reading.
    for (const QString& control : {u"\r"_s, u"\b"_s, u"\t"_s, u"\x7f"_s, u"\x1b"_s, QString()})
        EXPECT_EQ(t.OnTypedText(control), ReadingEdit{});
}

// ---- the capture on real line edits, with synthetic input-method events ----

class FuriganaCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { AttachFuriganaCapture(&name, &reading); }

    void Preedit(const QString& text)
    {
        // Without a commit string the event shows a composition and leaves the box's text() as it
        // was.
        QInputMethodEvent event(text, {});
        QCoreApplication::sendEvent(&name, &event);
    }
    void Commit(const QString& text)
    {
        // The default event has an empty preedit, so it ends the composition in the same step as
        // it inserts the text.
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(&name, &event);
    }
    // Plays a whole conversion: for やま and 山 the preedits are や, やま and 山, followed by the commit
    // of 山.
    void TypeInKanji(const QString& kana, const QString& kanji)
    {
        for (int i = 1; i <= kana.size(); ++i)
            Preedit(kana.left(i));
        Preedit(kanji);
        Commit(kanji);
    }

    // Members are destroyed in reverse order, so the reading box goes before the name box it is
    // attached to.
    QLineEdit name;
    QLineEdit reading;
};

TEST_F(FuriganaCaptureTest, LatinLettersTypedWithTheInputMethodOff)
{
    QTest::keyClicks(&name, QStringLiteral("Tom"));
    QTest::keyClick(&name, Qt::Key_Return);
    QTest::keyClick(&name, Qt::Key_Tab);
    EXPECT_EQ(name.text(), u"Tom"_s);
    EXPECT_EQ(reading.text(), u"Tom"_s);
}

TEST_F(FuriganaCaptureTest, ShortcutsTypeNothing)
{
    QTest::keyClicks(&name, QStringLiteral("ab"));
    // These presses are letter keys too; the modifier has to keep their letters out of the
    // reading.
    QTest::keyClick(&name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&name, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(reading.text(), u"ab"_s);
}

TEST_F(FuriganaCaptureTest, KanjiNameGetsItsHalfWidthReading)
{
    TypeInKanji(u"やまだ"_s, u"山田"_s);
    // The full-width space comes without a preedit and reaches the reading as a plain space.
    Commit(u"　"_s);
    TypeInKanji(u"たろう"_s, u"太郎"_s);
    EXPECT_EQ(name.text(), u"山田　太郎"_s);
    EXPECT_EQ(reading.text(), u"ﾔﾏﾀﾞ ﾀﾛｳ"_s);
}

TEST_F(FuriganaCaptureTest, CommitAtTheStartGoesInFront)
{
    TypeInKanji(u"たろう"_s, u"太郎"_s);
    name.setCursorPosition(0);
    TypeInKanji(u"やまだ"_s, u"山田"_s);
    EXPECT_EQ(name.text(), u"山田太郎"_s);
    EXPECT_EQ(reading.text(), u"ﾔﾏﾀﾞﾀﾛｳ"_s);
}

// A caret inside the name has no matching place in the reading: 中 lands between 山 and 田, but ﾅｶ is
// appended.
TEST_F(FuriganaCaptureTest, CommitInTheMiddleGoesAtTheEnd)
{
    TypeInKanji(u"やまだ"_s, u"山田"_s);
    name.setCursorPosition(1);
    TypeInKanji(u"なか"_s, u"中"_s);
    EXPECT_EQ(name.text(), u"山中田"_s);
    EXPECT_EQ(reading.text(), u"ﾔﾏﾀﾞﾅｶ"_s);
}

TEST_F(FuriganaCaptureTest, CompositionInProgressChangesNothing)
{
    TypeInKanji(u"やまだ"_s, u"山田"_s);
    Preedit(u"た"_s);
    Preedit(u"たろう"_s);
    Preedit(u"太郎"_s);
    EXPECT_EQ(reading.text(), u"ﾔﾏﾀﾞ"_s);
}

TEST_F(FuriganaCaptureTest, DeletingTheWholeNameEmptiesTheReading)
{
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        reading.clear();
        name.clear();
        TypeInKanji(u"やま"_s, u"山"_s);
        // Shows that there is a reading to lose; otherwise the check for an empty box below would
        // prove nothing.
        ASSERT_EQ(reading.text(), u"ﾔﾏ"_s);
        // The caret stands behind 山 after the commit, where Delete would find nothing to remove.
        if (key == Qt::Key_Delete)
            name.setCursorPosition(0);
        QTest::keyClick(&name, key);
        EXPECT_TRUE(name.text().isEmpty());
        EXPECT_TRUE(reading.text().isEmpty()) << int(key);
    }
}

TEST_F(FuriganaCaptureTest, DeletingPartOfTheNameKeepsTheReading)
{
    TypeInKanji(u"やまだ"_s, u"山田"_s);
    QTest::keyClick(&name, Qt::Key_Backspace);
    EXPECT_EQ(name.text(), u"山"_s);
    EXPECT_EQ(reading.text(), u"ﾔﾏﾀﾞ"_s);
}

// Text set by the program is not typing. Even setting an empty name keeps the reading, unlike
// emptying the box by key.
TEST_F(FuriganaCaptureTest, LoadingARecordLeavesItsReadingAlone)
{
    name.setText(u"佐藤"_s);
    reading.setText(u"ｻﾄｳ"_s);
    name.setText(QString());
    EXPECT_EQ(reading.text(), u"ｻﾄｳ"_s);
}

// The name box is empty when typing starts, so the old reading is replaced: ｽｽﾞｷ, not ｻﾄｳｽｽﾞｷ.
TEST_F(FuriganaCaptureTest, NewNameInAnEmptyBoxStartsANewReading)
{
    reading.setText(u"ｻﾄｳ"_s);
    TypeInKanji(u"すずき"_s, u"鈴木"_s);
    EXPECT_EQ(reading.text(), u"ｽｽﾞｷ"_s);
}

TEST_F(FuriganaCaptureTest, StoppedCaptureWritesNothing)
{
    StopFuriganaCapture(&name);
    StopFuriganaCapture(&name);  // twice is harmless
    TypeInKanji(u"やまだ"_s, u"山田"_s);
    EXPECT_TRUE(reading.text().isEmpty());
}

TEST_F(FuriganaCaptureTest, AttachingAgainReplacesTheCapture)
{
    QLineEdit other;
    AttachFuriganaCapture(&name, &other);
    TypeInKanji(u"やまだ"_s, u"山田"_s);
    EXPECT_TRUE(reading.text().isEmpty());
    EXPECT_EQ(other.text(), u"ﾔﾏﾀﾞ"_s);
}

// Uses boxes of its own, because the reading box has to die while the name box still takes input.
// The commit must then reach the name as usual.
TEST(FuriganaCaptureLifetimeTest, ReadingBoxDestroyedFirst)
{
    QLineEdit name;
    auto* reading = new QLineEdit;
    AttachFuriganaCapture(&name, reading);
    delete reading;
    QInputMethodEvent event;
    event.setCommitString(u"山"_s);
    QCoreApplication::sendEvent(&name, &event);
    EXPECT_EQ(name.text(), u"山"_s);
}

}  // namespace
}  // namespace divez
