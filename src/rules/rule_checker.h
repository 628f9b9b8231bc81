#pragma once

// A rule set made ready to check many models one after another on one
// thread. What the rules of a parameter say of a value is kept, so that a
// value that many models share (a material, a status) is checked once and
// not once per model; what the folder patterns say of a folder is kept
// likewise. The findings are checkModel's (rules/rule_check.h), in its
// order, and built by its steps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/checked_model.h"
#include "rules/finding.h"
#include "rules/rule_check.h"
#include "rules/rule_set.h"

namespace wurlo::rules {

class RuleChecker {
public:
    // Works on a copy of the rules with regular expressions of its own: RE2
    // keeps the states it has built behind a lock, which threads sharing one
    // expression would wait on.
    explicit RuleChecker(const RuleSet& rules);

    // As checkModel, with the model's parameter of each of the rules' keys
    // in `keyed` (as keyParameters finds them), so that a caller reading an
    // index fills them as it reads.
    void check(const CheckedModel& model, const KeyedParameters& keyed, std::vector<Finding>& out);

    [[nodiscard]] const RuleSet& rules() const { return m_rules; }

private:
    // A parameter's value as the rules see it: a value rule's answer
    // depends on nothing else.
    struct Value {
        std::string_view text;
        std::string_view type;
        bool hasNumber = false;
        uint64_t numberBits = 0;  // the double's bits, so that every number equals itself
    };
    struct StoredValue {
        std::string text;
        std::string type;
        bool hasNumber = false;
        uint64_t numberBits = 0;
    };
    struct ValueHash {
        using is_transparent = void;
        [[nodiscard]] std::size_t operator()(const Value& v) const;
        [[nodiscard]] std::size_t operator()(const StoredValue& v) const;
    };
    struct ValueEqual {
        using is_transparent = void;
        template <class A, class B>
        [[nodiscard]] bool operator()(const A& a, const B& b) const {
            return a.hasNumber == b.hasNumber && a.numberBits == b.numberBits && a.text == b.text &&
                   a.type == b.type;
        }
    };
    // One rule's answer for one value, found when a model first asks.
    struct Answer {
        bool known = false;
        std::optional<RuleProblem> problem;
    };
    using Answers = std::vector<Answer>;  // one per rule of the key, in the key's order
    struct KeyMemory {
        std::vector<std::size_t> rules;  // the key's value rules, by index
        std::unordered_map<StoredValue, Answers, ValueHash, ValueEqual> values;
        std::size_t bytes = 0;  // what the values kept and their answers take
        std::size_t lookups = 0;
        std::size_t repeats = 0;
        bool remembering = true;
    };

    void selectFor(const CheckedModel& model);
    void answersFor(const CheckedModel& model, const KeyedParameters& keyed);
    [[nodiscard]] Answers* remembered(KeyMemory& memory, const CheckedParameter& parameter);

    RuleSet m_rules;
    std::vector<std::string> m_subjects;  // per rule
    std::vector<std::string> m_wanted;    // per rule
    std::vector<std::size_t> m_place;     // per rule: its place among its key's value rules, or npos
    std::vector<KeyMemory> m_keys;        // per key of the rules
    std::size_t m_rememberedBytes = 0;

    // Of the model being checked.
    std::vector<char> m_selected;     // per selector
    std::vector<Answers*> m_answers;  // per key; null where the rules are asked directly
    bool m_anyFolderPatterns = false;
    bool m_folderKnown = false;
    std::string m_folderOfPath;          // the path's part before its name, as it stands
    std::vector<char> m_folderSelected;  // per selector, for that folder
};

}  // namespace wurlo::rules
