#pragma once

// A model's typed contents as result tables for the window, in German:
// its user parameters ("Name", "Typ", "Wert"; reals and integers as numbers,
// a value the reader cannot decode as "- nicht lesbar -") and an assembly's
// components ("Bauteil", "Art", "Anzahl": one row per name and kind, in the
// order of the first record, counting its records).

#include "table/result_table.h"
#include "typed/typed_model.h"

namespace wurlo::typed {

// "Text", "Reell", "Ganzzahl", "Ja/Nein", "ohne Wert", "unbekannt".
[[nodiscard]] const char* paramTypeLabel(ParamType type);

// "Teil", "Baugruppe", "unbekannt".
[[nodiscard]] const char* componentKindLabel(ComponentKind kind);

// The value as a cell: a Number for reals and integers, text otherwise;
// empty for a parameter without a value, "- nicht lesbar -" for one whose
// encoding is not known.
[[nodiscard]] TableCell parameterValueCell(const TypedParameter& p);

[[nodiscard]] ResultTable parameterTable(const TypedModel& model);
[[nodiscard]] ResultTable componentTable(const TypedModel& model);

}  // namespace wurlo::typed
