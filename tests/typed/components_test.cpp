#include "typed/components.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/typed/stream_bytes.h"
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

// The sections an assembly keeps its components in, built token by token.
// Every list is an array of structures whose elements are values of the
// list's own field.
struct Feature {
    int id;
    std::string name;
};

// A feature list: each feature's id, then its component's model.
std::string featureSection(const std::vector<Feature>& features) {
    StreamBytes b;
    b.decl(kStruct, "Sld_FeatDefs").bytes({kOpenE3});
    b.decl(kStruct, "feat_defs_1000")
        .bytes({kArray, static_cast<int>(features.size()), kJump, 2, kStructElements});
    for (std::size_t i = 0; i < features.size(); ++i) {
        if (i == 0) {
            b.bytes({kOpenE3}).decl(kInteger, "id").bytes({features[i].id});
            b.decl(kStruct, "dat_ptr").bytes({kOpenE3}).decl(kStruct, "model_ptr").bytes({kOpenE2});
            b.decl(kInteger, "object_type").bytes({2}).decl(kText, "name").text(features[i].name);
        } else {
            b.jump(2).bytes({kOpenE3, features[i].id, kOpenE3, kOpenE2, 2}).text(features[i].name);
        }
    }
    return "#FeatDefs\n" + b.str();
}

// The deleted features the model keeps: one placed component.
std::string deletedFeatureSection(int id, std::string_view name) {
    StreamBytes b;
    b.decl(kStruct, "Sld_FullData").bytes({kOpenE3}).decl(kStruct, "alumni_feats").bytes({kOpenE3});
    b.decl(kInteger, "id").bytes({id}).decl(kStruct, "model_ptr").bytes({kOpenE2});
    b.decl(kInteger, "object_type").bytes({2}).decl(kText, "name").text(name);
    b.decl(kStruct, "next_feat_ptr").bytes({kNull});
    return "#FullMData\n" + b.str();
}

// Two deleted component features as the model data keeps them, with a byte
// between them that the reader cannot follow.
std::string damagedDeletedFeatures() {
    StreamBytes b;
    b.decl(kStruct, "Sld_FullData").bytes({kOpenE3}).decl(kStruct, "alumni_feats").bytes({kOpenE3});
    b.decl(kInteger, "id").bytes({48}).decl(kStruct, "dat_ptr(comp_data)").bytes({kOpenE3});
    b.decl(kInteger, "type").bytes({123}).decl(kStruct, "model_ptr").bytes({kOpenE2});
    b.decl(kInteger, "object_type").bytes({1}).decl(kText, "name").text("OLD");
    b.bytes({0xFF});
    b.decl(kStruct, "next_feat_ptr").bytes({kOpenE3, 49, kOpenE3, 123, kOpenE2, 1}).text("OLDER");
    return "#FullMData\n" + b.str();
}

// The solid's member list; `announced` may exceed what follows (a cut list).
std::string memberSection(const std::vector<Feature>& members, int announced = -1) {
    StreamBytes b;
    b.decl(kStruct, "Sld_Neutral").bytes({kOpenE3});
    b.decl(kStruct, "members")
        .bytes({kArray, announced >= 0 ? announced : static_cast<int>(members.size()), kJump, 2,
                kStructElements});
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i == 0) {
            b.bytes({kOpenE3}).decl(kInteger, "id").bytes({members[i].id});
            b.decl(kInteger, "type").bytes({2}).decl(kText, "name").text(members[i].name);
        } else {
            b.bytes({kOpenE3, members[i].id, 2}).text(members[i].name);
        }
    }
    return "#NeuAsmSld\n" + b.str();
}

struct Model {
    std::string name;
    std::string generic;
};
struct Dependency {
    int model;  // index into the models
    int id;     // the placing feature's id
};

std::string dependencySection(const std::vector<Model>& models, const std::vector<Dependency>& deps) {
    StreamBytes b;
    b.decl(kStruct, "p_dep_db").bytes({kOpenE3});
    b.decl(kStruct, "dep_db").bytes({kArray, static_cast<int>(deps.size()) + 1, kJump, 2, kStructElements});
    for (std::size_t i = 0; i < deps.size(); ++i) {
        if (i == 0) {
            b.bytes({kOpenE3}).decl(kInteger, "to_model_id").bytes({deps[i].model});
            b.decl(kInteger, "dep_type").bytes({2}).decl(kInteger, "obj_id").bytes({deps[i].id});
            b.decl(kInteger, "obj_type").bytes({3});
        } else {
            b.jump(2).bytes({kOpenE3, deps[i].model, 2, deps[i].id, 3});
        }
    }
    // A dependency of another kind, on no model of the list.
    b.jump(2).bytes({kOpenE3, kNegate, 3, 4, 0, 5});
    b.decl(kStruct, "model_db").bytes({kArray, static_cast<int>(models.size()), kJump, 7, kStructElements});
    for (std::size_t i = 0; i < models.size(); ++i) {
        if (i == 0) {
            b.bytes({kOpenE3}).decl(kInteger, "model_t_type").bytes({2});
            b.decl(kText, "model_name")
                .text(models[i].name)
                .decl(kText, "generic_name")
                .text(models[i].generic);
        } else {
            b.jump(7).bytes({kOpenE3, 2}).text(models[i].name).text(models[i].generic);
        }
    }
    return "#DEPDB_DATA\n" + b.str();
}

// Every whole model file ends in a mark, after sections the reader does not
// read and a table of contents.
const std::string kEndMark = "#IndentTag\n" + StreamBytes().decl(kStruct, "tag").bytes({kNull}).str() +
                             "\nIndentTag 7a2e4 66d 662 1619 b -1 3128 cd7f####\n#END_OF_UGC\n";

std::vector<std::string> namesOf(const std::vector<Component>& components) {
    std::vector<std::string> out;
    for (const Component& c : components) out.push_back(c.name);
    return out;
}

using Names = std::vector<std::string>;

TEST(Components, DeletedFeaturesAreNoComponents) {
    const TypedModel m = readTypedModel(assemblyStart() + deletedFeatureSection(48, "OLD") +
                                        featureSection({{39, "A"}, {41, "B"}}) + kEndMark);
    EXPECT_EQ(m.componentSource, ComponentSource::ComponentFeatures);
    EXPECT_EQ(namesOf(m.components), (Names{"A", "B"}));
    EXPECT_TRUE(m.componentsNotInSolid.empty());
    EXPECT_TRUE(m.componentsComplete) << messageOf(m.componentsProblem);
}

// Records found by their leading bytes after damage are deleted ones too
// when they lie behind the opening of the deleted features.
TEST(Components, DeletedFeaturesStayDeletedAfterDamage) {
    const TypedModel m =
        readTypedModel(assemblyStart() + damagedDeletedFeatures() + featureSection({{39, "A"}}) + kEndMark);
    EXPECT_EQ(namesOf(m.components), (Names{"A"}));
    EXPECT_FALSE(m.componentsComplete);
}

TEST(Components, AFeatureTheSolidDoesNotHoldIsListedApart) {
    const TypedModel m = readTypedModel(assemblyStart() + featureSection({{39, "A"}, {41, "B"}, {43, "C"}}) +
                                        memberSection({{39, "A"}, {43, "C"}}));
    EXPECT_EQ(namesOf(m.components), (Names{"A", "C"}));
    EXPECT_EQ(namesOf(m.componentsNotInSolid), (Names{"B"}));
}

// Where only deleted features can be read, the member list says what the
// assembly holds; the dependency table, joined by id, names the family-table
// instance behind a generic's name and the placed components the solid
// lacks, but not the deleted ones.
TEST(Components, MemberListCompletedFromTheDependencyTable) {
    const std::string deps = dependencySection({{"A", ""}, {"BOLT_5-18", "BOLT"}, {"SPARK", ""}, {"OLD", ""}},
                                               {{0, 39}, {1, 41}, {2, 45}, {1, 43}, {3, 48}});
    const TypedModel m = readTypedModel(assemblyStart() + deps + deletedFeatureSection(48, "OLD") +
                                        memberSection({{39, "A"}, {41, "BOLT"}, {43, "BOLT"}}) + kEndMark);
    EXPECT_EQ(m.componentSource, ComponentSource::MemberList);
    EXPECT_EQ(namesOf(m.components), (Names{"A", "BOLT_5-18<BOLT>", "BOLT_5-18<BOLT>"}));
    EXPECT_EQ(namesOf(m.componentsNotInSolid), (Names{"SPARK"}));
    EXPECT_TRUE(m.componentsComplete) << messageOf(m.componentsProblem);
}

// A copy cut between two sections reads like a whole file with fewer
// sections; only the missing end mark tells.
TEST(Components, AnAssemblyWithoutItsEndMarkIsFlagged) {
    const std::string file = assemblyStart() + memberSection({{39, "A"}});
    for (const auto& [end, complete] : {std::pair{std::string(), false}, std::pair{kEndMark, true},
                                        std::pair{kEndMark.substr(0, kEndMark.size() - 1) + "\r\n", true},
                                        std::pair{kEndMark.substr(0, kEndMark.size() - 4), false}}) {
        SCOPED_TRACE(end);
        const TypedModel m = readTypedModel(file + end);
        EXPECT_EQ(namesOf(m.components), (Names{"A"}));
        EXPECT_EQ(m.componentsComplete, complete);
    }
}

// The text block of the older releases: one entry per placing feature,
// whichever of the three forms lists them; a model without the list gives
// one; a placement the member list lacks is listed apart.
TEST(Components, TextHeaderGivesOneEntryPerPlacement) {
    const std::string header =
        "#UGC:2 ASSEMBLY 1415 760 800 1 1 15 3000 2008380 00000288 \\\n#-END_OF_UGC_HEADER\n"
        "#P_OBJECT 6\n@P_object 1 0\n0 1 ->\n@depend 2 0\n1 2 [4]\n2 2 \n"
        "@model_name 3 10\n3 3 PLATE\n@model_type 4 1\n3 4 2\n@comp_ids 15 1\n3 15 [1]\n4 15 39\n"
        "2 2 \n3 3 ROD\n3 4 2\n3 15 [2]\n$48,49\n"
        "2 2 \n3 3 PIN\n3 4 2\n3 15 [3]\n$60*2,61\n"
        "2 2 \n3 3 SUB\n3 4 1\n"
        "#END_OF_P_OBJECT\n";
    const TypedModel m = readTypedModel(
        header + memberSection({{39, "PLATE"}, {48, "ROD"}, {49, "ROD"}, {60, "PIN"}, {60, "PIN"}}) +
        kEndMark);
    EXPECT_EQ(m.componentSource, ComponentSource::TextHeader);
    EXPECT_EQ(namesOf(m.components), (Names{"PLATE", "ROD", "ROD", "PIN", "PIN", "SUB"}));
    EXPECT_EQ(namesOf(m.componentsNotInSolid), (Names{"PIN"}));
    EXPECT_EQ(m.components.back().kind, ComponentKind::Assembly);
}

// The placing features' ids of the text block are whole decimal ints: a
// sign other than '-', a trailing byte or a number past the int range is
// no id; lines may end in CRLF, and a block far from the file's start or
// behind bytes of its end mark's letters is still found.
TEST(Components, TextHeaderIdsAreWholeInts) {
    struct Row {
        const char* what;
        std::string ids;  // the id lines after "3 15 [n]"
        std::vector<std::int64_t> expected;
    } rows[] = {
        {"plain", "4 15 39\n4 15 40\n", {39, 40}},
        {"negative", "4 15 -5\n4 15 -0\n", {-5, 0}},
        {"largest and past the range",
         "4 15 2147483647\n4 15 2147483648\n4 15 -2147483648\n",
         {2147483647, -2147483648LL}},
        {"far past the range", "4 15 99999999999999999999\n4 15 7\n", {7}},
        {"plus sign, space, letter, lone minus", "4 15 +5\n4 15 5 \n4 15 5x\n4 15 -\n4 15 8\n", {8}},
        {"CRLF", "4 15 39\r\n4 15 40\r\n", {39, 40}},
        {"short form, an item that is no number passed over", "$11,12*2,x,13\n", {11, 12, 12, 13}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string file = "#UGC:2 ASSEMBLY 1415 0\n#-END_OF_UGC_HEADER\nJJ_OBJECT J\n" +
                                 std::string(3000, 'J') + "\n#P_OBJECT 6\n@depend 2 0\n2 2 \n" +
                                 "@model_name 3 10\n3 3 ROD\n@comp_ids 15 1\n3 15 [8]\n" + r.ids +
                                 "#END_OF_P_OBJEC\n#END_OF_P_OBJECT\n3 3 LATE\n";
        std::vector<std::int64_t> ids;
        for (const ComponentRecord& c : readHeaderDependencies(file)) {
            EXPECT_EQ(c.component.name, "ROD");
            if (c.id) ids.push_back(*c.id);
        }
        EXPECT_EQ(ids, r.expected);
    }
}

TEST(Components, ADamagedPlacementCountIsBounded) {
    const std::string header =
        "#UGC:2 ASSEMBLY 1415 0\n#-END_OF_UGC_HEADER\n#P_OBJECT 6\n@depend 2 0\n2 2 \n"
        "@model_name 3 10\n3 3 ROD\n@comp_ids 15 1\n3 15 [2000000000]\n$7*2000000000\n#END_OF_P_OBJECT\n";
    const TypedModel m = readTypedModel(header);
    EXPECT_EQ(m.components.size(), 100000u);
}

TEST(Components, AMemberListCutShortIsIncomplete) {
    const TypedModel m =
        readTypedModel(assemblyStart() + memberSection({{39, "A"}, {41, "B"}}, 3) + kEndMark);
    EXPECT_EQ(namesOf(m.components), (Names{"A", "B"}));
    EXPECT_FALSE(m.componentsComplete);
    EXPECT_TRUE(m.componentsProblem);
    // Nothing is listed apart when the list itself cannot be trusted.
    EXPECT_TRUE(m.componentsNotInSolid.empty());
}

}  // namespace
}  // namespace wurlo::typed
