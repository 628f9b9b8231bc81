#pragma once

// The bounds of what one request may ask, so that no request can hold a
// worker or the memory for long (docs/WEB.md lists them for users).

#include <cstddef>

namespace wurlo::web {

inline constexpr std::size_t kMaxQueryBytes = 1000;    // the search text or one parameter
inline constexpr std::size_t kMaxConditions = 16;      // NAME=WERT parts of one search
inline constexpr std::size_t kMaxNames = 32;           // asked-for value columns (p=)
inline constexpr std::size_t kDefaultPageRows = 100;   // rows per page when none are asked for
inline constexpr std::size_t kMaxPageRows = 500;       // the most rows one page brings
inline constexpr std::size_t kMaxAnswerRows = 250000;  // the most rows an answer (or download) may have
inline constexpr std::size_t kMaxBillRows = 100000;    // the most rows a bill walks
inline constexpr std::size_t kMaxBodyBytes = 65536;    // a request's body; the pages send none

}  // namespace wurlo::web
