#include "table/table_xlsx.h"

namespace wurlo {

Status writeTableXlsx(const ResultTable&, const std::filesystem::path& target) {
    return Error(ErrorKind::Other, "cannot write \"" + target.string() + "\": workbooks are not built yet");
}

}  // namespace wurlo
