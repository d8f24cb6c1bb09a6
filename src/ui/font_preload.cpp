#include "ui/font_preload.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QThread>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace divez {
namespace {

// The configuration read, joined by whoever waits first (the font list's
// preload, or the exit).
class ConfigurationRead {
public:
    ~ConfigurationRead() { Wait(); }
    void Start()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (started_)
            return;
        started_ = true;
        // fontconfig keeps the configuration it loaded as the process's
        // current one; Qt's own FcInit() then finds it made.
        thread_ = std::thread([] { FcInit(); });
    }
    void Wait()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex mutex_;
    std::thread thread_;
    bool started_ = false;
};

ConfigurationRead& TheConfigurationRead()
{
    static ConfigurationRead read;
    return read;
}

}  // namespace

void StartFontConfigurationRead()
{
    TheConfigurationRead().Start();
}

void WaitForFontConfigurationRead()
{
    TheConfigurationRead().Wait();
}

FontDatabasePreload::FontDatabasePreload()
{
    // The font database belongs to the platform layer of a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    static std::atomic_bool started{false};
    if (started.exchange(true))
        return;
    // QFontDatabase's functions are thread-safe: a window built meanwhile
    // waits on the database's own lock for the part still being read. The
    // configuration read runs first: two reads at once would each do all of
    // it.
    thread_.reset(QThread::create([] {
        TheConfigurationRead().Wait();
        (void)QFontDatabase::families();
    }));
    thread_->start();
}

FontDatabasePreload::~FontDatabasePreload()
{
    if (thread_)
        thread_->wait();
}

}  // namespace divez
