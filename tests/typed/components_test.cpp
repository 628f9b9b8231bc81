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

}  // namespace
}  // namespace wurlo::typed
