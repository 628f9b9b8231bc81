#include "typed/typed_tables.h"

#include <map>
#include <optional>
#include <unordered_map>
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

namespace {

// A value in the summary of a --typed run: as --typed --csv has always
// written it (YES/NO, the shortest decimal), reals and integers as numbers.
TableCell summaryValueCell(const TypedParameter& p) {
    switch (p.type) {
        case ParamType::Real:
            return TableCell::ofNumber(p.real, displayValue(p));
        case ParamType::Integer:
            return TableCell::ofNumber(static_cast<double>(p.integer), displayValue(p));
        default:
            break;
    }
    const std::string shown = displayValue(p);
    return shown.empty() ? TableCell::empty() : TableCell::ofText(shown);
}

TableCell numberCell(std::optional<double> value) {
    return value ? TableCell::ofNumber(*value, shortestDecimal(*value)) : TableCell::empty();
}

}  // namespace

TableCell densityCell(const MassProperties& mass) {
    if (mass.defaultDensity) return TableCell::ofText(kDensityNotSet);
    return numberCell(mass.density);
}

void appendFactCells(const TypedFileResult& r, std::vector<TableCell>& row) {
    const TypedModel& m = r.model;
    const bool read = r.read;
    row.push_back(read && m.mass ? numberCell(m.mass->mass) : TableCell::empty());
    row.push_back(read && m.mass ? densityCell(*m.mass) : TableCell::empty());
    row.push_back(read && m.material ? TableCell::ofText(m.material->name) : TableCell::empty());
    row.push_back(read && !m.units.empty() ? TableCell::ofText(m.units) : TableCell::empty());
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
    // Columns match names without regard to ASCII case, so "Material" and
    // "MATERIAL" share one column, under the spelling seen first. Each name
    // finds its columns through one lookup, so the table costs time in
    // proportion to its size, however many different names the files bring.
    std::vector<std::string> columns = names;
    std::unordered_map<std::string, std::vector<std::size_t>> columnsOfName;
    for (std::size_t i = 0; i < columns.size(); ++i) columnsOfName[upperAscii(columns[i])].push_back(i);
    if (columns.empty()) {
        for (const TypedFileResult& r : results) {
            for (const TypedParameter& p : r.model.parameters) {
                auto [it, added] = columnsOfName.try_emplace(upperAscii(p.name));
                if (!added) continue;
                it->second.push_back(columns.size());
                columns.push_back(p.name);
            }
        }
    }
    ResultTable table;
    table.header.reserve(columns.size() + 2);
    table.header.push_back("Datei");
    table.header.insert(table.header.end(), columns.begin(), columns.end());
    table.header.push_back("Bauteile");
    table.header.insert(table.header.end(), {"Masse", "Dichte", "Werkstoff", "Einheiten"});
    // The parameter each column shows for the file at hand: the first one of
    // that name, as the text and JSON forms pick it.
    std::vector<const TypedParameter*> cells(columns.size(), nullptr);
    for (const TypedFileResult& r : results) {
        std::vector<std::size_t> filled;
        if (r.read) {
            for (const TypedParameter& p : r.model.parameters) {
                const auto it = columnsOfName.find(upperAscii(p.name));
                if (it == columnsOfName.end()) continue;
                for (const std::size_t column : it->second) {
                    if (cells[column]) continue;
                    cells[column] = &p;
                    filled.push_back(column);
                }
            }
        }
        std::vector<TableCell> row;
        row.reserve(columns.size() + 6);
        row.push_back(TableCell::ofText(r.file));
        // An undecodable value stays empty, as in the summary since its
        // first version.
        for (const TypedParameter* p : cells)
            row.push_back(p && p->decoded ? summaryValueCell(*p) : TableCell::empty());
        for (const std::size_t column : filled) cells[column] = nullptr;
        if (r.read && r.model.isAssembly()) {
            const auto count = r.model.components.size();
            row.push_back(TableCell::ofNumber(static_cast<double>(count), std::to_string(count)));
        } else {
            row.push_back(TableCell::empty());
        }
        appendFactCells(r, row);
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace wurlo::typed
