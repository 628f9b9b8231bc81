#include "engine/table_values.h"

#include "engine/extraction.h"
#include "typed/typed_output.h"

namespace wurlo {
namespace {

std::vector<std::string> assemblyLines(const typed::TypedModel& model) {
    std::vector<std::string> lines;
    lines.reserve(model.components.size() + 1);
    lines.emplace_back(kAssemblyHeader);
    for (const typed::Component& c : model.components) lines.push_back(c.name);
    return lines;
}

}  // namespace

std::optional<TableValues> valuesFromTable(const typed::TypedModel& model,
                                           const std::vector<std::string>& names, bool isAssembly) {
    // A table cut short may lack a name that the file holds further on;
    // "- nicht belegt -" would then be a wrong answer.
    if (!model.tableFound || !model.complete) return std::nullopt;

    std::vector<std::string> listed;
    for (const std::string& name : names) {
        if (name.empty()) break;
        listed.push_back(name);
    }
    TableValues out;
    // Without names selectParameters would give every parameter.
    using Selection = std::vector<std::pair<std::string, const typed::TypedParameter*>>;
    const Selection selected = listed.empty() ? Selection{} : typed::selectParameters(model, listed);
    for (const auto& [name, p] : selected) {
        if (!p) {
            out.values.emplace_back(kValueNotSet);
            out.types.emplace_back();
        } else if (!p->decoded) {
            out.values.emplace_back(kValueNotReadable);
            out.types.emplace_back(typed::paramTypeName(p->type));
        } else if (p->type == typed::ParamType::NoValue) {
            out.values.emplace_back(kValueNotSet);
            out.types.emplace_back(typed::paramTypeName(p->type));
        } else {
            out.values.push_back(typed::displayValue(*p));
            out.types.emplace_back(typed::paramTypeName(p->type));
        }
    }
    if (isAssembly) out.components = assemblyLines(model);
    return out;
}

std::optional<std::vector<std::string>> componentLines(const typed::TypedModel& model) {
    if (model.componentSource == typed::ComponentSource::None) return std::nullopt;
    return assemblyLines(model);
}

}  // namespace wurlo
