#include "typed/typed_tables.h"

#include <gtest/gtest.h>

namespace wurlo::typed {
namespace {

TypedParameter param(std::string name, ParamType type, bool decoded = true) {
    TypedParameter p;
    p.name = std::move(name);
    p.type = type;
    p.decoded = decoded;
    return p;
}

TEST(TypedTables, ParametersShowTypeAndValueWithNumbersAsNumbers) {
    TypedModel m;
    m.parameters.push_back(param("DESCRIPTION", ParamType::String));
    m.parameters.back().text = "Standard Part";
    m.parameters.push_back(param("MASS", ParamType::Real));
    m.parameters.back().real = 0.25;
    m.parameters.push_back(param("COUNT", ParamType::Integer));
    m.parameters.back().integer = -3;
    m.parameters.push_back(param("METRIC", ParamType::YesNo));
    m.parameters.back().integer = 1;
    m.parameters.push_back(param("ODD", ParamType::Real, false));
    m.parameters.push_back(param("EMPTY", ParamType::NoValue));

    const ResultTable t = parameterTable(m);
    EXPECT_EQ(t.header, (std::vector<std::string>{"Name", "Typ", "Wert"}));
    struct Row {
        const char* type;
        TableCell::Kind kind;
        const char* text;
    } expected[] = {
        {"Text", TableCell::Kind::Text, "Standard Part"},     {"Reell", TableCell::Kind::Number, "0.25"},
        {"Ganzzahl", TableCell::Kind::Number, "-3"},          {"Ja/Nein", TableCell::Kind::Text, "YES"},
        {"Reell", TableCell::Kind::Text, "- nicht lesbar -"}, {"ohne Wert", TableCell::Kind::Empty, ""},
    };
    ASSERT_EQ(t.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        SCOPED_TRACE(t.rows[i][0].text);
        EXPECT_EQ(t.rows[i][1].text, expected[i].type);
        EXPECT_EQ(t.rows[i][2].kind, expected[i].kind);
        EXPECT_EQ(t.rows[i][2].text, expected[i].text);
    }
    EXPECT_EQ(t.rows[1][2].number, 0.25);
    EXPECT_EQ(t.rows[2][2].number, -3);
}

TEST(TypedTables, ComponentsAreCountedInOrderOfFirstOccurrence) {
    TypedModel m;
    m.modelType = "ASSEMBLY";
    for (const auto& [name, kind] :
         std::vector<std::pair<std::string, ComponentKind>>{{"BOLT", ComponentKind::Part},
                                                            {"SUB", ComponentKind::Assembly},
                                                            {"BOLT", ComponentKind::Part},
                                                            {"PLATE", ComponentKind::Part},
                                                            {"BOLT", ComponentKind::Part}})
        m.components.push_back({name, kind});
    const ResultTable t = componentTable(m);
    EXPECT_EQ(t.header, (std::vector<std::string>{"Bauteil", "Art", "Anzahl"}));
    ASSERT_EQ(t.rows.size(), 3U);
    EXPECT_EQ(t.rows[0][0].text, "BOLT");
    EXPECT_EQ(t.rows[0][1].text, "Teil");
    EXPECT_EQ(t.rows[0][2].number, 3);
    EXPECT_EQ(t.rows[1][1].text, "Baugruppe");
    EXPECT_EQ(t.rows[1][2].number, 1);
    EXPECT_EQ(t.rows[2][0].text, "PLATE");
}

}  // namespace
}  // namespace wurlo::typed
