#pragma once

// The rules file a design office writes by hand (docs/RULES.md): UTF-8, one
// rule per line, "#" lines as comments, "[...]" lines choosing the files
// the rules below them apply to. Any text gives a RuleSet or an Error whose
// message names the file and the line; nothing in the text can make the
// parser or a later check run away (regular expressions are RE2's, which
// run in time linear in the text they look at).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "rules/rule_set.h"

namespace wurlo::rules {

// `source` names the text in messages ("rules.txt:12: ..."). Fails with
// ErrorKind::Damaged.
[[nodiscard]] Result<RuleSet> parseRules(std::string_view text, const std::string& source);

// The largest rules file read; a larger one is refused before it is read.
inline constexpr std::uintmax_t kMostRulesFileBytes = 16u << 20;
// The most rules, and the most patterns (like, matches) among them, that one
// file may hold: a compiled pattern takes memory, so a crafted file of
// nothing else could otherwise take more than the machine has.
inline constexpr std::size_t kMostRules = 100'000;
inline constexpr std::size_t kMostPatterns = 10'000;

// Reads and parses the file; the message of a failure names the file.
[[nodiscard]] Result<RuleSet> readRulesFile(const std::filesystem::path& path);

}  // namespace wurlo::rules
