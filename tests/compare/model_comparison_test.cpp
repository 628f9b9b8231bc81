#include "compare/model_comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/comparison_output.h"

namespace wurlo::compare {
namespace {

using typed::ComponentKind;
using P = ModelSnapshot::Parameter;
using C = ModelSnapshot::Placed;

// Each change as one short line: "parameter NAME changed", "component NAME 1->2".
std::vector<std::string> summary(const ModelComparison& c) {
    std::vector<std::string> out;
    for (const ParameterChange& p : c.parameters)
        out.push_back("parameter " + p.name + " " + changeName(p.change) + " " + p.oldValue + "|" +
                      p.newValue);
    for (const ComponentChange& k : c.components)
        out.push_back("component " + k.name + " " + changeName(k.change) + " " + std::to_string(k.oldCount) +
                      "->" + std::to_string(k.newCount));
    return out;
}

TEST(CompareSnapshots, EachKindOfChangeIsFoundAndNothingElse) {
    const ModelSnapshot base{
        {{"DESCRIPTION", "string", "Welle"}, {"LEN", "real", "50.8"}, {"OLD", "string", "x"}},
        {{"BOLT", ComponentKind::Part, 4}, {"NUT", ComponentKind::Part, 1}},
        true,
        {}};
    struct Row {
        const char* name;
        ModelSnapshot newer;
        std::vector<std::string> expected;
    } rows[] = {
        {"the same", base, {}},
        {"a value changed",
         {{{"DESCRIPTION", "string", "Welle 2"}, base.parameters[1], base.parameters[2]},
          base.components,
          true,
          {}},
         {"parameter DESCRIPTION changed Welle|Welle 2"}},
        {"only the type changed",
         {{base.parameters[0], {"LEN", "string", "50.8"}, base.parameters[2]}, base.components, true, {}},
         {"parameter LEN changed 50.8|50.8"}},
        {"added and removed",
         {{base.parameters[0], base.parameters[1], {"NEW", "integer", "3"}}, base.components, true, {}},
         {"parameter NEW added |3", "parameter OLD removed x|"}},
        {"names compare without case",
         {{{"description", "string", "Welle"}, base.parameters[1], base.parameters[2]},
          base.components,
          true,
          {}},
         {}},
        {"a component placed more often, one added, one gone",
         {base.parameters, {{"BOLT", ComponentKind::Part, 5}, {"WASHER", ComponentKind::Part, 2}}, true, {}},
         {"component BOLT changed 4->5", "component WASHER added 0->2", "component NUT removed 1->0"}},
        {"the same name as another kind is another component",
         {base.parameters, {{"BOLT", ComponentKind::Assembly, 4}, base.components[1]}, true, {}},
         {"component BOLT added 0->4", "component BOLT removed 4->0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ModelComparison c = compareSnapshots(base, row.newer);
        EXPECT_EQ(summary(c), row.expected);
        EXPECT_EQ(c.same(), row.expected.empty());
    }
}

TEST(CompareModels, MassMaterialUnitsAndPreviewAreCompared) {
    typed::TypedModel older;
    older.complete = true;
    older.mass = typed::MassProperties{3242.125, 1823.5, 7.827e-9, 2.5376e-5, std::nullopt, false};
    older.material = typed::Material{"STEEL", std::nullopt};
    older.units = "millimeter Newton Second (mmNs)";
    older.thumbnail = typed::Thumbnail{"\xFF\xD8one\xFF\xD9", 7, 256, 256};
    EXPECT_TRUE(compareModels(older, older).same());

    typed::TypedModel newer = older;
    newer.mass->volume = 3300;
    newer.mass->mass = 2.6e-5;
    newer.material.reset();
    newer.thumbnail->jpeg = "\xFF\xD8two\xFF\xD9";  // the same size, other bytes
    const ModelComparison c = compareModels(older, newer);
    std::vector<std::string> got;
    for (const FactChange& f : c.facts)
        got.push_back(std::string(factName(f.fact)) + " " + changeName(f.change) + " " + f.oldValue + "|" +
                      f.newValue);
    EXPECT_EQ(got, (std::vector<std::string>{"mass changed 2.5376e-05|2.6e-05",
                                             "volume changed 3242.125|3300", "material removed STEEL|",
                                             "preview changed 256x256, 7 B|256x256, 7 B"}));
    EXPECT_FALSE(c.same());
    const ResultTable table = comparisonTable(c);
    ASSERT_EQ(table.rows.size(), 4u);
    EXPECT_EQ(table.rows[2][0].text, "Werkstoff");
    EXPECT_EQ(table.rows[2][2].text, "entfernt");
}

TEST(CompareModels, RepeatedPlacementsAreCountedAndDamageIsSaid) {
    typed::TypedModel older;
    older.complete = true;
    older.components = {
        {"BOLT", ComponentKind::Part}, {"NUT", ComponentKind::Part}, {"BOLT", ComponentKind::Part}};
    typed::TypedModel newer = older;
    EXPECT_TRUE(compareModels(older, newer).same());
    newer.components.pop_back();
    newer.componentsComplete = false;
    const ModelComparison c = compareModels(older, newer);
    EXPECT_EQ(summary(c), std::vector<std::string>{"component BOLT changed 2->1"});
    EXPECT_TRUE(c.oldComplete);
    EXPECT_FALSE(c.newComplete);
    const std::vector<std::string> lines = comparisonLines({"a.asm.1", "a.asm.2"}, c);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "  (a.asm.2 could not be read whole)");
    EXPECT_EQ(lines[2], "  component BOLT (part) placed 2 -> 1 times");
}

TEST(ComparisonOutput, JsonAndTableCarryEveryChange) {
    const ModelSnapshot older{{{"MAT", "string", "St\"37"}}, {{"BOLT", ComponentKind::Part, 1}}, true, {}};
    const ModelSnapshot newer{{{"MAT", "string", "C45"}, {"MASS", "real", "1.5"}}, {}, true, {}};
    const ModelComparison c = compareSnapshots(older, newer);
    EXPECT_EQ(
        comparisonJson({"a.prt.1", "a.prt.2"}, c),
        "{\"old\":\"a.prt.1\",\"new\":\"a.prt.2\",\"same\":false,\"oldComplete\":true,\"newComplete\":true,"
        "\"parameters\":[{\"name\":\"MAT\",\"change\":\"changed\",\"old\":{\"type\":\"string\",\"value\":"
        "\"St\\\"37\"},\"new\":{\"type\":\"string\",\"value\":\"C45\"}},{\"name\":\"MASS\",\"change\":"
        "\"added\",\"old\":null,\"new\":{\"type\":\"real\",\"value\":\"1.5\"}}],\"components\":[{\"name\":"
        "\"BOLT\",\"kind\":\"part\",\"change\":\"removed\",\"old\":1,\"new\":0}],\"facts\":[]}\n");
    const ResultTable table = comparisonTable(c);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0][2].text, "geändert");
    EXPECT_EQ(table.rows[1][2].text, "hinzugefügt");
    EXPECT_EQ(table.rows[1][3].kind, TableCell::Kind::Empty);
    EXPECT_EQ(table.rows[2][0].text, "Bauteil");
    EXPECT_EQ(table.rows[2][4].kind, TableCell::Kind::Number);
    EXPECT_EQ(table.rows[2][6].number, 0);
}

}  // namespace
}  // namespace wurlo::compare
