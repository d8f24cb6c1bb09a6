#pragma once

#include <QFontMetrics>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QStringList>

#include "ui/screen_table.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;

namespace divez {

class MainWindowState;
struct StartOpening;
class BackgroundBackup;
class HeldFileGate;
class TodayPanel;
struct ConnectOutcome;
struct ServerAddress;

// The main window (frmAMain): the hub that opens every screen, owns the one
// database connection of the program and the session state that screens
// read when they open.
//
// Start-up runs in the constructor; `Activate()` runs after start-up and
// after every screen opened from here has closed (never on Qt's own
// activation events, which message boxes would re-trigger).
// The least width of the login password box.
int PasswordBoxMinimumWidth(const QFontMetrics& metrics);

class MainWindow : public QMainWindow, public ScreenOpener {
    Q_OBJECT

public:
    // How start-up meets the file's check of every page, which reads the
    // whole file: before the window is built (CheckFirst), or right after
    // the window's first paint (WindowFirst, as the program starts: the
    // window appears at once however large the file). WindowFirst runs the
    // check beside the screen, so input is answered while it reads; a change
    // saved meanwhile waits for its verdict and is turned back on a damaged
    // file. Either way, everything that follows the check (read-only for a
    // damaged file, the backup copy, the upgrade, the messages) is the same.
    enum class StartOrder { CheckFirst, WindowFirst };

    // `arguments` are the program's arguments without the program name; the
    // first, when present, is the workplace file to open. WindowFirst runs
    // Activate() itself once the check is done.
    explicit MainWindow(const QStringList& arguments, QWidget* parent = nullptr,
                        StartOrder order = StartOrder::CheckFirst);
    ~MainWindow() override;

    // The connection name of the open workplace file.
    static QString ConnectionName();
    // The window's title without a workplace named in it.
    static QString BaseTitle();
    QSqlDatabase Database() const;
    bool IsDatabaseOpen() const;          // ConnectionState "Open"
    QString DatabasePath() const;

    // Runs the activation steps (duty scope, sample/template checks, date
    // format, today's panel).
    void Activate();

    // The file commands.
    void NewFile();
    void OpenFile();
    void SaveAs();
    void OpenBackupFile();
    void ToggleNoAutoBackup();
    void CompactDatabase();
    void RepairDatabase();

    // The server commands: connect to a workplace on a server (making one in
    // an empty database), copy the open file workplace to a server, write
    // the open server workplace to a new file.
    void ConnectToServer();
    void CopyToServer();
    void WriteToFile();

    // Opens `path` as the workplace file; false when it failed (the message
    // was shown and the window is left without a database).
    bool OpenDatabaseFile(const QString& path);

    // Runs a screen modally, deletes it, then activates the main window
    // again when no other screen is open; gives back the dialog's result.
    int RunModal(QDialog* screen);

    // Opens the screen of a form name through the screen table: the real
    // screen where it is built, a placeholder otherwise. Used by menus,
    // buttons, links and the toolbar, and by screens for their hand-offs.
    void OpenForm(const QString& formName);
    int Open(const QString& form, const ScreenRequest& request = {}, QWidget* parent = nullptr) override;
    // Opens the one-day editor (frmCalenSplashX) on a date.
    void OpenDayShiftEditor(const QDate& date, bool readOnly);
    // The form name → screen table (tests replace entries).
    ScreenTable& Screens() { return screens_; }

    // A command of the window (menu entry, button or link) by its control name.
    QAction* Command(const QString& name) const;

    MainWindowState& State();

    // Waits for the page check of a start and what follows it, then for the
    // automatic backup copy taken in the background (its outcome is shown
    // once the event loop runs).
    void WaitForBackup();

    // Says so, naming the path, when the open file is no longer where it was
    // opened (moved, renamed or deleted while the program runs); true while
    // it is there. Runs whenever the window becomes active again.
    bool CheckFileStillThere();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RegisterScreens();
    void RegisterShellScreens();
    void RunNavigationCommand(const QString& control);
    void BuildMenus();
    void BuildToolbar();
    void BuildPanels();
    // Start-up before the window is built: the settings, the file to open,
    // and its connection with what is read from it.
    StartOpening OpenStartWorkplace(const QStringList& arguments, StartOrder order);
    // Start-up once the window is built: shows the settings and takes up
    // the start's connection.
    void LoadMainWindow(StartOpening opening, StartOrder order);
    // What start-up does once the file is open and checked.
    void FinishStartup(const QString& path, const ConnectOutcome& outcome);
    // WindowFirst: after the first paint, starts the page check beside the
    // screen; ApplyPageCheckVerdict runs the rest of start-up once it is in.
    void CompleteDeferredStart();
    void ApplyPageCheckVerdict(quint64 run);
    // `cause` (when known) follows the message on lines of its own.
    void StartupFailure(const QString& cause = {});
    void ShowRecoveryButtons(bool shown);
    void SetCommandsEnabled(bool enabled);
    void ShowFileName(const QString& path);
    // The commands that apply to one kind of workplace only (file or server).
    void ApplyWorkplaceKindCommands();
    // Why `path` could not be opened, on lines of their own: a file's
    // trouble, or the server's cause.
    QString OpenTroubleText(const QString& path, const QString& error) const;
    // Makes the workplace tables in the empty database `uri` names and fills
    // them from the template; false (the cause shown) when it failed.
    bool MakeServerWorkplace(const QString& uri);
    // Seals the password typed for `address` (it has connected); says so
    // when it could not be saved.
    void SaveTypedPassword(const ServerAddress& address);
    void SaveSettings();
    // The window's state, and its size and place where they count, into the
    // session: screens open at the main window's geometry as it is now.
    void TakeGeometryIntoSession();
    void UpdateAxisLabels();
    QString ChooseDatabasePath(const QStringList& arguments) const;
    static QString SampleFileToOpen();
    bool ConnectAndLoad(const QString& path, ConnectOutcome* outcome, bool checkPagesLater = false);
    // The request that opens `path` as the window's workplace.
    ConnectRequest WorkplaceRequest(const QString& path, bool checkPagesLater) const;
    // Takes up a connection made for `request`: the loaded values, the
    // backup copy, the window's texts and the duty list. False when it
    // failed (`outcome` says why).
    bool TakeConnection(const ConnectRequest& request, ConnectOutcome opened, ConnectOutcome* outcome);
    void CloseDatabase();
    void BindDutyList();
    void RefreshDutyScope();
    void TakeDutyScopeIntoPicker();
    void ShowConnectFailure(const ConnectOutcome& outcome);
    void RunRebase(int baseHour);
    bool OpenAndOfferRebase(const QString& path, bool enableCommands);
    void OfferRebase();
    void FollowFileBaseHour();
    void CheckAppliedBaseHour(int hourBefore, const QString& choiceBefore);
    void ShowBaseTime();

    QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& shortcut, std::function<void()> handler);
    QLabel* AddLink(QWidget* frame, const QString& name, const QString& caption,
                    std::function<void()> handler);

    std::unique_ptr<MainWindowState> state_;
    QList<QMenu*> dataMenus_;
    QToolBar* toolbar_ = nullptr;
    QLabel* label3_ = nullptr;   // OpenFileLabel
    QLabel* label18_ = nullptr;
    QLabel* label6_ = nullptr;   // unit label
    QLabel* label8_ = nullptr;   // base-time label
    QLabel* label10_ = nullptr;  // company name
    QLabel* label5_ = nullptr;   // duty prompt
    QLineEdit* text1_ = nullptr; // company name box
    QComboBox* combo1_ = nullptr;  // CalculationUnit
    QComboBox* combo2_ = nullptr;  // AxisChoice
    QComboBox* dbcShift_ = nullptr;
    QCheckBox* check3_ = nullptr;  // PerDutyMode
    QPushButton* command21_ = nullptr;
    QPushButton* command20_ = nullptr;
    QGroupBox* frame7_ = nullptr;
    QLineEdit* text20_ = nullptr;
    QList<QPushButton*> recoveryButtons_;
    QList<QWidget*> dataWidgets_;
    bool startupDone_ = false;
    int settingsNotice_ = 0;  // this window's telling of a settings file it cannot write
    bool fileGoneTold_ = false;  // the missing file was named once; told again after it is back
    QByteArray openedFileId_;    // device and inode of the file opened: another file at its path is no longer it
    int modalDepth_ = 0;
    // Waits once for a file another program holds before a screen opens.
    HeldFileGate* heldGate_ = nullptr;
    TodayPanel* todayPanel_ = nullptr;
    ScreenTable screens_;
    BackgroundBackup* backup_ = nullptr;
};

}  // namespace divez
