#pragma once

// The outer geometry of the main window in twips, apart from the record, so
// that pure code (where the info window goes) can work on it.

namespace wurlo {

// The main window's standard size; start-up and the file panel's width rule
// return to this width.
inline constexpr int kStandardWindowWidth = 8640;   // twips
inline constexpr int kStandardWindowHeight = 6885;  // twips

// The outer geometry of the main window in twips, as the window system
// reports it; the window copies it in before and out after every handler.
struct WindowGeometry {
    int Left = 0;
    int Top = 0;
    int Width = kStandardWindowWidth;
    int Height = kStandardWindowHeight;
    bool Minimized = false;
    bool Maximized = false;
    int ScreenWidth = 15360;  // width of the screen the window is on
    int ScreenHeight = 11520;
};

}  // namespace wurlo
