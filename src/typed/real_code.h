#pragma once

// Reals in the tagged stream: a code byte, then as many bytes as the code
// says, which together rebuild a big-endian IEEE-754 double.
//
// The codes known so far, each checked on real files (mass = volume x
// density, pitch x threads per inch, unit vectors, sqrt(3)/2):
//   18 0.0, 0F 1.0, 10 -1.0, 0E 0.5, 0D 0.25: the value alone, one byte;
//   23..54: the top byte and two or seven of the following bytes, in five
//           forms per top byte (see real_code.cpp);
//   55..DF: the top two bytes from the code, then the low six bytes;
//   ED:     all eight bytes (infinity and NaN are left undecoded).
// Any other code has a length nobody has established; such a value is
// reported with its raw bytes and never given a number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wurlo::typed {

struct RealCode {
    // Bytes the value takes, code byte included; 0 when the code's length
    // is not known (the caller has to find the end some other way).
    std::size_t length = 0;
    std::optional<double> value;  // empty: not decodable
};

// Decodes the real that starts at `pos`. Never reads past `data`; a value
// cut short by the end of the data has length 0.
[[nodiscard]] RealCode decodeReal(std::string_view data, std::size_t pos);

}  // namespace wurlo::typed
