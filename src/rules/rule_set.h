#pragma once

// A rules file as the checker runs it: groups of files (selectors) and the
// rules that apply to each group. Made by parseRules (rules/rules_parser.h);
// docs/RULES.md describes the file's form.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace re2 {
class RE2;
}

namespace wurlo::rules {

enum class Severity { Error, Warning };

// "error", "warning".
[[nodiscard]] const char* severityName(Severity severity);

// Which files a section's rules apply to. Every condition that is set must
// hold; a list of patterns holds when one of them matches.
struct Selector {
    bool parts = true;
    bool assemblies = true;
    std::vector<std::string> namePatterns;    // wildcards on the file name, in any case
    std::vector<std::string> folderPatterns;  // wildcards on the folder or one of its tails
    std::optional<int> releaseLow;            // inclusive
    std::optional<int> releaseHigh;           // inclusive
};

// What a rule looks at.
enum class Subject {
    Parameter,   // a user parameter of the model, by name
    Mass,        // model.mass: the computed mass
    Density,     // model.density
    Material,    // model.material: the assigned material's name
    Units,       // model.units: the principal unit system's name
    Preview,     // model.preview
    Component,   // model.component PATTERN: a component by name
    Components,  // model.components: the whole bill
};

enum class Check {
    Present,
    Absent,
    NotEmpty,
    IsType,     // `type`
    Equals,     // values[0]; negated: not equal
    OneOf,      // values
    Less,       // number
    LessEqual,  // number
    Greater,    // number
    GreaterEqual,
    InRange,     // low .. high, both inclusive
    Like,        // a wildcard pattern, compiled into `regex`
    Matches,     // a regular expression, compiled into `regex`
    NotDefault,  // model.density: not the default density
    Found,       // model.components: every component file found and read
};

enum class ValueType { String, Number, Integer, YesNo };

struct Rule {
    int line = 0;          // 1-based line in the rules file
    std::string text;      // the rule as written, without its message
    std::size_t selector;  // index into RuleSet::selectors
    Severity severity = Severity::Error;
    std::string message;  // the office's own text; may be empty

    Subject subject = Subject::Parameter;
    std::string name;          // the parameter's name, or a component's name pattern
    std::string key;           // the parameter's name folded to ASCII lower case
    std::size_t keyIndex = 0;  // of `key` in RuleSet::parameterKeys()
    Check check = Check::Present;
    bool negated = false;  // !=, not-one-of, not-like, not-matches
    bool anyCase = false;  // values compare without regard to case
    ValueType type = ValueType::String;
    std::vector<std::string> values;
    // For = and one-of, made once when the rules are read: each value as a
    // number (nullopt for one that is none), and folded for any-case.
    std::vector<std::optional<double>> valueNumbers;
    std::vector<std::string> foldedValues;
    double number = 0;
    double low = 0;
    double high = 0;
    // Like and Matches; shared, since rules are copied and RE2 is not.
    std::shared_ptr<const re2::RE2> regex;
};

struct RuleSet {
    std::vector<Selector> selectors;  // the first one is every file
    std::vector<Rule> rules;          // in the file's order

    // The parameter names the rules look at, each once, folded to ASCII
    // lower case, in order of first use: an index is asked for these alone,
    // and a model's parameters are looked up once per key, not per rule.
    std::vector<std::string> keys;
    [[nodiscard]] const std::vector<std::string>& parameterKeys() const { return keys; }
    [[nodiscard]] bool needsComponents() const;
    [[nodiscard]] bool needsBill() const;
    [[nodiscard]] bool needsFacts() const;
};

}  // namespace wurlo::rules
