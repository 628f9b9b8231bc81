#pragma once

// The frame a window manager puts around a window (title bar and borders)
// becomes known some time after the window is shown, once the manager has
// framed it. The layout's positions and sizes are those of the frame, so
// the window code waits for it before it places or sizes a window by them.

#include <QSize>

class QWidget;

namespace wurlo::app {

// True on platforms whose windows get a frame from a window manager (not on
// the offscreen platform the tests use, where frame and window coincide).
[[nodiscard]] bool windowsGetFrames();

// The frame's share of the window's outer size.
[[nodiscard]] QSize frameExtra(const QWidget* window);

// Lets pending events other than user input through until the window is
// on the screen and framed, or for at most maxMilliseconds.
void waitUntilFramed(QWidget* window, int maxMilliseconds = 2000);

}  // namespace wurlo::app
