#include "typed/tagged_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/typed/stream_bytes.h"
#include "typed/stream_tokens.h"

namespace wurlo::typed {
namespace {

using test::StreamBytes;
using namespace token;
using namespace fieldkind;

// "name=value" for every value, in order; structures as "name{", nulls as
// "name~", arrays as "name[n]".
struct StreamRun {
    std::vector<std::string> values;
    StreamResult result;
};

StreamRun run(const std::string& bytes) {
    StreamRun out;
    TaggedStream s(bytes, 0, bytes.size());
    out.result = s.run([&](const StreamValue& v) {
        const std::string name(s.field(v.field)->name);
        switch (v.kind) {
            case ValueKind::Open:
                out.values.push_back(name + "{");
                break;
            case ValueKind::Null:
                out.values.push_back(name + "~");
                break;
            case ValueKind::Integer:
                out.values.push_back(name + "=" + std::to_string(v.integer));
                break;
            case ValueKind::Real:
                out.values.push_back(name + "=" + (v.real ? std::to_string(*v.real) : "?"));
                break;
            case ValueKind::Text:
                out.values.push_back(name + "='" + std::string(v.bytes) + "'");
                break;
            case ValueKind::Array:
            case ValueKind::StructArray:
                out.values.push_back(name + "[" + std::to_string(v.integer) + "]");
                break;
        }
        return true;
    });
    return out;
}

using Values = std::vector<std::string>;

TEST(TaggedStream, PredictsTheFieldThatFollowedLastTime) {
    StreamBytes b;
    b.decl(kStruct, "rec")
        .bytes({kOpenE3})
        .decl(kInteger, "a")
        .bytes({5})
        .decl(kInteger, "b")
        .bytes({6})
        .bytes({kClose1});
    b.jump(1).bytes({kOpenE3, 7, 8});  // a and b again, without jumps
    const StreamRun r = run(b.str());
    EXPECT_EQ(r.result.end, StreamEnd::Finished);
    EXPECT_EQ(r.values, (Values{"rec{", "a=5", "b=6", "rec{", "a=7", "b=8"}));
}

TEST(TaggedStream, FieldJumpOverridesThePrediction) {
    StreamBytes b;
    b.decl(kInteger, "a").bytes({1}).decl(kInteger, "b").bytes({2}).decl(kInteger, "c").bytes({3});
    b.jump(1).bytes({4}).jump(3).bytes({5}).jump(1).bytes({6}).bytes({7});  // a is now followed by c
    const StreamRun r = run(b.str());
    EXPECT_EQ(r.values, (Values{"a=1", "b=2", "c=3", "a=4", "c=5", "a=6", "c=7"}));
}

TEST(TaggedStream, ClosesTakeNoValue) {
    StreamBytes b;
    b.decl(kStruct, "s")
        .bytes({kOpenE3})
        .decl(kInteger, "x")
        .bytes({1, kClose0, kClose1, kClose2, kClose3, kCloseN, 0x05})
        .jump(2)
        .bytes({2});
    const StreamRun r = run(b.str());
    EXPECT_EQ(r.result.end, StreamEnd::Finished);
    EXPECT_EQ(r.values, (Values{"s{", "x=1", "x=2"}));
}

TEST(TaggedStream, IntegerForms) {
    struct Row {
        const char* name;
        std::vector<int> bytes;
        std::int64_t value;
    } rows[] = {
        {"one byte", {0x7F}, 127},
        {"two bytes", {0x88, 0x20}, 0x0820},
        {"two bytes max", {0xBF, 0xFF}, 0x3FFF},
        {"three bytes", {0xC1, 0x21, 0xB3}, 0x0121B3},
        {"EA three more", {kInteger3, 0x23, 0xB0, 0x69}, 0x23B069},
        {"EB four more", {kInteger4, 0x7E, 0x22, 0x77, 0xE0}, 0x7E2277E0},
        {"minus one", {kMinusOne}, -1},
        {"negated", {kNegate, 0x27}, -39},
        {"negated long", {kNegate, kInteger4, 0x4E, 0xF4, 0x48, 0x00}, -0x4EF44800},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string s;
        for (const int b : row.bytes) s += static_cast<char>(b);
        std::int64_t v = 0;
        EXPECT_EQ(readStreamInteger(s, 0, s.size(), v), s.size());
        EXPECT_EQ(v, row.value);
        for (std::size_t cut = 0; cut < s.size(); ++cut) {
            EXPECT_EQ(readStreamInteger(s, 0, cut, v), 0u) << "cut at " << cut;
        }
    }
    std::int64_t v = 0;
    const std::string doubled = "\xF5\xF5\x01";
    EXPECT_EQ(readStreamInteger(doubled, 0, doubled.size(), v), 0u);
}

TEST(TaggedStream, NullValuesForEveryKind) {
    StreamBytes b;
    b.decl(kStruct, "s").bytes({kNull}).decl(kInteger, "i").bytes({kNull}).decl(kText, "t").bytes({kNull});
    b.decl(kReal, "r").bytes({kNull});
    const StreamRun r = run(b.str());
    EXPECT_EQ(r.values, (Values{"s~", "i~", "t~", "r~"}));
}

TEST(TaggedStream, ArraysWithRepeatsAndRememberedLength) {
    StreamBytes b;
    // 1, repeated once, 2, repeated three times by count: six elements.
    b.decl(kInteger, "arr").bytes({kArray, 6, 1, kRepeat1, 2, kRepeatN, 3});
    b.decl(kInteger, "z").bytes({42});
    // The same field again leaves out the count: six more elements.
    b.jump(1).bytes({9, kRepeat2, 8, kRepeat3});
    b.jump(2).bytes({43});
    // A 4 x 3 matrix of reals: 1 0 0 0 three times.
    b.decl(kReal, "m")
        .bytes({kMatrix, 4, 3, 0x0F, 0x18, kRepeat2, 0x0F, 0x18, kRepeat2, 0x0F, 0x18, kRepeat2});
    b.jump(2).bytes({44});
    const StreamRun r = run(b.str());
    EXPECT_EQ(r.result.end, StreamEnd::Finished) << r.result.problem;
    EXPECT_EQ(r.values, (Values{"arr[6]", "z=42", "arr[6]", "z=43", "m[12]", "z=44"}));
}

TEST(TaggedStream, ArrayOfStructuresGivesItsElementsToTheField) {
    StreamBytes b;
    b.decl(kStruct, "list").bytes({kArray, 3, kJump, 1, kStructElements});
    b.bytes({kOpenE3}).decl(kInteger, "id").bytes({1}).bytes({kClose1});
    b.bytes({kNull});               // a null element: the list's field again
    b.jump(1).bytes({kOpenE3, 3});  // the third element, its id predicted
    const StreamRun r = run(b.str());
    EXPECT_EQ(r.result.end, StreamEnd::Finished) << r.result.problem;
    EXPECT_EQ(r.values, (Values{"list[3]", "list{", "id=1", "list~", "list{", "id=3"}));
}

// Inside an element the field after the list's own field is its first
// member; after a null element an opening without a jump is the next element
// of the list, not that member.
TEST(TaggedStream, AfterANullElementAnOpeningIsTheNextElement) {
    StreamBytes b;
    b.decl(kStruct, "list").bytes({kArray, 3, kJump, 1, kStructElements});
    b.bytes({kOpenE3}).decl(kInteger, "id").bytes({1});
    b.bytes({kNull});                       // the second element
    b.bytes({kOpenE3}).jump(2).bytes({3});  // the third, its id after a jump
    b.decl(kInteger, "after").bytes({9});
    const StreamRun r = run(b.str());
    EXPECT_EQ(r.result.end, StreamEnd::Finished) << r.result.problem;
    EXPECT_EQ(r.values, (Values{"list[3]", "list{", "id=1", "list~", "list{", "id=3", "after=9"}));
}

TEST(TaggedStream, TextWithEscapeAndNegativeNumbers) {
    StreamBytes b;
    b.decl(kText, "t")
        .bytes({kTextEscape, 0xE7, 0xB2, 0xBE, 0})
        .decl(kInteger, "n")
        .bytes({kNegate, 0x05})
        .decl(kText, "u")
        .text("");
    const StreamRun r = run(b.str());
    EXPECT_EQ(r.values, (Values{"t='\xE7\xB2\xBE'", "n=-5", "u=''"}));
}

TEST(TaggedStream, RealOfUnknownLengthEndsAtTheNextJump) {
    StreamBytes b;
    b.decl(kReal, "r")
        .bytes({0x01, 0x15, 0x27, 0xE0})
        .decl(kInteger, "i")
        .bytes({1})
        .jump(1)
        .bytes({0x01, 0x15, 0x27, 0xE0});
    b.jump(2).bytes({2});
    std::vector<std::string> raws;
    TaggedStream s(b.str(), 0, b.str().size());
    const StreamResult res = s.run([&](const StreamValue& v) {
        if (v.kind == ValueKind::Real) {
            EXPECT_FALSE(v.real.has_value());
            raws.emplace_back(v.bytes);
        }
        return true;
    });
    EXPECT_EQ(res.end, StreamEnd::Finished) << res.problem;
    // Once before a declaration, once before a jump.
    ASSERT_EQ(raws.size(), 2u);
    EXPECT_EQ(raws[0], std::string("\x01\x15\x27\xE0"));
    EXPECT_EQ(raws[1], std::string("\x01\x15\x27\xE0"));
}

TEST(TaggedStream, DamagedInputStopsWithAReason) {
    struct Row {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"jump to an undeclared field",
         StreamBytes().decl(kInteger, "a").bytes({1}).jump(9).bytes({1}).str()},
        {"value before any field", std::string("\x05", 1)},
        {"name without end", std::string("\xE0\x01"
                                         "abc",
                                         5)},
        {"kind out of range", std::string("\xE0\x40"
                                          "a\0\x01",
                                          5)},
        {"text without NUL", StreamBytes().decl(kText, "t").str() + "abc"},
        {"huge array", StreamBytes()
                           .decl(kInteger, "a")
                           .bytes({kArray, kInteger4, 0x7F, 0xFF, 0xFF, 0xFF, 1, kRepeatN, kInteger4, 0x7F,
                                   0xFF, 0xFF, 0xF0})
                           .str()},
        {"repeat before any element", StreamBytes().decl(kInteger, "a").bytes({kArray, 2, kRepeat1}).str()},
        {"struct field with a number", StreamBytes().decl(kStruct, "s").bytes({5}).str()},
        {"array of structures cut before its last element",
         StreamBytes()
             .decl(kStruct, "list")
             .bytes({kArray, 3, kJump, 1, kStructElements, kOpenE3})
             .decl(kInteger, "id")
             .bytes({1, kNull})
             .str()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const StreamRun r = run(row.bytes);
        EXPECT_EQ(r.result.end, StreamEnd::Damaged);
        EXPECT_FALSE(r.result.problem.empty());
        EXPECT_LE(r.result.position, row.bytes.size());
    }
}

// A text's end is found a word at a time: every length around the word
// and the short-search bounds reads back whole, with high bytes in it, and
// a last text without its NUL leaves the section damaged there.
TEST(TaggedStream, TextsOfEveryLengthEndAtTheirNul) {
    for (std::size_t length = 0; length <= 80; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(i % 2 ? 0x80 + i : 'a' + i % 26);
        StreamBytes b;
        b.decl(kText, "t").text(text).decl(kInteger, "n").bytes({1});
        const StreamRun whole = run(b.str());
        EXPECT_EQ(whole.result.end, StreamEnd::Finished);
        EXPECT_EQ(whole.values, (Values{"t='" + text + "'", "n=1"}));

        StreamBytes cut;
        cut.decl(kText, "t").bytes({'x'});
        const std::string bytes = cut.str() + text;  // no NUL after it
        const StreamRun r = run(bytes);
        EXPECT_EQ(r.result.end, StreamEnd::Damaged);
        EXPECT_TRUE(r.values.empty());
    }
}

// A muted field's values are walked but not handed over while muting is on:
// what follows them is still read by the prediction they set up, and the
// spans in front of a value count them.
TEST(TaggedStream, MutedFieldsAreWalkedButNotHandedOver) {
    StreamBytes b;
    b.decl(kStruct, "rec")
        .bytes({kOpenE3})
        .decl(kText, "skip")
        .text("xy")
        .decl(kInteger, "keep")
        .bytes({5})
        .bytes({kClose1});
    b.jump(1).bytes({kOpenE3}).text("abc").bytes({7});  // skip and keep again, predicted
    b.jump(1).bytes({kOpenE3}).text("d").bytes({9});
    const std::string bytes = b.str();
    const std::size_t keep7 = bytes.find('\x07');

    struct Case {
        const char* what;
        bool mute;
        bool muting;
        Values values;
    };
    const Case cases[] = {
        {"nothing muted",
         false,
         true,
         {"rec{", "skip='xy'", "keep=5", "rec{", "skip='abc'", "keep=7", "rec{", "skip='d'", "keep=9"}},
        {"muted, muting on", true, true, {"rec{", "skip='xy'", "keep=5", "rec{", "keep=7", "rec{", "keep=9"}},
        {"muted, muting off",
         true,
         false,
         {"rec{", "skip='xy'", "keep=5", "rec{", "skip='abc'", "keep=7", "rec{", "skip='d'", "keep=9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaggedStream s(bytes, 0, bytes.size());
        Values values;
        ValueSpan before[2];
        const StreamResult r = s.runKeepingValuesBefore([&](const StreamValue& v) {
            const std::string name(s.field(v.field)->name);
            if (name == "skip" && c.mute) {
                s.mute(v.field);
                s.setMuting(c.muting);
            }
            if (v.offset == keep7) {
                before[0] = s.valuesBefore()[0];
                before[1] = s.valuesBefore()[1];
            }
            if (v.kind == ValueKind::Open) values.push_back(name + "{");
            if (v.kind == ValueKind::Text) values.push_back(name + "='" + std::string(v.bytes) + "'");
            if (v.kind == ValueKind::Integer) values.push_back(name + "=" + std::to_string(v.integer));
            return true;
        });
        EXPECT_EQ(r.end, StreamEnd::Finished);
        EXPECT_EQ(values, c.values);
        // In front of keep=7: the opening and the text "abc", muted or not.
        EXPECT_EQ(bytes.substr(before[0].offset, before[0].length), "\xE3");
        EXPECT_EQ(bytes.substr(before[1].offset, before[1].length), std::string("abc") + '\0');
    }
}

// A new walk starts with muting off and no field muted.
TEST(TaggedStream, EveryWalkStartsWithNothingMuted) {
    StreamBytes b;
    b.decl(kInteger, "a").bytes({1}).decl(kInteger, "b").bytes({2}).jump(1).bytes({3});
    TaggedStream s(b.str(), 0, b.str().size());
    std::size_t first = 0;
    s.run([&](const StreamValue& v) {
        s.mute(v.field);
        s.setMuting(true);
        ++first;
        return true;
    });
    EXPECT_EQ(first, 2u);  // a and b once each; a again is muted
    std::size_t second = 0;
    s.run([&](const StreamValue&) {
        ++second;
        return true;
    });
    EXPECT_EQ(second, 3u);
}

// Streams keep the room for their fields from one to the next: a stream
// walked while another one is alive, and a stream after one that declared
// many more fields, read their own fields and nothing of the other's.
TEST(TaggedStream, StreamsAliveAtOnceAndOneAfterAnotherKeepTheirOwnFields) {
    StreamBytes small;
    small.decl(kInteger, "a").bytes({1}).decl(kText, "t").text("x").jump(1).bytes({3});
    StreamBytes large;
    for (int i = 0; i < 5000; ++i) large.decl(kInteger, "f" + std::to_string(i)).bytes({i % 100});
    const Values expected = {"a=1", "t='x'", "a=3"};
    EXPECT_EQ(run(small.str()).values, expected);
    {
        TaggedStream outer(large.str(), 0, large.str().size());
        std::size_t seen = 0;
        const StreamResult r = outer.run([&](const StreamValue& v) {
            if (v.field == 2) {
                EXPECT_EQ(run(small.str()).values, expected);  // a stream inside the walk
            }
            ++seen;
            return true;
        });
        EXPECT_EQ(r.end, StreamEnd::Finished);
        EXPECT_EQ(seen, 5000u);
        EXPECT_EQ(outer.fields().size(), 5000u);
    }
    const StreamRun after = run(small.str());
    EXPECT_EQ(after.values, expected);
    EXPECT_EQ(after.result.end, StreamEnd::Finished);
}

}  // namespace
}  // namespace wurlo::typed
