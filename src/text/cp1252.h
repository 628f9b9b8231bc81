#pragma once

// Conversions between the UTF-8 text of the record and the Windows-1252
// bytes of model files. Windows-1252 has one byte per character; its five
// unassigned codes (81, 8D, 8F, 90, 9D) map to the C1 controls of the same
// number, as the system conversion does, so every byte survives a round trip.

#include <optional>
#include <string>
#include <string_view>

namespace wurlo {

// UTF-8 text as Windows-1252 bytes; nullopt when the text is not valid UTF-8
// or holds a character that Windows-1252 cannot represent.
[[nodiscard]] std::optional<std::string> utf8ToCp1252(std::string_view utf8);

// Windows-1252 bytes as UTF-8 text; never fails.
[[nodiscard]] std::string cp1252ToUtf8(std::string_view bytes);

// Upper case of the letters that Windows-1252 holds (a-z, à-þ without ÷,
// š, œ, ž, ÿ); every other character, ß among them, stays as it is.
[[nodiscard]] std::string upperCaseCp1252Letters(std::string_view utf8);

}  // namespace wurlo
