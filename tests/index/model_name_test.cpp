/*
 * Checks the naming rules for model files: modelKey turns a path into the lower-case model name,
 * and hasModelFileName tells whether a path has the form of a model file. Both run over tables of
 * paths with the expected answer beside each.
 */
#include "index/model_name.h"

#include <gtest/gtest.h>

#include <string>

#include "finder/output_target.h"

namespace wurlo::index {
namespace {

TEST(ModelName, KeyIsTheModelPartInLowerCase) {
    const struct {
        const char* input;
        const char* key;
    } cases[] = {
        {"welle.prt.3", "welle"},
        {"Welle.PRT.12", "welle"},
        {"x/y/getriebe.asm.1", "getriebe"},
        {"x\\y\\getriebe.asm", "getriebe"},
        {"KUGELLAGER_6206", "kugellager_6206"},
        {"a.prt.asm.2", "a.prt"},
        {"notes.txt", "notes.txt"},
        {"welle.prt.old", "welle.prt.old"},
    };
    // A single ending is taken off, with its version: a.prt.asm.2 loses .asm.2 and keeps a.prt.
    // Where .prt is followed by something other than a number, as in welle.prt.old, the whole name
    // is the key.
    for (const auto& c : cases) EXPECT_EQ(modelKey(c.input), c.key) << c.input;
}

TEST(ModelName, IndexNamesThatLookLikeModelFilesAreCaughtByTheSharedCheck) {
    const struct {
        const char* path;
        bool modelForm;
    } cases[] = {
        {"vault.prt", true},    {"vault.PRT.7", true},   {"dir/v.asm.12", true}, {"dir\\v.asm", true},
        {"vault.db", false},    {"vault.prt.db", false}, {"prt", false},         {"x.asm.", false},
        {"index.asm.x", false}, {".prt", true},
    };
    for (const auto& c : cases) EXPECT_EQ(wurlo::hasModelFileName(c.path), c.modelForm) << c.path;
}

}  // namespace
}  // namespace wurlo::index
