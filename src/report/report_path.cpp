#include "report/report_path.h"

namespace wurlo {
namespace {

// "C:", "C:\", "C:/", "\" and "/": texts after which a file name may follow
// directly. Longer texts and short folder names such as "out" or "/ab" are
// not roots.
[[nodiscard]] bool isBareDriveOrRoot(const std::string& t) {
    switch (t.size()) {
        case 1:
            return isFolderSeparator(t[0]);
        case 2:
            return t[1] == ':';
        case 3:
            return t[1] == ':' && isFolderSeparator(t[2]);
        default:
            return false;
    }
}

}  // namespace

std::string reportPath(const std::string& folderText, const std::string& baseName, char separator) {
    std::string path = folderText;
    if (!folderText.empty() && !isBareDriveOrRoot(folderText)) path += separator;
    path += baseName;
    path += kReportSuffix;
    return path;
}

}  // namespace wurlo
