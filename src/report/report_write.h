#pragma once

// Writing one report, apart from the record: the path from the output
// folder text and the model file, and the file replaced by rename. It
// touches no Form1, so a worker thread
// may write the report of the file it has just extracted; Form1's
// Dateiausgeben(const ReportWrite&) then shows the outcome.

#include <string>

#include "base/error.h"
#include "report/report_text.h"

namespace wurlo {

struct ReportWrite {
    std::string path;   // the report's path, as Pfad shows it
    Status status;      // why the report was not written, if it was not
    bool left = false;  // not written on purpose: the previous report stays
};

// No report for a model file whose read failed for a reason that may pass:
// the path it would have, and `why` as the reason it was left as it was.
[[nodiscard]] ReportWrite reportLeftAsItWas(const std::string& folderText, const std::string& modelFile,
                                            const Error& why);

// The report of the run described by `contents` (its modelFile is lbl_File)
// into the folder named by `folderText` (txt_Pfad).
[[nodiscard]] ReportWrite writeReport(const std::string& folderText, const ReportContents& contents);

// The same in two steps, so that one thread can make the bytes and another
// write them: the path and the bytes, then the write.
struct ReportToWrite {
    std::string path;
    std::string bytes;
};
[[nodiscard]] ReportToWrite makeReport(const std::string& folderText, const ReportContents& contents);
[[nodiscard]] ReportWrite writeMadeReport(ReportToWrite&& report);

}  // namespace wurlo
