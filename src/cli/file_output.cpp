#include "cli/file_output.h"

#include "cli/line_text.h"
#include "engine/extraction.h"
#include "engine/model_file.h"
#include "engine/prepared_extraction.h"
#include "form/batch_pipeline.h"
#include "form/form1.h"
#include "report/write_failure.h"
#include "text/visible_text.h"

namespace wurlo::cli {

std::vector<std::string> parameterNames(const CliArgs& args) {
    if (!args.namesGiven) return {"BENENNUNG"};
    return args.names;
}

FileResult runModelFile(Form1& form, const std::string& modelFile, const CliArgs& args) {
    form.lbl_File = modelFile;
    form.List_param.Clear();
    for (const std::string& name : parameterNames(args)) form.List_param.AddItem(name);
    form.txt_Pfad = args.outputDir;
    form.chk_Tabelle = args.values == ValueSource::Table;
    form.Parametersuche();
    return collectResult(form);
}

FileResult runModelFileOn(Form1& form, const std::string& modelFile, const CliArgs& args,
                          OpenedModelFile& opened) {
    form.lbl_File = modelFile;
    form.List_param.Clear();
    for (const std::string& name : parameterNames(args)) form.List_param.AddItem(name);
    form.txt_Pfad = args.outputDir;
    form.chk_Tabelle = args.values == ValueSource::Table;
    applyPreparedExtraction(form,
                            prepareExtraction(modelFile, form.List_param.items, opened, form.valueSource()));
    return collectResult(form);
}

FileResult collectResult(const Form1& form) {
    FileResult r;
    r.file = form.lbl_File;
    r.report = form.lastReportPath;
    // The run's own finding, not a second look at the file, which could
    // disagree with what the run saw (a file that fails while being read).
    r.read = form.lastModelFileState == ModelFileState::Read;
    if (!r.read)
        r.readProblem = form.lastModelFileError ? englishReadReason(*form.lastModelFileError) : "read error";
    r.saved = form.LastReportSaved();
    r.reportLeft = !r.read && readFailureMayPass(form.lastModelFileError);
    if (!r.saved) r.writeError = form.LastReportWrite().error();
    r.status = form.lbl_status;
    const auto& names = form.List_param.items;
    const auto& values = form.List_ergeb.items;
    for (std::size_t i = 0; i < values.size(); ++i)
        r.parameters.emplace_back(i < names.size() ? names[i] : std::string(), values[i]);
    const auto& lines = form.List_ASM.items;
    const std::size_t first = !lines.empty() && lines.front() == kAssemblyHeader ? 1 : 0;
    r.components.assign(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
    r.tableAsked = form.chk_Tabelle;
    r.fromTable = r.tableAsked && r.read && !form.lastTableFallback;
    r.types = form.lastValueTypes;
    return r;
}

std::string textOutput(const FileResult& r) {
    // Appended piece by piece: an assembly may bring thousands of lines.
    std::string out;
    out.append(visibleText(r.file)).append("\n");
    out.append("report: ").append(visibleText(r.report)).append(r.saved ? "" : " (not written)").append("\n");
    if (r.tableAsked && r.read && !r.fromTable)
        out.append("no readable parameter table: values cut from the text\n");
    for (const auto& [name, value] : r.parameters)
        out.append(visibleText(name)).append("  :  ").append(visibleText(value)).append("\n");
    if (!r.components.empty()) {
        out.append("components:\n");
        for (const std::string& c : r.components) out.append("  ").append(visibleText(c)).append("\n");
    }
    return out;
}

std::string jsonLine(const FileResult& r) {
    std::string out = "{\"file\":" + jsonString(r.file);
    out += ",\"report\":" + jsonString(r.report);
    out += ",\"saved\":";
    out += r.saved ? "true" : "false";
    out += ",\"status\":" + jsonString(r.status);
    if (r.tableAsked) out += std::string(",\"source\":") + (r.fromTable ? "\"table\"" : "\"text\"");
    out += ",\"parameters\":[";
    for (std::size_t i = 0; i < r.parameters.size(); ++i) {
        if (i) out += ',';
        out += "{\"name\":" + jsonString(r.parameters[i].first) +
               ",\"value\":" + jsonString(r.parameters[i].second);
        if (r.tableAsked) {
            const std::string type = i < r.types.size() ? r.types[i] : std::string();
            out += ",\"type\":" + (type.empty() ? std::string("null") : jsonString(type));
        }
        out += "}";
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
    if (!r.read) out += "wurlo-cli: cannot read \"" + lineText(r.file) + "\": " + r.readProblem + "\n";
    if (!r.saved && !r.reportLeft)
        out += "wurlo-cli: cannot write report \"" + lineText(r.report) +
               "\": " + englishWriteReason(*r.writeError) + "\n";
    return out;
}

}  // namespace wurlo::cli
