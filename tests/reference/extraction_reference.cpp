#include "tests/reference/extraction_reference.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tests/reference/block_search_reference.h"

namespace wurlo::reference {
namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    (void)std::filesystem::file_size(path, ec);
    return !ec;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    if (in) s << in.rdbuf();
    return s.str();
}

bool isAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

}  // namespace

LiteralRun literalExtraction(const std::string& path, const std::vector<std::string>& names, bool isAssembly,
                             bool newerByRelease) {
    LiteralRun run;
    const int64_t basePosition = blockSearchFile(path, "#BasicData", 1);
    const bool newer = blockSearchFile(path, "Wildfire 3.0", 1) != 0 || newerByRelease;
    const std::string endMarker = newer ? "\x14\xE3" : "\xF7\x13";

    const auto n = static_cast<int64_t>(names.size());
    for (int64_t i = 0; i < n; ++i) {
        run.P1 = names[static_cast<std::size_t>(i)];
        if (run.P1.empty()) break;
        const int64_t found = blockSearchFile(path, run.P1, basePosition);
        const int64_t end = blockSearchFile(path, endMarker, found);
        int64_t count = 0;
        if (static_cast<double>(found) * 0.5 >= static_cast<double>(end - found)) count = end - found;
        if (!fileExists(path)) {
            run.lbl_status = "Bitte zuerst eine Datei w\xE4hlen !!! ";
            continue;
        }
        const std::string text = readWholeFile(path);
        run.txt_P1.clear();
        for (int64_t h = 1; h <= count; ++h) {
            const int64_t at = found + static_cast<int64_t>(run.P1.size()) + h;
            if (at > static_cast<int64_t>(text.size())) continue;
            const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(at - 1)]);
            if (c == '_' || c == '.' || c == '-' || c == ')' || c == '(' || c == ' ' || isAlnum(c))
                run.txt_P1 += static_cast<char>(c);
        }
        if (run.txt_P1.size() > 1) run.txt_P1 = run.txt_P1.substr(1);
        for (std::size_t k = 1; k <= 20; ++k) {
            const std::string& t = run.txt_P1;
            run.lblr = t.size() < k ? t : t.substr(t.size() - k);
            run.lbll = t.size() < k ? t : t.substr(0, k);
            if (run.lbll == run.lblr && t.size() > 2 * k + 1) run.txt_P1 = t.substr(0, t.size() - (k + 1));
        }
        if (run.txt_P1 == "3") run.txt_P1 = "- nicht belegt -";
        if (run.txt_P1.empty()) run.txt_P1 = "- nicht belegt -";
        run.values.push_back(run.txt_P1);
        run.ProgressBar1 = 3600.0 / static_cast<double>(n) * static_cast<double>(i + 1);
        run.Label1 = std::to_string(found);
        run.Label2 = std::to_string(end);
    }

    if (!isAssembly) return run;
    run.components.push_back("folgende Teile sind in diese Baugruppe eingebaut:");
    const std::string text = readWholeFile(path);
    while (true) {
        if (run.lngAsmPrev > run.lngAsmPos) break;
        const int64_t record = blockSearchFile(path, "3 3 ", run.lngAsmPrev);
        run.lngAsmPos = record + 8;
        run.Label1 = std::to_string(run.lngAsmPos);
        int64_t end = 0;
        if (blockSearchFile(path, "@model_type", run.lngAsmPos) > 0)
            end = blockSearchFile(path, "@model_type", run.lngAsmPos) - 1;
        else
            end = blockSearchFile(path, "3 4 ", run.lngAsmPos);
        run.Label2 = std::to_string(end);
        run.txt_P1.clear();
        for (int64_t k = 0; k <= end - run.lngAsmPos + 20; ++k) {
            const int64_t at = run.lngAsmPos + k;
            if (at < 1 || at > static_cast<int64_t>(text.size())) continue;
            const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(at - 1)]);
            if (c == ' ' || c == 13 || c == 10) break;
            if (c == 252 || c == 246 || c == 228 || c == 220 || c == 214 || c == 196 || c == '_' ||
                c == '-' || isAlnum(c))
                run.txt_P1 += static_cast<char>(c);
        }
        if (run.txt_P1.substr(0, 8) != "ASSEMBLY") run.components.push_back(run.txt_P1);
        if (run.lngAsmPrev > run.lngAsmPos) break;
        run.lngAsmPrev = run.lngAsmPos;
        if (record == 0) break;
    }
    return run;
}

}  // namespace wurlo::reference
