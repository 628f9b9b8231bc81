// The typed reader on the real model files (skipped when they are absent).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/real_data.h"
#include "typed/typed_reader.h"

namespace wurlo::typed {
namespace {

TypedModel readReal(const std::string& name) {
    const auto path = test::realModelFile(name);
    if (!path) {
        ADD_FAILURE() << name << " is missing from the real data";
        return {};
    }
    auto m = readTypedFile(*path);
    if (!m) {
        ADD_FAILURE() << name << ": " << m.error().message();
        return {};
    }
    return *m;
}

const TypedParameter* find(const TypedModel& m, const std::string& name) {
    for (const TypedParameter& p : m.parameters) {
        if (p.name == name) return &p;
    }
    return nullptr;
}
// A pointer into a temporary model would dangle as soon as the line ends.
const TypedParameter* find(TypedModel&&, const std::string&) = delete;

// The string values read by eye from the files.
TEST(RealFiles, StringValuesReadByEye) {
    WURLO_REQUIRE_REALDATA();
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> rows = {
        {"inlbs_part_solid.prt", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"inlbs_asm_design.asm", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"inlbs_part_sheetmetal.prt", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"mm_kg_sec_part.prt", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"mm_kg_sec_assy.asm", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"mm_kg_sec_sheet.prt", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"shaft.prt", {{"DESCRIPTION", "Standard Part"}, {"DATE", "13 May 99"}, {"MATL", "AL"}}},
        {"jaw_sub.asm", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"invalid-const.asm", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"plate.prt", {{"DESCRIPTION", "Standard Part"}, {"DATE", "13 May 99"}, {"MATL", "STL"}}},
        {"accessory.asm", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        // The first byte of these values is the escape in front of a byte
        // that would read as a token; it is not part of the text.
        {"GB_Yang.prt.1",
         {{"CTYDH", "WWW.CAXIT.COM"},
          {"CDWMC", "\xE7\xB2\xBE\xE8\xAF\x9A\xE7\xBD\x91"},
          {"CCPMC", "\xE7\xB2\xBE\xE8\xAF\x9A\xE7\xBD\x91"},
          {"CTYBZ", ""},
          {"CTYFM", "A4"}}},
        {"GB_Yang.asm.1",
         {{"CDWMC", "\xE7\xB2\xBE\xE8\xAF\x9A\xE7\xBD\x91"},
          {"CTYDH", "WWW.CAXIT.COM"},
          {"CCPMC", "\xE7\xB2\xBE\xE8\xAF\x9A\xE7\xBD\x91\xE7\xBB\x84\xE4\xBB\xB6"},
          {"CTYBZ", ""},
          {"CTYFM", "A4"}}},
        {"GB_Yang_sheetmetal.prt.1",
         {{"CTYDH", "WWW.CAXIT.COM"},
          {"CDWMC", "\xE7\xB2\xBE\xE8\xAF\x9A\xE7\xBD\x91"},
          {"CTYBZ", ""},
          {"CTYFM", "A4"}}},
        {"bracket.prt", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"kvt_339m3.prt",
         {{"DESCRIPTION", ""},
          {"MODELED_BY", ""},
          {"SUPPLIER", "KVT"},
          {"ARTICLENO", "KVT 339M3"},
          {"BOMINFO", "KVT 339M3"},
          {"CREATOR", "CADENAS GmbH"},
          {"NN", "TRISERT \xC2\xAE - for Thermosets"},
          {"NT", "Threaded inserts, for thermosetting polymers with large head"},
          {"NB", "KVT 339M3"},
          {"NBSYN", "KVT $BZC."}}},
        {"cube.prt", {{"DESCRIPTION", ""}, {"MODELED_BY", "CPL"}, {"CODE", ""}, {"ISSUE", "1.0"}}},
        {"wheel.asm", {{"DESCRIPTION", ""}, {"MODELED_BY", "CPL"}, {"CODE", ""}, {"ISSUE", "1.1"}}},
        {"mcm_51235k107.prt.1",
         {{"DESCRIPTION",
           "Universal Thread Polybutylene & Brass Fitting, Adapter for 1/4\" Tube OD x 1/8\" M"},
          {"MODELED_BY", ""},
          {"PRICE", "$1.89"}}},
        {"skf_61801.prt.1",
         {{"DESCRIPTION", "Open"}, {"MODELED_BY", ""}, {"PRICE", "$/ea"}, {"CAT_PART_NO", "Generic"}}},
        {"key.prt.1", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"motor.asm.16", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"mfg.asm.1", {{"MODELED_BY", ""}}},
        {"fridge.asm.4", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"door_r1.prt.1", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"asm0006truck.asm.3", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"bearing.prt.9", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"A.prt.1", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"brake.asm.4", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"shoes.prt.1", {{"DESCRIPTION", ""}, {"MODELED_BY", ""}}},
        {"connecting_shaft.prt.5", {{"DESCRIPTION", ""}}},
    };
    for (const auto& [file, values] : rows) {
        SCOPED_TRACE(file);
        const TypedModel m = readReal(file);
        EXPECT_TRUE(m.complete) << messageOf(m.problem);
        for (const auto& [name, value] : values) {
            const TypedParameter* p = find(m, name);
            ASSERT_NE(p, nullptr) << name;
            EXPECT_EQ(p->type, ParamType::String) << name;
            EXPECT_TRUE(p->decoded) << name;
            EXPECT_EQ(p->text, value) << name;
        }
    }
}

TEST(RealFiles, TemplateParametersOfTheSameFamilyAgree) {
    WURLO_REQUIRE_REALDATA();
    // leaf.prt.1 is a first save whose records have no backup copy;
    // mailbox.prt.6 and base_assembly.asm.1 come from the same template.
    const std::map<std::string, std::string> expected = {
        {"PART_TYPE", "Standard"}, {"TITLE", "Enter Title"},   {"DESCRIPTION", ""},
        {"SOURCE_DOC", ""},        {"SOURCE_DOC_TYPE", "DOC"}, {"ESD_SENSITIVE", ""},
        {"SHELF_LIFE_QTY", "0"},   {"SHELF_LIFE_UNIT", "dy"},  {"SERIAL_TRACKING", "No"},
        {"CAGE_CODE", "34860"},
    };
    for (const char* file : {"leaf.prt.1", "mailbox.prt.6", "base_assembly.asm.1"}) {
        SCOPED_TRACE(file);
        const TypedModel m = readReal(file);
        EXPECT_TRUE(m.complete) << messageOf(m.problem);
        for (const auto& [name, value] : expected) {
            const TypedParameter* p = find(m, name);
            ASSERT_NE(p, nullptr) << name;
            EXPECT_EQ(p->text, value) << name;
        }
    }
    EXPECT_EQ(readReal("leaf.prt.1").parameters.size(), 23u);
    EXPECT_EQ(readReal("base_assembly.asm.1").parameters.size(), 24u);
}

TEST(RealFiles, PersonalNamesHaveTheirLength) {
    WURLO_REQUIRE_REALDATA();
    // The values are personal names; only their length is checked here.
    for (const auto& [file, length] :
         {std::pair{"shaft.prt", 11}, std::pair{"plate.prt", 11}, std::pair{"connecting_shaft.prt.5", 6}}) {
        SCOPED_TRACE(file);
        const TypedModel m = readReal(file);
        const TypedParameter* p = find(m, "MODELED_BY");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->text.size(), static_cast<std::size_t>(length));
    }
}

TEST(RealFiles, NonStringTypes) {
    WURLO_REQUIRE_REALDATA();
    struct Row {
        const char* file;
        const char* name;
        ParamType type;
        const char* value;
    } rows[] = {
        {"GB_Yang.prt.1", "CDJZL", ParamType::Real, "0"},
        {"GB_Yang.prt.1", "CTYZYS", ParamType::Integer, "1"},
        {"GB_Yang.prt.1", "CTY", ParamType::YesNo, "YES"},
        {"GB_Yang_sheetmetal.prt.1", "SMT_DFLT_BEND_ANGLE", ParamType::Real, "90"},
        {"GB_Yang_sheetmetal.prt.1", "SMT_DFLT_MITER_CUT_OFFSET", ParamType::Real, "1.1"},
        {"mcm_51235k107.prt.1", "HOSE_OD", ParamType::Real, "6.35"},
        {"skf_61801.prt.1", "NB", ParamType::Integer, "12"},
        {"skf_61801.prt.1", "BD", ParamType::Real, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.name);
        const TypedModel m = readReal(row.file);
        const TypedParameter* p = find(m, row.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->type, row.type);
        EXPECT_TRUE(p->decoded);
        EXPECT_EQ(displayValue(*p), row.value);
    }
}

TEST(RealFiles, FeatureAndInactiveRecordsAreNotTheModels) {
    WURLO_REQUIRE_REALDATA();
    // A hole feature of kvt_339m3.prt has DESCRIPTION "M3" and its own
    // THREADS_PER_INCH; bracket.prt's holes bring CLASS, METRIC, ...
    const TypedModel kvt = readReal("kvt_339m3.prt");
    ASSERT_NE(find(kvt, "DESCRIPTION"), nullptr);
    EXPECT_EQ(find(kvt, "DESCRIPTION")->text, "");
    EXPECT_EQ(find(kvt, "THREADS_PER_INCH"), nullptr);
    const TypedModel bracket = readReal("bracket.prt");
    for (const char* name : {"CLASS", "METRIC", "FORM", "PLACEMENT", "DRILL_DIAMETER", "THREADS_PER_INCH"}) {
        EXPECT_EQ(find(bracket, name), nullptr) << name;
    }
    EXPECT_EQ(bracket.parameters.size(), 2u);
    // GB_Yang.prt.1 keeps about thirty inactive records (class -39), CGGBJ1 among them.
    const TypedModel yang = readReal("GB_Yang.prt.1");
    EXPECT_EQ(find(yang, "CGGBJ1"), nullptr);
}

TEST(RealFiles, MassEqualsVolumeTimesDensity) {
    WURLO_REQUIRE_REALDATA();
    int checked = 0;
    for (const auto& path : test::realModelFiles()) {
        const auto m = readTypedFile(path, ReadOptions{true});
        ASSERT_TRUE(m) << m.error().message();
        std::map<std::string, double> mp;
        for (const TypedParameter& p : m->massProperties) {
            if (p.type == ParamType::Real && p.decoded) mp[p.name] = p.real;
        }
        if (!mp.count("PRO_MP_MASS") || !mp.count("PRO_MP_VOLUME") || !mp.count("PRO_MP_DENSITY")) continue;
        if (mp["PRO_MP_VOLUME"] == 0.0) continue;
        SCOPED_TRACE(path.string());
        const double expected = mp["PRO_MP_VOLUME"] * mp["PRO_MP_DENSITY"];
        EXPECT_NEAR(mp["PRO_MP_MASS"], expected, std::abs(expected) * 1e-9);
        ++checked;
    }
    // bearing.prt.9, kvt_339m3.prt, skf_61801.prt.1 and asm0006truck.asm.3.
    EXPECT_GE(checked, 4);
}

std::vector<std::string> names(const std::vector<Component>& components) {
    std::vector<std::string> out;
    for (const Component& c : components)
        out.push_back(c.name + (c.kind == ComponentKind::Assembly ? "/asm" : ""));
    return out;
}

std::string bytesOf(const std::string& name) {
    const auto path = test::realModelFile(name);
    if (!path) {
        ADD_FAILURE() << name << " is missing from the real data";
        return {};
    }
    std::ifstream in(*path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RealFiles, ComponentsOfEveryRelease) {
    WURLO_REQUIRE_REALDATA();
    using V = std::vector<std::string>;
    struct Row {
        const char* file;
        ComponentSource source;
        V components;
    } rows[] = {
        {"jaw_sub.asm", ComponentSource::TextHeader, V{"JAW_SLIDE", "LEADSCREW", "HANDLE"}},
        // ROD is placed twice: its dependency record lists two placing
        // features (48 and 49, in short form "$48,49"), as the member list does.
        {"invalid-const.asm", ComponentSource::TextHeader,
         V{"BASE_PLATE", "HEAD_BLOCK", "JAW_FIXED", "ROD", "ROD", "JAW_SUB/asm"}},
        {"accessory.asm", ComponentSource::MemberList, V{"BODY", "SHAFT", "COVER", "ARM", "PLATE"}},
        {"base_assembly.asm.1", ComponentSource::MemberList,
         V{"XDUCER_MOLD_BASE_R0", "PRT0021", "PRT0022", "PRT0023", "PRT0024"}},
        {"asm0006truck.asm.3", ComponentSource::ComponentFeatures,
         V{"HANGER1", "ASM0006WHEEL/asm", "NUT", "ASM0006WHEEL2/asm", "NUT2", "BIGHEXBOLT"}},
        {"fridge.asm.4", ComponentSource::ComponentFeatures,
         V{"FRIDGE_BODY_R1", "DOOR_R1", "DOOR_INTERIOR", "DOOR_INTERIOR_RAIL", "HINGE_TOP"}},
        {"mm_kg_sec_assy.asm", ComponentSource::None, V{}},
        {"inlbs_asm_design.asm", ComponentSource::None, V{}},
        // Models without user parameters: their component lists read all the same.
        {"template.asm", ComponentSource::ComponentFeatures, V{"TEMPLATE"}},
        {"arduino_pro_mini.asm", ComponentSource::ComponentFeatures,
         V{"ARDUINO_PRO_MINI__STEP_AP214__H/asm"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const TypedModel m = readReal(row.file);
        EXPECT_EQ(names(m.components), row.components);
        EXPECT_TRUE(m.componentsNotInSolid.empty());
        if (!row.components.empty()) {
            EXPECT_EQ(m.componentSource, row.source);
        }
    }
    // Parts list no components, even where their solid has a member list.
    EXPECT_TRUE(readReal("shoes.prt.1").components.empty());
}

// The three assemblies whose lists were established record by record from
// their feature list, member list and dependency table.
TEST(RealFiles, ComponentsEstablishedFromTheFilesOwnRecords) {
    WURLO_REQUIRE_REALDATA();
    using V = std::vector<std::string>;
    struct Row {
        const char* file;
        ComponentSource source;
        V components;
        V notInSolid;
    } rows[] = {
        // Release 1458: the features are stored in a form the reader cannot
        // follow; the member list has the 13 members, their ids lead into the
        // dependency table, which names the bolts' family-table instances
        // and places eight more components that the solid does not hold.
        // The component feature of ENG_BLOCK_REAR in the model data is a
        // deleted one.
        {"engine.asm", ComponentSource::MemberList,
         V{"ENG_BLOCK_REAR", "ENG_BEARING", "ENG_BLOCK_FRONT", "ENG_BEARING", "CYLINDER", "BOLT_5-18<BOLT>",
           "BOLT_5-18<BOLT>", "BOLT_5-28<BOLT>", "BOLT_5-28<BOLT>", "BOLT_5-28<BOLT>", "CRANK_ASSY/asm",
           "PISTON_ASSY/asm", "CONNECTING_ROD"},
         V{"SPARK_PLUG", "MUFFLER", "BOLT_5-50<BOLT>", "BOLT_5-50<BOLT>", "CARBURETOR/asm", "BOLT_4-18<BOLT>",
           "COIL", "BOLT_4-18<BOLT>"}},
        // STD_BIT_25MM<STD_BIT> and STD_BIT_12MM<STD_BIT> are deleted
        // features (ids 55 and 54, in no other record); the two bits of the
        // dependency table are not members.
        {"drill_chuck_13.asm", ComponentSource::MemberList, V{"CHUCK_13", "CHUCK_COLLAR_13"},
         V{"STANDARD_BIT", "AUGER_BIT"}},
        // Release 1619: the two WHEEL records (ids 1722 and 2151) are deleted
        // features; the fourteen component features match the member list
        // id for id.
        {"edf_assy.asm", ComponentSource::ComponentFeatures,
         V{"EDF_BODY", "HP-MOTOR", "HP-MOTOR", "EDF27", "TURNIGY-NANO-TECH-180MAH", "EDF_MOTOR_CLAMP",
           "EDF_WHEEL/asm", "EDF_WHEEL/asm", "CUBE", "TGY-50090M", "EDF_COVER", "SWITCH_1", "HORN",
           "EDF_LINKAGE"},
         V{}},
        // Release 1619: a real of code EC in the eleventh feature's transform
        // stopped the reading there. The member list holds the first ten
        // component features, id for id; the eight after them are placed
        // but not in the solid.
        {"def_weapon.asm", ComponentSource::ComponentFeatures,
         V{"DEF_WEAPON_MOUNT", "HP-MOTOR", "HP-MOTOR", "DEF_GEARMOD_1/asm", "DEF_GEARMOD_1/asm",
           "WFM_0405_03_1", "DEF_GEARMOD_1/asm", "RS_612-6007", "RS_612-6007", "WFM_0405_03_1"},
         V{"G0_3-30", "DEF_THREADED_SHAFT", "HP-MOTOR", "DEF_COUPLER", "DEF_WEAPON_MOTOR_MOUNT", "GFM030403",
           "DEF_THREADED_SHAFT", "DEF_WEAPON_NUT"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const TypedModel m = readReal(row.file);
        EXPECT_EQ(m.componentSource, row.source);
        EXPECT_EQ(names(m.components), row.components);
        EXPECT_EQ(names(m.componentsNotInSolid), row.notInSolid);
        EXPECT_TRUE(m.componentsComplete) << messageOf(m.componentsProblem);
    }
}

// Every file here was saved by the CAD system and is whole: a flag on any of
// them is a false alarm.
TEST(RealFiles, NoFileIsFlaggedAsDamaged) {
    WURLO_REQUIRE_REALDATA();
    for (const auto& path : test::realModelFiles()) {
        SCOPED_TRACE(path.string());
        const auto m = readTypedFile(path, ReadOptions{true});
        ASSERT_TRUE(m) << m.error().message();
        EXPECT_TRUE(m->complete) << messageOf(m->problem);
        EXPECT_TRUE(m->componentsComplete) << messageOf(m->componentsProblem);
    }
}

// A copy cut anywhere in the component records gives the first components
// of the whole list, and says that it may be incomplete whenever it has
// fewer. A copy with token bytes overwritten is flagged or reads the same.
TEST(RealFiles, CutAndOverwrittenCopiesAreFlagged) {
    WURLO_REQUIRE_REALDATA();
    struct Row {
        const char* file;
        const char* holder;  // the records' field
    } rows[] = {
        {"engine.asm", "members"},      {"drill_chuck_13.asm", "members"}, {"edf_assy.asm", "model_ptr"},
        {"asm0007.asm.2", "model_ptr"}, {"baseplate.asm.2", "model_ptr"},  {"def_weapon.asm", "model_ptr"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string bytes = bytesOf(row.file);
        const TypedModel full = readTypedModel(bytes);
        ASSERT_TRUE(full.componentsComplete);
        const std::vector<std::string> whole = names(full.components);
        const std::size_t first = bytes.rfind(std::string(row.holder) + '\0');
        ASSERT_NE(first, std::string::npos);
        // From a little before the last section with records to its end.
        const std::size_t from = first > 2000 ? first - 2000 : 0;
        const std::size_t to = std::min(bytes.size(), first + 6000);
        for (std::size_t cut = from; cut < to; cut += 7) {
            const TypedModel m = readTypedModel(std::string_view(bytes).substr(0, cut));
            const std::vector<std::string> got = names(m.components);
            ASSERT_LE(got.size(), whole.size()) << "cut at " << cut;
            ASSERT_TRUE(std::equal(got.begin(), got.end(), whole.begin())) << "cut at " << cut;
            if (got.size() < whole.size()) {
                ASSERT_FALSE(m.componentsComplete) << "cut at " << cut;
            }
        }
        for (std::size_t at = from; at < to; ++at) {
            const auto b = static_cast<unsigned char>(bytes[at]);
            if (b != 0xE2 && b != 0xE3 && b != 0xF7) continue;
            std::string copy = bytes;
            for (std::size_t i = at; i < at + 3 && i < copy.size(); ++i) copy[i] = '\xFF';
            const TypedModel m = readTypedModel(copy);
            if (m.componentsComplete) {
                ASSERT_EQ(names(m.components), whole) << "overwritten at " << at;
            }
        }
    }
}

TEST(RealFiles, EveryCutOfATableEndsInAPrefix) {
    WURLO_REQUIRE_REALDATA();
    const auto path = test::realModelFile("kvt_339m3.prt");
    ASSERT_TRUE(path);
    std::ifstream in(*path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TypedModel full = readTypedModel(bytes);
    ASSERT_TRUE(full.complete);
    // From the table's start to past its model set, every byte.
    const std::size_t from = bytes.find("relsym_set_arr");
    ASSERT_NE(from, std::string::npos);
    for (std::size_t cut = from; cut < from + 1400; ++cut) {
        const TypedModel m = readTypedModel(std::string_view(bytes).substr(0, cut));
        ASSERT_LE(m.parameters.size(), full.parameters.size()) << cut;
        for (std::size_t i = 0; i < m.parameters.size(); ++i) {
            ASSERT_EQ(m.parameters[i].name, full.parameters[i].name) << cut;
            ASSERT_EQ(displayValue(m.parameters[i]), displayValue(full.parameters[i])) << cut;
        }
        if (m.parameters.size() < full.parameters.size()) {
            ASSERT_FALSE(m.complete) << cut;
            ASSERT_TRUE(m.problem) << cut;
        }
    }
}

}  // namespace
}  // namespace wurlo::typed
