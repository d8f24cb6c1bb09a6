#include "mail/mail_sending.h"

#include "mail/sent_mail_log_viewer.h"
#include "ui/messages.h"

#include <QApplication>
#include <QProgressDialog>

namespace divez {

MailRunReport RunMailingWithProgress(QWidget* parent, const MailRunSetup& setup, const QList<OutgoingMail>& mails)
{
    QProgressDialog progress(QStringLiteral("メールを送信しています…"), QStringLiteral("中止"), 0,
                             int(mails.size()), parent);
    progress.setObjectName(QStringLiteral("MailProgress"));
    progress.setWindowTitle(QStringLiteral("メール送信"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MailRunReport report = RunMailing(setup, mails, [&](int index, int count) {
        progress.setValue(index);
        progress.setLabelText(index < count ? QStringLiteral("メールを送信しています… (%1 / %2)").arg(index + 1).arg(count)
                                            : QStringLiteral("送信を終了しました。"));
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    QApplication::restoreOverrideCursor();
    progress.close();
    switch (report.end) {
    case MailRunEnd::PopRefused:
        ShowMessage(parent, {QMessageBox::Warning, QStringLiteral("divez"), report.message, QMessageBox::Ok});
        break;
    case MailRunEnd::Stopped:
        ShowMessage(parent,
                    {QMessageBox::Warning, QStringLiteral("divez"), MailRunSummary(report, mails), QMessageBox::Ok});
        break;
    case MailRunEnd::LogFailed:
        Inform(parent, QStringLiteral("送信処理中にエラーが発生しました。サーバー情報を確認してください。\n") + report.message);
        break;
    case MailRunEnd::Cancelled:
        Inform(parent, QStringLiteral("送信を中止しました。送信済みは %1 件です。").arg(report.sent));
        break;
    case MailRunEnd::Completed:
        // A refused address is never passed over in silence.
        if (!report.refused.isEmpty())
            ShowMessage(parent, {QMessageBox::Warning, QStringLiteral("divez"), MailRunSummary(report, mails),
                                 QMessageBox::Ok});
        break;
    }
    return report;
}

void ShowSentMailLog(QWidget* parent)
{
    SentMailLogViewer viewer(parent);
    viewer.exec();
}

}  // namespace divez
