#pragma once

// A bill of materials as a table, the one shape the CSV file, the workbook
// and the window's results table all take: "Ebene", "Position", "Name",
// "Art", "Menge", "Datei", one column per parameter name, "Masse",
// "Werkstoff" and "Problem". Level, quantity and mass are numbers, as are
// real and integer parameter values; kinds and problems are in German, as
// the window shows them. The total mass is bom_mass.h's.

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "bom/bill_of_materials.h"
#include "table/result_table.h"

namespace wurlo::bom {

// "Teil", "Baugruppe", "unbekannt".
[[nodiscard]] const char* kindLabel(typed::ComponentKind kind);

// "" for none, else "nicht gefunden", "nicht lesbar", "Zyklus", "zu tief".
[[nodiscard]] const char* problemLabel(RowProblem problem);

// The Problem cell: the row's problem and "abgeschnitten", "unvollständig
// gelesen", "Menge zu groß", joined by ", "; empty when it has none.
[[nodiscard]] std::string problemCellText(const BomRow& row);

// The table's rows one at a time, so that a writer takes a bill of any size
// row by row.
class BomTableRows {
public:
    explicit BomTableRows(const std::vector<std::string>& parameterNames);
    [[nodiscard]] const std::vector<std::string>& header() const { return m_header; }
    [[nodiscard]] std::vector<TableCell> cells(const BomRow& row) const;

private:
    // For each column the index of its parameter, -1 for none.
    [[nodiscard]] const std::vector<int>& columnsOf(std::span<const BomParameter> parameters) const;

    std::vector<std::string> m_header;
    std::vector<std::string> m_foldedNames;
    mutable std::unordered_map<const BomParameter*, std::vector<int>> m_columnsOf;
};

// The whole table at once, for the window.
[[nodiscard]] ResultTable bomTable(const BillOfMaterials& bill);

}  // namespace wurlo::bom
