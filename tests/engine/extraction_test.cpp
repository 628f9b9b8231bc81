// The pure extraction: values, their cleaning, the end-marker choice, the
// component scan, progress and the files that cannot be read.

#include "engine/extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model_file.h"
#include "tests/engine/model_bytes.h"

namespace wurlo {
namespace {

using test::modelBytes;

ExtractionResult run(const std::string& bytes, std::vector<std::string> names, bool isAssembly = false) {
    ExtractionInput input;
    input.bytes = bytes;
    input.names = std::move(names);
    input.isAssembly = isAssembly;
    return extractParameters(input);
}

TEST(CleanValue, DropsTheFirstCharacterAndTrimsARepeatedTail) {
    struct Case {
        std::string built;
        std::string value;
    } const cases[] = {
        {"xZB3ZB", "ZB3ZB"},       // k = 2 matches, but 5 is not longer than 5
        {"xABCD3ABCDAB", "ABCD"},  // k = 2 cuts 3, k = 3 cuts 4
        {"xAB3xAB", "AB3"},
        {"xAB3AB3AB", "AB3AB"},
        {"xABA3ABA", "ABA3A"},  // k = 1 already matches A with A
        {"x3", "- nicht belegt -"},
        {"3", "- nicht belegt -"},  // one character stays, but "3" means unset
        {"", "- nicht belegt -"},
        {"Q", "Q"},  // a single character is kept
        {"xQ", "Q"},
        {"x33", "33"},
        {"xSTAHL 1.0503", "STAHL 1.0503"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanValue(c.built), c.value) << c.built;
}

TEST(CleanValue, ShowsTheProbesOfTheLastPass) {
    std::string lbll;
    std::string lblr;
    (void)cleanValue("x0123456789abcdefghijklmnopqrstuvwxyz", &lbll, &lblr);
    EXPECT_EQ(lbll, "0123456789abcdefghij");
    EXPECT_EQ(lblr, "ghijklmnopqrstuvwxyz");
    (void)cleanValue("xAB", &lbll, &lblr);
    EXPECT_EQ(lbll, "AB");
    EXPECT_EQ(lblr, "AB");
}

TEST(HeaderRelease, NewerLayoutFromRelease1368On) {
    struct Case {
        const char* firstLine;
        bool newer;
    } const cases[] = {
        {"#UGC:2 PART 1368 660 0 1 1 15 2700 2006320 00000710", true},
        {"#UGC:2 PART/SHEETMETAL 1420 780 800", true},
        {"#UGC:2 ASSEMBLY 1474\n#- VERS", true},
        {"#UGC:2 ASSEMBLY 1474\r\n", true},
        {"#UGC:2 PART 99999999999999999999 1", true},
        {"#UGC:2 PART 1367 660 0", false},
        {"#UGC:2 PART 1116 480 0 1 1 15 2200 1999520", false},
        {"#UGC:1 PART 1420 0", false},
        {" #UGC:2 PART 1420 0", false},
        {"#UGC:2 PART x1420 0", false},
        {"#UGC:2 PART 14x20 0", false},
        {"#UGC:2  1420 0", false},
        {"#UGC:2 PART", false},
        {"#UGC:2 PART\n1420", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(headerReleaseUsesNewerLayout(c.firstLine), c.newer) << c.firstLine;
}

TEST(Extraction, EndMarkerFollowsTheFormatFlag) {
    struct Case {
        const char* what;
        std::string bytes;
        bool newer;
    } const cases[] = {
        {"old header, no text", "#UGC:2 PART 1116 480\n#BasicData", false},
        {"old header with the text", "#UGC:2 PART 1116 480\nHost 'x' Wildfire 3.0 ", true},
        {"new header without the text", "#UGC:2 PART 1412 760\n#BasicData", true},
        {"no header, the text", "abc Wildfire 3.0", true},
        {"no header, no text", "abc Wildfire 2.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.bytes, {"X"}).newerFormat, c.newer) << c.what;
}

// The characters taken depend on where the search results put the name and
// its end marker; each case pins one arrangement.
TEST(Extraction, ValuesFollowTheSearchPositions) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        std::string value;
        std::string label1;
        std::string label2;
    } const cases[] = {
        {"name in a later block: the byte after the name is skipped",
         modelBytes(9000, {{1, "#UGC:2 PART 1412 0\n"},
                           {100, "#BasicData"},
                           {5001, "NAME"},
                           {5005, std::string("z'\x88\x00\xE3"
                                              "3VALUE\x00\xF7\x14\xE3"
                                              "3VALUE\x00",
                                              21)}}),
         "NAME", "VALUE3", "5001", "5016"},
        {"name in the first block: the text begins inside the name",
         modelBytes(9000, {{4000, "#BasicData"}, {4100, "AB"}, {4102, "CD\xF7\x13"}}), "AB", "CD", "4098",
         "4102"},
        {"umlauts, slash and comma never reach the value",
         modelBytes(9000, {{5001, "NAME"},
                           {5005,
                            "zxA/B,C\xE4"
                            "D\xF7\x13"}}),
         "NAME", "ABCD", "5001", "5012"},
        {"marker further than half the found position: nothing taken",
         modelBytes(200, {{50, "AB"}, {80, "\xF7\x13"}}), "AB", "- nicht belegt -", "48", "78"},
        {"marker exactly half the found position away is still taken",
         modelBytes(9000, {{5000, "NAME"}, {5004, "zxVALUE"}, {7502, "\xF7\x13"}}), "NAME", "VALUE", "5000",
         "7500"},
        {"one byte further is too far",
         modelBytes(9000, {{5000, "NAME"}, {5004, "zxVALUE"}, {7503, "\xF7\x13"}}), "NAME",
         "- nicht belegt -", "5000", "7501"},
        {"no end marker after the name", modelBytes(9000, {{5001, "NAME"}, {5005, "zxVALUE"}}), "NAME",
         "- nicht belegt -", "5001", "0"},
        {"name not in the file", modelBytes(9000, {{5001, "\xF7\x13"}}), "NAME", "- nicht belegt -", "0",
         "5001"},
        {"name outside Windows-1252", modelBytes(9000, {{5001, "\xF7\x13"}}), "N精", "- nicht belegt -", "0",
         "5001"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.bytes, {c.name});
        ASSERT_EQ(r.List_ergeb.size(), 1u) << c.what;
        EXPECT_EQ(r.List_ergeb[0], c.value) << c.what;
        EXPECT_EQ(r.txt_P1, c.value) << c.what;
        EXPECT_EQ(r.Label1, c.label1) << c.what;
        EXPECT_EQ(r.Label2, c.label2) << c.what;
        EXPECT_EQ(r.P1, c.name) << c.what;
    }
}

TEST(Extraction, NameListAndProgress) {
    const std::string bytes = modelBytes(9000, {{5001, "NAME"}, {5005, "zxVALUE\xF7\x13"}});

    std::vector<double> bars;
    ExtractionInput input;
    input.bytes = bytes;
    input.names = {"NAME", "OTHER"};
    const auto r = extractParameters(input, [&](ExtractionStep step, const ExtractionResult& soFar) {
        EXPECT_EQ(step, ExtractionStep::Name);
        bars.push_back(soFar.ProgressBar1);
    });
    EXPECT_EQ(bars, (std::vector<double>{1800, 3600}));
    EXPECT_EQ(r.List_ergeb, (std::vector<std::string>{"VALUE", "- nicht belegt -"}));
    EXPECT_EQ(r.lbl_cnt, "2");
    EXPECT_EQ(r.lbl_status, "please wait...");

    // An empty entry ends the list; what follows it is not looked at.
    const auto cut = run(bytes, {"NAME", "", "OTHER"});
    EXPECT_EQ(cut.List_ergeb, (std::vector<std::string>{"VALUE"}));
    EXPECT_EQ(cut.P1, "");
    EXPECT_EQ(cut.lbl_cnt, "3");
    EXPECT_EQ(cut.ProgressBar1, 1200);

    const auto none = run(bytes, {});
    EXPECT_TRUE(none.List_ergeb.empty());
    EXPECT_EQ(none.lbl_cnt, "0");
    EXPECT_FALSE(none.P1.has_value());
    EXPECT_EQ(none.ProgressBar1, 0);
}

TEST(Extraction, FilesThatCannotBeReadGiveNoValues) {
    struct Case {
        ModelFileState state;
        std::string status;
    } const cases[] = {
        {ModelFileState::Missing, "Bitte zuerst eine Datei wählen !!! "},
        {ModelFileState::NotAFile, "Bitte zuerst eine Datei wählen !!! "},
        {ModelFileState::Unreadable, "Die Datei kann nicht gelesen werden: /m/x.prt.1"},
    };
    for (const auto& c : cases) {
        ExtractionInput input;
        input.state = c.state;
        input.names = {"A", "B"};
        input.path = "/m/x.prt.1";
        int steps = 0;
        const auto r = extractParameters(input, [&](ExtractionStep, const ExtractionResult&) { ++steps; });
        EXPECT_TRUE(r.List_ergeb.empty());
        EXPECT_EQ(r.lbl_status, c.status);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(r.P1, "B");
        EXPECT_EQ(r.ProgressBar1, 0);
        EXPECT_FALSE(r.Label1 || r.Label2 || r.txt_P1 || r.lbll || r.lblr);
    }
    ExtractionInput unreadable;
    unreadable.state = ModelFileState::Unreadable;
    unreadable.path = "x.prt.1";
    EXPECT_EQ(extractParameters(unreadable).lbl_status, "Die Datei kann nicht gelesen werden: x.prt.1")
        << "said also when there are no names to look for";
}

const std::string kAssemblyHeaderLine = "#UGC:2 ASSEMBLY 1412 760 800\n";

TEST(ComponentScan, RecordBeyondTheFirstBlockLosesItsFirstCharacters) {
    const std::string bytes = modelBytes(
        8000, {{1, kAssemblyHeaderLine}, {100, "3 3 BOLT_M8\n"}, {6001, "3 3 NUT-M8\n"}, {7000, "3 4 2\n"}});
    int passes = 0;
    ExtractionInput input;
    input.bytes = bytes;
    input.isAssembly = true;
    const auto r = extractParameters(input, [&](ExtractionStep step, const ExtractionResult&) {
        EXPECT_EQ(step, ExtractionStep::AssemblyPass);
        ++passes;
    });
    EXPECT_EQ(r.List_ASM, (std::vector<std::string>{
                              "folgende Teile sind in diese Baugruppe eingebaut:", "BOLT_M8", "M8"}));
    EXPECT_EQ(passes, 3);  // two records, then the pass at position 8 reading ASSEMBLY
    EXPECT_EQ(r.lngAsmPos, 8);
    EXPECT_EQ(r.lngAsmPrev, 6009);
    EXPECT_EQ(r.Label1, "8");
    EXPECT_EQ(r.Label2, "7000");
    EXPECT_EQ(r.txt_P1, "ASSEMBLY");
}

TEST(ComponentScan, NamesOfRecordsCloseTogether) {
    const std::string records =
        "#P_OBJECT 6\n@model_name 3 10\n"
        "3 3 BOLT_M8\n@model_type 4 1\n3 4 2\n3 5 383\n2 2 \n"
        "3 3 SCHRAUBE_\xC4\xD6\xDC\xE4\xF6\xFC\n3 4 2\n"
        "3 3 R(1).prt\r\n3 4 2\n"
        "3 3 ROD END\n3 4 2\n"
        "3 3 ASSEMBLY_SUB\n3 4 1\n"
        "3 3 \n3 4 2\n"
        "3 3 LAST\n";
    const auto r = run(modelBytes(0, {{1, kAssemblyHeaderLine}, {40, records}, {1000, "3 4 2\n"}}), {}, true);
    EXPECT_EQ(r.List_ASM,
              (std::vector<std::string>{"folgende Teile sind in diese Baugruppe eingebaut:", "BOLT_M8",
                                        "SCHRAUBE_ÄÖÜäöü", "R1prt", "ROD", "", "LAST"}));
}

TEST(ComponentScan, EndsWithoutRecordsAndWithoutEndMarkers) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> listed;  // after the header line
        int64_t pos;
        int64_t prev;
    } const cases[] = {
        {"no record: one pass at position 8, ASSEMBLY not listed",
         kAssemblyHeaderLine + "#BasicData",
         {},
         8,
         8},
        {"no record, another word at position 8", "abcdefgXYZ 123", {"XYZ"}, 8, 8},
        {"a record with no end marker after it, beyond position 20",
         modelBytes(7000, {{1, kAssemblyHeaderLine}, {6001, "3 3 NUT-M8\n"}}),
         {""},
         8,
         6009},
        {"empty file", "", {""}, 8, 8},
    };
    for (const auto& c : cases) {
        const auto r = run(c.bytes, {}, true);
        std::vector<std::string> expected{"folgende Teile sind in diese Baugruppe eingebaut:"};
        expected.insert(expected.end(), c.listed.begin(), c.listed.end());
        EXPECT_EQ(r.List_ASM, expected) << c.what;
        EXPECT_EQ(r.lngAsmPos, c.pos) << c.what;
        EXPECT_EQ(r.lngAsmPrev, c.prev) << c.what;
    }
}

TEST(ComponentScan, OnlyForAssembliesAndScansUnreadableFilesAsEmpty) {
    const std::string bytes = modelBytes(0, {{1, kAssemblyHeaderLine}, {100, "3 3 BOLT_M8\n3 4 2\n"}});
    const auto part = run(bytes, {}, false);
    EXPECT_TRUE(part.List_ASM.empty());
    EXPECT_EQ(part.lngAsmPos, 1);
    EXPECT_EQ(part.lngAsmPrev, 0);

    ExtractionInput missing;
    missing.state = ModelFileState::Missing;
    missing.bytes = bytes;  // not looked at
    missing.isAssembly = true;
    EXPECT_EQ(extractParameters(missing).List_ASM,
              (std::vector<std::string>{"folgende Teile sind in diese Baugruppe eingebaut:", ""}));
}

}  // namespace
}  // namespace wurlo
