#include "typed/preview_workbook.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "table/table_xlsx.h"
#include "text/path_text.h"
#include "typed/thumbnail.h"

namespace wurlo::typed {
namespace {

// The pictures kept for rows that name a file again: a bill names a part
// on many rows, a folder's table each file once.
constexpr std::size_t kKeptPictureBytes = std::size_t{64} << 20;

}  // namespace

Status writeTableXlsxWithPreviews(const ResultTable& table, const std::filesystem::path& target) {
    const auto fileColumn = std::find(table.header.begin(), table.header.end(), "Datei");
    if (fileColumn == table.header.end()) return writeTableXlsx(table, target);
    const auto at = static_cast<std::size_t>(fileColumn - table.header.begin());
    std::unordered_map<std::string, std::string> kept;
    std::size_t keptBytes = 0;
    return writeTableXlsxWithPictures(table, target, "Vorschau", [&](std::size_t row) -> std::string {
        const std::string& path = table.rows[row][at].text;
        if (path.empty()) return {};
        if (const auto found = kept.find(path); found != kept.end()) return found->second;
        std::string picture = readPreviewOfFile(toFsPath(path));
        if (keptBytes + picture.size() > kKeptPictureBytes) {
            kept.clear();
            keptBytes = 0;
        }
        keptBytes += picture.size();
        return kept.emplace(path, std::move(picture)).first->second;
    });
}

}  // namespace wurlo::typed
