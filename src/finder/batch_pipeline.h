#pragma once

// The processing phase of a batch run on several threads. Worker threads
// read and extract the collected files (prepareExtraction), a bounded number
// ahead of the file being applied; the calling thread applies each result and
// writes each report in the order of List1, exactly as the one-thread loop
// does, so every report, every field and which report of a shared base name
// survives are the same. While it waits for a worker it keeps the window
// alive through the host's event pump.

#include <cstdint>
#include <functional>

namespace wurlo {

class Form1;

// The number of worker threads for a requested count: the count itself, or
// the number of cores for 0 (at least 1).
[[nodiscard]] int resolveJobs(int jobs);

// How far the workers may run ahead of the file being applied, in files per
// worker. Only files being extracted hold their bytes; a finished result is
// small, so memory stays near jobs × the largest file.
inline constexpr int kFilesAheadPerWorker = 2;

// Processes every entry of form.List1 in order: puts it into lbl_File, clears
// List_ASM, hides cmd_exec, applies its extraction and writes its report, then
// calls afterEachFile with its index. With one job this is the plain loop
// over Parametersuche. The count of entries is taken once; the loop ends
// early if a handler shortens List1. A file whose entry or name list changed
// while it was extracted ahead, or whose extraction failed on the worker, is
// extracted again on the calling thread. Returns the number processed.
int64_t processCollectedFiles(Form1& form, int jobs, const std::function<void(int64_t index)>& afterEachFile);

}  // namespace wurlo
