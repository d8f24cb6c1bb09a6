// The file commands of the main window: new, open, save as, backup, compact,
// repair.
#include "data/database.h"
#include "data/paths.h"
#include "shell/core/axis_choice.h"
#include "shell/core/settings.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

namespace divez {
namespace {

const QString kFileFilter = QStringLiteral("データベースファイル (*.qrd);;すべてのファイル (*)");

}  // namespace

bool MainWindow::OpenDatabaseFile(const QString& path)
{
    if (path.isEmpty()) {
        Inform(this, QStringLiteral("データベースファイル名か入力されていません。"));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MainWindowState& s = *state_;
    s.databasePath = path;
    ShowFileName(path);
    const bool backupFile = QFileInfo(path).fileName() == QStringLiteral("Backup.qrd");
    s.backupFileOpen = backupFile;
    if (!backupFile) {
        s.databaseFolder = QFileInfo(path).absolutePath();
        MakeBackupCopyOf(path);
    }
    QString failure;
    if (!ConnectAndLoad(path, &failure)) {
        QApplication::restoreOverrideCursor();
        Caution(this, QStringLiteral("データベースの接続に失敗しました。ファイル名を確認してください。"));
        ShowRecoveryButtons(true);
        s.connectionOpen = false;
        SetCommandsEnabled(false);
        return false;
    }
    s.connectionOpen = true;
    ShowRecoveryButtons(false);
    BindDutyList();
    RefreshDutyScope();
    if (!backupFile)
        SettingsStore().Write(keys::cdbFileName, path);
    QApplication::restoreOverrideCursor();
    return true;
}

bool MainWindow::OpenAndOfferRebase(const QString& path)
{
    if (!OpenDatabaseFile(path))
        return false;
    SetCommandsEnabled(true);
    return true;
}

void MainWindow::OpenFile()
{
    const QString path = AskFileName(this, {FileDialogMode::Open, QStringLiteral("開く"),
                                            state_->databaseFolder, kFileFilter});
    if (path.isEmpty())
        return;
    if (QFileInfo(path).fileName().compare(QStringLiteral("divez.qrd"), Qt::CaseInsensitive) == 0 &&
        QFileInfo(path).absolutePath() == QFileInfo(ProgramFile(QStringLiteral("divez.qrd"))).absolutePath()) {
        Inform(this, QStringLiteral("現在、初期設定用のファイルが選択されていますので、ファイルを変更してください。"));
        return;
    }
    OpenAndOfferRebase(path);
    Activate();
}

void MainWindow::NewFile() {}
void MainWindow::SaveAs() {}

void MainWindow::OpenBackupFile()
{
    OpenAndOfferRebase(UserFile(QStringLiteral("Backup.qrd")));
    Activate();
}

void MainWindow::ToggleNoAutoBackup()
{
    const bool off = Command(QStringLiteral("mnuBackupFile"))->isChecked();
    state_->noAutoBackup = off;
    Command(QStringLiteral("mnuBackup"))->setEnabled(!off);
}

void MainWindow::CompactDatabase() {}
void MainWindow::RepairDatabase() {}

}  // namespace divez
