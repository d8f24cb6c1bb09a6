#pragma once

// Text rules of the furigana capture: how a typed name's reading is derived
// from what the input method reports, without any widget. The name box's
// event filter (shell/furigana_capture.h) feeds a FuriganaTracker and applies
// the ReadingEdit it returns to the reading box.

#include <QString>

namespace divez {

// True when every character has a single-byte form in the Shift-JIS code
// page the peers exchange (ASCII and half-width katakana); true for "".
bool IsSingleByteText(const QString& text);

// Full-width letters, digits, signs, the ideographic space and katakana
// become their single-byte forms (ガ → ｶﾞ, Ａ → A); anything without one
// (kanji, hiragana, ヶ) is left as it stands.
QString ToHalfWidthKana(const QString& text);

// Hiragana become katakana (やまだ → ヤマダ); everything else is kept.
QString ToKatakana(const QString& text);

// True when the text can serve as a reading: kana, letters, digits and
// signs only, nothing that needs a conversion of its own (no kanji).
bool IsReadingText(const QString& text);

// What to do to the reading box.
struct ReadingEdit {
    enum class Kind { None, Append, Prepend, Clear };
    Kind kind = Kind::None;
    QString text;

    bool operator==(const ReadingEdit&) const = default;
};

// Follows one name box's composition. Input methods report what is being
// typed as preedit text (kana until the user converts) and then commit the
// converted text; the reading of a committed name is the last all-kana
// preedit seen before the commit. Not thread-safe; one per name box.
class FuriganaTracker {
public:
    // The preedit text changed (typing or converting, nothing committed).
    void OnPreedit(const QString& preedit);

    // The input method committed text; `preeditAfter` is what stays in
    // composition (the rest of a partly committed phrase). `caretAtStart`:
    // the name box's caret stood at its first position, so the reading goes
    // in front of the existing one.
    ReadingEdit OnCommit(const QString& commit, const QString& preeditAfter, bool caretAtStart);

    // Text typed with the input method off: appended as typed, control
    // characters dropped.
    ReadingEdit OnTypedText(const QString& text) const;

    // The kana reading currently waiting for a commit ("" when none).
    QString PendingReading() const { return kana_; }

private:
    QString kana_;
};

}  // namespace divez
