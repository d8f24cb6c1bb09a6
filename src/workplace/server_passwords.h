#pragma once

// The passwords of workplaces on a server, kept sealed (secret_box.h) in the
// shared settings store under a key made from the server's password-free
// URI, so Stampora and Dailora connect with what divez was given. The clear
// password lives only in memory for one connect; a workplace without a
// stored password connects with libpq's own password file (~/.pgpass or
// PGPASSFILE), or none.

#include "data/server_address.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QByteArray>
#include <QString>

namespace divez {

// The settings key that holds the sealed password of `address`: a digest of
// its password-free URI, so neither the key nor the file shows it in clear.
QByteArray ServerPasswordKey(const ServerAddress& address);

// Seals `password` for `address` and stores it (an empty password forgets the
// stored one). False, with a Japanese message in *error, when it could not
// be sealed or written; nothing is written in clear then.
bool SaveServerPassword(const ServerAddress& address, const QString& password,
                        QString* error = nullptr);
bool SaveServerPassword(SettingsStore& store, const SecretBox& box, const ServerAddress& address,
                        const QString& password, QString* error = nullptr);

// Removes the stored password of `address`. False when the settings could
// not be written.
bool ForgetServerPassword(const ServerAddress& address);
bool ForgetServerPassword(SettingsStore& store, const ServerAddress& address);

// The stored password of `address`, opened; empty when none is stored or it
// cannot be opened (another user's key, a changed value).
QString StoredServerPassword(const ServerAddress& address);
QString StoredServerPassword(const SettingsStore& store, const SecretBox& box,
                             const ServerAddress& address);

// Makes the stored passwords the source the data layer connects with
// (SetServerPasswordSource). Called early in every program's main().
void InstallServerPasswordSource();

// A workplace name as it may be stored, shown or handed to another program:
// a file path as it is; a server URI without its password (ServerUri). A
// password the URI carried is sealed into the store first when `keep` is
// set, so the password-free URI still connects. Empty for a server text that
// cannot be read (it might carry a password that cannot be cut out).
QString PasswordFreeWorkplaceName(const QString& pathOrUri, bool keep = false);

// A command-line argument as the system may show it to every user of the
// machine: a server URI with its password cut out (the ":password" after the
// user name, a password= parameter), never longer than the argument; any
// other argument as it is.
QByteArray CommandLineTextWithoutPassword(const QByteArray& argument);

// Rewrites this program's own command line, where ps and /proc/<pid>/cmdline
// show it, with the passwords of server URIs cut out. Called in main() once
// the arguments have been taken: QCoreApplication::arguments() reads the
// rewritten text from then on.
void HidePasswordsOnCommandLine(int argc, char* argv[]);

}  // namespace divez
