#pragma once

// The FTP server settings (DialogInet): address, user, password and
// directory, loaded when the dialog opens and stored by OK. The password box
// echoes "*" and its text never leaves the dialog except to be sealed.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace divez {

struct FtpSettingsValues {
    QString url;
    QString user;
    QString password;
    QString dir;
};

class FtpSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Stores the four values; an error text when it could not.
    using Store = std::function<QString(const FtpSettingsValues&)>;

    FtpSettingsDialog(const FtpSettingsValues& stored, Store store, QWidget* parent = nullptr);

    FtpSettingsValues Values() const;
    void SaveAndClose();
    void ShowHelp();

private:
    Store store_;
    QLineEdit* txtURL_;
    QLineEdit* txtUser_;
    QLineEdit* txtPass_;
    QLineEdit* txtDir_;
    QLabel* picture3_;
    QPlainTextEdit* text1_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// The help text of the settings dialog (seven lines, each ended by CR LF).
QString FtpSettingsHelpText();

}  // namespace divez
