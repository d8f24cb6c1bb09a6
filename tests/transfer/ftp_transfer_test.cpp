/*
 * Exercises the FTP code against small server processes started by the tests, and judges it by
 * three things: the files on disk, the returned Result and the states told to a handler. Settings
 * go into an FtpTransfer, whose commands connect, enter the stored directory and report through
 * the handler while they run. The first tests need no server and cover the address rule, the
 * settings store and the work folder. Wherever a server is used, its ok() has to be checked before
 * the transfer runs, because the address holds a port chosen at start. DIVEZ_CA_FILE and the wait
 * watch outlive a single transfer, so the tests that set them clear them again.
 */
#include "core/transfer/ftp_settings.h"
#include "core/transfer/ftp_transfer.h"
#include "core/transfer/ftp_upload.h"

#include "data/program_log.h"
#include "support/full_disk.h"
#include "support/local_servers.h"
#include "ftp_test_servers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "support/fixture.h"

#include <gtest/gtest.h>

namespace divez {
namespace {

// WriteOnly empties an older file of that name first. The file object closes at the end of the
// function, which flushes the bytes, so a server or transfer started afterwards reads the whole
// content.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The name becomes the end of the test's name, so it has to be unique in the list and made of
// letters, digits or underscores.
struct AddressCase {
    const char* name;
    const char* url;
    bool notSet;
};

class FtpAddressNotSetTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FtpAddressNotSetTest, FollowsThePlaceholderRule)
{
    EXPECT_EQ(FtpAddressNotSet(QString::fromUtf8(GetParam().url)), GetParam().notSet);
}

// The last three rows guard against a rule that catches too much: a host without a scheme counts
// as set, and so does "ftp:/", which is one slash short of a full scheme prefix.
INSTANTIATE_TEST_SUITE_P(Addresses, FtpAddressNotSetTest,
                         ::testing::Values(AddressCase{"Empty", "", true},
                                           AddressCase{"Placeholder", "ftp://*****.***", true},
                                           AddressCase{"HelpExample", "ftp://****.**/data/shift/", true},
                                           AddressCase{"RealHost", "ftp://example.jp", false},
                                           AddressCase{"NoScheme", "example.jp", false},
                                           AddressCase{"ShortText", "ftp:/", false}),
                         [](const auto& info) { return info.param.name; });

// The odd values are deliberate: a blank and a full-width sign in the password, blanks around the
// directory. Comparing the whole struct fails if any step trims or converts them. The raw bytes of
// the settings file are then searched for the start of the password, which must not stand there in
// readable form.
TEST(FtpSettingsTest, KeepsValuesAsTypedAndThePasswordSealed)
{
    QTemporaryDir dir;
    SettingsStore store = SettingsStore::AtPath(dir.filePath(QStringLiteral("s.ini")));
    const SecretBox box(dir.filePath(QStringLiteral("secret.key")));
    const FtpSettings typed{QStringLiteral("ftp://example.jp/"), QStringLiteral("shop"),
                            QStringLiteral("pa ss＃"), QStringLiteral(" /data/shift/ ")};
    ASSERT_TRUE(SaveFtpSettings(store, box, typed).ok);

    const FtpSettingsRead read = LoadFtpSettings(store, box);
    EXPECT_TRUE(read.error.isEmpty());
    EXPECT_EQ(read.settings, typed);
    EXPECT_FALSE(test::FileBytes(store.FilePath()).contains(QStringLiteral("pa ss").toUtf8()));

    // Another user's key cannot open the password: the rest still reads.
    const SecretBox other(dir.filePath(QStringLiteral("other.key")));
    // An error and usable settings come back together here. A caller that drops the settings as
    // soon as it sees an error would lose the address too, although only the password could not be
    // opened.
    const FtpSettingsRead foreign = LoadFtpSettings(store, other);
    EXPECT_FALSE(foreign.error.isEmpty());
    EXPECT_TRUE(foreign.settings.password.isEmpty());
    EXPECT_EQ(foreign.settings.url, typed.url);
}

// A good name must give a path whose folder already exists, so that the caller can write there at
// once. The refused names would name the folder itself, climb out of it or point below or beside
// it. The backslash is refused as well, although it is an ordinary character in Linux file names.
TEST(WorkFolderTest, TakesOnlyPlainFileNames)
{
    const Result<QString> plain = WorkFilePath(QStringLiteral("社員(従業員)2026_12_17.txt"));
    ASSERT_TRUE(plain.ok) << plain.error.toStdString();
    EXPECT_TRUE(QDir(QFileInfo(plain.value).absolutePath()).exists());
    for (const char* bad : {"", ".", "..", "../x.txt", "a/b.txt", "a\\b.txt", "/etc/passwd"})
        EXPECT_FALSE(WorkFilePath(QString::fromUtf8(bad)).ok) << bad;
}

// root is the folder the server hands out, local the client's side. Both are new for each test,
// and as fixture members they outlive the server object in the test body, so the folder is removed
// after the server has gone.
class FtpTransferTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QTemporaryDir local;
};

// Takes one file through the whole round on a single transfer: send, list, names, fetch, close.
// The file name has a blank and Japanese letters, so it breaks if the name is not encoded for the
// address, is sent in another character set, or is cut at the blank when the listing is read.
TEST_F(FtpTransferTest, SendsListsAndFetchesInTheStoredDirectory)
{
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("data/shift")));
    test::LocalFtpServer server(root.path());
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    const QByteArray content = QByteArray("氏名\t時給\r\n山田\t1000\r\n");
    const QString source = local.filePath(QStringLiteral("source.txt"));
    ASSERT_TRUE(WriteAll(source, content));

    // The four values are address, user, password and directory. Empty user and password mean the
    // anonymous login.
    FtpTransfer transfer({server.url(), {}, {}, QStringLiteral("data/shift")});
    QList<int> states;
    QString completed;
    // The completed state carries the server's reply, so the listing should reach the handler as
    // well as the caller. The text is gathered because several commands complete on this transfer.
    transfer.SetStateHandler([&](int state, const QString& response) {
        states << state;
        if (state == kFtpCompleted)
            completed += response;
    });

    ASSERT_TRUE(transfer.Upload(source, QStringLiteral("シフト 12月.txt")).ok);
    // Read straight from the server's folder, not through FTP, so a fault shared by sending and
    // fetching cannot hide.
    EXPECT_EQ(test::FileBytes(root.filePath(QStringLiteral("data/shift/シフト 12月.txt"))), content);

    const Result<QString> listing = transfer.Listing();
    ASSERT_TRUE(listing.ok) << listing.error.toStdString();
    EXPECT_TRUE(listing.value.contains(QStringLiteral("シフト 12月.txt")));
    EXPECT_TRUE(completed.contains(QStringLiteral("シフト 12月.txt")));

    const Result<QStringList> names = transfer.Names();
    ASSERT_TRUE(names.ok);
    EXPECT_EQ(names.value, QStringList{QStringLiteral("シフト 12月.txt")});

    const QString fetched = local.filePath(QStringLiteral("fetched.txt"));
    ASSERT_TRUE(transfer.Download(QStringLiteral("シフト 12月.txt"), fetched).ok);
    EXPECT_EQ(test::FileBytes(fetched), content);
    // Closed by hand before the states are examined, since the closed state is expected as the
    // last one.
    transfer.Close();

    EXPECT_EQ(states.first(), kFtpResolving);
    EXPECT_TRUE(states.contains(kFtpCompleted));
    EXPECT_EQ(states.last(), kFtpClosed);
    EXPECT_FALSE(states.contains(kFtpError));
}

// Covers both directions of failure: an upload into a directory that does not exist, and a
// download of a file that does not exist onto a name already in use locally.
TEST_F(FtpTransferTest, RefusedCommandsFailAndLeaveNoHalfFile)
{
    test::LocalFtpServer server(root.path());
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QString source = local.filePath(QStringLiteral("source.txt"));
    ASSERT_TRUE(WriteAll(source, "x"));

    FtpTransfer wrongDir({server.url(), {}, {}, QStringLiteral("no/such/dir")});
    bool errorReported = false;
    // The flag is gathered with |= because further states may follow the error and must not wipe
    // it out.
    wrongDir.SetStateHandler([&](int state, const QString&) { errorReported |= state == kFtpError; });
    const Result<> upload = wrongDir.Upload(source, QStringLiteral("a.txt"));
    EXPECT_FALSE(upload.ok);
    EXPECT_FALSE(upload.error.isEmpty());
    EXPECT_TRUE(errorReported);

    FtpTransfer home({server.url(), {}, {}, {}});
    const QString target = local.filePath(QStringLiteral("kept.txt"));
    // The older content is the point of this step. A download that opened its target before the
    // server agreed to send would leave it empty or cut short, so a failed one must leave "old" as
    // it was.
    ASSERT_TRUE(WriteAll(target, "old"));
    EXPECT_FALSE(home.Download(QStringLiteral("missing.txt"), target).ok);
    EXPECT_EQ(test::FileBytes(target), QByteArray("old"));
}

// A download onto a full disk is told as such and leaves the older file of
// that name whole.
class FtpDownloadOntoAFullDisk : public test::FullDiskTest<> {};

// The remote file has 7618 bytes and the disk is filled with 4096 as the amount to leave, so the
// download runs out of room partway. The older file has to be placed before the filling, while
// there is still room for it.
TEST_P(FtpDownloadOntoAFullDisk, IsToldAndKeepsTheOlderFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(WriteAll(root.filePath(QStringLiteral("shifts.txt")), QByteArray(7618, 's')));
    test::LocalFtpServer server(root.path());
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    ASSERT_TRUE(disk.Place(QStringLiteral("shifts.txt"), "older"));
    ASSERT_TRUE(disk.Fill(4096)) << "free: " << disk.FreeBytes();
    const QString target = disk.PathOf(QStringLiteral("shifts.txt"));
    FtpTransfer transfer({server.url(), {}, {}, {}});
    Result<> fetched;
    disk.Hold([&] { fetched = transfer.Download(QStringLiteral("shifts.txt"), target); });
    ASSERT_FALSE(fetched.ok) << "a download that did not fit was told as done";
    // The start of the message must name both the target file and the lack of space, so a general
    // write error would not pass. The words after that are left open.
    EXPECT_TRUE(fetched.error.startsWith(QStringLiteral("ファイル「%1」を書き込めませんでした。\nディスクの空き容量が足りないため、")
                                             .arg(target)))
        << fetched.error.toStdString();
    EXPECT_EQ(test::FileBytes(target), QByteArray("older"));
    // The older file must be the only entry. A partly written temporary file left beside it would
    // take up the little space that remains and would show here.
    EXPECT_EQ(disk.Names(), QStringList{QStringLiteral("shifts.txt")});
}

INSTANTIATE_TEST_SUITE_P(Disks, FtpDownloadOntoAFullDisk,
                         ::testing::ValuesIn(test::kFullDiskKinds), test::FullDiskCaseName);

// Three attempts: the right password inside TLS, a wrong password inside TLS, and the right
// password on a server without TLS. Only the first may store a file.
TEST_F(FtpTransferTest, SendsAPasswordOnlyInsideTls)
{
    const QString source = local.filePath(QStringLiteral("source.txt"));
    ASSERT_TRUE(WriteAll(source, "tls"));
    // Makes the client accept the test servers' certificate. The variable belongs to the whole
    // process, so it is taken away again at the end for the sake of later tests.
    qputenv("DIVEZ_CA_FILE", test::TestCertificatePath().toLocal8Bit());

    test::LocalFtpServer tlsServer(root.path(), QStringLiteral("shop"), QStringLiteral("secret"), true);
    ASSERT_TRUE(tlsServer.ok()) << tlsServer.error().toStdString();
    FtpTransfer secure({tlsServer.url(), QStringLiteral("shop"), QStringLiteral("secret"), {}});
    const Result<> sent = secure.Upload(source, QStringLiteral("tls.txt"));
    EXPECT_TRUE(sent.ok) << sent.error.toStdString();
    EXPECT_EQ(test::FileBytes(root.filePath(QStringLiteral("tls.txt"))), QByteArray("tls"));

    FtpTransfer wrongPassword({tlsServer.url(), QStringLiteral("shop"), QStringLiteral("nope"), {}});
    const Result<> refused = wrongPassword.Upload(source, QStringLiteral("x.txt"));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("ログイン"))) << refused.error.toStdString();

    QTemporaryDir plainRoot;
    test::LocalFtpServer plainServer(plainRoot.path(), QStringLiteral("shop"), QStringLiteral("secret"), false);
    ASSERT_TRUE(plainServer.ok()) << plainServer.error().toStdString();
    // The login is correct on purpose. If the transfer fell back to an unencrypted login, the
    // upload would succeed and the file would appear, so the missing file shows that there was no
    // fallback.
    FtpTransfer plain({plainServer.url(), QStringLiteral("shop"), QStringLiteral("secret"), {}});
    const Result<> withheld = plain.Upload(source, QStringLiteral("plain.txt"));
    EXPECT_FALSE(withheld.ok);
    EXPECT_TRUE(withheld.error.contains(QStringLiteral("TLS"))) << withheld.error.toStdString();
    EXPECT_FALSE(QFile::exists(plainRoot.filePath(QStringLiteral("plain.txt"))));
    qunsetenv("DIVEZ_CA_FILE");
}

// A server that takes the login and the folder but refuses to list it: the
// refusal is told in the server's own words, never as a missing file, and
// the files are sent all the same; a refused file then fails with both.
struct ListingRefusedCase {
    // rights is handed to the server as it stands, and stored says whether the upload should get
    // through with those rights. epsv defaults to true, so only the row that turns it off has to
    // mention it.
    const char* name;
    const char* rights;
    bool stored;
    bool epsv = true;
};

class FtpListingRefusedTest : public ::testing::TestWithParam<ListingRefusedCase> {
protected:
    QTemporaryDir root;
    QTemporaryDir local;
};

TEST_P(FtpListingRefusedTest, IsToldWithTheServersWordsAndTheFilesStillGo)
{
    const ListingRefusedCase& c = GetParam();
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("up")));
    test::RightsFtpServer server(root.path(), QString::fromLatin1(c.rights), c.epsv);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QString source = local.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(WriteAll(source, "data"));

    const QString refusalWords = QStringLiteral("FTPサーバーがディレクトリの一覧を拒否しました。"
                                                "（サーバーの応答：550 Not enough privileges.）");
    // Asked for its listing alone, the refusal is a failure with its cause.
    {
        // This transfer has its own block so that it is gone before the next one starts. The log
        // gathered below then belongs to the upload alone.
        FtpTransfer transfer({server.url(), {}, {}, QStringLiteral("up")});
        const Result<QString> listing = transfer.Listing();
        EXPECT_FALSE(listing.ok);
        EXPECT_EQ(listing.error, refusalWords);
    }

    FtpTransfer transfer({server.url(), {}, {}, QStringLiteral("up")});
    QString logged;
    transfer.SetStateHandler([&](int state, const QString& response) {
        if (state == kFtpError)
            logged += response + QStringLiteral("\n");
    });
    bool asked = false;
    const Result<UploadOutcome> done =
        UploadExportFiles(transfer, {{source, QStringLiteral("a.txt")}}, [&](const QString&) { return asked = true; });
    EXPECT_FALSE(asked);
    // Errors are gathered one to a line in the order they come, so the refused listing has to be
    // reported before any refused file.
    EXPECT_TRUE(logged.startsWith(refusalWords)) << logged.toStdString();
    // Where storing is allowed the result is a success, and the refusal travels in its own field,
    // so a caller has to look at listingRefusal even when ok is true. Where storing is refused
    // too, the error text joins both sentences with a line break, the listing first.
    if (c.stored) {
        ASSERT_TRUE(done.ok) << done.error.toStdString();
        EXPECT_EQ(done->sent, QStringList{QStringLiteral("a.txt")});
        EXPECT_EQ(done->listingRefusal, refusalWords);
        EXPECT_EQ(test::FileBytes(root.filePath(QStringLiteral("up/a.txt"))), QByteArray("data"));
    } else {
        ASSERT_FALSE(done.ok);
        EXPECT_TRUE(done.error.startsWith(refusalWords + QStringLiteral("\nFTPサーバーがファイルの受け取りを拒否しました。")))
            << done.error.toStdString();
        EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("up/a.txt"))));
    }
    // FTP servers use reply 550 for a missing file as well as for a lack of rights, so the number
    // alone cannot decide the wording.
    EXPECT_FALSE(done.error.contains(QStringLiteral("見つかりませんでした"))) << done.error.toStdString();
}

// In the third row the server turns down EPSV before it turns down the listing. The expected text
// is the same, so the message must quote the 550 reply to the listing and not the earlier one.
INSTANTIATE_TEST_SUITE_P(Servers, FtpListingRefusedTest,
                         ::testing::Values(ListingRefusedCase{"StoreAllowed", "ew", true},
                                           ListingRefusedCase{"StoreRefusedToo", "e", false},
                                           ListingRefusedCase{"EpsvRefusedBeforeTheListing", "ew", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A port on this machine where nothing listens: bound, noted and let go.
QString ClosedPortUrl(std::unique_ptr<test::LocalServer>& holder)
{
    // Port 0 lets the system pick a free port, which the script prints after closing the socket.
    // It then sleeps, so the helper process is still there while the test runs. If the helper did
    // not start, the address is empty and the test stops at its own check of the holder.
    holder = std::make_unique<test::LocalServer>(
        QStringLiteral("import socket, time\ns = socket.socket(); s.bind(('127.0.0.1', 0))\n"
                       "port = s.getsockname()[1]; s.close()\nprint(port, flush=True)\ntime.sleep(60)\n"),
        QStringList{});
    return holder->ok() ? QStringLiteral("ftp://127.0.0.1:%1").arg(holder->port()) : QString();
}

// Whether a text has a run of Latin letters other than the names the user
// knows ("FTP", "TLS"): the transfer library's English would show up so.
bool HasForeignWords(QString text)
{
    // The text is taken by value because the known names are cut out of it. "TLS error" becomes "
    // error", and the run reaches 3 at the second "r", so the answer is true. "TLS接続 ok" leaves a
    // run of only 2. Japanese characters are letters too, but lie above 0x80 and set the run back
    // to 0, as digits and blanks do.
    text.remove(QStringLiteral("FTP")).remove(QStringLiteral("TLS"));
    int run = 0;
    for (const QChar c : text) {
        run = (c.isLetter() && c.unicode() < 0x80) ? run + 1 : 0;
        if (run >= 3)
            return true;
    }
    return false;
}

// Each value selects a server and settings in the switch of the test below. A new value needs a
// case there and a row in the list of cases; without a case the settings would stay empty.
enum class Failure {
    ClosedPort,
    LoginRefused,
    NoTls,
    MissingFile,
    NoDirectory,
    SilentServer,
    UntrustedCertificate,
    ControlTlsReset,
    DataTlsReset
};

// cause only has to occur somewhere in the text, so it may be a part of a sentence. A null
// notCause skips that check.
struct FailureCase {
    Failure failure;
    const char* cause;      // the Japanese words the message and the log carry
    const char* notCause = nullptr;  // words that would blame the wrong thing
};

// A server that takes AUTH TLS and then resets a handshake: the control
// connection's at once ("control"), or, after the login inside TLS worked,
// every data connection's ("data"), as a server that insists on a TLS
// session the data connection does not resume. It offers PASV only: a
// failed EPSV data connection makes the client try PASV on the same line.
const char* const kTlsResetScript = R"PY(
import socket, ssl, struct, sys, threading
cert, key, mode = sys.argv[1:4]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH); ctx.load_cert_chain(cert, key)
listener = socket.socket(); listener.bind(("127.0.0.1", 0)); listener.listen(8)
print(listener.getsockname()[1], flush=True)
def reset(s):
    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0)); s.close()
def session(conn):
    state = {"f": conn.makefile("rwb", buffering=0), "pasv": None}
    def say(line): state["f"].write((line + "\r\n").encode())
    say("220 ready")
    while True:
        raw = state["f"].readline()
        if not raw: return
        cmd = raw.decode("utf-8", "replace").split(" ")[0].strip().upper()
        if cmd == "AUTH":
            say("234 ok")
            if mode == "control": reset(conn); return
            conn = ctx.wrap_socket(conn, server_side=True); state["f"] = conn.makefile("rwb", buffering=0)
        elif cmd == "USER": say("331 pass")
        elif cmd == "PASS": say("230 in")
        elif cmd in ("PBSZ", "PROT", "TYPE"): say("200 ok")
        elif cmd == "PWD": say('257 "/"')
        elif cmd == "CWD": say("250 ok")
        elif cmd == "EPSV": say("502 no epsv")
        elif cmd == "PASV":
            p = socket.socket(); p.bind(("127.0.0.1", 0)); p.listen(1); state["pasv"] = p; port = p.getsockname()[1]
            say("227 ok (127,0,0,1,%d,%d)" % (port // 256, port % 256))
        elif cmd in ("LIST", "NLST", "RETR", "STOR"):
            say("150 here"); d, _ = state["pasv"].accept(); state["pasv"].close(); reset(d)
        elif cmd == "QUIT": say("221 bye"); return
        else: say("502 unknown")
while True:
    c, _ = listener.accept()
    threading.Thread(target=session, args=(c,), daemon=True).start()
)PY";

class FtpFailureTextTest : public ::testing::TestWithParam<FailureCase> {
protected:
    QTemporaryDir root;
    QTemporaryDir local;
};

// Sets up one kind of failure, runs one command against it, and then compares three accounts of
// it: the returned message, the text given to the state handler and the program log. All three
// must carry the same Japanese cause.
TEST_P(FtpFailureTextTest, MessageAndLogGiveTheCauseInJapanese)
{
    const FailureCase c = GetParam();
    // Set before the switch, so that in most cases the certificate is accepted and cannot be what
    // fails. The case about an untrusted certificate takes it away again.
    qputenv("DIVEZ_CA_FILE", test::TestCertificatePath().toLocal8Bit());
    // The holders live outside the switch so that the server is still running when the command is
    // sent. No case fills both, hence the null checks further down. The transfer is declared after
    // them and so is destroyed before its server.
    std::unique_ptr<test::LocalServer> other;
    std::unique_ptr<test::LocalFtpServer> server;
    FtpSettings settings;
    switch (c.failure) {
    case Failure::ClosedPort:
        settings.url = ClosedPortUrl(other);
        break;
    case Failure::LoginRefused:
        server = std::make_unique<test::LocalFtpServer>(root.path(), QStringLiteral("shop"), QStringLiteral("secret"), true);
        // The server does offer TLS here, so the client gets as far as sending the password, and
        // the refusal comes from the login itself.
        settings = {server->url(), QStringLiteral("shop"), QStringLiteral("wrong"), {}};
        break;
    case Failure::NoTls:
        server = std::make_unique<test::LocalFtpServer>(root.path(), QStringLiteral("shop"), QStringLiteral("secret"), false);
        settings = {server->url(), QStringLiteral("shop"), QStringLiteral("secret"), {}};
        break;
    case Failure::MissingFile:
        server = std::make_unique<test::LocalFtpServer>(root.path());
        settings = {server->url(), {}, {}, {}};
        break;
    case Failure::NoDirectory:
        server = std::make_unique<test::LocalFtpServer>(root.path());
        settings = {server->url(), {}, {}, QStringLiteral("no/such")};
        break;
    case Failure::UntrustedCertificate:
        // Everything but the trust is in order, the login included, so the certificate is the one
        // thing left to fail.
        qunsetenv("DIVEZ_CA_FILE");
        server = std::make_unique<test::LocalFtpServer>(root.path(), QStringLiteral("shop"), QStringLiteral("secret"), true);
        settings = {server->url(), QStringLiteral("shop"), QStringLiteral("secret"), {}};
        break;
    case Failure::ControlTlsReset:
    case Failure::DataTlsReset:
        // The script presents the same test certificate that the client has been told to accept,
        // so the reset is the only trouble and a message blaming the certificate would be wrong.
        // It closes its sockets with a linger time of zero, which makes TCP send a reset instead
        // of an orderly end.
        other = std::make_unique<test::LocalServer>(
            QString::fromUtf8(kTlsResetScript),
            QStringList{test::TestCertificatePath(), test::TestCertificateKeyPath(),
                        c.failure == Failure::DataTlsReset ? QStringLiteral("data") : QStringLiteral("control")});
        settings = {QStringLiteral("ftp://127.0.0.1:%1").arg(other->port()), QStringLiteral("shop"),
                    QStringLiteral("secret"), {}};
        break;
    case Failure::SilentServer:
        // The script accepts the connection but sends no greeting. It keeps the accepted socket in
        // a variable, because Python would otherwise close it and the client would see a lost
        // connection, not a silence.
        other = std::make_unique<test::LocalServer>(
            QStringLiteral("import socket, time\ns = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(4)\n"
                           "print(s.getsockname()[1], flush=True)\nc = s.accept()\ntime.sleep(60)\n"),
            QStringList{});
        settings.url = QStringLiteral("ftp://127.0.0.1:%1").arg(other->port());
        break;
    }
    if (server) {
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
    }
    if (other) {
        ASSERT_TRUE(other->ok()) << other->error().toStdString();
    }

    FtpTransfer transfer(settings);
    // Keeps the case of the silent server short, as that one ends only when the time runs out.
    transfer.SetTimeoutSeconds(1);
    QString logged;
    transfer.SetStateHandler([&](int state, const QString& response) {
        if (state == kFtpError)
            logged += response;
    });
    bool ok = false;
    QString message;
    // Only a missing file needs a download to show itself. The other failures come up while
    // connecting, logging in or entering the directory, or on the data connection that a listing
    // opens as well.
    if (c.failure == Failure::MissingFile) {
        const Result<> fetched = transfer.Download(QStringLiteral("missing.txt"), local.filePath(QStringLiteral("m.txt")));
        ok = fetched.ok;
        message = fetched.error;
    } else {
        const Result<QString> listing = transfer.Listing();
        ok = listing.ok;
        message = listing.error;
    }
    qunsetenv("DIVEZ_CA_FILE");
    EXPECT_FALSE(ok);
    const QString cause = QString::fromUtf8(c.cause);
    EXPECT_TRUE(message.contains(cause)) << message.toStdString();
    EXPECT_TRUE(logged.contains(cause)) << logged.toStdString();
    EXPECT_FALSE(HasForeignWords(message)) << message.toStdString();
    EXPECT_FALSE(HasForeignWords(logged)) << logged.toStdString();
    // Checked apart from the foreign words, since an address of digits and dots has no letters for
    // that check to find.
    EXPECT_FALSE(logged.contains(QStringLiteral("127.0.0.1")));
    if (c.notCause) {
        EXPECT_FALSE(message.contains(QString::fromUtf8(c.notCause))) << message.toStdString();
    }
    // The program log keeps the failure with the transfer library's own
    // words, as it does a mail server's.
    const QString programLog = QString::fromUtf8(test::FileBytes(ProgramLogPath()));
    EXPECT_TRUE(programLog.contains(QStringLiteral("[FTP通信]")) && programLog.contains(cause))
        << programLog.toStdString();
}

// No name function is given, so the tests are numbered from 0 in the order of the rows, and a row
// put in the middle renumbers those after it. The last cause breaks off within its sentence; its
// first half matters, because it tells the user that the login did work.
INSTANTIATE_TEST_SUITE_P(
    Failures, FtpFailureTextTest,
    ::testing::Values(FailureCase{Failure::ClosedPort, "接続できませんでした"},
                      FailureCase{Failure::LoginRefused, "ログインできませんでした"},
                      FailureCase{Failure::NoTls, "暗号化通信（TLS）を受け付けなかった"},
                      FailureCase{Failure::MissingFile, "ファイルが見つかりませんでした"},
                      FailureCase{Failure::NoDirectory, "ディレクトリに入れませんでした"},
                      FailureCase{Failure::SilentServer, "時間切れ"},
                      FailureCase{Failure::UntrustedCertificate, "サーバーの証明書を確認できません"},
                      FailureCase{Failure::ControlTlsReset, "暗号化通信（TLS）を始められませんでした", "証明書"},
                      FailureCase{Failure::DataTlsReset,
                                  "ログインできましたが、ファイルや一覧を受け渡す接続の暗号化通信（TLS）を", "証明書"}));

// A server that takes the connection and never says a word: the window
// layer's watch sees the wait grow a few times a second and may stop it; the
// transfer then ends at once, told as stopped, and the watch hears that the
// command ended.
TEST(FtpWaitWatchTest, AWaitForASilentServerIsWatchedAndCanBeStopped)
{
    test::LocalServer silent(
        QStringLiteral("import socket, time\ns = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(4)\n"
                       "print(s.getsockname()[1], flush=True)\nc = s.accept()\ntime.sleep(60)\n"),
        QStringList{});
    ASSERT_TRUE(silent.ok()) << silent.error().toStdString();
    FtpTransfer transfer({QStringLiteral("ftp://127.0.0.1:%1").arg(silent.port()), {}, {}, {}});
    // Set far above the 600 ms at which the watch gives up. If the watch's answer were ignored,
    // the wait would last about 30000 ms and miss the upper bound of 20000 checked below.
    transfer.SetTimeoutSeconds(30);
    qint64 longest = 0;
    int turns = 0;
    int ended = 0;
    // The watch gets the length of the wait so far and answers whether to go on; a negative value
    // says that the command has ended. With calls at 250, 500 and 750 ms the answers would be
    // true, true and false, which leaves longest at 750 and turns at 3.
    SetFtpWaitWatch([&](qint64 stillMs) {
        if (stillMs < 0) {
            ++ended;
            return true;
        }
        ++turns;
        longest = std::max(longest, stillMs);
        return stillMs < 600;
    });
    const Result<QString> listing = transfer.Listing();
    // The watch refers to variables of this test, so it is removed right after the command, before
    // a failing ASSERT could leave the function and let it outlive them.
    SetFtpWaitWatch({});
    ASSERT_FALSE(listing.ok);
    EXPECT_EQ(listing.error, FtpStoppedText());
    EXPECT_GE(longest, 600);
    EXPECT_LT(longest, 20000) << "the wait ran into the transfer's own limit";
    EXPECT_GT(turns, 1);
    // The end must be told exactly once, even though the watch itself stopped the command; a
    // window that opened something for the wait depends on it to close again.
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace divez
