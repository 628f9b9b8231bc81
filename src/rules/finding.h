#pragma once

// One finding of a check: a rule that a model file does not meet.

#include <string>
#include <vector>

#include "rules/rule_set.h"

namespace wurlo::rules {

struct Finding {
    std::string file;
    int line = 0;         // the rule's line in the rules file; 0 for a file that could not be read
    std::string rule;     // the rule as written
    std::string subject;  // the parameter's name or the fact ("model.mass")
    std::string found;    // the value found, or what stands for none ("- absent -")
    std::string wanted;   // what the rule wants, in words
    Severity severity = Severity::Error;
    std::string message;  // the office's own text; may be empty
};

// The outcome of one check run: the files looked at, in order, and the
// findings in file order and, within a file, in the rules' order.
struct CheckReport {
    std::size_t fileCount = 0;
    std::vector<std::string> files;  // every file looked at (see checkIndex)
    std::vector<Finding> findings;

    [[nodiscard]] std::size_t errorCount() const;
};

}  // namespace wurlo::rules
