#pragma once

// Model files read now, for the rules: each file through the typed reader,
// an assembly's bill built where a rule asks for it, the files checked on
// several threads.

#include <functional>
#include <string>
#include <vector>

#include "rules/checked_model.h"
#include "rules/finding.h"
#include "rules/rule_set.h"
#include "typed/typed_model.h"

namespace wurlo::rules {

// The model as the rules see it; `billProblems` stays unset (see below).
[[nodiscard]] CheckedModel checkedModelOf(const std::string& path, const typed::TypedModel& model);

// Reads the file and, when the rules look at the bill and it is an
// assembly, builds its bill (the assembly's folder, then `searchFolders`).
[[nodiscard]] CheckedModel readCheckedModel(const std::string& path, const RuleSet& rules,
                                            const std::vector<std::string>& searchFolders = {});

struct FileCheckOptions {
    std::vector<std::string> searchFolders;
    int jobs = 0;  // 0: one per core
    // Asked between files; true leaves the files not yet started unchecked
    // (and not in the report).
    std::function<bool()> stopRequested;
};

// Every file against the rules; the report lists the files in the given
// order.
[[nodiscard]] CheckReport checkFiles(const RuleSet& rules, const std::vector<std::string>& files,
                                     const FileCheckOptions& options = {});

}  // namespace wurlo::rules
