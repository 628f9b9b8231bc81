#include "index/text_fold.h"

#include <gtest/gtest.h>

namespace wurlo::index {
namespace {

TEST(TextFold, FoldsTheLettersOfTheModelFilesCodePage) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"STAHL verzinkt", "stahl verzinkt"},
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},  // ÄÖÜß -> äöüß
        {"\xC3\x80\xC3\x9E", "\xC3\xA0\xC3\xBE"},                                  // À Þ
        {"\xC3\x97", "\xC3\x97"},                                                  // × stays
        {"\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", "\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF"},  // Š Œ Ž Ÿ
        {"\xE7\xB2\xBE\xE8\xAF\x9A", "\xE7\xB2\xBE\xE8\xAF\x9A"},                  // other scripts stay
        {"\xC3", "\xC3"},                                                          // a cut sequence stays
    };
    for (const auto& c : cases) EXPECT_EQ(foldCase(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace wurlo::index
