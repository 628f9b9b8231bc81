#pragma once

// What wurlo-cli --bom prints: the bill as an indented text tree, as one
// JSON object per row and line, or as a CSV table; and the lines for
// stderr that name each row's problem.

#include <string>

#include "bom/bill_of_materials.h"
#include "bom/bom_mass.h"
#include "table/result_table.h"

namespace wurlo::bom {

// One line per row, indented by level (two blanks a level), then one line
// per parameter below it; lines end in '\n'.
[[nodiscard]] std::string bomText(const BillOfMaterials& bill);

// {"level","name","kind","quantity","file","instance_of","problem","mass",
//  "material","parameters":[{"name","type","value"}]} and '\n'; a missing name
// has type "absent", a value that cannot be decoded is null, as are a mass
// not computed and a material not assigned.
[[nodiscard]] std::string bomJsonLine(const BomRow& row);

// "total mass: M (units); not exact: ..." and '\n'.
[[nodiscard]] std::string bomTotalText(const MassTotal& total);

// {"total":{"mass","units","exact","withoutMass","defaultDensity",
// "withoutMaterial","missing","mixedUnits"}} and '\n', after the rows.
[[nodiscard]] std::string bomTotalJsonLine(const MassTotal& total);

// The table as CSV: byte-order mark, RFC 4180 quoting, CRLF.
[[nodiscard]] std::string tableCsv(const ResultTable& table);

// One English line for a row with a problem, without prefix and line end;
// empty for a row without.
[[nodiscard]] std::string problemLine(const BomRow& row);

}  // namespace wurlo::bom
