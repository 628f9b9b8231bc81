#pragma once

// A bill of materials as a result table, the one shape the CSV file, the
// workbook and the window's results table all take: "Ebene", "Position",
// "Name", "Art", "Menge", "Datei", one column per parameter name, "Masse",
// "Werkstoff" and "Problem". Level, quantity and mass are numbers, as are
// real and integer parameter values; kinds and problems are in German, as
// the window shows them. The total mass is bom_mass.h's.

#include "bom/bill_of_materials.h"
#include "table/result_table.h"

namespace wurlo::bom {

// "Teil", "Baugruppe", "unbekannt".
[[nodiscard]] const char* kindLabel(typed::ComponentKind kind);

// "" for none, else "nicht gefunden", "nicht lesbar", "Zyklus", "zu tief".
[[nodiscard]] const char* problemLabel(RowProblem problem);

[[nodiscard]] ResultTable bomTable(const BillOfMaterials& bill);

}  // namespace wurlo::bom
