#pragma once

// Parametersuche in two halves, so that a batch run can do the expensive
// half on worker threads and the other on the thread that owns the record:
//   - prepareExtraction reads the model file, decides from its name whether
//     it is an assembly and extracts everything; it touches no Form1 and no
//     shared state, so any thread may run it (engine/prepared_extraction.cpp);
//   - applyPreparedExtraction is the rest of Parametersuche on the record
//     (declared with the batch run in form/batch_pipeline.h, defined
//     beside Parametersuche in form/parametersuche.cpp):
//     the fields a run resets at its start, the fields the result sets, and
//     the report. Form1::Parametersuche runs the same two steps on the
//     calling thread, so a prepared run leaves exactly what it would.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "engine/model_file.h"
#include "engine/value_source.h"
#include "report/report_write.h"

namespace wurlo {

// What a prepared run was computed from, with its result. The record must
// still hold the same path in lbl_File and the same names in List_param when
// the result is applied, and the same value source, or it no longer describes
// the run the record asks for.
struct PreparedExtraction {
    std::string path;                // lbl_File of the run
    std::vector<std::string> names;  // List_param of the run
    ValueSource source = kDefaultValueSource;
    ExtractionResult result;
    // The report, when it was already written from this result into the
    // output folder the record still names; else applying writes it.
    std::optional<ReportWrite> report;
    // The lists the record held before this result was applied: they are
    // freed where the prepared run is dropped, which a batch leaves to its
    // workers.
    std::vector<std::vector<std::string>> replaced;
};

// What the extraction of the model file at `path` works on: its bytes (read
// on demand) and state, the names, and whether its extension makes it an
// assembly.
[[nodiscard]] ExtractionInput extractionInput(const std::string& path, std::vector<std::string> names,
                                              OpenedModelFile& file);

// The extraction of a file read on demand. When a read fails partway (the
// file was cut short, an input/output error, no memory for a window), what
// was computed is not the file's: the run is then the run of an unreadable
// file, with the reason. A failed allocation anywhere in the extraction does
// the same, so one file that needs too much memory never ends a batch.
[[nodiscard]] ExtractionResult extractFile(const std::string& path, std::vector<std::string> names,
                                           OpenedModelFile& file, const ExtractionProgress& progress = {},
                                           ValueSource source = kDefaultValueSource);

// Reads the model file (engine/model_file.h); a failed allocation (a file
// larger than the memory left) fails this file alone, as a read that may
// pass, instead of ending the run.
[[nodiscard]] ModelFile readModelFileOrNoMemory(const std::string& path,
                                                const std::function<void()>& pump = {});

[[nodiscard]] PreparedExtraction prepareExtraction(std::string path, std::vector<std::string> names,
                                                   ValueSource source = kDefaultValueSource);

// The same on a file already opened (and perhaps read) for another reader,
// so that the file is read once for both.
[[nodiscard]] PreparedExtraction prepareExtraction(std::string path, std::vector<std::string> names,
                                                   OpenedModelFile& file,
                                                   ValueSource source = kDefaultValueSource);

}  // namespace wurlo
