/*
 * Asks for the address of a PostgreSQL server, tries the connection on request and holds the
 * passwords typed so far. The fields become a ServerAddress in Address(), and ServerUri() turns
 * that into the text to connect with. As the password is not part of that text,
 * KeepServerPassword() puts it into a map shared by the whole process, and SessionPasswordFor()
 * looks it up there when a connection asks. KeepServerPassword() therefore has to run before a
 * connection that needs a newly typed password, as TestConnection() does.
 */
#include "ui/server_connect_dialog.h"

#include "data/storage_failure.h"
#include "ui/messages.h"

#include "workplace/server_passwords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QVBoxLayout>

namespace divez {
namespace {

// The passwords typed in this session, by the server's URI (which carries
// none). Connections may ask from another thread (the background backup).
struct SessionPasswords {
    QMutex mutex;
    QHash<QString, QString> byUri;
    // Set once SessionPasswordFor() is registered as the password source; guarded by the mutex
    // like the map.
    bool installed = false;
};

SessionPasswords& Passwords()
{
    // Made on first use, which the language keeps to one thread, and then the same object for
    // every caller.
    static SessionPasswords passwords;
    return passwords;
}

// The password typed this session for the server, else the sealed one
// (what the programs' own source gives), else none: libpq's password file.
QString SessionPasswordFor(const ServerAddress& address)
{
    SessionPasswords& p = Passwords();
    {
        // The lock covers only the lookup and the copy of the password found. It is released
        // before the stored password is read, so that other threads do not wait for that read.
        const QMutexLocker lock(&p.mutex);
        // The key must be built as in KeepServerPassword(), by ServerUri(), or a typed password is
        // not found again.
        const auto typed = p.byUri.constFind(ServerUri(address));
        if (typed != p.byUri.constEnd())
            return *typed;
    }
    return StoredServerPassword(address);
}

// The encryption choices and libpq's sslmode for each. An address without
// a mode is libpq's own default (encrypted when the server offers it, plain
// otherwise): a choice of its own, kept as it is, never turned into another.
struct TlsChoice {
    const char16_t* caption;
    const char* mode;
};
// The order of the rows is the order in the combo box. kVerifyIndex, kServerDecidesIndex, the 0
// and 1 in TlsIndexOf() and the constructor's starting index all count on it, so a row moved or
// put in between means changing them too.
constexpr TlsChoice kTlsChoices[] = {
    {u"使用しない", "disable"},
    {u"使用する", "require"},
    {u"使用して証明書を確認する", "verify-full"},
    {u"サーバーに合わせる（使用できれば使用する）", ""},
};
constexpr int kVerifyIndex = 2;
constexpr int kServerDecidesIndex = 3;

// Finds the row that shows an sslmode. verify-ca has no row of its own and shares the verify-full
// one, so an address given with verify-ca comes back from Address() as verify-full.
int TlsIndexOf(const QString& sslMode)
{
    if (sslMode == QStringLiteral("verify-full") || sslMode == QStringLiteral("verify-ca"))
        return kVerifyIndex;
    if (sslMode == QStringLiteral("disable"))
        return 0;
    if (sslMode == QStringLiteral("require"))
        return 1;
    return kServerDecidesIndex;  // none, prefer, allow
}

}  // namespace

bool KeepServerPassword(const ServerAddress& address, bool save)
{
    SessionPasswords& p = Passwords();
    {
        const QMutexLocker lock(&p.mutex);
        // Nothing typed: the password typed before in this session, else
        // the sealed one (or libpq's file), is used.
        if (!address.password.isEmpty())
            p.byUri.insert(ServerUri(address), address.password);
        // The first call registers the source even when no password was typed, since the source
        // also leads to the stored one. Flag and registration stand under the same lock, so two
        // threads calling at once register it only once.
        if (!p.installed) {
            p.installed = true;
            SetServerPasswordSource(&SessionPasswordFor);
        }
    }
    // With an empty password there is nothing to seal, so this counts as success even when saving
    // was asked for, and a password sealed before is not overwritten.
    if (!save || address.password.isEmpty())
        return true;
    return SaveServerPassword(address, address.password);
}

QString ServerProbeText(const Result<ServerContent>& probe)
{
    if (!probe)
        return QStringLiteral("接続できませんでした。\n") + ShownFailure(probe.error, QStringLiteral("接続テスト"));
    switch (*probe) {
    case ServerContent::Workplace:
        return QStringLiteral("接続できました。\nこのデータベースにはワークプレースがあります。");
    case ServerContent::Empty:
        return QStringLiteral("接続できました。\nこのデータベースは空です（ワークプレースを作成できます）。");
    case ServerContent::Unfinished:
        return QStringLiteral("接続できました。\nこのデータベースには、途中で止まったコピーの跡（行のない表だけ）があります"
                              "（ここにワークプレースを作成するか、コピーできます）。");
    case ServerContent::Other:
        break;
    }
    return QStringLiteral("接続できました。\nただし、このデータベースには別のデータ（他のプログラムの表、または別の版のワークプレース）があるため使用できません。");
}

ServerConnectDialog::ServerConnectDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerConnectDialog"));
    setWindowTitle(title);

    auto line = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    host_ = line("ServerHost");
    host_->setPlaceholderText(QStringLiteral("例: db.example.jp"));
    port_ = line("ServerPort");
    // The validator lets an empty box stand as unfinished input, so FieldTrouble() checks the
    // range again.
    port_->setValidator(new QIntValidator(1, 65535, port_));
    // A number box: digits an input method gives full-width (５４３３) are
    // taken as the half-width ones, not refused by the validator unseen.
    port_->setInputMethodHints(Qt::ImhDigitsOnly);
    port_->setText(QStringLiteral("5432"));
    port_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16);
    database_ = line("ServerDatabase");
    user_ = line("ServerUser");
    password_ = line("ServerPassword");
    password_->setEchoMode(QLineEdit::Password);

    tls_ = new QComboBox(this);
    tls_->setObjectName(QStringLiteral("ServerTls"));
    // The mode travels as the item's data, from which Address() reads it back; the caption is for
    // display only.
    for (const TlsChoice& c : kTlsChoices)
        tls_->addItem(QString::fromUtf16(c.caption), QString::fromLatin1(c.mode));
    // A new form starts with "require", until SetAddress() chooses another row.
    tls_->setCurrentIndex(1);
    caFile_ = line("ServerCaFile");
    caFile_->setPlaceholderText(QStringLiteral("認証局（CA）の証明書ファイル"));
    caChoose_ = new QPushButton(QStringLiteral("参照(&B)..."), this);
    caChoose_->setObjectName(QStringLiteral("ServerCaChoose"));
    // A push button in a dialog is otherwise an auto-default one and would take the Enter key from
    // OK when it has the focus.
    caChoose_->setAutoDefault(false);
    connect(caChoose_, &QPushButton::clicked, this, &ServerConnectDialog::ChooseCaFile);
    // Connected only after caFile_ and caChoose_ exist, as FollowTlsChoice() uses both. The index
    // set above therefore does not reach it, and the constructor calls it once itself at the end.
    connect(tls_, &QComboBox::currentIndexChanged, this, [this](int) { FollowTlsChoice(); });

    savePassword_ = new QCheckBox(QStringLiteral("パスワードを保存する(&S)"), this);
    savePassword_->setObjectName(QStringLiteral("ServerSavePassword"));

    test_ = new QPushButton(QStringLiteral("接続テスト(&T)"), this);
    test_->setObjectName(QStringLiteral("ServerTest"));
    test_->setAutoDefault(false);
    connect(test_, &QPushButton::clicked, this, [this] { TestConnection(); });
    testResult_ = new QLabel(this);
    testResult_->setObjectName(QStringLiteral("ServerTestResult"));
    testResult_->setWordWrap(true);
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for three lines is kept from the start, so that a short result does not shift the
    // buttons below.
    testResult_->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    testResult_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto addRow = [this, form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow(QStringLiteral("ホスト名(&H):"), host_);
    addRow(QStringLiteral("ポート(&P):"), port_);
    addRow(QStringLiteral("データベース名(&D):"), database_);
    addRow(QStringLiteral("ユーザー名(&U):"), user_);
    addRow(QStringLiteral("パスワード(&W):"), password_);
    form->addRow(QString(), savePassword_);
    addRow(QStringLiteral("暗号化(&E):"), tls_);
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(caFile_, 1);
    caRow->addWidget(caChoose_);
    // This row holds a layout, which cannot be a buddy, so the label is made by hand and its
    // shortcut leads to the file box.
    auto* caLabel = new QLabel(QStringLiteral("CA 証明書(&C):"), this);
    caLabel->setBuddy(caFile_);
    form->addRow(caLabel, caRow);

    auto* testRow = new QHBoxLayout;
    testRow->addWidget(test_);
    testRow->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ServerConnectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ServerConnectDialog::reject);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(testRow);
    outer->addWidget(testResult_);
    outer->addStretch();
    outer->addWidget(buttons);

    FollowTlsChoice();
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 44);
}

void ServerConnectDialog::FollowTlsChoice()
{
    // The CA file matters only when the certificate is checked. For other choices its text stays
    // in the disabled box, and Address() leaves it out.
    const bool verify = tls_->currentIndex() == kVerifyIndex;
    caFile_->setEnabled(verify);
    caChoose_->setEnabled(verify);
}

void ServerConnectDialog::ChooseCaFile()
{
    FileRequest request;
    request.mode = FileDialogMode::Open;
    request.title = QStringLiteral("CA 証明書ファイルを開く");
    request.folder = caFile_->text();
    request.filter = QStringLiteral("証明書ﾌｧｲﾙ (*.pem *.crt *.cer);;すべてのﾌｧｲﾙ (*)");
    const QString file = AskFileName(this, request);
    // An empty name means that no file was chosen; the one entered before stays.
    if (!file.isEmpty())
        caFile_->setText(file);
}

void ServerConnectDialog::SetAddress(const ServerAddress& address)
{
    host_->setText(address.host);
    port_->setText(QString::number(address.port));
    database_->setText(address.database);
    user_->setText(address.user);
    password_->setText(address.password);
    // Kept because one row stands for several modes. Given "prefer", the form shows the last row
    // and Address() returns "prefer" again; if the user picks the second row it returns "require".
    // Given "require" and then moved to the last row, it returns the empty mode of that row.
    shownSslMode_ = address.sslMode;
    tls_->setCurrentIndex(TlsIndexOf(address.sslMode));
    caFile_->setText(address.caFile);
    FollowTlsChoice();
}

ServerAddress ServerConnectDialog::Address() const
{
    ServerAddress a;
    a.host = host_->text().trimmed();
    a.port = port_->text().trimmed().toInt();
    a.database = database_->text().trimmed();
    a.user = user_->text().trimmed();
    // Not trimmed, unlike the other fields: spaces at either end may belong to the password.
    a.password = password_->text();
    // libpq's default keeps the address's own spelling of it.
    a.sslMode = tls_->currentIndex() == kServerDecidesIndex && TlsIndexOf(shownSslMode_) == kServerDecidesIndex
                    ? shownSslMode_
                    : tls_->currentData().toString();
    if (tls_->currentIndex() == kVerifyIndex)
        a.caFile = caFile_->text().trimmed();
    return a;
}

QString ServerConnectDialog::Uri() const { return ServerUri(Address()); }

bool ServerConnectDialog::SavePassword() const
{
    // A ticked box that is disabled counts as not ticked.
    return savePassword_->isEnabled() && savePassword_->isChecked();
}

// Reports the first trouble from the top of the form down. User and password may stay empty
// without being reported.
QString ServerConnectDialog::FieldTrouble() const
{
    if (host_->text().trimmed().isEmpty())
        return QStringLiteral("ホスト名を入力してください。");
    // An empty or non-numeric port reads as 0 and so fails the range check below.
    const int port = port_->text().trimmed().toInt();
    if (port < 1 || port > 65535)
        return QStringLiteral("ポート番号は 1～65535 の数字を入力してください。");
    if (database_->text().trimmed().isEmpty())
        return QStringLiteral("データベース名を入力してください。");
    return {};
}

QString ServerConnectDialog::TestConnection()
{
    QString text = FieldTrouble();
    if (text.isEmpty()) {
        testResult_->setText(QStringLiteral("接続しています…"));
        // Painted at once: the probe blocks the event loop, and a normal update would show the
        // text only after it was over.
        testResult_->repaint();
        const ServerAddress address = Address();
        // Must come before the probe, because the URI does not carry the password. The test does
        // not seal it, but it stays in use for the session even when the connection fails.
        KeepServerPassword(address, false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const Result<ServerContent> probe = ProbeServer(ServerUri(address));
        QApplication::restoreOverrideCursor();
        text = ServerProbeText(probe);
    }
    testResult_->setText(text);
    return text;
}

QString ServerConnectDialog::TestResultText() const { return testResult_->text(); }

void ServerConnectDialog::accept()
{
    // With a trouble found, QDialog::accept() is not reached and exec() goes on. Accepting does
    // not hand the password to KeepServerPassword().
    if (const QString trouble = FieldTrouble(); !trouble.isEmpty()) {
        Inform(this, trouble, QStringLiteral("入力事項の確認"));
        return;
    }
    QDialog::accept();
}

}  // namespace divez
