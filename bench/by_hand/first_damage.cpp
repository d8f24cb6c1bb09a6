// Tells when the X server drew what programs showed: watches the root
// window with the X Damage extension (as screen-sharing servers do) and
// writes, for every drawn rectangle of at least the given area, the clock's
// time of day in ms and the rectangle: "<ms> <x> <y> <w> <h>". It writes
// "ready" once it watches. A program's first paint is then the first big
// rectangle after its start, seen by the server as the user would see it,
// whatever the program says of itself.
//
//   first_damage [min-area]      (DISPLAY names the server)
//
// Debian ships the library without its header on a machine with no X
// development packages, so the few declarations used are written here from
// the extension's published interface.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" {
using Damage = XID;
struct XDamageNotifyEvent {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    Damage damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
};
Bool XDamageQueryExtension(Display* display, int* eventBase, int* errorBase);
Status XDamageQueryVersion(Display* display, int* major, int* minor);
Damage XDamageCreate(Display* display, Drawable drawable, int level);
}

namespace {

constexpr int kReportRawRectangles = 0;
constexpr int kDamageNotify = 0;

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const long minArea = argc > 1 ? std::atol(argv[1]) : 100000;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("no X server\n", stderr);
        return 1;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 1;
    int minor = 1;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase) || !XDamageQueryVersion(display, &major, &minor)) {
        std::fputs("the X server has no Damage extension\n", stderr);
        return 1;
    }
    XDamageCreate(display, DefaultRootWindow(display), kReportRawRectangles);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != eventBase + kDamageNotify)
            continue;
        const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
        const long area = static_cast<long>(damage->area.width) * damage->area.height;
        if (area < minArea)
            continue;
        std::printf("%.1f %d %d %d %d\n", NowMs(), damage->area.x, damage->area.y, damage->area.width,
                    damage->area.height);
        std::fflush(stdout);
    }
}
