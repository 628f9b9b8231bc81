#include "typed/real_code.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace wurlo::typed {
namespace {

double fromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

std::uint8_t byteAt(std::string_view data, std::size_t pos) {
    return static_cast<std::uint8_t>(data[pos]);
}

// `count` bytes from `pos` placed below `top` (which fills the top
// `topBytes` bytes); the remaining low bytes are zero.
std::uint64_t assemble(std::uint64_t top, int topBytes, std::string_view data, std::size_t pos, int count) {
    std::uint64_t bits = topBytes > 0 ? top << (8 * (8 - topBytes)) : 0;
    for (int i = 0; i < count; ++i) {
        const int shift = 8 * (8 - topBytes - 1 - i);
        bits |= static_cast<std::uint64_t>(byteAt(data, pos + static_cast<std::size_t>(i))) << shift;
    }
    return bits;
}

}  // namespace

RealCode decodeReal(std::string_view data, std::size_t pos) {
    RealCode out;
    if (pos >= data.size()) return out;
    const std::uint8_t code = byteAt(data, pos);
    const std::size_t left = data.size() - pos - 1;

    switch (code) {
        case 0x18:
            return {1, 0.0};
        case 0x0F:
            return {1, 1.0};
        case 0x10:
            return {1, -1.0};
        case 0x0E:
            return {1, 0.5};
        case 0x0D:
            return {1, 0.25};
        default:
            break;
    }
    if (code >= 0x19 && code <= 0x4A) {
        // Five forms for each top byte 3C..40, then the same for the
        // negative numbers (top byte BC..C0).
        const int k = code - 0x19;
        const bool negative = k >= 25;
        std::uint64_t top = 0x3C + static_cast<std::uint64_t>((k % 25) / 5);
        if (negative) top |= 0x80;
        switch (k % 5) {
            case 0:  // seven bytes follow: the whole double
                if (left < 7) return out;
                return {8, fromBits(assemble(top, 1, data, pos + 1, 7))};
            case 1: {
                // Two bytes follow; the second repeats to the end, rounded the
                // way the endless repetition rounds (3.2 ends in ...999A).
                if (left < 2) return out;
                std::uint64_t bits = assemble(top, 1, data, pos + 1, 2);
                const std::uint64_t rep = byteAt(data, pos + 2);
                for (int i = 0; i < 5; ++i) bits |= rep << (8 * i);
                if (rep & 0x80) bits += 1;
                return {3, fromBits(bits)};
            }
            case 2:  // two bytes follow; the rest is zero
                if (left < 2) return out;
                return {3, fromBits(assemble(top, 1, data, pos + 1, 2))};
            case 4:
                // Six bytes follow; how they make the double is not known.
                if (left < 6) return out;
                return {7, std::nullopt};
            default:
                return out;  // a form whose length nobody has established
        }
    }
    if (code >= 0x4B && code <= 0x54) {
        // Below the two-byte tops of the next range; six bytes follow, but
        // which top each code stands for is not established.
        if (left < 6) return out;
        return {7, std::nullopt};
    }
    if (code == 0x00 || code == 0x02) {
        // Two and four bytes follow (the lengths agree on every file seen);
        // how they make the double is not known.
        const std::size_t follow = code == 0x00 ? 2 : 4;
        if (left < follow) return out;
        return {follow + 1, std::nullopt};
    }
    if (code >= 0x03 && code <= 0x18) {
        // One-byte constants whose value is not known yet.
        return {1, std::nullopt};
    }
    if (code >= 0x55 && code <= 0xDF) {
        // 72 top halves 3FCA..4011 for the positive numbers, then the same
        // halves negated.
        if (left < 6) return out;
        int k = code - 0x55;
        std::uint64_t top = 0x3FCA + static_cast<std::uint64_t>(k % 72);
        if (k >= 72) top |= 0x8000;
        return {7, fromBits(assemble(top, 2, data, pos + 1, 6))};
    }
    if (code == 0xEA || code == 0xEB) {
        // Three and four bytes follow, as after the integer forms of the same
        // bytes; what they stand for as a real is not known.
        const std::size_t follow = code == 0xEA ? 3 : 4;
        if (left < follow) return out;
        return {follow + 1, std::nullopt};
    }
    if (code == 0xEC) {
        // Seven bytes follow: the length is fixed by the values around it in
        // a placement's transform, where the next value starts right after;
        // what the bytes stand for is not established.
        if (left < 7) return out;
        return {8, std::nullopt};
    }
    if (code == 0xED) {
        if (left < 8) return out;
        // Eight free bytes can spell infinity or NaN, which no parameter
        // holds: the length stands, the value is left undecoded.
        const double value = fromBits(assemble(0, 0, data, pos + 1, 8));
        if (!std::isfinite(value)) return {9, std::nullopt};
        return {9, value};
    }
    return out;
}

}  // namespace wurlo::typed
