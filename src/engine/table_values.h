#pragma once

// The values and components of a run taken from the model's own parameter
// table (the typed reader's TypedModel) instead of the byte cut, in the
// shape the byte cut gives them, so the window's lists, the report and the
// summary stay as they are:
//   - one value per name of the list, up to the first empty name: the value
//     as wurlo-cli --typed shows it (strings as stored, the shortest decimal
//     of a real, integers, YES/NO), "- nicht belegt -" for a name the table
//     lacks or a parameter without a value, "- nicht lesbar -" for a value
//     whose encoding is not known; names match without regard to ASCII case;
//   - for an assembly the component header line and one line per component
//     record, in file order, repeats included.
// A file whose table was not found or not read to its end gives nothing:
// its values are then cut from the text as before, but its components still
// come from the typed reader wherever it found them (componentLines).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "typed/typed_model.h"

namespace wurlo {

inline constexpr std::string_view kValueNotReadable = "- nicht lesbar -";

struct TableValues {
    std::vector<std::string> values;      // List_ergeb
    std::vector<std::string> types;       // per value: "string", "real", ...; empty for a missing name
    std::vector<std::string> components;  // List_ASM: empty, or the header and one line per component
};

[[nodiscard]] std::optional<TableValues> valuesFromTable(const typed::TypedModel& model,
                                                         const std::vector<std::string>& names,
                                                         bool isAssembly);

// The component header and one line per component the typed reader found,
// in file order, whatever the state of the parameter table; nothing when it
// found no place in the file that lists components.
[[nodiscard]] std::optional<std::vector<std::string>> componentLines(const typed::TypedModel& model);

}  // namespace wurlo
