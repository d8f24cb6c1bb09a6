#pragma once

// One mail as the SMTP server receives it (RFC 5322 with MIME): Japanese
// subject and sender name as RFC 2047 encoded words, the body as UTF-8 in
// base64, attachments as base64 parts whose names are RFC 2231 encoded.
// Building checks nothing; callers refuse bad header texts first
// (mail_fields.h).

#include "data/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace divez {

struct MailMessage {
    QString fromName;      // 送信者名
    QString fromAddress;   // 送信元アドレス
    QString toAddress;     // the one recipient
    QString subject;
    QString body;          // lines ended by CR LF
    QStringList attachments;  // full paths
    QDateTime date = QDateTime::currentDateTime();
};

// "=?UTF-8?B?...?=" words (folded with CR LF and a blank between them), or
// the text itself when it is plain printable ASCII.
QByteArray EncodeHeaderWords(const QString& text);

// Decodes RFC 2047 encoded words (B and Q, UTF-8, ISO-2022-JP, Shift_JIS
// and the other charsets Qt knows) in a header value.
QString DecodeHeaderWords(const QByteArray& value);

// The whole message with CR LF line ends. Fails when an attachment cannot
// be read (its path in the message).
Result<QByteArray> BuildMimeMessage(const MailMessage& message);

// The attachments of an AttachmentList text (paths joined by Tab).
QStringList SplitAttachmentList(const QString& list);
QString JoinAttachmentList(const QStringList& paths);

}  // namespace divez
