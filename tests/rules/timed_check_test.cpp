#include "rules/timed_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace wurlo::rules {
namespace {

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TimedCheck, NothingHappensWithoutARulesFile) {
    test::TempDir dir;
    EXPECT_FALSE(checkTimedRun("", {"x.prt.1"}, dir.path().string()));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TimedCheck, WritesTheFindingsBesideTheReports) {
    test::TempDir dir;
    const auto rules = dir.path() / "regeln.txt";
    test::writeBytes(rules, "warning BENENNUNG present\n");
    const std::string missing = (dir.path() / "fehlt.prt.1").string();
    const auto outcome = checkTimedRun(rules.string(), {missing}, dir.path().string());
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(*outcome) << outcome->error().message();
    EXPECT_EQ((*outcome)->files, 1u);
    EXPECT_EQ((*outcome)->errors, 1u);  // the file cannot be read
    EXPECT_EQ((*outcome)->warnings, 0u);
    const std::string csv = readText(dir.path() / "Pruefung.csv");
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "Datei,Zeile,Regel",
                        0),
              0u)
        << csv;
    EXPECT_NE(csv.find("fehlt.prt.1"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "Pruefung.xlsx"));
}

TEST(TimedCheck, ARulesFileThatDoesNotParseWritesNothing) {
    test::TempDir dir;
    const auto rules = dir.path() / "regeln.txt";
    test::writeBytes(rules, "error A sometimes\n");
    const auto outcome = checkTimedRun(rules.string(), {"x.prt.1"}, dir.path().string());
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->error().kind(), ErrorKind::Damaged);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Pruefung.csv"));
}

}  // namespace
}  // namespace wurlo::rules
