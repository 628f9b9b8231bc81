#include "rules/rule_checker.h"

#include <re2/re2.h>

#include <cstring>
#include <functional>
#include <memory>

#include "text/path_text.h"

namespace wurlo::rules {
namespace {

// Memory for the values kept and their answers, per checker: however many
// rules a key has and however long its values, a vault whose values are
// all different takes no more than this.
constexpr std::size_t kMostRememberedBytes = std::size_t{8} << 20;
// What a value kept costs besides its texts and answers: the map's node.
constexpr std::size_t kBytesPerValue = 96;
// After this many models, a key is no longer remembered unless at least
// half of them brought a value seen before: for a key of unique values
// (a drawing number) keeping them costs more than asking the rules.
constexpr std::size_t kTrialLookups = 1024;

uint64_t bitsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <class V>
std::size_t hashOf(const V& v) {
    std::size_t h = std::hash<std::string_view>()(v.text);
    h = h * 31 + std::hash<std::string_view>()(v.type);
    return h * 31 + std::hash<uint64_t>()(v.hasNumber ? v.numberBits : ~uint64_t{0});
}

// The part of a path before its file name, as it stands.
std::string_view folderPart(std::string_view path) {
    std::size_t at = path.size();
    while (at > 0 && !isFolderSeparator(path[at - 1])) --at;
    return path.substr(0, at);
}

}  // namespace

std::size_t RuleChecker::ValueHash::operator()(const Value& v) const {
    return hashOf(v);
}

std::size_t RuleChecker::ValueHash::operator()(const StoredValue& v) const {
    return hashOf(v);
}

RuleChecker::RuleChecker(const RuleSet& rules) : m_rules(rules) {
    for (Rule& r : m_rules.rules)
        if (r.regex) r.regex = std::make_shared<const RE2>(r.regex->pattern(), r.regex->options());
    m_keys.resize(m_rules.keys.size());
    m_place.assign(m_rules.rules.size(), std::string::npos);
    for (std::size_t i = 0; i < m_rules.rules.size(); ++i) {
        const Rule& r = m_rules.rules[i];
        m_subjects.push_back(subjectText(r));
        m_wanted.push_back(wantedText(r));
        if (dependsOnValueAlone(r) && r.keyIndex < m_keys.size()) {
            m_place[i] = m_keys[r.keyIndex].rules.size();
            m_keys[r.keyIndex].rules.push_back(i);
        }
    }
    for (const Selector& s : m_rules.selectors)
        m_anyFolderPatterns = m_anyFolderPatterns || !s.folderPatterns.empty();
    m_selected.resize(m_rules.selectors.size());
    m_folderSelected.resize(m_rules.selectors.size());
    m_answers.resize(m_keys.size());
}

void RuleChecker::selectFor(const CheckedModel& model) {
    if (m_anyFolderPatterns) {
        const std::string_view folder = folderPart(model.path);
        if (!m_folderKnown || folder != m_folderOfPath) {
            m_folderOfPath = folder;
            m_folderKnown = true;
            const std::string folded = folderOf(model.path);
            for (std::size_t i = 0; i < m_rules.selectors.size(); ++i)
                m_folderSelected[i] = selectsFolder(m_rules.selectors[i], folded);
        }
    }
    for (std::size_t i = 0; i < m_rules.selectors.size(); ++i) {
        const Selector& s = m_rules.selectors[i];
        m_selected[i] = selectsFile(s, model) && (s.folderPatterns.empty() || m_folderSelected[i]);
    }
}

RuleChecker::Answers* RuleChecker::remembered(KeyMemory& memory, const CheckedParameter& parameter) {
    const Value value{parameter.value, parameter.type, parameter.number.has_value(),
                      parameter.number ? bitsOf(*parameter.number) : 0};
    ++memory.lookups;
    Answers* answers = nullptr;
    if (const auto found = memory.values.find(value); found != memory.values.end()) {
        ++memory.repeats;
        answers = &found->second;
    } else {
        const std::size_t bytes = kBytesPerValue + parameter.value.size() + parameter.type.size() +
                                  memory.rules.size() * sizeof(Answer);
        if (m_rememberedBytes + bytes <= kMostRememberedBytes) {
            StoredValue stored{parameter.value, parameter.type, value.hasNumber, value.numberBits};
            answers = &memory.values.emplace(std::move(stored), Answers(memory.rules.size())).first->second;
            memory.bytes += bytes;
            m_rememberedBytes += bytes;
        }
    }
    if (memory.lookups == kTrialLookups && memory.repeats * 2 < memory.lookups) {
        memory.remembering = false;
        m_rememberedBytes -= memory.bytes;
        memory.bytes = 0;
        memory.values = {};
        return nullptr;
    }
    return answers;
}

void RuleChecker::answersFor(const CheckedModel& model, const KeyedParameters& keyed) {
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        KeyMemory& memory = m_keys[k];
        m_answers[k] = nullptr;
        // Without the table no value is known: the rules say so directly.
        if (!model.tableFound || keyed[k] == nullptr || memory.rules.empty() || !memory.remembering) continue;
        m_answers[k] = remembered(memory, *keyed[k]);
    }
}

void RuleChecker::check(const CheckedModel& model, const KeyedParameters& keyed, std::vector<Finding>& out) {
    if (!model.unreadable.empty()) {
        out.push_back(unreadableFinding(model));
        return;
    }
    selectFor(model);
    answersFor(model, keyed);
    for (std::size_t i = 0; i < m_rules.rules.size(); ++i) {
        const Rule& rule = m_rules.rules[i];
        if (!m_selected[rule.selector]) continue;
        Answers* answers = m_place[i] != std::string::npos ? m_answers[rule.keyIndex] : nullptr;
        if (answers == nullptr) {
            if (std::optional<RuleProblem> problem = ruleProblem(rule, model, keyed))
                out.push_back({model.path, rule.line, rule.text, m_subjects[i], std::move(problem->found),
                               m_wanted[i], problem->severity, rule.message});
            continue;
        }
        Answer& answer = (*answers)[m_place[i]];
        if (!answer.known) {
            answer.problem = ruleProblem(rule, model, keyed);
            answer.known = true;
            // The found texts count too: each is the value and a few words
            // at most, so the answers take little more than the values.
            if (answer.problem) {
                m_keys[rule.keyIndex].bytes += answer.problem->found.size();
                m_rememberedBytes += answer.problem->found.size();
            }
        }
        if (answer.problem)
            out.push_back({model.path, rule.line, rule.text, m_subjects[i], answer.problem->found,
                           m_wanted[i], answer.problem->severity, rule.message});
    }
}

}  // namespace wurlo::rules
