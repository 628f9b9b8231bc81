#pragma once

// JSON as the pages read it. Every text is quoted so that it stays text
// wherever it lands: besides JSON's own escapes, "<", ">" and "&" are
// written as \u escapes (so that no answer read as HTML by mistake holds a
// tag) and the line separators U+2028 and U+2029 too.

#include <string>
#include <string_view>

namespace wurlo::web {

[[nodiscard]] std::string jsonText(std::string_view text);

}  // namespace wurlo::web
