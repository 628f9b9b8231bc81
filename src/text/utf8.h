#pragma once

// The one UTF-8 decoder and encoder of the program: every place that walks
// UTF-8 text sequence by sequence, asks whether bytes are UTF-8 or spells a
// code point in UTF-8 uses these.
// Well-formed means: no overlong form, no surrogate, nothing beyond U+10FFFF,
// no sequence cut off by the end of the text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wurlo {

// Decodes the sequence that starts at text[i] (i < text.size()) and advances
// i past it; nullopt (i unchanged) when the bytes there are not a
// well-formed sequence.
[[nodiscard]] std::optional<char32_t> decodeUtf8At(std::string_view text, std::size_t& i);

// The length in bytes (1 to 4) of the well-formed sequence at text[at], or 0
// when the bytes there are not one.
[[nodiscard]] std::size_t validUtf8SequenceAt(std::string_view text, std::size_t at);

// True when the bytes are well-formed UTF-8.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// Appends the UTF-8 sequence of a code point (at most U+10FFFF, no
// surrogate).
void appendUtf8(std::string& out, char32_t cp);

}  // namespace wurlo
