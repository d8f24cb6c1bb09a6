// The file commands of the main window: new, open, save as, open the
// backup, compaction and repair. The file work itself is done by the
// workplace-file operations; this file asks the questions and shows the
// results.
#include "data/database.h"
#include "data/paths.h"
#include "data/server_address.h"
#include "data/storage_failure.h"
#include "workplace/axis_choice.h"
#include "workplace/file_trouble.h"
#include "workplace/rebase.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"
#include "workplace/workplace_file.h"
#include "workplace/workplace_connect.h"
#include "workplace/workplace_messages.h"
#include "shell/main_window.h"

#include "shell/admin_login.h"
#include "shell/main_window_state.h"
#include "ui/messages.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>

namespace divez {
namespace {

// A whole-file command's failure line with its cause under it, as the
// layers below named it (a full disk, a read-only folder …); the driver's
// own words went to the log there.
QString WithFileOpCause(const QString& failed, const FileOpResult& result, const QString& target)
{
    if (result.ok() || result.error.isEmpty())
        return failed;
    QString cause = CopyFailureCause(result.error, target);
    if (cause.isEmpty())
        cause = ShownFailure(result.error);
    return failed + QStringLiteral("\n\n") + cause;
}

QString NewSaveFilter() { return kFilterQrdNewSave + QStringLiteral(";;") + kFilterAllNewSave; }
QString OpenFilter() { return kFilterQrdOpen + QStringLiteral(";;") + kFilterAllOpen; }

// Restores the normal pointer however the command ends.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void MainWindow::ShowConnectFailure(const ConnectOutcome& outcome)
{
    if (outcome.failedStep == ConnectStep::EmptyPath) {
        Inform(this, kMsgNoFileName);
        return;
    }
    if (outcome.failedStep == ConnectStep::DutyList)
        Inform(this, kMsgNeedsRepair);
    // The second line names what is wrong with the file: the file name
    // seldom is.
    const QString& path = state_->session.DatabasePath;
    if (IsServerAddress(path))
        Caution(this, QStringLiteral("サーバーのワークプレースに接続できませんでした。\n") +
                          OpenTroubleText(path, outcome.error));
    else
    {
        const QString cause = outcome.damaged ? QStringLiteral("\n") + DamagedFileMessage(path, false)
                                              : OpenTroubleText(path, outcome.error);
        Caution(this, OpenFailureHeading(kMsgConnectFailed, cause) + QLatin1Char('\n') + cause);
    }
    ShowRecoveryButtons(true);
    state_->connectionOpen = false;
    SetCommandsEnabled(false);
}

bool MainWindow::OpenDatabaseFile(const QString& path)
{
    if (path.isEmpty()) {
        Inform(this, kMsgNoFileName);
        return false;
    }
    SessionState& s = state_->session;
    ConnectOutcome outcome;
    bool ok = false;
    {
        BusyCursor busy;
        s.DatabasePath = path;
        ShowFileName(path);
        if (!IsBackupFileName(path) && !IsServerAddress(path))
            s.DatabaseFolder = FolderOfPath(path);
        ok = ConnectAndLoad(path, &outcome);
    }
    if (!ok) {
        ShowConnectFailure(outcome);
        return false;
    }
    ShowRecoveryButtons(false);
    FollowFileBaseHour();
    RefreshDutyScope();
    if (s.FileReadOnly) {
        SetCommandsEnabled(true);
        if (outcome.damaged)
            Caution(this, DamagedFileMessage(path));
        else
            Inform(this, kMsgReadOnlyFile);
    } else if (NewerFormatOf(path) == NewerFormat::ReadOnly) {
        // It opens, but every write would be refused: said before the first one.
        Inform(this, NewerFormatText(NewerFormat::ReadOnly));
    }
    if (!outcome.isBackupFile) {
        SettingsStore store;
        SaveDatabasePath(store, path);
    }
    return true;
}

void MainWindow::ShowBaseTime()
{
    const SessionState& s = state_->session;
    {
        const QSignalBlocker axisBlock(combo2_);
        combo2_->setCurrentText(s.AxisChoice);
    }
    UpdateAxisLabels();
    Command(QStringLiteral("mnuEdate"))->setChecked(s.MidnightDateDisplay);
}

void MainWindow::FollowFileBaseHour()
{
    // The file records the base hour its times follow, written with the
    // times themselves; the settings are saved after. A program that ended
    // in between (or a file last used with another base hour) leaves them
    // apart, and the file is right.
    SessionState& s = state_->session;
    const RecordedBaseHour recorded = ReadRecordedBaseHour(Database());
    const BaseHourFollowUp followUp = CompareWithFile(recorded, s.BaseHour, s.AxisChoice);
    if (!followUp.differs)
        return;
    s.BaseHour = followUp.fileHour;
    s.AxisChoice = followUp.axisChoice;
    if (!AllowsMidnightDateDisplay(s.AxisChoice))
        s.MidnightDateDisplay = false;
    ShowBaseTime();
    SettingsStore store;
    const bool saved = SaveFollowedBaseHour(store, followUp);
    Inform(this, BaseHourFollowedMessage(followUp));
    if (!saved)
        Caution(this, QStringLiteral("基準時刻を設定に保存できませんでした。"));
}

void MainWindow::CheckAppliedBaseHour(int hourBefore, const QString& choiceBefore)
{
    // The payroll rules dialog saves the settings whatever became of the
    // rewrite. Every rewrite that reaches the file records its hour there,
    // so a file that still records none (an older file) kept its times on
    // the hour in force before; one that records an hour is followed.
    SessionState& s = state_->session;
    if (state_->connectionOpen) {
        const RecordedBaseHour recorded = ReadRecordedBaseHour(Database());
        if (recorded.ok() && !recorded.hour && s.BaseHour != hourBefore) {
            s.BaseHour = hourBefore;
            s.AxisChoice = choiceBefore;
            SettingsStore store;
            const bool saved = SaveBaseTime(store, choiceBefore, hourBefore);
            Caution(this, QStringLiteral("基準時刻の変更がファイルに反映されなかったため、基準時刻を ") +
                              choiceBefore + QStringLiteral(" に戻しました。"));
            if (!saved)
                Caution(this, QStringLiteral("基準時刻を設定に保存できませんでした。"));
        } else {
            FollowFileBaseHour();
        }
    }
    ShowBaseTime();
}

void MainWindow::OfferRebase()
{
    const SessionState& s = state_->session;
    if (s.FileReadOnly)
        return;  // nothing can be rewritten in a file opened for reading
    QString question =
        IsWideAxisChoice(s.AxisChoice) ? kMsgRebaseToDefault : RebaseQuestion(s.AxisChoice);
    // Asked only when the rewrite would really change something: a workplace
    // that records its base hour is asked about only when it differs from
    // this PC's (and told which); one that records none, only when a stored
    // start does not fit this PC's hour. Another PC opening a shared
    // workplace is thus not asked to rewrite shifts already right.
    const RecordedBaseHour recorded = ReadRecordedBaseHour(Database());
    if (recorded.ok() && recorded.hour) {
        if (*recorded.hour == s.BaseHour)
            return;
        question = RebaseQuestionForRecordedHour(*recorded.hour, s.AxisChoice);
    } else if (RebaseWouldChangeRows(Database(), s.BaseHour) == false) {
        return;
    }
    if (!AskYesNo(this, question))
        return;
    RunRebase(s.BaseHour);
}

void MainWindow::RunRebase(int baseHour)
{
    QProgressDialog progress(QStringLiteral("シフトの時刻を更新しています…"), QString(), 0, 1, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setCancelButton(nullptr);
    // The dialog repaints (and handles events) on every new value, so it is
    // moved only when the shown percentage changes.
    int shownPercent = -1;
    const RebaseResult result = RebaseStoredTimes(
        Database(), baseHour, [&progress, &shownPercent](RebaseStage, int value, int maximum) {
            const int top = std::max(1, maximum);
            const int percent = int(qint64(std::min(value, top)) * 100 / top);
            if (percent == shownPercent)
                return;
            shownPercent = percent;
            progress.setMaximum(100);
            progress.setValue(percent);
        });
    progress.reset();
    state_->session.TodayPanelDate = QDate::currentDate();
    // A rewrite that did not reach the file changed none of its times; one
    // that did may have passed over a table it could not read.
    if (!result.committed)
        Caution(this, QStringLiteral("シフトの時刻の更新に失敗しました。ファイルの時刻は変更されていません。"
                                     "もう一度実行してください。\n") +
                          result.errors.join(QLatin1Char('\n')));
    else if (!result.ok())
        Caution(this, QStringLiteral("読み込めないテーブルがあったため、その時刻は更新していません。\n") +
                          result.errors.join(QLatin1Char('\n')));
}

bool MainWindow::OpenAndOfferRebase(const QString& path, bool enableCommands)
{
    // A file open for reading only locked the window's layout whatever the
    // login said; the next file opens as it would at a fresh start.
    const bool wasReadOnly = state_->session.FileReadOnly;
    const bool opened = OpenDatabaseFile(path);
    Activate();
    if (!opened)
        return false;
    if (enableCommands)
        SetCommandsEnabled(true);
    if (wasReadOnly && !state_->session.FileReadOnly && state_->session.Rights().CanEdit()) {
        ApplyLoggedInLayout(this);
        SetCommandsEnabled(true);
    }
    OfferRebase();
    return true;
}

void MainWindow::OpenFile()
{
    const QString path = AskFileName(this, {FileDialogMode::Open, kTitleOpen,
                                            state_->session.DatabaseFolder, OpenFilter()});
    if (path.isEmpty())
        return;
    if (IsTemplatePath(path)) {
        Inform(this, kMsgTemplateChosenOpen);
        return;
    }
    OpenAndOfferRebase(path, true);
}

void MainWindow::OpenBackupFile()
{
    OpenAndOfferRebase(BackupCopyPath(), false);
}

void MainWindow::NewFile()
{
    const SessionState& s = state_->session;
    const QString target = AskFileName(this, {FileDialogMode::Save, kTitleNewFile,
                                              s.DatabaseFolder, NewSaveFilter()});
    if (target.isEmpty())
        return;
    if (IsTemplatePath(target)) {
        Inform(this, kMsgTemplateChosen);
        return;
    }
    if (SameFile(target, s.DatabasePath)) {
        Inform(this, kMsgSameFileChosen);
        return;
    }
    if (QFileInfo::exists(target) &&
        !AskYesNo(this, kMsgOverwriteQuestion))
        return;
    FileOpResult made;
    {
        BusyCursor busy;
        made = NewFileFromTemplate(target, s.DatabasePath);
    }
    if (!made) {
        if (const QString cause = CopyFailureCause(made.error, target); !cause.isEmpty())
            Caution(this, QStringLiteral("ファイルを作成できませんでした。\n\n") + cause);
        else
            Inform(this, kMsgRetryWhenAvailable);
        return;
    }
    if (!OpenDatabaseFile(target))
        return;
    SetCommandsEnabled(true);
    OpenForm(QStringLiteral("frmWiz"));
    // The wizard may have registered employees: the check counts what the
    // file holds now, not what it held when it was opened.
    ActiveEmployees now;
    if (LoadActiveEmployees(Database(), &now)) {
        state_->employees = now;
        state_->session.ActiveEmployeeNames = now.names;
        state_->session.ActiveEmployeeNicknames = now.nicknames;
    }
    auto* attendance = findChild<QPushButton*>(QStringLiteral("Command1"));
    if (attendance && attendance->isEnabled() && state_->employees.count() == 0) {
        Inform(this, kMsgNoEmployees);
        OpenForm(QStringLiteral("frmTekiyo"));
    }
}

void MainWindow::SaveAs()
{
    const SessionState& s = state_->session;
    const QString target = AskFileName(this, {FileDialogMode::Save, kTitleSaveAs,
                                              s.DatabaseFolder, NewSaveFilter()});
    if (target.isEmpty())
        return;
    if (SameFile(target, s.DatabasePath)) {
        Inform(this, kMsgSameFileChosen);
        return;
    }
    if (IsTemplatePath(target)) {
        Inform(this, kMsgTemplateChosen);
        return;
    }
    if (QFileInfo::exists(target) && !AskYesNo(this, kMsgOverwriteQuestion))
        return;
    FileOpResult copied;
    {
        BusyCursor busy;
        copied = SaveAsCopy(Database(), s.DatabasePath, target);
    }
    if (!copied) {
        // The old file stays open. A damaged one cannot be copied as it is,
        // and waiting would not help: the message says why.
        if (copied.status == FileOpStatus::SourceDamaged)
            Caution(this, kMsgRetryWhenAvailable + QStringLiteral("\n\n") +
                              DamagedFileMessage(s.DatabasePath));
        else if (const QString cause = CopyFailureCause(copied.error, target); !cause.isEmpty())
            Caution(this, QStringLiteral("ファイルを保存できませんでした。\n\n") + cause);
        else
            Inform(this, kMsgRetryWhenAvailable);
        return;
    }
    // The copy opens as opening it would: the advice for a read-only file
    // is this very command, so the window must not stay locked after it.
    OpenAndOfferRebase(target, true);
}

void MainWindow::ToggleNoAutoBackup()
{
    const bool off = Command(QStringLiteral("mnuBackupFile"))->isChecked();
    state_->session.NoAutoBackup = off;
    Command(QStringLiteral("mnuBackup"))->setEnabled(!off);
}

void MainWindow::CompactDatabase()
{
    const QString path = state_->session.DatabasePath;
    // The compaction closes the connection and rewrites the file by its
    // name: it runs only while the name still leads to the file that is
    // open, so a file another program put there is never rewritten (nor
    // silently opened instead), and the connection to a moved file stays.
    if (!IsServerAddress(path) && !openedFileId_.isEmpty()) {
        const QByteArray now = FileIdentity(path);
        if (now.isEmpty()) {
            Caution(this, kMsgCompactFailed + QStringLiteral("\n\n") +
                              QStringLiteral("開いているファイルが見つかりません（移動または削除された可能性があります）。\n") +
                              QDir::toNativeSeparators(path) +
                              QStringLiteral("\n\nファイルを元の場所に戻すか、「ファイル」メニューの「開く(O)」で"
                                             "移動先のファイルを開き直してから、もう一度実行してください。"));
            return;
        }
        if (now != openedFileId_) {
            Caution(this, kMsgCompactFailed + QStringLiteral("\n\n") +
                              QStringLiteral("開いているファイルが、別のファイルに置き換えられています"
                                             "（置き換えたファイルは最適化していません）。\n") +
                              QDir::toNativeSeparators(path) +
                              QStringLiteral("\n\n置き換えたファイルを最適化するときは、「ファイル」メニューの"
                                             "「開く(O)」で開き直してから、もう一度実行してください。"));
            return;
        }
    }
    FileOpResult result;
    {
        BusyCursor busy;
        CloseDatabase();
        result = CompactWorkplaceFile(path);
    }
    // Whatever happened, the file (compacted or untouched) is opened again,
    // so the window never stays without a usable connection.
    const bool reopened = OpenDatabaseFile(path);
    if (result && reopened)
        Inform(this, kMsgCompactDone);
    else if (!result)
        Caution(this, WithFileOpCause(kMsgCompactFailed, result, path));
    Activate();
}

void MainWindow::RepairDatabase()
{
    const QString current = state_->session.DatabasePath;
    Inform(this, kMsgRepairBackupFirst);
    const QString copy = AskFileName(this, {FileDialogMode::Save, kTitleSaveAs,
                                            state_->session.DatabaseFolder, NewSaveFilter()});
    auto failed = [this](const FileOpResult& why = FileOpResult::Ok()) {
        Caution(this, WithFileOpCause(kMsgRepairFailed, why, {}));
        ShowRecoveryButtons(true);
    };
    if (copy.isEmpty()) {
        failed();
        return;
    }
    if (SameFile(copy, current)) {
        Inform(this, kMsgInvalidFileName);
        return;
    }
    if (IsTemplatePath(copy)) {
        Inform(this, kMsgTemplateChosenOpen);
        return;
    }
    if (QFileInfo::exists(copy) && !AskYesNo(this, kMsgOverwriteQuestion)) {
        failed();
        return;
    }
    FileOpResult result;
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    {
        BusyCursor busy;
        CloseDatabase();
        result = RepairWorkplaceFile(current, copy);
    }
    if (!result) {
        // The original was not replaced; open it again as it was. The
        // user's copy is named only when this repair wrote it.
        OpenDatabaseFile(current);
        const QFileInfo written(copy);
        const bool copyWritten = written.exists() && written.lastModified() >= started;
        if (result.error.isEmpty())
            failed(result);
        else
            Caution(this, kMsgRepairFailed + QStringLiteral("\n\n") +
                              RepairFailureCause(current, result.error, copy, copyWritten));
        ShowRecoveryButtons(true);
        Activate();
        return;
    }
    if (OpenDatabaseFile(current)) {
        SetCommandsEnabled(true);
        Inform(this, kMsgRepairDone);
    }
    Activate();
}

}  // namespace divez
