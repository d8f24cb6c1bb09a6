/*
 * Writes the log of a sending run as CSV and reads it back. SentMailLogWriter has to be opened
 * first, which writes the mark and the header record; Append then adds one line per message
 * through WriteLine, quoted by SentLogCsvLine. ReadSentMailLog goes the other way: it picks the
 * encoding by the mark, lets ParseSentLogCsv undo the quoting and takes the fields by position, so
 * writer and reader must keep the same field order. SaveSentMailLogCopy copies the raw bytes
 * without parsing them.
 */
#include "core/mail/sent_mail_log.h"

#include "data/file_writer.h"
#include "data/paths.h"
#include "data/storage_failure.h"
#include "core/transfer/table_text.h"

namespace divez {
namespace {

// UTF-8's mark: logs written before it was used are CP932 and have none.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

QString SentMailLogPath()
{
    return UserFile(QStringLiteral("SendMail.csv"));
}

QString LogDateTimeText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
}

// Holds no ASCII comma, quote or line break, so SentLogCsvLine writes it unquoted.
QString UnknownOutcomeStatusText()
{
    return QStringLiteral("送信結果不明（サーバーはメールを最後まで受け取りましたが応答しませんでした。届いている可能性があります）");
}

QString SentStatusText(const QString& failureText)
{
    if (failureText.isEmpty())
        return QStringLiteral("送信済");
    QString text = failureText;
    int replaced = 0;
    // Only three commas are replaced: "a,b,c,d,e" becomes "a b c d,e". A comma that stays is no
    // danger to the record, as SentLogCsvLine then quotes the field.
    for (qsizetype i = 0; i < text.size() && replaced < 3; ++i) {
        if (text.at(i) == QLatin1Char(',')) {
            text[i] = QLatin1Char(' ');
            ++replaced;
        }
    }
    // The pair goes first so that CR LF becomes one blank; replacing the single characters first
    // would leave two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("送信エラー") + text;
}

// Quotes only the fields that need it and doubles the quotes inside: a"b is written as "a""b".
// ParseSentLogCsv reverses this.
QString SentLogCsvLine(const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields) {
        if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\r')) ||
            f.contains(QLatin1Char('\n'))) {
            QString q = f;
            q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            out.append(QLatin1Char('"') + q + QLatin1Char('"'));
        } else {
            out.append(f);
        }
    }
    return out.join(QLatin1Char(','));
}

// Walks the text once, one character at a time. Blank lines give no record, and a last record
// without a line end is still kept. If a quote is never closed, the rest of the text, commas and
// line breaks included, lands in that one field.
QList<QStringList> ParseSentLogCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    // Tells a record that has begun from a blank line. After "a," the current field is empty, yet
    // the record must still get its second, empty field.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row inside a quoted field stand for one; the second is skipped
                // so that it does not close the field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start; in a"b it is an ordinary character and
        // is kept.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line end; a lone CR or LF ends the record as well.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                fields.append(field);
                records.append(fields);
            }
            fields.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        fields.append(field);
        records.append(fields);
    }
    return records;
}

SentMailLogWriter::SentMailLogWriter() = default;
SentMailLogWriter::~SentMailLogWriter() { Close(); }

bool SentMailLogWriter::IsOpen() const { return file_ && file_->isOpen(); }

// Any log still open is closed first, so one writer can serve several runs. The old content is
// gone as soon as the file opens, even if a later write fails.
Result<> SentMailLogWriter::Open(const QString& path, const SentMailHeader& header)
{
    Close();
    file_ = std::make_unique<QFile>(path);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The reason is copied out before reset() destroys the file object that holds it.
        const QString why = file_->errorString();
        file_.reset();
        return Result<>::Fail(QStringLiteral("送信済ログ「") + path + QStringLiteral("」を書き込めません。") +
                              FileFailureText(path, why, QStringLiteral("送信済ログ")));
    }
    // Truncating an existing file keeps its rights, so they are set at each opening: reading and
    // writing for the owner, as the log lists names and addresses.
    file_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Names and server replies hold characters CP932 lacks (𠮷); the mark
    // lets a spreadsheet read the file as UTF-8 too.
    if (file_->write(kUtf8Mark, 3) != 3)
        return Result<>::Fail(QStringLiteral("送信済ログに書き込めません。") +
                              FileFailureText(file_->fileName(), file_->errorString(), QStringLiteral("送信済ログ")));
    // The header is the first record and has nothing else to mark it; ReadSentMailLog knows it by
    // that place alone.
    return WriteLine({header.fromName, header.fromAddress, header.server, header.subject, header.dateTime});
}

Result<> SentMailLogWriter::Append(const SentMailRecord& r)
{
    return WriteLine({r.name, r.secondName, r.address, r.status, r.dateTime});
}

Result<> SentMailLogWriter::WriteLine(const QStringList& fields)
{
    if (!IsOpen())
        return Result<>::Fail(QStringLiteral("送信済ログが開かれていません。"));
    // Converted before writing because write() counts bytes, not characters: "送信済" is 3 characters
    // but 9 bytes.
    const QByteArray bytes = (SentLogCsvLine(fields) + QStringLiteral("\r\n")).toUtf8();
    // write() may only fill the buffer of QFile, so a full disk can show up as late as the flush.
    // Both are checked before the record counts as written.
    if (file_->write(bytes) != bytes.size() || !file_->flush())
        return Result<>::Fail(QStringLiteral("送信済ログに書き込めません。") +
                              FileFailureText(file_->fileName(), file_->errorString(), QStringLiteral("送信済ログ")));
    return Result<>::Ok();
}

// May be called at any time and repeatedly; without a file it does nothing. Afterwards IsOpen is
// false and Append fails until the next Open.
void SentMailLogWriter::Close()
{
    if (file_) {
        file_->close();
        file_.reset();
    }
}

Result<SentMailLog> ReadSentMailLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<SentMailLog>::Fail(QStringLiteral("送信済ログ「") + path + QStringLiteral("」を開けません。"));
    const QByteArray bytes = file.readAll();
    // Without the mark the bytes are taken as CP932, so a UTF-8 log that lost its mark in an
    // editor would be misread.
    const QString text =
        bytes.startsWith(kUtf8Mark) ? QString::fromUtf8(bytes.mid(3)) : DecodeCp932(bytes);
    const QList<QStringList> records = ParseSentLogCsv(text);
    // An empty file is no failure: it has no records, so the header stays unset and the list
    // empty.
    SentMailLog log;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QStringList& f = records.at(i);
        if (i == 0) {
            // value() gives an empty text beyond the end of the list, where at() would not allow a
            // short record.
            log.header = SentMailHeader{f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)};
        } else {
            log.records.append(SentMailRecord{f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)});
        }
    }
    return Result<SentMailLog>::Ok(log);
}

Result<> SaveSentMailLogCopy(const QString& log, const QString& target)
{
    QFile source(log);
    if (!source.open(QIODevice::ReadOnly))
        return Result<>::Fail(QStringLiteral("送信済ログ「") + log + QStringLiteral("」を読み取れませんでした。\n") +
                              FileFailureText(log, source.errorString(), QStringLiteral("送信済ログの読み込み")));
    const QByteArray bytes = source.readAll();
    // readAll() returns what it got even when reading breaks off, so the error is asked for
    // separately; otherwise a cut-off log could replace a good copy at the target.
    if (source.error() != QFileDevice::NoError)
        return Result<>::Fail(QStringLiteral("送信済ログ「") + log + QStringLiteral("」を読み取れませんでした。\n") +
                              FileFailureText(log, source.errorString(), QStringLiteral("送信済ログの読み込み")));
    // The target is touched only now, with the whole log in memory. The bytes go over undecoded,
    // so the copy keeps the encoding and the mark, if there is one.
    if (const Result<> saved = WriteWholeFile(target, bytes, QStringLiteral("送信済ログの保存")); !saved)
        return Result<>::Fail(QStringLiteral("「") + target + QStringLiteral("」に送信済ログを保存できませんでした。\n") +
                              saved.error);
    return Result<>::Ok();
}

}  // namespace divez
