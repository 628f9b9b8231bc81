#include "bom/bill_of_materials.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <random>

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
    for (const BomRow& r : test::rowsOf(bill)) positions.push_back(r.position);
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
    EXPECT_EQ(bill.row(1).position, "2");
}

TEST(BillOfMaterials, ParametersAreTheAskedNamesOrEveryUserParameter) {
    ModelTree t;
    gearbox(t);
    const BillOfMaterials all = t.bill("getriebe.asm.3");
    EXPECT_EQ(all.parameterNames, (Rows{"BENENNUNG", "MATERIAL"}));
    ASSERT_EQ(all.row(1).parameters.size(), 2u);
    EXPECT_EQ(all.row(1).parameters[1].value->text, "EN-GJL-250");

    BomOptions options;
    options.names = {"material", "GEWICHT"};
    const BillOfMaterials asked = t.bill("getriebe.asm.3", options);
    EXPECT_EQ(asked.parameterNames, options.names);
    const BomRow& housing = asked.row(1);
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
    EXPECT_EQ(bill.row(1).heldBy, t.file("top.asm.1"));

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
    ASSERT_EQ(bill.row(1).parameters.size(), 1u);
    EXPECT_EQ(bill.row(1).parameters[0].value->text, "Bohrer generisch");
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
    EXPECT_EQ(bill.row(1).file, t.file("normteile/norm.prt.2"));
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
    ASSERT_EQ(cut.rowCount(), 51u);
    EXPECT_EQ(describe(cut.row(50)), "50 A50 assembly 1 a50.asm.1 depth");
    EXPECT_EQ(cut.problemCount(), 1u);
    // Nothing below the limit is read.
    EXPECT_EQ(t.reads().count("a52.asm.1"), 0u);

    BomOptions deep;
    deep.maxDepth = 1000;
    const BillOfMaterials whole = t.bill("a0.asm.1", deep);
    ASSERT_EQ(whole.rowCount(), 202u);
    EXPECT_EQ(describe(whole.row(whole.rowCount() - 1)), "201 ENDE part 1 ende.prt.1");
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
    ASSERT_EQ(bill.rowCount(), 1u);
    EXPECT_EQ(bill.row(0).quantity, std::numeric_limits<std::int64_t>::max());
    // Never a silent wrap or a silent stop: the row says so and fails the bill.
    EXPECT_EQ(describe(bill.row(0)), "- SCHRAUBE part 9223372036854775807 schraube.prt.1 quantity too large");
    EXPECT_EQ(bill.problemCount(), 1u);
}

// Two sub-assemblies l<i> and r<i> on each of `levels` levels, both holding
// the two of the next level: 2^levels paths.
void addDoublingLevels(ModelTree& t, int levels) {
    for (int i = 0; i < levels; ++i) {
        const std::string next = std::to_string(i + 1);
        for (const char* side : {"l", "r"})
            t.assembly(side + std::to_string(i) + ".asm.1", {"L" + next + "/asm", "R" + next + "/asm"});
    }
}

TEST(BillOfMaterials, TreesThatMultiplyTheirRowsAreCutAtTheRowLimit) {
    // Two sub-assemblies on each of 40 levels, both holding the same two of
    // the next level: 2^40 paths from 80 files.
    ModelTree t;
    addDoublingLevels(t, 40);
    t.assembly("l40.asm.1", {"TEIL"});
    t.assembly("r40.asm.1", {"TEIL"});
    t.part("teil.prt.1");
    BomOptions options;
    options.maxRows = 5000;
    const BillOfMaterials bill = t.bill("l0.asm.1", options);
    EXPECT_TRUE(bill.cut);
    EXPECT_EQ(bill.rowCount(), 5000u);
    // Still each reachable file once: l0, l1..l40, r1..r40 and the part.
    EXPECT_EQ(t.reads().size(), 82u);
    for (const auto& [file, count] : t.reads()) EXPECT_EQ(count, 1) << file;

    // The rows on the path where the walk stopped say "cut", the top row
    // (the whole assembly) among them, and fail the bill.
    EXPECT_TRUE(bill.row(0).cut);
    std::size_t cutRows = 0;
    for (const BomRow& r : test::rowsOf(bill)) cutRows += r.cut ? 1 : 0;
    EXPECT_GE(cutRows, 2u);
    EXPECT_LE(cutRows, 41u);
    EXPECT_EQ(bill.problemCount(), cutRows);
    EXPECT_EQ(describe(bill.row(0)), "0 L0 assembly 1 l0.asm.1 cut");

    // A flat bill of a graph without a cycle is summed over the graph: every
    // one of the 2^40 paths counts, and nothing is cut.
    options.flat = true;
    const BillOfMaterials flat = t.bill("l0.asm.1", options);
    EXPECT_FALSE(flat.cut);
    EXPECT_EQ(describe(flat), (Rows{"- TEIL part 1099511627776 teil.prt.1"}));
    EXPECT_EQ(flat.problemCount(), 0u);

    BomOptions small;
    small.maxDepth = 3;
    EXPECT_FALSE(t.bill("l0.asm.1", small).cut);
}

TEST(BillOfMaterials, ACutFlatBillNeverLooksWhole) {
    // The tree above with a cycle from the bottom back to the top: walked
    // path by path, it is cut at the row limit. Every total may then lack
    // paths, and the sub-assemblies whose walk was cut stay as rows.
    ModelTree t;
    addDoublingLevels(t, 40);
    t.assembly("l40.asm.1", {"TEIL"});
    t.assembly("r40.asm.1", {"TEIL", "L0/asm"});
    t.part("teil.prt.1");
    BomOptions options;
    options.maxRows = 5000;
    options.flat = true;
    options.maxDepth = 100;
    const BillOfMaterials flat = t.bill("l0.asm.1", options);
    EXPECT_TRUE(flat.cut);
    ASSERT_GE(flat.rowCount(), 2u);
    for (const BomRow& r : test::rowsOf(flat)) EXPECT_TRUE(r.cut) << describe(r);
    // The top assembly itself is the first sub-assembly whose walk was cut.
    EXPECT_EQ(describe(flat.row(0)), "- L0 assembly 1 l0.asm.1 cut");
    std::size_t parts = 0;
    for (const BomRow& r : test::rowsOf(flat)) parts += r.name == "TEIL" ? 1 : 0;
    EXPECT_EQ(parts, 1u);
    EXPECT_EQ(flat.problemCount(), flat.rowCount());
}

TEST(BillOfMaterials, SharedSubAssembliesAreOneNodeAndTheFlatTotalIsExact) {
    // Each level holds the next three times under three spellings (three
    // rows) and a part of its own: 3^20 paths to the last part from 42 files.
    ModelTree t;
    for (int i = 0; i <= 20; ++i) {
        const std::string next = std::to_string(i + 1);
        std::vector<std::string> components;
        if (i < 20) components = {"STUFE" + next + "/asm", "stufe" + next + "/asm", "Stufe" + next + "/asm"};
        components.push_back("TEIL" + std::to_string(i));
        t.assembly("stufe" + std::to_string(i) + ".asm.1", components,
                   {{"BENENNUNG", std::string(2000, 'x')}});
        t.part("teil" + std::to_string(i) + ".prt.1", {{"BENENNUNG", "Teil " + std::to_string(i)}});
    }
    BomOptions options;
    options.flat = true;
    const BillOfMaterials flat = t.bill("stufe0.asm.1", options);
    ASSERT_EQ(flat.rowCount(), 21u);
    EXPECT_EQ(describe(flat.row(0)), "- TEIL20 part 3486784401 teil20.prt.1");
    EXPECT_EQ(describe(flat.row(20)), "- TEIL0 part 1 teil0.prt.1");
    EXPECT_FALSE(flat.cut);
    for (const auto& [file, count] : t.reads()) EXPECT_EQ(count, 1) << file;
    EXPECT_EQ(t.reads().size(), 42u);

    // Multi-level: cut at the row limit; each row's parameters are its
    // file's, kept once.
    BomOptions tree;
    tree.maxRows = 10'000;
    const BillOfMaterials cut = t.bill("stufe0.asm.1", tree);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.rowCount(), 10'000u);
    // Every row of stufe18.asm.1, whichever of its spellings, points to one copy.
    const BomParameter* copy = nullptr;
    std::size_t rowsOfTheFile = 0;
    for (std::size_t i = 0; i < cut.rowCount(); ++i) {
        const BomRow r = cut.row(i);
        if (!r.file || fs::path(*r.file).filename() != "stufe18.asm.1") continue;
        ++rowsOfTheFile;
        ASSERT_EQ(r.parameters.size(), 1u);
        if (!copy) copy = r.parameters.data();
        EXPECT_EQ(r.parameters.data(), copy);
    }
    EXPECT_GE(rowsOfTheFile, 3u);
}

TEST(BillOfMaterials, FilesWhoseDataPassesTheBoundKeepNoneAndSayCut) {
    ModelTree t;
    t.assembly("top.asm.1", {"KLEIN", "GROSS"});
    t.part("klein.prt.1", {{"BENENNUNG", "klein"}});
    t.part("gross.prt.1", {{"BENENNUNG", std::string(100'000, 'g')}});
    BomOptions options;
    options.maxModelBytes = 50'000;
    options.jobs = 1;
    const BillOfMaterials bill = t.bill("top.asm.1", options);
    EXPECT_EQ(describe(bill), (Rows{
                                  "0 TOP assembly 1 top.asm.1",
                                  "1 KLEIN part 1 klein.prt.1",
                                  "1 GROSS part 1 gross.prt.1 cut",
                              }));
    EXPECT_TRUE(bill.row(2).parameters.empty());
    EXPECT_EQ(bill.problemCount(), 1u);
    ASSERT_EQ(bill.warnings.size(), 1u);
    EXPECT_NE(bill.warnings[0].find("gross.prt.1\" does not fit the bill's bound"), std::string::npos)
        << bill.warnings[0];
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
    EXPECT_EQ(bill.row(1).problemDetail, "is a folder");
    EXPECT_EQ(bill.row(2).problemDetail, "no such file");
    EXPECT_EQ(bill.row(3).problemDetail, "no model given to the test");
    EXPECT_TRUE(bill.row(1).parameters.empty());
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

// The flat bill as the sum over the paths of the multi-level bill: a row
// that the next row does not go below is a flat row, its total the product
// of the quantities on its path; assemblies without a problem that are not
// expanded drop out.
std::vector<std::string> flatFromTheTree(const BillOfMaterials& tree) {
    std::vector<std::string> order;
    std::map<std::string, std::pair<std::int64_t, BomRow>> totals;
    std::vector<std::int64_t> multiplier;  // by level
    const std::vector<BomRow> rows = test::rowsOf(tree);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BomRow& r = rows[i];
        const auto level = static_cast<std::size_t>(*r.level);
        multiplier.resize(level + 1);
        multiplier[level] = (level == 0 ? 1 : multiplier[level - 1]) * r.quantity;
        const bool expanded = i + 1 < rows.size() && *rows[i + 1].level > *r.level;
        if (expanded) continue;
        if (r.kind == typed::ComponentKind::Assembly && r.problem == RowProblem::None) continue;
        const std::string key = std::string(rowProblemName(r.problem) ? rowProblemName(r.problem) : "") +
                                "|" + r.file.value_or("") + "|" + r.name + "|" +
                                typed::componentKindName(r.kind);
        auto [it, inserted] = totals.try_emplace(key, 0, r);
        if (inserted) order.push_back(key);
        it->second.first += multiplier[level];
    }
    std::vector<std::string> out;
    for (const std::string& key : order) {
        BomRow r = totals.at(key).second;
        r.level.reset();
        r.quantity = totals.at(key).first;
        out.push_back(describe(r));
    }
    return out;
}

TEST(BillOfMaterials, TheFlatSumOverTheGraphEqualsTheSumOverEveryPath) {
    // Random trees without a cycle: assemblies hold parts and assemblies of
    // higher numbers, some several times, some missing, some instances.
    std::mt19937 random(20270104);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ModelTree t;
        const int assemblies = 12;
        const int parts = 8;
        for (int a = 0; a < assemblies; ++a) {
            std::vector<std::string> components;
            const int count = static_cast<int>(random() % 6);
            for (int c = 0; c < count; ++c) {
                const auto pick = random() % 10;
                if (pick < 4 && a + 1 < assemblies)
                    components.push_back(
                        "A" + std::to_string(a + 1 + static_cast<int>(random() % (assemblies - a - 1))) +
                        "/asm");
                else if (pick < 8)
                    components.push_back("P" + std::to_string(random() % parts));
                else if (pick < 9)
                    components.push_back("FEHLT" + std::to_string(random() % 2));
                else
                    components.push_back("I" + std::to_string(random() % 2) + "<P0>");
            }
            t.assembly("a" + std::to_string(a) + ".asm.1", components);
        }
        for (int p = 0; p < parts; ++p) t.part("p" + std::to_string(p) + ".prt.1");
        BomOptions tree;
        tree.maxDepth = 2 + static_cast<int>(random() % 5);
        const BillOfMaterials multiLevel = t.bill("a0.asm.1", tree);
        ASSERT_FALSE(multiLevel.cut);
        BomOptions flat = tree;
        flat.flat = true;
        EXPECT_EQ(describe(t.bill("a0.asm.1", flat)), flatFromTheTree(multiLevel));
    }
}

}  // namespace
}  // namespace wurlo::bom
