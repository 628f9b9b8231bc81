/*
 * Builds the German note by appending fixed sentences, with a space between them, so a model
 * without gaps yields an empty string.
 */
#include "typed/typed_note.h"

namespace wurlo::typed {

std::string typedModelNote(const TypedModel& model) {
    std::string note;
    const auto add = [&note](const char* sentence) {
        if (!note.empty()) note += ' ';
        note += sentence;
    };
    // A missing table takes precedence, so at most one sentence is about the table.
    if (!model.tableFound)
        add("Die Datei hat keine lesbare Parametertabelle.");
    else if (!model.complete)
        add("Die Parametertabelle ist unvollständig.");
    if (model.isAssembly() && !model.componentsComplete)
        add("Die Bauteilliste ist möglicherweise unvollständig.");
    return note;
}

}  // namespace wurlo::typed
