#pragma once

// The form that names a workplace on a PostgreSQL server: host, port,
// database, user, password and how the connection is encrypted, with a
// connection test. The main window uses it to connect, and to choose the
// server a file workplace is copied to; today's viewer to open a server
// workplace.
//
// The address it gives is turned into the libpq URI by ServerUri(), which
// never carries the password: the password reaches the connection through
// the password source (KeepServerPassword), in memory for this session or,
// when the user asks, in the sealed store.

#include "data/database.h"
#include "data/server_address.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace divez {

// Makes `address.password` the password of that server for this program's
// connections: kept in memory for the session, and also sealed into the
// shared settings (workplace/server_passwords.h) when `save` is set. An empty password leaves the
// one typed before, else the sealed one (or libpq's password file), in use. False when saving was
// asked for and did not succeed (the password is still kept for the session).
bool KeepServerPassword(const ServerAddress& address, bool save);

class ServerConnectDialog : public QDialog {
    Q_OBJECT

public:
    // `title` names what the server is chosen for ("サーバーに接続").
    explicit ServerConnectDialog(const QString& title, QWidget* parent = nullptr);

    // Fills the fields from an address (its password too, when it has one).
    void SetAddress(const ServerAddress& address);
    // The address the fields name, with the typed password.
    ServerAddress Address() const;
    // ServerUri(Address()): without the password.
    QString Uri() const;
    bool SavePassword() const;

    // Runs ProbeServer on the fields and shows what it found under the
    // button; the text shown is returned.
    QString TestConnection();
    QString TestResultText() const;

    // Checks the fields; a missing or wrong value is named and the form stays.
    void accept() override;

private:
    // Empty when the fields can make an address; else what is missing.
    QString FieldTrouble() const;
    void FollowTlsChoice();
    void ChooseCaFile();

    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* database_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QComboBox* tls_ = nullptr;
    QString shownSslMode_;  // the mode of the address the form was given
    QLineEdit* caFile_ = nullptr;
    QPushButton* caChoose_ = nullptr;
    QCheckBox* savePassword_ = nullptr;
    QPushButton* test_ = nullptr;
    QLabel* testResult_ = nullptr;
};

// The sentence for what a connection test found (ProbeServer's result).
QString ServerProbeText(const Result<ServerContent>& probe);

}  // namespace divez
