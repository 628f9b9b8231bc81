#include "bom/bom_mass.h"

#include <optional>
#include <vector>

namespace wurlo::bom {
namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

}  // namespace

MassTotal totalMass(const BillOfMaterials& bill) {
    return totalMass(
        bill.rowCount(), [&bill](std::size_t i) { return bill.row(i); }, bill.flat);
}

MassTotal totalMass(std::size_t count, const std::function<BomRow(std::size_t)>& rowAt, bool flat) {
    MassTotal total;
    // The product of the quantities of each level's rows above the row at hand.
    std::vector<double> multiplier{1.0};
    bool unitsSeen = false;
    std::optional<BomRow> next;
    if (count > 0) next = rowAt(0);
    for (std::size_t i = 0; i < count; ++i) {
        const BomRow row = std::move(*next);
        next.reset();
        if (i + 1 < count) next = rowAt(i + 1);
        double times = static_cast<double>(row.quantity);
        if (!flat) {
            const auto level = static_cast<std::size_t>(row.level.value_or(0));
            multiplier.resize(level + 1, 1.0);
            times *= multiplier[level];
            multiplier.push_back(times);
        }
        // A multi-level row with rows listed below it is no leaf.
        if (!flat && next && next->level.value_or(0) > row.level.value_or(0)) continue;
        if (row.problem == RowProblem::NotFound || row.problem == RowProblem::Unreadable) {
            ++total.missing;
            continue;
        }
        if (!row.units.empty()) {
            if (!unitsSeen) {
                total.units = row.units;
                unitsSeen = true;
            } else if (row.units != total.units) {
                total.mixedUnits = true;
            }
        }
        if (row.kind == typed::ComponentKind::Part && row.material.empty()) ++total.withoutMaterial;
        if (!row.mass || !row.mass->mass) {
            ++total.withoutMass;
            continue;
        }
        if (row.mass->defaultDensity) ++total.defaultDensity;
        total.mass += times * *row.mass->mass;
    }
    if (total.mixedUnits) total.units.clear();
    return total;
}

std::string massTotalFlags(const MassTotal& total) {
    std::vector<std::string> parts;
    if (total.withoutMass) parts.push_back(std::to_string(total.withoutMass) + " without computed mass");
    if (total.defaultDensity)
        parts.push_back(std::to_string(total.defaultDensity) +
                        " with the default density 1.0 (mass = volume)");
    if (total.withoutMaterial) parts.push_back(std::to_string(total.withoutMaterial) + " without material");
    if (total.missing) parts.push_back(std::to_string(total.missing) + " not found or not readable");
    if (total.mixedUnits) parts.push_back("components in different unit systems");
    return joined(parts);
}

std::string massTotalFlagsGerman(const MassTotal& total) {
    std::vector<std::string> parts;
    if (total.withoutMass) parts.push_back(std::to_string(total.withoutMass) + " ohne berechnete Masse");
    if (total.defaultDensity) parts.push_back(std::to_string(total.defaultDensity) + " Dichte nicht gesetzt");
    if (total.withoutMaterial) parts.push_back(std::to_string(total.withoutMaterial) + " ohne Werkstoff");
    if (total.missing) parts.push_back(std::to_string(total.missing) + " nicht gefunden oder nicht lesbar");
    if (total.mixedUnits) parts.push_back("verschiedene Einheiten");
    return joined(parts);
}

std::string massTotalLineGerman(const MassTotal& total) {
    std::string out = "Gesamtmasse: " + typed::readableNumber(total.mass);
    if (!total.units.empty()) out += " (" + total.units + ")";
    const std::string flags = massTotalFlagsGerman(total);
    if (!flags.empty()) out += "; nicht genau: " + flags;
    return out;
}

}  // namespace wurlo::bom
