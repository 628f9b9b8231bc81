#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/typed/stream_bytes.h"
#include "typed/typed_output.h"
#include "typed/typed_reader.h"

namespace wurlo::typed {
namespace {

using test::StreamBytes;

// Field numbers of the table below, as declared.
enum : int {
    // The numbers follow the order of the decl calls in fullTable, counted from 1: Sld_LargeText
    // 1, relsymdata 2, relsym_set_arr 3, id 4, type 5, symtbl 6. A declaration added or moved
    // there shifts the numbers after it.
    kSetArr = 3,
    kSetId = 4,
    kSymtbl = 6,
    kType = 11,
    kSval = 12,
    kBak = 13,
    kAccess = 14,
    kDval = 15,
};

// One record after the first: name, class, value struct with its type,
// backup null, access index; the next record is then predicted.
void record(StreamBytes& b, std::string_view name, std::initializer_list<int> cls, int type,
            std::initializer_list<int> value) {
    // The caller's value must bring its own terminating 0 for a string and, where the previous
    // record held a number, the jump to the right value field.
    b.bytes({0xE3}).text(name).bytes(cls).bytes({0x88, 0x20, 0xE3, type}).bytes(value);
    b.jump(kBak).bytes({0xE1}).jump(kAccess).bytes({0xF6});
}

// A model's own set with every kind of record, and a feature's set with a
// DESCRIPTION of its own.
std::string fullTable(std::initializer_list<int> lenValue = {0x2E, 0x49, 0x66}) {
    // lenValue replaces only the bytes of LEN's value. The default 2E 49 66 stands for the double
    // 40 49 66 66 66 66 66 66, which is 50.8.
    StreamBytes b;
    b.decl(0, "Sld_LargeText").bytes({0xE3}).decl(0, "relsymdata").bytes({0xE3});
    b.decl(0, "relsym_set_arr").bytes({0xF8, 2, 0xF7, kSetArr, 0xFB});
    b.bytes({0xE3}).decl(1, "id").bytes({0xF6}).decl(1, "type").bytes({2});
    // The count of 10 includes the records to be skipped: seven are expected back, and the old
    // MODELED_BY, PTC_SYSTEM and the nameless record make up the rest.
    b.decl(0, "symtbl").bytes({0xF8, 10, 0xF7, kSymtbl, 0xFB});
    b.bytes({0xE3}).decl(0x0A, "name").text("DESCRIPTION").decl(1, "sym_class").bytes({0x27});
    b.decl(1, "attr").bytes({0x88, 0x20}).decl(0, "value").bytes({0xE3}).decl(1, "type").bytes({0x33});
    // The backup repeats the value struct, so it jumps back to the type field already declared as
    // 11 instead of declaring it again.
    b.decl(0x0A, "value(s_val)")
        .text("Std")
        .decl(0, "bak_val")
        .bytes({0xF1, 0xE3})
        .jump(kType)
        .bytes({0x33})
        .text("Std");
    b.decl(1, "access_fn_idx").bytes({0xF6, 0xF1}).jump(kSymtbl);
    // an inactive leftover of the same name as the next
    record(b, "MODELED_BY", {0xF5, 0x27}, 0x33, {'o', 'l', 'd', 0});
    // Class 0x27 is 39. The F5 in the record above negates it to -39, the mark of an inactive
    // record, just as F5 05 in COUNT reads as -5.
    record(b, "MODELED_BY", {0x27}, 0x33, {'C', 'P', 'L', 0});
    // a real; its value field is declared where it is first used
    b.bytes({0xE3}).text("LEN").bytes({0x27, 0x88, 0x20, 0xE3, 0x32}).decl(2, "value(d_val)").bytes(lenValue);
    b.jump(kBak).bytes({0xE1}).jump(kAccess).bytes({0xF6});
    // a string after a number jumps to the string field
    record(b, "MAT", {0x27}, 0x33, {0xF7, kSval, 'S', 'T', 'L', 0});
    b.bytes({0xE3})
        .text("COUNT")
        .bytes({0x27, 0x88, 0x20, 0xE3, 0x34})
        .decl(1, "value(i_val)")
        .bytes({0xF5, 0x05});
    b.jump(kBak).bytes({0xE1}).jump(kAccess).bytes({0xF6});
    b.bytes({0xE3}).text("OK").bytes({0x27, 0x88, 0x20, 0xE3, 0x35}).decl(5, "value(l_val)").bytes({0x01});
    b.jump(kBak).bytes({0xE1}).jump(kAccess).bytes({0xF6});
    // This record has class 0x51 where the kept ones have 0x27; the next has the usual class but
    // no name. Neither may reach the result.
    record(b, "PTC_SYSTEM", {0x51}, 0x33, {0xF7, kSval, 's', 0});
    record(b, "", {0x27}, 0x33, {0});
    // Code 01 has no known length, so only the jump to the backup shows where the value ends. Its
    // four bytes must come back raw.
    record(b, "ODD", {0x27}, 0x32, {0xF7, kDval, 0x01, 0x15, 0x27, 0xE0});
    // the feature's set
    b.jump(kSetArr).bytes({0xE3}).jump(kSetId).bytes({0x05, 0x03, 0xF8, 0x01, 0xF7, kSymtbl, 0xFB});
    // Shares its name with the first record of the model's own set, so mixing the two sets would
    // show up as an extra DESCRIPTION.
    record(b, "DESCRIPTION", {0x27}, 0x33, {0xF7, kSval, 'h', 'o', 'l', 'e', 0});
    b.bytes({0xF2, 0xF1});
    return b.str();
}

struct Expect {
    std::string name;
    ParamType type;
    bool decoded;
    std::string value;  // displayValue, or the raw bytes when not decoded
};

// Compared by index, so the order is that of the stream. LEN has to stay at index 2, where the
// non-finite test looks for it.
const std::vector<Expect> kExpected = {
    {"DESCRIPTION", ParamType::String, true, "Std"}, {"MODELED_BY", ParamType::String, true, "CPL"},
    {"LEN", ParamType::Real, true, "50.8"},          {"MAT", ParamType::String, true, "STL"},
    {"COUNT", ParamType::Integer, true, "-5"},       {"OK", ParamType::YesNo, true, "YES"},
    {"ODD", ParamType::Real, false, "01 15 27 E0"},
};

// Passes when the model holds exactly the first count entries of kExpected. A failed ASSERT leaves
// only this function, so a caller that must stop has to ask HasFailure itself.
void expectPrefix(const TypedModel& m, std::size_t count) {
    ASSERT_LE(count, kExpected.size());
    ASSERT_EQ(m.parameters.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const TypedParameter& p = m.parameters[i];
        const Expect& e = kExpected[i];
        EXPECT_EQ(p.name, e.name);
        EXPECT_EQ(p.type, e.type) << e.name;
        EXPECT_EQ(p.decoded, e.decoded) << e.name;
        EXPECT_EQ(p.decoded ? displayValue(p) : p.raw, e.value) << e.name;
    }
}

TEST(ParameterTable, ReadsActiveUserRecordsOfTheModelsOwnSet) {
    const TypedModel m = readTypedModel(test::modelFile(fullTable()));
    EXPECT_TRUE(m.tableFound);
    EXPECT_TRUE(m.complete) << messageOf(m.problem);
    // Not the leftover "old", not the system or empty records, not the
    // feature's "hole".
    expectPrefix(m, kExpected.size());
}

TEST(ParameterTable, EveryCutEndsInAPrefixOfTheTable) {
    const std::string file = test::modelFile(fullTable());
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
        const TypedModel m = readTypedModel(std::string_view(file).substr(0, cut));
        // What was read is always the table's beginning, never a wrong
        // value, and a table is complete only with all of its records.
        if (m.parameters.size() > kExpected.size()) {
            ADD_FAILURE() << "cut " << cut << ": " << m.parameters.size() << " parameters";
            return;
        }
        expectPrefix(m, m.parameters.size());
        if (m.complete) {
            EXPECT_EQ(m.parameters.size(), kExpected.size());
        } else {
            EXPECT_TRUE(m.problem);
        }
        if (HasFailure()) {
            ADD_FAILURE() << "cut at " << cut;
            return;
        }
    }
    EXPECT_TRUE(readTypedModel(file).complete);
}

TEST(ParameterTable, NonFiniteRealsAreUndecodedWithTheirBytes) {
    struct Row {
        const char* name;
        std::initializer_list<int> bytes;
        const char* raw;
    } rows[] = {
        {"infinity", {0xED, 0x7F, 0xF0, 0, 0, 0, 0, 0, 0}, "ED 7F F0 00 00 00 00 00 00"},
        {"minus infinity", {0xED, 0xFF, 0xF0, 0, 0, 0, 0, 0, 0}, "ED FF F0 00 00 00 00 00 00"},
        {"NaN", {0xED, 0x7F, 0xF8, 0, 0, 0, 0, 0, 1}, "ED 7F F8 00 00 00 00 00 01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TypedFileResult r;
        r.file = "a.prt.1";
        r.read = true;
        r.model = readTypedModel(test::modelFile(fullTable(row.bytes)));
        // The value's length is known, so the records after it still read.
        EXPECT_TRUE(r.model.complete) << messageOf(r.model.problem);
        ASSERT_EQ(r.model.parameters.size(), kExpected.size());
        const TypedParameter& len = r.model.parameters[2];
        EXPECT_EQ(len.name, "LEN");
        EXPECT_EQ(len.type, ParamType::Real);
        EXPECT_FALSE(len.decoded);
        EXPECT_EQ(len.raw, row.raw);
        const std::string json = typedJsonLine(r, {"LEN"});
        EXPECT_NE(json.find("{\"name\":\"LEN\",\"type\":\"real\",\"value\":null,\"raw\":\"" +
                            std::string(row.raw) + "\"}"),
                  std::string::npos)
            << json;
        EXPECT_EQ(json.find("inf"), std::string::npos) << json;
        EXPECT_EQ(json.find("nan"), std::string::npos) << json;
    }
}

TEST(ParameterTable, OldestFormHasNoClassAndCountsEveryNamedRecord) {
    StreamBytes b;
    b.decl(0, "Sld_LargeText").bytes({0xE3}).decl(0, "relpar_sets").bytes({0xF8, 1, 0xF7, 2, 0xFB});
    b.bytes({0xE2})
        .decl(1, "id")
        .bytes({0xF6})
        .decl(1, "type")
        .bytes({2})
        .decl(0, "param_arr")
        .bytes({0xF8, 2, 0xF7, 5, 0xFB});
    b.bytes({0xE3})
        .decl(0x0A, "sym")
        .text("DESCRIPTION")
        .decl(0, "value")
        .bytes({0xE2})
        .decl(1, "type")
        .bytes({0x33});
    b.decl(0x0A, "value(s_val)")
        .text("Shaft")
        .decl(0, "bak_value")
        .bytes({0xF1, 0xE2})
        .jump(8)
        .bytes({0x33})
        .text("Shaft");
    b.decl(1, "attr").bytes({0, 0xF1}).jump(5);
    b.bytes({0xE3})
        .text("MODELED_BY")
        .bytes({0xE2, 0x33})
        .text("")
        .jump(10)
        .bytes({0xE2, 0x33})
        .text("")
        .jump(11)
        .bytes({0});
    b.bytes({0xF2});
    const TypedModel m = readTypedModel(test::modelFile(b.str(), "PART", 1116));
    EXPECT_TRUE(m.complete) << messageOf(m.problem);
    ASSERT_EQ(m.parameters.size(), 2u);
    EXPECT_EQ(m.parameters[0].name, "DESCRIPTION");
    EXPECT_EQ(m.parameters[0].text, "Shaft");
    EXPECT_EQ(m.parameters[1].name, "MODELED_BY");
    EXPECT_EQ(m.parameters[1].text, "");
}

// Tables of models without user parameters: the model's own set gives no
// table of records, or only the system records of `alt_symtbl`, and the
// mass property set follows it (or does not).
std::string tableWithoutUserRecords(bool modelSetLast, bool altRecords) {
    StreamBytes b;
    b.decl(0, "Sld_LargeText").bytes({0xE3}).decl(0, "relsymdata").bytes({0xE3});
    b.decl(0, "relsym_set_arr").bytes({0xF8, static_cast<int>(modelSetLast ? 1 : 2), 0xF7, 3, 0xFB});
    b.bytes({0xE3}).decl(1, "id").bytes({0xF6}).decl(1, "type").bytes({2});  // fields 4, 5
    int next = 6;
    if (altRecords) {
        // Field 6, then the record's fields 7 to 12, which the mass set's
        // `symtbl` uses again.
        b.decl(0, "alt_symtbl").bytes({0xF8, 1, 0xF7, 6, 0xFB});
        b.bytes({0xE3}).decl(0x0A, "name").text("PTC_COMMON_NAME").decl(1, "sym_class").bytes({0x51});
        b.decl(0, "value").bytes({0xE3}).decl(1, "type").bytes({0x33}).decl(0x0A, "value(s_val)").text("x");
        b.decl(0, "bak_val").bytes({0xE1});
        next = 13;
    }
    b.decl(1, "set_attr").bytes({0});
    ++next;
    if (!modelSetLast) {
        b.jump(3).bytes({0xE3}).jump(4).bytes({0xF5, 0x02, 0x02});
        const int symtbl = next;
        b.decl(0, "symtbl").bytes({0xF8, 1, 0xF7, symtbl, 0xFB}).bytes({0xE3});
        if (altRecords) {
            b.jump(7).text("PRO_MP_SOURCE").bytes({0x3C, 0xE3, 0x33}).text("GEOMETRY").bytes({0xE1});
        } else {
            b.decl(0x0A, "name").text("PRO_MP_SOURCE").decl(1, "sym_class").bytes({0x3C});
            b.decl(0, "value").bytes({0xE3}).decl(1, "type").bytes({0x33});
            b.decl(0x0A, "value(s_val)").text("GEOMETRY").decl(0, "bak_val").bytes({0xE1});
        }
    }
    b.bytes({0xF2, 0xF1});
    return b.str();
}

TEST(ParameterTable, AModelWithoutUserParametersIsWhole) {
    struct Row {
        const char* name;
        bool modelSetLast;
        bool altRecords;
    } rows[] = {
        {"no table of records, the mass set follows", false, false},
        {"no table of records, the last set", true, false},
        {"only system records, the mass set follows", false, true},
        {"only system records, the last set", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = test::modelFile(tableWithoutUserRecords(row.modelSetLast, row.altRecords));
        for (const bool mass : {false, true}) {
            const TypedModel m = readTypedModel(file, ReadOptions{mass});
            EXPECT_TRUE(m.tableFound);
            EXPECT_TRUE(m.complete) << messageOf(m.problem);
            EXPECT_TRUE(m.parameters.empty());
            if (mass && !row.modelSetLast) {
                ASSERT_EQ(m.massProperties.size(), 1u);
                EXPECT_EQ(m.massProperties[0].name, "PRO_MP_SOURCE");
                EXPECT_EQ(m.massProperties[0].text, "GEOMETRY");
            }
        }
        // Cut before the next set opens, a set without records may still
        // be waiting for them: not whole.
        if (!row.modelSetLast && !row.altRecords) {
            const std::size_t setAttr = file.find("set_attr");
            EXPECT_FALSE(readTypedModel(std::string_view(file).substr(0, setAttr - 2)).complete);
        }
    }
}

TEST(ParameterTable, AssemblyTakesTheSetOfTypeOne) {
    // The same table in an assembly: its own set has type 1, so the part
    // set above is not the assembly's.
    const TypedModel m = readTypedModel(test::modelFile(fullTable(), "ASSEMBLY"));
    EXPECT_TRUE(m.parameters.empty());
    EXPECT_TRUE(m.complete) << messageOf(m.problem);
}

TEST(ParameterTable, FilesWithoutTableSayWhy) {
    struct Row {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"text only", "#UGC:2 PART 1836 1160\nnothing here\n"},
        {"section without table",
         test::modelFile(StreamBytes().decl(0, "Sld_LargeText").bytes({0xE3, 0xF1}).str())},
        {"garbage section", test::modelFile(std::string("\xE0\x00Sld\x00\xE3\xFF\xFF\xFF", 9))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TypedModel m = readTypedModel(row.bytes);
        EXPECT_FALSE(m.tableFound);
        EXPECT_FALSE(m.complete);
        EXPECT_TRUE(m.problem);
        EXPECT_TRUE(m.parameters.empty());
    }
}

}  // namespace
}  // namespace wurlo::typed
