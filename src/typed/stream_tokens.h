#pragma once

// The token bytes of the tagged stream and the kinds of its fields. A byte
// below 0xE0 starts a value (an integer, a real's code or a text's first
// byte); the bytes from 0xE0 up are tokens, except where a field's kind
// says that a text or a real starts there.

#include <cstdint>

namespace wurlo::typed::token {

// E0 kind NAME 00: declares the section's next field.
inline constexpr std::uint8_t kDeclare = 0xE0;
// A value that is not there.
inline constexpr std::uint8_t kNull = 0xE1;
// The two forms that open a structure value; the reader treats them alike.
inline constexpr std::uint8_t kOpenE2 = 0xE2;
inline constexpr std::uint8_t kOpenE3 = 0xE3;
// Inside arrays: the previous element once, twice or three times more, or
// (E7 n) n times more.
inline constexpr std::uint8_t kRepeat1 = 0xE4;
inline constexpr std::uint8_t kRepeat2 = 0xE5;
inline constexpr std::uint8_t kRepeat3 = 0xE6;
inline constexpr std::uint8_t kRepeatN = 0xE7;
// In front of a text whose first byte would read as a token.
inline constexpr std::uint8_t kTextEscape = 0xE8;
// Integers of three and four bytes, big-endian.
inline constexpr std::uint8_t kInteger3 = 0xEA;
inline constexpr std::uint8_t kInteger4 = 0xEB;
// Close no level, one, two or three levels; F4 n closes n levels.
inline constexpr std::uint8_t kClose0 = 0xF0;
inline constexpr std::uint8_t kClose1 = 0xF1;
inline constexpr std::uint8_t kClose2 = 0xF2;
inline constexpr std::uint8_t kClose3 = 0xF3;
inline constexpr std::uint8_t kCloseN = 0xF4;
// F5 integer: the integer negated. F6: minus one.
inline constexpr std::uint8_t kNegate = 0xF5;
inline constexpr std::uint8_t kMinusOne = 0xF6;
// F7 n: the next value belongs to field n.
inline constexpr std::uint8_t kJump = 0xF7;
// F8 n: an array of n values; F9 r c: an r x c array.
inline constexpr std::uint8_t kArray = 0xF8;
inline constexpr std::uint8_t kMatrix = 0xF9;
// F8 n F7 s FB: an array of n structures, whose elements are values of field s.
inline constexpr std::uint8_t kStructElements = 0xFB;

// The first byte of an integer of one, two and three bytes, and the first
// byte that is no longer a value of its own.
inline constexpr std::uint8_t kInteger2First = 0x80;
inline constexpr std::uint8_t kInteger3First = 0xC0;
inline constexpr std::uint8_t kFirstToken = 0xE0;

[[nodiscard]] constexpr bool isOpen(std::uint8_t b) {
    return b == kOpenE2 || b == kOpenE3;
}
[[nodiscard]] constexpr bool isCloseOfFixedDepth(std::uint8_t b) {
    return b >= kClose0 && b <= kClose3;
}
[[nodiscard]] constexpr bool isShortRepeat(std::uint8_t b) {
    return b >= kRepeat1 && b <= kRepeat3;
}
// How many more times a short repeat gives the previous element.
[[nodiscard]] constexpr unsigned shortRepeatCount(std::uint8_t b) {
    return static_cast<unsigned>(b - kRepeat1) + 1;
}

}  // namespace wurlo::typed::token

namespace wurlo::typed::fieldkind {

// The kind byte of a declaration. Kinds above kMaxKind are not declarations.
inline constexpr std::uint8_t kStruct = 0x00;
inline constexpr std::uint8_t kInteger = 0x01;
inline constexpr std::uint8_t kReal = 0x02;
inline constexpr std::uint8_t kEnumText = 0x03;
inline constexpr std::uint8_t kText = 0x0A;
inline constexpr std::uint8_t kStructB = 0x0B;
inline constexpr std::uint8_t kMaxKind = 0x1F;

[[nodiscard]] constexpr bool isText(std::uint8_t kind) {
    return kind == kEnumText || kind == kText;
}
[[nodiscard]] constexpr bool isStruct(std::uint8_t kind) {
    return kind == kStruct || kind == kStructB;
}

}  // namespace wurlo::typed::fieldkind
