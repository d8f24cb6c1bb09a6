/*
 * Moves the FTP settings between the store's keys and an FtpSettings. The password alone passes
 * through the SecretBox, opened on loading and sealed on saving, and failures come back as
 * Japanese text for the user.
 */
#include "core/transfer/ftp_settings.h"

namespace divez {

FtpSettingsRead LoadFtpSettings(const SettingsStore& store, const SecretBox& box)
{
    FtpSettingsRead read;
    read.settings.url = store.Read(keys::InetURL);
    read.settings.user = store.Read(keys::InetUser);
    read.settings.dir = store.Read(keys::InetDir);
    const QString sealed = store.Read(keys::InetPass);
    // An empty value stands for no password, so it is not opened and gives no error.
    if (!sealed.isEmpty()) {
        const SecretResult opened = box.Open(sealed);
        if (opened)
            read.settings.password = opened.value;
        else
            read.error = QStringLiteral("FTPサーバーのパスワードを読み取れませんでした。設定し直してください。");
    }
    return read;
}

Result<> SaveFtpSettings(SettingsStore& store, const SecretBox& box, const FtpSettings& settings)
{
    QStringList failed;
    if (!store.Write(keys::InetURL, settings.url))
        failed << QStringLiteral("FTPアドレス");
    if (!store.Write(keys::InetUser, settings.user))
        failed << QStringLiteral("ユーザー名");
    // Clearing the password writes an empty value unsealed, which LoadFtpSettings reads back as no
    // password.
    if (settings.password.isEmpty()) {
        if (!store.Write(keys::InetPass, QString()))
            failed << QStringLiteral("パスワード");
    } else if (const SecretResult sealed = box.Seal(settings.password); !sealed) {
        failed << QStringLiteral("パスワード");
    } else if (!store.Write(keys::InetPass, sealed.value)) {
        failed << QStringLiteral("パスワード");
    }
    if (!store.Write(keys::InetDir, settings.dir))
        failed << QStringLiteral("ディレクトリ");
    // Sync runs whatever failed before, but its own failure is named only when no key is listed
    // yet.
    if (!store.Sync() && failed.isEmpty())
        failed << QStringLiteral("設定ファイル");
    if (!failed.isEmpty())
        return Result<>::Fail(QStringLiteral("FTPサーバーの設定を保存できませんでした（%1）。")
                                  .arg(failed.join(QStringLiteral("、"))));
    return Result<>::Ok();
}

bool FtpAddressNotSet(const QString& url)
{
    return url.isEmpty() || (url.size() >= 7 && url.at(6) == QLatin1Char('*'));
}

}  // namespace divez
