#include "finder/output_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;

TEST(OutputTarget, ModelFileNamesAreKnownWhateverTheirCaseAndFolder) {
    struct Row {
        const char* path;
        bool model;
    };
    const Row rows[] = {
        {"teil.prt", true},           {"teil.prt.1", true},     {"TEIL.PRT.12", true},
        {"dir/x.asm", true},          {"C:\\d\\x.Asm.3", true}, {".bracket.prt.1", true},
        {"summe.csv", false},         {"teil.prt.csv", false},  {"teil.prt.", false},
        {"teil.prt.1a", false},       {"prt.1", false},         {"teil.prt1", false},
        {"x.asm.1/summe.csv", false}, {"mappe.xlsx", false},    {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(hasModelFileName(row.path), row.model);
    }
}

TEST(OutputTarget, ATargetThatIsAnInputOrWouldBeCollectedIsRefused) {
    test::TempDir dir;
    const fs::path model = dir.path() / "modell";  // an input of any name
    test::writeBytes(model, "model bytes");
    fs::create_symlink(model, dir.path() / "link.csv");
    fs::create_directories(dir.path() / "baum" / "sub");
    const std::vector<std::string> inputs = {model.string()};
    const std::string tree = (dir.path() / "baum").string();

    struct Row {
        const char* name;
        std::string target;
        std::optional<std::string> batch;
        bool refused;
    };
    const Row rows[] = {
        {"the input itself", model.string(), std::nullopt, true},
        {"the input by another spelling", (dir.path() / "baum" / ".." / "modell").string(), std::nullopt,
         true},
        {"a link to the input", (dir.path() / "link.csv").string(), std::nullopt, true},
        {"a model file's name", (dir.path() / "neu.asm.2").string(), std::nullopt, true},
        {"a name the batch collects, below it", (dir.path() / "baum" / "sub" / "t.prt.csv").string(), tree,
         true},
        {"the same name outside the batch", (dir.path() / "t.prt.csv").string(), tree, false},
        {"a table below the batch", (dir.path() / "baum" / "summe.csv").string(), tree, false},
        {"a new table", (dir.path() / "summe.csv").string(), std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Status checked = checkOutputTarget(row.target, inputs, row.batch);
        EXPECT_EQ(!checked.ok(), row.refused);
        if (!checked.ok()) {
            EXPECT_EQ(checked.error().kind(), ErrorKind::Refused);
            EXPECT_NE(checked.error().message().find(row.target), std::string::npos);
        }
    }
    EXPECT_EQ(test::readBytes(model), "model bytes") << "checking writes nothing";
}

}  // namespace
}  // namespace wurlo
