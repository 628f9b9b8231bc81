#include "infowindow/info_placement.h"

#include <cmath>

namespace wurlo {

bool screenHasRoomBeside(double screenWidth, double screenHeight) {
    return static_cast<float>(screenWidth) > 15359.0F && static_cast<float>(screenHeight) > 11519.0F;
}

InfoPlacement placeInfoWindow(const WindowGeometry& main, double infoWidth) {
    InfoPlacement placement;
    if (!screenHasRoomBeside(main.ScreenWidth, main.ScreenHeight)) return placement;

    placement.top = main.Top;
    // Compared in single precision, as the sizes come from the window system.
    const float rightEdgeOfInfo = static_cast<float>(static_cast<double>(main.Width) + main.Left + infoWidth);
    if (rightEdgeOfInfo > static_cast<float>(main.ScreenWidth)) {
        placement.side = InfoSide::LeftOfMain;
        placement.left = main.Left - infoWidth;
    } else {
        placement.side = InfoSide::RightOfMain;
        placement.left = static_cast<double>(main.Left) + main.Width;
    }
    return placement;
}

double leftAfterReadBack(const InfoPlacement& placement, double leftReadBack) {
    if (placement.side == InfoSide::LeftOfMain && leftReadBack < 0) return 0;
    return leftReadBack;
}

SlideIn::SlideIn(double presentWidth) : m_target(std::lround(presentWidth)) {}

std::optional<double> SlideIn::next(double widthReadBack) {
    if (!(widthReadBack < static_cast<double>(m_target))) return std::nullopt;
    if (m_lastReadBack && widthReadBack <= *m_lastReadBack) return std::nullopt;
    m_lastReadBack = widthReadBack;
    return widthReadBack + StepTwips;
}

}  // namespace wurlo
