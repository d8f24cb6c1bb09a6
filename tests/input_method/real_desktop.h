#pragma once
// A desktop of the test program's own, made before the application object
// is: an X server on a free display (1366×768, 24 bit), a window manager, a
// session bus and ibus with the Mozc engine in hiragana mode, so that keys
// faked through the X server go X → Qt → ibus → Mozc as a user's keys do.
//
// Mozc refuses to run as root, and ibus lets only its own user in. Run as
// root, the input method runs as an unprivileged user (nobody) with a home
// of its own, and the program takes that user's identity while the
// application object connects to ibus; the cases then run as root again.
// Everything started is ended when the program ends, even when it crashes:
// a watcher process removes what is left once the program is gone.

#include <string>

namespace divez::test {

class RealInputDesktop {
public:
    static RealInputDesktop& Instance();

    // Empty when every piece started; otherwise what did not and why.
    const std::string& Failure() const { return failure_; }
    bool Ready() const { return failure_.empty(); }
    // What was started, for a failure's report.
    const std::string& StartLog() const { return startLog_; }

    // Gives the program back its own identity once the application object
    // holds its input-method connection (a no-op when it never changed).
    void RegainOwnIdentity();

    RealInputDesktop(const RealInputDesktop&) = delete;
    RealInputDesktop& operator=(const RealInputDesktop&) = delete;

private:
    RealInputDesktop();
    ~RealInputDesktop();
    void Start();

    std::string failure_;
    std::string startLog_;
    std::string folder_;
    int watcherPipe_ = -1;
    int watcherPid_ = -1;
    bool identityLent_ = false;
};

}  // namespace divez::test
