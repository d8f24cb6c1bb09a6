/*
 * Counts widths by character range and decodes CP932 bytes through the first codec Qt offers; the
 * two functions share no state.
 */
#include "data/text_bytes.h"

#include <QStringDecoder>

namespace divez {

int AnsiByteLength(const QString& text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c <= 0x7F || (c >= 0xFF61 && c <= 0xFF9F)) {
            bytes += 1;
            continue;
        }
        // An unpaired surrogate also counts two; "A", a half-width kana and a kanji give 1 + 1 + 2
        // = 4.
        bytes += 2;
        // Both halves of a surrogate pair make one full-width character.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return bytes;
}

QString DecodeCp932(const QByteArray& bytes)
{
    QStringDecoder decode("windows-31j");
    if (!decode.isValid())
        decode = QStringDecoder("Shift_JIS");
    if (!decode.isValid())
        return QString::fromLocal8Bit(bytes);
    return decode(bytes);
}

}  // namespace divez
