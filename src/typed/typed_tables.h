#pragma once

// A model's typed contents as result tables for the window, in German:
// its user parameters ("Name", "Typ", "Wert"; reals and integers as numbers,
// a value the reader cannot decode as "- nicht lesbar -") and an assembly's
// components ("Name", "Art", "Anzahl": one row per name and kind, in the
// order of the first record, counting its records).

#include <string>

#include "table/result_table.h"
#include "typed/typed_model.h"

namespace wurlo::typed {

// "Text", "Reell", "Ganzzahl", "Ja/Nein", "ohne Wert", "unbekannt".
[[nodiscard]] const char* paramTypeNameGerman(ParamType type);

// "Teil", "Baugruppe", "unbekannt".
[[nodiscard]] const char* componentKindNameGerman(ComponentKind kind);

[[nodiscard]] ResultTable parameterTable(const TypedModel& model);
[[nodiscard]] ResultTable componentTable(const TypedModel& model);

// What the tables lack, in German, for a line beneath them; empty when the
// reader read everything.
[[nodiscard]] std::string typedModelNote(const TypedModel& model);

}  // namespace wurlo::typed
