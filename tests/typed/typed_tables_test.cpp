#include "typed/typed_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wurlo::typed {
namespace {

TypedParameter param(std::string name, ParamType type, bool decoded = true) {
    TypedParameter p;
    p.name = std::move(name);
    p.type = type;
    p.decoded = decoded;
    return p;
}

struct CellText {
    std::string text;
    bool number;
};

std::vector<CellText> column(const ResultTable& table, std::size_t index) {
    std::vector<CellText> out;
    for (const auto& row : table.rows)
        out.push_back({row[index].text, row[index].kind == TableCell::Kind::Number});
    return out;
}

TEST(TypedTables, ParametersKeepFileOrderWithGermanTypesAndNumbers) {
    TypedModel model;
    model.tableFound = model.complete = true;
    TypedParameter text = param("BENENNUNG", ParamType::String);
    text.text = "Welle Ø30";
    TypedParameter real = param("GEWICHT", ParamType::Real);
    real.real = 2.5;
    TypedParameter integer = param("STUECK", ParamType::Integer);
    integer.integer = -3;
    TypedParameter yes = param("GEPRUEFT", ParamType::YesNo);
    yes.integer = 1;
    TypedParameter no = param("ERSATZTEIL", ParamType::YesNo);
    const TypedParameter none = param("LEER", ParamType::NoValue);
    TypedParameter undecoded = param("DICHTE", ParamType::Real, false);
    undecoded.raw = "F4 01";
    model.parameters = {text, real, integer, yes, no, none, undecoded};

    const ResultTable table = parameterTable(model);
    EXPECT_EQ(table.header, (std::vector<std::string>{"Name", "Typ", "Wert"}));
    ASSERT_EQ(table.rows.size(), 7U);
    std::vector<std::string> names, types;
    for (const auto& row : table.rows) {
        ASSERT_EQ(row.size(), 3U);
        names.push_back(row[0].text);
        types.push_back(row[1].text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BENENNUNG", "GEWICHT", "STUECK", "GEPRUEFT", "ERSATZTEIL",
                                               "LEER", "DICHTE"}));
    EXPECT_EQ(types, (std::vector<std::string>{"Text", "Reell", "Ganzzahl", "Ja/Nein", "Ja/Nein", "ohne Wert",
                                               "Reell"}));
    const auto values = column(table, 2);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Welle Ø30", false},       {"2.5", true}, {"-3", true}, {"Ja", false}, {"Nein", false}, {"", false},
        {"- nicht lesbar -", false}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(values[i].text, expected[i].first);
        EXPECT_EQ(values[i].number, expected[i].second);
    }
    EXPECT_EQ(table.rows[1][2].number, 2.5);
    EXPECT_EQ(table.rows[2][2].number, -3);
}

TEST(TypedTables, ComponentsAreCountedPerNameAndKindInOrderOfFirstRecord) {
    TypedModel model;
    model.modelType = "ASSEMBLY";
    model.components = {{"BOLZEN", ComponentKind::Part},    {"BASEPLATE", ComponentKind::Part},
                        {"BOLZEN", ComponentKind::Part},    {"BASEPLATE", ComponentKind::Assembly},
                        {"BOLZEN", ComponentKind::Part},    {"bolzen", ComponentKind::Part},
                        {"RAETSEL", ComponentKind::Unknown}};
    const ResultTable table = componentTable(model);
    EXPECT_EQ(table.header, (std::vector<std::string>{"Bauteil", "Art", "Anzahl"}));
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : table.rows) rows.push_back({row[0].text, row[1].text, row[2].text});
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"BOLZEN", "Teil", "3"},
                                                           {"BASEPLATE", "Teil", "1"},
                                                           {"BASEPLATE", "Baugruppe", "1"},
                                                           {"bolzen", "Teil", "1"},
                                                           {"RAETSEL", "unbekannt", "1"}}));
    EXPECT_EQ(table.rows[0][2].kind, TableCell::Kind::Number);
    EXPECT_EQ(table.rows[0][2].number, 3);
    EXPECT_TRUE(componentTable(TypedModel{}).rows.empty());
}

}  // namespace
}  // namespace wurlo::typed
