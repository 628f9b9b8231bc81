#include "compare/comparison_output.h"

#include "report/json_string.h"

namespace wurlo::compare {
namespace {

std::string quoted(const std::string& value) {
    return "\"" + value + "\"";
}

std::string parameterLine(const ParameterChange& p) {
    switch (p.change) {
        case Change::Added:
            return "parameter " + p.name + " added: " + quoted(p.newValue) + " (" + p.newType + ")";
        case Change::Removed:
            return "parameter " + p.name + " removed: was " + quoted(p.oldValue) + " (" + p.oldType + ")";
        case Change::Changed:
            break;
    }
    const std::string types =
        p.oldType == p.newType ? " (" + p.newType + ")" : " (" + p.oldType + " -> " + p.newType + ")";
    return "parameter " + p.name + " changed: " + quoted(p.oldValue) + " -> " + quoted(p.newValue) + types;
}

std::string componentLine(const ComponentChange& c) {
    const std::string what = "component " + c.name + " (" + typed::componentKindName(c.kind) + ")";
    switch (c.change) {
        case Change::Added:
            return what + " added" + (c.newCount > 1 ? " " + std::to_string(c.newCount) + " times" : "");
        case Change::Removed:
            return what + " removed" +
                   (c.oldCount > 1 ? " (was " + std::to_string(c.oldCount) + " times)" : "");
        case Change::Changed:
            break;
    }
    return what + " placed " + std::to_string(c.oldCount) + " -> " + std::to_string(c.newCount) + " times";
}

std::string factLine(const FactChange& f) {
    const std::string name = factName(f.fact);
    switch (f.change) {
        case Change::Added:
            return name + " added: " + quoted(f.newValue);
        case Change::Removed:
            return name + " removed: was " + quoted(f.oldValue);
        case Change::Changed:
            break;
    }
    return name + " changed: " + quoted(f.oldValue) + " -> " + quoted(f.newValue);
}

// The table's words for a fact.
const char* factLabel(Fact fact) {
    switch (fact) {
        case Fact::Mass:
            return "Masse";
        case Fact::Volume:
            return "Volumen";
        case Fact::Density:
            return "Dichte";
        case Fact::Material:
            return "Werkstoff";
        case Fact::Units:
            return "Einheiten";
        case Fact::Preview:
            break;
    }
    return "Vorschau";
}

std::string sideJson(const std::string& type, const std::string& value) {
    if (type.empty()) return "null";
    return "{\"type\":" + jsonString(type) + ",\"value\":" + jsonString(value) + "}";
}

const char* changeLabel(Change change) {
    switch (change) {
        case Change::Added:
            return "hinzugefügt";
        case Change::Removed:
            return "entfernt";
        case Change::Changed:
            break;
    }
    return "geändert";
}

TableCell textOrEmpty(const std::string& text) {
    return text.empty() ? TableCell::empty() : TableCell::ofText(text);
}

TableCell countCell(int count) {
    return TableCell::ofNumber(count, std::to_string(count));
}

}  // namespace

std::vector<std::string> comparisonLines(const ComparedFiles& files, const ModelComparison& c) {
    std::vector<std::string> out{files.older + " -> " + files.newer};
    if (!c.oldComplete) out.push_back("  (" + files.older + " could not be read whole)");
    if (!c.newComplete) out.push_back("  (" + files.newer + " could not be read whole)");
    if (c.same()) out.emplace_back("  no change");
    for (const ParameterChange& p : c.parameters) out.push_back("  " + parameterLine(p));
    for (const ComponentChange& k : c.components) out.push_back("  " + componentLine(k));
    for (const FactChange& f : c.facts) out.push_back("  " + factLine(f));
    return out;
}

std::string comparisonJson(const ComparedFiles& files, const ModelComparison& c) {
    std::string out = "{\"old\":" + jsonString(files.older) + ",\"new\":" + jsonString(files.newer) +
                      ",\"same\":" + (c.same() ? "true" : "false") +
                      ",\"oldComplete\":" + (c.oldComplete ? "true" : "false") +
                      ",\"newComplete\":" + (c.newComplete ? "true" : "false") + ",\"parameters\":[";
    for (std::size_t i = 0; i < c.parameters.size(); ++i) {
        const ParameterChange& p = c.parameters[i];
        if (i) out += ',';
        out += "{\"name\":" + jsonString(p.name) + ",\"change\":\"" + changeName(p.change) +
               "\",\"old\":" + sideJson(p.oldType, p.oldValue) +
               ",\"new\":" + sideJson(p.newType, p.newValue) + "}";
    }
    out += "],\"components\":[";
    for (std::size_t i = 0; i < c.components.size(); ++i) {
        const ComponentChange& k = c.components[i];
        if (i) out += ',';
        out += "{\"name\":" + jsonString(k.name) + ",\"kind\":\"" + typed::componentKindName(k.kind) +
               "\",\"change\":\"" + changeName(k.change) + "\",\"old\":" + std::to_string(k.oldCount) +
               ",\"new\":" + std::to_string(k.newCount) + "}";
    }
    out += "],\"facts\":[";
    for (std::size_t i = 0; i < c.facts.size(); ++i) {
        const FactChange& f = c.facts[i];
        if (i) out += ',';
        auto side = [](const std::string& v) { return v.empty() ? std::string("null") : jsonString(v); };
        out += "{\"name\":\"" + std::string(factName(f.fact)) + "\",\"change\":\"" + changeName(f.change) +
               "\",\"old\":" + side(f.oldValue) + ",\"new\":" + side(f.newValue) + "}";
    }
    return out + "]}\n";
}

ResultTable comparisonTable(const ModelComparison& c) {
    ResultTable table;
    table.header = {"Bereich", "Name", "Änderung", "Typ alt", "Alt", "Typ neu", "Neu"};
    for (const ParameterChange& p : c.parameters) {
        table.rows.push_back({TableCell::ofText("Parameter"), TableCell::ofText(p.name),
                              TableCell::ofText(changeLabel(p.change)), textOrEmpty(p.oldType),
                              textOrEmpty(p.oldValue), textOrEmpty(p.newType), textOrEmpty(p.newValue)});
    }
    for (const ComponentChange& k : c.components) {
        const std::string kind = typed::componentKindName(k.kind);
        table.rows.push_back({TableCell::ofText("Bauteil"), TableCell::ofText(k.name),
                              TableCell::ofText(changeLabel(k.change)), TableCell::ofText(kind),
                              countCell(k.oldCount), TableCell::ofText(kind), countCell(k.newCount)});
    }
    for (const FactChange& f : c.facts) {
        table.rows.push_back({TableCell::ofText(factLabel(f.fact)), TableCell::empty(),
                              TableCell::ofText(changeLabel(f.change)), TableCell::empty(),
                              textOrEmpty(f.oldValue), TableCell::empty(), textOrEmpty(f.newValue)});
    }
    return table;
}

}  // namespace wurlo::compare
