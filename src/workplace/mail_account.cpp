/*
 * Moves a mail account between the settings store and memory, opening the sealed password on the
 * way in and sealing it on the way out. Loading ends in LoadMailAccountAt, which the store-driven
 * loads reach with the index they find under keys::Account; saving writes the same ten keys and
 * then that index. Both directions check the index against keys::kMailAccountCount before asking
 * for the account's keys.
 */
#include "workplace/mail_account.h"

namespace divez {

MailAccount DefaultMailAccount()
{
    // The defaults are those of account 0's keys, whichever account the record is later used for.
    const keys::MailAccountKeys& k = keys::MailAccount(0);
    MailAccount account;
    account.server = k.szServer.defaultValue;
    account.from = k.szFrom.defaultValue;
    account.signature = k.Signature.defaultValue;
    account.bodyHeader = k.BodyHeader.defaultValue;
    account.fromName = k.szFromName.defaultValue;
    account.smtpAuth = k.Check1V.defaultValue;
    account.popBeforeSmtp = k.Check2V.defaultValue;
    account.user = k.User.defaultValue;
    account.password = k.UserPass.defaultValue;
    account.port = k.szPort.defaultValue;
    return account;
}

bool IsMailAccountUnset(const MailAccount& account)
{
    return account.server.isEmpty() || account.server.startsWith(QStringLiteral("****")) ||
           account.from.isEmpty();
}

MailLoadResult LoadCurrentMailAccount(const SettingsStore& store, const SecretBox& box,
                                      CurrentMail* current)
{
    int index = current->index;
    if (const std::optional<int> stored = store.TryRead(keys::Account))
        index = *stored;
    return LoadMailAccountAt(store, box, index, current);
}

MailLoadResult LoadMailAccountAt(const SettingsStore& store, const SecretBox& box, int index,
                                 CurrentMail* current)
{
    MailLoadResult result;
    // Set before the range check, so an index of -1 still lands in current->index while
    // current->account keeps its earlier values and accountRead stays false.
    current->index = index;
    if (current->index < 0 || current->index >= keys::kMailAccountCount)
        return result;

    const keys::MailAccountKeys& k = keys::MailAccount(current->index);
    MailAccount& account = current->account;
    account.server = store.Read(k.szServer);
    account.from = store.Read(k.szFrom);
    account.signature = store.Read(k.Signature);
    account.bodyHeader = store.Read(k.BodyHeader);
    account.fromName = store.Read(k.szFromName);
    if (const std::optional<int> flag = store.TryRead(k.Check1V))
        account.smtpAuth = *flag;
    if (const std::optional<int> flag = store.TryRead(k.Check2V))
        account.popBeforeSmtp = *flag;
    account.user = store.Read(k.User);
    const QString sealed = store.Read(k.UserPass);
    // An empty stored value means no password, not a failure: passwordReadable stays true and no
    // error is set.
    if (sealed.isEmpty()) {
        account.password.clear();
    } else {
        const SecretResult opened = box.Open(sealed);
        // A failed open empties the field, so a password loaded earlier for another account cannot
        // remain. The rest still loads and accountRead becomes true, so callers must look at
        // passwordReadable too.
        account.password = opened.ok ? opened.value : QString();
        result.passwordReadable = opened.ok;
        if (!opened.ok) {
            result.error = QStringLiteral("保存されているメールのパスワードを読み取れませんでした。"
                                          "パスワードを入力し直してください。");
        }
    }
    account.port = store.Read(k.szPort);
    result.accountRead = true;
    return result;
}

MailLoadResult LoadCurrentMailAccount(CurrentMail* current)
{
    const SettingsStore store;
    const SecretBox box;
    return LoadCurrentMailAccount(store, box, current);
}

bool SaveMailAccount(SettingsStore& store, const SecretBox& box, int index,
                     const MailAccount& account, QString* error)
{
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (index < 0 || index >= keys::kMailAccountCount)
        return fail(QStringLiteral("メールアカウントの番号に誤りがあります。"));
    // Seal first: if that fails, nothing of the account is written.
    const SecretResult sealed = box.Seal(account.password);
    if (!sealed.ok)
        return fail(sealed.error);

    const keys::MailAccountKeys& k = keys::MailAccount(index);
    bool ok = store.Write(k.szServer, account.server);
    // The write stands before "&& ok" so that it runs even after an earlier one failed: if
    // szServer fails, the other ten are still tried and the result stays false.
    ok = store.Write(k.szFrom, account.from) && ok;
    ok = store.Write(k.Signature, account.signature) && ok;
    ok = store.Write(k.BodyHeader, account.bodyHeader) && ok;
    ok = store.Write(k.szFromName, account.fromName) && ok;
    ok = store.Write(k.Check1V, account.smtpAuth) && ok;
    ok = store.Write(k.Check2V, account.popBeforeSmtp) && ok;
    ok = store.Write(k.User, account.user) && ok;
    ok = store.Write(k.UserPass, sealed.value) && ok;
    ok = store.Write(k.szPort, account.port) && ok;
    // Saving also makes this account the current one, since LoadCurrentMailAccount takes its index
    // from this key.
    ok = store.Write(keys::Account, index) && ok;
    if (!ok)
        return fail(QStringLiteral("メールアカウントの設定を保存できませんでした。"));
    return true;
}

}  // namespace divez
