/*
 * Takes apart a condition such as "model.mass>=2.5" and says in words why a text is none. split
 * cuts the text at its first sign, and conditionProblem checks the pieces against the table of
 * facts and the number reader. parseValueCondition builds a condition only where conditionProblem
 * has nothing to say, so the two cannot disagree.
 */
#include "index/value_condition.h"

#include <charconv>
#include <cmath>

#include "text/name_match.h"

namespace wurlo::index {
namespace {

struct FactName {
    const char* name;
    ModelFact fact;
    const char* column;
    bool numeric;
};

// The names must stand in lower case, because factNamed folds only the name it is asked for.
// `numeric` decides which tests conditionProblem allows. The message there lists the names by hand
// and must grow with this table.
constexpr FactName kFacts[] = {
    {"model.mass", ModelFact::Mass, "mass", true},
    {"model.volume", ModelFact::Volume, "volume", true},
    {"model.density", ModelFact::Density, "density", true},
    {"model.material", ModelFact::Material, "material", false},
    {"model.units", ModelFact::Units, "units", false},
};

const FactName& factName(ModelFact fact) {
    for (const FactName& f : kFacts)
        if (f.fact == fact) return f;
    // Reached only for a fact without a row in kFacts, which would then pass for the mass.
    return kFacts[0];
}

bool comparesNumbers(ValueTest test) {
    return test != ValueTest::Equal && test != ValueTest::Contains;
}

struct Split {
    std::string name;
    ValueTest test = ValueTest::Equal;
    std::string value;
};

// The first sign ends the name, and later ones belong to the value: "a=b=c" is the name "a" with
// the value "b=c". Spaces are kept on both sides. An empty name is no condition, but an empty
// value passes here.
std::optional<Split> split(const std::string& text) {
    const std::size_t at = text.find_first_of("=~<>");
    if (at == std::string::npos || at == 0) return std::nullopt;
    Split s{text.substr(0, at), ValueTest::Equal, {}};
    std::size_t valueAt = at + 1;
    switch (text[at]) {
        case '~':
            s.test = ValueTest::Contains;
            break;
        case '<':
        case '>': {
            // "d<=5" has its sign at 1 and '=' at 2, so the value starts at 3 and the test is
            // AtMost. The '=' must follow directly: "d=<5" is Equal with the value "<5".
            const bool orEqual = valueAt < text.size() && text[valueAt] == '=';
            if (orEqual) ++valueAt;
            if (text[at] == '<')
                s.test = orEqual ? ValueTest::AtMost : ValueTest::Below;
            else
                s.test = orEqual ? ValueTest::AtLeast : ValueTest::Above;
            break;
        }
        default:
            break;
    }
    s.value = text.substr(valueAt);
    return s;
}

}  // namespace

std::optional<double> numberOfText(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Reading must end at the end of the text, so "2.5 kg" is no number, nor is " 2" or "+2",
    // which from_chars does not accept. It does read "inf" and "nan"; the finite check turns them
    // away.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<ModelFact> factNamed(const std::string& name) {
    const std::string key = foldAsciiCase(name);
    for (const FactName& f : kFacts)
        if (key == f.name) return f.fact;
    return std::nullopt;
}

const char* factColumn(ModelFact fact) {
    return factName(fact).column;
}

std::string conditionProblem(const std::string& text) {
    const std::optional<Split> s = split(text);
    if (!s) return "a condition is NAME=VALUE, NAME~TEXT, or NAME<N, NAME<=N, NAME>N, NAME>=N";
    const std::optional<ModelFact> fact = factNamed(s->name);
    // Only an unknown name that begins with "model." is refused; another unknown name passes as a
    // parameter, whether or not a file has it.
    if (!fact && foldAsciiCase(s->name).rfind("model.", 0) == 0)
        return "\"" + s->name +
               "\" is no fact of the index; it knows model.mass, model.volume, model.density, "
               "model.material and model.units";
    if (comparesNumbers(s->test) && !numberOfText(s->value))
        return "\"" + text + "\" compares with a number, and \"" + s->value + "\" is none";
    if (fact && factName(*fact).numeric && s->test == ValueTest::Contains)
        return "\"" + s->name + "\" is a number: compare it with =, <, <=, > or >=";
    // The check on the comparing signs above lets Equal through, so "model.mass=heavy" is caught
    // here.
    if (fact && factName(*fact).numeric && !numberOfText(s->value))
        return "\"" + s->name + "\" is a number, and \"" + s->value + "\" is none";
    if (fact && !factName(*fact).numeric && comparesNumbers(s->test))
        return "\"" + s->name + "\" is a text: ask it with = or ~";
    return {};
}

std::optional<ValueCondition> parseValueCondition(const std::string& text) {
    if (!conditionProblem(text).empty()) return std::nullopt;
    // The check above has already split this text with success, so s holds a value. The number is
    // set for Equal and Contains too where the value reads as one: "LENGTH=12" carries both "12"
    // and 12.0.
    const std::optional<Split> s = split(text);
    ValueCondition c{s->name, s->test, s->value, factNamed(s->name), numberOfText(s->value)};
    return c;
}

}  // namespace wurlo::index
