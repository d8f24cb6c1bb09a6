/*
 * Brings up a private desktop for the tests: an X server, a session bus, a window manager and ibus
 * with Mozc, then points this process's environment at them. The steps run in a fixed order
 * because each needs what the one before gave (the display number, the bus address, ibus's address
 * file), and the first that fails leaves its reason in `failure_` and ends the start. It all
 * happens during static initialisation, before main() runs; a global test environment then takes
 * back the program's own user and checks the result. A forked watcher, tied to the program by a
 * pipe, ends the desktop's processes and removes its folder.
 */
#include "input_method/real_desktop.h"

// Qt's headers before Xlib's, whose macros (None, KeyPress …) they name.
#include "input_method/real_keys.h"

#include <QString>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace divez::test {
namespace {

// Every process of the desktop carries this variable: the watcher ends
// exactly those, the ones ibus and the bus start on their own included.
constexpr const char* kDesktopMarker = "DIVEZ_REAL_INPUT_DESKTOP";

// The user the desktop's programs run as; `other` tells Spawn to change to it and Start to lend it
// to this program.
struct DesktopUser {
    uid_t uid;
    gid_t gid;
    bool other;  // another user than the program's own
};

DesktopUser ChooseDesktopUser()
{
    // Only root can change to another user, so any other user runs the desktop under its own ids.
    if (geteuid() != 0)
        return {geteuid(), getegid(), false};
    if (const passwd* p = getpwnam("nobody"))
        return {p->pw_uid, p->pw_gid, true};
    // Used when the user database has no entry called nobody.
    return {65534, 65534, true};
}

// The first executable match wins, and empty when there is none. The two standard folders are
// appended so that a narrow PATH still finds them: with PATH=/opt/bin the search goes /opt/bin,
// /usr/bin, /bin.
std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(std::string(path ? path : "/usr/local/bin:/usr/bin:/bin") + ":/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string full = dir + "/" + name;
        if (!dir.empty() && access(full.c_str(), X_OK) == 0)
            return full;
    }
    return {};
}

// Asks `done` about every 20 ms, and once more after the deadline so that a success during the
// last sleep still counts. `done` runs at least once, whatever `ms` is, and may have side effects
// such as reaping a child.
bool WaitUntil(const std::function<bool()>& done, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// One line from `fd`, as far as it came within `ms`.
std::string ReadLineFrom(int fd, int ms)
{
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // The deadline is for the whole line, not for each byte, so a slow writer can't stretch
        // it.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0)
            return line;
        char c = 0;
        // Read byte by byte so that nothing after the newline is taken from the pipe; end of file
        // returns what came so far, empty if nothing did.
        if (read(fd, &c, 1) != 1 || c == '\n')
            return line;
        line += c;
    }
}

// Reads to the end of the stream rather than by file size, which /proc reports as 0. A file that
// can't be opened gives an empty string.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Finds processes by the environment they were started with, so parentage doesn't matter: a daemon
// that detached itself is still found.
std::vector<pid_t> MarkedProcesses(const std::string& value)
{
    std::vector<pid_t> found;
    const std::string wanted = std::string(kDesktopMarker) + "=" + value;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* entry = readdir(proc)) {
        // Names in /proc that aren't process numbers come out as 0 and are skipped; so is the
        // caller, which keeps the watcher from ending itself.
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid <= 0 || pid == getpid())
            continue;
        const std::string environ = ReadWhole("/proc/" + std::string(entry->d_name) + "/environ");
        for (size_t at = 0; at < environ.size();) {
            const size_t end = environ.find('\0', at);
            // Entries are separated by NUL and compared whole, so a value that merely begins with
            // the wanted one does not match.
            if (environ.compare(at, (end == std::string::npos ? environ.size() : end) - at, wanted) == 0) {
                found.push_back(pid);
                break;
            }
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
    }
    closedir(proc);
    return found;
}

void EndMarkedProcesses(const std::string& value)
{
    std::vector<pid_t> ended;
    // The processes are listed afresh for each signal: SIGKILL goes to whatever still runs up to 3
    // seconds after SIGTERM, including anything started in between.
    for (const int sig : {SIGTERM, SIGKILL}) {
        for (const pid_t pid : MarkedProcesses(value)) {
            kill(pid, sig);
            ended.push_back(pid);
        }
        if (WaitUntil([&] { return MarkedProcesses(value).empty(); }, 3000))
            break;
    }
    // Until they are gone from the process table too (an orphan is reaped
    // by init a moment after it exited).
    WaitUntil(
        [&] {
            for (const pid_t pid : ended)
                if (access(("/proc/" + std::to_string(pid)).c_str(), F_OK) == 0)
                    return false;
            return true;
        },
        2000);
}

void RemoveTree(const std::string& path)
{
    // FTW_DEPTH visits the contents before their folder, since remove() takes only empty folders;
    // FTW_PHYS removes a symbolic link itself and leaves its target alone.
    nftw(
        path.c_str(),
        [](const char* file, const struct stat*, int, FTW*) { return remove(file); }, 16, FTW_DEPTH | FTW_PHYS);
}

void OwnTree(const std::string& path, const DesktopUser& user)
{
    // nftw passes no context to its callback, so the user goes through this static; two calls at
    // the same time would share it.
    static DesktopUser owner;
    owner = user;
    nftw(
        path.c_str(),
        [](const char* file, const struct stat*, int, FTW*) {
            // A file left as it is only fails the start later, with its reason.
            [[maybe_unused]] const int changed = lchown(file, owner.uid, owner.gid);
            // Zero keeps the walk going past a file whose owner could not be changed.
            return 0;
        },
        16, FTW_PHYS);
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    return bool(out);
}

// Starts `argv` as `user` with exactly `env`, its output in `logPath`
// (stdout to `stdoutFd` when given); `passFd` stays open in it.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const DesktopUser& user,
            const std::string& logPath, int passFd = -1, int stdoutFd = -1)
{
    // These arrays only borrow the strings' storage; `argv` and `env` outlive them, and execve
    // needs both ended by a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> vars;
    for (const std::string& v : env)
        vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    // Opened before the change of user, because the log folder belongs to the program's own user.
    // Appending lets several runs share one log, as the `ibus engine` calls do.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        // Groups go first and the user last: once root is given up, the process may no longer
        // change its groups.
        if (user.other && (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
                           setresuid(user.uid, user.uid, user.uid) != 0))
            _exit(126);
        // Set after the change of user, which clears it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        if (log >= 0) {
            // The copies made by dup2 don't inherit close-on-exec, so stdout and stderr survive
            // execve while the descriptors they came from close.
            dup2(stdoutFd >= 0 ? stdoutFd : log, 1);
            dup2(log, 2);
        }
        // Clears close-on-exec in the child only, so this one descriptor reaches the new program
        // under the same number.
        if (passFd >= 0)
            fcntl(passFd, F_SETFD, 0);
        // execve does not search PATH, so `argv[0]` has to be the full path that FindProgram gave.
        execve(args[0], args.data(), vars.data());
        // _exit leaves without running the exit handlers or flushing the buffers copied from the
        // parent. A failed execve thus shows to the parent only as a child that has exited.
        _exit(127);
    }
    if (log >= 0)
        close(log);
    return pid;
}

// Reaps the child as it asks, so it is true once per process: a second call finds no such child
// and gives false. Callers that waited on it therefore test something else afterwards.
bool Exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Opens a connection of its own for each question, so it can be polled before the display has any
// other client.
bool WindowManagerRuns(const std::string& display)
{
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return false;
    // With True the atom is looked up but not created; it stays 0 until some client has made it,
    // which means no window manager has announced itself yet.
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success) {
            found = items > 0;
            if (data)
                XFree(data);
        }
    }
    XCloseDisplay(dpy);
    return found;
}

// Recognises ibus's address file by its content, not its name, so a file without the daemon's pid
// line is passed over. Empty while the folder or the file doesn't exist, which lets Start poll it.
std::string AddressFileIn(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        const std::string path = folder + "/" + entry->d_name;
        if (entry->d_name[0] != '.' && ReadWhole(path).find("IBUS_DAEMON_PID=") != std::string::npos)
            found = path;
    }
    closedir(dir);
    return found;
}

// Mozc starts in hiragana mode rather than direct input, as after the
// user's Zenkaku_Hankaku.
constexpr const char* kMozcEngineConfig = R"(engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
)";

}  // namespace

// Built on first use, which is the initialiser at the end of the file, and destroyed at exit,
// which takes the desktop down.
RealInputDesktop& RealInputDesktop::Instance()
{
    static RealInputDesktop desktop;
    return desktop;
}

RealInputDesktop::RealInputDesktop() { Start(); }

void RealInputDesktop::Start()
{
    const DesktopUser user = ChooseDesktopUser();
    char pattern[] = "/tmp/divez-real-input-XXXXXX";
    if (!mkdtemp(pattern)) {
        failure_ = std::string("no temporary folder: ") + std::strerror(errno);
        return;
    }
    folder_ = pattern;
    // mkdtemp makes the folder for its owner alone; another desktop user must be able to pass
    // through it to reach `home`.
    chmod(folder_.c_str(), 0755);
    const std::string home = folder_ + "/home";
    const std::string runtime = home + "/run";
    // Parents stand before their children, since mkdir makes one level at a time.
    for (const std::string& dir : {home, home + "/.config", home + "/.config/mozc", home + "/.cache", runtime})
        mkdir(dir.c_str(), 0700);
    WriteFile(home + "/.config/mozc/ibus_config.textproto", kMozcEngineConfig);
    // Comes after everything in `home` is written, so that the new owner gets all of it.
    if (user.other)
        OwnTree(home, user);

    // The watcher: once this program is gone (its end of the pipe closes,
    // however it ended), it ends every marked process and removes the folder.
    int pipeFds[2];
    // Close-on-exec keeps the write end out of the spawned programs; one that inherited it would
    // hold the pipe open after this program is gone, and the watcher would wait on.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        failure_ = "no pipe for the desktop's watcher";
        RemoveTree(folder_);
        return;
    }
    watcherPid_ = fork();
    if (watcherPid_ == 0) {
        // The watcher must drop its own copy of the write end, or its read would not come to an
        // end of file.
        close(pipeFds[1]);
        // Ctrl+C in a terminal reaches the whole process group, and the watcher has to outlive the
        // program to clean up.
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        for (;;) {
            char c;
            const ssize_t n = read(pipeFds[0], &c, 1);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
        // `folder_` is both the marker's value and the path. The processes go first, so that they
        // don't write into the folder while it is removed.
        EndMarkedProcesses(folder_);
        RemoveTree(folder_);
        _exit(0);
    }
    close(pipeFds[0]);
    watcherPipe_ = pipeFds[1];

    // The complete environment of the desktop's programs: nothing is inherited, and the home and
    // XDG folders keep the user's own settings out. The display and the addresses are appended as
    // they become known.
    std::vector<std::string> env = {
        std::string(kDesktopMarker) + "=" + folder_,
        "PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
        "HOME=" + home,
        "XDG_CONFIG_HOME=" + home + "/.config",
        "XDG_CACHE_HOME=" + home + "/.cache",
        "XDG_DATA_HOME=" + home + "/.local/share",
        "XDG_RUNTIME_DIR=" + runtime,
        "LANG=C.UTF-8",
        "GSETTINGS_BACKEND=memory",
        "NO_AT_BRIDGE=1",
    };
    const auto log = [this](const std::string& line) { startLog_ += line + "\n"; };
    // Keeps only the first missing program as the reason; the check after the last lookup then
    // ends the start.
    const auto need = [this](const char* program, const char* package) {
        const std::string path = FindProgram(program);
        if (path.empty() && failure_.empty())
            failure_ = std::string(program) + " is not installed (Debian package " + package + ", see scripts/setup)";
        return path;
    };
    const std::string xvfb = need("Xvfb", "xvfb");
    const std::string openbox = need("openbox", "openbox");
    const std::string dbus = need("dbus-daemon", "dbus-daemon");
    const std::string ibusDaemon = need("ibus-daemon", "ibus");
    const std::string ibus = need("ibus", "ibus");
    if (access("/usr/lib/ibus-mozc/ibus-engine-mozc", X_OK) != 0 && failure_.empty())
        failure_ = "the Mozc engine is not installed (Debian packages ibus-mozc, mozc-server, see scripts/setup)";
    if (!failure_.empty())
        return;

    // The X server picks a free display itself and says which.
    int displayFds[2];
    if (pipe2(displayFds, O_CLOEXEC) != 0) {
        failure_ = "no pipe for the X server";
        return;
    }
    // Runs as the program's own user, unlike the rest. `-ac` turns off access control so that the
    // other user's programs may connect, and `-noreset` keeps the server from resetting when its
    // last client leaves, as WindowManagerRuns does after each look.
    const pid_t xPid = Spawn({xvfb, "-displayfd", std::to_string(displayFds[1]), "-screen", "0", "1366x768x24",
                              "-nolisten", "tcp", "-ac", "-noreset"},
                             env, {getuid(), getgid(), false}, folder_ + "/xvfb.log", displayFds[1]);
    // With this copy closed, a server that dies ends the read at once instead of after 20 seconds.
    close(displayFds[1]);
    const std::string number = ReadLineFrom(displayFds[0], 20000);
    close(displayFds[0]);
    if (number.empty() || Exited(xPid)) {
        failure_ = "the X server (Xvfb) did not start: " + ReadWhole(folder_ + "/xvfb.log");
        return;
    }
    const std::string display = ":" + number;
    env.push_back("DISPLAY=" + display);
    log("Xvfb " + display + " pid " + std::to_string(xPid));

    int busFds[2];
    if (pipe2(busFds, O_CLOEXEC) != 0) {
        failure_ = "no pipe for the session bus";
        return;
    }
    const pid_t busPid =
        Spawn({dbus, "--session", "--nofork", "--nopidfile", "--print-address=" + std::to_string(busFds[1])}, env,
              user, folder_ + "/dbus.log", busFds[1]);
    close(busFds[1]);
    const std::string bus = ReadLineFrom(busFds[0], 10000);
    close(busFds[0]);
    if (bus.empty() || Exited(busPid)) {
        failure_ = "the session bus (dbus-daemon) did not start: " + ReadWhole(folder_ + "/dbus.log");
        return;
    }
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
    log("dbus-daemon " + bus + " pid " + std::to_string(busPid));

    const pid_t wmPid = Spawn({openbox, "--sm-disable"}, env, user, folder_ + "/openbox.log");
    // The wait also ends when openbox exits, so whether it runs is asked again to tell the two
    // apart.
    if (!WaitUntil([&] { return WindowManagerRuns(display) || Exited(wmPid); }, 10000) || !WindowManagerRuns(display)) {
        failure_ = "the window manager (openbox) did not start: " + ReadWhole(folder_ + "/openbox.log");
        return;
    }
    log("openbox pid " + std::to_string(wmPid));

    const std::string busFolder = home + "/.config/ibus/bus";
    const pid_t ibusPid = Spawn({ibusDaemon, "--panel=disable", "--emoji-extension=disable", "--config=disable",
                                 "--address=unix:path=" + runtime + "/ibus"},
                                env, user, folder_ + "/ibus.log");
    std::string addressFile;
    // The condition stores the path as it polls; an early exit of the daemon ends the wait with
    // the path still empty.
    if (!WaitUntil([&] { return !(addressFile = AddressFileIn(busFolder)).empty() || Exited(ibusPid); }, 15000) ||
        addressFile.empty()) {
        failure_ = "ibus-daemon did not start: " + ReadWhole(folder_ + "/ibus.log");
        return;
    }
    log("ibus-daemon pid " + std::to_string(ibusPid) + ", address file " + addressFile);
    env.push_back("IBUS_ADDRESS=unix:path=" + runtime + "/ibus");

    // Mozc as the engine of every input context, checked by asking ibus.
    const pid_t choose = Spawn({ibus, "engine", "mozc-jp"}, env, user, folder_ + "/ibus-engine.log");
    WaitUntil([&] { return Exited(choose); }, 10000);
    // Asked repeatedly, since the choice may not have taken effect when the command returns. Each
    // round starts a fresh `ibus engine` with its stdout on a pipe and its errors in the log.
    const bool chosen = WaitUntil(
        [&] {
            int out[2];
            if (pipe2(out, O_CLOEXEC) != 0)
                return false;
            const pid_t ask = Spawn({ibus, "engine"}, env, user, folder_ + "/ibus-engine.log", -1, out[1]);
            close(out[1]);
            const std::string engine = ReadLineFrom(out[0], 5000);
            close(out[0]);
            WaitUntil([&] { return Exited(ask); }, 5000);
            return engine == "mozc-jp";
        },
        15000);
    if (!chosen) {
        failure_ = "ibus did not take the Mozc engine (mozc-jp): " + ReadWhole(folder_ + "/ibus-engine.log") +
                   ReadWhole(folder_ + "/ibus.log");
        return;
    }
    log("engine mozc-jp");

    // From here on it is this program's own environment that changes, which Qt reads when the
    // application object is made.
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_IM_MODULE", "ibus", 1);
    setenv("IBUS_ADDRESS_FILE", addressFile.c_str(), 1);
    unsetenv("IBUS_ADDRESS");
    unsetenv("WAYLAND_DISPLAY");
    // Nothing of the program starts a bus of its own through the display.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    // ibus takes only its own user: the application object connects to it
    // as that user, keeping the right to come back.
    if (user.other) {
        // Real and effective user change while the saved one stays 0, which is what allows
        // RegainOwnIdentity to return to root.
        if (setresuid(user.uid, user.uid, 0) != 0) {
            failure_ = std::string("could not take the input method's user: ") + std::strerror(errno);
            return;
        }
        identityLent_ = true;
    }
}

// Does nothing when no identity was lent, so it may be called twice, as the test environment and
// the destructor do. It belongs after the application object has connected to ibus.
void RealInputDesktop::RegainOwnIdentity()
{
    if (identityLent_ && setresuid(0, 0, 0) == 0)
        identityLent_ = false;
}

RealInputDesktop::~RealInputDesktop()
{
    RegainOwnIdentity();
    if (watcherPipe_ >= 0) {
        // Closing the pipe is the signal to the watcher; the wait after it lasts until the
        // processes are ended and the folder is gone.
        close(watcherPipe_);
        int status = 0;
        waitpid(watcherPid_, &status, 0);
        // The desktop's own processes, ended by the watcher.
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
    } else if (!folder_.empty()) {
        // Without a pipe there is no watcher, so the folder is removed here.
        RemoveTree(folder_);
    }
}

namespace {

// Before any case: the program is itself again, and a desktop that did not
// start fails the run with its reason (it is never skipped).
class RealInputDesktopCheck : public ::testing::Environment {
public:
    void SetUp() override
    {
        RealInputDesktop& desktop = RealInputDesktop::Instance();
        // Runs before the checks, so the user is taken back even when the desktop did not start.
        desktop.RegainOwnIdentity();
        ASSERT_TRUE(desktop.Ready()) << "the desktop with a real input method did not start: " << desktop.Failure()
                                     << "\nstarted:\n"
                                     << desktop.StartLog();
        // No case types before Mozc composes: a first key it meets before
        // its converter runs would reach the box as itself.
        const QString notComposing = real::AwaitInputMethodReady(30000);
        ASSERT_TRUE(notComposing.isEmpty()) << "Mozc did not compose a key typed through the X server: "
                                            << notComposing.toStdString() << "\nstarted:\n"
                                            << desktop.StartLog();
    }
};

// Made before main() makes the application object, which must find the
// display and ibus already there.
[[maybe_unused]] const bool kRealInputDesktopStarted = [] {
    // The constant exists for its initialiser, which starts the desktop and registers the check;
    // googletest takes ownership of the environment object.
    RealInputDesktop& desktop = RealInputDesktop::Instance();
    // Without a display the application object cannot be made at all: it is
    // made offscreen, and the check above fails the run with the reason.
    if (!desktop.Ready())
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::AddGlobalTestEnvironment(new RealInputDesktopCheck);
    return true;
}();

}  // namespace

}  // namespace divez::test
