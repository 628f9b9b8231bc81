#include "compare/model_comparison.h"

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "text/name_match.h"

namespace wurlo::compare {
namespace {

using Parameter = ModelSnapshot::Parameter;
using Placed = ModelSnapshot::Placed;

// The first parameter of each name, keyed by its folded name; the model
// keeps a name once, so a later one would be a damaged file's repeat.
std::map<std::string, const Parameter*> byName(const ModelSnapshot& m) {
    std::map<std::string, const Parameter*> out;
    for (const Parameter& p : m.parameters) out.emplace(foldAsciiCase(p.name), &p);
    return out;
}

void compareParameters(const ModelSnapshot& older, const ModelSnapshot& newer, ModelComparison& out) {
    const auto oldByName = byName(older);
    const auto newByName = byName(newer);
    for (const Parameter& p : newer.parameters) {
        const std::string key = foldAsciiCase(p.name);
        if (newByName.at(key) != &p) continue;
        const auto before = oldByName.find(key);
        ParameterChange c;
        c.name = p.name;
        c.newType = p.type;
        c.newValue = p.value;
        if (before == oldByName.end()) {
            c.change = Change::Added;
            out.parameters.push_back(std::move(c));
            continue;
        }
        c.oldType = before->second->type;
        c.oldValue = before->second->value;
        if (c.oldType == c.newType && c.oldValue == c.newValue) continue;
        c.change = Change::Changed;
        out.parameters.push_back(std::move(c));
    }
    for (const Parameter& p : older.parameters) {
        const std::string key = foldAsciiCase(p.name);
        if (oldByName.at(key) != &p || newByName.count(key) != 0) continue;
        ParameterChange c;
        c.name = p.name;
        c.change = Change::Removed;
        c.oldType = p.type;
        c.oldValue = p.value;
        out.parameters.push_back(std::move(c));
    }
}

using ComponentKey = std::pair<std::string, typed::ComponentKind>;

std::map<ComponentKey, int> countsOf(const ModelSnapshot& m) {
    std::map<ComponentKey, int> out;
    for (const Placed& c : m.components) out[{c.name, c.kind}] += c.count;
    return out;
}

void compareComponents(const ModelSnapshot& older, const ModelSnapshot& newer, ModelComparison& out) {
    const auto before = countsOf(older);
    const auto after = countsOf(newer);
    auto countIn = [](const std::map<ComponentKey, int>& counts, const ComponentKey& key) {
        const auto it = counts.find(key);
        return it == counts.end() ? 0 : it->second;
    };
    // A component listed twice in a snapshot is reported once.
    std::set<ComponentKey> reported;
    for (const Placed& c : newer.components) {
        const ComponentKey key{c.name, c.kind};
        const int oldCount = countIn(before, key);
        const int newCount = countIn(after, key);
        if (oldCount == newCount || !reported.insert(key).second) continue;
        out.components.push_back(
            {c.name, c.kind, oldCount == 0 ? Change::Added : Change::Changed, oldCount, newCount});
    }
    for (const Placed& c : older.components) {
        const ComponentKey key{c.name, c.kind};
        if (countIn(after, key) != 0 || !reported.insert(key).second) continue;
        out.components.push_back({c.name, c.kind, Change::Removed, countIn(before, key), 0});
    }
}

void addFact(ModelSnapshot& out, Fact fact, std::string shown, std::string compared = {}) {
    if (compared.empty()) compared = shown;
    out.facts.push_back({fact, std::move(shown), std::move(compared)});
}

void factsOf(const typed::TypedModel& model, ModelSnapshot& out) {
    if (model.mass) {
        if (model.mass->mass) addFact(out, Fact::Mass, typed::shortestDecimal(*model.mass->mass));
        addFact(out, Fact::Volume, typed::shortestDecimal(model.mass->volume));
        if (model.mass->density)
            addFact(out, Fact::Density,
                    typed::shortestDecimal(*model.mass->density) +
                        (model.mass->defaultDensity ? " (default)" : ""));
    }
    if (model.material) addFact(out, Fact::Material, model.material->name);
    if (!model.units.empty()) addFact(out, Fact::Units, model.units);
    if (model.thumbnail) {
        const typed::Thumbnail& t = *model.thumbnail;
        const std::string size =
            std::to_string(t.width) + "x" + std::to_string(t.height) + ", " + std::to_string(t.bytes) + " B";
        addFact(out, Fact::Preview, size,
                t.jpeg.empty() ? size : size + ", " + std::to_string(std::hash<std::string>{}(t.jpeg)));
    }
}

void compareFacts(const ModelSnapshot& older, const ModelSnapshot& newer, ModelComparison& out) {
    auto find = [](const ModelSnapshot& s, Fact fact) -> const ModelSnapshot::FactValue* {
        for (const auto& f : s.facts)
            if (f.fact == fact) return &f;
        return nullptr;
    };
    for (const Fact fact :
         {Fact::Mass, Fact::Volume, Fact::Density, Fact::Material, Fact::Units, Fact::Preview}) {
        const auto* before = find(older, fact);
        const auto* after = find(newer, fact);
        if (!before && !after) continue;
        if (before && after && before->compared == after->compared) continue;
        const Change change = !before ? Change::Added : !after ? Change::Removed : Change::Changed;
        out.facts.push_back(
            {fact, change, before ? before->shown : std::string(), after ? after->shown : std::string()});
    }
}

}  // namespace

const char* factName(Fact fact) {
    switch (fact) {
        case Fact::Mass:
            return "mass";
        case Fact::Volume:
            return "volume";
        case Fact::Density:
            return "density";
        case Fact::Material:
            return "material";
        case Fact::Units:
            return "units";
        case Fact::Preview:
            break;
    }
    return "preview";
}

const char* changeName(Change change) {
    switch (change) {
        case Change::Added:
            return "added";
        case Change::Removed:
            return "removed";
        case Change::Changed:
            break;
    }
    return "changed";
}

ModelSnapshot snapshotOf(const typed::TypedModel& model) {
    ModelSnapshot out;
    out.complete = model.complete && model.componentsComplete;
    out.parameters.reserve(model.parameters.size());
    for (const typed::TypedParameter& p : model.parameters)
        out.parameters.push_back(
            {p.name, typed::paramTypeName(p.type), p.decoded ? typed::displayValue(p) : p.raw});
    std::map<ComponentKey, std::size_t> at;
    for (const typed::Component& c : model.components) {
        const auto [it, first] = at.try_emplace({c.name, c.kind}, out.components.size());
        if (first)
            out.components.push_back({c.name, c.kind, 1});
        else
            ++out.components[it->second].count;
    }
    factsOf(model, out);
    return out;
}

ModelComparison compareSnapshots(const ModelSnapshot& older, const ModelSnapshot& newer) {
    ModelComparison out;
    out.oldComplete = older.complete;
    out.newComplete = newer.complete;
    compareParameters(older, newer, out);
    compareComponents(older, newer, out);
    compareFacts(older, newer, out);
    return out;
}

ModelComparison compareModels(const typed::TypedModel& older, const typed::TypedModel& newer) {
    return compareSnapshots(snapshotOf(older), snapshotOf(newer));
}

}  // namespace wurlo::compare
