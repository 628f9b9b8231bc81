// What the bytes of a file say of it: a model file, none, or a damaged one.
#include "engine/model_file_verdict.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/model_file.h"
#include "tests/support/real_data.h"

namespace wurlo {
namespace {

ModelFileVerdict judge(const std::string& bytes) {
    WindowedBytes view(bytes);
    return judgeModelFile(view, bytes.find("#BasicData") != std::string::npos);
}

std::string randomBytes(std::size_t count) {
    std::mt19937 generator(24);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

TEST(ModelFileVerdict, OnlyWhatTheBytesShowCounts) {
    const std::string header = "#UGC:2 PART 1474 880 800 1 1 15 3100 2010180 000002cb\n#-END_OF_UGC_HEADER\n";
    const std::string toc = "#UGC_TOC 1 23 81 22\n";
    const std::string data = "#BasicData 2 ...\x14\xE3 values\n";
    const std::string end = "##########\n#END_OF_UGC\n";
    struct Row {
        const char* name;
        std::string bytes;
        ModelFileVerdict verdict;
    };
    const Row rows[] = {
        {"empty", "", ModelFileVerdict::NotAModelFile},
        {"random bytes", randomBytes(100000), ModelFileVerdict::NotAModelFile},
        {"a text file", "Einkaufsliste\nBrot\n", ModelFileVerdict::NotAModelFile},
        {"cut before its data", header + toc + "#BasicT", ModelFileVerdict::Damaged},
        {"later release without its end mark", header + toc + data, ModelFileVerdict::Damaged},
        {"later release, whole", header + toc + data + end, ModelFileVerdict::Model},
        {"end mark with a Windows line end", header + toc + data + "#END_OF_UGC\r\n",
         ModelFileVerdict::Model},
        // Earlier releases have no table of contents and end without the mark.
        {"earlier release, whole", header + "#P_OBJECT\n" + data + "x", ModelFileVerdict::Model},
        {"data without a first line", "junk #BasicData \x14\xE3", ModelFileVerdict::Model},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(judge(row.bytes), row.verdict);
    }
}

TEST(ModelFileVerdict, NoRealFileIsCalledDamagedOrNoModelFile) {
    WURLO_REQUIRE_REALDATA();
    for (const auto& path : test::realModelFiles()) {
        SCOPED_TRACE(path.filename().string());
        const ModelFile file = readModelFile(path.string());
        ASSERT_EQ(file.state, ModelFileState::Read);
        EXPECT_EQ(judge(file.bytes), ModelFileVerdict::Model);
        // The same file cut short is damaged.
        EXPECT_EQ(judge(file.bytes.substr(0, 1000)), ModelFileVerdict::Damaged);
    }
}

}  // namespace
}  // namespace wurlo
