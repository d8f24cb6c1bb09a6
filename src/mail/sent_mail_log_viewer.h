#pragma once

// frmLog (送信済ログ): the last sending run's log — subject, time, server
// and sender above one row per message with its status. Opens another log
// file, saves a copy of the last run's log, and offers that copy once when
// it closes.

#include <QDialog>

class QLineEdit;
class QStatusBar;
class QTableWidget;

namespace divez {

class SentMailLogViewer : public QDialog {
    Q_OBJECT
public:
    // Reads `logPath` (SentMailLogPath() when empty).
    explicit SentMailLogViewer(QWidget* parent = nullptr, const QString& logPath = {});

    // Menu commands.
    bool SaveLogCopy();
    void OpenLogFile();

    bool OffersToSave() const { return offerToSave_; }
    QTableWidget* grid() const { return grid_; }

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ResetGrid();
    bool Read(const QString& path);
    bool ConfirmClose();

    QString logPath_;
    bool offerToSave_ = false;
    bool closing_ = false;
    QLineEdit* subject_ = nullptr;
    QLineEdit* dateTime_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QStatusBar* status_ = nullptr;
};

}  // namespace divez
