#pragma once

// The processing phase of a batch run on several threads. Worker threads
// read and extract the collected files (prepareExtraction), a bounded number
// ahead of the file being applied, and write their reports as they become
// ready, in the order of List1 among the files of one report name, so the
// file processed last still decides what a shared report holds. The calling thread applies the results to the
// record in the order of List1 and shows each write's outcome, exactly as the one-thread loop leaves them:
// every report, every field after every file, and which report of a shared base name survives are the same.
// While it waits for a worker it keeps the window alive through the host's event pump, with the current file
// in lbl_File and the count done in lbl_status.

#include <cstdint>
#include <functional>

#include "engine/prepared_extraction.h"
#include "finder/extraction_pool.h"

namespace wurlo {

class Form1;

// Applies the result and writes the report (or shows the one written
// ahead), as Parametersuche ends. Refused,
// like Parametersuche, while another extraction is running on the record.
void applyPreparedExtraction(Form1& form, PreparedExtraction&& prepared);

// Processes every entry of form.List1 in order: puts it into lbl_File, clears
// List_ASM, hides cmd_exec, applies its extraction and its report, then calls
// afterEachFile with its index. With one job this is the plain loop over
// Parametersuche. The count of entries is taken once; the loop ends early if
// a handler shortens List1. If a handler changes the file's entry, the name
// list or the output folder while files are worked on ahead, or a worker's
// extraction fails, the workers stop and the rest of the list runs on the
// calling thread, which writes those reports again in list order (reports
// written ahead under an old output folder or entry stay where they are).
// Returns the number processed.
int64_t processCollectedFiles(Form1& form, int jobs, const std::function<void(int64_t index)>& afterEachFile,
                              uint64_t bytesInFlightLimit = kDefaultBytesInFlightLimit);

}  // namespace wurlo
