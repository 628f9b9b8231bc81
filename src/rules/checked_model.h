#pragma once

// One model file as the rules look at it, from a model file read now
// (rules/model_from_file.h) or from a vault index (rules/index_check.h):
// the same rules then give the same findings, whatever the source.

#include <optional>
#include <string>
#include <vector>

#include "rules/model_facts.h"

namespace wurlo::rules {

struct CheckedParameter {
    std::string name;              // as the model spells it
    std::string key;               // the name folded to ASCII lower case
    std::string type;              // "string", "real", "integer", "yes/no", "none", "unknown"
    std::string value;             // as text (the typed reader's displayValue)
    std::optional<double> number;  // for real and integer values
};

// A parameter with its key made from its name.
[[nodiscard]] CheckedParameter checkedParameter(std::string name, std::string type, std::string value,
                                                std::optional<double> number = std::nullopt);

struct CheckedModel {
    std::string path;  // as given or as the index holds it, with the index's folder
    bool assembly = false;
    int release = 0;  // 0 when not known

    // Empty when the file was read; otherwise why not, in English. Such a
    // file gives one finding and is not checked further.
    std::string unreadable;
    bool tableFound = true;  // the parameter table was found; without it no parameter is known
    std::vector<CheckedParameter> parameters;

    std::vector<std::string> components;  // names as stored, in file order
    // The components at any level of the bill that could not be had (not
    // found, unreadable, a cycle), as "NAME: why"; nullopt when the bill was
    // not built.
    std::optional<std::vector<std::string>> billProblems;

    // nullopt when the source does not deliver the facts.
    std::optional<ModelFacts> facts;
};

}  // namespace wurlo::rules
