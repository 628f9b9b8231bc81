#pragma once

// What wurlo-cli --bom prints, one row at a time so that a bill of any size
// is written as it goes: a row as lines of the indented text tree, as one
// JSON object and line, and the lines for stderr that name a row's problem.

#include <string>

#include "bom/bill_of_materials.h"
#include "bom/bom_mass.h"

namespace wurlo::bom {

// The row's line, indented by level (two blanks a level), then one line per
// parameter below it; lines end in '\n'. Control characters in names and
// values are shown as escapes (text/visible_text.h), so a value can neither
// move the terminal's cursor nor start a line of its own.
[[nodiscard]] std::string bomTextRow(const BomRow& row);

// {"level","name","kind","quantity","file","instance_of","problem","mass",
//  "material","parameters":[{"name","type","value"}]} and '\n'; a missing name
// has type "absent", a value that cannot be decoded is null, as are a mass
// not computed and a material not assigned. "problem" is rowProblemText, or
// null.
[[nodiscard]] std::string bomJsonLine(const BomRow& row);

// "total mass: M (units); not exact: ..." and '\n'.
[[nodiscard]] std::string bomTotalText(const MassTotal& total);

// {"mass","units","exact","withoutMass","defaultDensity","withoutMaterial",
// "missing","mixedUnits"}: the total as the web page gives it.
[[nodiscard]] std::string bomTotalJson(const MassTotal& total);

// One English line for a row that fails (BomRow::fails), without prefix and
// line end; empty for a row that does not.
[[nodiscard]] std::string problemLine(const BomRow& row);

}  // namespace wurlo::bom
