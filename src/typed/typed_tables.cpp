#include "typed/typed_tables.h"

#include <map>
#include <set>
#include <utility>

namespace wurlo::typed {
namespace {

constexpr const char* kNotReadable = "- nicht lesbar -";

std::string upperAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
}

}  // namespace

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

TableCell parameterValueCell(const TypedParameter& p) {
    if (!p.decoded) return TableCell::ofText(kNotReadable);
    switch (p.type) {
        case ParamType::Real:
            return TableCell::ofNumber(p.real, displayValue(p));
        case ParamType::Integer:
            return TableCell::ofNumber(static_cast<double>(p.integer), displayValue(p));
        case ParamType::NoValue:
            return TableCell::empty();
        case ParamType::String:
        case ParamType::YesNo:
        case ParamType::Unknown:
            break;
    }
    return TableCell::ofText(displayValue(p));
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
    std::map<std::pair<std::string, ComponentKind>, std::size_t> rowOf;
    std::vector<std::size_t> counts;
    for (const Component& c : model.components) {
        const auto [it, added] = rowOf.emplace(std::make_pair(c.name, c.kind), table.rows.size());
        if (added) {
            table.rows.push_back(
                {TableCell::ofText(c.name), TableCell::ofText(componentKindLabel(c.kind)), {}});
            counts.push_back(0);
        }
        ++counts[it->second];
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        table.rows[r][2] = TableCell::ofNumber(static_cast<double>(counts[r]), std::to_string(counts[r]));
    return table;
}

ResultTable typedSummaryTable(const std::vector<TypedFileResult>& results,
                              const std::vector<std::string>& names) {
    std::vector<std::string> columns = names;
    if (columns.empty()) {
        // "Material" and "MATERIAL" share one column, under the spelling
        // seen first.
        std::set<std::string> seen;
        for (const TypedFileResult& r : results) {
            for (const TypedParameter& p : r.model.parameters) {
                if (seen.insert(upperAscii(p.name)).second) columns.push_back(p.name);
            }
        }
    }
    ResultTable table;
    table.header.push_back("Datei");
    table.header.insert(table.header.end(), columns.begin(), columns.end());
    table.header.push_back("Bauteile");
    for (const TypedFileResult& r : results) {
        std::vector<TableCell> row{TableCell::ofText(r.file)};
        for (const auto& [name, p] : selectParameters(r.model, columns)) {
            // An undecodable value stays empty, as in the summary since
            // its first version.
            if (!r.read || !p || !p->decoded) {
                row.push_back(TableCell::empty());
            } else {
                row.push_back(parameterValueCell(*p));
            }
        }
        if (r.read && r.model.isAssembly()) {
            const auto count = r.model.components.size();
            row.push_back(TableCell::ofNumber(static_cast<double>(count), std::to_string(count)));
        } else {
            row.push_back(TableCell::empty());
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace wurlo::typed
