#include "cli/file_output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/cp1252.h"
#include "engine/form1.h"
#include "report/native_path.h"
#include "report/write_failure.h"

namespace wurlo::cli {
namespace {

constexpr const char* kAssemblyHeader = "folgende Teile sind in diese Baugruppe eingebaut:";

[[nodiscard]] std::size_t sequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::vector<std::string> parameterNames(const CliArgs& args) {
    if (!args.namesGiven) return {"BENENNUNG"};
    return args.names;
}

std::string readProblem(const std::string& modelFile) {
    namespace fs = std::filesystem;
    const fs::path path = nativePath(modelFile);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return "no such file";
    if (fs::is_directory(status)) return "is a folder";
    if (!fs::is_regular_file(status)) return "not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return "permission denied";
    return {};
}

FileResult runModelFile(Form1& form, const std::string& modelFile, const CliArgs& args) {
    form.lbl_File = modelFile;
    form.List_param.Clear();
    for (const std::string& name : parameterNames(args)) form.List_param.AddItem(name);
    form.txt_Pfad = args.outputDir;
    form.Parametersuche();
    return collectResult(form);
}

FileResult collectResult(const Form1& form) {
    FileResult r;
    r.file = form.lbl_File;
    r.report = form.Pfad;
    r.readProblem = readProblem(form.lbl_File);
    r.read = r.readProblem.empty();
    r.saved = form.LastReportSaved();
    if (!r.saved) r.writeError = lastReportWriteError();
    r.status = form.lbl_status;
    const auto& names = form.List_param.items;
    const auto& values = form.List_ergeb.items;
    for (std::size_t i = 0; i < values.size(); ++i)
        r.parameters.emplace_back(i < names.size() ? names[i] : std::string(), values[i]);
    const auto& lines = form.List_ASM.items;
    const std::size_t first = !lines.empty() && lines.front() == kAssemblyHeader ? 1 : 0;
    r.components.assign(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
    return r;
}

std::string textOutput(const FileResult& r) {
    std::string out = r.file + "\n";
    out += "report: " + r.report + (r.saved ? "" : " (not written)") + "\n";
    for (const auto& [name, value] : r.parameters) out += name + "  :  " + value + "\n";
    if (!r.components.empty()) {
        out += "components:\n";
        for (const std::string& c : r.components) out += "  " + c + "\n";
    }
    return out;
}

std::string jsonLine(const FileResult& r) {
    std::string out = "{\"file\":" + jsonString(r.file);
    out += ",\"report\":" + jsonString(r.report);
    out += ",\"saved\":";
    out += r.saved ? "true" : "false";
    out += ",\"status\":" + jsonString(r.status);
    out += ",\"parameters\":[";
    for (std::size_t i = 0; i < r.parameters.size(); ++i) {
        if (i) out += ',';
        out += "{\"name\":" + jsonString(r.parameters[i].first) + ",\"value\":" + jsonString(r.parameters[i].second) +
               "}";
    }
    out += "],\"components\":[";
    for (std::size_t i = 0; i < r.components.size(); ++i) {
        if (i) out += ',';
        out += jsonString(r.components[i]);
    }
    out += "]}\n";
    return out;
}

std::string problemLines(const FileResult& r) {
    std::string out;
    if (!r.read) out += "wurlo-cli: cannot read \"" + r.file + "\": " + r.readProblem + "\n";
    if (!r.saved)
        out += "wurlo-cli: cannot write report \"" + r.report + "\": " + englishWriteReason(r.writeError) + "\n";
    return out;
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::string_view sequence = text.substr(i, sequenceLength(c));
            if (sequence.size() > 1 && isValidUtf8(sequence)) {
                out += sequence;
                i += sequence.size();
            } else {
                out += "\\ufffd";
                ++i;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

}  // namespace wurlo::cli
