#pragma once

class QStyle;

namespace divez {

// The programs' style: the platform's own, except that group box frames and
// the main window's tool bar band are drawn with plain lines. The platform
// style stretches a picture for each of them, and Qt hands the stretching of
// any tall picture to its paint threads; a window of a dozen frames then
// waited on about a hundred thread hand-offs before its first paint showed.
// The frames keep the platform style's place, colours and size. That style
// is Fusion wherever the desktop names no other; over another style (`base`,
// or the desktop's own) everything is left to it.
QStyle* MakeWindowStyle(QStyle* base = nullptr);

// Sets that style for the whole program. Call once, after the application
// object exists and before the first window is built.
void InstallWindowStyle();

}  // namespace divez
