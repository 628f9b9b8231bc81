#include "report/report_write.h"

#include <utility>

#include "base/replace_file.h"
#include "report/path_split.h"
#include "report/report_path.h"
#include "text/path_text.h"

namespace wurlo {

ReportToWrite makeReport(const std::string& folderText, const ReportContents& contents) {
    ReportToWrite report;
    report.path = reportPath(folderText, Zerlege(contents.modelFile));
    report.bytes = toReportEncoding(reportText(contents));
    return report;
}

ReportWrite writeMadeReport(ReportToWrite&& report) {
    ReportWrite written;
    written.status = replaceFileContents(toFsPath(report.path), report.bytes);
    written.path = std::move(report.path);
    return written;
}

ReportWrite writeReport(const std::string& folderText, const ReportContents& contents) {
    return writeMadeReport(makeReport(folderText, contents));
}

ReportWrite reportLeftAsItWas(const std::string& folderText, const std::string& modelFile, const Error& why) {
    ReportWrite left;
    left.path = reportPath(folderText, Zerlege(modelFile));
    left.status = why;
    left.left = true;
    return left;
}

}  // namespace wurlo
