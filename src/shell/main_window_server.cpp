// The server commands of the main window: connecting to a workplace on a
// PostgreSQL server (making one in an empty database), copying the open
// file workplace to a server, and writing the open server workplace to a
// file. The copying itself is the data layer's; this file asks the
// questions, shows the progress and tells the outcome.
#include "data/database.h"
#include "data/file_writer.h"
#include "data/server_address.h"
#include "data/storage_failure.h"
#include "data/workplace_copy.h"
#include "data/workplace_kind.h"
#include "workplace/file_trouble.h"
#include "workplace/session_state.h"
#include "workplace/workplace_file.h"
#include "workplace/workplace_messages.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "ui/server_connect_dialog.h"
#include "ui/messages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace divez {
namespace {

// Restores the normal pointer however the step ends.
struct WaitPointer {
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
};

struct CopyRun {
    Result<CopyOutcome> result;
    bool cancelled = false;
};

// Runs one whole-workplace copy behind a progress window with a cancel
// button; the copy writes nothing when it is cancelled.
CopyRun CopyWithProgress(QWidget* parent, const QString& caption, const QString& source,
                         const QString& target)
{
    QProgressDialog progress(caption, QStringLiteral("キャンセル"), 0, 100, parent);
    progress.setObjectName(QStringLiteral("CopyProgress"));
    progress.setWindowTitle(QStringLiteral("コピー"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    int shownPercent = 0;
    QString shownTable;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    CopyRun run;
    run.result = CopyWorkplace(source, target, [&](const CopyProgress& p) {
        if (p.table != shownTable) {
            shownTable = p.table;
            progress.setLabelText(caption + QLatin1Char('\n') + p.table);
        }
        const qint64 total = std::max<qint64>(1, p.rowsTotal);
        const int percent = int(std::min(p.rowsDone, total) * 100 / total);
        // The window repaints (and takes the cancel click) on a new value;
        // between values the events are let through now and then.
        if (percent != shownPercent) {
            shownPercent = percent;
            progress.setValue(percent);
            sinceEvents.restart();
        } else if (sinceEvents.elapsed() > 50) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !progress.wasCanceled();
    });
    run.cancelled = progress.wasCanceled();
    progress.reset();
    progress.hide();
    return run;
}

// The lines under a failed copy's first line.
QString CopyFailureLines(const CopyRun& run)
{
    if (run.cancelled)
        return QStringLiteral("中止しました。コピー先は変更されていません。");
    return ShownFailure(run.result.error, QStringLiteral("ワークプレースのコピー"));
}

// The screen's own first line, then the Japanese cause the layers below
// gave (a driver's sentence is never shown: ShownFailure names its cause).
QString WithShownCause(const QString& first, const QString& error)
{
    const QString cause = ShownFailure(error, QStringLiteral("サーバーへの接続"));
    return cause.isEmpty() ? first : first + QLatin1Char('\n') + cause;
}

// A name beside `target` that does not exist yet, for a copy that replaces
// `target` only once it is whole.
QString SiblingWorkName(const QString& target)
{
    const QFileInfo info(target);
    for (;;) {
        const QString name = info.dir().filePath(
            QStringLiteral(".%1.%2.qrd").arg(info.completeBaseName(),
                                             QUuid::createUuid().toString(QUuid::Id128).left(8)));
        if (!QFileInfo::exists(name))
            return name;
    }
}


// Runs the connect form and looks at the server it names. Nothing when the
// form was cancelled or the server could not be asked (the cause is told
// then); the typed password is kept for this session only until it has
// proved right.
std::optional<Result<ServerContent>> AskAndProbe(QWidget* parent, ServerConnectDialog& dialog, int& modalDepth)
{
    ++modalDepth;
    const int answer = dialog.exec();
    --modalDepth;
    if (answer != QDialog::Accepted)
        return std::nullopt;
    const ServerAddress address = dialog.Address();
    KeepServerPassword(address, false);
    Result<ServerContent> probe;
    {
        WaitPointer wait;
        probe = ProbeServer(ServerUri(address));
    }
    if (!probe) {
        Caution(parent, WithShownCause(QStringLiteral("サーバーに接続できませんでした。"), probe.error));
        return std::nullopt;
    }
    return probe;
}
}  // namespace

QString MainWindow::OpenTroubleText(const QString& path, const QString& error) const
{
    if (!IsServerAddress(path))
        return OpenFailureCause(path, error);
    const QString cause = ShownFailure(error, QStringLiteral("サーバーへの接続"));
    return cause.isEmpty() ? QStringLiteral("サーバーに接続できませんでした。") : cause;
}

void MainWindow::SaveTypedPassword(const ServerAddress& address)
{
    if (!KeepServerPassword(address, true))
        Caution(this, QStringLiteral("パスワードを保存できませんでした。このプログラムを終了するまでは記憶しています。"));
}

void MainWindow::ApplyWorkplaceKindCommands()
{
    const bool open = state_->connectionOpen;
    const bool server = open ? OnServer(Database()) : IsServerAddress(DatabasePath());
    Command(QStringLiteral("mnuCopyToServer"))->setEnabled(open && !server);
    Command(QStringLiteral("mnuWriteToFile"))->setEnabled(open && server);
    // Compaction and repair are the server administrator's work.
    Command(QStringLiteral("mnuDataBase"))->setEnabled(!server && !state_->session.FileReadOnly);
}

bool MainWindow::MakeServerWorkplace(const QString& uri)
{
    const QString failed = QStringLiteral("ワークプレースを作成できませんでした。");
    // The template's tables and fixed rows (the duty "all", the payroll
    // rules) as a new file gets them, in one transaction: a creation that
    // stops leaves the database as it was.
    const CopyRun run = CopyWithProgress(this, QStringLiteral("ワークプレースを作成しています…"),
                                         TemplatePath(), uri);
    if (!run.result) {
        Caution(this, failed + QLatin1Char('\n') + CopyFailureLines(run));
        return false;
    }
    return true;
}

void MainWindow::ConnectToServer()
{
    ServerConnectDialog dialog(QStringLiteral("サーバーに接続"), this);
    if (IsServerAddress(DatabasePath())) {
        if (const Result<ServerAddress> current = ParseServerAddress(DatabasePath()))
            dialog.SetAddress(*current);
    }
    const std::optional<Result<ServerContent>> probe = AskAndProbe(this, dialog, modalDepth_);
    if (!probe)
        return;
    const ServerAddress address = dialog.Address();
    const QString uri = ServerUri(address);
    switch (**probe) {
    case ServerContent::Other:
        Caution(this, QStringLiteral("このデータベースは使用できません。\n"
                                     "他のプログラムの表、または別の版のワークプレースがあります。"
                                     "空のデータベースか、このプログラムのワークプレースを指定してください。"));
        return;
    case ServerContent::Empty:
        if (!AskYesNo(this, QStringLiteral("このデータベースにはワークプレースがありません。新しいワークプレースを作成しますか？")))
            return;
        if (!MakeServerWorkplace(uri))
            return;
        break;
    case ServerContent::Unfinished:
        if (!AskYesNo(this, QStringLiteral("このデータベースには、途中で止まったコピーの跡（行のない表だけ）があります。"
                                           "ここに新しいワークプレースを作成しますか？")))
            return;
        if (!MakeServerWorkplace(uri))
            return;
        break;
    case ServerContent::Workplace:
        break;
    }
    if (OpenAndOfferRebase(uri, true) && dialog.SavePassword())
        SaveTypedPassword(address);
}

void MainWindow::CopyToServer()
{
    if (!state_->connectionOpen || OnServer(Database()))
        return;
    const QString source = DatabasePath();
    ServerConnectDialog dialog(QStringLiteral("サーバーへコピー"), this);
    const std::optional<Result<ServerContent>> probe = AskAndProbe(this, dialog, modalDepth_);
    if (!probe)
        return;
    const ServerAddress address = dialog.Address();
    const QString uri = ServerUri(address);
    if (**probe == ServerContent::Other) {
        Caution(this, QStringLiteral("このデータベースにはコピーできません。\n"
                                     "他のプログラムの表、または別の版のワークプレースがあります。空のデータベースを指定してください。"));
        return;
    }
    const CopyRun run = CopyWithProgress(this, QStringLiteral("サーバーへコピーしています…"), source, uri);
    if (!run.result) {
        Caution(this, QStringLiteral("サーバーへコピーできませんでした。\n") + CopyFailureLines(run));
        return;
    }
    if (dialog.SavePassword())
        SaveTypedPassword(address);
    Inform(this, QStringLiteral("サーバーへコピーしました（%1 行）。\n%2")
                     .arg(run.result->rows)
                     .arg(WorkplaceDisplayName(uri)));
    if (AskYesNo(this, QStringLiteral("サーバーのワークプレースを今すぐ開きますか？")))
        OpenAndOfferRebase(uri, true);
}

void MainWindow::WriteToFile()
{
    if (!state_->connectionOpen || !OnServer(Database()))
        return;
    const QString source = DatabasePath();
    FileRequest request;
    request.mode = FileDialogMode::Save;
    request.title = QStringLiteral("ファイルに書き出す");
    request.folder = state_->session.DatabaseFolder;
    request.filter = kFilterQrdNewSave + QStringLiteral(";;") + kFilterAllNewSave;
    // Asks before an existing file is replaced.
    const QString target = AskSaveFileName(this, request, QStringLiteral("qrd"));
    if (target.isEmpty())
        return;
    if (IsTemplatePath(target)) {
        Inform(this, kMsgTemplateChosen);
        return;
    }
    // The copy makes its file new; an existing one is replaced only once
    // the copy beside it is whole, by one rename over it, so a failure at
    // any step leaves the older file as it was.
    const QFileInfo chosen(target);
    const bool replacing = chosen.exists() || chosen.isSymLink();
    const QString written =
        replacing ? SiblingWorkName(chosen.isSymLink() ? chosen.symLinkTarget() : target) : target;
    const CopyRun run = CopyWithProgress(this, QStringLiteral("ファイルに書き出しています…"), source, written);
    if (!run.result) {
        Caution(this, QStringLiteral("ファイルに書き出せませんでした。\n") + CopyFailureLines(run));
        return;
    }
    if (replacing) {
        if (const Result<> replaced = ReplaceWithFile(written, target, QStringLiteral("ファイルに書き出す"));
            !replaced) {
            QFile::remove(written);
            Caution(this, QStringLiteral("ファイルに書き出せませんでした。元のファイルは変更されていません。\n") +
                              replaced.error);
            return;
        }
    }
    Inform(this, QStringLiteral("ファイルに書き出しました（%1 行）。\n%2")
                     .arg(run.result->rows)
                     .arg(QDir::toNativeSeparators(target)));
}

}  // namespace divez
