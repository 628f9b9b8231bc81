#include "typed/typed_output.h"

#include <gtest/gtest.h>

#include "report/json_string.h"

namespace wurlo::typed {
namespace {

TypedParameter text(std::string name, std::string value) {
    TypedParameter p;
    p.name = std::move(name);
    p.type = ParamType::String;
    p.decoded = true;
    p.text = std::move(value);
    p.typeCode = 51;
    return p;
}

TypedFileResult part(std::string file, std::vector<TypedParameter> params) {
    TypedFileResult r;
    r.file = std::move(file);
    r.read = true;
    r.model.modelType = "PART";
    r.model.release = 1836;
    r.model.tableFound = true;
    r.model.complete = true;
    r.model.parameters = std::move(params);
    return r;
}

TypedParameter undecodedReal() {
    TypedParameter p;
    p.name = "ODD";
    p.type = ParamType::Real;
    p.raw = "01 15 27 E0";
    p.typeCode = 50;
    return p;
}

TEST(TypedOutput, NamedParametersTheModelLacksAreAbsentNotEmpty) {
    const TypedFileResult r = part("a.prt.1", {text("DESCRIPTION", ""), text("MATL", "AL")});
    const std::string t = typedText(r, {"matl", "NOPE", "DESCRIPTION"});
    EXPECT_EQ(t, "a.prt.1\n  matl (string) = AL\n  NOPE  absent\n  DESCRIPTION (string) = \n");
    const std::string j = typedJsonLine(r, {"NOPE", "DESCRIPTION"});
    EXPECT_NE(j.find("{\"name\":\"NOPE\",\"absent\":true}"), std::string::npos) << j;
    EXPECT_NE(j.find("{\"name\":\"DESCRIPTION\",\"type\":\"string\",\"value\":\"\"}"), std::string::npos)
        << j;
}

TEST(TypedOutput, UndecodedValuesCarryTheirRawBytes) {
    TypedFileResult r = part("a.prt.1", {undecodedReal()});
    r.model.complete = false;
    r.model.problem = Error(ErrorKind::Damaged, "table ends early");
    const std::string j = typedJsonLine(r, {});
    EXPECT_NE(j.find("{\"name\":\"ODD\",\"type\":\"real\",\"value\":null,\"raw\":\"01 15 27 E0\"}"),
              std::string::npos)
        << j;
    EXPECT_NE(j.find("\"complete\":false,\"problem\":\"table ends early\""), std::string::npos) << j;
    const std::string t = typedText(r, {});
    EXPECT_NE(t.find("ODD (real) = not decodable, raw: 01 15 27 E0"), std::string::npos) << t;
    EXPECT_NE(t.find("table incomplete: table ends early"), std::string::npos) << t;
}

TEST(TypedOutput, JsonTypesAndComponents) {
    TypedFileResult r = part("b.asm", {});
    r.model.modelType = "ASSEMBLY";
    TypedParameter real;
    real.name = "L";
    real.type = ParamType::Real;
    real.decoded = true;
    real.real = 0.4;
    TypedParameter yes = real;
    yes.name = "OK";
    yes.type = ParamType::YesNo;
    yes.integer = 1;
    r.model.parameters = {real, yes, text("Q", "say \"hi\"\n")};
    r.model.components = {{"HANGER1", ComponentKind::Part}, {"WHEEL", ComponentKind::Assembly}};
    const std::string j = typedJsonLine(r, {});
    EXPECT_NE(j.find("{\"name\":\"L\",\"type\":\"real\",\"value\":0.4}"), std::string::npos) << j;
    EXPECT_NE(j.find("{\"name\":\"OK\",\"type\":\"yes/no\",\"value\":true}"), std::string::npos) << j;
    EXPECT_NE(j.find("\"value\":\"say \\\"hi\\\"\\n\""), std::string::npos) << j;
    EXPECT_NE(j.find("\"components\":[{\"name\":\"HANGER1\",\"kind\":\"part\"},{\"name\":\"WHEEL\",\"kind\":"
                     "\"assembly\"}]"),
              std::string::npos)
        << j;
    EXPECT_EQ(j.back(), '\n');
    EXPECT_EQ(j.find('\n'), j.size() - 1);
}

TEST(TypedOutput, ComponentsTheSolidDoesNotHoldAreShownApart) {
    TypedFileResult r = part("e.asm", {});
    r.model.modelType = "ASSEMBLY";
    r.model.components = {{"BLOCK", ComponentKind::Part}};
    EXPECT_EQ(typedJsonLine(r, {}).find("componentsNotInSolid"), std::string::npos);
    r.model.componentsNotInSolid = {{"BOLT_5-50<BOLT>", ComponentKind::Part},
                                    {"CARB", ComponentKind::Assembly}};
    EXPECT_EQ(typedText(r, {}),
              "e.asm\n"
              "  components: 1\n"
              "    BLOCK (part)\n"
              "  placed but not in the solid (suppressed or excluded; the file does not say which): 2\n"
              "    BOLT_5-50<BOLT> (part)\n"
              "    CARB (assembly)\n");
    const std::string j = typedJsonLine(r, {});
    EXPECT_NE(
        j.find("\"components\":[{\"name\":\"BLOCK\",\"kind\":\"part\"}],\"componentsNotInSolid\":[{\"name\":"
               "\"BOLT_5-50<BOLT>\",\"kind\":\"part\"},{\"name\":\"CARB\",\"kind\":\"assembly\"}],"
               "\"componentsComplete\":true,"),
        std::string::npos)
        << j;
}

// The preview, mass, material and units close each JSON line under exactly
// these keys, null where the file holds none; a density in a form not
// decoded leaves density and mass null, and the text form says so.
TEST(TypedOutput, FactsOfTheModelInJsonAndText) {
    TypedFileResult r = part("b.prt", {});
    EXPECT_NE(
        typedJsonLine(r, {}).find("\"thumbnail\":null,\"mass\":null,\"material\":null,\"units\":null}\n"),
        std::string::npos);
    r.model.thumbnail = Thumbnail{{}, 1234, 256, 128};
    MassProperties mass;
    mass.volume = 1250.5;
    mass.surfaceArea = 0.25;
    mass.density = 7.83e-09;
    mass.mass = 1250.5 * 7.83e-09;
    mass.centreOfGravity = std::array<double, 3>{1.0, -2.5, 0.0};
    r.model.mass = mass;
    r.model.material = Material{"ST\"EEL", 7.83e-09};
    r.model.units = "millimeter Newton Second (mmNs)";
    EXPECT_NE(
        typedJsonLine(r, {}).find(
            "\"thumbnail\":{\"width\":256,\"height\":128,\"bytes\":1234},\"mass\":{\"volume\":1250.5,"
            "\"surfaceArea\":0.25,\"density\":7.83e-09,\"mass\":9.791415e-06,\"centreOfGravity\":[1,-2.5,0],"
            "\"defaultDensity\":false},\"material\":\"ST\\\"EEL\",\"units\":\"millimeter Newton Second "
            "(mmNs)\"}\n"),
        std::string::npos)
        << typedJsonLine(r, {});
    r.model.mass->density.reset();
    r.model.mass->mass.reset();
    r.model.mass->centreOfGravity.reset();
    EXPECT_NE(typedJsonLine(r, {}).find("\"density\":null,\"mass\":null,\"centreOfGravity\":null,"),
              std::string::npos);
    EXPECT_NE(typedText(r, {}).find("  mass: unknown (volume 1250.5 x density not decodable)\n"),
              std::string::npos)
        << typedText(r, {});
    r.model.mass->density = 1.0;
    r.model.mass->mass = 1250.5;
    r.model.mass->defaultDensity = true;
    EXPECT_NE(typedJsonLine(r, {}).find("\"defaultDensity\":true}"), std::string::npos);
    EXPECT_NE(typedText(r, {}).find("density not set: the default 1.0, so the mass is the volume"),
              std::string::npos);
    EXPECT_EQ(typedCsv({r}, {}),
              "\xEF\xBB\xBF"
              "Datei,Bauteile,Masse,Dichte,Werkstoff,Einheiten\r\n"
              "b.prt,,1250.5,Dichte nicht gesetzt,\"ST\"\"EEL\",millimeter Newton Second (mmNs)\r\n");
}

TEST(TypedOutput, JsonReplacesBytesThatAreNotUtf8) {
    EXPECT_EQ(jsonString("a\xFF"
                         "b"),
              "\"a\\ufffdb\"");
    EXPECT_EQ(jsonString("\xE7\xB2\xBE"), "\"\xE7\xB2\xBE\"");
    EXPECT_EQ(jsonString(std::string("\x01", 1)), "\"\\u0001\"");
}

TEST(TypedOutput, CsvUnionOfNamesQuotingBomAndLineEnds) {
    TypedFileResult asmFile = part("dir/b,c.asm", {text("MATL", "x"), text("NOTE", "a \"b\"")});
    asmFile.model.modelType = "ASSEMBLY";
    asmFile.model.components = {{"A", ComponentKind::Part}, {"A", ComponentKind::Part}};
    TypedFileResult unread;
    unread.file = "gone.prt";
    const std::string csv = typedCsv(
        {part("a.prt", {text("DESCRIPTION", "line1\nline2"), text("MATL", "AL")}), asmFile, unread}, {});
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "Datei,DESCRIPTION,MATL,NOTE,Bauteile,Masse,Dichte,Werkstoff,Einheiten\r\n"
              "a.prt,\"line1\nline2\",AL,,,,,,\r\n"
              "\"dir/b,c.asm\",,x,\"a \"\"b\"\"\",2,,,,\r\n"
              "gone.prt,,,,,,,,\r\n");
    const std::string named = typedCsv({part("a.prt", {text("MATL", "AL")})}, {"NOPE", "MATL"});
    EXPECT_EQ(named,
              "\xEF\xBB\xBF"
              "Datei,NOPE,MATL,Bauteile,Masse,Dichte,Werkstoff,Einheiten\r\na.prt,,AL,,,,,\r\n");
}

TEST(TypedOutput, NamesThatDifferInAsciiCaseShareOneColumnUnderTheFirstSpelling) {
    // Values are looked up without regard to ASCII case, so a second column
    // would repeat the first one's values; other letters keep their case.
    const std::string csv = typedCsv({part("a.prt", {text("Material", "AL"), text("l\xC3\xA4nge", "1")}),
                                      part("b.prt", {text("MATERIAL", "ST"), text("note", "x")}),
                                      part("c.prt", {text("NOTE", "y"), text("L\xC3\x84NGE", "2")})},
                                     {});
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "Datei,Material,l\xC3\xA4nge,note,L\xC3\x84NGE,Bauteile,Masse,Dichte,Werkstoff,Einheiten\r\n"
              "a.prt,AL,1,,,,,,,\r\n"
              "b.prt,ST,,x,,,,,,\r\n"
              "c.prt,,,y,2,,,,,\r\n");
}

TEST(TypedOutput, EachCellShowsTheFirstParameterOfItsName) {
    // As the text and JSON forms pick it: a name a file holds twice shows
    // its first value, and a name asked for twice fills both columns.
    const TypedFileResult twice = part("a.prt", {text("MATL", "AL"), text("matl", "ST")});
    EXPECT_EQ(typedCsv({twice}, {}),
              "\xEF\xBB\xBF"
              "Datei,MATL,Bauteile,Masse,Dichte,Werkstoff,Einheiten\r\na.prt,AL,,,,,\r\n");
    EXPECT_EQ(typedCsv({twice, part("b.prt", {text("Matl", "CU")})}, {"MATL", "Matl"}),
              "\xEF\xBB\xBF"
              "Datei,MATL,Matl,Bauteile,Masse,Dichte,Werkstoff,Einheiten\r\na.prt,AL,AL,,,,,\r\nb.prt,CU,CU,,"
              ",,,\r\n");
}

TEST(TypedOutput, SurveyCountsPerRelease) {
    Survey s;
    s.add(part("a.prt", {text("A", "1"), undecodedReal()}));
    TypedFileResult asmFile = part("b.asm", {});
    asmFile.model.modelType = "ASSEMBLY";
    asmFile.model.components = {{"X", ComponentKind::Part}};
    s.add(asmFile);
    TypedFileResult unread;
    s.add(unread);
    const SurveyRow& row = s.rows().at(1836);
    EXPECT_EQ(row.filesRead, 2);
    EXPECT_EQ(row.parametersByType.at("string"), 1);
    EXPECT_EQ(row.parametersByType.at("real"), 1);
    EXPECT_EQ(row.undecoded, 1);
    EXPECT_EQ(row.assemblies, 1);
    EXPECT_EQ(row.assembliesWithComponents, 1);
    EXPECT_EQ(s.rows().at(0).filesFailed, 1);
    EXPECT_NE(s.text().find("total"), std::string::npos);
}

}  // namespace
}  // namespace wurlo::typed
