#pragma once

// The directory batch run as a function of the record, so that the window
// (through Form1::Verzeichnissuche) and the command-line tool run exactly the
// same collection and processing: every "*.prt.*" below form.lbl_Dir, then
// every "*.asm.*", into List1, and then the extraction of each in turn.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "form/batch_pipeline.h"

namespace wurlo {

class Form1;

// The window's message box of a folder run that found no model file.
inline constexpr const char* kNoFilesFoundText = "Keine Dateien gefunden";

// The question before a folder run, with the folder it would go through on
// a line of its own.
[[nodiscard]] std::string folderRunQuestion(const std::string& folder);

// What a batch run did. A run that was stopped (FormHost::StopRequested)
// says so; how far it came is in `processed` of `collected`.
struct BatchSummary {
    int64_t collected = 0;  // entries of List1 to process
    int64_t processed = 0;  // files handed to Parametersuche
    int64_t read = 0;       // of those, model files read
    int64_t saved = 0;      // of those, reports written
    int64_t failed = 0;     // of those, files not read or whose report was not written
    bool stopped = false;   // the run ended early because it was asked to stop
    // Folders the finder could not enter because their path is too long.
    std::vector<std::pair<std::string, Error>> unreachable;
};

// The status line after a run, in the window's words: whether it was
// stopped, how many of the files found were read, how many reports saved
// and how many files failed.
[[nodiscard]] std::string batchSummaryStatus(const BatchSummary& run);

// The status line while the processing phase works on the file of 1-based
// number `number` of `count`.
[[nodiscard]] std::string batchProgressStatus(int64_t number, int64_t count);

// Gives the form its finder if it has none yet, and sends the finder's
// events and event pump to the form's handlers and host. Start-up calls it;
// every batch run calls it again, so a finder made elsewhere is wired too.
void attachFinder(Form1& form);

struct BatchOptions {
    // Worker threads that extract the collected files; 0 = the number of
    // cores, 1 = everything on the calling thread. The results are the same.
    int jobs = 0;
    // Of the files of one model and type in one folder only the highest
    // version (finder/latest_versions.h); List1 keeps only those.
    bool latestVersionsOnly = false;
    // When set, runs after each file is processed (report written), with the
    // index of that file in List1.
    std::function<void(int64_t index)> afterEachFile;
    // The most model file bytes the workers read and extract at once.
    uint64_t bytesInFlightLimit = kDefaultBytesInFlightLimit;
};

// One whole batch run over the folder in form.lbl_Dir, without a question
// and without a message box. Fails with ErrorKind::Busy (an extraction or
// another run is in progress; nothing changed), ErrorKind::NotFound (no
// model file below the folder and no folder it could not enter; with such a
// folder the run succeeds with nothing collected and names the folder in
// `unreachable`) or the finder's error (nothing processed).
[[nodiscard]] Result<BatchSummary> runDirectoryBatch(Form1& form, const BatchOptions& options);

// The same with the default options and afterEachFile.
[[nodiscard]] Result<BatchSummary> runDirectoryBatch(
    Form1& form, const std::function<void(int64_t index)>& afterEachFile = {});

}  // namespace wurlo
