#include "report/report_write.h"

#include "engine/path_text.h"
#include "report/path_split.h"
#include "report/replace_file.h"
#include "report/report_path.h"

namespace wurlo {

ReportWrite writeReport(const std::string& folderText, const ReportContents& contents) {
    ReportWrite written;
    written.path = reportPath(folderText, Zerlege(contents.modelFile));
    written.error = replaceFileContents(toFsPath(written.path), toReportEncoding(reportText(contents)));
    return written;
}

}  // namespace wurlo
