// The extraction on real model files, where they are on this machine.

#include "tests/support/real_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/model_file.h"
#include "tests/reference/extraction_reference.h"

namespace wurlo {
namespace {

ExtractionResult extract(const std::string& fileName, std::vector<std::string> names, bool isAssembly) {
    const auto path = test::realModelFile(fileName);
    if (!path) ADD_FAILURE() << fileName << " is not among the real files";
    const ModelFile file = readModelFile(path ? path->string() : std::string());
    EXPECT_EQ(file.state, ModelFileState::Read) << fileName;
    ExtractionInput input;
    input.bytes = file.bytes;
    input.names = std::move(names);
    input.isAssembly = isAssembly;
    return extractParameters(input);
}

std::vector<std::string> withHeader(std::vector<std::string> names) {
    names.insert(names.begin(), "folgende Teile sind in diese Baugruppe eingebaut:");
    return names;
}

TEST(RealData, EveryFileExtracts) {
    WURLO_REQUIRE_REALDATA();
    const std::vector<std::string> names = {"DESCRIPTION", "MODELED_BY", "PART_TYPE", "TITLE", "BENENNUNG"};
    const auto files = test::realModelFiles();
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        const ModelFile file = readModelFile(path.string());
        ASSERT_EQ(file.state, ModelFileState::Read) << name;
        ExtractionInput input;
        input.bytes = file.bytes;
        input.names = names;
        input.isAssembly = name.find(".asm") != std::string::npos;
        const auto r = extractParameters(input);
        EXPECT_EQ(r.List_ergeb.size(), names.size()) << name;
        EXPECT_EQ(r.lbl_status, "please wait...") << name;
        EXPECT_GT(r.basePosition, 0) << name << ": every real file has #BasicData";
        if (input.isAssembly) {
            EXPECT_FALSE(r.List_ASM.empty()) << name;
        }
    }
}

TEST(RealData, ComponentsOfTheTextHeaderAssemblies) {
    WURLO_REQUIRE_REALDATA();
    EXPECT_EQ(extract("jaw_sub.asm", {}, true).List_ASM, withHeader({"JAW_SLIDE", "LEADSCREW", "HANDLE"}));
    EXPECT_EQ(extract("invalid-const.asm", {}, true).List_ASM,
              withHeader({"BASE_PLATE", "HEAD_BLOCK", "JAW_FIXED", "ROD", "JAW_SUB"}));
    // Binary-only assemblies have no text records: the header line alone.
    EXPECT_EQ(extract("fridge.asm.4", {}, true).List_ASM, withHeader({}));
}

TEST(RealData, ValuesOfATemplatePart) {
    WURLO_REQUIRE_REALDATA();
    const auto r = extract("mailbox.prt.6", {"PART_TYPE", "TITLE"}, false);
    EXPECT_EQ(r.List_ergeb, (std::vector<std::string>{"Standard", "Enter Title"}));
}

TEST(RealData, ReleaseFromTheFirstLinePicksTheNewerEndMarker) {
    WURLO_REQUIRE_REALDATA();
    // cube.prt was saved by a later release and does not carry the text
    // "Wildfire 3.0"; by that text alone its values would be cut at the
    // older marker and run on through the following records.
    const auto r = extract("cube.prt", {"MODELED_BY"}, false);
    ASSERT_TRUE(r.newerFormat);
    ASSERT_EQ(r.List_ergeb.size(), 1u);
    const std::string& value = r.List_ergeb[0];
    EXPECT_NE(value.find("CPL"), std::string::npos) << value;
    EXPECT_LT(value.size(), 12u) << value;

    const auto path = test::realModelFile("cube.prt");
    const auto byTextOnly = reference::literalExtraction(path->string(), {"MODELED_BY"}, false, false);
    ASSERT_EQ(byTextOnly.values.size(), 1u);
    EXPECT_GT(byTextOnly.values[0].size(), 40u) << "the older rule runs on: " << byTextOnly.values[0];
}

}  // namespace
}  // namespace wurlo
