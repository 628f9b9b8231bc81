#pragma once

// Builds tagged-stream bytes for the tests, token by token.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "typed/stream_tokens.h"

namespace wurlo::typed::test {

class StreamBytes {
public:
    // E0 kind NAME 00: declares the next field.
    StreamBytes& decl(std::uint8_t kind, std::string_view name) {
        m_s += static_cast<char>(token::kDeclare);
        m_s += static_cast<char>(kind);
        m_s += name;
        m_s += '\0';
        return *this;
    }
    StreamBytes& bytes(std::initializer_list<int> list) {
        for (const int b : list) m_s += static_cast<char>(b);
        return *this;
    }
    // Text bytes and their NUL.
    StreamBytes& text(std::string_view t) {
        m_s += t;
        m_s += '\0';
        return *this;
    }
    StreamBytes& jump(int field) { return bytes({token::kJump, field}); }
    [[nodiscard]] const std::string& str() const { return m_s; }

private:
    std::string m_s;
};

// A part file around one "#LargeText" section.
inline std::string modelFile(const std::string& largeText, std::string_view type = "PART",
                             int release = 1836) {
    using namespace std::string_literals;
    return "#UGC:2 "s + std::string(type) + " " + std::to_string(release) +
           " 1160 800 1 1 15 3400 2015480 000002cc \\\n" +
           "#-END_OF_UGC_HEADER\n#BasicData\n\xE0\x00Sld_BasicData\x00\xE3\xF1"s + "#LargeText\n" + largeText;
}

}  // namespace wurlo::typed::test
