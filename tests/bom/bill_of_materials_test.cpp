#include "bom/bill_of_materials.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "tests/bom/model_tree.h"

namespace wurlo::bom {
namespace {

namespace fs = std::filesystem;
using test::describe;
using test::ModelTree;
using Rows = std::vector<std::string>;

// A gearbox whose shaft sub-assembly is used twice, with a bearing both in
// the sub-assembly and directly in the gearbox.
void gearbox(ModelTree& t) {
    t.assembly("getriebe.asm.3",
               {"GEHAEUSE", "WELLE/asm", "LAGER", "WELLE/asm", "SCHRAUBE", "SCHRAUBE", "SCHRAUBE"},
               {{"BENENNUNG", "Getriebe"}});
    t.assembly("welle.asm.2", {"LAGER", "WELLE_ROH", "LAGER"}, {{"BENENNUNG", "Welle komplett"}});
    t.part("gehaeuse.prt.4", {{"BENENNUNG", "Gehaeuse"}, {"MATERIAL", "EN-GJL-250"}});
    t.part("lager.prt.1", {{"BENENNUNG", "Lager"}});
    t.part("welle_roh.prt.7", {{"MATERIAL", "42CrMo4"}});
    t.part("schraube.prt.2", {{"BENENNUNG", "Schraube"}});
}

TEST(BillOfMaterials, MultiLevelRowsCountRecordsAndRepeatTheSubTreeUnderEachUse) {
    ModelTree t;
    gearbox(t);
    const BillOfMaterials bill = t.bill("getriebe.asm.3");
    EXPECT_EQ(describe(bill), (Rows{
                                  "0 GETRIEBE assembly 1 getriebe.asm.3",
                                  "1 GEHAEUSE part 1 gehaeuse.prt.4",
                                  "1 WELLE assembly 2 welle.asm.2",
                                  "2 LAGER part 2 lager.prt.1",
                                  "2 WELLE_ROH part 1 welle_roh.prt.7",
                                  "1 LAGER part 1 lager.prt.1",
                                  "1 SCHRAUBE part 3 schraube.prt.2",
                              }));
    std::vector<std::string> positions;
    for (const BomRow& r : bill.rows) positions.push_back(r.position);
    EXPECT_EQ(positions, (Rows{"", "1", "2", "2.1", "2.2", "3", "4"}));
    EXPECT_EQ(bill.problemCount(), 0u);
    // Every file once, although the sub-assembly and the bearing recur.
    for (const auto& [file, count] : t.reads()) EXPECT_EQ(count, 1) << file;
    EXPECT_EQ(t.reads().size(), 6u);
}

TEST(BillOfMaterials, FlatRowsMultiplyAlongEachPathAndSumOverPaths) {
    ModelTree t;
    gearbox(t);
    BomOptions options;
    options.flat = true;
    const BillOfMaterials bill = t.bill("getriebe.asm.3", options);
    // LAGER: 2 shafts x 2 bearings + 1 directly; sub-assemblies are no rows.
    EXPECT_EQ(describe(bill), (Rows{
                                  "- GEHAEUSE part 1 gehaeuse.prt.4",
                                  "- LAGER part 5 lager.prt.1",
                                  "- WELLE_ROH part 2 welle_roh.prt.7",
                                  "- SCHRAUBE part 3 schraube.prt.2",
                              }));
    EXPECT_EQ(bill.rows[1].position, "2");
}

TEST(BillOfMaterials, ParametersAreTheAskedNamesOrEveryUserParameter) {
    ModelTree t;
    gearbox(t);
    const BillOfMaterials all = t.bill("getriebe.asm.3");
    EXPECT_EQ(all.parameterNames, (Rows{"BENENNUNG", "MATERIAL"}));
    ASSERT_EQ(all.rows[1].parameters.size(), 2u);
    EXPECT_EQ(all.rows[1].parameters[1].value->text, "EN-GJL-250");

    BomOptions options;
    options.names = {"material", "GEWICHT"};
    const BillOfMaterials asked = t.bill("getriebe.asm.3", options);
    EXPECT_EQ(asked.parameterNames, options.names);
    const BomRow& housing = asked.rows[1];
    ASSERT_EQ(housing.parameters.size(), 2u);
    EXPECT_EQ(housing.parameters[0].name, "material");
    ASSERT_TRUE(housing.parameters[0].value);
    EXPECT_EQ(housing.parameters[0].value->text, "EN-GJL-250");
    EXPECT_FALSE(housing.parameters[1].value);  // absent
}

TEST(BillOfMaterials, ProblemsAreRowsAndTheRestOfTheBillStays) {
    ModelTree t;
    // A missing part, a cycle through two assemblies, an assembly naming
    // itself, and a part that is whole.
    t.assembly("top.asm.1", {"FEHLT", "A/asm", "SELBST/asm", "GUT"});
    t.assembly("a.asm.1", {"B/asm"});
    t.assembly("b.asm.1", {"A/asm", "GUT"});
    t.assembly("selbst.asm.1", {"SELBST/asm"});
    t.part("gut.prt.1");
    const BillOfMaterials bill = t.bill("top.asm.1");
    EXPECT_EQ(describe(bill), (Rows{
                                  "0 TOP assembly 1 top.asm.1",
                                  "1 FEHLT part 1 null not found",
                                  "1 A assembly 1 a.asm.1",
                                  "2 B assembly 1 b.asm.1",
                                  "3 A assembly 1 a.asm.1 cycle",
                                  "3 GUT part 1 gut.prt.1",
                                  "1 SELBST assembly 1 selbst.asm.1",
                                  "2 SELBST assembly 1 selbst.asm.1 cycle",
                                  "1 GUT part 1 gut.prt.1",
                              }));
    EXPECT_EQ(bill.problemCount(), 3u);
    EXPECT_EQ(bill.rows[1].heldBy, t.file("top.asm.1"));

    // Flat: the parts summed, and every row whose contents are unknown kept.
    BomOptions flat;
    flat.flat = true;
    EXPECT_EQ(describe(t.bill("top.asm.1", flat)), (Rows{
                                                       "- FEHLT part 1 null not found",
                                                       "- A assembly 1 a.asm.1 cycle",
                                                       "- GUT part 2 gut.prt.1",
                                                       "- SELBST assembly 1 selbst.asm.1 cycle",
                                                   }));
}

TEST(BillOfMaterials, FamilyInstancesReadTheGenericAndStayApart) {
    ModelTree t;
    t.assembly("bohrer.asm.1", {"BIT_25<BIT>", "BIT_12<BIT>", "BIT_25<BIT>"});
    t.part("bit.prt.3", {{"BENENNUNG", "Bohrer generisch"}});
    const BillOfMaterials bill = t.bill("bohrer.asm.1");
    EXPECT_EQ(describe(bill), (Rows{
                                  "0 BOHRER assembly 1 bohrer.asm.1",
                                  "1 BIT_25 part 2 bit.prt.3 <BIT>",
                                  "1 BIT_12 part 1 bit.prt.3 <BIT>",
                              }));
    ASSERT_EQ(bill.rows[1].parameters.size(), 1u);
    EXPECT_EQ(bill.rows[1].parameters[0].value->text, "Bohrer generisch");
    EXPECT_EQ(t.reads().at("bit.prt.3"), 1);
    BomOptions flat;
    flat.flat = true;
    EXPECT_EQ(describe(t.bill("bohrer.asm.1", flat)), (Rows{
                                                          "- BIT_25 part 2 bit.prt.3 <BIT>",
                                                          "- BIT_12 part 1 bit.prt.3 <BIT>",
                                                      }));
}

TEST(BillOfMaterials, ComponentsFoundOnlyThroughASearchFolder) {
    ModelTree t;
    t.assembly("werk/top.asm.1", {"NORM"});
    t.part("normteile/norm.prt.2");
    EXPECT_EQ(describe(t.bill("werk/top.asm.1"))[1], "1 NORM part 1 null not found");
    BomOptions options;
    options.searchFolders = {t.file("leer"), t.file("normteile")};
    const BillOfMaterials bill = t.bill("werk/top.asm.1", options);
    EXPECT_EQ(describe(bill)[1], "1 NORM part 1 norm.prt.2");
    EXPECT_EQ(bill.rows[1].file, t.file("normteile/norm.prt.2"));
}

// A chain of assemblies, each holding the next, the last holding a part.
void chain(ModelTree& t, int levels) {
    for (int i = 0; i < levels; ++i)
        t.assembly("a" + std::to_string(i) + ".asm.1", {"A" + std::to_string(i + 1) + "/asm"});
    t.assembly("a" + std::to_string(levels) + ".asm.1", {"ENDE"});
    t.part("ende.prt.1");
}

TEST(BillOfMaterials, DepthLimitCutsTheTreeAndSaysWhere) {
    ModelTree t;
    chain(t, 200);
    const BillOfMaterials cut = t.bill("a0.asm.1");  // the default limit of 50
    ASSERT_EQ(cut.rows.size(), 51u);
    EXPECT_EQ(describe(cut.rows[50]), "50 A50 assembly 1 a50.asm.1 depth");
    EXPECT_EQ(cut.problemCount(), 1u);
    // Nothing below the limit is read.
    EXPECT_EQ(t.reads().count("a52.asm.1"), 0u);

    BomOptions deep;
    deep.maxDepth = 1000;
    const BillOfMaterials whole = t.bill("a0.asm.1", deep);
    ASSERT_EQ(whole.rows.size(), 202u);
    EXPECT_EQ(describe(whole.rows.back()), "201 ENDE part 1 ende.prt.1");
    EXPECT_EQ(whole.problemCount(), 0u);

    BomOptions none;
    none.maxDepth = 0;
    EXPECT_EQ(describe(t.bill("a0.asm.1", none)), (Rows{"0 A0 assembly 1 a0.asm.1 depth"}));
}

TEST(BillOfMaterials, FlatTotalsTooLargeForACountStopAtTheLargest) {
    // 100 records of the next assembly on each of ten levels: 10^20 screws.
    ModelTree t;
    for (int i = 0; i < 10; ++i)
        t.assembly("a" + std::to_string(i) + ".asm.1",
                   std::vector<std::string>(100, "A" + std::to_string(i + 1) + "/asm"));
    t.assembly("a10.asm.1", {"SCHRAUBE", "SCHRAUBE"});
    t.part("schraube.prt.1");
    BomOptions flat;
    flat.flat = true;
    const BillOfMaterials bill = t.bill("a0.asm.1", flat);
    ASSERT_EQ(bill.rows.size(), 1u);
    EXPECT_EQ(bill.rows[0].quantity, std::numeric_limits<std::int64_t>::max());
}

TEST(BillOfMaterials, TreesThatMultiplyTheirRowsAreCutAtTheRowLimit) {
    // Two sub-assemblies on each of 40 levels, both holding the same two of
    // the next level: 2^40 paths from 80 files.
    ModelTree t;
    for (int i = 0; i < 40; ++i) {
        const std::string next = std::to_string(i + 1);
        for (const char* side : {"l", "r"})
            t.assembly(side + std::to_string(i) + ".asm.1", {"L" + next + "/asm", "R" + next + "/asm"});
    }
    t.assembly("l40.asm.1", {"TEIL"});
    t.assembly("r40.asm.1", {"TEIL"});
    t.part("teil.prt.1");
    BomOptions options;
    options.maxRows = 5000;
    const BillOfMaterials bill = t.bill("l0.asm.1", options);
    EXPECT_TRUE(bill.cut);
    EXPECT_EQ(bill.rows.size(), 5000u);
    // Still each reachable file once: l0, l1..l40, r1..r40 and the part.
    EXPECT_EQ(t.reads().size(), 82u);
    for (const auto& [file, count] : t.reads()) EXPECT_EQ(count, 1) << file;

    options.flat = true;
    const BillOfMaterials flat = t.bill("l0.asm.1", options);
    EXPECT_TRUE(flat.cut);
    ASSERT_EQ(flat.rows.size(), 1u);
    EXPECT_GT(flat.rows[0].quantity, 0);

    BomOptions small;
    small.maxDepth = 3;
    EXPECT_FALSE(t.bill("l0.asm.1", small).cut);
}

TEST(BillOfMaterials, AStopRequestEndsTheBillAndSaysItIsIncomplete) {
    ModelTree t;
    chain(t, 30);
    BomOptions options;
    int asked = 0;
    options.stopRequested = [&] { return ++asked > 10; };
    options.jobs = 1;
    const BillOfMaterials bill = t.bill("a0.asm.1", options);
    EXPECT_TRUE(bill.stopped);
    EXPECT_LT(t.reads().size(), 32u);
    EXPECT_EQ(bill.filesRead, t.reads().size());
    EXPECT_GE(bill.filesFound, bill.filesRead);

    BomOptions never;
    never.stopRequested = [] { return false; };
    const BillOfMaterials whole = t.bill("a0.asm.1", never);
    EXPECT_FALSE(whole.stopped);
    EXPECT_EQ(whole.filesRead, 32u);
}

TEST(BillOfMaterials, FilesThatCannotBeReadSayWhy) {
    ModelTree t;
    t.assembly("top.asm.1", {"ORDNER", "WEG", "KAPUTT", "GUT"});
    fs::create_directory(t.folder() / "ordner.prt.1");
    t.part("weg.prt.1");
    t.part("gut.prt.1");
    wurlo::test::writeBytes(t.folder() / "kaputt.prt.1", "");  // no model given: the reader fails
    BomOptions options;
    // The file vanishes between the search and its read.
    ModelReader inner = t.reader();
    options.reader = [&](const std::string& file) {
        if (fs::path(file).filename() == "weg.prt.1") fs::remove(file);
        return inner(file);
    };
    const BillOfMaterials bill = buildBillOfMaterials(t.file("top.asm.1"), options);
    EXPECT_EQ(describe(bill), (Rows{
                                  "0 TOP assembly 1 top.asm.1",
                                  "1 ORDNER part 1 ordner.prt.1 unreadable",
                                  "1 WEG part 1 weg.prt.1 unreadable",
                                  "1 KAPUTT part 1 kaputt.prt.1 unreadable",
                                  "1 GUT part 1 gut.prt.1",
                              }));
    EXPECT_EQ(bill.rows[1].problemDetail, "is a folder");
    EXPECT_EQ(bill.rows[2].problemDetail, "no such file");
    EXPECT_EQ(bill.rows[3].problemDetail, "no model given to the test");
    EXPECT_TRUE(bill.rows[1].parameters.empty());
}

TEST(BillOfMaterials, TheTopFileItself) {
    ModelTree t;
    t.part("einzel.prt.2", {{"BENENNUNG", "Einzelteil"}});
    EXPECT_EQ(describe(t.bill("einzel.prt.2")), (Rows{"0 EINZEL part 1 einzel.prt.2"}));
    BomOptions flat;
    flat.flat = true;
    // The bill of a part is that part.
    EXPECT_EQ(describe(t.bill("einzel.prt.2", flat)), (Rows{"- EINZEL part 1 einzel.prt.2"}));
    EXPECT_EQ(describe(t.bill("fehlt.asm.1")), (Rows{"0 FEHLT assembly 1 null not found"}));
    EXPECT_EQ(describe(t.bill("fehlt.asm.1", flat)), (Rows{"- FEHLT assembly 1 null not found"}));
}

TEST(BillOfMaterials, ReadsOnManyThreadsGiveTheSameBill) {
    ModelTree t;
    std::vector<std::string> components;
    for (int i = 0; i < 40; ++i) {
        const std::string sub = "S" + std::to_string(i);
        components.push_back(sub + "/asm");
        std::vector<std::string> parts;
        for (int j = 0; j <= i % 7; ++j) parts.push_back("P" + std::to_string((i * 3 + j) % 25));
        t.assembly("s" + std::to_string(i) + ".asm.1", parts);
    }
    for (int p = 0; p < 25; ++p) t.part("p" + std::to_string(p) + ".prt.1");
    t.assembly("top.asm.1", components);
    BomOptions one;
    one.jobs = 1;
    BomOptions many;
    many.jobs = 8;
    EXPECT_EQ(describe(t.bill("top.asm.1", one)), describe(t.bill("top.asm.1", many)));
    for (const auto& [file, count] : t.reads()) EXPECT_EQ(count, 2) << file;  // once per bill
}

}  // namespace
}  // namespace wurlo::bom
