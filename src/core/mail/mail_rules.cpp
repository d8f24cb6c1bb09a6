/*
 * Holds the rules behind sending: account captions, the check of typed account settings, the body
 * text of a mail and a short list of recent recipients. CheckAccountInput works on a copy of the
 * input, first demanding the needed boxes, then testing their form with the header checks, and
 * only then filling the account. RecentAddresses keeps addresses and names in two arrays matched
 * by index, so a change to one must keep the other in step.
 */
#include "core/mail/mail_rules.h"

#include "core/mail/mail_fields.h"

namespace divez {

QStringList MailAccountNames()
{
    return {QStringLiteral("アカウント(既定）"), QStringLiteral("サブ　アカウント１"), QStringLiteral("サブ　アカウント２"),
            QStringLiteral("サブ　アカウント３"), QStringLiteral("サブ　アカウント４")};
}

QString MailAccountCaption(int index)
{
    const QStringList names = MailAccountNames();
    if (index < 0 || index >= names.size())
        return {};
    return QStringLiteral("　") + names.at(index) + QStringLiteral("　　");
}

// Stops at the first refusal. The returned boxes then hold the texts as changed so far, while the
// account is filled only after every test has passed.
AccountCheck CheckAccountInput(const AccountInput& input, bool fromUpdateButton)
{
    AccountCheck check;
    AccountInput& b = check.boxes;
    b = input;
    const auto refuse = [&check](const QString& message) {
        check.message = message;
        return check;
    };
    // Texts with these beginnings count as not filled in: they are emptied before the tests below
    // and so get the same refusal as an empty box.
    if (b.server.startsWith(QStringLiteral("****")))
        b.server.clear();
    if (b.fromName.startsWith(QStringLiteral("Myname")))
        b.fromName.clear();
    if (b.from.startsWith(QStringLiteral("myname")))
        b.from.clear();
    if (b.user.startsWith(QStringLiteral("myname")))
        b.user.clear();
    if (b.server.isEmpty())
        return refuse(QStringLiteral("送信メールサーバー（SMTP）が設定されていません。"));
    if (b.fromName.isEmpty())
        return refuse(QStringLiteral("送信者名が設定されていません。"));
    if (b.from.isEmpty())
        return refuse(QStringLiteral("送信元　メールアドレスが設定されていません。"));
    // Converted before the tests, since IsPlainMailAddress takes ASCII only; the changed text also
    // goes back in the boxes.
    b.from = ToHalfWidth(b.from).toLower();
    if (!b.from.contains(QLatin1Char('@')))
        return refuse(QStringLiteral("送信元　メールアドレスが不正です。"));
    // Either kind of login needs a user and a password; with neither, empty boxes pass.
    const bool login = b.smtpAuth || b.popBeforeSmtp;
    if (login && b.user.isEmpty())
        return refuse(QStringLiteral("アカウントが設定されていません。"));
    if (login && b.password.isEmpty())
        return refuse(QStringLiteral("パスワードが設定されていません。"));
    if (b.port.isEmpty())
        return refuse(fromUpdateButton ? QStringLiteral("（SMTP）ポート番号が設定されていません。")
                                       : QStringLiteral("送信メールサーバー（SMTP）ポート番号が設定されていません。"));
    // Header safety: these texts reach the server's envelope and headers.
    if (const QString why = HeaderTextRefusal(QStringLiteral("送信者名"), b.fromName); !why.isEmpty())
        return refuse(why);
    // Trimmed here because a blank at either end would fail the test, and the account stores the
    // trimmed text.
    if (!IsPlainMailAddress(b.from.trimmed()))
        return refuse(QStringLiteral("送信元　メールアドレスが不正です。"));
    if (LineBreakPosition(b.server) > 0 || b.server.trimmed().contains(QLatin1Char(' ')))
        return refuse(QStringLiteral("送信メールサーバー（SMTP）の名前が不正です。"));
    bool portOk = false;
    // A text that is no number, or one too large for an int, clears portOk.
    const int port = b.port.trimmed().toInt(&portOk);
    if (!portOk || port <= 0 || port > 65535)
        return refuse(QStringLiteral("（SMTP）ポート番号が不正です。1から65535までの数字を入力してください。"));

    MailAccount& a = check.account;
    a.server = b.server.trimmed();
    a.from = b.from.trimmed();
    a.fromName = b.fromName.trimmed();
    a.user = b.user.trimmed();
    a.signature = b.signature;
    a.bodyHeader = b.bodyHeader;
    a.password = b.password;
    a.port = b.port;
    a.smtpAuth = b.smtpAuth ? 1 : 0;
    a.popBeforeSmtp = b.popBeforeSmtp ? 1 : 0;
    return check;
}

QString ComposeTransferBody(bool withName, bool noHonorific, const QString& name, const QString& bodyHeader,
                            const QString& summary, const QString& signature)
{
    const QString crlf = QStringLiteral("\r\n");
    QString body;
    if (withName)
        body += name + (noHonorific ? QString() : QStringLiteral("　様")) + crlf + crlf;
    body += bodyHeader + crlf + crlf;
    body += summary + crlf;
    body += crlf + signature + crlf;
    return body;
}

QStringList RecentAddresses::Listed() const
{
    QStringList out;
    for (const QString& a : address) {
        if (!a.isEmpty())
            out.append(a);
    }
    return out;
}

QString RecentAddresses::NameOf(const QString& a) const
{
    for (size_t i = 0; i < address.size(); ++i) {
        if (address[i] == a)
            return name[i];
    }
    return {};
}

bool RecentAddresses::Remember(const QString& newAddress, const QString& newName)
{
    // A known address changes nothing, not even its name or its place in the list; Rename changes
    // the name.
    for (const QString& a : address) {
        if (a == newAddress)
            return false;
    }
    // The pair at index 0 is dropped and the others move down one. Going from the front copies
    // each pair before it is overwritten; index 4 then takes the newest.
    for (size_t i = 0; i + 1 < address.size(); ++i) {
        address[i] = address[i + 1];
        name[i] = name[i + 1];
    }
    address[4] = newAddress;
    name[4] = newName;
    return true;
}

void RecentAddresses::Rename(const QString& a, const QString& n)
{
    for (size_t i = 0; i < address.size(); ++i) {
        if (address[i] == a)
            name[i] = n;
    }
}

}  // namespace divez
