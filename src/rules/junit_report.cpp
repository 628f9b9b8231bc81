#include "rules/junit_report.h"

#include <cstdint>

#include "text/path_text.h"
#include "text/utf8.h"

namespace wurlo::rules {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Text and attribute values alike: the five special characters as
// entities, the line ends of attribute values kept as character references.
std::string xmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t length = validUtf8SequenceAt(text, i);
            if (length == 0) {
                out += kReplacement;
                ++i;
                continue;
            }
            const std::string_view sequence = text.substr(i, length);
            // U+FFFE and U+FFFF are not XML characters.
            if (sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF")
                out += kReplacement;
            else
                out += sequence;
            i += length;
            continue;
        }
        switch (text[i]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                if (byte < 0x20 || byte == 0x7f)
                    out += kReplacement;
                else
                    out += text[i];
        }
        ++i;
    }
    return out;
}

std::string findingLine(const Finding& f) {
    std::string line = f.line > 0 ? "line " + std::to_string(f.line) + ": " + f.rule : f.subject;
    line += ": found " + f.found + ", wanted " + f.wanted;
    if (!f.message.empty()) line += " (" + f.message + ")";
    return line;
}

std::string_view fileNameOf(std::string_view path) {
    std::size_t at = path.size();
    while (at > 0 && !isFolderSeparator(path[at - 1])) --at;
    return path.substr(at);
}

}  // namespace

std::string junitXml(const CheckReport& report, const std::string& suiteName) {
    std::size_t failed = 0;
    std::string cases;
    std::size_t next = 0;  // findings come in the files' order
    for (const std::string& file : report.files) {
        std::string errors;
        std::string warnings;
        std::size_t errorCount = 0;
        for (; next < report.findings.size() && report.findings[next].file == file; ++next) {
            const Finding& f = report.findings[next];
            if (f.severity == Severity::Error) {
                errors += xmlText(findingLine(f)) + "\n";
                ++errorCount;
            } else {
                warnings += xmlText(findingLine(f)) + "\n";
            }
        }
        const std::string_view name = fileNameOf(file);
        const std::string_view folder = std::string_view(file).substr(0, file.size() - name.size());
        cases += "    <testcase classname=\"" + xmlText(folder.empty() ? "." : folder) + "\" name=\"" +
                 xmlText(name) + "\" time=\"0\">\n";
        if (errorCount > 0) {
            ++failed;
            cases += "      <failure type=\"error\" message=\"" + std::to_string(errorCount) +
                     (errorCount == 1 ? " error" : " errors") + "\">" + errors + "</failure>\n";
        }
        if (!warnings.empty()) cases += "      <system-out>" + warnings + "</system-out>\n";
        cases += "    </testcase>\n";
    }
    const std::string counts = " tests=\"" + std::to_string(report.files.size()) + "\" failures=\"" +
                               std::to_string(failed) + "\" errors=\"0\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"wurlo rules\"" + counts +
           " time=\"0\">\n  <testsuite name=\"" + xmlText(suiteName) + "\"" + counts +
           " skipped=\"0\" time=\"0\">\n" + cases + "  </testsuite>\n</testsuites>\n";
}

}  // namespace wurlo::rules
