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

ResultTable bomTable(const BillOfMaterials& bill) {
    ResultTable table;
    table.header = {"Ebene", "Position", "Name", "Art", "Menge", "Datei"};
    for (const std::string& name : bill.parameterNames) table.header.push_back(name);
    table.header.insert(table.header.end(), {"Masse", "Werkstoff", "Problem"});
    std::vector<std::string> folded;
    for (const std::string& name : bill.parameterNames) folded.push_back(foldName(name));

    table.rows.reserve(bill.rows.size());
    for (const BomRow& r : bill.rows) {
        std::vector<TableCell> cells;
        cells.reserve(table.header.size());
        cells.push_back(r.level ? numberCell(*r.level) : TableCell::empty());
        cells.push_back(TableCell::ofText(r.position));
        cells.push_back(TableCell::ofText(r.name));
        cells.push_back(TableCell::ofText(kindLabel(r.kind)));
        cells.push_back(numberCell(r.quantity));
        cells.push_back(r.file ? TableCell::ofText(*r.file) : TableCell::empty());
        for (const std::string& column : folded) {
            TableCell cell;
            for (const BomParameter& p : r.parameters) {
                if (p.value && foldName(p.name) == column) {
                    cell = valueCell(*p.value);
                    break;
                }
            }
            cells.push_back(std::move(cell));
        }
        cells.push_back(massCell(r));
        cells.push_back(r.material.empty() ? TableCell::empty() : TableCell::ofText(r.material));
        cells.push_back(r.problem == RowProblem::None ? TableCell::empty()
                                                      : TableCell::ofText(problemLabel(r.problem)));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

}  // namespace wurlo::bom
