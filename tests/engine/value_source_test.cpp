// The value source: the stored setting, the values and components a
// parameter table gives, and a run on the record in each mode, with the
// fall back to the text cut for files that have no readable table.

#include "engine/value_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/model_file.h"
#include "engine/prepared_extraction.h"
#include "engine/table_values.h"
#include "form/form1.h"
#include "tests/support/real_data.h"
#include "tests/support/temp_dir.h"
#include "typed/typed_output.h"
#include "typed/typed_reader.h"

namespace wurlo {
namespace {

TEST(ValueSourceSetting, OnlyTextMeansTheByteCut) {
    struct Row {
        const char* stored;
        ValueSource source;
    } rows[] = {
        {"Tabelle", ValueSource::Table}, {"tabelle", ValueSource::Table}, {"TABELLE", ValueSource::Table},
        {"Text", ValueSource::Text},     {"text", ValueSource::Text},     {"TEXT", ValueSource::Text},
        {"", ValueSource::Table},        {"Text ", ValueSource::Table},   {"Tabelle ", ValueSource::Table},
        {"table", ValueSource::Table},   {"1", ValueSource::Table},       {"T\xE4xt", ValueSource::Table},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(valueSourceFromSetting(row.stored), row.source);
    }
    for (const ValueSource s : {ValueSource::Text, ValueSource::Table})
        EXPECT_EQ(valueSourceFromSetting(valueSourceSetting(s)), s);
}

typed::TypedParameter param(std::string name, typed::ParamType type, std::string text = {}) {
    typed::TypedParameter p;
    p.name = std::move(name);
    p.type = type;
    p.decoded = true;
    p.text = std::move(text);
    return p;
}

typed::TypedModel modelWithTable() {
    typed::TypedModel m;
    m.modelType = "ASSEMBLY";
    m.tableFound = true;
    m.complete = true;
    m.parameters.push_back(param("DESCRIPTION", typed::ParamType::String, "Standard Part"));
    m.parameters.push_back(param("EMPTY", typed::ParamType::String, ""));
    m.parameters.push_back(param("MASS", typed::ParamType::Real));
    m.parameters.back().real = 1.25;
    m.parameters.push_back(param("METRIC", typed::ParamType::YesNo));
    m.parameters.back().integer = 0;
    m.parameters.push_back(param("ODD", typed::ParamType::Real));
    m.parameters.back().decoded = false;
    m.parameters.push_back(param("NOTHING", typed::ParamType::NoValue));
    m.components = {{"BOLT", typed::ComponentKind::Part},
                    {"ASSEMBLY_SUB", typed::ComponentKind::Assembly},
                    {"BOLT", typed::ComponentKind::Part}};
    return m;
}

TEST(TableValues, OneValuePerNameAsTheTypedReaderShowsIt) {
    const std::vector<std::string> names{"description", "EMPTY",  "MASS", "METRIC", "ODD",
                                         "NOTHING",     "ABSENT", "",     "MASS"};
    const auto got = valuesFromTable(modelWithTable(), names, false);
    ASSERT_TRUE(got);
    // Names match without regard to case; the empty name ends the list.
    EXPECT_EQ(got->values, (std::vector<std::string>{"Standard Part", "", "1.25", "NO", "- nicht lesbar -",
                                                     "- nicht belegt -", "- nicht belegt -"}));
    EXPECT_EQ(got->types,
              (std::vector<std::string>{"string", "string", "real", "yes/no", "real", "none", ""}));
    EXPECT_TRUE(got->components.empty());  // not an assembly by its file name
}

TEST(TableValues, ComponentsAreEveryRecordInFileOrder) {
    const auto got = valuesFromTable(modelWithTable(), {"MASS"}, true);
    ASSERT_TRUE(got);
    // Unlike the text cut, a component named ASSEMBLY... is a component.
    EXPECT_EQ(got->components,
              (std::vector<std::string>{std::string(kAssemblyHeader), "BOLT", "ASSEMBLY_SUB", "BOLT"}));
    EXPECT_TRUE(valuesFromTable(modelWithTable(), {""}, false)->values.empty());
}

TEST(TableValues, NoReadableTableGivesNothing) {
    typed::TypedModel missing = modelWithTable();
    missing.tableFound = false;
    typed::TypedModel cut = modelWithTable();
    cut.complete = false;  // a name beyond the damage would be called missing
    EXPECT_FALSE(valuesFromTable(missing, {"MASS"}, false));
    EXPECT_FALSE(valuesFromTable(cut, {"MASS"}, false));
}

class TableRun : public ::testing::Test {
protected:
    TableRun() { form.txt_Pfad = dir.path().string(); }
    void run(const std::string& file, std::vector<std::string> names, bool table) {
        form.lbl_File = file;
        form.List_param.items = std::move(names);
        form.chk_Tabelle = table;
        form.Parametersuche();
    }
    test::TempDir dir;
    Form1 form;
};

TEST_F(TableRun, AFileWithoutATableFallsBackToTheTextCutAndSaysSo) {
    // The example files carry no parameter table.
    const std::string file = std::string(WURLO_EXAMPLES) + "/getriebe.asm.3";
    run(file, {"BENENNUNG", "GEWICHT"}, false);
    const std::vector<std::string> textValues = form.List_ergeb.items;
    const std::vector<std::string> textLines = form.List_ASM.items;
    const std::string textReport = test::readBytes(dir.path() / "getriebe__Parameter.txt");
    EXPECT_EQ(form.lbl_status, "Datei gespeichert");

    run(file, {"BENENNUNG", "GEWICHT"}, true);
    EXPECT_TRUE(form.lastTableFallback);
    EXPECT_EQ(form.lbl_status, "Datei gespeichert (Textwerte, keine Tabelle)");
    EXPECT_EQ(form.List_ergeb.items, textValues);
    EXPECT_EQ(form.List_ASM.items, textLines);
    EXPECT_TRUE(form.lastValueTypes.empty());
    EXPECT_EQ(test::readBytes(dir.path() / "getriebe__Parameter.txt"), textReport);
}

TEST_F(TableRun, AMissingFileIsNoFallback) {
    run(dir.file("gone.prt.1"), {"BENENNUNG"}, true);
    EXPECT_FALSE(form.lastTableFallback);
    EXPECT_EQ(form.lbl_status, kStatusNoFile);
}

TEST_F(TableRun, RealFilesGiveTheTypedValuesAndSwitchingBackGivesTheTextCut) {
    WURLO_REQUIRE_REALDATA();
    const auto file = test::realModelFile("mailbox.prt.6");
    ASSERT_TRUE(file);
    const auto model = typed::readTypedFile(*file);
    ASSERT_TRUE(model) << model.error().message();
    std::vector<std::string> names;
    for (const auto& p : model->parameters) names.push_back(p.name);

    run(file->string(), {"PART_TYPE", "SOURCE_DOC_TYPE"}, false);
    const std::vector<std::string> textValues = form.List_ergeb.items;

    run(file->string(), names, true);
    EXPECT_FALSE(form.lastTableFallback);
    EXPECT_EQ(form.lbl_status, "Datei gespeichert");
    ASSERT_EQ(form.List_ergeb.items.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(form.List_ergeb.items[i], typed::displayValue(model->parameters[i]));
        EXPECT_EQ(form.lastValueTypes[i], typed::paramTypeName(model->parameters[i].type));
    }

    run(file->string(), {"PART_TYPE", "SOURCE_DOC_TYPE"}, false);
    EXPECT_EQ(form.List_ergeb.items, textValues);
    EXPECT_TRUE(form.lastValueTypes.empty());
}

TEST(TableValues, AFileReadWindowByWindowGivesTheSameTableValues) {
    WURLO_REQUIRE_REALDATA();
    const auto file = test::realModelFile("mailbox.prt.6");
    ASSERT_TRUE(file);
    const std::vector<std::string> names{"PART_TYPE", "SOURCE_DOC_TYPE", "CAGE_CODE"};
    OpenedModelFile whole = openModelFile(file->string());
    // A window far smaller than the file, so the table reader needs the
    // whole file copied together.
    OpenedModelFile windowed = openModelFile(file->string(), {}, 4096);
    ASSERT_TRUE(whole.bytes && windowed.bytes);
    ASSERT_TRUE(whole.bytes->isWhole());
    ASSERT_FALSE(windowed.bytes->isWhole());
    const ExtractionResult a = extractFile(file->string(), names, whole, {}, ValueSource::Table);
    const ExtractionResult b = extractFile(file->string(), names, windowed, {}, ValueSource::Table);
    EXPECT_FALSE(a.tableFallback);
    EXPECT_FALSE(b.tableFallback);
    EXPECT_EQ(a.List_ergeb, (std::vector<std::string>{"Standard", "DOC", "34860"}));
    EXPECT_EQ(b.List_ergeb, a.List_ergeb);
    EXPECT_EQ(b.valueTypes, a.valueTypes);
}

}  // namespace
}  // namespace wurlo
