/*
 * Both conversions replace characters one for one in a copy, so length and positions stay the
 * same.
 */
#include "data/half_width.h"

namespace divez {

QString ToHalfWidth(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // These forms mirror ASCII 0x21 to 0x7E, 0xFEE0 higher: １ (0xFF11) becomes 0x31, '1'.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return out;
}

QString ToHalfWidthNumber(const QString& text)
{
    // Full-width －, ， and ． are plain after this; the switch needs only marks outside that range.
    QString out = ToHalfWidth(text);
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 0x30FC:  // ー, the long vowel mark the minus key gives in hiragana mode
        case 0xFF70:  // ｰ
        case 0x2010:  // ‐
        case 0x2011:
        case 0x2012:
        case 0x2013:  // –
        case 0x2212:  // −
            c = QChar(u'-');
            break;
        case 0x3001:  // 、
            c = QChar(u',');
            break;
        case 0x3002:  // 。
            c = QChar(u'.');
            break;
        default:
            break;
        }
    }
    return out;
}

}  // namespace divez
