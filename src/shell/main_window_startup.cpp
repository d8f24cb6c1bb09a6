// Start-up, activation and shut-down of the main window.
#include "data/database.h"
#include "data/paths.h"
#include "data/program_log.h"
#include "data/server_address.h"
#include "data/stored_date.h"
#include "shell/held_file_gate.h"
#include "workplace/axis_choice.h"
#include "data/storage_failure.h"
#include "workplace/file_trouble.h"
#include "workplace/session_state.h"
#include "workplace/settings.h"
#include "workplace/workplace_file.h"
#include "workplace/workplace_connect.h"
#include "workplace/workplace_messages.h"
#include "workplace/background_backup.h"
#include "shell/main_window.h"

#include "data/content_mark.h"
#include "shell/admin_login.h"
#include "shell/duty_choice.h"
#include "shell/guarded_navigation.h"
#include "shell/main_window_state.h"
#include "ui/server_connect_dialog.h"
#include "chart/today_panel.h"
#include "shell/window_controls.h"
#include "ui/messages.h"
#include "ui/wait_box.h"
#include "core/transfer/ftp_transfer.h"
#include "shell/placeholder_screen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace divez {
namespace {

constexpr int kTwipsPerPixel = 15;

}  // namespace

QString MainWindow::ChooseDatabasePath(const QStringList& arguments) const
{
    QString path = SettingsStore().Read(keys::cdbFileName);
    if (!arguments.isEmpty() && !arguments.first().isEmpty()) {
        path = arguments.first();
        // The shell has usually removed the quotes already; strip them only
        // when they are really there.
        if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
            path = path.mid(1, path.size() - 2);
    }
    if (path.isEmpty())
        path = SampleFileToOpen();
    // A server named with its password: the password is kept in memory and
    // the workplace goes on by its password-free address (title, settings,
    // the companions' command line).
    if (IsServerAddress(path)) {
        if (const Result<ServerAddress> address = ParseServerAddress(path); address && !address->password.isEmpty()) {
            KeepServerPassword(*address, false);
            path = ServerUri(*address);
        }
    }
    return path;
}

QString MainWindow::SampleFileToOpen()
{
    // The shipped sample is never worked on in place (a build's own copy
    // would change under the tests and the next build): the user's tries go
    // to a copy in the user's folder, made on the first start.
    const QString copy = UserFile(kSampleFileName);
    if (!QFileInfo::exists(copy))
        CopyPrivateFile(SamplePath(), copy);
    return copy;
}

StartOpening MainWindow::OpenStartWorkplace(const QStringList& arguments, StartOrder order)
{
    SessionState& s = state_->session;
    StartOpening opening;
    // Everything that lives in the settings alone is read before the file is
    // opened, so a start that fails at the connection neither stores changed
    // values at shut-down nor rewrites stored times with a wrong base hour.
    opening.damagedSettings = s.LoadFromSettings(SettingsStore());
    opening.path = ChooseDatabasePath(arguments);
    // What an earlier run of the program left when it was ended part way
    // (a work file of a copy or compaction, a writer's temporary file) is
    // cleared before this run makes its own.
    for (const QString& folder : {IsServerAddress(opening.path) ? QString() : FolderOfPath(opening.path),
                                  UserFolder(), s.ExportFolder}) {
        for (const QString& left : ClearLeftoverWorkFiles(folder))
            LogFailure(QStringLiteral("前回の作業ファイルの削除"), left);
    }
    // A window started minimised has no first paint to wait for.
    const bool checkLater = order == StartOrder::WindowFirst && s.Geometry.State != WindowState::Minimised;
    if (opening.damagedSettings.isEmpty()) {
        opening.request = WorkplaceRequest(opening.path, checkLater);
        opening.outcome = ConnectWorkplace(opening.request, state_->lock);
    }
    return opening;
}

void MainWindow::LoadMainWindow(StartOpening opening, StartOrder order)
{
    SessionState& s = state_->session;
    const QStringList& damaged = opening.damagedSettings;

    // A maximised or minimised start applies neither position nor size.
    if (s.Geometry.State == WindowState::Normal) {
        move(s.Geometry.Left / kTwipsPerPixel, s.Geometry.Top / kTwipsPerPixel);
        resize(s.Geometry.Width / kTwipsPerPixel, s.Geometry.Height / kTwipsPerPixel);
    } else {
        resize(12000 / kTwipsPerPixel, 8520 / kTwipsPerPixel);
        setWindowState(s.Geometry.State == WindowState::Minimised ? Qt::WindowMinimized
                                                                   : Qt::WindowMaximized);
    }

    ApplyStartupLoginState(this, s.Login, s.Logout);
    todayPanel_->SetScheduleListColor(s.ScheduleListColor);

    // The stored printer is checked against the installed ones when the
    // first screen opens (CheckPrinter): asking the system for its printers
    // is slow and no start-up needs them; they are read beside the window
    // once it has painted (the warm-up).
    state_->printer.deviceName = s.PrinterDeviceName;
    state_->printerChecked = false;

    Command(QStringLiteral("mnuMailer"))->setChecked(s.UseOutlookMail);
    Command(QStringLiteral("mnuEdate"))->setChecked(s.MidnightDateDisplay);
    Command(QStringLiteral("mnuWeek"))->setChecked(s.WeekStartsMonday);
    combo1_->addItems({Unit15Minutes(), Unit30Minutes()});
    combo1_->setCurrentText(s.CalculationUnit);
    label6_->setText(UnitLabelText(s.CalculationUnit));
    combo2_->addItems(AxisChoiceEntries());
    combo2_->setCurrentText(s.AxisChoice);
    UpdateAxisLabels();
    check3_->setChecked(s.PerDutyMode);
    dbcShift_->setVisible(s.PerDutyMode);
    command21_->setVisible(s.PerDutyMode);
    s.PickerDutyId = 0;

    const QString path = opening.path;
    Command(QStringLiteral("mnuBackupFile"))->setChecked(s.NoAutoBackup);
    Command(QStringLiteral("mnuBackup"))->setEnabled(!s.NoAutoBackup);

    ShowFileName(path);
    s.DatabasePath = path;
    ConnectOutcome outcome;
    if (!damaged.isEmpty() || !TakeConnection(opening.request, std::move(*opening.outcome), &outcome)) {
        // A file of an older layout gets the same hint as opening it from the menu.
        if (damaged.isEmpty() && outcome.failedStep == ConnectStep::DutyList)
            Inform(this, kMsgNeedsRepair);
        if (!damaged.isEmpty())
            StartupFailure(QString());
        else if (outcome.damaged)
            StartupFailure(QStringLiteral("\n") + DamagedFileMessage(path, false));
        else
            StartupFailure(OpenTroubleText(path, outcome.error));
        if (order == StartOrder::WindowFirst)
            QTimer::singleShot(0, this, [this] { Activate(); });
        return;
    }
    if (outcome.checkPending) {
        // The window's first paint runs the rest (paintEvent).
        state_->startOutcome = std::move(outcome);
        return;
    }
    FinishStartup(path, outcome);
    if (order == StartOrder::WindowFirst)
        QTimer::singleShot(0, this, [this] { Activate(); });
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    // Queued, the check starts once this paint has reached the screen.
    if (state_->startOutcome && state_->startRequest && !state_->pageCheck)
        QMetaObject::invokeMethod(this, &MainWindow::CompleteDeferredStart, Qt::QueuedConnection);
    // The screens' first-time costs are taken once the start has painted
    // and what follows its paint has begun (queued after it).
    if (state_->warmUp && !state_->warmUp->Started())
        QMetaObject::invokeMethod(this, [this] { state_->warmUp->Start(); }, Qt::QueuedConnection);
}

void MainWindow::CompleteDeferredStart()
{
    if (!state_->startOutcome || !state_->startRequest || state_->pageCheck)
        return;
    if (IsServerAddress(state_->startRequest->path)) {
        // A server checks its own pages: nothing reads the whole of it here.
        const ConnectRequest request = *state_->startRequest;
        ConnectOutcome outcome = std::move(*state_->startOutcome);
        state_->startOutcome.reset();
        state_->startRequest.reset();
        FinishConnect(request, outcome, state_->lock);
        state_->session.FileReadOnly = outcome.ok() && outcome.readOnly;
        if (!outcome.ok()) {
            state_->connectionOpen = false;
            StartupFailure(OpenTroubleText(request.path, outcome.error));
        } else {
            if (outcome.backupPending)
                backup_->Start(request.path, BackupCopyPath(), OpenedWorkplaceIdentity(request.connectionName));
            FinishStartup(request.path, outcome);
        }
        Activate();
        return;
    }
    // The base hour the file records is what screens opened while the
    // check reads must follow.
    FollowFileBaseHour();
    // The check reads every page, which takes seconds on a large file: it
    // runs on a thread of its own while the window answers, and its verdict
    // comes back here as a queued call.
    const quint64 run = ++state_->pageCheckRun;
    state_->pageCheck = std::make_unique<BackgroundPageCheck>(Database(), [this, run] {
        QMetaObject::invokeMethod(this, [this, run] { ApplyPageCheckVerdict(run); }, Qt::QueuedConnection);
    });
    Activate();
}

void MainWindow::ApplyPageCheckVerdict(quint64 run)
{
    if (run != state_->pageCheckRun || !state_->pageCheck || !state_->startOutcome || !state_->startRequest)
        return;
    const Result<QStringList> verdict = state_->pageCheck->Wait();
    const ConnectRequest request = *state_->startRequest;
    ConnectOutcome outcome = std::move(*state_->startOutcome);
    state_->startOutcome.reset();
    state_->startRequest.reset();
    state_->pageCheck.reset();
    SessionState& s = state_->session;
    // A check that could not run closes the connection: nothing may hold it then.
    if (!verdict)
        todayPanel_->SetDatabase(QSqlDatabase());
    FinishConnect(request, outcome, state_->lock, verdict);
    s.FileReadOnly = outcome.ok() && outcome.readOnly;
    if (!outcome.ok()) {
        state_->connectionOpen = false;
        if (outcome.damaged)
            StartupFailure(QStringLiteral("\n") + DamagedFileMessage(request.path, false));
        else
            StartupFailure(OpenTroubleText(request.path, outcome.error));
        return;
    }
    if (outcome.backupPending)
        backup_->Start(request.path, BackupCopyPath(), OpenedWorkplaceIdentity(request.connectionName));
    FinishStartup(request.path, outcome);
    // What the check read through, freed on its thread, is not kept at idle.
    ReturnFreedHeap();
}

void MainWindow::FinishStartup(const QString& path, const ConnectOutcome& outcome)
{
    SessionState& s = state_->session;
    // The file dialogs (new file, save as, open) start beside the file in
    // use, as after an open from the menu, not in a folder of another day.
    if (!IsBackupFileName(path) && !IsServerAddress(path))
        s.DatabaseFolder = FolderOfPath(path);
    FollowFileBaseHour();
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
    startupDone_ = true;
}

void MainWindow::UpdateAxisLabels()
{
    SessionState& s = state_->session;
    label8_->setText(BaseTimeLabelText(s.AxisChoice));
    QAction* edate = Command(QStringLiteral("mnuEdate"));
    if (!AllowsMidnightDateDisplay(s.AxisChoice)) {
        s.MidnightDateDisplay = false;
        edate->setChecked(false);
        edate->setEnabled(false);
    } else {
        edate->setEnabled(true);
    }
}

void MainWindow::StartupFailure(const QString& cause)
{
    const QString text = IsServerAddress(state_->session.DatabasePath)
                             ? QStringLiteral("サーバーのワークプレースに接続できませんでした。「サーバーに接続」で接続先を確かめてください。")
                             : OpenFailureHeading(QStringLiteral("データベースの接続に失敗しました。ファイル名を変更してください。"), cause);
    Caution(this, cause.isEmpty() ? text : text + QLatin1Char('\n') + cause);
    state_->connectionOpen = false;
    ShowRecoveryButtons(true);
    SetCommandsEnabled(false);
}

void MainWindow::ShowRecoveryButtons(bool shown)
{
    // Repairing is for a file: a server keeps its own data sound.
    const bool server = IsServerAddress(state_->session.DatabasePath);
    for (QPushButton* b : recoveryButtons_)
        b->setVisible(shown && !(server && b->objectName() == QStringLiteral("Command23")));
}

void MainWindow::SetCommandsEnabled(bool enabled)
{
    if (enabled)
        EnableAllCommands(this, state_->session);
    else
        DisableAllCommands(this);
    ApplyWorkplaceKindCommands();
}

void MainWindow::ShowFileName(const QString& path)
{
    // A server is named by its database and host; its URI never carries the
    // password, but the short form reads better and says it is a server.
    if (IsServerAddress(path)) {
        statusBar()->showMessage(WorkplaceDisplayName(path));
        setWindowTitle(BaseTitle() + QStringLiteral("　－　") + WorkplaceDisplayName(path));
        label18_->setText(QStringLiteral("FILE NAME : ") + WorkplaceShortName(path));
        label3_->setText(label18_->text());
        label3_->setVisible(false);
        return;
    }
    setWindowTitle(BaseTitle());
    statusBar()->showMessage(path);
    const QString caption = OpenFileLabelText(path);
    label18_->setText(caption);
    const bool backup = IsBackupFileName(path);
    label3_->setText(backup ? kMsgBackupFileOpen : caption);
    // A palette colour, not a style sheet: the first style sheet in the
    // program builds a style-sheet style, which the start can do without.
    QPalette palette = label3_->palette();
    palette.setColor(QPalette::WindowText, backup ? QColor(0xc0, 0x00, 0x00) : QColor(0x80, 0x80, 0x80));
    label3_->setPalette(palette);
    label3_->setVisible(backup);
}

bool MainWindow::ConnectAndLoad(const QString& path, ConnectOutcome* outcomeOut, bool checkPagesLater)
{
    // A start still waiting for its first paint is overtaken by this open.
    state_->startRequest.reset();
    state_->startOutcome.reset();
    CloseDatabase();
    const ConnectRequest request = WorkplaceRequest(path, checkPagesLater);
    return TakeConnection(request, ConnectWorkplace(request, state_->lock), outcomeOut);
}

ConnectRequest MainWindow::WorkplaceRequest(const QString& path, bool checkPagesLater) const
{
    ConnectRequest request;
    request.path = path;
    request.connectionName = ConnectionName();
    request.makeBackup = !state_->session.NoAutoBackup;
    request.backupLater = true;
    request.checkPagesLater = checkPagesLater;
    return request;
}

bool MainWindow::TakeConnection(const ConnectRequest& request, ConnectOutcome outcome, ConnectOutcome* outcomeOut)
{
    SessionState& s = state_->session;
    const QString& path = request.path;
    if (outcome.ok() && outcome.checkPending)
        state_->startRequest = request;
    s.FileReadOnly = outcome.ok() && outcome.readOnly;
    if (outcome.backupPending)
        backup_->Start(path, BackupCopyPath(), OpenedWorkplaceIdentity(request.connectionName));
    s.ResetForNewFile();
    state_->employees = outcome.employees;
    s.ActiveEmployeeNames = outcome.employees.names;
    s.ActiveEmployeeNicknames = outcome.employees.nicknames;
    if (outcome.failedStep == ConnectStep::None || outcome.failedStep == ConnectStep::DutyList) {
        s.Payroll = outcome.rules;
        s.CompanyName = outcome.rules.CompanyName;
    }
    text1_->setText(s.CompanyName);
    // A long company name reads from its beginning, and whole in the tooltip.
    text1_->setCursorPosition(0);
    text1_->setToolTip(s.CompanyName);
    label10_->setText(s.CompanyName);
    state_->backupFileOpen = outcome.isBackupFile;
    state_->duties = outcome.duties;
    const bool ok = outcome.ok();
    if (outcomeOut)
        *outcomeOut = std::move(outcome);
    if (!ok)
        return false;
    state_->connectionOpen = true;
    openedFileId_ = FileIdentity(path);
    BindDutyList();
    return true;
}

void MainWindow::CloseDatabase()
{
    // A page check still reading ends first; its verdict is of this file.
    state_->pageCheck.reset();
    // The copy reads the file on its own connection; it ends before the
    // file is closed, replaced or the program quits.
    backup_->Wait();
    // Nothing may still hold the connection when it is removed, or its
    // queries would outlive it.
    todayPanel_->SetDatabase(QSqlDatabase());
    DisconnectWorkplace(ConnectionName(), state_->lock);
    state_->connectionOpen = false;
}

void MainWindow::BindDutyList()
{
    SessionState& s = state_->session;
    dbcShift_->blockSignals(true);
    dbcShift_->clear();
    dbcShift_->addItem(AllDutiesName(), 0);
    for (const Duty& duty : state_->duties)
        dbcShift_->addItem(duty.name, duty.id);
    dbcShift_->setCurrentIndex(0);
    dbcShift_->blockSignals(false);
    s.PickerDutyId = 0;
    s.Duty = DutyScope{};
    ShowRecoveryButtons(false);
}

void MainWindow::RefreshDutyScope()
{
    SessionState& s = state_->session;
    s.Duty.DutyId = s.PickerDutyId;
    s.Duty.DutyName = s.PickerDutyId == 0 ? AllDutiesName() : dbcShift_->currentText();
    ApplyDutyRegisterFace({dbcShift_, label5_, command21_}, s.PerDutyMode, int(state_->duties.size()));
}

// A duty chosen for the whole program becomes the picker's: the next
// activation then keeps it instead of going back to the picker's old one.
void MainWindow::TakeDutyScopeIntoPicker()
{
    SessionState& s = state_->session;
    const int index = s.Duty.DutyId == 0 ? 0 : dbcShift_->findData(s.Duty.DutyId);
    {
        const QSignalBlocker block(dbcShift_);
        dbcShift_->setCurrentIndex(qMax(0, index));
    }
    s.PickerDutyId = index > 0 ? s.Duty.DutyId : 0;
    RefreshDutyScope();
}

void MainWindow::Activate()
{
    SessionState& s = state_->session;
    RefreshDutyScope();
    command20_->setVisible(s.DatabasePath == SamplePath() ||
                           s.DatabasePath == UserFile(kSampleFileName));
    text1_->setText(s.CompanyName);
    text1_->setCursorPosition(0);
    text1_->setToolTip(s.CompanyName);
    label10_->setText(s.CompanyName);
    // Dates are written in one fixed form everywhere (yyyy/MM/dd), whatever
    // the desktop's own short-date setting, so this check guards that form.
    if (ToShownDate(QDate::currentDate()).size() != 10) {
        statusBar()->showMessage(
            QStringLiteral("　システムの日付を１０桁表示に設定してください。( yyyy/MM/dd )"));
        text20_->setText(QStringLiteral(
            "■日付の設定 Windowsシステムの日付は、短い日付の表示が１０桁（yyyy/MM/dd）になるようにコントロール"
            "パネル・地域と言語のオプションから「カスタマイズ」してください。年号が2桁の設定の場合､誤作動を"
            "起こす場合があります｡"));
        frame7_->show();
    }
    if (IsTemplatePath(s.DatabasePath)) {
        Inform(this, QStringLiteral("新規にデータベースを作成します。ファイル名を入力してください。"));
        NewFile();
    }
    s.UseOutlookMail = SettingsStore().Read(keys::mailCheck) == CheckBox::Ticked;
    Command(QStringLiteral("mnuMailer"))->setChecked(s.UseOutlookMail);
    todayPanel_->HideOffTodayList();
    ApplyWorkplaceKindCommands();
    // Today's panel follows what other programs write meanwhile (the time
    // card, a shop's other PC).
    auto* follower = findChild<ContentFollower*>(QStringLiteral("ContentFollower"), Qt::FindDirectChildrenOnly);
    if (!follower)
        follower = new ContentFollower(
            this, [this] { return state_->connectionOpen ? Database() : QSqlDatabase(); },
            [this] {
                if (state_->connectionOpen)
                    todayPanel_->Redraw(state_->session);
            });
    // A look that does not reach the workplace (a server down, silent or cut
    // off, a file held) leaves the bars as they were read: the panel says so,
    // and since when, rather than show an old day as today's. The first look
    // that reaches it again draws anew.
    follower->SetLookTrouble([this](const QString& cause) {
        if (state_->connectionOpen)
            todayPanel_->TellLookTrouble(cause);
    });
    // Every action of this window and of the screens over it waits first for
    // a file another program holds, the window painting.
    heldGate_->WatchActions([this] { return state_->connectionOpen ? Database() : QSqlDatabase(); });
    // An FTP server slow to answer is waited for with the window painting;
    // once the wait is noticeable it is shown and can be stopped.
    SetFtpWaitWatch([window = QPointer<QWidget>(this), box = std::make_shared<std::unique_ptr<WaitBox>>()](
                        qint64 stillMs) {
        if (stillMs < 0) {
            box->reset();
            return true;
        }
        if (!*box)
            *box = std::make_unique<WaitBox>(
                QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window.data(),
                QStringLiteral("FTPサーバーの応答を待っています…"));
        return (*box)->Turn(stillMs);
    });
    if (state_->connectionOpen) {
        todayPanel_->SetDatabase(Database());
        follower->Rebase();
        todayPanel_->Redraw(s);
    }
}

void MainWindow::RunNavigationCommand(const QString& control)
{
    const NavigationCommand* command = FindNavigationCommand(control);
    if (!command)
        return;
    const auto* payroll = findChild<QWidget*>(QStringLiteral("Frame4"));
    const bool payrollShown = payroll && !payroll->isHidden();
    // The staff count below reads the file too.
    if (!heldGate_->WaitBeforeOpening(Database()))
        return;
    if (!MinimumStaffGuard(this, Database(), command->guard, payrollShown,
                           [this] { OpenForm(QStringLiteral("frmTekiyo")); }))
        return;
    OpenForm(FormOfCommand(*command, width() * kTwipsPerPixel, state_->session.AxisChoice));
}

void MainWindow::SaveSettings()
{
    SessionState& s = state_->session;
    s.CalculationUnit = combo1_->currentText();
    s.PerDutyMode = check3_->isChecked();
    s.WeekStartsMonday = Command(QStringLiteral("mnuWeek"))->isChecked();
    s.NoAutoBackup = Command(QStringLiteral("mnuBackupFile"))->isChecked();
    TakeGeometryIntoSession();
    SettingsStore store;
    store.HoldWrites(true);  // every key of the shut-down in one write
    s.SaveToSettings(store);
    store.Sync();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Close every other screen, newest first.
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (auto it = tops.crbegin(); it != tops.crend(); ++it) {
        if (*it != this && (*it)->isVisible())
            (*it)->close();
    }
    SaveSettings();
    CloseDatabase();
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on like Tab, but only while the window itself has the focus.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (!focusWidget() || focusWidget() == this)) {
        focusNextChild();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace divez
