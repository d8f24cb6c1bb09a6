#pragma once

// Another program's hold on a workplace file: an exclusive transaction on a
// connection of its own, ended by End() or when the object goes. Tests of
// what a screen does while the file is busy take it.

#include <QString>

#include <sqlite3.h>

namespace divez::test {

class OtherProgramsLock {
public:
    explicit OtherProgramsLock(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        // A reader of the program under test may be between two statements.
        sqlite3_busy_timeout(handle_, 2000);
        held_ = sqlite3_exec(handle_, "BEGIN EXCLUSIVE; SELECT 1;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherProgramsLock()
    {
        End();
        sqlite3_close(handle_);
    }
    OtherProgramsLock(const OtherProgramsLock&) = delete;
    OtherProgramsLock& operator=(const OtherProgramsLock&) = delete;
    bool Held() const { return held_; }
    void End()
    {
        if (held_)
            sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* handle_ = nullptr;
    bool held_ = false;
};

}  // namespace divez::test
