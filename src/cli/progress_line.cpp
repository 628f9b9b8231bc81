#include "cli/progress_line.h"

#include <string>

namespace wurlo::cli {

namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
}

ProgressLine::ProgressLine(bool enabled, std::ostream& out) : m_enabled(enabled), m_out(out) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::update(int64_t done, int64_t total) {
    if (!m_enabled) return;
    const Clock::time_point now = Clock::now();
    if (done < total && m_shown > 0 && now - m_lastDraw < kRedrawInterval) return;
    m_lastDraw = now;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    const auto rate = static_cast<int64_t>(seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
    std::string text = std::to_string(done) + " of " + std::to_string(total) + " files, " +
                       std::to_string(rate) + " files/s";
    // Blanks over what a longer earlier line left.
    if (text.size() < m_shown) text.append(m_shown - text.size(), ' ');
    m_out << '\r' << text << std::flush;
    m_shown = text.size();
}

void ProgressLine::clear() {
    if (!m_enabled || m_shown == 0) return;
    m_out << '\r' << std::string(m_shown, ' ') << '\r' << std::flush;
    m_shown = 0;
}

}  // namespace wurlo::cli
