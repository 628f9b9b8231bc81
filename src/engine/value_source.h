#pragma once

// Where a run takes the parameter values and an assembly's components from:
//   - Text: the byte cut after each name (engine/extraction.h), the
//     program's way since its first version and the default;
//   - Table: the model's own parameter table and component records, read by
//     the typed reader (engine/table_values.h), falling back to the byte cut
//     for a file whose table cannot be read.
// The window keeps the choice per user under the key "Werte" as "Text" or
// "Tabelle".

#include <string_view>

namespace wurlo {

enum class ValueSource { Text, Table };

inline constexpr const char* kValueSourceKey = "Werte";

// "Text" or "Tabelle".
[[nodiscard]] const char* valueSourceSetting(ValueSource source);

// The source a stored text names: "Tabelle" (in any ASCII case) is Table;
// anything else, a missing key's empty text among them, is Text.
[[nodiscard]] ValueSource valueSourceFromSetting(std::string_view text);

}  // namespace wurlo
