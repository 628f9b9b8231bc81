#include "typed/components.h"

#include <gtest/gtest.h>

#include <string>

#include "stream_bytes.h"
#include "typed/stream_tokens.h"
#include "typed/typed_reader.h"

namespace wurlo::typed {
namespace {

using namespace std::string_literals;
using test::StreamBytes;
using namespace token;
using namespace fieldkind;

std::string assemblyStart() {
    return "#UGC:2 ASSEMBLY 1836 1160 800 1 1 15 3400 2015480 000002cc \\\n#-END_OF_UGC_HEADER\n"s;
}

// `count` declarations of the component feature's holder where no section
// has begun: each one is a match that belongs to no section.
std::string strayDeclarations(std::size_t count) {
    std::string out;
    const std::string one = StreamBytes().decl(kStruct, "model_ptr").str();
    out.reserve(one.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += one;
    return out;
}

// One component feature in a section of its own.
std::string componentSection(std::string_view name) {
    StreamBytes b;
    b.decl(kStruct, "Sld_Feat").bytes({kOpenE3}).decl(kStruct, "model_ptr").bytes({kOpenE3});
    b.decl(kInteger, "object_type")
        .bytes({2})
        .decl(kText, "name")
        .text(name)
        .bytes({kClose2, kClose2, kClose1});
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
    b.decl(kStruct, "Sld_Feat")
        .bytes({kOpenE3})
        .decl(kText, "note")
        .text(std::string(textLength, 'A'))
        .decl(kText, "more")
        .text("");
    b.decl(kStruct, "model_ptr").bytes({kOpenE3}).decl(kInteger, "object_type").bytes({2});
    b.decl(kText, "name").text("BOLT");
    b.bytes({0xFF, 0xFF, 0xFF});  // no token
    return assemblyStart() + "#FeatData\n" + b.str() + rest;
}

TEST(Components, RecordsAfterDamageAreFoundByTheLastBytesBeforeThem) {
    // Half a megabyte of text, then megabytes that match it at every byte.
    constexpr std::size_t kTextLength = 500'000;
    const std::string likeTheText(8 * kTextLength, 'A');
    // What every record starts with: the two texts' ends and the holder.
    const std::string inFront = likeTheText + "\0\0"s;
    struct Row {
        const char* name;
        std::string file;
        std::vector<std::string> components;
    } rows[] = {
        {"a record after a long run like the text",
         damagedAfterLongText(kTextLength, inFront + StreamBytes().bytes({kOpenE3, 2}).text("NUT").str()),
         {"BOLT", "NUT"}},
        {"the file ends in the bytes before a record", damagedAfterLongText(kTextLength, inFront), {"BOLT"}},
        {"the file ends inside them", damagedAfterLongText(kTextLength, "AAAA"), {"BOLT"}},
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
