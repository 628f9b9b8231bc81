#pragma once

// The progress line of a long run on a terminal: "1234 of 10000 files,
// 456 files/s", redrawn in place on one line. It is drawn at most ten times a
// second, so that drawing never slows the run. Whoever writes other lines to
// the same terminal clears it first; the next update draws it again.

#include <chrono>
#include <cstdint>
#include <ostream>

namespace wurlo::cli {

class ProgressLine {
public:
    // A disabled line never writes anything.
    ProgressLine(bool enabled, std::ostream& out);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(int64_t done, int64_t total);
    // Removes the line from the screen (no-op when nothing is shown).
    void clear();

private:
    using Clock = std::chrono::steady_clock;

    bool m_enabled;
    std::ostream& m_out;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_lastDraw{};
    std::size_t m_shown = 0;  // characters on screen
};

}  // namespace wurlo::cli
