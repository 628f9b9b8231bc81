#pragma once

// Where a run takes the parameter values and an assembly's components from:
//   - Table, the default: the model's own parameter table and component
//     records, read by the typed reader (engine/table_values.h), falling
//     back to the byte cut for a file whose table cannot be read;
//   - Text: the byte cut after each name (engine/extraction.h), the
//     program's way in its first versions, kept byte for byte for those who
//     choose it. The byte cut is right for files of early releases only.
// The window keeps the choice per user under the key "Werte" as "Text" or
// "Tabelle".

#include <string_view>

namespace wurlo {

enum class ValueSource { Text, Table };

inline constexpr const char* kValueSourceKey = "Werte";

// "Text" or "Tabelle".
[[nodiscard]] const char* valueSourceSetting(ValueSource source);

inline constexpr ValueSource kDefaultValueSource = ValueSource::Table;

// The source a stored text names: "Text" (in any ASCII case) is Text;
// anything else, a missing key's empty text among them, is the default.
[[nodiscard]] ValueSource valueSourceFromSetting(std::string_view text);

}  // namespace wurlo
