#include "bom/bom_output.h"

#include <cmath>

#include "report/json_string.h"
#include "text/visible_text.h"

namespace wurlo::bom {
namespace {

using typed::ParamType;

std::string valueText(const typed::TypedParameter& p) {
    if (!p.decoded) return "not decodable, raw: " + (p.raw.empty() ? std::string("(none)") : p.raw);
    if (p.type == ParamType::NoValue) return "(no value)";
    return visibleText(typed::displayValue(p));
}

std::string jsonValue(const typed::TypedParameter& p) {
    if (!p.decoded || p.type == ParamType::NoValue) return "null";
    if (p.type == ParamType::String) return jsonString(p.text);
    if (p.type == ParamType::YesNo) return p.integer ? "true" : "false";
    return typed::displayValue(p);
}

std::string jsonOrNull(const std::optional<std::string>& text) {
    return text ? jsonString(*text) : "null";
}

std::string kindAndInstance(const BomRow& r) {
    std::string out = std::string("(") + typed::componentKindName(r.kind);
    if (r.instanceOf) out += ", instance of " + visibleText(*r.instanceOf);
    return out + ")";
}

std::string jsonNumberOrNull(std::optional<double> value) {
    return value && std::isfinite(*value) ? typed::shortestDecimal(*value) : "null";
}

}  // namespace

std::string bomTextRow(const BomRow& r) {
    std::string out;
    const std::string indent(static_cast<std::size_t>(2 * r.level.value_or(0)), ' ');
    out += indent;
    if (r.level.value_or(1) != 0) out += std::to_string(r.quantity) + " x ";
    out += visibleText(r.name) + " " + kindAndInstance(r) + "  " +
           (r.file ? visibleText(*r.file) : std::string("-"));
    if (r.mass && r.mass->mass) {
        out += "  mass " + typed::shortestDecimal(*r.mass->mass);
        if (r.mass->defaultDensity) out += " (density not set)";
    }
    if (!r.material.empty()) out += "  material " + visibleText(r.material);
    if (r.hasProblem()) {
        out += "  [" + rowProblemText(r);
        if (!r.problemDetail.empty()) out += ": " + r.problemDetail;
        out += "]";
    }
    out += '\n';
    for (const BomParameter& p : r.parameters) {
        out += indent + "    " + visibleText(p.name);
        if (p.value)
            out += std::string(" (") + typed::paramTypeName(p.value->type) + ") = " + valueText(*p.value);
        else
            out += "  absent";
        out += '\n';
    }
    return out;
}

std::string bomJsonLine(const BomRow& r) {
    std::string out = "{\"level\":" + (r.level ? std::to_string(*r.level) : std::string("null"));
    out += ",\"name\":" + jsonString(r.name);
    out += ",\"kind\":" + jsonString(typed::componentKindName(r.kind));
    out += ",\"quantity\":" + std::to_string(r.quantity);
    out += ",\"file\":" + jsonOrNull(r.file);
    out += ",\"instance_of\":" + jsonOrNull(r.instanceOf);
    const std::string problem = rowProblemText(r);
    out += ",\"problem\":" + (problem.empty() ? std::string("null") : jsonString(problem));
    out += ",\"mass\":" + jsonNumberOrNull(r.mass ? r.mass->mass : std::nullopt);
    out += ",\"material\":" + (r.material.empty() ? std::string("null") : jsonString(r.material));
    out += ",\"parameters\":[";
    bool first = true;
    for (const BomParameter& p : r.parameters) {
        if (!first) out += ',';
        first = false;
        out += "{\"name\":" + jsonString(p.name) + ",\"type\":";
        if (p.value)
            out += jsonString(typed::paramTypeName(p.value->type)) + ",\"value\":" + jsonValue(*p.value);
        else
            out += "\"absent\",\"value\":null";
        out += '}';
    }
    out += "]}\n";
    return out;
}

std::string bomTotalText(const MassTotal& total) {
    std::string out = "total mass: " + typed::shortestDecimal(total.mass);
    if (!total.units.empty()) out += " (" + visibleText(total.units) + ")";
    const std::string flags = massTotalFlags(total);
    if (!flags.empty()) out += "; not exact: " + flags;
    return out + "\n";
}

std::string bomTotalJson(const MassTotal& total) {
    return "{\"mass\":" + jsonNumberOrNull(total.mass) +
           ",\"units\":" + (total.units.empty() ? std::string("null") : jsonString(total.units)) +
           ",\"exact\":" + (total.exact() ? "true" : "false") +
           ",\"withoutMass\":" + std::to_string(total.withoutMass) +
           ",\"defaultDensity\":" + std::to_string(total.defaultDensity) +
           ",\"withoutMaterial\":" + std::to_string(total.withoutMaterial) +
           ",\"missing\":" + std::to_string(total.missing) +
           ",\"mixedUnits\":" + (total.mixedUnits ? "true" : "false") + "}";
}

std::string problemLine(const BomRow& r) {
    if (!r.fails()) return {};
    std::string out = (r.position.empty() ? std::string("row 0") : "position " + r.position) + ", " + r.name +
                      " " + kindAndInstance(r);
    if (!r.heldBy.empty()) out += " in \"" + r.heldBy + "\"";
    switch (r.problem) {
        case RowProblem::NotFound:
            out += ": not found";
            break;
        case RowProblem::Unreadable:
            out += ": cannot read \"" + r.file.value_or("") + "\": " + r.problemDetail;
            break;
        case RowProblem::Cycle:
            out += ": cycle, the assembly is already on the path from the top";
            break;
        case RowProblem::Depth:
            out += ": its components lie past the depth limit";
            break;
        case RowProblem::None:
            break;
    }
    if (r.cut)
        out += r.level ? ": cut, its components are not all listed" : ": cut, its total may be too small";
    if (r.quantityTooLarge) out += ": the quantity is larger than the largest count";
    return out;
}

}  // namespace wurlo::bom
