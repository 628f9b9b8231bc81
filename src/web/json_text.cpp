#include "web/json_text.h"

#include "report/json_string.h"

namespace wurlo::web {

std::string jsonText(std::string_view text) {
    const std::string quoted = jsonString(text);
    std::string out;
    out.reserve(quoted.size());
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        else if (c == '\xE2' && i + 2 < quoted.size() && quoted[i + 1] == '\x80' &&
                 (quoted[i + 2] == '\xA8' || quoted[i + 2] == '\xA9')) {
            out += quoted[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else
            out += c;
    }
    return out;
}

}  // namespace wurlo::web
