#pragma once

// One extraction run as a pure function: from the bytes of a model file, the
// parameter names and whether the file is an assembly, it computes every
// value the run leaves in the window's fields. It touches no Form1 and no
// shared state, so several files can be extracted on worker threads at once;
// Form1::Parametersuche reads the file, calls it and copies the result into
// the fields.
//
// What it computes:
//   - the base position: the search result for "#BasicData" from position 1;
//   - the newer-format flag: "Wildfire 3.0" occurs, or the first line reads
//     "#UGC:2 <type> <release> ..." with a release of 1368 or later; it picks
//     the end marker 14 E3 (else F7 13) that closes a value;
//   - per name, in list order up to the first empty one: the name's search
//     result from the base position, the end marker's from there, the accepted
//     characters in between (by the search results, not the true positions),
//     the cleaned value or "- nicht belegt -";
//   - for an assembly: the header line and one line per component record
//     "3 3 ", each name ending before "@model_type" or "3 4 ", names that begin
//     with "ASSEMBLY" left out. The scan ends after the pass whose record
//     search finds nothing.
// All positions are search results by the convention of searchBytes
// (engine/search_file_for_text.h) and count Windows-1252 bytes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "engine/model_file.h"
#include "engine/model_file_verdict.h"
#include "engine/windowed_bytes.h"

namespace wurlo {

inline constexpr std::string_view kStatusPleaseWait = "please wait...";
inline constexpr std::string_view kStatusNoFile = "Bitte zuerst eine Datei wählen !!! ";
inline constexpr std::string_view kStatusUnreadablePrefix = "Die Datei kann nicht gelesen werden: ";
inline constexpr std::string_view kValueNotSet = "- nicht belegt -";
// A run that was to read the parameter table found none it could read and
// cut the values from the text instead; the report's status follows.
inline constexpr std::string_view kStatusTableFallback = "Keine Parametertabelle: Werte aus dem Text";
inline constexpr std::string_view kStatusSavedTableFallback = "Datei gespeichert (Textwerte, keine Tabelle)";
inline constexpr std::string_view kAssemblyHeader = "folgende Teile sind in diese Baugruppe eingebaut:";

struct ExtractionInput {
    // The whole model file; only looked at when `state` is Read and no
    // `source` is given.
    std::string_view bytes;
    // The model file read on demand (engine/windowed_bytes.h), instead of
    // `bytes`. A read that fails partway leaves its failure() set; the
    // result is then not the file's.
    WindowedBytes* source = nullptr;
    ModelFileState state = ModelFileState::Read;
    // The parameter names, UTF-8. A name that Windows-1252 cannot hold is
    // never found.
    std::vector<std::string> names;
    bool isAssembly = false;
    // The file's path, only for the status message of an unreadable file.
    std::string path;
    // Why the file could not be read, passed on into the result.
    std::optional<Error> error;
};

// The fields a run leaves behind, named after them. An empty optional means
// the run does not touch that field, which then keeps what it showed before.
// All text is UTF-8.
struct ExtractionResult {
    std::vector<std::string> List_ergeb;  // one value per processed name
    std::vector<std::string> List_ASM;    // empty, or the header and the component names
    std::optional<std::string> P1;
    std::optional<std::string> txt_P1;
    std::optional<std::string> lbll;
    std::optional<std::string> lblr;
    std::optional<std::string> Label1;
    std::optional<std::string> Label2;
    double ProgressBar1 = 0;  // 0 to 3600
    std::string lbl_status{kStatusPleaseWait};
    std::string lbl_cnt = "0";
    int64_t lngAsmPos = 1;
    int64_t lngAsmPrev = 0;

    // Working values of the run, for callers that want to show or check them.
    int64_t basePosition = 0;
    bool newerFormat = false;
    // Whether the model file could be read, and if not why.
    ModelFileState modelFileState = ModelFileState::Read;
    std::optional<Error> modelFileError;
    // Values from the parameter table: each value's type ("string", "real",
    // ...; empty for a name the table lacks). Empty for byte-cut values.
    std::vector<std::string> valueTypes;
    // The parameter table was asked for but could not be read, so the
    // values were cut from the text.
    bool tableFallback = false;
    // For a file that was read: whether it is a model file, and whole
    // (engine/model_file_verdict.h).
    ModelFileVerdict verdict = ModelFileVerdict::Model;
};

// The status line after a report was saved, for a file whose model file
// was read: "Datei gespeichert", with the fallback to the text cut and what
// the bytes say of the file.
inline constexpr std::string_view kStatusSavedNotAModelFile =
    "Keine Modelldatei: Datei gespeichert, ohne Werte";
inline constexpr std::string_view kStatusSavedDamaged = "Modelldatei beschädigt: Datei gespeichert";
inline constexpr std::string_view kStatusSavedDamagedTableFallback =
    "Modelldatei beschädigt: Datei gespeichert (Textwerte)";

enum class ExtractionStep {
    Name,          // a parameter name has been dealt with
    AssemblyPass,  // one pass of the component scan has ended
};

// Called after each parameter name and each pass of the component scan with
// the result as it stands, so a window can show progress. It runs on the
// calling thread and must not change the input.
using ExtractionProgress = std::function<void(ExtractionStep, const ExtractionResult&)>;

[[nodiscard]] ExtractionResult extractParameters(const ExtractionInput& input,
                                                 const ExtractionProgress& progress = {});

// The cleaning of a value as built from the accepted characters: the first
// character goes (when there are at least two), then a repeated tail is cut
// (for k = 1 to 20, when the first k characters equal the last k and the text
// is longer than 2k + 1, its last k + 1 characters go); "3" and empty become
// "- nicht belegt -". `lbll` and `lblr` receive the probe texts of the last
// pass when given.
[[nodiscard]] std::string cleanValue(std::string built, std::string* lbll = nullptr,
                                     std::string* lblr = nullptr);

// True when the bytes begin with a first line "#UGC:2 <type> <release> ..."
// whose release number is 1368 or more: such files use the newer layout
// whether or not "Wildfire 3.0" occurs in them.
[[nodiscard]] bool headerReleaseUsesNewerLayout(std::string_view bytes);

}  // namespace wurlo
