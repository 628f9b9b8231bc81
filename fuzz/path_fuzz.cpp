// GetExt, Zerlege and the report path on arbitrary text. The two path
// helpers are checked against a plain transcription of their scan (1-based
// positions, the working text copied at every cut), the report path against
// the way it is put together; none may crash on any text of any length.
//
// Input layout:
//   u8   bit 0: the report path is built with "\" (else "/")
//   u16  length of the output folder text
//   the output folder text, then the model file path

#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "report/path_split.h"
#include "report/report_path.h"

namespace {

struct Scanned {
    std::string extension;
    std::string base;
};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The scan as written down for the helpers: drop a drive prefix, then walk
// from the last character leftwards; a dot with characters after it gives
// the extension and every dot cuts the text, except a dot that begins the
// file name and has a name character after it, which stays; the last separator
// that has a name after it gives the name and ends the walk.
Scanned literalScan(const std::string& path) {
    std::string w = path;
    if (w.size() >= 2 && w.substr(1, 1) == ":") w = w.substr(2);
    Scanned out;
    std::string name;
    bool stopped = false;
    const std::size_t length = w.size();
    for (std::size_t i = length; i >= 1 && !stopped; --i) {
        const char c = w.substr(i - 1, 1)[0];
        const std::size_t n = w.size() - i;
        const bool leading = i == 1 || isSeparator(w.substr(i - 2, 1)[0]);
        if (c == '.' && leading && n >= 1 && !isSeparator(w.substr(i, 1)[0])) continue;
        if (c == '.') {
            if (n >= 1) out.extension = w.substr(i - 1, n + 1);
            w = w.substr(0, i - 1);
        } else if (isSeparator(c) && n >= 1) {
            name = w.substr(i, n);
            w = w.substr(0, i);
            stopped = true;
        }
    }
    out.base = stopped ? name : w;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace wurlo;
    fuzz::ByteReader in(data, size);
    const char separator = (in.u8() & 1) != 0 ? '\\' : '/';
    const std::string folder(in.take(in.u16()));
    const std::string path(in.rest());

    const std::string ext = GetExt(path);
    const std::string base = Zerlege(path);
    const Scanned expected = literalScan(path);
    if (ext != expected.extension)
        fuzz::mismatch("GetExt", "got [" + ext + "], expected [" + expected.extension + "]");
    if (base != expected.base)
        fuzz::mismatch("Zerlege", "got [" + base + "], expected [" + expected.base + "]");
    if (!ext.empty() && (ext.front() != '.' || ext.size() < 2 || ext.find('.', 1) != std::string::npos))
        fuzz::mismatch("GetExt", "not one dot and a name: [" + ext + "]");
    if (base.find('.', 1) != std::string::npos) fuzz::mismatch("Zerlege", "a dot survived: [" + base + "]");

    const std::string report = reportPath(folder, base, separator);
    const std::string tail = base + kReportSuffix;
    if (report.size() < folder.size() + tail.size() || report.compare(0, folder.size(), folder) != 0 ||
        report.compare(report.size() - tail.size(), tail.size(), tail) != 0)
        fuzz::mismatch("reportPath", "not folder + name + suffix: [" + report + "]");
    const std::string between = report.substr(folder.size(), report.size() - folder.size() - tail.size());
    if (!between.empty() && between != std::string(1, separator))
        fuzz::mismatch("reportPath", "joined by [" + between + "]");
    if (folder.empty() && !between.empty()) fuzz::mismatch("reportPath", "separator after an empty folder");
    if (folder.size() > 3 && between.empty())
        fuzz::mismatch("reportPath", "no separator after [" + folder + "]");
    return 0;
}
