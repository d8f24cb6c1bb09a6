// Start-up, activation and shut-down of the main window.
#include "data/database.h"
#include "data/paths.h"
#include "shell/core/axis_choice.h"
#include "shell/core/settings.h"
#include "shell/main_window.h"
#include "shell/main_window_state.h"
#include "shell/messages.h"
#include "shell/placeholder_screen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolBar>

namespace divez {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kMaxActiveEmployees = 3000;

QHash<QString, MainWindow::FormOpener>& Openers()
{
    static QHash<QString, MainWindow::FormOpener> openers;
    return openers;
}

QString ProgramFolderFile(const QString& name) { return ProgramFile(name); }

bool SamePathIgnoringCase(const QString& a, const QString& b)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

void MainWindow::RegisterForm(const QString& formName, FormOpener opener)
{
    Openers().insert(formName, std::move(opener));
}

void MainWindow::OpenForm(const QString& formName)
{
    if (auto it = Openers().constFind(formName); it != Openers().constEnd()) {
        it.value()(*this);
        return;
    }
    RunModal(new PlaceholderScreen(formName, QString(), this));
}

void MainWindow::RunModal(QDialog* screen)
{
    QPointer<QDialog> guard(screen);
    screen->exec();
    delete guard.data();
    Activate();
}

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
        path = ProgramFolderFile(QStringLiteral("sample.qrd"));
    return path;
}

void MainWindow::LoadMainWindow(const QStringList& arguments)
{
    SettingsStore settings;
    MainWindowState& s = *state_;
    bool settingsOk = true;
    auto readInt = [&](const Setting<int>& key) {
        const auto v = settings.TryRead(key);
        if (!v)
            settingsOk = false;
        return v.value_or(key.defaultValue);
    };

    // Window geometry: a maximised or minimised start applies neither
    // position nor size.
    const int windowState = readInt(keys::AmainWindowState);
    const int width = readInt(keys::AmainWindowWidth);
    const int height = readInt(keys::AmainWindowHeight);
    if (windowState == 0) {
        move(readInt(keys::MainLeft) / kTwipsPerPixel, readInt(keys::MainTop) / kTwipsPerPixel);
        resize(width / kTwipsPerPixel, height / kTwipsPerPixel);
    } else {
        resize(12000 / kTwipsPerPixel, 8520 / kTwipsPerPixel);
        setWindowState(windowState == 1 ? Qt::WindowMinimized : Qt::WindowMaximized);
    }

    // Everything that lives in the settings alone is read before the file is
    // opened, so a start that fails at the connection never stores changed
    // values nor rewrites stored times with a wrong base hour later.
    s.todayPanelDate = QDate::currentDate();
    s.printerDeviceName = settings.Read(keys::PrinterName);
    s.printFontName = settings.Read(keys::PrinterFont);
    s.periodFrom = settings.Read(keys::DTPicker2);
    s.periodTo = settings.Read(keys::DTPicker3);
    s.databaseFolder = settings.Read(keys::FileParth1);
    s.exportFolder = settings.Read(keys::FileParth2);
    s.useOutlookMail = settings.Read(keys::mailCheck) == CheckBox::Ticked;
    Command(QStringLiteral("mnuMailer"))->setChecked(s.useOutlookMail);
    s.midnightDateDisplay = settings.Read(keys::CalenCheck5) == CheckBox::Ticked;
    Command(QStringLiteral("mnuEdate"))->setChecked(s.midnightDateDisplay);
    s.weekStartsMonday = settings.Read(keys::startWeek) == OnOff::On;
    Command(QStringLiteral("mnuWeek"))->setChecked(s.weekStartsMonday);
    combo1_->addItems({QStringLiteral("１５分"), QStringLiteral("３０分")});
    s.calculationUnit = settings.Read(keys::Combo1);
    combo1_->setCurrentText(s.calculationUnit);
    s.graceRounding = settings.Read(keys::timecheck1) == CheckBox::Ticked;
    s.roundingGraceMinutes = readInt(keys::timeAD);
    label6_->setText(QStringLiteral("勤務時間の計算単位: ") + s.calculationUnit);

    combo2_->addItems(AxisChoiceEntries());
    s.axisChoice = settings.Read(keys::CmbStartTime);
    combo2_->setCurrentText(s.axisChoice);
    s.baseHour = std::clamp(readInt(keys::StartTime), 0, 12);
    UpdateAxisLabels();
    s.perDutyMode = settings.Read(keys::Check3) == CheckBox::Ticked;
    check3_->setChecked(s.perDutyMode);
    dbcShift_->setVisible(s.perDutyMode);
    command21_->setVisible(s.perDutyMode);
    s.pickerDutyId = 0;

    s.databasePath = ChooseDatabasePath(arguments);
    s.noAutoBackup = settings.Read(keys::BackupFile) == OnOff::On;
    Command(QStringLiteral("mnuBackupFile"))->setChecked(s.noAutoBackup);
    if (!s.noAutoBackup) {
        Command(QStringLiteral("mnuBackup"))->setEnabled(true);
        MakeBackupCopyOf(s.databasePath);
    }

    QString failure;
    if (!settingsOk || !ConnectAndLoad(s.databasePath, &failure)) {
        ShowFileName(s.databasePath);
        StartupFailure();
        return;
    }
    ShowFileName(s.databasePath);
    s.connectionOpen = true;
    BindDutyList();
    startupDone_ = true;
}

void MainWindow::UpdateAxisLabels()
{
    label8_->setText(QStringLiteral("基準時刻 : ") + state_->axisChoice);
    QAction* edate = Command(QStringLiteral("mnuEdate"));
    if (!AllowsMidnightDateDisplay(state_->axisChoice)) {
        state_->midnightDateDisplay = false;
        edate->setChecked(false);
        edate->setEnabled(false);
    } else {
        edate->setEnabled(true);
    }
}

void MainWindow::StartupFailure()
{
    Caution(this, QStringLiteral("データベースの接続に失敗しました。ファイル名を変更してください。"));
    state_->connectionOpen = false;
    ShowRecoveryButtons(true);
    SetCommandsEnabled(false);
}

void MainWindow::ShowRecoveryButtons(bool shown)
{
    for (QPushButton* b : recoveryButtons_)
        b->setVisible(shown);
}

void MainWindow::SetCommandsEnabled(bool enabled)
{
    for (QMenu* menu : dataMenus_)
        menu->menuAction()->setEnabled(enabled);
    for (QWidget* w : dataWidgets_)
        w->setEnabled(enabled);
    toolbar_->setEnabled(enabled);
    if (auto* frame9 = findChild<QGroupBox*>(QStringLiteral("Frame9")))
        frame9->setVisible(enabled);
}

void MainWindow::ShowFileName(const QString& path)
{
    statusBar()->showMessage(path);
    const QString name = QFileInfo(path).fileName();
    label18_->setText(QStringLiteral("FILE NAME : ") + name);
    label3_->setText(QStringLiteral("FILE NAME : ") + name);
    const bool backup = name == QStringLiteral("Backup.qrd");
    label3_->setStyleSheet(backup ? QStringLiteral("color: #c00000;") : QStringLiteral("color: #808080;"));
    label3_->setVisible(backup);
}

bool MainWindow::ConnectAndLoad(const QString& path, QString* failure)
{
    CloseDatabase();
    const DbResult opened = OpenWorkplaceFile(path, ConnectionName());
    if (!opened) {
        *failure = opened.error;
        return false;
    }
    QSqlDatabase db = Database();
    // Names of the previous file never survive into this one.
    state_->activeEmployeeNames.clear();
    state_->activeEmployeeNicknames.clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 氏名ID, 氏名, 退職, メールアドレス, 愛称 FROM 従業員情報 "
                               "WHERE 氏名ID <> 0 AND 退職 <> -1 ORDER BY 氏名ID ASC"))) {
        *failure = QStringLiteral("従業員情報");
        return false;
    }
    while (q.next()) {
        if (state_->activeEmployeeNames.size() >= kMaxActiveEmployees) {
            *failure = QStringLiteral("従業員数");
            return false;
        }
        state_->activeEmployeeNames << q.value(1).toString();
        state_->activeEmployeeNicknames << q.value(4).toString();
    }
    QSqlQuery rules(db);
    if (!rules.exec(QStringLiteral("SELECT 会社名 FROM 給料支払者")) || !rules.next()) {
        *failure = QStringLiteral("給料支払者");
        return false;
    }
    state_->companyName = rules.value(0).toString();
    text1_->setText(state_->companyName);
    label10_->setText(state_->companyName);
    return true;
}

void MainWindow::CloseDatabase()
{
    if (QSqlDatabase::contains(ConnectionName()))
        CloseWorkplaceFile(ConnectionName());
    state_->connectionOpen = false;
}

void MainWindow::BindDutyList()
{
    state_->duties.clear();
    dbcShift_->blockSignals(true);
    dbcShift_->clear();
    dbcShift_->addItem(QStringLiteral("すべての勤務担当"), 0);
    QSqlQuery q(Database());
    if (q.exec(QStringLiteral("SELECT 担当ID, 担当 FROM 担当 WHERE 担当ID <> 0 ORDER BY 担当ID ASC"))) {
        while (q.next()) {
            state_->duties.append({q.value(0).toInt(), q.value(1).toString()});
            dbcShift_->addItem(q.value(1).toString(), q.value(0).toInt());
        }
    }
    dbcShift_->setCurrentIndex(0);
    dbcShift_->blockSignals(false);
    state_->pickerDutyId = 0;
    state_->dutyScopeId = 0;
    state_->dutyScopeName = QStringLiteral("すべての勤務担当");
    ShowRecoveryButtons(false);
}

void MainWindow::RefreshDutyScope()
{
    MainWindowState& s = *state_;
    s.dutyScopeId = s.pickerDutyId;
    s.dutyScopeName = s.pickerDutyId == 0 ? QStringLiteral("すべての勤務担当") : dbcShift_->currentText();
    const bool prompt = s.duties.isEmpty() && s.perDutyMode;
    label5_->setVisible(prompt);
    command21_->setText(prompt ? QStringLiteral("勤務担当(&T)") : QStringLiteral(">"));
    command21_->setFixedWidth(prompt ? 1215 / kTwipsPerPixel : 255 / kTwipsPerPixel + 8);
}

void MainWindow::MakeBackupCopyOf(const QString& path)
{
    Q_UNUSED(path);
}

void MainWindow::Activate()
{
    MainWindowState& s = *state_;
    RefreshDutyScope();
    command20_->setVisible(s.databasePath == ProgramFolderFile(QStringLiteral("sample.qrd")));
    text1_->setText(s.companyName);
    label10_->setText(s.companyName);
    const QString shortDate = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    if (shortDate.size() != 10) {
        statusBar()->showMessage(
            QStringLiteral("　システムの日付を１０桁表示に設定してください。( yyyy/MM/dd )"));
        text20_->setText(QStringLiteral(
            "■日付の設定 Windowsシステムの日付は、短い日付の表示が１０桁（yyyy/MM/dd）になるようにコントロール"
            "パネル・地域と言語のオプションから「カスタマイズ」してください。年号が2桁の設定の場合､誤作動を"
            "起こす場合があります｡"));
        frame7_->show();
    }
    if (SamePathIgnoringCase(s.databasePath, ProgramFolderFile(QStringLiteral("divez.qrd")))) {
        Inform(this, QStringLiteral("新規にデータベースを作成します。ファイル名を入力してください。"));
        NewFile();
    }
    const SettingsStore settings;
    s.useOutlookMail = settings.Read(keys::mailCheck) == CheckBox::Ticked;
    Command(QStringLiteral("mnuMailer"))->setChecked(s.useOutlookMail);
}

void MainWindow::SaveSettings()
{
    SettingsStore settings;
    const MainWindowState& s = *state_;
    settings.Write(keys::PrinterFont, s.printFontName);
    settings.Write(keys::PrinterName, s.printerDeviceName);
    settings.Write(keys::DTPicker2, s.periodFrom);
    settings.Write(keys::DTPicker3, s.periodTo);
    settings.Write(keys::mailCheck, s.useOutlookMail ? CheckBox::Ticked : CheckBox::Clear);
    settings.Write(keys::Check3, check3_->isChecked() ? CheckBox::Ticked : CheckBox::Clear);
    settings.Write(keys::CalenCheck5, s.midnightDateDisplay ? CheckBox::Ticked : CheckBox::Clear);
    settings.Write(keys::Combo1, combo1_->currentText());
    settings.Write(keys::timeAD, s.roundingGraceMinutes);
    settings.Write(keys::timecheck1, s.graceRounding ? CheckBox::Ticked : CheckBox::Clear);
    settings.Write(keys::startWeek,
                   Command(QStringLiteral("mnuWeek"))->isChecked() ? OnOff::On : OnOff::Off);
    settings.Write(keys::BackupFile,
                   Command(QStringLiteral("mnuBackupFile"))->isChecked() ? OnOff::On : OnOff::Off);
    settings.Write(keys::FileParth1, s.databaseFolder);
    settings.Write(keys::FileParth2, s.exportFolder);
    const bool minimised = isMinimized();
    if (!minimised) {
        settings.Write(keys::AmainWindowState, isMaximized() ? 2 : 0);
        if (!isMaximized()) {
            settings.Write(keys::AmainWindowWidth, width() * kTwipsPerPixel);
            settings.Write(keys::AmainWindowHeight, height() * kTwipsPerPixel);
        }
        settings.Write(keys::MainLeft, x() * kTwipsPerPixel);
        settings.Write(keys::MainTop, y() * kTwipsPerPixel);
    }
    settings.Sync();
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
