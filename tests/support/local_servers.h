#pragma once

// Servers the transfer and mail tests talk to, started by the test itself
// on 127.0.0.1 from Debian's Python packages and stopped with the object.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace divez::test {

// The test certificate (CN and IP 127.0.0.1) the TLS servers present;
// point the programs at it with DIVEZ_CA_FILE.
QString TestCertificatePath();
QString TestCertificateKeyPath();

// Runs a Python script that prints the port it listens on as its first
// line, and waits for that line. `ok()` is false (with `error()`) when the
// server did not come up within a few seconds.
class LocalServer {
public:
    LocalServer(const QString& script, const QStringList& arguments);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    const QString& error() const { return error_; }

private:
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString error_;
};

// An FTP server on `root`: with a user and password it requires them (and,
// with `tls`, explicit TLS on control and data); without a user it takes
// anonymous logins with write rights.
class LocalFtpServer : public LocalServer {
public:
    LocalFtpServer(const QString& root, const QString& user = {}, const QString& password = {},
                   bool tls = false);
    // "ftp://127.0.0.1:<port>"
    QString url() const;
};

}  // namespace divez::test
