#pragma once

// The FTP file picker (DialogInportSub): lists the text files of the stored
// FTP directory, downloads the chosen one into the private work folder and
// gives back its local path.

#include "core/transfer/ftp_settings.h"

#include <QDialog>
#include <QString>

#include <memory>

class QFrame;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace divez {

class ClickLabel;
class FtpTransfer;

// True for a listed name that the picker offers: its last three characters
// are exactly "txt" or "TXT".
bool IsOfferedImportName(const QString& name);

class FtpFilePicker : public QDialog {
    Q_OBJECT
public:
    explicit FtpFilePicker(const FtpSettings& settings, QWidget* parent = nullptr);
    ~FtpFilePicker() override;

    // Seconds a connection or a silent server may take (60 by default).
    void SetTimeoutSeconds(int seconds);

    // The local copy after a download; empty otherwise.
    const QString& LocalPath() const { return localPath_; }

    // The commands, also for tests.
    void ListFiles();
    void ChooseName(const QString& name);
    void Download();
    void ToggleLog();
    QString LogText() const;
    // True while a command runs: the window stays painted meanwhile, and no
    // second command may start on the same connection.
    bool Busy() const { return busy_; }
    // True once a listing has finished (well or not).
    bool Listed() const { return listDone_; }
    QStringList OfferedNames() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Append(const QString& text);
    void Failed(const QString& reason);

    std::unique_ptr<FtpTransfer> transfer_;
    bool listed_ = false;
    bool listDone_ = false;
    bool busy_ = false;
    QString localPath_;

    QLineEdit* text1_;       // the site
    QListWidget* list1_;     // the names
    QLineEdit* text3_;       // the chosen name
    QPushButton* ok_;
    QPushButton* cancel_;
    ClickLabel* label8_;     // 通信ログを表示
    QFrame* frame1_;         // the log panel
    QPlainTextEdit* txtdata_;
};

}  // namespace divez
