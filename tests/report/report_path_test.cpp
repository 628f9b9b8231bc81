#include "report/report_path.h"

#include <gtest/gtest.h>

namespace wurlo {
namespace {

struct PathCase {
    const char* folder;
    char separator;
    const char* expected;
};

TEST(ReportPath, FolderTextAndBaseName) {
    const PathCase cases[] = {
        {"", '\\', "x__Parameter.txt"},
        {"", '/', "x__Parameter.txt"},
        // Bare drive and roots: the name follows directly.
        {"C:", '\\', "C:x__Parameter.txt"},
        {"C:\\", '\\', "C:\\x__Parameter.txt"},
        {"C:/", '/', "C:/x__Parameter.txt"},
        {"/", '/', "/x__Parameter.txt"},
        {"\\", '\\', "\\x__Parameter.txt"},
        // Longer texts always get a separator, also when they end in one.
        {"C:\\out", '\\', "C:\\out\\x__Parameter.txt"},
        {"C:\\out\\", '\\', "C:\\out\\\\x__Parameter.txt"},
        {"/tmp/out/", '/', "/tmp/out//x__Parameter.txt"},
        {"/tmp", '/', "/tmp/x__Parameter.txt"},
        // Short folder names are folders too, not a prefix of the file name.
        {"out", '/', "out/x__Parameter.txt"},
        {".", '/', "./x__Parameter.txt"},
        {"..", '/', "../x__Parameter.txt"},
        {"/ab", '/', "/ab/x__Parameter.txt"},
        {"ab/", '/', "ab//x__Parameter.txt"},
        {"a", '\\', "a\\x__Parameter.txt"},
        {"C:a", '\\', "C:a\\x__Parameter.txt"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.folder);
        EXPECT_EQ(reportPath(row.folder, "x", row.separator), row.expected);
    }
}

TEST(ReportPath, NativeSeparatorIsTheDefault) {
    EXPECT_EQ(reportPath("out", "x"), std::string("out") + kNativeSeparator + "x__Parameter.txt");
}

}  // namespace
}  // namespace wurlo
