#include "rules/rule_check.h"

#include <re2/re2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "base/per_thread.h"
#include "bom/component_file.h"
#include "rules/number_text.h"
#include "text/name_match.h"
#include "text/path_text.h"

namespace wurlo::rules {
namespace {

constexpr const char* kAbsent = "- absent -";
constexpr const char* kEmpty = "- empty -";
constexpr const char* kNoTable = "- no parameter table -";
constexpr const char* kNotRead = "- not read -";

// The file name and the folder of a path, "/" and "\" both separating.
std::string_view fileNameOf(std::string_view path) {
    std::size_t at = path.size();
    while (at > 0 && !isFolderSeparator(path[at - 1])) --at;
    return path.substr(at);
}

// The folder itself or any of its tails after a separator: "norm*" takes
// /vault/normteile and /vault/normteile/din, "/vault/*" the whole vault.
bool folderMatches(const std::string& pattern, const std::string& folder) {
    if (wildcardMatch(pattern, folder)) return true;
    for (std::size_t at = folder.find('/'); at != std::string::npos; at = folder.find('/', at + 1))
        if (at + 1 < folder.size() && wildcardMatch(pattern, std::string_view(folder).substr(at + 1)))
            return true;
    return false;
}

// What the model holds for the rule's subject. The texts are views into
// the model, the rule or `owned`, so a Held is filled where it lives and
// never copied: a check runs for every file and rule.
struct Held {
    bool present = false;
    std::string_view text;  // the value as text, or why nothing is there
    std::string_view type;  // the parameter's type, "real" for the numeric facts
    std::optional<double> number;
    std::string owned;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // The value as a number, read from its text when it is not one itself.
    [[nodiscard]] std::optional<double> asNumber() const { return number ? number : parseNumber(text); }
};

void heldValue(const Rule& rule, const CheckedModel& model, const KeyedParameters& keyed, Held& held) {
    held.text = kAbsent;
    auto number = [&](const std::optional<double>& value) {
        if (!value) return;
        held.owned = numberText(*value);
        held.present = true;
        held.text = held.owned;
        held.type = "real";
        held.number = value;
    };
    auto text = [&](const std::optional<std::string>& value) {
        if (!value) return;
        held.present = true;
        held.text = *value;
        held.type = "string";
    };
    switch (rule.subject) {
        case Subject::Parameter:
            if (!model.tableFound) {
                held.text = kNoTable;
                return;
            }
            if (const CheckedParameter* p = keyed[rule.keyIndex]) {
                held.present = true;
                held.text = p->value;
                held.type = p->type;
                held.number = p->number;
            }
            return;
        case Subject::Mass:
            number(model.facts->mass);
            return;
        case Subject::Density:
            number(model.facts->density);
            return;
        case Subject::Material:
            text(model.facts->material);
            return;
        case Subject::Units:
            text(model.facts->units);
            return;
        case Subject::Preview:
            if (!model.facts->preview) return;
            held.present = true;
            held.text = model.facts->previewSize;
            return;
        case Subject::Component:
        case Subject::Components:
            return;
    }
}

// values[i] of the rule against the held value: as numbers when both are
// numbers, else as text (folded for any-case, whose values are folded once
// when the rules are read).
bool equalTo(const Rule& rule, const Held& held, const std::optional<double>& have, std::size_t i) {
    if (have && rule.valueNumbers[i]) return *have == *rule.valueNumbers[i];
    if (!rule.anyCase) return held.text == rule.values[i];
    return bom::foldName(held.text) == rule.foldedValues[i];
}

bool ofType(ValueType type, std::string_view held) {
    switch (type) {
        case ValueType::String:
            return held == "string";
        case ValueType::Number:
            return held == "real" || held == "integer";
        case ValueType::Integer:
            return held == "integer";
        case ValueType::YesNo:
            return held == "yes/no";
    }
    return false;
}

const char* typeWords(ValueType type) {
    switch (type) {
        case ValueType::String:
            return "a string";
        case ValueType::Number:
            return "a number";
        case ValueType::Integer:
            return "an integer";
        case ValueType::YesNo:
            return "yes/no";
    }
    return "";
}

std::string joined(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& v : values) out += (out.empty() ? "" : ", ") + v;
    return out;
}

// RE2's own match, without the layers of FullMatch and PartialMatch that
// fill arguments: a rule asks for none, and runs for every file.
bool wholeMatch(const RE2& re, std::string_view text) {
    return re.Match(text, 0, text.size(), RE2::ANCHOR_BOTH, nullptr, 0);
}

bool partMatch(const RE2& re, std::string_view text) {
    return re.Match(text, 0, text.size(), RE2::UNANCHORED, nullptr, 0);
}

// Nullopt when the value meets the rule; else the text of what was found.
std::optional<std::string> valueProblem(const Rule& rule, const Held& held, const CheckedModel& model) {
    if (rule.check == Check::Absent) {
        if (!held.present) return std::nullopt;
        return std::string(held.text);
    }
    if (!held.present) return std::string(held.text);
    switch (rule.check) {
        case Check::Present:
            return std::nullopt;
        case Check::NotEmpty: {
            const bool blank =
                std::all_of(held.text.begin(), held.text.end(), [](char c) { return c == ' ' || c == '\t'; });
            if (blank) return std::string(kEmpty);
            return std::nullopt;
        }
        case Check::IsType:
            if (ofType(rule.type, held.type)) return std::nullopt;
            return std::string(held.text) + " (" + std::string(held.type) + ")";
        case Check::Equals:
        case Check::OneOf: {
            const std::optional<double> have = held.asNumber();
            bool any = false;
            for (std::size_t i = 0; i < rule.values.size() && !any; ++i) any = equalTo(rule, held, have, i);
            if (any != rule.negated) return std::nullopt;
            return std::string(held.text);
        }
        case Check::Less:
        case Check::LessEqual:
        case Check::Greater:
        case Check::GreaterEqual:
        case Check::InRange: {
            const std::optional<double> n = held.asNumber();
            if (!n) return std::string(held.text) + " (not a number)";
            const double v = *n;
            bool ok = false;
            if (rule.check == Check::Less) ok = v < rule.number;
            if (rule.check == Check::LessEqual) ok = v <= rule.number;
            if (rule.check == Check::Greater) ok = v > rule.number;
            if (rule.check == Check::GreaterEqual) ok = v >= rule.number;
            if (rule.check == Check::InRange) ok = v >= rule.low && v <= rule.high;
            if (ok) return std::nullopt;
            return std::string(held.text);
        }
        case Check::Like:
            if (wholeMatch(*rule.regex, held.text) != rule.negated) return std::nullopt;
            return std::string(held.text);
        case Check::Matches:
            if (partMatch(*rule.regex, held.text) != rule.negated) return std::nullopt;
            return std::string(held.text);
        case Check::NotDefault:
            if (!model.facts->defaultDensity) return std::nullopt;
            return std::string(held.text) + " (default)";
        case Check::Absent:
        case Check::Found:
            break;
    }
    return std::nullopt;
}

std::optional<std::string> componentProblem(const Rule& rule, const CheckedModel& model) {
    const auto match = std::find_if(model.components.begin(), model.components.end(),
                                    [&](const std::string& c) { return wildcardMatch(rule.name, c); });
    const bool present = match != model.components.end();
    if (rule.check == Check::Present) {
        if (present) return std::nullopt;
        return std::string(kAbsent);
    }
    if (!present) return std::nullopt;
    return *match;
}

// A few of the bill's problems, so that the finding stays one line.
std::optional<std::string> billProblem(const CheckedModel& model) {
    if (!model.billProblems || model.billProblems->empty()) return std::nullopt;
    const std::vector<std::string>& problems = *model.billProblems;
    constexpr std::size_t kShown = 3;
    std::string text;
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i) text += (i ? "; " : "") + problems[i];
    if (problems.size() > kShown) text += "; and " + std::to_string(problems.size() - kShown) + " more";
    return text;
}

bool needsFacts(Subject subject) {
    return subject == Subject::Mass || subject == Subject::Density || subject == Subject::Material ||
           subject == Subject::Units || subject == Subject::Preview;
}

}  // namespace

std::string folderOf(std::string_view path) {
    std::string folder(path.substr(0, path.size() - fileNameOf(path).size()));
    while (folder.size() > 1 && isFolderSeparator(folder.back())) folder.pop_back();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

bool selectsFile(const Selector& s, const CheckedModel& model) {
    if (!(model.assembly ? s.assemblies : s.parts)) return false;
    if (s.releaseLow && (model.release == 0 || model.release < *s.releaseLow)) return false;
    if (s.releaseHigh && (model.release == 0 || model.release > *s.releaseHigh)) return false;
    if (!s.namePatterns.empty()) {
        const std::string_view name = fileNameOf(model.path);
        if (std::none_of(s.namePatterns.begin(), s.namePatterns.end(),
                         [&](const std::string& p) { return wildcardMatch(p, name); }))
            return false;
    }
    return true;
}

bool selectsFolder(const Selector& s, const std::string& folder) {
    return s.folderPatterns.empty() ||
           std::any_of(s.folderPatterns.begin(), s.folderPatterns.end(),
                       [&](const std::string& p) { return folderMatches(p, folder); });
}

bool selects(const Selector& s, const CheckedModel& model) {
    return selectsFile(s, model) && selectsFolder(s, folderOf(model.path));
}

void keyParameters(const RuleSet& rules, const CheckedModel& model, KeyedParameters& keyed) {
    // The first parameter of a name counts, as everywhere in the program.
    keyed.assign(rules.keys.size(), nullptr);
    for (const CheckedParameter& p : model.parameters) {
        for (std::size_t k = 0; k < rules.keys.size(); ++k)
            if (keyed[k] == nullptr && p.key == rules.keys[k]) keyed[k] = &p;
    }
}

std::optional<RuleProblem> ruleProblem(const Rule& rule, const CheckedModel& model,
                                       const KeyedParameters& keyed) {
    std::optional<std::string> problem;
    Severity severity = rule.severity;
    if (needsFacts(rule.subject) && !model.facts) {
        problem = kNotRead;
        severity = Severity::Warning;
    } else if (rule.subject == Subject::Component) {
        problem = componentProblem(rule, model);
    } else if (rule.subject == Subject::Components) {
        problem = billProblem(model);
    } else {
        Held held;
        heldValue(rule, model, keyed, held);
        problem = valueProblem(rule, held, model);
    }
    if (!problem) return std::nullopt;
    return RuleProblem{std::move(*problem), severity};
}

bool dependsOnValueAlone(const Rule& rule) {
    return rule.subject == Subject::Parameter && rule.check != Check::NotDefault &&
           rule.check != Check::Found;
}

// What the rule wants, in words, for the finding's column.
std::string wantedText(const Rule& rule) {
    const std::string no = rule.negated ? "not " : "";
    std::string words;
    switch (rule.check) {
        case Check::Present:
            words = rule.subject == Subject::Component ? "a component like " + rule.name : "present";
            break;
        case Check::Absent:
            words = rule.subject == Subject::Component ? "no component like " + rule.name : "absent";
            break;
        case Check::NotEmpty:
            words = "not empty";
            break;
        case Check::IsType:
            words = typeWords(rule.type);
            break;
        case Check::Equals:
            words = (rule.negated ? "!= " : "= ") + rule.values.front();
            break;
        case Check::OneOf:
            words = no + "one of " + joined(rule.values);
            break;
        case Check::Less:
            words = "< " + numberText(rule.number);
            break;
        case Check::LessEqual:
            words = "<= " + numberText(rule.number);
            break;
        case Check::Greater:
            words = "> " + numberText(rule.number);
            break;
        case Check::GreaterEqual:
            words = ">= " + numberText(rule.number);
            break;
        case Check::InRange:
            words = "from " + numberText(rule.low) + " to " + numberText(rule.high);
            break;
        case Check::Like:
            words = no + "like " + rule.values.front();
            break;
        case Check::Matches:
            words = no + "matching " + rule.values.front();
            break;
        case Check::NotDefault:
            words = "a density that is not the default";
            break;
        case Check::Found:
            words = "every component file found";
            break;
    }
    if (rule.anyCase) words += " (any case)";
    return words;
}

std::string subjectText(const Rule& rule) {
    switch (rule.subject) {
        case Subject::Parameter:
            return rule.name;
        case Subject::Mass:
            return "model.mass";
        case Subject::Density:
            return "model.density";
        case Subject::Material:
            return "model.material";
        case Subject::Units:
            return "model.units";
        case Subject::Preview:
            return "model.preview";
        case Subject::Component:
            return "model.component " + rule.name;
        case Subject::Components:
            return "model.components";
    }
    return {};
}

Finding unreadableFinding(const CheckedModel& model) {
    Finding f;
    f.file = model.path;
    f.subject = "file";
    f.found = model.unreadable;
    f.wanted = "a model file that can be read";
    return f;
}

void checkModel(const RuleSet& rules, const CheckedModel& model, std::vector<Finding>& out) {
    if (!model.unreadable.empty()) {
        out.push_back(unreadableFinding(model));
        return;
    }
    // Kept from model to model on each thread: a check runs for every file.
    std::vector<char>& selected = perThread<std::vector<char>, struct SelectedTag>();
    KeyedParameters& keyed = perThread<KeyedParameters, struct KeyedTag>();
    selected.assign(rules.selectors.size(), 0);
    const std::string folder = folderOf(model.path);
    for (std::size_t i = 0; i < rules.selectors.size(); ++i)
        selected[i] = selectsFile(rules.selectors[i], model) && selectsFolder(rules.selectors[i], folder);
    keyParameters(rules, model, keyed);
    for (const Rule& rule : rules.rules) {
        if (!selected[rule.selector]) continue;
        if (std::optional<RuleProblem> problem = ruleProblem(rule, model, keyed))
            out.push_back({model.path, rule.line, rule.text, subjectText(rule), std::move(problem->found),
                           wantedText(rule), problem->severity, rule.message});
    }
}

}  // namespace wurlo::rules
