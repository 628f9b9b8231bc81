#include "finder/report_writer_choice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace wurlo {
namespace {

// Names that a folder ignoring case or the composition of letters takes for
// one file must be written by one writer, or two writers could replace that file out of list order.
TEST(ReportWriterChoice, NamesThatMayBeOneFileShareAWriter) {
    struct Row {
        const char* a;
        const char* b;
    };
    const Row rows[] = {
        {"welle", "WELLE"},
        {"Welle_12", "wELLE_12"},
        {"mutter_\xC3\xA4", "MUTTER_\xC3\x84"},   // ä and Ä, two bytes each
        {"teil_\xC5\xBF", "TEIL_s"},              // a long s against s: other lengths
        {"deckel_\xC3\xA4", "Deckel_a\xCC\x88"},  // composed and decomposed umlaut
        {"k_1", "\xE2\x84\xAA_1"},                // k against the Kelvin sign
    };
    for (const std::size_t writers : {2U, 3U, 4U, 7U}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.a) + " / " + row.b + ", writers " + std::to_string(writers));
            EXPECT_EQ(reportWriterOf(row.a, writers), reportWriterOf(row.b, writers));
        }
    }
}

TEST(ReportWriterChoice, DistinctNamesSpreadOverEveryWriterAndStayInRange) {
    for (const std::size_t writers : {1U, 2U, 4U}) {
        std::set<std::size_t> used;
        for (int i = 0; i < 200; ++i) {
            const std::size_t writer = reportWriterOf("modell_" + std::to_string(i), writers);
            ASSERT_LT(writer, writers);
            used.insert(writer);
        }
        EXPECT_EQ(used.size(), writers);
    }
    EXPECT_EQ(reportWriterOf("", 4), reportWriterOf("", 4));
}

}  // namespace
}  // namespace wurlo
