#pragma once

// The total mass of a bill: the computed masses of its leaves (parts, and
// assemblies whose components are not listed), each times the quantity of
// every level above it, with what keeps the total from being the true mass.

#include <cstddef>
#include <functional>
#include <string>

#include "bom/bill_of_materials.h"

namespace wurlo::bom {

struct MassTotal {
    double mass = 0.0;  // in the units of the models (see mixedUnits)
    // Leaves counted once per row, however great their quantity:
    std::size_t withoutMass = 0;      // read, but no computed mass (or its density not decoded)
    std::size_t defaultDensity = 0;   // the mass is the volume: no density set
    std::size_t withoutMaterial = 0;  // parts without a material
    std::size_t missing = 0;          // not found or not readable
    bool mixedUnits = false;          // the leaves are in more than one unit system
    std::string units;                // the leaves' unit system where they share one

    // Nothing keeps the total from being the bill's mass.
    [[nodiscard]] bool exact() const {
        return withoutMass == 0 && defaultDensity == 0 && missing == 0 && !mixedUnits;
    }
};

[[nodiscard]] MassTotal totalMass(const BillOfMaterials& bill);

// The same over rows given one at a time: `count` rows, rowAt(i) the row i
// of a multi-level bill, or of a flat one when `flat`.
[[nodiscard]] MassTotal totalMass(std::size_t count, const std::function<BomRow(std::size_t)>& rowAt,
                                  bool flat);

// What keeps the total from being exact, in English ("2 components without
// computed mass, 1 with the default density 1.0, ..."); empty when nothing.
[[nodiscard]] std::string massTotalFlags(const MassTotal& total);

// The same in German, as the window and the tables show it.
[[nodiscard]] std::string massTotalFlagsGerman(const MassTotal& total);

// "Gesamtmasse: M (units)" and, where it is not exact, "; nicht genau: "
// and the German flags: the line the window shows under the bill.
[[nodiscard]] std::string massTotalLineGerman(const MassTotal& total);

}  // namespace wurlo::bom
