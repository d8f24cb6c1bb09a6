#include "support/local_servers.h"

#include <QFile>

namespace divez::test {

namespace {

// Debian's interpreter, which has the server packages; a python3 earlier on
// PATH (a version manager's) may not.
QString Python()
{
    // Only the fixed path is checked for existence; the bare name is left for QProcess to look up
    // on PATH, so a missing interpreter shows up when the process is started.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Plain FTP: Debian's pyftpdlib, a real server.
const char* const kFtpScript = R"PY(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.CRITICAL)
root, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
if user:
    authorizer.add_user(user, password, root, perm="elradfmwMT")
else:
    authorizer.add_anonymous(root, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
)PY";

// Explicit TLS on control and data ("AUTH TLS", "PROT P"). pyftpdlib's TLS
// data channel does not take libcurl's handshake, so this small server on
// Python's ssl module stands in; it knows the commands the transfers send.
const char* const kFtpsScript = R"PY(
import os, socket, ssl, sys, threading
root, user, password, tls, cert, key = sys.argv[1:7]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH); ctx.load_cert_chain(cert, key)
listener = socket.socket(); listener.bind(("127.0.0.1", 0)); listener.listen(8)
print(listener.getsockname()[1], flush=True)

def finish(d):
    try:
        if isinstance(d, ssl.SSLSocket): d = d.unwrap()
    except Exception:
        pass
    d.close()

def session(conn):
    f = conn.makefile("rwb", buffering=0)
    state = {"conn": conn, "f": f, "cwd": "/", "prot": False, "pasv": None, "logged": False, "u": None}
    def say(line): state["f"].write((line + "\r\n").encode())
    def path(name):
        p = os.path.normpath(os.path.join(state["cwd"], name)).lstrip("/")
        return os.path.join(root, p)
    def data():
        s, _ = state["pasv"].accept(); state["pasv"].close(); state["pasv"] = None
        return ctx.wrap_socket(s, server_side=True) if state["prot"] else s
    say("220 tiny ready")
    while True:
        raw = state["f"].readline()
        if not raw: return
        line = raw.decode("utf-8", "replace").rstrip("\r\n"); cmd, _, arg = line.partition(" "); cmd = cmd.upper()
        if cmd == "AUTH":
            if tls != "1": say("502 no tls"); continue
            say("234 ok"); c = ctx.wrap_socket(state["conn"], server_side=True); state["conn"] = c; state["f"] = c.makefile("rwb", buffering=0)
        elif cmd == "USER":
            if tls == "1" and not isinstance(state["conn"], ssl.SSLSocket): say("530 tls first"); continue
            state["u"] = arg; say("331 pass")
        elif cmd == "PASS":
            if state["u"] == user and arg == password: state["logged"] = True; say("230 in")
            else: say("530 bad login")
        elif not state["logged"]: say("530 login first")
        elif cmd == "PBSZ": say("200 ok")
        elif cmd == "PROT": state["prot"] = arg.upper() == "P"; say("200 ok")
        elif cmd == "PWD": say('257 "%s"' % state["cwd"])
        elif cmd == "CWD":
            n = os.path.normpath(os.path.join(state["cwd"], arg))
            if os.path.isdir(os.path.join(root, n.lstrip("/"))): state["cwd"] = n; say("250 ok")
            else: say("550 no dir")
        elif cmd == "TYPE": say("200 ok")
        elif cmd in ("EPSV", "PASV"):
            p = socket.socket(); p.bind(("127.0.0.1", 0)); p.listen(1); state["pasv"] = p; port = p.getsockname()[1]
            if cmd == "EPSV": say("229 ok (|||%d|)" % port)
            else: say("227 ok (127,0,0,1,%d,%d)" % (port // 256, port % 256))
        elif cmd in ("LIST", "NLST"):
            say("150 here"); d = data(); d.sendall("".join(n + "\r\n" for n in sorted(os.listdir(path(".")))).encode()); finish(d); say("226 done")
        elif cmd == "STOR":
            say("150 send"); d = data(); buf = b""
            while True:
                b = d.recv(65536)
                if not b: break
                buf += b
            open(path(arg), "wb").write(buf); d.close(); say("226 stored")
        elif cmd == "RETR":
            if not os.path.isfile(path(arg)): say("550 no file"); continue
            say("150 send"); d = data(); d.sendall(open(path(arg), "rb").read()); finish(d); say("226 done")
        elif cmd == "SIZE":
            if os.path.isfile(path(arg)): say("213 %d" % os.path.getsize(path(arg)))
            else: say("550 no file")
        elif cmd == "QUIT": say("221 bye"); return
        else: say("502 unknown")

while True:
    c, _ = listener.accept()
    threading.Thread(target=session, args=(c,), daemon=True).start()
)PY";

}  // namespace

// The folder macro is joined to the rest at compile time, so the build has to define it as a
// string literal.
QString TestCertificatePath() { return QStringLiteral(DIVEZ_TEST_SUPPORT_DIR "/certs/localhost.crt"); }
// Must stay the private key of the certificate above: the TLS script loads the two as a pair
// before it prints its port, so a mismatch ends it and the server never counts as up.
QString TestCertificateKeyPath() { return QStringLiteral(DIVEZ_TEST_SUPPORT_DIR "/certs/localhost.key"); }

LocalServer::LocalServer(const QString& script, const QStringList& arguments)
    : process_(std::make_unique<QProcess>())
{
    // Standard output has to carry the port line alone; a warning or traceback mixed into it would
    // be read as the port. Kept apart, standard error can also serve as the error text.
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    // With "-c", Python puts "-c" itself in sys.argv[0], so the arguments begin at sys.argv[1],
    // where the scripts start to unpack them.
    process_->start(Python(), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process_->waitForStarted(5000)) {
        error_ = QStringLiteral("python3 did not start");
        return;
    }
    // Output may arrive in pieces, so this waits for a whole line, not just for some bytes. The
    // ten seconds apply to each wait, and a script that exits early ends the wait at once.
    // Returning here leaves port_ at 0, which is what makes ok() false.
    while (!process_->canReadLine()) {
        if (!process_->waitForReadyRead(10000)) {
            error_ = QString::fromLocal8Bit(process_->readAllStandardError());
            return;
        }
    }
    // toInt gives 0 for text that is not a number, so a stray first line counts as a failed start,
    // while "40123" and its newline give 40123.
    port_ = process_->readLine().trimmed().toInt();
    if (port_ <= 0)
        error_ = QString::fromLocal8Bit(process_->readAllStandardError());
}

LocalServer::~LocalServer()
{
    // The scripts serve in endless loops and have no stop command, hence the kill. Waiting
    // afterwards lets the process end before its QProcess is destroyed.
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

// Both scripts get the same six arguments in this order; the plain one reads just the first three.
// An empty user makes the plain one add an anonymous account.
LocalFtpServer::LocalFtpServer(const QString& root, const QString& user, const QString& password, bool tls)
    : LocalServer(QString::fromUtf8(tls ? kFtpsScript : kFtpScript),
                  {root, user, password, tls ? QStringLiteral("1") : QStringLiteral("0"), TestCertificatePath(),
                   TestCertificateKeyPath()})
{
}

// The scheme stays ftp with TLS too, since explicit TLS begins as a plain connection that the
// client upgrades with AUTH TLS. Login data is not part of the address.
QString LocalFtpServer::url() const { return QStringLiteral("ftp://127.0.0.1:%1").arg(port()); }

}  // namespace divez::test
