/*
 * Builds the run settings for mailing through a server on the loopback address, and takes a raw
 * received message apart so that tests can compare its text and attachments. ReadReceived splits
 * the message at its first blank line with SplitPart, looks up fields with HeaderOf, and for a
 * multipart type cuts the raw bytes at the boundary and passes each piece through SplitPart again.
 * The helpers share no state.
 */
#pragma once

// Reading back a received message: headers decoded, body and attachments
// out of their base64.

#include "core/mail/mail_run.h"
#include "core/mail/mime_message.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace divez::test {

// A mailing to the local test server on `port` from cafe@example.com,
// without a login, its sent log written to `logPath`.
inline MailRunSetup LocalMailRun(int port, const QString& logPath)
{
    // Fields not set here keep their defaults; the stop tests count on timeoutSeconds being 30.
    MailRunSetup setup;
    setup.account.server = QStringLiteral("127.0.0.1");
    setup.account.port = QString::number(port);
    setup.account.from = QStringLiteral("cafe@example.com");
    setup.account.smtpAuth = 0;
    setup.logPath = logPath;
    return setup;
}

struct ReceivedPart {
    QByteArray headers;
    QByteArray content;  // decoded
};

// The first line starting with the name wins, matched case-sensitively; an absent header gives an
// empty value.
inline QByteArray HeaderOf(const QByteArray& headers, const QByteArray& name)
{
    QByteArray value;
    bool inside = false;
    for (QByteArray line : headers.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (inside) {
            if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
                // A folded header is joined with one space per continuation line, so "a\r\n\tb"
                // reads as "a b".
                value += " " + line.trimmed();
                continue;
            }
            break;
        }
        if (line.startsWith(QByteArray(name + ":"))) {
            value = line.mid(name.size() + 1).trimmed();
            inside = true;
        }
    }
    return value;
}

inline ReceivedPart SplitPart(const QByteArray& raw)
{
    const qsizetype cut = raw.indexOf("\r\n\r\n");
    ReceivedPart part{raw.left(cut), raw.mid(cut + 4)};
    if (HeaderOf(part.headers, "Content-Transfer-Encoding").toLower() == "base64")
        part.content = QByteArray::fromBase64(QByteArray(part.content).replace("\r\n", ""));
    return part;
}

struct ReceivedMail {
    QByteArray headers;
    QString subject;
    QString from;
    QString to;
    QString body;
    QList<ReceivedPart> attachments;
};

inline ReceivedMail ReadReceived(const QByteArray& raw)
{
    ReceivedMail mail;
    const ReceivedPart top = SplitPart(raw);
    mail.headers = top.headers;
    mail.subject = DecodeHeaderWords(HeaderOf(top.headers, "Subject"));
    mail.from = DecodeHeaderWords(HeaderOf(top.headers, "From"));
    mail.to = DecodeHeaderWords(HeaderOf(top.headers, "To"));
    const QByteArray type = HeaderOf(top.headers, "Content-Type");
    if (!type.startsWith("multipart/")) {
        mail.body = QString::fromUtf8(top.content);
        return mail;
    }
    const qsizetype b = type.indexOf("boundary=\"");
    // The 10 is the length of boundary=" so boundary="abc" yields the delimiter --abc.
    const QByteArray boundary = "--" + type.mid(b + 10, type.indexOf('"', b + 10) - b - 10);
    const QList<QByteArray> pieces = raw.split('\n');
    QByteArray all = raw;
    // The search covers the headers too, but there a quote precedes the value, so the dashed
    // delimiter does not match.
    qsizetype pos = all.indexOf(boundary);
    bool first = true;
    while (pos >= 0) {
        const qsizetype start = all.indexOf("\r\n", pos) + 2;
        const qsizetype next = all.indexOf(boundary, start);
        if (next < 0)
            break;
        // The CRLF before a delimiter belongs to the delimiter, so two bytes are taken off the
        // part.
        const ReceivedPart part = SplitPart(all.mid(start, next - start - 2));
        if (first)
            mail.body = QString::fromUtf8(part.content);
        else
            mail.attachments.append(part);
        first = false;
        pos = next;
        // Two dashes after the delimiter mark the end of the last part.
        if (all.mid(next + boundary.size(), 2) == "--")
            break;
    }
    return mail;
}

}  // namespace divez::test
