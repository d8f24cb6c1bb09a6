#pragma once

// The sent-mail log "SendMail.csv": the last SMTP sending run, one header
// record (sender name, sender address, server, subject, date and time) and
// one record per message (name, second name, address, status, date and
// time). UTF-8 with its mark and CR LF (logs of earlier versions, CP932
// without a mark, are still read); a field holding a comma, a double quote or a line
// break is quoted (RFC 4180), so text from a server or a user can never shift
// or forge a record.

#include "data/result.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace divez {

// UserFolder()/SendMail.csv.
QString SentMailLogPath();

// Dates and times as the log writes them: "yyyy/MM/dd H:mm:ss".
QString LogDateTimeText(const QDateTime& when);

// "送信済" for a sent message (empty failure text); otherwise "送信エラー"
// followed by the failure text with its first three commas each replaced by
// a blank and any line break by a blank.
QString SentStatusText(const QString& failureText);

// The status of a message the server had whole without answering for it:
// it may have been delivered or not.
QString UnknownOutcomeStatusText();

struct SentMailHeader {
    QString fromName;
    QString fromAddress;
    QString server;
    QString subject;
    QString dateTime;
};

struct SentMailRecord {
    QString name;
    QString secondName;
    QString address;
    QString status;
    QString dateTime;
};

// One CSV line (without its line end) of these fields.
QString SentLogCsvLine(const QStringList& fields);
// The records of a CSV text: fields split at commas outside quotes, records
// at line ends outside quotes.
QList<QStringList> ParseSentLogCsv(const QString& text);

// Writes a log from the start: Open empties the file and writes the header;
// every Append is on disk when it returns, so a run that stops still leaves
// the records so far.
class SentMailLogWriter {
public:
    SentMailLogWriter();
    ~SentMailLogWriter();
    Result<> Open(const QString& path, const SentMailHeader& header);
    Result<> Append(const SentMailRecord& record);
    void Close();
    bool IsOpen() const;

private:
    Result<> WriteLine(const QStringList& fields);
    std::unique_ptr<QFile> file_;
};

struct SentMailLog {
    std::optional<SentMailHeader> header;
    QList<SentMailRecord> records;
};

// Reads a log file. A missing file is a failure; a short record reads its
// missing fields as empty texts.
Result<SentMailLog> ReadSentMailLog(const QString& path);

// Saves a copy of the log at `log` as `target` through the careful writer:
// the older file at `target` stays, byte for byte, until the whole copy is
// on the disk, and a read-only one is not replaced. The failure names the
// file that could not be read or written and the cause.
Result<> SaveSentMailLogCopy(const QString& log, const QString& target);

}  // namespace divez
