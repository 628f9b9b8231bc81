#include "typed/typed_note.h"

#include <gtest/gtest.h>

namespace wurlo::typed {
namespace {

TEST(TypedNote, SaysWhatTheReaderCouldNotRead) {
    struct Row {
        const char* name;
        const char* type;
        bool found, complete, componentsComplete;
        const char* note;
    };
    const Row rows[] = {
        {"everything read", "PART", true, true, true, ""},
        {"no table", "PART", false, false, true, "Die Datei hat keine lesbare Parametertabelle."},
        {"table cut short", "PART", true, false, true, "Die Parametertabelle ist unvollständig."},
        {"components of a part never count", "PART", true, true, false, ""},
        {"components may be incomplete", "ASSEMBLY", true, true, false,
         "Die Bauteilliste ist möglicherweise unvollständig."},
        {"both", "ASSEMBLY", true, false, false,
         "Die Parametertabelle ist unvollständig. Die Bauteilliste ist möglicherweise unvollständig."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TypedModel model;
        model.modelType = row.type;
        model.tableFound = row.found;
        model.complete = row.complete;
        model.componentsComplete = row.componentsComplete;
        EXPECT_EQ(typedModelNote(model), row.note);
    }
}

}  // namespace
}  // namespace wurlo::typed
