#pragma once

#include <memory>

class QThread;

namespace divez {

// Qt reads every installed font the first time any text is measured: the
// system's font configuration (fontconfig's files, about 8 ms) and then the
// list of fonts (about 3 ms), all while the first window waits to be built.
// Neither needs that window, so both are read beside it.

// Starts reading the font configuration on a thread of its own. It needs no
// application object: call it first thing in main, and the application's own
// start runs meanwhile. A second call does nothing; the read is waited for
// at exit, whoever else has waited for it.
void StartFontConfigurationRead();

// Waits until the configuration read started above has ended (at once when
// none was started or it has ended). The first text measured before then
// would not wait for it: fontconfig would read the whole configuration a
// second time on the measuring thread, beside the read already under way.
// Call it before a thread measures its first text.
void WaitForFontConfigurationRead();

// Reads the list of fonts on a thread of its own (after the configuration
// read, when one was started), so that the caller's work that needs no font
// (opening the workplace file) runs meanwhile; the first text measured then
// waits only for what is left of the read. Only the first preload of a
// process starts a thread; the destructor waits for the thread it started.
// Without a GUI application nothing is started.
class FontDatabasePreload {
public:
    FontDatabasePreload();
    ~FontDatabasePreload();
    FontDatabasePreload(const FontDatabasePreload&) = delete;
    FontDatabasePreload& operator=(const FontDatabasePreload&) = delete;

    // Whether this preload started the thread.
    bool Started() const { return thread_ != nullptr; }

private:
    std::unique_ptr<QThread> thread_;
};

}  // namespace divez
