#include "report/native_path.h"

namespace wurlo {

std::filesystem::path nativePath(const std::string& text) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

}  // namespace wurlo
