/*
 * Sends export files in two passes over one FTP session: the first settles which files may go, the
 * second uploads them in order. The listing is fetched once, before both.
 */
#include "core/transfer/ftp_upload.h"

namespace divez {

Result<UploadOutcome> UploadExportFiles(FtpTransfer& transfer, const QList<UploadItem>& items,
                                        const std::function<bool(const QString& name)>& askOverwrite)
{
    UploadOutcome outcome;
    const Result<QString> listing = transfer.Listing(&outcome.listingRefusal);
    if (!listing) {
        transfer.Close();
        return Result<UploadOutcome>::FailFrom(listing);
    }
    QList<UploadItem> toSend;
    for (const UploadItem& item : items) {
        // An item without a remote name is passed over and appears in neither list.
        if (item.remoteName.isEmpty())
            continue;
        // The name anywhere in the listing, letters' case told apart.
        if (!listing->isEmpty() && listing->contains(item.remoteName, Qt::CaseSensitive) && askOverwrite &&
            !askOverwrite(item.remoteName)) {
            outcome.declined << item.remoteName;
            continue;
        }
        toSend << item;
    }
    for (const UploadItem& item : toSend) {
        const Result<> sent = transfer.Upload(item.localPath, item.remoteName);
        if (!sent) {
            // Upload can fail on the local file with the session still open, so it is closed here
            // too. Files sent earlier stay on the server, though the failed result does not name
            // them.
            transfer.Close();
            if (!outcome.listingRefusal.isEmpty())
                return Result<UploadOutcome>::Fail(outcome.listingRefusal + QStringLiteral("\n") + sent.error);
            return Result<UploadOutcome>::FailFrom(sent);
        }
        outcome.sent << item.remoteName;
    }
    transfer.Close();
    return Result<UploadOutcome>::Ok(outcome);
}

}  // namespace divez
