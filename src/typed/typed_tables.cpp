#include "typed/typed_tables.h"

#include <unordered_map>

namespace wurlo::typed {

TableCell parameterValueCell(const TypedParameter& p) {
    if (!p.decoded) return TableCell::ofText("- nicht lesbar -");
    switch (p.type) {
        case ParamType::Real:
            return TableCell::ofNumber(p.real, displayValue(p));
        case ParamType::Integer:
            return TableCell::ofNumber(static_cast<double>(p.integer), displayValue(p));
        case ParamType::YesNo:
            return TableCell::ofText(p.integer != 0 ? "Ja" : "Nein");
        case ParamType::String:
            return TableCell::ofText(p.text);
        case ParamType::NoValue:
        case ParamType::Unknown:
            break;
    }
    return TableCell::empty();
}

const char* paramTypeLabel(ParamType type) {
    switch (type) {
        case ParamType::String:
            return "Text";
        case ParamType::Real:
            return "Reell";
        case ParamType::Integer:
            return "Ganzzahl";
        case ParamType::YesNo:
            return "Ja/Nein";
        case ParamType::NoValue:
            return "ohne Wert";
        case ParamType::Unknown:
            break;
    }
    return "unbekannt";
}

const char* componentKindLabel(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::Part:
            return "Teil";
        case ComponentKind::Assembly:
            return "Baugruppe";
        case ComponentKind::Unknown:
            break;
    }
    return "unbekannt";
}

ResultTable parameterTable(const TypedModel& model) {
    ResultTable table;
    table.header = {"Name", "Typ", "Wert"};
    for (const TypedParameter& p : model.parameters)
        table.rows.push_back(
            {TableCell::ofText(p.name), TableCell::ofText(paramTypeLabel(p.type)), parameterValueCell(p)});
    return table;
}

ResultTable componentTable(const TypedModel& model) {
    ResultTable table;
    table.header = {"Bauteil", "Art", "Anzahl"};
    std::vector<std::size_t> counts;
    std::unordered_map<std::string, std::size_t> rowOf;  // kind and name -> row
    for (const Component& c : model.components) {
        const std::string key = std::to_string(static_cast<int>(c.kind)) + '\n' + c.name;
        const auto [it, added] = rowOf.emplace(key, table.rows.size());
        if (added) {
            table.rows.push_back({TableCell::ofText(c.name), TableCell::ofText(componentKindLabel(c.kind)),
                                  TableCell::empty()});
            counts.push_back(0);
        }
        ++counts[it->second];
    }
    for (std::size_t i = 0; i < counts.size(); ++i)
        table.rows[i][2] = TableCell::ofNumber(static_cast<double>(counts[i]), std::to_string(counts[i]));
    return table;
}

}  // namespace wurlo::typed
