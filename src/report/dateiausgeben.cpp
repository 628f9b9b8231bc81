#include "engine/form1.h"

#include <fstream>

#include "report/native_path.h"
#include "report/replace_file.h"
#include "report/report_path.h"
#include "report/report_text.h"
#include "report/report_write.h"
#include "report/short_date.h"
#include "report/write_failure.h"

namespace wurlo {
namespace {

constexpr const char* kSaved = "Datei gespeichert";
constexpr const char* kRunning = "please wait...";

// A model file that is there but cannot be opened: the run has already put
// that problem into the status line, and a report that says "- nicht belegt -"
// everywhere must not hide it behind "Datei gespeichert".
[[nodiscard]] bool existsButUnreadable(const std::string& modelFile) {
    std::error_code ec;
    const auto path = nativePath(modelFile);
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return !in.is_open();
}

}  // namespace

ReportWrite writeReport(const std::string& folderText, const ReportContents& contents) {
    ReportWrite written;
    written.path = reportPath(folderText, Form1::Zerlege(contents.modelFile));
    written.error = replaceFileContents(nativePath(written.path), toReportEncoding(reportText(contents)));
    if (!written.error) written.modelUnreadable = existsButUnreadable(contents.modelFile);
    return written;
}

void Form1::Dateiausgeben() {
    ReportContents contents;
    contents.modelFile = lbl_File;
    contents.names = &List_param.items;
    contents.values = &List_ergeb.items;
    contents.components = &List_ASM.items;
    contents.date = shortDate(host->Now());
    Dateiausgeben(writeReport(txt_Pfad, contents));
}

void Form1::Dateiausgeben(const ReportWrite& written) {
    Pfad = written.path;
    setLastReportWriteError(written.error);
    m_lastReportSaved = !written.error;
    if (written.error) {
        lbl_status = reportNotSavedStatus(Pfad, written.error);
        cmd_exec.Visible = false;
        return;
    }
    if (!written.modelUnreadable) {
        lbl_status = kSaved;
    } else if (lbl_status == kRunning) {
        lbl_status = "Die Datei kann nicht gelesen werden: " + lbl_File;
    }
    cmd_exec.Visible = true;
}

}  // namespace wurlo
