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
#ifdef _WIN32
    // A Windows name may hold half of a surrogate pair, which no UTF-8 can
    // spell: it becomes U+FFFD, where the library's conversion would throw
    // and end the listing of the whole folder it is in.
    const std::wstring& wide = path.native();
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = wide[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t{wide[i + 1]} - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit);
        }
    }
    return out;
#else
    return path.native();
#endif
}

}  // namespace wurlo
