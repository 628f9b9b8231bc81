#include "bom/bom_mass.h"

#include <gtest/gtest.h>

namespace wurlo::bom {
namespace {

BomRow row(int level, const char* name, typed::ComponentKind kind, std::int64_t quantity,
           std::optional<double> mass, const char* material = "", bool defaultDensity = false,
           const char* units = "mmNs") {
    BomRow r;
    r.level = level;
    r.name = name;
    r.kind = kind;
    r.quantity = quantity;
    r.file = std::string(name) + ".file";
    r.material = material;
    r.units = units;
    if (mass) {
        typed::MassProperties m;
        m.volume = *mass;
        m.mass = mass;
        m.density = 1.0;
        m.defaultDensity = defaultDensity;
        r.mass = m;
    }
    return r;
}

MassTotal totalOf(const std::vector<BomRow>& rows, bool flat) {
    return totalMass(
        rows.size(), [&rows](std::size_t i) { return rows[i]; }, flat);
}

constexpr auto kPart = typed::ComponentKind::Part;
constexpr auto kAssembly = typed::ComponentKind::Assembly;

// Leaves count with the product of the quantities above them; an assembly
// whose rows are listed adds nothing of its own (its components do), one
// whose components are not listed adds its own mass.
TEST(BomMass, RollsUpTheLeavesTimesTheQuantitiesAbove) {
    std::vector<BomRow> bill;
    BomRow cycle = row(1, "LOOP", kAssembly, 2, 100.0);
    cycle.problem = RowProblem::Cycle;
    bill = {
        row(0, "TOP", kAssembly, 1, 999999.0),
        row(1, "SUB", kAssembly, 3, 777.0),
        row(2, "BOLT", kPart, 4, 2.0, "STEEL"),
        row(2, "INNER", kAssembly, 2, 888.0),
        row(3, "PIN", kPart, 5, 0.5, "STEEL"),
        row(1, "PLATE", kPart, 1, 10.0, "ALU"),
        cycle,
    };
    MassTotal total = totalOf(bill, false);
    // 3*4*2 + 3*2*5*0.5 + 10 + 2*100
    EXPECT_DOUBLE_EQ(total.mass, 24.0 + 15.0 + 10.0 + 200.0);
    EXPECT_TRUE(total.exact());
    EXPECT_EQ(total.units, "mmNs");
    EXPECT_EQ(massTotalFlags(total), "");

    // A flat bill holds the totals already.
    std::vector<BomRow> flat = {row(0, "BOLT", kPart, 12, 2.0, "STEEL"),
                                row(0, "PIN", kPart, 30, 0.5, "STEEL")};
    for (BomRow& r : flat) r.level.reset();
    EXPECT_DOUBLE_EQ(totalOf(flat, true).mass, 24.0 + 15.0);
}

// What keeps the total from being exact is counted per row and said.
TEST(BomMass, FlagsWhatTheTotalLacks) {
    std::vector<BomRow> bill;
    BomRow missing = row(1, "GONE", kPart, 1, std::nullopt);
    missing.problem = RowProblem::NotFound;
    missing.file.reset();
    missing.units.clear();
    bill = {
        row(0, "TOP", kAssembly, 1, std::nullopt),
        row(1, "VOLUME_ONLY", kPart, 2, 5.0, "", true),
        row(1, "UNCOMPUTED", kPart, 1, std::nullopt, "STEEL"),
        missing,
        row(1, "INCH", kPart, 1, 1.0, "STEEL", false, "Inch lbm Second"),
    };
    const MassTotal total = totalOf(bill, false);
    EXPECT_DOUBLE_EQ(total.mass, 11.0);
    EXPECT_FALSE(total.exact());
    EXPECT_EQ(total.withoutMass, 1u);
    EXPECT_EQ(total.defaultDensity, 1u);
    EXPECT_EQ(total.withoutMaterial, 1u);
    EXPECT_EQ(total.missing, 1u);
    EXPECT_TRUE(total.mixedUnits);
    EXPECT_EQ(total.units, "");
    EXPECT_EQ(
        massTotalFlags(total),
        "1 without computed mass, 1 with the default density 1.0 (mass = volume), 1 without material, 1 not "
        "found or not readable, components in different unit systems");
    EXPECT_EQ(
        massTotalFlagsGerman(total),
        "1 ohne berechnete Masse, 1 Dichte nicht gesetzt, 1 ohne Werkstoff, 1 nicht gefunden oder nicht "
        "lesbar, verschiedene Einheiten");
}

}  // namespace
}  // namespace wurlo::bom
