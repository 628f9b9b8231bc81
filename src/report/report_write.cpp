#include "report/report_write.h"

#include "base/replace_file.h"
#include "engine/path_text.h"
#include "report/path_split.h"
#include "report/report_path.h"

namespace wurlo {

ReportWrite writeReport(const std::string& folderText, const ReportContents& contents) {
    ReportWrite written;
    written.path = reportPath(folderText, Zerlege(contents.modelFile));
    written.status = replaceFileContents(toFsPath(written.path), toReportEncoding(reportText(contents)));
    return written;
}

ReportWrite reportLeftAsItWas(const std::string& folderText, const std::string& modelFile, const Error& why) {
    ReportWrite left;
    left.path = reportPath(folderText, Zerlege(modelFile));
    left.status = why;
    left.left = true;
    return left;
}

}  // namespace wurlo
