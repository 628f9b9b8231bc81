#include "bom/bom_table.h"

#include "bom/component_file.h"

namespace wurlo::bom {
namespace {

using typed::ParamType;

TableCell valueCell(const typed::TypedParameter& p) {
    if (!p.decoded) return TableCell::ofText("- nicht lesbar -");
    switch (p.type) {
        case ParamType::Real:
            return TableCell::ofNumber(p.real, typed::displayValue(p));
        case ParamType::Integer:
            return TableCell::ofNumber(static_cast<double>(p.integer), typed::displayValue(p));
        case ParamType::NoValue:
            return TableCell::empty();
        default:
            return TableCell::ofText(typed::displayValue(p));
    }
}

TableCell numberCell(std::int64_t n) {
    return TableCell::ofNumber(static_cast<double>(n), std::to_string(n));
}

// A row's mass, empty where the model holds none computed.
TableCell massCell(const BomRow& r) {
    if (!r.mass || !r.mass->mass) return TableCell::empty();
    return TableCell::ofNumber(*r.mass->mass, typed::shortestDecimal(*r.mass->mass));
}

}  // namespace

const char* kindLabel(typed::ComponentKind kind) {
    switch (kind) {
        case typed::ComponentKind::Part:
            return "Teil";
        case typed::ComponentKind::Assembly:
            return "Baugruppe";
        case typed::ComponentKind::Unknown:
            break;
    }
    return "unbekannt";
}

const char* problemLabel(RowProblem problem) {
    switch (problem) {
        case RowProblem::None:
            return "";
        case RowProblem::NotFound:
            return "nicht gefunden";
        case RowProblem::Unreadable:
            return "nicht lesbar";
        case RowProblem::Cycle:
            return "Zyklus";
        case RowProblem::Depth:
            return "zu tief";
    }
    return "";
}

std::string problemCellText(const BomRow& row) {
    std::string out = problemLabel(row.problem);
    auto add = [&out](const char* text) {
        if (!out.empty()) out += ", ";
        out += text;
    };
    if (row.cut) add("abgeschnitten");
    if (row.readIncomplete) add("unvollst\xC3\xA4ndig gelesen");
    if (row.quantityTooLarge) add("Menge zu gro\xC3\x9F");
    return out;
}

BomTableRows::BomTableRows(const std::vector<std::string>& parameterNames) {
    m_header = {"Ebene", "Position", "Name", "Art", "Menge", "Datei"};
    for (const std::string& name : parameterNames) {
        m_header.push_back(name);
        m_foldedNames.push_back(foldName(name));
    }
    m_header.insert(m_header.end(), {"Masse", "Werkstoff", "Problem"});
}

std::vector<TableCell> BomTableRows::cells(const BomRow& r) const {
    std::vector<TableCell> cells;
    cells.reserve(m_header.size());
    cells.push_back(r.level ? numberCell(*r.level) : TableCell::empty());
    cells.push_back(TableCell::ofText(r.position));
    cells.push_back(TableCell::ofText(r.name));
    cells.push_back(TableCell::ofText(kindLabel(r.kind)));
    cells.push_back(numberCell(r.quantity));
    cells.push_back(r.file ? TableCell::ofText(*r.file) : TableCell::empty());
    for (const int index : columnsOf(r.parameters)) {
        cells.push_back(index < 0 ? TableCell::empty()
                                  : valueCell(*r.parameters[static_cast<std::size_t>(index)].value));
    }
    cells.push_back(massCell(r));
    cells.push_back(r.material.empty() ? TableCell::empty() : TableCell::ofText(r.material));
    const std::string problem = problemCellText(r);
    cells.push_back(problem.empty() ? TableCell::empty() : TableCell::ofText(problem));
    return cells;
}

const std::vector<int>& BomTableRows::columnsOf(std::span<const BomParameter> parameters) const {
    // The rows of one file share its parameters, so the match of names is
    // made once per file.
    const auto known = m_columnsOf.find(parameters.data());
    if (known != m_columnsOf.end()) return known->second;
    std::vector<int> columns(m_foldedNames.size(), -1);
    for (std::size_t i = parameters.size(); i > 0; --i) {
        const BomParameter& p = parameters[i - 1];
        if (!p.value) continue;
        const std::string folded = foldName(p.name);
        for (std::size_t c = 0; c < m_foldedNames.size(); ++c) {
            if (m_foldedNames[c] == folded) columns[c] = static_cast<int>(i - 1);  // the first one wins
        }
    }
    return m_columnsOf.emplace(parameters.data(), std::move(columns)).first->second;
}

ResultTable bomTable(const BillOfMaterials& bill) {
    const BomTableRows rows(bill.parameterNames);
    ResultTable table;
    table.header = rows.header();
    table.rows.reserve(bill.rowCount());
    for (std::size_t i = 0; i < bill.rowCount(); ++i) table.rows.push_back(rows.cells(bill.row(i)));
    return table;
}

}  // namespace wurlo::bom
