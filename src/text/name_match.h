#pragma once

// How the finder compares entry names: the wildcard test that picks the
// matches and the order in which a folder's entries are reported. Names are
// UTF-8 (on Linux the native bytes); only ASCII letters fold their case.

#include <string>
#include <string_view>

namespace wurlo {

// True when name matches pattern: "*" stands for any run of characters
// (also none), "?" for exactly one, and every other character for itself,
// letters without regard to case. A final ".*" also matches nothing at all,
// so "*.prt.*" takes a.prt as well as a.prt.3.
[[nodiscard]] bool wildcardMatch(std::string_view pattern, std::string_view name);

// The text with ASCII letters in lower case, for comparisons that ignore
// case the way the listings do.
[[nodiscard]] std::string foldAsciiCase(std::string_view text);

// Natural name order: runs of digits compare by their value, everything else
// without regard to case. Names that are equal that way (x.prt.01, x.PRT.1)
// are ordered by their bytes, so the order is total and repeatable, and
// x.prt.9 comes before x.prt.10.
[[nodiscard]] bool naturalLess(std::string_view a, std::string_view b);

}  // namespace wurlo
