/*
 * Shows a sent-mail log, its header in fields and status bar and its records in a read-only grid,
 * and saves a copy of it under a chosen name. The constructor reads `logPath_`, and that success
 * alone turns on `offerToSave_`. Saving a copy or opening another file turns it off. Both ways of
 * closing, `done` and `closeEvent`, ask ConfirmClose first and share `closing_`, so the question
 * appears once. `logPath_` stays the same when another file is opened, so the save command keeps
 * copying the log the viewer was created with.
 */
#include "mail/sent_mail_log_viewer.h"

#include "core/mail/sent_mail_log.h"
#include "ui/messages.h"
#include "workplace/settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace divez {

SentMailLogViewer::SentMailLogViewer(QWidget* parent, const QString& logPath)
    : QDialog(parent), logPath_(logPath.isEmpty() ? SentMailLogPath() : logPath)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("送信済ログ"));
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* open = file->addAction(QStringLiteral("送信済ログファイルを開く(&O)"));
    open->setObjectName(QStringLiteral("mnuOpen"));
    connect(open, &QAction::triggered, this, &SentMailLogViewer::OpenLogFile);
    file->addSeparator();
    QAction* save = file->addAction(QStringLiteral("送信済ログファイルを保存(&S)"));
    save->setObjectName(QStringLiteral("mnuSave"));
    connect(save, &QAction::triggered, this, [this] { (void)SaveLogCopy(); });
    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("閉じる(&X)"));
    close->setObjectName(QStringLiteral("mnuClose"));
    connect(close, &QAction::triggered, this, &QDialog::reject);
    layout->setMenuBar(menuBar);

    auto* form = new QFormLayout;
    subject_ = new QLineEdit(this);
    subject_->setObjectName(QStringLiteral("txtSubject"));
    subject_->setReadOnly(true);
    dateTime_ = new QLineEdit(this);
    dateTime_->setObjectName(QStringLiteral("txtDate"));
    dateTime_->setReadOnly(true);
    form->addRow(QStringLiteral("Subject :"), subject_);
    form->addRow(QStringLiteral("Date Time:"), dateTime_);
    layout->addLayout(form);

    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    layout->addWidget(grid_, 1);
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("sbStatusBar"));
    status_->setSizeGripEnabled(false);
    layout->addWidget(status_);
    resize(1000, 520);

    const SettingsStore settings;
    // 2 is the value ConfirmClose writes for a maximised window; anything else opens at the size
    // set above.
    if (settings.Read(keys::frmLogWindow) == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    ResetGrid();
    // Ends a busy cursor that may have been set before the viewer was opened. When none is set, Qt
    // ignores the call.
    QApplication::restoreOverrideCursor();
    // The existence test comes first, so a missing log is not read at all. Either failure just
    // leaves an empty viewer without a message and without an offer to save.
    offerToSave_ = QFile::exists(logPath_) && Read(logPath_);
}

// Empties the grid and sets headers and widths again. Widths are divided by 15 as integers: 2000
// gives 133 pixels, 3600 gives 240 and 7000 gives 466.
void SentMailLogViewer::ResetGrid()
{
    grid_->setRowCount(0);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Mail Address"), QStringLiteral("Status"),
                                      QStringLiteral("Date Time")});
    const int widths[] = {2000, 3600, 7000, 2000};
    for (int c = 0; c < 4; ++c)
        grid_->setColumnWidth(c, widths[c] / 15);
}

// Appends the file's records below the rows already there, so a caller that wants a fresh view
// calls ResetGrid first, as OpenLogFile does. False means the file could not be read and nothing
// was changed. A log without a header leaves the header fields as they were.
bool SentMailLogViewer::Read(const QString& path)
{
    const Result<SentMailLog> log = ReadSentMailLog(path);
    if (!log)
        return false;
    if (log->header) {
        subject_->setText(log->header->subject);
        dateTime_->setText(log->header->dateTime);
        status_->showMessage(QStringLiteral("Server / ") + log->header->server + QStringLiteral("    From Name / ") +
                             log->header->fromName + QStringLiteral("    Mail Address / ") + log->header->fromAddress);
    }
    for (const SentMailRecord& r : log->records) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        const QString cells[] = {r.name, r.address, r.status, r.dateTime};
        for (int c = 0; c < 4; ++c)
            grid_->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    return true;
}

// Returns false for a cancelled file dialog as well as for a failed copy; ConfirmClose relies on
// this to keep the window open in both cases.
bool SentMailLogViewer::SaveLogCopy()
{
    const SettingsStore settings;
    const QString target = AskSaveFileName(this, {FileDialogMode::Save, QStringLiteral("名前を付けて保存"),
                                                  settings.Read(keys::FileParth1), QStringLiteral("log ﾌｧｲﾙ (*.csv)")});
    if (target.isEmpty())
        return false;
    if (const Result<> saved = SaveSentMailLogCopy(logPath_, target); !saved) {
        Caution(this, saved.error);
        return false;
    }
    offerToSave_ = false;
    return true;
}

void SentMailLogViewer::OpenLogFile()
{
    const SettingsStore settings;
    const QString path = AskFileName(this, {FileDialogMode::Open, QStringLiteral("ファイルを開く"),
                                            settings.Read(keys::FileParth1),
                                            QStringLiteral("log ﾌｧｲﾙ (*.csv);;すべてのファイル (*)")});
    if (path.isEmpty())
        return;
    // The old contents go before the new file is read, so a file that cannot be opened leaves an
    // empty viewer and not the previous log under a wrong impression.
    subject_->clear();
    dateTime_->clear();
    status_->clearMessage();
    ResetGrid();
    if (!Read(path))
        Inform(this, QStringLiteral("「") + path + QStringLiteral("」を開けません。"));
    offerToSave_ = false;
}

// Decides whether the window may close. Cancel, or Yes followed by a save that did not happen,
// answers false; No closes without a copy.
bool SentMailLogViewer::ConfirmClose()
{
    if (offerToSave_) {
        const QMessageBox::StandardButton answer =
            ShowMessage(this, {QMessageBox::Information, QStringLiteral("名前を付けて保存"),
                               QStringLiteral("送信済みログを名前を付けて保存しますか？"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes});
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes && !SaveLogCopy())
            return false;
    }
    // A minimised window says nothing about the size the user prefers, so the stored state is left
    // alone then.
    if (!(windowState() & Qt::WindowMinimized)) {
        SettingsStore settings;
        (void)settings.Write(keys::frmLogWindow, (windowState() & Qt::WindowMaximized) ? 2 : 0);
    }
    return true;
}

// Reached by the close menu and Esc through reject. Returning early, without the base call, is
// what keeps the dialog open.
void SentMailLogViewer::done(int result)
{
    if (!closing_ && !ConfirmClose())
        return;
    closing_ = true;
    QDialog::done(result);
}

void SentMailLogViewer::closeEvent(QCloseEvent* event)
{
    if (!closing_ && !ConfirmClose()) {
        event->ignore();
        return;
    }
    // Must be set before the base call: QDialog::closeEvent goes through reject to `done`, which
    // would otherwise ask a second time.
    closing_ = true;
    QDialog::closeEvent(event);
}

}  // namespace divez
