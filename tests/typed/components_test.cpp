#include "typed/components.h"

#include <gtest/gtest.h>

#include <string>

#include "stream_bytes.h"
#include "typed/typed_reader.h"

namespace wurlo::typed {
namespace {

using namespace std::string_literals;
using test::StreamBytes;

std::string assemblyStart() {
    return "#UGC:2 ASSEMBLY 1836 1160 800 1 1 15 3400 2015480 000002cc \\\n#-END_OF_UGC_HEADER\n"s;
}

// `count` declarations of the component feature's holder where no section
// has begun: each one is a match that belongs to no section.
std::string strayDeclarations(std::size_t count) {
    std::string out;
    const std::string one = "\xE0\x00model_ptr\x00"s;
    out.reserve(one.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += one;
    return out;
}

// One component feature in a section of its own.
std::string componentSection(std::string_view name) {
    StreamBytes b;
    b.decl(0, "Sld_Feat").bytes({0xE3}).decl(0, "model_ptr").bytes({0xE3});
    b.decl(1, "object_type").bytes({2}).decl(0x0A, "name").text(name).bytes({0xF2, 0xF2, 0xF1});
    return "#FeatData\n" + b.str();
}

// Some megabytes of declarations before any section: each must cost no
// walk back to the file's start, or the read takes hours and the test
// hangs.
TEST(Components, MatchesOutsideEverySectionAreSkippedInOnePass) {
    const std::string stray = strayDeclarations(350'000);
    struct Row {
        const char* name;
        std::string file;
        std::vector<std::string> components;
    } rows[] = {
        {"no section at all", assemblyStart() + stray, {}},
        {"a section after them", assemblyStart() + stray + componentSection("BOLT"), {"BOLT"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TypedModel m = readTypedModel(row.file);
        std::vector<std::string> names;
        for (const Component& c : m.components) names.push_back(c.name);
        EXPECT_EQ(names, row.components);
    }
}

// A component feature behind a long text, then a byte the reader cannot
// follow: the later records are found by the bytes in front of the holder,
// which must not be compared whole at every byte of what follows.
std::string damagedAfterLongText(std::size_t textLength, const std::string& rest) {
    StreamBytes b;
    b.decl(0, "Sld_Feat")
        .bytes({0xE3})
        .decl(0x0A, "note")
        .text(std::string(textLength, 'A'))
        .decl(0x0A, "more")
        .text("");
    b.decl(0, "model_ptr").bytes({0xE3}).decl(1, "object_type").bytes({2}).decl(0x0A, "name").text("BOLT");
    b.bytes({0xFF, 0xFF, 0xFF});
    return assemblyStart() + "#FeatData\n" + b.str() + rest;
}

TEST(Components, RecordsAfterDamageAreFoundByTheLastBytesBeforeThem) {
    // Half a megabyte of text, then megabytes that match it at every byte.
    constexpr std::size_t kText = 500'000;
    const std::string likeTheText(8 * kText, 'A');
    // What every record starts with: the two texts' ends and the holder.
    const std::string inFront = likeTheText + "\0\0"s;
    struct Row {
        const char* name;
        std::string file;
        std::vector<std::string> components;
    } rows[] = {
        {"a record after a long run like the text",
         damagedAfterLongText(kText, inFront + "\xE3\x02NUT\0"s),
         {"BOLT", "NUT"}},
        {"the file ends in the bytes before a record", damagedAfterLongText(kText, inFront), {"BOLT"}},
        {"the file ends inside them", damagedAfterLongText(kText, "AAAA"), {"BOLT"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TypedModel m = readTypedModel(row.file);
        std::vector<std::string> names;
        for (const Component& c : m.components) names.push_back(c.name);
        EXPECT_EQ(names, row.components);
        EXPECT_FALSE(m.componentsComplete);
    }
}

}  // namespace
}  // namespace wurlo::typed
