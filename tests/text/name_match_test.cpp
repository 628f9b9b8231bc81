#include "text/name_match.h"

#include <gtest/gtest.h>

#include <string>

namespace wurlo {
namespace {

TEST(WildcardMatch, StarIsAnyRunAndCaseDoesNotCount) {
    struct Row {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Row rows[] = {
        {"*.prt.*", "a.prt.1", true},
        {"*.prt.*", "a.PRT.1", true},
        {"*.PRT.*", "a.prt.12", true},
        {"*.prt.*", "a.b.prt.3", true},
        {"*.prt.*", ".prt.", true},
        {"*.prt.*", "a.prt", true},  // a model file without its version
        {"*.prt.*", "a.prt.", true},
        {"*.prt.*", "a.prtx", false},
        {"*.*", "README", true},
        {"*.prt.*", "a.asm.1", false},
        {"*.prt.*", "a.prtx.1", false},
        {"*.asm.*", "ASSY.ASM.7", true},
        {"*", "anything", true},
        {"*", "", true},
        {"a*b*c", "axxbyybzc", true},
        {"a*b*c", "axxbyyd", false},
        {"?.prt.1", "\xc3\xa4.prt.1", true},  // "?" stands for one whole character
        {"?.prt.1", "ab.prt.1", false},
        {"x.prt.1", "x.prt.1", true},
        {"x.prt.1", "x.prt.10", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " / " + row.name);
        EXPECT_EQ(wildcardMatch(row.pattern, row.name), row.matches);
    }
}

TEST(NaturalLess, NumbersByValueLettersWithoutCaseTiesByBytes) {
    struct Row {
        const char* before;
        const char* after;
    };
    const Row rows[] = {
        {"x.prt.9", "x.prt.10"},
        {"x.prt.2", "x.prt.11"},
        {"a.prt.1", "B.prt.1"},
        {"A.prt.1", "b.prt.1"},
        {"X.prt.1", "x.prt.1"},   // equal but for case: bytes decide
        {"x.prt.01", "x.prt.1"},  // equal but for the leading zero: bytes decide
        {"part", "part.prt.1"},
        {"b9", "b10"},
        {"v99999999999999999999998", "v99999999999999999999999"},  // beyond 64 bits
        {"a1b2", "a1b10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.before) + " < " + row.after);
        EXPECT_TRUE(naturalLess(row.before, row.after));
        EXPECT_FALSE(naturalLess(row.after, row.before));
    }
    EXPECT_FALSE(naturalLess("same.prt.1", "same.prt.1"));
}

}  // namespace
}  // namespace wurlo
