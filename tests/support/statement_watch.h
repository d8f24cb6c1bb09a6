#pragma once

#include "data/database.h"

#include <QSqlDatabase>
#include <QString>

#include <sqlite3.h>

#include <functional>
#include <utility>

namespace divez::test {

// Hands `seen` the text of every statement a file connection starts while
// the watch lives (nothing on a server connection, which has no handle).
class StatementWatch {
public:
    StatementWatch(const QSqlDatabase& db, std::function<void(const QString& sql)> seen)
        : handle_(NativeHandle(db)), seen_(std::move(seen))
    {
        if (handle_)
            sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementWatch::Seen, this);
    }
    ~StatementWatch()
    {
        if (handle_)
            sqlite3_trace_v2(handle_, 0, nullptr, nullptr);
    }
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // Whether statements are seen at all (a file connection).
    bool watching() const { return handle_ != nullptr; }

private:
    static int Seen(unsigned, void* self, void*, void* sql)
    {
        auto* watch = static_cast<StatementWatch*>(self);
        watch->seen_(QString::fromUtf8(static_cast<const char*>(sql)));
        return 0;
    }
    sqlite3* handle_;
    std::function<void(const QString&)> seen_;
};

}  // namespace divez::test
