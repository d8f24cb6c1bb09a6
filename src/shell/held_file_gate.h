#pragma once

#include "ui/held_file_wait.h"

namespace divez {

// The main window's wait for a workplace file another program holds, or for
// a server to answer: before every screen it opens, and (once it watches
// them) before every action of its own and of the screens over it.
class HeldFileGate : public HeldFileWait {
public:
    using HeldFileWait::HeldFileWait;
};

}  // namespace divez
