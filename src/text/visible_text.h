#pragma once

// Text as it may go onto a terminal or into one line of a text file: a
// value read from a model file may hold an escape sequence (that moves the
// cursor, sets the window title or clears the screen) or a line break
// (that forges a line of its own). Control characters are shown as text:
// \n, \r, \t, and \xHH for the other C0 controls and DEL; the C1 controls
// U+0080..U+009F (where the five unassigned bytes of Windows-1252 land) as
// \u0080..\u009f. Every other byte stays as it is, backslashes of Windows
// paths and bytes that are not UTF-8 included, so ordinary text is unchanged.

#include <string>
#include <string_view>

namespace wurlo {

[[nodiscard]] std::string visibleText(std::string_view text);

// True when visibleText would change the text.
[[nodiscard]] bool hasControlCharacters(std::string_view text);

}  // namespace wurlo
