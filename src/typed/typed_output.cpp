#include "typed/typed_output.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "report/csv_table.h"
#include "report/json_string.h"
#include "report/table_csv.h"
#include "text/visible_text.h"
#include "typed/sections.h"
#include "typed/typed_tables.h"

namespace wurlo::typed {
namespace {

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    }
    return true;
}

std::string valueText(const TypedParameter& p) {
    if (!p.decoded) return "not decodable, raw: " + (p.raw.empty() ? std::string("(none)") : p.raw);
    if (p.type == ParamType::NoValue) return "(no value)";
    return visibleText(displayValue(p));
}

std::string problemText(const std::optional<Error>& problem) {
    return problem ? problem->message() : std::string("unknown reason");
}

std::string componentsJson(const std::vector<Component>& components) {
    std::string out = "[";
    for (const Component& c : components) {
        if (out.size() > 1) out += ',';
        out += "{\"name\":" + jsonString(c.name) + ",\"kind\":" + jsonString(componentKindName(c.kind)) + "}";
    }
    return out + "]";
}

// A number as JSON has it: the shortest decimal; null where JSON has none.
std::string jsonNumber(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return "null";
    return shortestDecimal(*value);
}

std::string thumbnailJson(const TypedModel& m) {
    if (!m.thumbnail) return "null";
    return "{\"width\":" + std::to_string(m.thumbnail->width) +
           ",\"height\":" + std::to_string(m.thumbnail->height) +
           ",\"bytes\":" + std::to_string(m.thumbnail->bytes) + "}";
}

std::string factsText(const TypedModel& m) {
    std::string out;
    if (m.thumbnail)
        out += "  preview: " + std::to_string(m.thumbnail->width) + " x " +
               std::to_string(m.thumbnail->height) + " JPEG, " + std::to_string(m.thumbnail->bytes) +
               " bytes\n";
    if (m.mass) {
        const MassProperties& mp = *m.mass;
        out += "  mass: " + (mp.mass ? shortestDecimal(*mp.mass) : std::string("unknown")) + " (volume " +
               shortestDecimal(mp.volume) + " x density " +
               (mp.density ? shortestDecimal(*mp.density) : std::string("not decodable")) + ")";
        if (mp.defaultDensity) out += ", density not set: the default 1.0, so the mass is the volume";
        out += "\n";
        if (mp.surfaceArea) out += "  surface area: " + shortestDecimal(*mp.surfaceArea) + "\n";
        if (mp.centreOfGravity)
            out += "  centre of gravity: " + shortestDecimal((*mp.centreOfGravity)[0]) + " " +
                   shortestDecimal((*mp.centreOfGravity)[1]) + " " +
                   shortestDecimal((*mp.centreOfGravity)[2]) + "\n";
    }
    if (m.material) {
        out += "  material: " + m.material->name;
        if (m.material->density) out += " (density " + shortestDecimal(*m.material->density) + ")";
        out += "\n";
    }
    if (!m.units.empty()) out += "  units: " + m.units + "\n";
    return out;
}

}  // namespace

std::string massJson(const TypedModel& m) {
    if (!m.mass) return "null";
    const MassProperties& mp = *m.mass;
    std::string out = "{\"volume\":" + jsonNumber(mp.volume) +
                      ",\"surfaceArea\":" + jsonNumber(mp.surfaceArea) +
                      ",\"density\":" + jsonNumber(mp.density) + ",\"mass\":" + jsonNumber(mp.mass) +
                      ",\"centreOfGravity\":";
    if (mp.centreOfGravity) {
        const auto& cg = *mp.centreOfGravity;
        out += "[" + jsonNumber(cg[0]) + "," + jsonNumber(cg[1]) + "," + jsonNumber(cg[2]) + "]";
    } else {
        out += "null";
    }
    return out + ",\"defaultDensity\":" + (mp.defaultDensity ? "true" : "false") + "}";
}

std::vector<std::pair<std::string, const TypedParameter*>> selectParameters(
    const TypedModel& model, const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, const TypedParameter*>> out;
    if (names.empty()) {
        for (const TypedParameter& p : model.parameters) out.emplace_back(p.name, &p);
        return out;
    }
    for (const std::string& n : names) {
        const TypedParameter* hit = nullptr;
        for (const TypedParameter& p : model.parameters) {
            if (sameName(p.name, n)) {
                hit = &p;
                break;
            }
        }
        out.emplace_back(n, hit);
    }
    return out;
}

std::string typedText(const TypedFileResult& r, const std::vector<std::string>& names) {
    std::string out = visibleText(r.file) + "\n";
    if (!r.read) return out + "  cannot read: " + r.readError + "\n";
    const TypedModel& m = r.model;
    for (const auto& [name, p] : selectParameters(m, names)) {
        if (!p) {
            out += "  " + visibleText(name) + "  absent\n";
            continue;
        }
        out += "  " + visibleText(name) + " (" + paramTypeName(p->type) + ") = " + valueText(*p) + "\n";
    }
    if (m.isAssembly()) {
        out += "  components: " + std::to_string(m.components.size()) + "\n";
        for (const Component& c : m.components)
            out += "    " + visibleText(c.name) + " (" + componentKindName(c.kind) + ")\n";
        if (!m.componentsNotInSolid.empty()) {
            out += "  placed but not in the solid (suppressed or excluded; the file does not say which): " +
                   std::to_string(m.componentsNotInSolid.size()) + "\n";
            for (const Component& c : m.componentsNotInSolid)
                out += "    " + visibleText(c.name) + " (" + componentKindName(c.kind) + ")\n";
        }
        if (!m.componentsComplete)
            out += "  component list may be incomplete: " + problemText(m.componentsProblem) + "\n";
    }
    out += factsText(m);
    if (!m.complete) out += "  table incomplete: " + problemText(m.problem) + "\n";
    return out;
}

std::string typedJsonLine(const TypedFileResult& r, const std::vector<std::string>& names) {
    std::string out = "{\"file\":" + jsonString(r.file);
    if (!r.read) return out + ",\"error\":" + jsonString(r.readError) + "}\n";
    const TypedModel& m = r.model;
    out += ",\"modelType\":" + jsonString(m.modelType) + ",\"release\":" + std::to_string(m.release);
    out += std::string(",\"complete\":") + (m.complete ? "true" : "false");
    if (!m.complete) out += ",\"problem\":" + jsonString(messageOf(m.problem));
    out += ",\"parameters\":[";
    bool first = true;
    for (const auto& [name, p] : selectParameters(m, names)) {
        if (!first) out += ',';
        first = false;
        if (!p) {
            out += "{\"name\":" + jsonString(name) + ",\"absent\":true}";
            continue;
        }
        out += "{\"name\":" + jsonString(p->name) + ",\"type\":" + jsonString(paramTypeName(p->type)) +
               ",\"value\":";
        if (!p->decoded || p->type == ParamType::NoValue)
            out += "null";
        else if (p->type == ParamType::String)
            out += jsonString(p->text);
        else if (p->type == ParamType::YesNo)
            out += p->integer ? "true" : "false";
        else
            out += displayValue(*p);
        if (!p->decoded) out += ",\"raw\":" + jsonString(p->raw);
        out += '}';
    }
    out += "],\"components\":" + componentsJson(m.components);
    if (!m.componentsNotInSolid.empty())
        out += ",\"componentsNotInSolid\":" + componentsJson(m.componentsNotInSolid);
    out += std::string(",\"componentsComplete\":") + (m.componentsComplete ? "true" : "false");
    out += ",\"thumbnail\":" + thumbnailJson(m) + ",\"mass\":" + massJson(m) +
           ",\"material\":" + (m.material ? jsonString(m.material->name) : std::string("null")) +
           ",\"units\":" + (m.units.empty() ? std::string("null") : jsonString(m.units)) + "}\n";
    return out;
}

std::string typedCsv(const std::vector<TypedFileResult>& results, const std::vector<std::string>& names,
                     CsvCells cells) {
    const ResultTable table = typedSummaryTable(results, names);
    std::string out(kUtf8ByteOrderMark);
    out += csvRow(table.header, ',', cells);
    for (const std::vector<TableCell>& row : table.rows) out += csvTableRow(row, CsvDialect::Standard, cells);
    return out;
}

void Survey::add(const TypedFileResult& r) {
    SurveyRow& row = m_rows[r.read ? r.model.release : 0];
    if (!r.read) {
        ++row.filesFailed;
        return;
    }
    ++row.filesRead;
    if (!r.model.complete) ++row.incompleteTables;
    for (const TypedParameter& p : r.model.parameters) {
        ++row.parametersByType[paramTypeName(p.type)];
        if (!p.decoded) ++row.undecoded;
    }
    if (r.model.isAssembly()) {
        ++row.assemblies;
        if (!r.model.components.empty()) ++row.assembliesWithComponents;
    }
}

std::string Survey::text() const {
    static const char* types[] = {"string", "real", "integer", "yes/no", "none", "unknown"};
    std::string out =
        "release  files  incomplete  string  real  integer  yes/no  none  unknown  undecoded  assemblies "
        "with components\n";
    SurveyRow total;
    auto line = [&](const std::string& label, const SurveyRow& r) {
        char buf[256];
        auto count = [&](const char* t) {
            const auto it = r.parametersByType.find(t);
            return it == r.parametersByType.end() ? 0 : it->second;
        };
        std::snprintf(buf, sizeof buf, "%-7s  %5d  %10d  %6d  %4d  %7d  %6d  %4d  %7d  %9d  %d of %d\n",
                      label.c_str(), r.filesRead, r.incompleteTables, count(types[0]), count(types[1]),
                      count(types[2]), count(types[3]), count(types[4]), count(types[5]), r.undecoded,
                      r.assembliesWithComponents, r.assemblies);
        out += buf;
        if (r.filesFailed)
            out += "         (" + std::to_string(r.filesFailed) + " files could not be read)\n";
    };
    for (const auto& [release, r] : m_rows) {
        line(release == 0 ? "?" : std::to_string(release), r);
        total.filesRead += r.filesRead;
        total.filesFailed += r.filesFailed;
        total.incompleteTables += r.incompleteTables;
        total.undecoded += r.undecoded;
        total.assemblies += r.assemblies;
        total.assembliesWithComponents += r.assembliesWithComponents;
        for (const auto& [t, n] : r.parametersByType) total.parametersByType[t] += n;
    }
    line("total", total);
    return out;
}

}  // namespace wurlo::typed
