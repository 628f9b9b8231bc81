#pragma once

// A small part file whose BENENNUNG is a given value, and the fields a
// Form1 needs to run on it without a window.

#include <string>
#include <string_view>

namespace wurlo::test {

// The name lies in a later block, so the value comes out whole. The value
// takes in as many bytes behind the end marker as the name is long; control
// bytes stand there, as in real files, so that nothing is added to it.
[[nodiscard]] inline std::string partWithValue(std::string_view value) {
    return "#UGC:2 PART 1200 0\n#BasicData\n" + std::string(5000, '.') + std::string("BENENNUNG\0x", 11) +
           std::string(value) + "\xF7\x13" + std::string(16, '\x01') + "\n";
}

}  // namespace wurlo::test
