#pragma once

// Taking a fuzzer's bytes apart into the arguments of the code under test.
// Every layout is fixed and documented in the target that uses it, so that
// the seed files can be written by hand (fuzz/make_seeds.py) and a crashing
// input can be read back.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace wurlo::fuzz {

class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : m_bytes(reinterpret_cast<const char*>(data), size) {}

    // Missing bytes read as 0, so that every input, however short, is valid.
    [[nodiscard]] uint8_t u8() {
        if (m_bytes.empty()) return 0;
        const auto b = static_cast<uint8_t>(m_bytes.front());
        m_bytes.remove_prefix(1);
        return b;
    }
    [[nodiscard]] uint16_t u16() {
        const uint16_t lo = u8();
        return static_cast<uint16_t>(lo | (u8() << 8));
    }
    [[nodiscard]] int32_t i32() {
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) v |= static_cast<uint32_t>(u8()) << shift;
        return static_cast<int32_t>(v);
    }
    [[nodiscard]] std::string_view take(std::size_t n) {
        const std::string_view part = m_bytes.substr(0, n);
        m_bytes.remove_prefix(part.size());
        return part;
    }
    [[nodiscard]] std::string_view rest() const { return m_bytes; }

private:
    std::string_view m_bytes;
};

// Ends the run with a report the fuzzer treats as a crash.
[[noreturn]] inline void mismatch(const char* what, const std::string& detail) {
    std::fprintf(stderr, "MISMATCH: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace wurlo::fuzz
