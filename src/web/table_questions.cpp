#include "web/table_questions.h"

#include <algorithm>

#include "bom/bill_of_materials.h"
#include "bom/bom_table.h"
#include "index/model_facts.h"
#include "index/model_name.h"
#include "rules/findings_table.h"
#include "rules/index_check.h"
#include "text/path_text.h"
#include "web/request_limits.h"

namespace wurlo::web {
namespace {

Error badRequest(const std::string& germanMessage) {
    return Error(ErrorKind::Usage, germanMessage);
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

Result<std::string> requiredParameter(const QueryParameters& parameters, const std::string& name,
                                      const std::string& what) {
    Result<std::optional<std::string>> value = singleParameter(parameters, name);
    if (!value) return value.error();
    if (!*value || trimmed(**value).empty())
        return badRequest("Es fehlt " + what + " (Parameter „" + name + "“).");
    return trimmed(**value);
}

Result<std::vector<std::string>> askedNames(const QueryParameters& parameters) {
    std::vector<std::string> names;
    const auto [first, last] = parameters.equal_range("p");
    for (auto it = first; it != last; ++it) {
        const std::string name = trimmed(it->second);
        if (name.empty()) continue;
        if (name.size() > kMaxQueryBytes) return badRequest("Ein Parametername ist zu lang.");
        names.push_back(name);
    }
    if (names.size() > kMaxNames)
        return badRequest("Es sind höchstens " + std::to_string(kMaxNames) + " Parameternamen erlaubt.");
    return names;
}

Result<ResultTable> askSearch(index::VaultIndex& index, const QueryParameters& parameters) {
    Result<std::string> text = requiredParameter(parameters, "q", "der Suchtext");
    if (!text) return text.error();
    Result<std::vector<std::string>> names = askedNames(parameters);
    if (!names) return names.error();
    if (const auto conditions = valueConditions(*text)) {
        if (conditions->size() > kMaxConditions)
            return badRequest("Es sind höchstens " + std::to_string(kMaxConditions) +
                              " Bedingungen erlaubt.");
        // One connection per request: the server's many workers already
        // use the cores.
        return index::queryByValues(index, *conditions, *names, 1);
    }
    return index::searchValues(index, *text);
}

Result<std::string> fileOfModel(index::VaultIndex& index, const std::string& key) {
    Result<std::vector<index::IndexedModelFile>> files = index::listModelFiles(index, key);
    if (!files) return files.error();
    const std::optional<std::size_t> newest = index::newestFile(*files);
    if (!newest) return Error(ErrorKind::NotFound, "Das Modell „" + key + "“ ist nicht im Index.");
    return (*files)[*newest].fullPath;
}

Result<ResultTable> askBill(index::VaultIndex& index, const QueryParameters& parameters,
                            std::optional<bom::MassTotal>* massTotal) {
    Result<std::string> name = requiredParameter(parameters, "name", "das Modell");
    if (!name) return name.error();
    Result<std::optional<std::string>> flat = singleParameter(parameters, "flat");
    if (!flat) return flat.error();
    // The file comes from the index, never from the request.
    Result<std::string> file = fileOfModel(index, index::modelKey(*name));
    if (!file) return file.error();
    // Components are looked for as --bom looks for them, with every folder
    // of the vault as a search folder, so a part kept in another folder than
    // its assembly is found.
    Result<std::vector<std::string>> folders = index::indexedFolders(index);
    if (!folders) return folders.error();
    bom::BomOptions options;
    options.searchFolders = std::move(*folders);
    options.flat = flat->value_or("0") == "1";
    options.jobs = 2;
    options.maxRows = kMaxBillRows;
    const bom::BillOfMaterials bill = bom::buildBillOfMaterials(*file, options);
    if (massTotal != nullptr) *massTotal = bom::totalMass(bill);
    return bom::bomTable(bill);
}

// The findings of the server's rules on every file of the index.
Result<ResultTable> askCheck(index::VaultIndex& index, const rules::RuleSet* rules) {
    if (rules == nullptr)
        return Error(ErrorKind::NotFound,
                     "Dieser Server prüft keine Regeln: er wurde ohne Regeldatei (--check) gestartet.");
    // One connection per request, as every question here.
    Result<rules::CheckReport> report = rules::checkIndex(index, *rules, false, 1);
    if (!report) return report.error();
    return rules::findingsTable(*report);
}

Result<ResultTable> askTableUnbounded(index::VaultIndex& index, const std::string& question,
                                      const QueryParameters& parameters, TableQuestionExtras& extras) {
    if (question == "search") return askSearch(index, parameters);
    if (question == "where-used") {
        Result<std::string> name = requiredParameter(parameters, "name", "das Modell");
        if (!name) return name.error();
        return index::whereUsed(index, *name);
    }
    if (question == "bill") return askBill(index, parameters, &extras.massTotal);
    if (question == "check") return askCheck(index, extras.rules);
    Result<std::optional<std::string>> since = singleParameter(parameters, "since");
    if (!since) return since.error();
    std::optional<int64_t> moment;
    if (*since && !trimmed(**since).empty()) {
        moment = index::parseMoment(trimmed(**since));
        if (!moment) return badRequest("„seit“ braucht eine Zeit wie 2026-12-22 oder 2026-12-22T18:30.");
    }
    return index::changes(index, moment);
}

// "Teil" or "Baugruppe" by the name's ending (".prt", ".asm", each with or
// without a version number), as the scan tells them apart.
std::string kindOfFile(const std::string& name) {
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    const std::size_t lastDot = folded.rfind('.');
    if (lastDot != std::string::npos && lastDot + 1 < folded.size() &&
        folded.find_first_not_of("0123456789", lastDot + 1) == std::string::npos)
        folded.resize(lastDot);
    const auto endsWith = [&](std::string_view ending) {
        return folded.size() >= ending.size() &&
               folded.compare(folded.size() - ending.size(), ending.size(), ending) == 0;
    };
    if (endsWith(".asm")) return "Baugruppe";
    if (endsWith(".prt")) return "Teil";
    return "";
}

}  // namespace

std::optional<std::vector<index::ValueCondition>> valueConditions(const std::string& text) {
    std::vector<index::ValueCondition> conditions;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string part = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        std::optional<index::ValueCondition> condition = index::parseValueCondition(part);
        if (!condition) return std::nullopt;
        conditions.push_back(std::move(*condition));
    }
    if (conditions.empty()) return std::nullopt;
    return conditions;
}

Result<std::optional<std::string>> singleParameter(const QueryParameters& parameters,
                                                   const std::string& name) {
    if (parameters.count(name) > 1) return badRequest("Der Parameter „" + name + "“ ist mehrfach angegeben.");
    const auto it = parameters.find(name);
    if (it == parameters.end()) return std::optional<std::string>();
    if (it->second.size() > kMaxQueryBytes)
        return badRequest("Der Parameter „" + name + "“ ist zu lang (höchstens " +
                          std::to_string(kMaxQueryBytes) + " Bytes).");
    return std::optional<std::string>(it->second);
}

bool isTableQuestion(const std::string& question) {
    return question == "search" || question == "where-used" || question == "bill" || question == "changes" ||
           question == "check";
}

Result<ResultTable> askTable(index::VaultIndex& index, const std::string& question,
                             const QueryParameters& parameters, TableQuestionExtras& extras) {
    Result<ResultTable> table = askTableUnbounded(index, question, parameters, extras);
    if (table && table->rows.size() > kMaxAnswerRows)
        return badRequest("Die Antwort hätte " + std::to_string(table->rows.size()) + " Zeilen, mehr als " +
                          std::to_string(kMaxAnswerRows) + "; bitte die Frage enger fassen.");
    return table;
}

ResultTable searchView(const ResultTable& table, const std::string& root) {
    if (table.header.empty() || table.header[0] != "Datei") return table;
    ResultTable view;
    view.header = {"Name", "Art", "Ordner", "Version"};
    view.header.insert(view.header.end(), table.header.begin() + 1, table.header.end());
    view.rows.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        const std::string& file = row[0].text;
        std::string relative = file;
        if (!root.empty() && file.size() > root.size() && file.compare(0, root.size(), root) == 0 &&
            isFolderSeparator(file[root.size()]))
            relative = file.substr(root.size() + 1);
        const std::size_t slash = relative.find_last_of("/\\");
        const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
        const std::string folder = slash == std::string::npos ? "" : relative.substr(0, slash);
        const std::size_t dot = name.find('.');
        std::vector<TableCell> cells;
        cells.reserve(view.header.size());
        cells.push_back(TableCell::ofText(name.substr(0, dot)));
        cells.push_back(TableCell::ofText(kindOfFile(name)));
        cells.push_back(folder.empty() ? TableCell::empty() : TableCell::ofText(folder));
        const std::size_t lastDot = name.rfind('.');
        const std::string digits = lastDot == std::string::npos ? "" : name.substr(lastDot + 1);
        const bool numbered =
            !digits.empty() && digits.size() < 10 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        cells.push_back(numbered ? TableCell::ofNumber(std::stod(digits), digits) : TableCell::empty());
        cells.insert(cells.end(), row.begin() + 1, row.end());
        view.rows.push_back(std::move(cells));
    }
    return view;
}

}  // namespace wurlo::web
