#pragma once

// The contents of a report, line by line: heading, model file path, hyphen
// line, one parameter line per result, for an assembly a line of a single
// carriage return and the component lines, hyphen line, footer and date.
// Every line ends with carriage return and line feed.

#include <string>
#include <string_view>
#include <vector>

namespace wurlo {

inline constexpr const char* kReportHeading = "Parameter zu Datei";
// The footer line: the program name and its version.
[[nodiscard]] std::string reportFooter();

// The parameter line: names of 3 to 18 characters are padded to 19, so the
// colon stands in column 22; names of 1 or 2 characters get no padding, and
// longer names push the colon right.
[[nodiscard]] std::string parameterLine(const std::string& name, const std::string& value);

struct ReportContents {
    std::string modelFile;
    const std::vector<std::string>* names = nullptr;       // List_param
    const std::vector<std::string>* values = nullptr;      // List_ergeb: one line each
    const std::vector<std::string>* components = nullptr;  // List_ASM
    std::string date;
};

// The report as text in the record's encoding (UTF-8). The number of
// parameter lines is the number of values; a value without a name gets an
// empty name.
[[nodiscard]] std::string reportText(const ReportContents& contents);

// The bytes written to disk: the text unchanged on systems whose code page is
// UTF-8, Windows-1252 on Windows, where a character that code page lacks
// becomes "?".
[[nodiscard]] std::string toReportEncoding(std::string_view utf8);

// UTF-8 text as Windows-1252, each character that has no code there (or each
// byte that is not UTF-8) replaced by "?".
[[nodiscard]] std::string utf8ToCp1252Lossy(std::string_view utf8);

}  // namespace wurlo
