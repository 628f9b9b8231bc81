#include "index/text_fold.h"

namespace wurlo::index {

std::string foldCase(std::string_view utf8) {
    std::string out;
    foldCaseInto(utf8, out);
    return out;
}

void foldCaseInto(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
        } else if ((c == 0xC3 || c == 0xC5) && i + 1 < utf8.size()) {
            auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (c == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
                next = static_cast<unsigned char>(next + 0x20);  // U+00C0..U+00DE, not U+00D7
            } else if (c == 0xC5 && (next == 0xA0 || next == 0x92 || next == 0xBD)) {
                next = static_cast<unsigned char>(next + 1);  // Š Œ Ž
            } else if (c == 0xC5 && next == 0xB8) {
                out += "\xC3\xBF";  // Ÿ -> ÿ
                ++i;
                continue;
            }
            out += static_cast<char>(c);
            out += static_cast<char>(next);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
}

}  // namespace wurlo::index
