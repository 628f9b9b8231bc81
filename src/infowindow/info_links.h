#pragma once

// The two links of the info window. The addresses are chosen when the
// program is built (see the CMake cache variables of this folder).

#include <string>

namespace wurlo {

// The web address as the window shows it, and the page that a click opens:
// the site's address followed by the page's file name.
[[nodiscard]] std::string infoWebAddress();
[[nodiscard]] std::string infoWebLink();

// The e-mail address as the window shows it, and the "mailto:" link that a
// click hands to the e-mail program.
[[nodiscard]] std::string infoMailAddress();
[[nodiscard]] std::string infoMailLink();

}  // namespace wurlo
