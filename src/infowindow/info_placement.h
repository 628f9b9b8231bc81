#pragma once

// Where the info window opens and how it slides in. Everything is in twips
// and works on the values the window system reports, so the window code only
// moves, sizes and reads back.

#include <optional>

#include "infowindow/window_geometry.h"

namespace wurlo {

enum class InfoSide {
    RightOfMain,   // beside the main window, on its right
    LeftOfMain,    // beside the main window, on its left (no room on the right)
    ScreenCorner,  // screen too small for a window beside: top left corner
};

struct InfoPlacement {
    InfoSide side = InfoSide::ScreenCorner;
    double left = 0;
    double top = 0;
};

// True when the screen is at least 1024 x 768 pixels (15360 x 11520 twips);
// a smaller screen has no room for the info window beside the main window.
[[nodiscard]] bool screenHasRoomBeside(double screenWidth, double screenHeight);

// Where the info window of width `infoWidth` goes next to the main window
// `main` (its outer geometry and its screen). The right side wins unless the
// info window would then cross the screen's right edge.
[[nodiscard]] InfoPlacement placeInfoWindow(const WindowGeometry& main, double infoWidth);

// The left edge to use after the window system has taken a placement on the
// left of the main window: a window that came to lie partly off the screen
// on the left goes to the screen's edge and overlaps the main window.
[[nodiscard]] double leftAfterReadBack(const InfoPlacement& placement, double leftReadBack);

// The slide-in: the window starts with no width and grows in steps of 200
// twips until it has its full width again. The window system may round each
// width (to whole pixels, or up to a minimum width), so every step starts
// from the width read back; the last step is not cut back and may overshoot
// the target by less than one step.
class SlideIn {
public:
    static constexpr double StepTwips = 200;

    // `presentWidth` is the window's width before the slide-in begins.
    explicit SlideIn(double presentWidth);

    [[nodiscard]] long target() const { return m_target; }

    // The width to set next, given the width read back from the window, or
    // nothing when the slide-in is over. It is also over when the window did
    // not grow since the last step (a window system that refuses the width),
    // so the loop cannot spin forever.
    [[nodiscard]] std::optional<double> next(double widthReadBack);

private:
    long m_target;
    std::optional<double> m_lastReadBack;
};

}  // namespace wurlo
