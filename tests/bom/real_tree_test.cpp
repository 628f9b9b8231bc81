// The bill of a real multi-level assembly: a skateboard of four levels
// whose every model file lies in one folder. The expected rows were written
// from the files' own component records (the member lists and component
// features), not from the program's output.

#include <gtest/gtest.h>

#include "bom/bill_of_materials.h"
#include "tests/bom/model_tree.h"
#include "tests/support/real_data.h"

namespace wurlo::bom {
namespace {

using Rows = std::vector<std::string>;

std::optional<std::string> skateboard() {
    const auto dir = wurlo::test::realDataDir();
    if (!dir) return std::nullopt;
    const auto file = *dir / "ashe848__CAD-skateboard" / "asm0007.asm.2";
    if (!std::filesystem::exists(file)) return std::nullopt;
    return file.string();
}

TEST(RealTree, SkateboardMultiLevelTellsThePartBaseplateFromTheAssembly) {
    const auto top = skateboard();
    if (!top) GTEST_SKIP() << "no real model files";
    const BillOfMaterials bill = buildBillOfMaterials(*top, {});
    EXPECT_EQ(test::describe(bill), (Rows{
                                        "0 ASM0007 assembly 1 asm0007.asm.2",
                                        "1 DECK part 1 deck.prt.5",
                                        "1 BASEPLATE assembly 1 baseplate.asm.2",
                                        "2 BASEPLATE part 1 null not found",
                                        "2 ROUNDBOLT part 4 roundbolt.prt.2",
                                        "2 SMALLNUT part 4 smallnut.prt.1",
                                        "1 ASM0006TRUCK assembly 2 asm0006truck.asm.3",
                                        "2 HANGER1 part 1 hanger1.prt.7",
                                        "2 ASM0006WHEEL assembly 1 asm0006wheel.asm.5",
                                        "3 BEARING part 2 bearing.prt.9",
                                        "3 WHEEL part 1 wheel.prt.13",
                                        "2 NUT part 1 nut.prt.6",
                                        "2 ASM0006WHEEL2 assembly 1 asm0006wheel2.asm.3",
                                        "3 BEARING_MIR part 2 bearing_mir.prt.1",
                                        "3 WHEEL_MIR part 1 wheel_mir.prt.1",
                                        "2 NUT2 part 1 nut2.prt.2",
                                        "2 BIGHEXBOLT part 1 bighexbolt.prt.3",
                                        "1 BASEPLATE part 1 null not found",
                                    }));
    // The folder holds no file of the part BASEPLATE; the assembly of the
    // same name must not stand in for it.
    EXPECT_EQ(bill.problemCount(), 2u);
    // Every file's own parameters, as the files hold them.
    for (const BomRow& r : test::rowsOf(bill)) {
        if (!r.file) continue;
        ASSERT_EQ(r.parameters.size(), 2u) << r.name;
        EXPECT_EQ(r.parameters[0].name, "DESCRIPTION");
        EXPECT_EQ(r.parameters[1].name, "MODELED_BY");
    }
}

TEST(RealTree, SkateboardFlatMultipliesTheTrucksAndWheels) {
    const auto top = skateboard();
    if (!top) GTEST_SKIP() << "no real model files";
    BomOptions options;
    options.flat = true;
    options.names = {"DESCRIPTION", "PART_NO"};
    const BillOfMaterials bill = buildBillOfMaterials(*top, options);
    // BASEPLATE the part (whose file the folder lacks): once in the baseplate
    // assembly and once directly, counted by name.
    EXPECT_EQ(test::describe(bill), (Rows{
                                        "- DECK part 1 deck.prt.5",
                                        "- BASEPLATE part 2 null not found",
                                        "- ROUNDBOLT part 4 roundbolt.prt.2",
                                        "- SMALLNUT part 4 smallnut.prt.1",
                                        "- HANGER1 part 2 hanger1.prt.7",
                                        "- BEARING part 4 bearing.prt.9",
                                        "- WHEEL part 2 wheel.prt.13",
                                        "- NUT part 2 nut.prt.6",
                                        "- BEARING_MIR part 4 bearing_mir.prt.1",
                                        "- WHEEL_MIR part 2 wheel_mir.prt.1",
                                        "- NUT2 part 2 nut2.prt.2",
                                        "- BIGHEXBOLT part 2 bighexbolt.prt.3",
                                    }));
    ASSERT_EQ(bill.row(0).parameters.size(), 2u);
    EXPECT_TRUE(bill.row(0).parameters[0].value);
    EXPECT_FALSE(bill.row(0).parameters[1].value);  // absent
}

}  // namespace
}  // namespace wurlo::bom
