#pragma once

// A workplace on a PostgreSQL server is named where a file path goes (the
// command line, the stored last workplace, the file choices) by libpq's URI:
//
//   postgresql://user@host:port/dbname?sslmode=require&sslrootcert=/path/ca.pem
//   postgresql://user@/dbname?host=/run/postgresql          (a Unix socket)
//
// The password never travels in that text: it is left out of every URI this
// program writes (settings, title, log, messages) and comes from libpq's
// password file or from the sealed store at connect time.

#include "data/result.h"

#include <QString>

#include <functional>
#include <optional>

namespace divez {

struct ServerAddress {
    QString host;      // a name, an address, or a socket folder (starts with '/')
    int port = 5432;
    QString database;
    QString user;
    QString sslMode;   // "", disable, allow, prefer, require, verify-ca, verify-full
    QString caFile;    // sslrootcert, for verify-ca / verify-full
    // Only in memory for one connect; never part of ServerUri().
    QString password;

    bool operator==(const ServerAddress& o) const
    {
        return host == o.host && port == o.port && database == o.database && user == o.user &&
               sslMode == o.sslMode && caFile == o.caFile;
    }
};

// True for a text in the URI form (postgresql:// or postgres://), whatever
// its validity: such a text is never taken as a file path.
bool IsServerAddress(const QString& text);

// The parts of a URI; a Japanese reason when it cannot be read (no database,
// a port that is not a number, an unknown sslmode). A password in the URI is
// kept in `password` (so it can be moved to the sealed store) and dropped
// from every URI written back.
Result<ServerAddress> ParseServerAddress(const QString& uri);

// The URI of an address, without its password; parameters in a fixed order,
// so one workplace always has one text (settings keys, single instance).
QString ServerUri(const ServerAddress& address);

// How a workplace is named on screen: a file's name with its folder, or
// "データベース名 (サーバー host:port)" for a server.
QString WorkplaceDisplayName(const QString& pathOrUri);
// Only the short name: the file's name, or the database's name on its server
// ("dbname@host").
QString WorkplaceShortName(const QString& pathOrUri);

// Where the password of a server connection comes from when the address
// carries none: the workplace layer installs the sealed store here. Empty:
// libpq's own password file (PGPASSFILE, ~/.pgpass) or no password.
using ServerPasswordSource = std::function<QString(const ServerAddress&)>;
void SetServerPasswordSource(ServerPasswordSource source);
QString ServerPasswordFor(const ServerAddress& address);

}  // namespace divez
