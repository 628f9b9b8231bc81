#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/extraction.h"
#include "engine/model_file.h"
#include "engine/prepared_extraction.h"
#include "engine/value_extraction.h"
#include "form/batch_pipeline.h"
#include "form/form1.h"

namespace wurlo {
namespace {

// Copies what the run has produced so far into the fields. The lists only
// grow during a run, so only the entries not yet shown are appended.
class FieldWriter {
public:
    explicit FieldWriter(Form1& form) : m_form(form) {}

    void show(const ExtractionResult& r) {
        showScalars(r);
        // A batch run keeps its count of files in the status line while a
        // file is read; the file's own status comes with its end.
        if (!m_form.IsBatchRunning()) m_form.lbl_status = r.lbl_status;
        appendNew(m_form.List_ergeb, r.List_ergeb, m_valuesShown);
        appendNew(m_form.List_ASM, r.List_ASM, m_linesShown);
    }

    // The final state: the lists exactly as the run built them, whatever a
    // handler did to them while events were let through. They are moved,
    // not copied: an assembly's list may hold thousands of lines.
    void finish(ExtractionResult&& r) {
        showScalars(r);
        m_form.lbl_status = r.lbl_status;
        m_form.lastModelFileState = r.modelFileState;
        m_form.lastValueTypes = std::move(r.valueTypes);
        m_form.lastTableFallback = r.tableFallback;
        m_form.lastModelFileVerdict = r.verdict;
        m_form.lastModelFileError = std::move(r.modelFileError);
        m_form.List_ergeb.items = std::move(r.List_ergeb);
        m_form.List_ASM.items = std::move(r.List_ASM);
        m_form.List_ergeb.ListIndex = -1;
        m_form.List_ASM.ListIndex = -1;
    }

private:
    void showScalars(const ExtractionResult& r) {
        if (r.P1) m_form.P1 = *r.P1;
        if (r.txt_P1) m_form.txt_P1 = *r.txt_P1;
        if (r.lbll) m_form.lbll = *r.lbll;
        if (r.lblr) m_form.lblr = *r.lblr;
        if (r.Label1) m_form.Label1 = *r.Label1;
        if (r.Label2) m_form.Label2 = *r.Label2;
        m_form.ProgressBar1 = r.ProgressBar1;
        m_form.lbl_cnt = r.lbl_cnt;
        m_form.lngAsmPos = r.lngAsmPos;
        m_form.lngAsmPrev = r.lngAsmPrev;
    }

    static void appendNew(ListBox& box, const std::vector<std::string>& items, std::size_t& shown) {
        for (; shown < items.size(); ++shown) box.AddItem(items[shown]);
    }

    Form1& m_form;
    std::size_t m_valuesShown = 0;
    std::size_t m_linesShown = 0;
};

// The fields every run resets before it reads the file.
void beginRun(Form1& form) {
    form.List_ASM.Clear();
    form.cmd_exec.Visible = false;
    form.ProgressBar1 = 0;
    form.lngAsmPrev = 0;
    form.lngAsmPos = 1;
    if (!form.IsBatchRunning()) form.lbl_status = std::string(kStatusPleaseWait);
    form.lbl_cnt = std::to_string(form.List_param.ListCount());
    form.List_ergeb.Clear();
    form.lastValueTypes.clear();
    form.lastTableFallback = false;
    form.lastModelFileVerdict = ModelFileVerdict::Model;
}

// The end of every run: the result as the run built it, then the report.
// A read that failed for a reason that may pass leaves the previous report
// as it is: an empty report would replace a good one.
void finishRun(Form1& form, FieldWriter& writer, ExtractionResult&& result,
               const std::optional<ReportWrite>& written = std::nullopt) {
    const bool leaveReport = readFailureMayPass(result.modelFileError);
    writer.finish(std::move(result));
    if (leaveReport && !written) {
        form.Dateiausgeben(reportLeftAsItWas(form.txt_Pfad, form.lbl_File, *form.lastModelFileError));
    } else if (written) {
        form.Dateiausgeben(*written);
    } else {
        form.Dateiausgeben();
    }
}

}  // namespace

void applyPreparedExtraction(Form1& form, PreparedExtraction&& prepared) {
    if (form.IsExtractionRunning()) return;
    ExtractionGuard guard(form);
    // The record's lists of the file before go with the prepared run, to
    // be freed where it is dropped.
    prepared.replaced.push_back(std::exchange(form.List_ergeb.items, {}));
    prepared.replaced.push_back(std::exchange(form.List_ASM.items, {}));
    prepared.replaced.push_back(std::exchange(form.lastValueTypes, {}));
    beginRun(form);
    FieldWriter writer(form);
    finishRun(form, writer, std::move(prepared.result), prepared.report);
}

void Form1::Parametersuche() {
    // A start that arrives through the event pump while a run is in
    // progress is refused; the running one still ends with its report.
    if (IsExtractionRunning()) return;
    ExtractionGuard guard(*this);

    beginRun(*this);
    const std::string path = lbl_File;
    OpenedModelFile file = openModelFile(path, [this] { DoEvents(); });
    const ValueSource source = valueSource();

    FieldWriter writer(*this);
    ExtractionResult result = extractFile(
        path, List_param.items, file,
        [&](ExtractionStep, const ExtractionResult& soFar) {
            writer.show(soFar);
            DoEvents();
        },
        source);
    file.bytes.reset();
    finishRun(*this, writer, std::move(result));
}

}  // namespace wurlo
