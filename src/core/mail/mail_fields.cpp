/*
 * Decides whether a text may stand in a mail's header fields and brings addresses into one form.
 * The two refusal functions build on LineBreakPosition and IsPlainMailAddress and return the first
 * reason found, so an empty result means the text passed.
 */
#include "core/mail/mail_fields.h"

namespace divez {

int LineBreakPosition(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n'))
            return int(i) + 1;
    }
    return 0;
}

QString SubjectLineBreakMessage(int position)
{
    return QStringLiteral("件名の") + QString::number(position) +
           QStringLiteral("文字目に改行コードが含まれています。件名を修正してください。");
}

bool IsPlainMailAddress(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // A missing "@" gives -1 and a leading one 0, so both fail here, as do a second "@" and an
    // empty domain.
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    static const QString forbidden = QStringLiteral("<>()[]\\,;:\" ");
    for (const QChar c : address) {
        // Control characters and the blank lie below 0x21, so line breaks fail here too.
        if (c.unicode() < 0x21 || c.unicode() > 0x7E || forbidden.contains(c))
            return false;
    }
    return true;
}

QString HeaderTextRefusal(const QString& what, const QString& text)
{
    if (LineBreakPosition(text) > 0)
        return what + QStringLiteral("に改行が含まれています。") + what + QStringLiteral("を修正してください。");
    if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>')))
        return what + QStringLiteral("に「<」または「>」が含まれています。") + what +
               QStringLiteral("を修正してください。");
    return {};
}

QString AddressRefusal(const QString& what, const QString& address)
{
    if (address.isEmpty())
        return what + QStringLiteral("が入力されていません。");
    if (!IsPlainMailAddress(address))
        return what + QStringLiteral("「") + address + QStringLiteral("」は正しいメールアドレスではありません。");
    return {};
}

QString NormaliseTypedAddress(const QString& text)
{
    QString s = text;
    if (s.startsWith(QStringLiteral("mailto:")))
        s = s.mid(7);
    s = s.left(50).toLower();
    // Lower-casing can lengthen a text (İ becomes two characters), so it is cut again.
    return ToHalfWidth(s.left(50));
}

QString AddressFromSenderText(const QString& text)
{
    QString s = ToHalfWidth(text.left(50).toLower().left(50));
    // So "name <a@b>" gives a@b, and a text without brackets stays whole.
    if (const qsizetype lt = s.indexOf(QLatin1Char('<')); lt >= 0)
        s = s.mid(lt + 1);
    if (const qsizetype gt = s.indexOf(QLatin1Char('>')); gt >= 0)
        s = s.left(gt);
    return s;
}

}  // namespace divez
