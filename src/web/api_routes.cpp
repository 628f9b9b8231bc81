#include "web/api_routes.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "bom/bom_mass.h"
#include "bom/bom_output.h"
#include "index/model_facts.h"
#include "index/stored_facts.h"
#include "report/table_csv.h"
#include "table/table_xlsx.h"
#include "text/path_text.h"
#include "typed/preview_workbook.h"
#include "web/json_text.h"
#include "web/model_answer.h"
#include "web/model_preview.h"
#include "web/request_limits.h"
#include "web/table_page.h"
#include "web/table_questions.h"

namespace wurlo::web {
namespace {

std::atomic<uint64_t> nextScratchFile{1};

WebAnswer jsonAnswer(std::string body) {
    WebAnswer a;
    a.body = std::move(body);
    return a;
}

// Core failures in German for the page, with the English detail beside.
WebAnswer failureAnswer(const Error& error) {
    switch (error.kind()) {
        case ErrorKind::Usage:
            return errorAnswer(400, error.message());
        case ErrorKind::NotFound:
            return errorAnswer(404, error.message());
        case ErrorKind::Refused:
            return errorAnswer(400, "Die Frage enthält nichts zu suchen.");
        case ErrorKind::NoMemory:
            return errorAnswer(503, "Nicht genug Arbeitsspeicher für diese Antwort.");
        default:
            break;
    }
    WebAnswer a = errorAnswer(500, "Der Index kann nicht gelesen werden.");
    a.body.pop_back();
    a.body += ",\"detail\":" + jsonText(error.message()) + "}";
    return a;
}

WebAnswer indexMissingAnswer(const Error& error) {
    if (error.kind() == ErrorKind::NotFound)
        return errorAnswer(503, "Die Indexdatei ist nicht da; bitte später noch einmal versuchen.");
    WebAnswer a = errorAnswer(503, "Die Indexdatei kann nicht geöffnet werden.");
    a.body.pop_back();
    a.body += ",\"detail\":" + jsonText(error.message()) + "}";
    return a;
}

Result<std::size_t> numberParameter(const QueryParameters& parameters, const std::string& name,
                                    std::size_t fallback, std::size_t most) {
    Result<std::optional<std::string>> text = singleParameter(parameters, name);
    if (!text) return text.error();
    if (!*text || (*text)->empty()) return fallback;
    std::size_t n = 0;
    const std::string& t = **text;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || end != t.data() + t.size() || n > most)
        return Error(ErrorKind::Usage,
                     "„" + name + "“ muss eine ganze Zahl von 0 bis " + std::to_string(most) + " sein.");
    return n;
}

Result<PageRequest> pageRequest(const QueryParameters& parameters, std::size_t columns) {
    PageRequest page;
    Result<std::size_t> offset = numberParameter(parameters, "offset", 0, kMaxAnswerRows);
    if (!offset) return offset.error();
    Result<std::size_t> limit = numberParameter(parameters, "limit", kDefaultPageRows, kMaxPageRows);
    if (!limit) return limit.error();
    Result<std::optional<std::string>> sort = singleParameter(parameters, "sort");
    if (!sort) return sort.error();
    if (*sort && !(*sort)->empty()) {
        Result<std::size_t> column = numberParameter(parameters, "sort", 0, columns == 0 ? 0 : columns - 1);
        if (!column) return column.error();
        page.sortColumn = *column;
    }
    Result<std::optional<std::string>> desc = singleParameter(parameters, "desc");
    if (!desc) return desc.error();
    page.offset = *offset;
    page.limit = *limit == 0 ? kDefaultPageRows : *limit;
    page.descending = desc->value_or("0") == "1";
    return page;
}

std::string downloadName(const std::string& question) {
    if (question == "search") return "suche";
    if (question == "where-used") return "verwendung";
    if (question == "bill") return "stueckliste";
    if (question == "check") return "pruefung";
    return "aenderungen";
}

// The workbook as the command line writes it: a bill ends in a column of
// each row's preview.
Status writeWorkbook(const ResultTable& table, const std::filesystem::path& file, bool withPreviews) {
    return withPreviews ? typed::writeTableXlsxWithPreviews(table, file) : writeTableXlsx(table, file);
}

Result<std::string> workbookBytes(const ResultTable& table, const std::filesystem::path& folder,
                                  bool withPreviews) {
    const std::filesystem::path file = folder / ("antwort-" + std::to_string(nextScratchFile++) + ".xlsx");
    if (Status s = writeWorkbook(table, file, withPreviews); !s) return s.error();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (!in) return Error(ErrorKind::ReadFailed, "cannot read back the workbook just written");
    return bytes.str();
}

// A bill's page with its total mass: "massTotal", the object of wurlo-cli
// --bom --json's last line, and "massTotalText", the window's line under
// the bill.
std::string withMassTotal(std::string pageJson, const bom::MassTotal& total) {
    pageJson.pop_back();  // its closing brace
    return pageJson + ",\"massTotal\":" + bom::bomTotalJson(total) +
           ",\"massTotalText\":" + jsonText(bom::massTotalLineGerman(total)) + "}";
}

// The preview address of each row of the page, whose files are `files`
// in the table's order before it was sorted into `order`.
Result<std::vector<std::optional<std::string>>> previewsOfPage(index::VaultIndex& index,
                                                               const std::string& root,
                                                               const std::vector<std::string>& files,
                                                               const std::vector<std::size_t>& order,
                                                               const PageRequest& page) {
    std::vector<std::string> paths;
    for (std::size_t r = page.offset; r < order.size() && r < page.offset + page.limit; ++r)
        paths.push_back(index::storedPath(root, files[order[r]]));
    Result<std::vector<std::optional<int64_t>>> hashes = index::previewHashesOfPaths(index, paths);
    if (!hashes) return hashes.error();
    std::vector<std::optional<std::string>> keys;
    for (const std::optional<int64_t>& hash : *hashes)
        keys.push_back(hash ? std::optional<std::string>(previewKey(*hash)) : std::nullopt);
    return keys;
}

WebAnswer tableAnswer(index::VaultIndex& index, const std::string& question, const std::string& format,
                      const QueryParameters& parameters, ApiContext& context) {
    TableQuestionExtras extras;
    extras.rules = context.rules;
    Result<ResultTable> table = askTable(index, question, parameters, extras);
    if (!table) return failureAnswer(table.error());
    if (format == "csv" || format == "xlsx") {
        WebAnswer a;
        if (format == "csv") {
            a.contentType = "text/csv; charset=utf-8";
            a.body = csvTableText(*table);
        } else {
            Result<std::string> bytes = workbookBytes(*table, context.scratchFolder, question == "bill");
            if (!bytes) return failureAnswer(bytes.error());
            a.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
            a.body = std::move(*bytes);
        }
        a.headers.emplace_back("Content-Disposition",
                               "attachment; filename=\"" + downloadName(question) + "." + format + "\"");
        return a;
    }
    std::vector<std::string> files;  // each row's model file, for a search
    std::string root;
    if (question == "search") {
        Result<std::string> stored = index::metaValue(index.db(), "root");
        if (!stored) return failureAnswer(stored.error());
        root = std::move(*stored);
        if (!table->header.empty() && table->header[0] == "Datei")
            for (const auto& row : table->rows) files.push_back(row[0].text);
        *table = searchView(*table, root);
    }
    Result<PageRequest> page = pageRequest(parameters, table->header.size());
    if (!page) return failureAnswer(page.error());
    std::vector<std::size_t> order(table->rows.size());
    for (std::size_t r = 0; r < order.size(); ++r) order[r] = r;
    if (page->sortColumn) order = sortTable(*table, *page->sortColumn, page->descending);
    if (extras.massTotal)
        return jsonAnswer(
            withMassTotal(tablePageJson(*table, *page, linkColumns(*table)), *extras.massTotal));
    if (files.empty()) return jsonAnswer(tablePageJson(*table, *page, linkColumns(*table)));
    Result<std::vector<std::optional<std::string>>> previews =
        previewsOfPage(index, root, files, order, *page);
    if (!previews) return failureAnswer(previews.error());
    return jsonAnswer(tablePageJson(*table, *page, linkColumns(*table), &*previews));
}

bool isHexHash(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

WebAnswer errorAnswer(int status, const std::string& germanMessage) {
    WebAnswer a;
    a.status = status;
    a.body = "{\"fehler\":" + jsonText(germanMessage) + "}";
    return a;
}

WebAnswer pictureAnswer(std::string jpeg, const std::string& hash, const std::string& ifNoneMatch) {
    WebAnswer a;
    const std::string etag = "\"" + hash + "\"";
    a.headers.emplace_back("ETag", etag);
    a.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
    if (ifNoneMatch == etag) {
        a.status = 304;
        a.contentType.clear();
        return a;
    }
    a.contentType = "image/jpeg";
    a.body = std::move(jpeg);
    return a;
}

WebAnswer answerApi(const std::string& path, const QueryParameters& parameters,
                    const std::string& ifNoneMatch, ApiContext& context) {
    const std::string route = path.substr(5);  // after "/api/"
    constexpr std::string_view kPreview = "preview/";
    if (route.rfind(kPreview, 0) == 0) {
        const std::string hash = route.substr(kPreview.size());
        const std::optional<int64_t> previewHash = isHexHash(hash) ? previewHashOfKey(hash) : std::nullopt;
        if (!previewHash)
            return errorAnswer(400, "Eine Vorschau wird mit ihrem Prüfwert (hexadezimal) erfragt.");
        Result<index::VaultIndex*> index = context.readers.forThisThread();
        if (!index) return indexMissingAnswer(index.error());
        Result<std::optional<index::StoredPreview>> jpeg = index::previewWithHash(**index, *previewHash);
        if (!jpeg) return failureAnswer(jpeg.error());
        if (!*jpeg) return errorAnswer(404, "keine Vorschau");
        return pictureAnswer(std::move((*jpeg)->jpeg), hash, ifNoneMatch);
    }
    std::string question = route;
    std::string format;
    if (const std::size_t dot = route.rfind('.'); dot != std::string::npos) {
        question = route.substr(0, dot);
        format = route.substr(dot + 1);
        if (format != "csv" && format != "xlsx") return errorAnswer(404, "Diese Adresse gibt es nicht.");
    }
    const bool known = question == "status" || question == "model" || isTableQuestion(question);
    if (!known || (!format.empty() && !isTableQuestion(question)))
        return errorAnswer(404, "Diese Adresse gibt es nicht.");

    Result<index::VaultIndex*> index = context.readers.forThisThread();
    if (!index) return indexMissingAnswer(index.error());
    if (question == "status") {
        Result<std::string> status = statusJson(**index);
        return status ? jsonAnswer(std::move(*status)) : failureAnswer(status.error());
    }
    if (question == "model") {
        Result<std::optional<std::string>> name = singleParameter(parameters, "name");
        if (!name) return failureAnswer(name.error());
        if (!*name || (*name)->empty()) return errorAnswer(400, "Es fehlt das Modell (Parameter „name“).");
        Result<std::optional<std::string>> file = singleParameter(parameters, "file");
        if (!file) return failureAnswer(file.error());
        std::optional<int64_t> fileId;
        if (*file && !(*file)->empty()) {
            Result<std::size_t> id = numberParameter(parameters, "file", 0, SIZE_MAX / 2);
            if (!id) return failureAnswer(id.error());
            fileId = static_cast<int64_t>(*id);
        }
        Result<std::string> model = modelJson(**index, **name, fileId);
        return model ? jsonAnswer(std::move(*model)) : failureAnswer(model.error());
    }
    return tableAnswer(**index, question, format, parameters, context);
}

}  // namespace wurlo::web
