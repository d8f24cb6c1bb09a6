#pragma once

// The rules of the account dialog and the data-transfer mail that need no
// window: the ordered checks before an account is stored, the body of a
// transfer mail, and the five recent addresses.

#include "workplace/mail_account.h"

#include <QString>
#include <QStringList>

#include <array>

namespace divez {

// The account names in index order: "アカウント(既定）", "サブ　アカウント１" …
QStringList MailAccountNames();
// The account line prefix of index 0-4 ("　アカウント(既定）　　" …); empty for
// another index.
QString MailAccountCaption(int index);

// What the account dialog's boxes hold when OK or 更新 is pressed.
struct AccountInput {
    QString server, from, signature, bodyHeader, fromName, user, password, port;
    bool smtpAuth = true;
    bool popBeforeSmtp = false;
};

struct AccountCheck {
    AccountInput boxes;  // the boxes after the check (placeholders cleared, address converted)
    QString message;     // the refusal, empty when the account may be stored
    MailAccount account; // the account to store, when message is empty
};

// The checks in order: placeholders cleared, server, sender name, sender
// address (converted to half-width lower case), "@", user and password when
// a login is needed, port. `fromUpdateButton` picks the port message of 更新.
// Texts that would go into a header (server, names, address) are refused
// with a line break or angle bracket.
AccountCheck CheckAccountInput(const AccountInput& input, bool fromUpdateButton);

// The body of a transfer mail: the addressee line (with "　様" unless
// `noHonorific`) and an empty line when `withName`, the body header and an
// empty line, the summary, an empty line, the signature.
QString ComposeTransferBody(bool withName, bool noHonorific, const QString& name, const QString& bodyHeader,
                            const QString& summary, const QString& signature);

// The five recent addresses (index 0 = slot 1, the oldest; index 4 = slot 5,
// the newest) with their names.
struct RecentAddresses {
    std::array<QString, 5> address;
    std::array<QString, 5> name;

    // The non-empty addresses in slot order, as the address list offers them.
    QStringList Listed() const;
    // The name of the slot holding `address`, empty when none does.
    QString NameOf(const QString& address) const;
    // Remembers an address left in the list: nothing when a slot holds it
    // already; otherwise every slot moves one older, the oldest falls out and
    // slot 5 takes the address with `name` (so no address keeps another's
    // name). True when the slots changed.
    bool Remember(const QString& newAddress, const QString& name);
    // Gives every slot holding `address` the name.
    void Rename(const QString& address, const QString& name);
};

}  // namespace divez
