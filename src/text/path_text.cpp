#include "text/path_text.h"

#include "text/cp1252.h"
#include "text/utf8.h"

namespace wurlo {

std::filesystem::path toFsPath(const std::string& text) {
#ifdef _WIN32
    // Names are UTF-16 at the system's calls; bytes that are no UTF-8 are
    // taken as Windows-1252, the code page of the model files' own names,
    // instead of failing the conversion.
    const std::string utf8 = isValidUtf8(text) ? text : cp1252ToUtf8(text);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(text);
#endif
}

std::string fromFsPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace wurlo
