#include "report/report_write.h"

#include <utility>

#include "engine/path_text.h"
#include "report/path_split.h"
#include "report/replace_file.h"
#include "report/report_path.h"

namespace wurlo {

ReportToWrite makeReport(const std::string& folderText, const ReportContents& contents) {
    ReportToWrite report;
    report.path = reportPath(folderText, Zerlege(contents.modelFile));
    report.bytes = toReportEncoding(reportText(contents));
    return report;
}

ReportWrite writeMadeReport(ReportToWrite&& report) {
    ReportWrite written;
    written.error = replaceFileContents(toFsPath(report.path), report.bytes);
    written.path = std::move(report.path);
    return written;
}

ReportWrite writeReport(const std::string& folderText, const ReportContents& contents) {
    return writeMadeReport(makeReport(folderText, contents));
}

}  // namespace wurlo
