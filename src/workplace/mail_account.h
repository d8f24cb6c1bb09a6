#pragma once

// The mail account the main program sends with (CurrentMailAccount): loading
// it from the settings store with a default for every missing key, and
// storing it with its password sealed, never in clear.

#include "workplace/secret_box.h"
#include "workplace/settings.h"

#include <QString>

namespace divez {

// One of the five SMTP accounts (0 the default account, 1-4 the sub
// accounts).
struct MailAccount {
    QString server;        // szServer
    QString from;          // szFrom
    QString signature;     // Signature
    QString bodyHeader;    // BodyHeader
    QString fromName;      // szFromName
    int smtpAuth = 1;      // Check1V, 1 = SMTP-AUTH required
    int popBeforeSmtp = 0; // Check2V, 1 = POP before SMTP required
    QString user;          // User
    QString password;      // UserPass, in clear in memory only
    QString port;          // szPort

    bool operator==(const MailAccount&) const = default;
};

// An account with every field at its default (nothing stored).
MailAccount DefaultMailAccount();

// True when the account was never set up: no server, a placeholder server
// (beginning with "****"), or no sender address.
bool IsMailAccountUnset(const MailAccount& account);

// The account chosen for sending and its record, as the mail screens share
// them.
struct CurrentMail {
    int index = 0;  // CurrentMailAccountIndex
    MailAccount account = DefaultMailAccount();
};

struct [[nodiscard]] MailLoadResult {
    bool accountRead = false;      // the index was 0-4 and its keys were read
    bool passwordReadable = true;  // false: the stored password could not be opened
    QString error;                 // a Japanese message when the password was unreadable
};

// Reads `Account` into current->index (a text that is not a number leaves
// the index as it was), then, for an index of 0-4, that account's ten keys
// into current->account, a missing key giving its default; a flag that is
// not a number leaves that field as it was. Any other index reads nothing.
// A stored password that cannot be opened (another user's key, a changed
// value) is left empty and reported, never shown as its stored form.
MailLoadResult LoadCurrentMailAccount(const SettingsStore& store, const SecretBox& box,
                                      CurrentMail* current);

// Reads account `index` (0-4) into current->account and sets current->index,
// whatever `Account` holds (the data-transfer mail keeps its own index, and
// the account dialog loads the account chosen in its list). Any other index
// becomes current->index and reads nothing.
MailLoadResult LoadMailAccountAt(const SettingsStore& store, const SecretBox& box, int index,
                                 CurrentMail* current);

// The same with the user's settings store and key.
MailLoadResult LoadCurrentMailAccount(CurrentMail* current);

// Stores account `index` (0-4) with its password sealed, and `Account`.
// False, with a Japanese message in *error, when the password could not be
// sealed or the settings not written; nothing is written in clear then.
bool SaveMailAccount(SettingsStore& store, const SecretBox& box, int index,
                     const MailAccount& account, QString* error = nullptr);

}  // namespace divez
