// The engine's extraction against the step-by-step reference run, on
// generated model files full of markers and on the real model files.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/model_file.h"
#include "tests/reference/extraction_reference.h"
#include "tests/support/real_data.h"
#include "tests/support/temp_dir.h"
#include "text/cp1252.h"

namespace wurlo {
namespace {

void expectSameRun(const std::string& path, const std::vector<std::string>& names, bool isAssembly,
                   const std::string& what) {
    const ModelFile file = readModelFile(path);
    ASSERT_EQ(file.state, ModelFileState::Read) << what;
    ExtractionInput input;
    input.bytes = file.bytes;
    input.isAssembly = isAssembly;
    std::vector<std::string> encoded;
    for (const auto& name : names) {
        input.names.push_back(cp1252ToUtf8(name));
        encoded.push_back(name);
    }
    const auto engine = extractParameters(input);
    const auto literal =
        reference::literalExtraction(path, encoded, isAssembly, headerReleaseUsesNewerLayout(file.bytes));

    std::vector<std::string> values;
    for (const auto& v : literal.values) values.push_back(cp1252ToUtf8(v));
    std::vector<std::string> components;
    for (const auto& c : literal.components) components.push_back(cp1252ToUtf8(c));
    EXPECT_EQ(engine.List_ergeb, values) << what;
    EXPECT_EQ(engine.List_ASM, components) << what;
    EXPECT_EQ(engine.P1.value_or("P1"), cp1252ToUtf8(literal.P1)) << what;
    EXPECT_EQ(engine.txt_P1.value_or("txt_P1"), cp1252ToUtf8(literal.txt_P1)) << what;
    EXPECT_EQ(engine.lbll.value_or(""), cp1252ToUtf8(literal.lbll)) << what;
    EXPECT_EQ(engine.lblr.value_or(""), cp1252ToUtf8(literal.lblr)) << what;
    EXPECT_EQ(engine.Label1.value_or(""), literal.Label1) << what;
    EXPECT_EQ(engine.Label2.value_or(""), literal.Label2) << what;
    EXPECT_EQ(engine.ProgressBar1, literal.ProgressBar1) << what;
    EXPECT_EQ(engine.lngAsmPos, literal.lngAsmPos) << what;
    EXPECT_EQ(engine.lngAsmPrev, literal.lngAsmPrev) << what;
}

TEST(ExtractionDifferential, GeneratedFilesFullOfMarkers) {
    std::mt19937 rng(7u);
    const std::vector<std::string> tokens = {"#BasicData",
                                             "Wildfire 3.0",
                                             "\x14\xE3",
                                             "\xF7\x13",
                                             "3 3 ",
                                             "3 4 ",
                                             "@model_type",
                                             "\n",
                                             "\r\n",
                                             " ",
                                             "ASSEMBLY",
                                             "BENENNUNG",
                                             "MATL",
                                             "AB",
                                             "ZB",
                                             "STAHL",
                                             "3",
                                             "_",
                                             "-",
                                             "(1).",
                                             "\xC4\xF6\xFC",
                                             "\x00\x27\x88",
                                             "\xE3\x33",
                                             "x",
                                             "NUT-M8",
                                             "#UGC:2 ASSEMBLY 1412 0\n"};
    const std::vector<std::string> names = {"BENENNUNG", "MATL", "AB", "ZB", "3 3 ", "\xC4\xF6\xFC"};
    test::TempDir dir;
    for (int round = 0; round < 150; ++round) {
        std::uniform_int_distribution<int> pick(0, static_cast<int>(tokens.size()) - 1);
        std::uniform_int_distribution<int> gap(0, round % 3 == 0 ? 700 : 40);
        std::uniform_int_distribution<int> letter('A', 'Z');
        std::string bytes = round % 2 == 0 ? "#UGC:2 ASSEMBLY 1412 0\n" : "";
        const std::size_t size = 200 + static_cast<std::size_t>(round) * 150;
        while (bytes.size() < size) {
            bytes += tokens[static_cast<std::size_t>(pick(rng))];
            for (int g = gap(rng); g > 0; --g) bytes += static_cast<char>(letter(rng));
        }
        const std::string path = dir.file("gen.asm.1");
        test::writeBytes(path, bytes);
        std::vector<std::string> some(names.begin(),
                                      names.begin() + 1 + round % static_cast<int>(names.size()));
        expectSameRun(path, some, round % 3 != 1, "round " + std::to_string(round));
    }
}

TEST(ExtractionDifferential, RealModelFiles) {
    WURLO_REQUIRE_REALDATA();
    const std::vector<std::string> names = {"DESCRIPTION",     "MODELED_BY", "PART_TYPE", "TITLE",
                                            "SERIAL_TRACKING", "CAGE_CODE",  "MATL",      "BENENNUNG"};
    for (const auto& file : test::realModelFiles()) {
        const std::string name = file.filename().string();
        const bool isAssembly = name.find(".asm") != std::string::npos;
        expectSameRun(file.string(), names, isAssembly, name);
    }
}

}  // namespace
}  // namespace wurlo
