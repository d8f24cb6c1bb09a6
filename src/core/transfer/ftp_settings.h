#pragma once

// The FTP server that the exports upload to and the import downloads from:
// address, login and directory in the settings store, the password sealed.
// Every transfer reads them afresh, so a change counts from the next one.

#include "data/result.h"
#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QString>

namespace divez {

struct FtpSettings {
    QString url;       // InetURL: "ftp://" and the host, no directory
    QString user;      // InetUser: empty when the server needs none
    QString password;  // InetPass, in clear in memory only
    QString dir;       // InetDir: relative to the login directory, no outer "/"

    bool operator==(const FtpSettings&) const = default;
};

// What was read: each key stands alone, so a password that cannot be opened
// (another user's key) leaves the password empty and says so, the other
// three are still read.
struct FtpSettingsRead {
    FtpSettings settings;
    QString error;  // a Japanese message when the password could not be opened
};

FtpSettingsRead LoadFtpSettings(const SettingsStore& store, const SecretBox& box);

// Stores the four values exactly as typed, the password sealed. Each key is
// written on its own; a failure of one is reported, the others are still
// written. A password that cannot be sealed is not written at all (never
// in clear).
[[nodiscard]] Result<> SaveFtpSettings(SettingsStore& store, const SecretBox& box, const FtpSettings& settings);

// The address counts as not set when it is empty or its seventh character
// (the first after "ftp://") is "*", as in the placeholder of the settings
// dialog and the help text's example.
bool FtpAddressNotSet(const QString& url);

}  // namespace divez
