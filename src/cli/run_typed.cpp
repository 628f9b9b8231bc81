// wurlo-cli --typed: the model's own parameter table and components, for
// the files given, for every model file below a folder (--batch), or as
// figures per release (--survey). The window's reports are still written
// from the same files unless --no-report is given.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_host.h"
#include "cli/file_output.h"
#include "cli/modes.h"
#include "engine/form1.h"
#include "typed/typed_output.h"
#include "typed/typed_reader.h"

namespace wurlo::cli {
namespace {

namespace fs = std::filesystem;
using typed::TypedFileResult;

// "x.prt", "x.prt.12": the model kind, or 0 for other files. 1 part, 2 assembly.
int modelKind(const std::string& name) {
    for (const auto& [ext, kind] : {std::pair{".prt", 1}, std::pair{".asm", 2}}) {
        const std::size_t at = name.rfind(ext);
        if (at == std::string::npos || at == 0) continue;
        const std::string rest = name.substr(at + 4);
        if (rest.empty()) return kind;
        if (rest.size() > 1 && rest[0] == '.' &&
            std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return kind;
    }
    return 0;
}

// Natural order: runs of digits compare by their value.
bool naturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i] >= '0' && a[i] <= '9', db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && a[ie] >= '0' && a[ie] <= '9') ++ie;
            while (je < b.size() && b[je] >= '0' && b[je] <= '9') ++je;
            std::string na = a.substr(i, ie - i), nb = b.substr(j, je - j);
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ie;
            j = je;
            continue;
        }
        const auto ca = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(a[i])));
        const auto cb = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(b[j])));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

// Every part below the folder, then every assembly, each in natural order of
// the path. Folders that cannot be read are skipped with a line on stderr;
// linked folders are not entered.
std::vector<std::string> collectModelFiles(const std::string& dir, bool& ok) {
    std::vector<std::string> parts, assemblies;
    std::error_code ec;
    ok = true;
    if (!fs::is_directory(dir, ec)) {
        std::cerr << "wurlo-cli: cannot read folder \"" << dir << "\": no such folder\n";
        ok = false;
        return {};
    }
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        const int kind = modelKind(it->path().filename().string());
        if (kind == 1) parts.push_back(it->path().string());
        else if (kind == 2) assemblies.push_back(it->path().string());
    }
    if (ec) {
        std::cerr << "wurlo-cli: cannot read folder \"" << dir << "\": " << ec.message() << '\n';
        ok = false;
    }
    std::sort(parts.begin(), parts.end(), naturalLess);
    std::sort(assemblies.begin(), assemblies.end(), naturalLess);
    parts.insert(parts.end(), assemblies.begin(), assemblies.end());
    return parts;
}

TypedFileResult readOne(const std::string& file) {
    TypedFileResult r;
    r.file = file;
    std::error_code ec;
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
        r.readError = "not a file";
        return r;
    }
    std::string error;
    if (auto model = typed::readTypedFile(file, error)) {
        r.read = true;
        r.model = std::move(*model);
    } else {
        r.readError = error;
    }
    return r;
}

ExitCode runSurvey(const std::string& dir) {
    bool ok = true;
    const std::vector<std::string> files = collectModelFiles(dir, ok);
    typed::Survey survey;
    for (const std::string& f : files) survey.add(readOne(f));
    std::cout << survey.text();
    return ok ? ExitCode::Ok : ExitCode::Failure;
}

bool writeCsv(const std::string& target, const std::string& table) {
    if (target == "-") {
        std::cout << table;
        return true;
    }
    // Written beside the target and renamed, so that a failed write keeps
    // the previous table.
    const fs::path path(target);
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << table;
        if (!out.flush()) {
            std::cerr << "wurlo-cli: cannot write \"" << target << "\"\n";
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::cerr << "wurlo-cli: cannot write \"" << target << "\": " << ec.message() << '\n';
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

ExitCode runTyped(const CliArgs& args) {
    if (args.surveyDir) return runSurvey(*args.surveyDir);

    bool ok = true;
    const std::vector<std::string> files = args.batchDir ? collectModelFiles(*args.batchDir, ok) : args.modelFiles;
    const std::vector<std::string> names = args.namesGiven ? args.names : std::vector<std::string>{};
    const bool csvToStdout = args.csvFile && *args.csvFile == "-";

    CliHost host;
    Form1 form;
    form.host = &host;
    std::vector<TypedFileResult> results;
    bool first = true;
    for (const std::string& file : files) {
        TypedFileResult r = readOne(file);
        if (!csvToStdout) {
            if (args.json) {
                std::cout << typed::typedJsonLine(r, names);
            } else {
                if (!first) std::cout << '\n';
                std::cout << typed::typedText(r, names);
            }
            std::cout.flush();
        }
        first = false;
        if (!r.read) {
            std::cerr << "wurlo-cli: cannot read \"" << file << "\": " << r.readError << '\n';
            ok = false;
        } else if (!args.noReport) {
            // The byte-cut report, as the window writes it.
            const FileResult report = runModelFile(form, file, args);
            if (!succeeded(report)) {
                std::cerr << problemLines(report);
                ok = false;
            }
        }
        results.push_back(std::move(r));
    }
    if (args.csvFile && !writeCsv(*args.csvFile, typed::typedCsv(results, names))) ok = false;
    return ok ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace wurlo::cli
