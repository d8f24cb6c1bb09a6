/*
 * Runs the Python mail server script as a child process and gives tests its port and spool folder.
 * Start waits for the script's PORT line, after which port() is usable; received mail then arrives
 * as numbered files in the spool folder, which Messages and Recipients read. The destructor ends
 * the process, so the object must outlive the sending.
 */
#pragma once

// Starts one of the mail servers of mail_servers.py on 127.0.0.1 for the
// length of a test, and reads what it received.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace divez::test {

inline QString CertFolder() { return QStringLiteral(DIVEZ_TEST_DATA_DIR "/../support/certs"); }
inline QString CertFile() { return CertFolder() + QStringLiteral("/localhost.crt"); }
inline QString KeyFile() { return CertFolder() + QStringLiteral("/localhost.key"); }

class LocalMailServer {
public:
    // mode "smtp", "drop" or "pop3" and the script's options; the spool
    // folder is added. False when the server did not come up.
    bool Start(const QString& mode, QStringList options = {}, const QString& spool = {})
    {
        spoolPath_ = spool.isEmpty() ? spool_.path() : spool;
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                : QStringLiteral("python3");
        QStringList args{QStringLiteral(DIVEZ_TEST_DATA_DIR "/mail_servers.py"), mode, QStringLiteral("--spool"),
                         spoolPath_};
        args += options;
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        process_->start(python, args);
        if (!process_->waitForStarted(5000))
            return false;
        QByteArray out;
        // The line may arrive in pieces, so output is gathered until a newline. The 15 seconds
        // apply to each wait, not to the whole loop.
        while (!out.contains('\n')) {
            if (!process_->waitForReadyRead(15000))
                return false;
            out += process_->readAllStandardOutput();
        }
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("PORT "))
            return false;
        // PORT 2525 gives 2525; text that is no number gives 0 and so a failed start.
        port_ = line.mid(5).toInt();
        return port_ > 0;
    }

    ~LocalMailServer()
    {
        if (process_) {
            // Closing standard input lets the script end by itself; it is killed if it still runs
            // after 5 seconds.
            process_->closeWriteChannel();
            if (!process_->waitForFinished(5000)) {
                process_->kill();
                process_->waitForFinished(2000);
            }
        }
    }

    int port() const { return port_; }
    QString spool() const { return spoolPath_; }

    // The messages received so far, in order.
    QList<QByteArray> Messages() const
    {
        QList<QByteArray> out;
        // The first missing number ends the list, so 1.eml and 3.eml give one message.
        for (int n = 1;; ++n) {
            QFile f(spoolPath_ + QStringLiteral("/%1.eml").arg(n));
            if (!f.open(QIODevice::ReadOnly))
                break;
            out.append(f.readAll());
        }
        return out;
    }
    QStringList Recipients(int n) const
    {
        QFile f(spoolPath_ + QStringLiteral("/%1.rcpt").arg(n));
        // A missing file and an empty one both give an empty list. n counts from 1, as the .eml
        // names do.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir spool_;
    QString spoolPath_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

}  // namespace divez::test
