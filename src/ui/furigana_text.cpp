#include "ui/furigana_text.h"

#include <array>

namespace divez {
namespace {

// Half-width forms of the katakana U+30A1..U+30FA, "" where none exists.
constexpr std::array<const char16_t*, 90> kHalfKatakana = {
    u"ｧ", u"ｱ", u"ｨ", u"ｲ", u"ｩ", u"ｳ", u"ｪ", u"ｴ", u"ｫ", u"ｵ",  // ァアィイゥウェエォオ
    u"ｶ", u"ｶﾞ", u"ｷ", u"ｷﾞ", u"ｸ", u"ｸﾞ", u"ｹ", u"ｹﾞ", u"ｺ", u"ｺﾞ",  // カガキギクグケゲコゴ
    u"ｻ", u"ｻﾞ", u"ｼ", u"ｼﾞ", u"ｽ", u"ｽﾞ", u"ｾ", u"ｾﾞ", u"ｿ", u"ｿﾞ",  // サザシジスズセゼソゾ
    u"ﾀ", u"ﾀﾞ", u"ﾁ", u"ﾁﾞ", u"ｯ", u"ﾂ", u"ﾂﾞ", u"ﾃ", u"ﾃﾞ", u"ﾄ",  // タダチヂッツヅテデト
    u"ﾄﾞ", u"ﾅ", u"ﾆ", u"ﾇ", u"ﾈ", u"ﾉ", u"ﾊ", u"ﾊﾞ", u"ﾊﾟ", u"ﾋ",  // ドナニヌネノハバパヒ
    u"ﾋﾞ", u"ﾋﾟ", u"ﾌ", u"ﾌﾞ", u"ﾌﾟ", u"ﾍ", u"ﾍﾞ", u"ﾍﾟ", u"ﾎ", u"ﾎﾞ",  // ビピフブプヘベペホボ
    u"ﾎﾟ", u"ﾏ", u"ﾐ", u"ﾑ", u"ﾒ", u"ﾓ", u"ｬ", u"ﾔ", u"ｭ", u"ﾕ",  // ポマミムメモャヤュユ
    u"ｮ", u"ﾖ", u"ﾗ", u"ﾘ", u"ﾙ", u"ﾚ", u"ﾛ", u"", u"ﾜ", u"",  // ョヨラリルレロヮワヰ
    u"", u"ｦ", u"ﾝ", u"ｳﾞ", u"", u"", u"ﾜﾞ", u"", u"", u"ｦﾞ",  // ヱヲンヴヵヶヷヸヹヺ
};

// Signs of the kana block with single-byte forms.
QString HalfWidthSign(char16_t c)
{
    switch (c) {
    case u'\u3000': return QStringLiteral(" ");
    case u'、': return QStringLiteral("､");
    case u'。': return QStringLiteral("｡");
    case u'「': return QStringLiteral("｢");
    case u'」': return QStringLiteral("｣");
    case u'・': return QStringLiteral("･");
    case u'ー': return QStringLiteral("ｰ");
    case u'゛': return QStringLiteral("ﾞ");
    case u'゜': return QStringLiteral("ﾟ");
    case u'￥': return QStringLiteral("\\");
    default: return QString();
    }
}

}  // namespace

bool IsSingleByteText(const QString& text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x80 && !(c >= 0xFF61 && c <= 0xFF9F))
            return false;
    }
    return true;
}

QString ToHalfWidthKana(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out += QChar(char16_t(c - 0xFF01 + 0x21));
        } else if (c >= 0x30A1 && c <= 0x30FA && *kHalfKatakana[c - 0x30A1] != u'\0') {
            out += QString::fromUtf16(kHalfKatakana[c - 0x30A1]);
        } else if (const QString sign = HalfWidthSign(c); !sign.isEmpty()) {
            out += sign;
        } else {
            out += ch;
        }
    }
    return out;
}

QString ToKatakana(const QString& text)
{
    QString out = text;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E)
            ch = QChar(char16_t(c + 0x60));
    }
    return out;
}

bool IsReadingText(const QString& text)
{
    return IsSingleByteText(ToHalfWidthKana(ToKatakana(text)));
}

void FuriganaTracker::OnPreedit(const QString& preedit)
{
    // While converting, the preedit shows kanji candidates: the kana typed
    // before stay the reading. An empty preedit without a commit means the
    // composition was cancelled.
    if (preedit.isEmpty())
        kana_.clear();
    else if (IsReadingText(preedit))
        kana_ = preedit;
}

ReadingEdit FuriganaTracker::OnCommit(const QString& commit, const QString& preeditAfter,
                                      bool caretAtStart)
{
    if (commit.isEmpty()) {
        OnPreedit(preeditAfter);
        return {};
    }
    QString reading;
    const QString narrow = ToHalfWidthKana(commit);
    if (IsSingleByteText(narrow)) {
        // Katakana, letters and digits are their own reading.
        reading = narrow;
        kana_.clear();
    } else {
        QString kana = kana_;
        if (kana.isEmpty() && IsReadingText(commit))
            kana = commit;  // hiragana committed as they were typed
        // A phrase committed in parts leaves the rest in composition: the
        // committed part's reading is the kana without that rest.
        if (!preeditAfter.isEmpty() && IsReadingText(preeditAfter) &&
            kana.size() > preeditAfter.size() && kana.endsWith(preeditAfter)) {
            kana.chop(preeditAfter.size());
        }
        reading = ToHalfWidthKana(ToKatakana(kana));
        kana_.clear();
    }
    if (!preeditAfter.isEmpty() && IsReadingText(preeditAfter))
        kana_ = preeditAfter;
    if (reading.isEmpty())
        return {};
    return {caretAtStart ? ReadingEdit::Kind::Prepend : ReadingEdit::Kind::Append, reading};
}

ReadingEdit FuriganaTracker::OnTypedText(const QString& text) const
{
    QString typed;
    for (const QChar ch : text) {
        if (ch.unicode() >= 32 && ch.unicode() != 0x7F)
            typed += ch;
    }
    typed = ToHalfWidthKana(typed);
    if (typed.isEmpty())
        return {};
    return {ReadingEdit::Kind::Append, typed};
}

}  // namespace divez
