#pragma once

// The window layout is given in twips; Qt places widgets in logical pixels.
// 15 twips make one logical pixel (96 dots per inch), whatever the screen's
// real resolution, so the layout scales with the desktop's scale factor.

#include <QRect>
#include <cmath>

namespace wurlo::app {

inline constexpr int TwipsPerPixel = 15;

[[nodiscard]] inline int toPixels(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}
[[nodiscard]] inline int toTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

[[nodiscard]] inline QRect twipsRect(int left, int top, int width, int height) {
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}

}  // namespace wurlo::app
