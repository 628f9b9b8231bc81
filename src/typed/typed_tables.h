#pragma once

// What the typed reader found, as result tables for the window's results
// table and the summary files (--typed --csv / --xlsx). Headers and kinds
// are German, as the window shows them; values are shown as --typed shows
// them, reals and integers as Number cells.

#include <string>
#include <vector>

#include "table/result_table.h"
#include "typed/typed_model.h"
#include "typed/typed_output.h"

namespace wurlo::typed {

// "Text", "Reell", "Ganzzahl", "Ja/Nein", "ohne Wert", "unbekannt".
[[nodiscard]] const char* paramTypeLabel(ParamType type);
// "Teil", "Baugruppe", "unbekannt".
[[nodiscard]] const char* componentKindLabel(ComponentKind kind);

// The value as the window's table shows it: a Number for reals and
// integers, "Ja"/"Nein", the string; empty for a parameter without a value,
// "- nicht lesbar -" for one whose encoding is not known.
[[nodiscard]] TableCell parameterValueCell(const TypedParameter& p);

// "Name", "Typ", "Wert": one row per user parameter, in file order.
[[nodiscard]] ResultTable parameterTable(const TypedModel& model);

// "Bauteil", "Art", "Anzahl": one row per distinct component (name and
// kind), in the order of first occurrence, with how often it occurs.
[[nodiscard]] ResultTable componentTable(const TypedModel& model);

// What a table shows for a density that no one set: the default 1.0, so the
// "mass" is the volume.
inline constexpr const char* kDensityNotSet = "Dichte nicht gesetzt";

// The density as a cell: the number, or kDensityNotSet.
[[nodiscard]] TableCell densityCell(const MassProperties& mass);

// "Masse", "Dichte", "Werkstoff", "Einheiten" of one file, appended to `row`;
// empty where the file holds none.
void appendFactCells(const TypedFileResult& r, std::vector<TableCell>& row);

// The summary of a --typed run: "Datei", the names (without names the union
// of the files' names, in order of first appearance, matched without regard
// to ASCII case), "Bauteile" (the number of components, empty for parts),
// "Masse", "Dichte", "Werkstoff", "Einheiten"; a value the file lacks or
// could not give is empty.
[[nodiscard]] ResultTable typedSummaryTable(const std::vector<TypedFileResult>& results,
                                            const std::vector<std::string>& names);

}  // namespace wurlo::typed
