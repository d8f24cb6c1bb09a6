/*
 * Turns one mail into the bytes handed to an SMTP server, and reads encoded header texts back.
 * BuildMimeMessage writes the header block first, passing sender name and subject through
 * EncodeHeaderWords, then adds the body and the attachments as base64 wrapped by Base64Lines.
 * DecodeHeaderWords undoes encoded words and also takes the Q encoding and other charsets, which
 * nothing here writes. Between calls only the compiled pattern and the MIME database are kept.
 */
#include "core/mail/mime_message.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

namespace divez {
namespace {

// Decides whether a text may stand in a header as it is. Control characters count as not plain, so
// a text with a line break is base64 encoded and cannot begin a header line of its own.
bool IsPlainAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    // A reader would take a literal "=?" for the start of an encoded word, so such a text is
    // encoded although it is ASCII.
    return !text.contains(QStringLiteral("=?"));
}

// Base64 of at most 45 UTF-8 bytes per word keeps each encoded word within
// the 75 characters RFC 2047 allows; words split between characters only.
QList<QByteArray> EncodedWords(const QString& text)
{
    // 45 bytes give 60 base64 characters, 72 with the 12 of the frame. Fifteen kana of 3 bytes
    // each fill a word exactly; a sixteenth would make 48, so it opens the next word.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character: its halves have no UTF-8 form of their own
        // and would be lost if converted apart.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, len).toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
            chunk.clear();
        }
        chunk.append(bytes);
        i += len;
    }
    if (!chunk.isEmpty())
        words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    return words;
}

// Empty data gives no line at all. Otherwise the last line ends in CR LF too, so a boundary
// appended next starts on a line of its own.
QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // 100 bytes become 136 characters in lines of 76 and 60; 136 + 1 * 2 + 2 = 140 is the exact
    // size with both line ends.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out.append(b64.mid(i, 76)).append("\r\n");
    return out;
}

QByteArray RfcDate(const QDateTime& when)
{
    const int offset = when.offsetFromUtc() / 60;
    // The sign is kept apart so that hours and minutes come from a positive number: 3 h 30 min
    // west of UTC gives offset -210, a = 210 and the text "-0330".
    const int a = offset < 0 ? -offset : offset;
    // The C locale gives English day and month names whatever language the user has set.
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           (offset < 0 ? "-" : "+") + QByteArray::number(a / 60).rightJustified(2, '0') +
           QByteArray::number(a % 60).rightJustified(2, '0');
}

// The content of each part is base64, whose alphabet has no underscore, so this text cannot turn
// up inside a part and end it early.
QByteArray Boundary()
{
    QByteArray b = "=_divez_";
    for (int i = 0; i < 4; ++i)
        b += QByteArray::number(QRandomGenerator::global()->generate(), 16);
    return b;
}

// RFC 2231 filename*=UTF-8''percent-encoded.
QByteArray ExtendedFileName(const QString& name)
{
    return "UTF-8''" + name.toUtf8().toPercentEncoding();
}

// Brings one encoded word back to bytes, then to characters by its charset. A charset without a
// decoder is read as Latin-1, so the word still shows something.
QString DecodeWord(const QByteArray& charset, char encoding, const QByteArray& text)
{
    QByteArray bytes;
    if (encoding == 'B' || encoding == 'b') {
        bytes = QByteArray::fromBase64(text);
    } else {
        QByteArray q = text;
        // Must come before the decoding: a real underscore is written as =5F and would otherwise
        // become a blank as well. "a_b=5Fc" gives "a b_c".
        q.replace('_', ' ');
        bytes = QByteArray::fromPercentEncoding(q, '=');
    }
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

}  // namespace

QByteArray EncodeHeaderWords(const QString& text)
{
    if (IsPlainAscii(text))
        return text.toLatin1();
    return EncodedWords(text).join("\r\n ");
}

QString DecodeHeaderWords(const QByteArray& value)
{
    static const QRegularExpression word(
        QStringLiteral(R"(=\?([^?]+)\?([BbQq])\?([^?]*)\?=)"));
    // Latin-1 maps each byte to one character and back, so the bytes reach DecodeWord unchanged.
    const QString text = QString::fromLatin1(value);
    QString out;
    qsizetype last = 0;
    bool previousWasWord = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString between = text.mid(last, m.capturedStart() - last);
        // Blanks between two encoded words are not part of the text.
        if (!(previousWasWord && between.trimmed().isEmpty()))
            out += between;
        out += DecodeWord(m.captured(1).toLatin1(), m.captured(2).at(0).toLatin1(),
                          m.captured(3).toLatin1());
        last = m.capturedEnd();
        previousWasWord = true;
    }
    out += text.mid(last);
    return out;
}

QStringList SplitAttachmentList(const QString& list)
{
    QStringList paths;
    // Splitting an empty text yields one empty piece; skipping it makes the result an empty list.
    for (const QString& p : list.split(QLatin1Char('\t'))) {
        if (!p.isEmpty())
            paths.append(p);
    }
    return paths;
}

QString JoinAttachmentList(const QStringList& paths)
{
    return paths.join(QLatin1Char('\t'));
}

Result<QByteArray> BuildMimeMessage(const MailMessage& message)
{
    QByteArray head;
    head += "Date: " + RfcDate(message.date) + "\r\n";
    head += "From: ";
    if (!message.fromName.isEmpty())
        head += EncodeHeaderWords(message.fromName) + " ";
    head += "<" + message.fromAddress.toUtf8() + ">\r\n";
    head += "To: <" + message.toAddress.toUtf8() + ">\r\n";
    head += "Subject: " + EncodeHeaderWords(message.subject) + "\r\n";
    const QString domain = message.fromAddress.section(QLatin1Char('@'), 1);
    // Messages built in the same millisecond are told apart by the random number. The domain is
    // what follows the first "@"; an address without one gets "localhost".
    head += "Message-ID: <" + QByteArray::number(message.date.toMSecsSinceEpoch()) + "." +
            QByteArray::number(QRandomGenerator::global()->generate(), 16) + "@" +
            (domain.isEmpty() ? QByteArray("localhost") : domain.toUtf8()) + ">\r\n";
    head += "MIME-Version: 1.0\r\n";

    // Ends its headers with a blank line and so fits two places: right after head it completes the
    // message's own headers, after a delimiter it is the first part.
    const QByteArray bodyPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n" +
                                Base64Lines(message.body.toUtf8());
    if (message.attachments.isEmpty())
        return Result<QByteArray>::Ok(head + bodyPart);

    const QByteArray boundary = Boundary();
    QByteArray out = head + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + bodyPart;
    static const QMimeDatabase mimeTypes;
    for (const QString& path : message.attachments) {
        QFile file(path);
        // The first unreadable attachment fails the whole build; no message lacking a file is
        // returned.
        if (!file.open(QIODevice::ReadOnly))
            return Result<QByteArray>::Fail(QStringLiteral("添付ファイルを読み込めません: ") + path);
        const QByteArray data = file.readAll();
        const QString name = QFileInfo(path).fileName();
        const QByteArray type = mimeTypes.mimeTypeForFileNameAndData(name, data).name().toLatin1();
        out += "--" + boundary + "\r\n";
        // Long names come back from EncodeHeaderWords folded; the folds are taken out because the
        // words stand inside a quoted value here.
        out += "Content-Type: " + (type.isEmpty() ? QByteArray("application/octet-stream") : type) +
               "; name=\"" + EncodeHeaderWords(name).replace("\r\n ", " ") + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename*=" + ExtendedFileName(name) + "\r\n\r\n";
        out += Base64Lines(data);
    }
    // The two hyphens at the end tell the reader that no further part follows.
    out += "--" + boundary + "--\r\n";
    return Result<QByteArray>::Ok(out);
}

}  // namespace divez
