#pragma once

// Where a run takes the parameter values and an assembly's components from:
//   - Table, the default: the model's own parameter table and component
//     records, read by the typed reader (engine/table_values.h), falling
//     back to the byte cut for a file whose table cannot be read;
//   - Text: the byte cut after each name (engine/extraction.h), the
//     program's way in its first versions, kept byte for byte for those who
//     choose it. The byte cut is right for files of early releases only.
// The window keeps the choice per user under the key "Werte" as "Text" or
// "Tabelle". Header only, so that the command line's argument parser can
// name the choice without linking the engine.

#include <cstddef>
#include <string_view>

namespace wurlo {

enum class ValueSource { Text, Table };

inline constexpr const char* kValueSourceKey = "Werte";

// "Text" or "Tabelle".
[[nodiscard]] constexpr const char* valueSourceSetting(ValueSource source) {
    return source == ValueSource::Table ? "Tabelle" : "Text";
}

inline constexpr ValueSource kDefaultValueSource = ValueSource::Table;

// The source a stored text names: "Text" (in any ASCII case) is Text;
// anything else, a missing key's empty text among them, is the default.
[[nodiscard]] constexpr ValueSource valueSourceFromSetting(std::string_view text) {
    constexpr std::string_view textChoice = "text";
    if (text.size() != textChoice.size()) return kDefaultValueSource;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != textChoice[i]) return kDefaultValueSource;
    }
    return ValueSource::Text;
}

}  // namespace wurlo
