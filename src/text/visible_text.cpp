#include "text/visible_text.h"

namespace wurlo {
namespace {

bool isC0(unsigned char byte) {
    return byte < 0x20 || byte == 0x7f;
}

// U+0080..U+009F in UTF-8: C2 80 .. C2 9F.
bool isC1At(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

}  // namespace

bool hasControlCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isC0(static_cast<unsigned char>(text[i])) || isC1At(text, i)) return true;
    }
    return false;
}

std::string visibleText(std::string_view text) {
    if (!hasControlCharacters(text)) return std::string(text);
    constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (isC1At(text, i)) {
            const auto code = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xf];
        } else if (!isC0(byte)) {
            out += text[i];
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

}  // namespace wurlo
