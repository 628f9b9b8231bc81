#include "engine/form1.h"

#include <fstream>

#include "report/native_path.h"
#include "report/replace_file.h"
#include "report/report_path.h"
#include "report/report_text.h"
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

void Form1::Dateiausgeben() {
    Pfad = reportPath(txt_Pfad, Zerlege(lbl_File));

    ReportContents contents;
    contents.modelFile = lbl_File;
    contents.names = &List_param.items;
    contents.values = &List_ergeb.items;
    contents.components = &List_ASM.items;
    contents.date = shortDate(host->Now());

    const std::error_code error = replaceFileContents(nativePath(Pfad), toReportEncoding(reportText(contents)));
    setLastReportWriteError(error);
    m_lastReportSaved = !error;
    if (error) {
        lbl_status = reportNotSavedStatus(Pfad, error);
        cmd_exec.Visible = false;
        return;
    }
    if (!existsButUnreadable(lbl_File)) {
        lbl_status = kSaved;
    } else if (lbl_status == kRunning) {
        lbl_status = "Die Datei kann nicht gelesen werden: " + lbl_File;
    }
    cmd_exec.Visible = true;
}

}  // namespace wurlo
