#pragma once

#include "data/result.h"
#include "core/transfer/ftp_transfer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace divez {

// One export file to send: its path in the work folder and its name on the
// server (the same name).
struct UploadItem {
    QString localPath;
    QString remoteName;
};

struct UploadOutcome {
    QStringList sent;      // remote names sent
    QStringList declined;  // names the user chose not to overwrite
    // The server's refusal to list the directory, in words with its reply;
    // empty when it listed. The files were then sent without the question.
    QString listingRefusal;
};

// The upload of the export screens: list the stored directory, ask before
// replacing a file whose name the listing holds (`askOverwrite` returns
// true to replace), send the others one by one, close. A server that
// refuses the listing itself leaves an empty listing: nothing is asked and
// the files are sent, the refusal kept in the outcome (and put before the
// reason of a failure that follows). A failure to connect or log in, or a
// refused file, stops the run with the reason: nothing is reported as sent
// that the server did not take. Deletes no file; the caller deletes what was
// sent.
[[nodiscard]] Result<UploadOutcome> UploadExportFiles(FtpTransfer& transfer, const QList<UploadItem>& items,
                                                      const std::function<bool(const QString& name)>& askOverwrite);

}  // namespace divez
