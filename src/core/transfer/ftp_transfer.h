#pragma once

// One FTP session of an upload or a download: change to the stored
// directory, list it, send or fetch files, close. Built on libcurl; every
// step reports the states of the transfer log (0-12) with their texts, and
// every reply of the server is checked, so a refused command is a failure
// that the caller can show and that deletes nothing.
//
// A password is sent only inside TLS (explicit FTPS, "AUTH TLS", with the
// server's certificate checked); a server that offers no TLS gets a clear
// message and never sees the password. A login without a password (an
// anonymous server) runs in plain FTP as before.

#include "data/result.h"
#include "core/transfer/ftp_settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace divez {

// The states of the transfer log, numbered as the log has always numbered
// them.
enum FtpState : int {
    kFtpNoState = 0,
    kFtpResolving = 1,
    kFtpResolved = 2,
    kFtpConnecting = 3,
    kFtpConnected = 4,
    kFtpRequesting = 5,
    kFtpRequestSent = 6,
    kFtpReceiving = 7,
    kFtpResponseReceived = 8,
    kFtpClosing = 9,
    kFtpClosed = 10,
    kFtpError = 11,
    kFtpCompleted = 12,
};

// The log text of a state (0-12); empty for any other number.
QString FtpStateText(int state);

// The fixed work folder of uploads and downloads: UserFolder()/temp,
// created (0700) when missing. Fails with a Japanese message when it cannot
// be made.
[[nodiscard]] Result<QString> PrepareWorkFolder();

// The path of a file of the work folder for a name that came from outside
// (a server listing, an export name): only a plain file name is accepted,
// never a folder part, "." or "..", so nothing lands outside the folder.
[[nodiscard]] Result<QString> WorkFilePath(const QString& name);

// While a command waits for the server, the watch is called a few times a
// second on the calling thread with how long the transfer has gone without
// moving (milliseconds), and once with -1 when the command has ended. It
// returns false to stop the transfer: the command ends at once, told as
// stopped. The window layer sets one that keeps the window painting and,
// once the wait is noticeable, shows it with a stop button; without one the
// window is only kept painting.
using FtpWaitWatch = std::function<bool(qint64 stillMs)>;
void SetFtpWaitWatch(FtpWaitWatch watch);

// 「FTPの転送を中止しました。」
QString FtpStoppedText();

class FtpTransfer {
public:
    // Called for every state change; `response` is the text of the reply
    // that completed (state 12: the listing after a list command, else
    // empty) or, for state 11, what went wrong.
    using StateHandler = std::function<void(int state, const QString& response)>;

    explicit FtpTransfer(FtpSettings settings);
    ~FtpTransfer();
    FtpTransfer(const FtpTransfer&) = delete;
    FtpTransfer& operator=(const FtpTransfer&) = delete;

    void SetStateHandler(StateHandler handler) { handler_ = std::move(handler); }
    // Seconds a connection or a stalled transfer may take (30 as stored).
    void SetTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds; }

    const FtpSettings& settings() const { return settings_; }

    // The listing of the stored directory as the server writes it ("DIR *").
    // A server may refuse the list command itself while it takes the login
    // and the directory (a folder one may write to but not read): with
    // `refusal` given, that gives an empty listing and `refusal` holds the
    // refusal in words with the server's own reply line; without it, it fails
    // as any other refusal does.
    [[nodiscard]] Result<QString> Listing(QString* refusal = nullptr);
    // The plain names in the stored directory (for a picker).
    [[nodiscard]] Result<QStringList> Names();
    // Fetches `remoteName` from the stored directory into `localPath`; the
    // file is written beside it under a temporary name and renamed into place
    // only when whole, so a failed download leaves no half file.
    [[nodiscard]] Result<> Download(const QString& remoteName, const QString& localPath);
    // Sends `localPath` into the stored directory as `remoteName`.
    [[nodiscard]] Result<> Upload(const QString& localPath, const QString& remoteName);
    // Ends the session ("CLOSE"); the next command connects again.
    void Close();

    // The site's address for a browser: the address and the directory,
    // never the login.
    QString SiteAddress() const;

private:
    struct Session;
    Result<> Perform(const QString& url, const std::function<void(void*)>& configure, QString* received);
    QString UrlOf(const QString& name) const;
    void Report(int state, const QString& response = {});

    FtpSettings settings_;
    StateHandler handler_;
    // The last failed command was the list command, refused by the server.
    bool listingRefused_ = false;
    int timeoutSeconds_ = 30;
    std::unique_ptr<Session> session_;
};

}  // namespace divez
