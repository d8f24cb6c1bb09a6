#pragma once

#include <QRect>

#include <cmath>

namespace divez {

// Places are kept in twips, as the window was designed; 15 twips make a
// pixel at 96 dpi.
inline constexpr int kTwipsPerPixel = 15;
inline int Px(int twips) { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); }
inline QRect TwipRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

}  // namespace divez
