#include <string>
#include <string_view>

#include "engine/extraction.h"
#include "engine/model_file.h"
#include "form/form1.h"
#include "report/report_text.h"
#include "report/report_write.h"
#include "report/short_date.h"
#include "report/write_failure.h"

namespace wurlo {
namespace {

constexpr const char* kSaved = "Datei gespeichert";

// The run could not read its model file (missing, a folder, no permission)
// and said so in the status line. The report is still written, with no
// values, but "Datei gespeichert" must not cover up that nothing was read.
[[nodiscard]] bool statusTellsOfAnUnreadModelFile(std::string_view status) {
    return status == kStatusNoFile || status.starts_with(kStatusUnreadablePrefix);
}

// "Datei gespeichert", and what the reader should know of the values: from
// the text instead of the table, from no model file, from a damaged one.
std::string savedStatus(ModelFileVerdict verdict, bool tableFallback) {
    switch (verdict) {
        case ModelFileVerdict::NotAModelFile:
            return std::string(kStatusSavedNotAModelFile);
        case ModelFileVerdict::Damaged:
            return std::string(tableFallback ? kStatusSavedDamagedTableFallback : kStatusSavedDamaged);
        case ModelFileVerdict::Model:
            break;
    }
    return tableFallback ? std::string(kStatusSavedTableFallback) : std::string(kSaved);
}

}  // namespace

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
    lastReportPath = written.path;
    // A report that was never written is not shown as if it were there; a
    // report left as it was stays where it is.
    Pfad = written.status || written.left ? written.path : std::string();
    m_lastReportWrite = written.status;
    if (written.left) {
        // The status line keeps what the run said about its model file.
        cmd_exec.Visible = false;
        return;
    }
    if (!written.status) {
        lbl_status = reportNotSavedStatus(written.path, written.status.error());
        cmd_exec.Visible = false;
        return;
    }
    if (!statusTellsOfAnUnreadModelFile(lbl_status))
        lbl_status = savedStatus(lastModelFileVerdict, lastTableFallback);
    cmd_exec.Visible = true;
}

}  // namespace wurlo
