#include "shell/main_window.h"
#include "ui/screen_requests.h"

#include "data/database.h"
#include "data/paths.h"
#include "data/server_address.h"
#include "shell/admin_login.h"
#include "shell/duty_choice.h"
#include "shell/elided_button.h"
#include "shell/guarded_navigation.h"
#include "shell/held_file_gate.h"
#include "shell/main_window_state.h"
#include "chart/today_panel.h"
#include "ui/elided_text.h"
#include "ui/password_echo.h"
#include "ui/messages.h"
#include "shell/placeholder_screen.h"
#include "shell/window_controls.h"
#include "workplace/background_backup.h"
#include "workplace/file_trouble.h"
#include "workplace/settings.h"
#include "workplace/workplace_connect.h"
#include "workplace/workplace_messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace divez {
namespace {

}  // namespace

QString MainWindow::ConnectionName() { return QStringLiteral("divez-main"); }

QString MainWindow::BaseTitle() { return QStringLiteral("Kovaro　　Version 3.0"); }

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent, StartOrder order)
    : QMainWindow(parent), state_(std::make_unique<MainWindowState>())
{
    setObjectName(QStringLiteral("frmAMain"));
    setWindowTitle(BaseTitle());
    backup_ = new BackgroundBackup(this);
    heldGate_ = new HeldFileGate(this);
    connect(backup_, &BackgroundBackup::Finished, this, [this](const FileOpResult& result) {
        // The copy's buffers, freed on its thread, are not kept at idle.
        ReturnFreedHeap();
        // A file found damaged is never copied over the last good backup;
        // the backup's usual message would name the wrong cause.
        if (result.status == FileOpStatus::SourceDamaged)
            Caution(this, DamagedFileMessage(DatabasePath()));
        else if (!result.ok() && !CopyFailureCause(result.error, BackupCopyPath()).isEmpty())
            // A full disk or a read-only folder is not a file left in use:
            // the usual advice (delete Backup.ldb) would send the user astray.
            Caution(this, kMsgBackupFailed.section(QLatin1Char('\n'), 0, 0) + QStringLiteral("\n\n") +
                              CopyFailureCause(result.error, BackupCopyPath()));
        else if (!result.ok())
            Caution(this, result.error.isEmpty()
                              ? kMsgBackupFailed
                              : kMsgBackupFailed + QStringLiteral("\n\n原因: ") + result.error);
    });
    // Settings that cannot be saved are said once, not dropped in silence.
    settingsNotice_ = SetSettingsWriteFailureHandler([this](const QString& path) {
        Caution(this, SettingsWriteFailureText(path));
    });
    // The fonts are read beside the opening of the workplace, which needs
    // none; building the window needs both.
    state_->fontPreload = std::make_unique<FontDatabasePreload>();
    // Begun by the first paint.
    state_->warmUp = std::make_unique<IdleWarmUp>();
    AddScreenWarmUps(*state_->warmUp, state_->printers);
    AddWorkplaceWarmUps(*state_->warmUp, [this] { return Database(); }, &state_->session);
    StartOpening opening = OpenStartWorkplace(arguments, order);
    RegisterScreens();
    BuildMenus();
    BuildToolbar();
    // The panels measure the window's first text.
    WaitForFontConfigurationRead();
    BuildPanels();
    LoadMainWindow(std::move(opening), order);
}

MainWindow::~MainWindow()
{
    ClearSettingsWriteFailureHandler(settingsNotice_);
    CloseDatabase();
}

bool MainWindow::CheckFileStillThere()
{
    const QString path = DatabasePath();
    // A workplace on a server has no file to lose; its connection says when it is gone.
    if (!startupDone_ || !IsDatabaseOpen() || path.isEmpty() || IsServerAddress(path)) {
        fileGoneTold_ = false;
        return true;
    }
    if (QFileInfo::exists(path)) {
        // Another file put in its place (a copy moved over it) is not the
        // open one: the open handle still writes into the old, unlinked file.
        const QByteArray now = FileIdentity(path);
        if (openedFileId_.isEmpty() || now.isEmpty() || now == openedFileId_) {
            fileGoneTold_ = false;
            return true;
        }
        if (!fileGoneTold_) {
            fileGoneTold_ = true;
            Caution(this, QStringLiteral("開いているファイルが、別のファイルに置き換えられました。\n") +
                              QDir::toNativeSeparators(path) +
                              QStringLiteral("\n\nこのままでは変更を保存できません（置き換えたファイルには書き込みません）。"
                                             "置き換えたファイルを使うときは、「ファイル」メニューの「開く(O)」で"
                                             "開き直してください。"));
        }
        return false;
    }
    if (!fileGoneTold_) {
        // Reads still work on the open handle, so nothing else would say it
        // until a write is refused.
        fileGoneTold_ = true;
        Caution(this, QStringLiteral("開いているファイルが見つかりません（移動または削除された可能性があります）。\n") +
                          QDir::toNativeSeparators(path) +
                          QStringLiteral("\n\nこのままでは変更を保存できません。ファイルを元の場所に戻すか、"
                                         "「ファイル」メニューの「開く(O)」で移動先のファイルを開き直してください。"));
    }
    return false;
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && modalDepth_ == 0)
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow())
                CheckFileStillThere();
        });
}

MainWindowState& MainWindow::State() { return *state_; }

void MainWindow::WaitForBackup()
{
    // The copy of a start is taken once the page check has found the file sound.
    if (state_->pageCheck) {
        // The verdict itself is taken by ApplyPageCheckVerdict.
        (void)state_->pageCheck->Wait();
        ApplyPageCheckVerdict(state_->pageCheckRun);
    }
    backup_->Wait();
}

QSqlDatabase MainWindow::Database() const
{
    return QSqlDatabase::database(ConnectionName(), false);
}

bool MainWindow::IsDatabaseOpen() const { return state_->connectionOpen; }

QString MainWindow::DatabasePath() const { return state_->session.DatabasePath; }

QAction* MainWindow::Command(const QString& name) const
{
    return findChild<QAction*>(name);
}

QAction* MainWindow::AddCommand(QMenu* menu, const QString& name, const QString& caption,
                                const QKeySequence& shortcut, std::function<void()> handler)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] {
        if (handler)
            handler();
    });
    if (menu)
        menu->addAction(action);
    return action;
}

void MainWindow::BuildMenus()
{
    auto open = [this](const char* form) {
        return [this, form] { OpenForm(QString::fromLatin1(form)); };
    };
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)　　"));
    file->setObjectName(QStringLiteral("mnuFileOpen"));
    AddCommand(file, QStringLiteral("mnuNew"), QStringLiteral("新規作成(&N)"),
               QKeySequence(Qt::CTRL | Qt::Key_N), [this] { NewFile(); });
    file->addSeparator();
    AddCommand(file, QStringLiteral("mnuOpen"), QStringLiteral("開く(&O)"),
               QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenFile(); });
    AddCommand(file, QStringLiteral("mnuServerConnect"), QStringLiteral("サーバーに接続(&K)..."), {},
               [this] { ConnectToServer(); });
    file->addSeparator();
    AddCommand(file, QStringLiteral("mnuSave"), QStringLiteral("名前を付けて保存(&S)"), {},
               [this] { SaveAs(); });
    AddCommand(file, QStringLiteral("mnuCopyToServer"), QStringLiteral("サーバーへコピー(&R)..."), {},
               [this] { CopyToServer(); });
    AddCommand(file, QStringLiteral("mnuWriteToFile"), QStringLiteral("ファイルに書き出す(&W)..."), {},
               [this] { WriteToFile(); });
    file->addSeparator();
    QAction* backup = AddCommand(file, QStringLiteral("mnuBackup"),
                                 QStringLiteral("バックアップファイルを開く(&B)"), {},
                                 [this] { OpenBackupFile(); });
    backup->setEnabled(false);
    QAction* noBackup = AddCommand(file, QStringLiteral("mnuBackupFile"),
                                   QStringLiteral("バックアップファイルを作成しない(&Z)"), {},
                                   [this] { ToggleNoAutoBackup(); });
    noBackup->setCheckable(true);
    file->addSeparator();
    AddCommand(file, QStringLiteral("mnuPrintShift"), QStringLiteral("シフト表の印刷(&P)"), {},
               open("DialogPrintS1"));
    AddCommand(file, QStringLiteral("mnuPrintShiftC"),
               QStringLiteral("シフト表の印刷　カレンダー形式(&C)"), {}, open("DialogPrintS11"));
    file->addSeparator();
    AddCommand(file, QStringLiteral("mnuAtena2"), QStringLiteral("宛名の印刷(&L)"), {},
               open("DialogHagakiA"));
    file->addSeparator();
    AddCommand(file, QStringLiteral("mnuPrintset"), QStringLiteral("ﾌﾟﾘﾝﾀの設定(&U)"), {},
               open("frmPrinterP"));
    file->addSeparator();
    AddCommand(file, QStringLiteral("mnuExport"), QStringLiteral("エクスポート(&E)"), {},
               open("DialogExportA"));
    AddCommand(file, QStringLiteral("mnuInportNet"), QStringLiteral("インポート(&I)"), {},
               open("DialogInport"));
    file->addSeparator();
    AddCommand(file, QStringLiteral("mnuFTPset"), QStringLiteral("FTPサーバーの設定(&T)"), {},
               open("DialogInet"));
    file->addSeparator();
    // The menu entry opens the same screen as the panel link: the mail
    // program's hand-off while the Outlook option is on.
    AddCommand(file, QStringLiteral("mnuMail"), QStringLiteral("メールの送信(&M)"), {}, [this] {
        OpenForm(state_->session.UseOutlookMail ? QStringLiteral("DialogPrintS5") : QStringLiteral("frmMailAll"));
    });
    AddCommand(file, QStringLiteral("mnuMailset"), QStringLiteral("メールサーバーの設定(&V)"), {},
               open("frmOptions"));
    file->addSeparator();
    AddCommand(file, QStringLiteral("mnuYotei"), QStringLiteral("予定表(&D)"), {},
               open("frmCalendarB"));
    AddCommand(file, QStringLiteral("mnuApoint"), QStringLiteral("予約表（&A)"), {},
               open("frmCalendarC"));
    file->addSeparator();
    AddCommand(file, QStringLiteral("mnuDenQuit"), QStringLiteral("終了(&X)"), {},
               [this] { close(); });

    QMenu* shift = bar->addMenu(QStringLiteral("シフト勤務管理(&S)　　　"));
    shift->setObjectName(QStringLiteral("mnuShift"));
    AddCommand(shift, QStringLiteral("mnuShiftX"), QStringLiteral("シフト勤務予定表の一括登録(&A)"),
               {}, [this] { RunNavigationCommand(QStringLiteral("Command19")); });
    shift->addSeparator();
    AddCommand(shift, QStringLiteral("mnuShitB"), QStringLiteral("日別シフト勤務予定表(&S)"),
               QKeySequence(Qt::CTRL | Qt::Key_A), [this] { RunNavigationCommand(QStringLiteral("Command5")); });
    AddCommand(shift, QStringLiteral("mnuCalendar"),
               QStringLiteral("シフト勤務予定表カレンダー形式(&C)"), QKeySequence(Qt::CTRL | Qt::Key_B),
               [this] { RunNavigationCommand(QStringLiteral("Command15")); });
    AddCommand(shift, QStringLiteral("mnuShiftC1"), QStringLiteral("従業員別シフト勤務予定表(&P)"),
               {}, [this] { RunNavigationCommand(QStringLiteral("Command9")); });
    AddCommand(shift, QStringLiteral("mnuDaduri"), QStringLiteral("重複するシフトの確認(&V)"), {},
               open("DialogShiftV"));
    AddCommand(shift, QStringLiteral("mnuCheck"), QStringLiteral("シフトの組合せ(&Q)"), {},
               open("frmShiftI"));
    shift->addSeparator();
    AddCommand(shift, QStringLiteral("mnuShifE"), QStringLiteral("基本シフトの登録(&B)"), {},
               open("frmShiftE"));
    AddCommand(shift, QStringLiteral("mnuCalenD2"), QStringLiteral("曜日別シフト勤務表(&W)"), {},
               [this] { RunNavigationCommand(QStringLiteral("mnuCalenD2")); });
    shift->addSeparator();
    AddCommand(shift, QStringLiteral("mnuDelete"),
               QStringLiteral("シフト勤務予定表　休日希望日を削除(&D)"), {},
               [this] { RunNavigationCommand(QStringLiteral("mnuDelete")); });
    AddCommand(shift, QStringLiteral("mnuOldNew"),
               QStringLiteral("シフト勤務予定表　従業員氏名一括変更(&O)"), {},
               [this] { RunNavigationCommand(QStringLiteral("mnuOldNew")); });
    AddCommand(shift, QStringLiteral("mnuKubunX"),
               QStringLiteral("シフト勤務予定表　勤務担当区分一括変更(&R)"), {}, open("frmSplashKubun"));
    shift->addSeparator();
    AddCommand(shift, QStringLiteral("mnuShiftKill"), QStringLiteral("シフト勤務予定表の削除(&K)"),
               {}, open("frmShiftG"));
    shift->addSeparator();
    AddCommand(shift, QStringLiteral("mnuInp"), QStringLiteral("シフト勤務予定表のインポート(&I)"),
               {}, open("DialogInport"));
    AddCommand(shift, QStringLiteral("mnuExp"), QStringLiteral("シフト勤務予定表のエクスポート(&E)"),
               {}, open("DialogExportB"));
    shift->addSeparator();
    AddCommand(shift, QStringLiteral("mnuExportG"),
               QStringLiteral("Google カレンダーインポート用ファイルの作成(&G)"), {}, open("DialogExportC"));
    AddCommand(shift, QStringLiteral("mnuExportM"),
               QStringLiteral("Micosoft Outlook 予定表形式インポート用ファイルの作成(&H)"), {},
               [this] { Open(QStringLiteral("DialogExportC"), CalendarExportRequest{true}, this); });
    shift->addSeparator();
    AddCommand(shift, QStringLiteral("mnuShifts"),
               QStringLiteral("シフト勤務集計表、給料支払予定表(&M)"), {}, open("frmShiftF"));
    shift->addSeparator();
    AddCommand(shift, QStringLiteral("mnuKubun"), QStringLiteral("勤務担当区分の登録(&T)"), {},
               open("frmKubun"));

    QMenu* wage = bar->addMenu(QStringLiteral("給料計算(&O)　　　"));
    wage->setObjectName(QStringLiteral("mnuWage"));
    AddCommand(wage, QStringLiteral("mnuInput"), QStringLiteral("出勤簿の入力(&I)"),
               QKeySequence(Qt::CTRL | Qt::Key_I), [this] { RunNavigationCommand(QStringLiteral("Command1")); });
    AddCommand(wage, QStringLiteral("mnuTimeCard"), QStringLiteral("タイムカード(&T)"), {},
               open("Stampora"));
    AddCommand(wage, QStringLiteral("mnuInport"), QStringLiteral("出勤簿のインポート(&R)"), {},
               [this] { Open(QStringLiteral("DialogInport"), ImportRequest{ImportRequest::Kind::Attendance}, this); });
    wage->addSeparator();
    AddCommand(wage, QStringLiteral("mnuFileKill"), QStringLiteral("出勤簿の削除(&D)"), {},
               open("frmInputB"));
    wage->addSeparator();
    AddCommand(wage, QStringLiteral("mnuPrint"), QStringLiteral("給料明細の作成(&W)"),
               QKeySequence(Qt::CTRL | Qt::Key_P), [this] { RunNavigationCommand(QStringLiteral("Command2")); });
    AddCommand(wage, QStringLiteral("mnuRireki"), QStringLiteral("給料明細、賞与明細の履歴(&H)"), {},
               open("frmRireki1"));
    wage->addSeparator();
    AddCommand(wage, QStringLiteral("mnuPrintB"), QStringLiteral("従業員別、給料明細の作成(&P)"), {},
               open("DialogPrintB"));
    wage->addSeparator();
    AddCommand(wage, QStringLiteral("mnuSyouyo"), QStringLiteral("賞与明細の作成(&B)"), {},
               open("DialogPrintC"));
    wage->addSeparator();
    AddCommand(wage, QStringLiteral("mnuFukuro"), QStringLiteral("給料袋の印刷(&F)"), {},
               open("DialogPrintD"));
    wage->addSeparator();
    AddCommand(wage, QStringLiteral("mnuShiftA"), QStringLiteral("勤務実績表(&K)"), {},
               [this] { RunNavigationCommand(QStringLiteral("Command6")); });

    QMenu* set = bar->addMenu(QStringLiteral("給料計算基準(&W)　　"));
    set->setObjectName(QStringLiteral("mnuSet"));
    AddCommand(set, QStringLiteral("mnuSet00"), QStringLiteral("給料計算基準の設定(&W)"), {},
               [this] { RunNavigationCommand(QStringLiteral("Command3")); });
    set->addSeparator();
    AddCommand(set, QStringLiteral("mnuPreNouhin"), QStringLiteral("従業員台帳の編集(&O)　　　　　"),
               QKeySequence(Qt::CTRL | Qt::Key_C), open("frmTekiyo"));
    AddCommand(set, QStringLiteral("mnuEmplo"), QStringLiteral("従業員情報のインポート(&I)"), {},
               [this] { Open(QStringLiteral("DialogInport"), ImportRequest{ImportRequest::Kind::Employees}, this); });

    QMenu* option = bar->addMenu(QStringLiteral("表示(&V)　　　"));
    option->setObjectName(QStringLiteral("mnuOption"));
    QAction* week = AddCommand(option, QStringLiteral("mnuWeek"),
                               QStringLiteral("週の始りを月曜日から表示する(&M)"), {}, [this] {
                                   state_->session.WeekStartsMonday = Command(QStringLiteral("mnuWeek"))->isChecked();
                               });
    week->setCheckable(true);
    option->addSeparator();
    QAction* edate = AddCommand(
        option, QStringLiteral("mnuEdate"),
        QStringLiteral("カレンダーの日付を基準時刻（既定値午前０時）で表示する(&Q)"), {}, [this] {
            state_->session.MidnightDateDisplay = Command(QStringLiteral("mnuEdate"))->isChecked();
            SettingsStore store;
            SaveMidnightDateDisplay(store, state_->session.MidnightDateDisplay);
        });
    edate->setCheckable(true);

    QMenu* tool = bar->addMenu(QStringLiteral("ﾂｰﾙ(&T)　　　"));
    tool->setObjectName(QStringLiteral("mnuTool"));
    AddCommand(tool, QStringLiteral("mnuPass"), QStringLiteral("管理者ﾊﾟｽﾜｰﾄﾞの登録(&P)"), {},
               open("frmPassword"));
    tool->addSeparator();
    QAction* mailer = AddCommand(tool, QStringLiteral("mnuMailer"),
                                 QStringLiteral("ﾒｰﾙ送信はMicrosoft Outllookを使う(&C)"), {}, [this] {
                                     state_->session.UseOutlookMail = Command(QStringLiteral("mnuMailer"))->isChecked();
                                     SettingsStore store;
                                     SaveUseOutlookMail(store, state_->session.UseOutlookMail);
                                 });
    mailer->setCheckable(true);
    tool->addSeparator();
    AddCommand(tool, QStringLiteral("mnuDataBase"), QStringLiteral("データベースの最適化(&C)"), {},
               [this] { CompactDatabase(); });
    tool->addSeparator();
    AddCommand(tool, QStringLiteral("mnuTodaysShift"), QStringLiteral("今日のシフトを起動(&R)"), {},
               open("Dailora"));
    AddCommand(tool, QStringLiteral("mnuShortCut"),
               QStringLiteral("ﾃﾞｨｽｸﾄｯﾌﾟに「今日のシフト」のｼｮｰﾄｶｯﾄを作る(&S)"), {},
               open("ShortcutDailora"));
    tool->addSeparator();
    AddCommand(tool, QStringLiteral("mnuShortCutTimecard"),
               QStringLiteral("ﾃﾞｨｽｸﾄｯﾌﾟに「タイムカード」のｼｮｰﾄｶｯﾄを作る(&S)"), {},
               open("ShortcutStampora"));

    QMenu* help = bar->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)　　　　"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    AddCommand(help, QStringLiteral("mnuReadme"), QStringLiteral("目次と検索(&H)"), {}, open("HelpMain"));
    AddCommand(help, QStringLiteral("mnuRead"), QStringLiteral("作業手順(&R)"), {}, open("HelpProcedure"));
    help->addSeparator();
    AddCommand(help, QStringLiteral("mnuUpdate"),
               QStringLiteral("新年度版　源泉徴収税額表のアップデート(&U)"), {}, open("TaxTableUpdate"));
    help->addSeparator();
    AddCommand(help, QStringLiteral("mnuHelpSport"), QStringLiteral("オンラインサポート(&S)"), {},
               open("HelpSupport"));
    help->addSeparator();
    AddCommand(help, QStringLiteral("mnuAbout"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"), {},
               open("frmAbout"));

    dataMenus_ = {file, shift, wage, set, option, tool};
}

void MainWindow::BuildToolbar()
{
    toolbar_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar_->setMovable(false);
    auto addButton = [this](const QString& key, const QString& caption, const QString& tip,
                            std::function<void()> handler) {
        toolbar_->addSeparator();
        QAction* action = toolbar_->addAction(caption);
        action->setObjectName(QStringLiteral("Toolbar1_") + key);
        action->setData(key);
        if (!tip.isEmpty())
            action->setToolTip(tip);
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
        return action;
    };
    auto open = [this](const char* form) {
        return [this, form] { OpenForm(QString::fromLatin1(form)); };
    };
    QAction* print = addButton(QStringLiteral("印刷"), QStringLiteral("シフト表印刷　"), {},
                               open("DialogPrintS1"));
    auto* printMenu = new QMenu(this);
    connect(printMenu->addAction(QStringLiteral("シフト表印刷　日別")), &QAction::triggered, this,
            open("DialogPrintS1"));
    printMenu->addSeparator();
    connect(printMenu->addAction(QStringLiteral("シフト表印刷　カレンダー形式")), &QAction::triggered,
            this, open("DialogPrintS11"));
    print->setMenu(printMenu);
    addButton(QStringLiteral("予定表"), QStringLiteral("予定表 　　　"), QStringLiteral("予定表の作成"),
              open("frmCalendarB"));
    addButton(QStringLiteral("予約表"), QStringLiteral("予約表　　　"), QStringLiteral("予約表の作成"),
              open("frmCalendarC"));
    addButton(QStringLiteral("出勤簿入力"), QStringLiteral("出勤簿　　　"), {}, [this] {
        if (auto* b = findChild<QPushButton*>(QStringLiteral("Command1")); b && b->isEnabled())
            RunNavigationCommand(QStringLiteral("Command1"));
    });
    addButton(QStringLiteral("従業員情報"), QStringLiteral("従業員台帳　"), {}, [this] {
        if (auto* b = findChild<QPushButton*>(QStringLiteral("Command17")); b && b->isEnabled())
            RunNavigationCommand(QStringLiteral("Command17"));
    });
    QAction* mail = addButton(QStringLiteral("一括メール送信"), QStringLiteral("メール送信　　"), {},
                              [this] {
                                  if (Command(QStringLiteral("mnuMail"))->isEnabled())
                                      OpenForm(state_->session.UseOutlookMail ? QStringLiteral("DialogPrintS5")
                                                                      : QStringLiteral("frmMailAll"));
                              });
    auto* mailMenu = new QMenu(this);
    connect(mailMenu->addAction(QStringLiteral("ﾒｰﾙ送信　一括メール送信")), &QAction::triggered, this,
            [this] {
                if (Command(QStringLiteral("mnuMail"))->isEnabled())
                    OpenForm(QStringLiteral("frmMailAll"));
            });
    mailMenu->addSeparator();
    connect(mailMenu->addAction(QStringLiteral("ﾒｰﾙ送信　Microsoft Outllook")), &QAction::triggered,
            this, [this] {
                if (Command(QStringLiteral("mnuMail"))->isEnabled())
                    OpenForm(QStringLiteral("DialogPrintS5"));
            });
    mail->setMenu(mailMenu);
    addButton(QStringLiteral("エクスポート"), QStringLiteral("エクスポート　　"),
              QStringLiteral("ファイルの出力"), open("DialogExportA"));
    for (QToolButton* b : toolbar_->findChildren<QToolButton*>()) {
        if (b->menu())
            b->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

namespace {

// A "caption: value" line of the narrow payroll column (the calculation
// unit, the base hour). When the line does not fit it breaks once, after
// the caption, so the value stays whole: a plain word-wrapping label may
// break anywhere in Japanese text and leave "分" or "ﾄﾞ" alone on a line.
class CaptionValueLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override { return Box(Measure().whole, 1); }
    QSize minimumSizeHint() const override
    {
        const Widths w = Measure();
        if (w.value < 0)
            return sizeHint();
        return Box(std::max(w.caption, w.value), 2);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        return Box(0, static_cast<int>(Lines(width - m.left() - m.right()).size())).height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect r = contentsRect();
        const QStringList lines = Lines(r.width());
        const int step = fontMetrics().lineSpacing();
        int top = r.top() + std::max(0, (r.height() - step * static_cast<int>(lines.size())) / 2);
        for (const QString& line : lines) {
            style()->drawItemText(&painter, QRect(r.left(), top, r.width(), step),
                                  Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), line,
                                  foregroundRole());
            top += step;
        }
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            measured_ = false;
        QLabel::changeEvent(event);
    }

private:
    // The caption ends after the first colon and the blanks that follow it.
    std::pair<QString, QString> Split() const
    {
        const QString t = text();
        qsizetype cut = t.indexOf(u':');
        if (cut < 0)
            cut = t.indexOf(QChar(0xFF1A));  // a full-width colon
        if (cut < 0)
            return {t, QString()};
        ++cut;
        while (cut < t.size() && (t[cut] == u' ' || t[cut] == QChar(0x3000)))
            ++cut;
        if (cut >= t.size())
            return {t, QString()};
        return {t.left(cut).trimmed(), t.mid(cut)};
    }
    // The widths of the whole line, its caption and its value (-1: no
    // value), measured again only when the text or the font has changed:
    // laying out the window asks for them many times, and each measure
    // shapes the Japanese text anew.
    struct Widths {
        int whole = 0;
        int caption = 0;
        int value = -1;
    };
    Widths Measure() const
    {
        const QString t = text();
        if (measured_ && t == measuredText_)
            return widths_;
        const auto [caption, value] = Split();
        const QFontMetrics fm = fontMetrics();
        widths_ = Widths{fm.horizontalAdvance(t), fm.horizontalAdvance(caption),
                         value.isEmpty() ? -1 : fm.horizontalAdvance(value)};
        measuredText_ = t;
        measured_ = true;
        return widths_;
    }
    QStringList Lines(int width) const
    {
        if (Measure().value < 0 || Measure().whole <= width)
            return {text()};
        const auto [caption, value] = Split();
        return {caption, value};
    }
    QSize Box(int width, int lines) const
    {
        const QMargins m = contentsMargins();
        return QSize(width + m.left() + m.right(),
                     lines * fontMetrics().lineSpacing() + m.top() + m.bottom());
    }

    mutable bool measured_ = false;
    mutable QString measuredText_;
    mutable Widths widths_;
};

// A caption that acts as a link: blue and underlined while it can be used,
// the grey of disabled text without the underline while it cannot. Plain
// text, drawn as a label draws any caption: a rich-text link would build a
// text document for each of the window's links before its first paint. A
// click on it reports the link as a rich-text link does (linkActivated).
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent)
    {
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        ShowState();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            ShowState();
        QLabel::changeEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        pressed_ = event->button() == Qt::LeftButton && OnText(event->position().toPoint());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool click = pressed_ && event->button() == Qt::LeftButton && OnText(event->position().toPoint());
        pressed_ = false;
        event->accept();
        if (click && isEnabled())
            emit linkActivated(QStringLiteral("#"));
    }

private:
    // The caption itself, not the empty room beside it, is the link.
    bool OnText(const QPoint& at) const
    {
        const QRect text = fontMetrics().boundingRect(contentsRect(), int(alignment()), this->text());
        return text.adjusted(-2, -2, 2, 2).contains(at);
    }
    void ShowState()
    {
        QFont f = font();
        f.setUnderline(isEnabled());
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::Active, QPalette::WindowText, QColor(0x00, 0x00, 0xc0));
        p.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0x00, 0x00, 0xc0));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        setPalette(p);
    }

    bool pressed_ = false;
};

// The duty picker: a duty's name longer than the box is cut with an
// ellipsis where it is drawn (the box's tooltip gives it whole), as the
// plain box would clip it mid-character with no sign of the rest.
class DutyNameBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// The window's command keys come before a text box's own use of the same
// keys. The read-only company-name box holds the focus when the window
// opens, and as a text box it would keep Ctrl+A (select all) and Ctrl+C
// (copy) for itself, so 日別シフト勤務予定表 and 従業員台帳の編集 would open
// nothing until the focus moved. A key whose command is disabled stays the
// box's own.
class CommandKeysFirst : public QObject {
public:
    explicit CommandKeysFirst(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const QKeySequence typed(static_cast<QKeyEvent*>(event)->keyCombination());
            const QList<QAction*> commands = window_->findChildren<QAction*>();
            for (const QAction* command : commands)
                if (command->isEnabled() && command->shortcuts().contains(typed)) {
                    event->ignore();
                    return true;
                }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

}  // namespace

int PasswordBoxMinimumWidth(const QFontMetrics& metrics)
{
    // Sixteen echo characters ("*") and the frame around them.
    return metrics.horizontalAdvance(QLatin1Char('*')) * 16 + 12;
}

QLabel* MainWindow::AddLink(QWidget* frame, const QString& name, const QString& caption,
                            std::function<void()> handler)
{
    auto* label = new LinkLabel(caption, frame);
    label->setObjectName(name);
    label->setAccessibleName(caption);
    connect(label, &QLabel::linkActivated, this, [handler = std::move(handler)] { handler(); });
    frame->layout()->addWidget(label);
    return label;
}

void MainWindow::BuildPanels()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    // Narrow margins: the panels fit the window's default 800 px, so that a
    // screen opened at the main window's size can have the Parts' narrow layout.
    outer->setContentsMargins(4, 6, 4, 6);
    auto open = [this](const char* form) {
        return [this, form] { OpenForm(QString::fromLatin1(form)); };
    };
    auto wire = [this](auto* b, const QString& name, std::function<void()> handler) {
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [handler = std::move(handler)] { handler(); });
        return b;
    };
    auto button = [wire](QWidget* parent, const QString& name, const QString& caption,
                         std::function<void()> handler) {
        return wire(new QPushButton(caption, parent), name, std::move(handler));
    };
    // The shift row's captions never set the window's least width: the
    // sample's 作業手順 button joins the row, and the row still fits the
    // window's default 800 px. A button given less room than its caption
    // leaves out its blanks, then cuts it with an ellipsis and shows it
    // whole in its tooltip.
    auto rowButton = [wire](QWidget* parent, const QString& name, const QString& caption,
                            std::function<void()> handler) {
        return wire(new ElidedButton(caption, parent), name, std::move(handler));
    };

    // Top row: company and file name, duty, login.
    auto* top = new QHBoxLayout;
    auto* frame6 = new QGroupBox(central);
    frame6->setObjectName(QStringLiteral("Frame6"));
    auto* f6 = new QVBoxLayout(frame6);
    text1_ = new QLineEdit(frame6);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setReadOnly(true);
    // The frame's width follows the window, never the file's name: a long
    // name is cut at the frame's edge and read whole in the tooltip.
    label10_ = new ElidedLabel(frame6);
    label10_->setObjectName(QStringLiteral("Label10"));
    label10_->hide();
    label18_ = new ElidedLabel(QStringLiteral("FILE NAME : "), frame6);
    label18_->setObjectName(QStringLiteral("Label18"));
    label3_ = new ElidedLabel(frame6);
    label3_->setObjectName(QStringLiteral("Label3"));
    label3_->hide();
    f6->addWidget(text1_);
    f6->addWidget(label18_);
    f6->addWidget(label3_);
    top->addWidget(frame6, 2);

    auto* frame2 = new QGroupBox(QStringLiteral("勤務担当(&T)"), central);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QHBoxLayout(frame2);
    check3_ = new QCheckBox(QStringLiteral("勤務担当別"), frame2);
    check3_->setObjectName(QStringLiteral("Check3"));
    dbcShift_ = new DutyNameBox(frame2);
    dbcShift_->setObjectName(QStringLiteral("dbcShift"));
    // The workplace's duty names never widen the window: the box asks for a
    // few characters, cuts a longer name and shows the chosen one whole in
    // its tooltip; its list opens as wide as the names.
    dbcShift_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Room for "すべての勤務担当", the first choice, in the box's own unit
    // (the width of an "X").
    const QFontMetrics dutyMetrics = dbcShift_->fontMetrics();
    dbcShift_->setMinimumContentsLength(
        (dutyMetrics.horizontalAdvance(AllDutiesName()) + dutyMetrics.horizontalAdvance(QLatin1Char('X')) - 1) /
        qMax(1, dutyMetrics.horizontalAdvance(QLatin1Char('X'))));
    connect(dbcShift_, &QComboBox::currentTextChanged, dbcShift_, &QWidget::setToolTip);
    label5_ = new ElidedLabel(QStringLiteral("勤務担当の登録をしてください。"), frame2);
    label5_->setObjectName(QStringLiteral("Label5"));
    label5_->hide();
    command21_ = button(frame2, QStringLiteral("Command21"), QStringLiteral(">"), open("frmKubun"));
    f2->addWidget(check3_);
    f2->addWidget(dbcShift_, 1);
    f2->addWidget(label5_);
    f2->addWidget(command21_);
    top->addWidget(frame2, 2);
    connect(check3_, &QCheckBox::toggled, this, [this](bool on) {
        SetPerDutyMode({dbcShift_, label5_, command21_}, on, int(state_->duties.size()), state_->session);
        if (state_->connectionOpen)
            todayPanel_->Redraw(state_->session);
    });
    connect(dbcShift_, &QComboBox::currentIndexChanged, this, [this] {
        PickDuty({dbcShift_, label5_, command21_}, state_->duties, state_->session);
        if (state_->connectionOpen)
            todayPanel_->Redraw(state_->session);
    });

    auto* frame1 = new QGroupBox(LockedLoginCaption(), central);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QHBoxLayout(frame1);
    auto* passwordLabel = new QLabel(QStringLiteral("ﾊﾟｽﾜｰﾄﾞ"), frame1);
    passwordLabel->setObjectName(QStringLiteral("lblLabels1"));
    auto* password = new QLineEdit(frame1);
    password->setObjectName(QStringLiteral("txtPassword"));
    EchoPasswordAsAsterisks(password);
    password->setAttribute(Qt::WA_InputMethodEnabled, false);
    password->setToolTip(QStringLiteral("管理者ログインパスワード"));
    // Wide enough to see how much of a password has been typed.
    password->setMinimumWidth(PasswordBoxMinimumWidth(password->fontMetrics()));
    f1->addWidget(passwordLabel);
    f1->addWidget(password);
    f1->addWidget(button(frame1, QStringLiteral("cmdOK"), QStringLiteral("OK"), [this] {
        SettingsStore store;
        ToggleAdminLogin(this, state_->session, store);
    }));
    top->addWidget(frame1, 1);
    outer->addLayout(top);

    // Date-format notice.
    frame7_ = new QGroupBox(central);
    frame7_->setObjectName(QStringLiteral("Frame7"));
    auto* f7 = new QHBoxLayout(frame7_);
    auto* label9 = new QLabel(QStringLiteral("システムの日付を１０桁表示に設定してください。"), frame7_);
    label9->setObjectName(QStringLiteral("Label9"));
    text20_ = new QLineEdit(frame7_);
    text20_->setObjectName(QStringLiteral("Text20"));
    text20_->setReadOnly(true);
    f7->addWidget(label9);
    f7->addWidget(text20_, 1);
    f7->addWidget(button(frame7_, QStringLiteral("Command11"), QStringLiteral("×"),
                         [this] { frame7_->hide(); }));
    frame7_->hide();
    outer->addWidget(frame7_);

    // Middle: shift management with today's panel, links, payroll.
    // Tight margins: at its default width of 12000 twips the window still
    // holds today's panel and the payroll column side by side.
    auto* middle = new QHBoxLayout;
    middle->setSpacing(2);
    middle->setSpacing(4);
    auto* frame5 = new QGroupBox(QStringLiteral("シフト勤務管理"), central);
    frame5->setObjectName(QStringLiteral("Frame5"));
    auto* f5 = new QGridLayout(frame5);
    f5->setHorizontalSpacing(4);
    f5->setContentsMargins(4, 4, 4, 4);
    f5->setHorizontalSpacing(4);
    auto guarded = [this](const char* control) {
        return [this, control] { RunNavigationCommand(QString::fromLatin1(control)); };
    };
    // The shift row lays out on its own, not in the grid's columns: the
    // link frames below span those columns and would hand their own widths
    // to the row's buttons.
    auto* shiftRow = new QHBoxLayout;
    shiftRow->setSpacing(4);
    shiftRow->addWidget(rowButton(frame5, QStringLiteral("Command5"), QStringLiteral("シフト表　（  日  別    ）　"),
                                  guarded("Command5")));
    shiftRow->addWidget(rowButton(frame5, QStringLiteral("Command9"), QStringLiteral("シフト表　（ 従業員別 ）"),
                                  guarded("Command9")));
    shiftRow->addWidget(rowButton(frame5, QStringLiteral("Command15"), QStringLiteral("シフト表　（ カレンダー）　"),
                                  guarded("Command15")));
    shiftRow->addWidget(rowButton(frame5, QStringLiteral("Command19"), QStringLiteral("シフト表一括登録"),
                                  guarded("Command19")));
    command20_ = rowButton(frame5, QStringLiteral("Command20"), QStringLiteral("作業手順(&R)"),
                           open("HelpProcedure"));
    command20_->hide();
    shiftRow->addWidget(command20_);
    f5->addLayout(shiftRow, 0, 0, 1, 5);
    todayPanel_ = new TodayPanel(frame5);
    // Today's panel keeps the room of its timeline and the whole caption
    // beside it: the shift row above asks for less than its captions, and
    // the payroll column's share would otherwise come out of the panel.
    todayPanel_->setMinimumWidth(todayPanel_->sizeHint().width());
    f5->addWidget(todayPanel_, 1, 0, 1, 5);
    // Opened from today's panel, the editor is read-only whenever the
    // attendance book is locked.
    connect(todayPanel_, &TodayPanel::dayEditorRequested, this, [this](const QDate& day) {
        const bool attendanceOpen = ControlEnabled(this, QStringLiteral("Command1")).value_or(false);
        OpenDayShiftEditor(day, !state_->session.Rights().CanEdit() || !attendanceOpen);
    });
    connect(todayPanel_, &TodayPanel::scheduleBookRequested, this, [this](const QDate& day) {
        Open(QStringLiteral("frmCalendarB"), DayScheduleRequest{day}, this);
    });
    auto* frame10 = new QGroupBox(frame5);
    frame10->setObjectName(QStringLiteral("Frame10"));
    frame10->setLayout(new QVBoxLayout);
    AddLink(frame10, QStringLiteral("Label21"), QStringLiteral("基本シフトの登録　"), open("frmShiftE"));
    // These two links are their menu entries' commands, guard included.
    AddLink(frame10, QStringLiteral("Label22"), QStringLiteral("曜日別シフト勤務表　"),
            [this] { RunNavigationCommand(QStringLiteral("mnuCalenD2")); });
    frame10->layout()->addItem(new QSpacerItem(0, 24));
    AddLink(frame10, QStringLiteral("Label14"), QStringLiteral("シフト表の印刷　"), open("DialogPrintS1"));
    AddLink(frame10, QStringLiteral("Label19"), QStringLiteral("シフト表の印刷　カレンダー形式　"),
            open("DialogPrintS11"));
    AddLink(frame10, QStringLiteral("Label20"), QStringLiteral("メール送信　"), [this] {
        if (Command(QStringLiteral("mnuMail"))->isEnabled())
            OpenForm(state_->session.UseOutlookMail ? QStringLiteral("DialogPrintS5") : QStringLiteral("frmMailAll"));
    });
    f5->addWidget(frame10, 2, 0, 1, 2);
    auto* frame8 = new QGroupBox(frame5);
    frame8->setObjectName(QStringLiteral("Frame8"));
    frame8->setLayout(new QVBoxLayout);
    AddLink(frame8, QStringLiteral("Label17"), QStringLiteral("重複するシフトの確認　"), open("DialogShiftV"));
    AddLink(frame8, QStringLiteral("Label23"), QStringLiteral("シフトの組合せ　"), open("frmShiftI"));
    AddLink(frame8, QStringLiteral("Label15"), QStringLiteral("シフトから休日希望日を削除　"),
            [this] { RunNavigationCommand(QStringLiteral("mnuDelete")); });
    AddLink(frame8, QStringLiteral("Label16"), QStringLiteral("シフト集計表、給料支払予定　"), open("frmShiftF"));
    AddLink(frame8, QStringLiteral("Label13"), QStringLiteral("シフト表のインポート　"), open("DialogInport"));
    AddLink(frame8, QStringLiteral("Label11"), QStringLiteral("シフト表のエクスポート　"), open("DialogExportB"));
    AddLink(frame8, QStringLiteral("Label12"), QStringLiteral("Google Calendarファイルの作成　"),
            open("DialogExportC"));
    f5->addWidget(frame8, 2, 2, 1, 3);
    // Heights keep their design values as the window grows: today's panel,
    // its schedule list and the link frames stay one under the other, and a
    // taller window's spare height lies under the links (as it does under
    // the payroll column), never between the timeline and what follows it.
    f5->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0, 1, 5);
    f5->setRowStretch(3, 1);
    middle->addWidget(frame5, 3);

    auto* frame4 = new QGroupBox(QStringLiteral("給料計算"), central);
    frame4->setObjectName(QStringLiteral("Frame4"));
    auto* f4 = new QVBoxLayout(frame4);
    f4->setContentsMargins(4, f4->contentsMargins().top(), 4, f4->contentsMargins().bottom());
    f4->setContentsMargins(4, 4, 4, 4);
    f4->addWidget(button(frame4, QStringLiteral("Command1"), QStringLiteral("出勤簿"), guarded("Command1")));
    f4->addWidget(button(frame4, QStringLiteral("Command6"), QStringLiteral("勤務実績表"), guarded("Command6")));
    f4->addWidget(button(frame4, QStringLiteral("Command2"), QStringLiteral("給料明細作成"), guarded("Command2")));
    f4->addWidget(button(frame4, QStringLiteral("Command10"), QStringLiteral("従業員別　給料明細作成"),
                         guarded("Command10")));
    f4->addWidget(button(frame4, QStringLiteral("Command24"), QStringLiteral("タイムカード"), open("Stampora")));
    auto* frame3 = new QGroupBox(QStringLiteral("計算の基準"), frame4);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto* f3 = new QVBoxLayout(frame3);
    f3->setContentsMargins(4, 4, 4, 4);
    f3->addWidget(button(frame3, QStringLiteral("Command17"), QStringLiteral("従業員台帳"), guarded("Command17")));
    f3->addWidget(button(frame3, QStringLiteral("Command3"), QStringLiteral("詳細設定"), guarded("Command3")));
    combo1_ = new QComboBox(frame3);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->hide();
    combo2_ = new QComboBox(frame3);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->hide();
    // The unit and base-hour lines wrap after their captions rather than
    // widen the column.
    label6_ = new CaptionValueLabel(QStringLiteral("勤務時間の計算単位"), frame3);
    label6_->setObjectName(QStringLiteral("Label6"));
    label8_ = new CaptionValueLabel(QStringLiteral("基準時刻"), frame3);
    label8_->setObjectName(QStringLiteral("Label8"));
    label6_->setWordWrap(true);
    label8_->setWordWrap(true);
    f3->addWidget(combo1_);
    f3->addWidget(combo2_);
    f3->addWidget(label6_);
    f3->addWidget(label8_);
    f4->addWidget(frame3);
    f4->addStretch();
    // The small time-card frame shows only while the payroll frame is
    // hidden (a locked window that keeps the time card usable): it takes
    // the payroll column's place, so the locked window needs no more height
    // than the open one and stays within a laptop screen.
    auto* payrollColumn = new QVBoxLayout;
    payrollColumn->setContentsMargins(0, 0, 0, 0);
    payrollColumn->addWidget(frame4, 1);
    auto* frame9 = new QGroupBox(QStringLiteral("給料計算"), central);
    frame9->setObjectName(QStringLiteral("Frame9"));
    auto* f9 = new QHBoxLayout(frame9);
    f9->addWidget(button(frame9, QStringLiteral("Command13"), QStringLiteral("タイムカード(&A)"),
                         open("Stampora")));
    frame9->hide();
    payrollColumn->addWidget(frame9, 0, Qt::AlignTop);
    middle->addLayout(payrollColumn, 1);
    outer->addLayout(middle, 1);

    // Recovery buttons, shown only while no database is open, and Close.
    auto* bottom = new QHBoxLayout;
    recoveryButtons_ = {
        button(central, QStringLiteral("Command23"), QStringLiteral("データベースの修復(&R)"),
               [this] { RepairDatabase(); }),
        button(central, QStringLiteral("Command4"), QStringLiteral("ファイルを開く(&O)"),
               [this] { OpenFile(); }),
        button(central, QStringLiteral("Command27"), QStringLiteral("サーバーに接続(&K)"),
               [this] { ConnectToServer(); }),
        button(central, QStringLiteral("Command26"), QStringLiteral("ﾍﾙﾌﾟ(&T)"),
               open("ConnectionTips"))};
    for (QPushButton* b : recoveryButtons_) {
        bottom->addWidget(b);
        b->hide();
    }
    bottom->addStretch();
    bottom->addWidget(button(central, QStringLiteral("cmdClose"), QStringLiteral("Close"), [this] { close(); }));
    outer->addLayout(bottom);
    setCentralWidget(central);

    dataWidgets_ = {frame1, frame6, frame2, frame5, frame4, frame10, frame8};
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    auto* commandKeys = new CommandKeysFirst(this);
    const QList<QLineEdit*> boxes = central->findChildren<QLineEdit*>();
    for (QLineEdit* box : boxes)
        box->installEventFilter(commandKeys);
}

}  // namespace divez
