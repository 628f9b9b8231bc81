/*
 * Checks where the info window goes beside the main window and how it slides open. placeInfoWindow
 * picks right, left or the screen corner from the geometry, and leftAfterReadBack corrects the
 * left edge once the window system has reported it. SlideIn is driven by slide, which feeds it the
 * width a simulated window system reports, so that rounding, a minimum and a maximum width can be
 * tried without a window.
 */
#include "infowindow/info_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace wurlo {
namespace {

// In twips, like the other measures here; at 15 twips to a pixel this is 312 pixels.
constexpr double InfoWidth = 4680;

WindowGeometry mainWindow(int left, int top, int width, int screenWidth, int screenHeight) {
    WindowGeometry g;
    g.Left = left;
    g.Top = top;
    g.Width = width;
    g.ScreenWidth = screenWidth;
    g.ScreenHeight = screenHeight;
    return g;
}

struct PlacementCase {
    const char* name;
    WindowGeometry main;
    InfoSide side;
    double left;
    double top;
};

TEST(InfoPlacement, FollowsTheScreenSizeAndTheRoomOnTheRight) {
    // Beside the main window needs a screen of at least 15360 by 11520 twips, which is 1024 by 768
    // pixels at 15 twips each. The left edge is then 1500 + 8640 = 10140. With the main window at
    // 2041 the right edge would be 15361, one too many, so the window goes left to 2041 - 4680 =
    // -2639; placing it leaves that negative value as it is.
    const PlacementCase cases[] = {
        {"1024x768 exactly: beside", mainWindow(1500, 900, 8640, 15360, 11520), InfoSide::RightOfMain, 10140,
         900},
        {"one twip too low: corner", mainWindow(1500, 900, 8640, 15360, 11519), InfoSide::ScreenCorner, 0, 0},
        {"one twip too narrow: corner", mainWindow(1500, 900, 8640, 15359, 11520), InfoSide::ScreenCorner, 0,
         0},
        {"800x600: corner", mainWindow(1500, 900, 8640, 12000, 9000), InfoSide::ScreenCorner, 0, 0},
        // 2040 + 8640 + 4680 = 15360: touching the edge still counts as room.
        {"right edge exactly on the screen's", mainWindow(2040, 300, 8640, 15360, 11520),
         InfoSide::RightOfMain, 10680, 300},
        {"one twip beyond: left", mainWindow(2041, 300, 8640, 15360, 11520), InfoSide::LeftOfMain,
         2041 - 4680, 300},
        {"near the right edge: left", mainWindow(9000, 45, 8640, 19200, 14400), InfoSide::LeftOfMain, 4320,
         45},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const InfoPlacement p = placeInfoWindow(c.main, InfoWidth);
        EXPECT_EQ(p.side, c.side);
        EXPECT_DOUBLE_EQ(p.left, c.left);
        EXPECT_DOUBLE_EQ(p.top, c.top);
    }
}

TEST(InfoPlacement, LeftOffTheScreenGoesToTheEdgeOnlyOnTheLeftSide) {
    const InfoPlacement left = placeInfoWindow(mainWindow(2041, 300, 8640, 15360, 11520), InfoWidth);
    ASSERT_EQ(left.side, InfoSide::LeftOfMain);
    // The negative left edge from the placement is brought to 0 here, after the read back, while a
    // value on the screen such as 15 is kept.
    EXPECT_DOUBLE_EQ(leftAfterReadBack(left, -2639), 0);
    EXPECT_DOUBLE_EQ(leftAfterReadBack(left, 15), 15);

    // The main window starts at -3000, so its right edge is at 5640 and there is room beside it.
    // On this side a negative value read back is left alone.
    const InfoPlacement right = placeInfoWindow(mainWindow(-3000, 0, 8640, 15360, 11520), InfoWidth);
    ASSERT_EQ(right.side, InfoSide::RightOfMain);
    EXPECT_DOUBLE_EQ(leftAfterReadBack(right, -30), -30);
}

// Runs a slide-in against a window system that turns every width it is
// given into the one it reports back; returns the widths read back.
template <typename WindowSystem>
std::vector<double> slide(double target, WindowSystem windowSystem) {
    SlideIn slideIn(target);
    std::vector<double> widths;
    // The slide starts from a requested width of 0, but what counts from here on is the width
    // reported back.
    double width = windowSystem(0);
    widths.push_back(width);
    while (const auto next = slideIn.next(width)) {
        width = windowSystem(*next);
        widths.push_back(width);
        // Ends a slide that does not stop by itself, so that the test fails instead of hanging.
        if (widths.size() > 1000) break;
    }
    return widths;
}

TEST(SlideIn, ATargetThatIsAMultipleOfTheStepEndsExactlyOnIt) {
    const auto widths = slide(4600, [](double w) { return w; });
    // The start at 0 and 23 steps of 200 give 24 widths.
    EXPECT_EQ(widths.size(), 24U);
    EXPECT_DOUBLE_EQ(widths.back(), 4600);
}

TEST(SlideIn, PixelRoundingEndsAtOrJustAboveTheTarget) {
    // Whole pixels of 15 twips: 200 twips become 195, so the steps drift.
    const auto widths = slide(4680, [](double w) { return std::round(w / 15) * 15; });
    // From a multiple of 15, a step of 200 is rounded to 13 pixels or 195 twips, and 24 of those
    // make 4680.
    EXPECT_GE(widths.back(), 4680);
    EXPECT_LT(widths.back(), 4680 + SlideIn::StepTwips);
    EXPECT_GE(widths.size(), 20U);  // some two dozen steps, never one jump
    for (size_t i = 1; i < widths.size(); ++i) EXPECT_LE(widths[i] - widths[i - 1], SlideIn::StepTwips);
}

TEST(SlideIn, AMinimumWidthOfTheWindowSystemIsTakenIntoAccount) {
    const auto widths = slide(4680, [](double w) { return std::max(w, 1800.0); });
    EXPECT_DOUBLE_EQ(widths.front(), 1800);
    // The next step is taken from the reported 1800, not from the 0 that was asked for, which
    // would give 200.
    EXPECT_DOUBLE_EQ(widths[1], 2000);
    EXPECT_GE(widths.back(), 4680);
}

TEST(SlideIn, StopsWhenTheWindowNoLongerGrows) {
    // A window system that caps the width below the target must not hang the program.
    const auto widths = slide(4680, [](double w) { return std::min(w, 3000.0); });
    // Reaches 3000 after 15 steps; asking for more brings back the same width, which is the sign
    // to stop.
    EXPECT_DOUBLE_EQ(widths.back(), 3000);
    EXPECT_LT(widths.size(), 30U);
}

TEST(SlideIn, TargetIsThePresentWidthRounded) {
    EXPECT_EQ(SlideIn(4679.6).target(), 4680);
    EXPECT_EQ(SlideIn(4680.4).target(), 4680);
    SlideIn done(4680);
    // At the target or beyond it there is no next width, so a window that is already open is not
    // moved.
    EXPECT_FALSE(done.next(4680).has_value());
    EXPECT_FALSE(done.next(4700).has_value());
}

}  // namespace
}  // namespace wurlo
