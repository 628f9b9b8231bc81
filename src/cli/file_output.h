#pragma once

// One model file through the extraction, and what wurlo-cli prints about it:
// the text form (report path, "NAME  :  VALUE" lines, component names) or one
// JSON object per line. Every mode that runs model files uses these, so the
// output of a single file and of a batch is the same.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cli/cli_args.h"
#include "report/json_string.h"

namespace wurlo {
class Form1;
struct OpenedModelFile;
}  // namespace wurlo

namespace wurlo::cli {

// What one run left in the record, copied out for printing.
struct FileResult {
    std::string file;                 // lbl_File, as given
    std::string report;               // Pfad
    bool read = false;                // the run read the model file
    std::string readProblem;          // English reason when it could not be read
    bool saved = false;               // the report was written
    bool reportLeft = false;          // not written: the read may pass, the old one stays
    std::optional<Error> writeError;  // why it was not
    std::string status;               // lbl_status after the run
    std::vector<std::pair<std::string, std::string>> parameters;  // one per List_ergeb entry
    std::vector<std::string> components;                          // List_ASM without its header line
    // The run was asked to read the parameter table (--values table).
    bool tableAsked = false;
    // It did: false when it fell back to the byte cut for this file.
    bool fromTable = false;
    std::vector<std::string> types;  // per parameter, as the table gave it; empty when none
};

// The parameter names of the run: the -p names in order, or "BENENNUNG".
[[nodiscard]] std::vector<std::string> parameterNames(const CliArgs& args);

// Puts the model file, the names and the output folder into the record and
// runs Parametersuche, report included; then collects the result.
FileResult runModelFile(Form1& form, const std::string& modelFile, const CliArgs& args);

// The same on a model file already opened (and perhaps read whole) for
// another reader, so that it is read once.
FileResult runModelFileOn(Form1& form, const std::string& modelFile, const CliArgs& args,
                          OpenedModelFile& opened);

// The result fields of a record after Parametersuche.
[[nodiscard]] FileResult collectResult(const Form1& form);

// The text form, ending in a line end; files are separated by the caller.
// A file that was to give its table values but has no readable table says
// so in a line after the report path.
[[nodiscard]] std::string textOutput(const FileResult& result);

// {"file","report","saved","status","parameters":[{"name","value"}],"components":[]}
// on one line, ending in a line end. When the table was asked for, also
// "source" ("table", or "text" for a file without a readable table) and each
// parameter's "type" ("string", "real", "integer", "yes/no", "none"; null
// for a name the table lacks and for values cut from the text).
[[nodiscard]] std::string jsonLine(const FileResult& result);

// The lines for stderr, each ending in a line end: one if the model file was
// not read, one if the report was not written.
[[nodiscard]] std::string problemLines(const FileResult& result);

// True when the file was read and its report written.
[[nodiscard]] inline bool succeeded(const FileResult& result) {
    return result.read && result.saved;
}

}  // namespace wurlo::cli
