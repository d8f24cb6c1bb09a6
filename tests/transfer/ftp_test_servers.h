#pragma once

// An FTP server (Debian's pyftpdlib) whose anonymous user has only the rights
// a case names, for the servers that take a login and a folder but refuse
// some commands: "e" changes folder and nothing else, "ew" may also store
// but never list ("550 Not enough privileges."). Without EPSV the server
// refuses that command first, as older servers do, and the client falls back
// to PASV.

#include "support/local_servers.h"

#include <QString>
#include <QStringList>

namespace divez::test {

inline const char* const kRightsFtpScript = R"PY(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.CRITICAL)
root, perm, epsv = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_anonymous(root, perm=perm)
FTPHandler.authorizer = authorizer
if epsv != "1":
    FTPHandler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "EPSV"}
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
)PY";

class RightsFtpServer : public LocalServer {
public:
    RightsFtpServer(const QString& root, const QString& rights, bool epsv = true)
        : LocalServer(QString::fromUtf8(kRightsFtpScript),
                      QStringList{root, rights, epsv ? QStringLiteral("1") : QStringLiteral("0")})
    {
    }
    QString url() const { return QStringLiteral("ftp://127.0.0.1:%1").arg(port()); }
};

}  // namespace divez::test
