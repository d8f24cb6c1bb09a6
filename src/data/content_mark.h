#pragma once

#include <QSqlDatabase>

#include <optional>

namespace divez {

// What one connection has seen of the file's content. It moves with every
// row written on this connection and with every commit another connection
// or program has made since, so two equal marks taken on one connection mean
// nothing was written in between: what was read from the file then still
// holds. Lists read once per screen are kept against it.
struct ContentMark {
    qint64 ownChanges = 0;
    qint64 othersVersion = 0;
    bool operator==(const ContentMark&) const = default;
};

// The connection's mark now; nothing when the file cannot be asked (closed,
// or held beyond the busy wait): the caller then reads afresh.
std::optional<ContentMark> ReadContentMark(const QSqlDatabase& db);

}  // namespace divez
