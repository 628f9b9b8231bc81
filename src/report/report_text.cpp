#include "report/report_text.h"

#include "text/cp1252.h"
#include "text/utf8.h"
#include "text/visible_text.h"
#include "version/version.h"

namespace wurlo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
const std::string kHyphenLine(50, '-');

// The length in characters, as the fill rule counts them: one each, as in
// the code page of the model files, however many bytes UTF-8 takes ("ÄB" is
// two characters). Bytes that continue a UTF-8 sequence do not count.
[[nodiscard]] std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

std::string reportFooter() {
    return std::string("WURLO ") + kVersion;
}

std::string parameterLine(const std::string& name, const std::string& value) {
    std::string line = name;
    const std::size_t length = characterCount(name);
    if (length > 2 && length < 19) line.append(19 - length, ' ');
    line += "  :  ";
    line += value;
    return line;
}

std::string reportText(const ReportContents& c) {
    static const std::vector<std::string> none;
    const auto& names = c.names ? *c.names : none;
    const auto& values = c.values ? *c.values : none;
    const auto& components = c.components ? *c.components : none;

    std::string text;
    auto line = [&text](std::string_view s) {
        text += s;
        text += kLineEnd;
    };
    line(kReportHeading);
    line(visibleText(c.modelFile));
    line(kHyphenLine);
    for (std::size_t i = 0; i < values.size(); ++i)
        line(parameterLine(visibleText(i < names.size() ? names[i] : std::string()), visibleText(values[i])));
    // The component block is set off by a line that holds one carriage return,
    // which with its line end gives the bytes 13 13 10.
    if (!components.empty()) line("\r");
    for (const std::string& component : components) line(visibleText(component));
    line(kHyphenLine);
    line(reportFooter());
    line(c.date);
    return text;
}

std::string utf8ToCp1252Lossy(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t n = validUtf8SequenceAt(utf8, i);
        if (n == 0) {
            out += '?';  // a byte that is not UTF-8
            ++i;
            continue;
        }
        const auto converted = utf8ToCp1252(utf8.substr(i, n));
        out += converted ? *converted : "?";  // "?" for a character that Windows-1252 lacks
        i += n;
    }
    return out;
}

std::string toReportEncoding(std::string_view utf8) {
#ifdef _WIN32
    return utf8ToCp1252Lossy(utf8);
#else
    return std::string(utf8);
#endif
}

}  // namespace wurlo
