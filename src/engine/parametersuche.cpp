#include <string>

#include "engine/extraction.h"
#include "engine/form1.h"
#include "engine/model_file.h"

namespace wurlo {
namespace {

// Copies what the run has produced so far into the fields. The lists only
// grow during a run, so only the entries not yet shown are appended.
class FieldWriter {
public:
    explicit FieldWriter(Form1& form) : m_form(form) {}

    void show(const ExtractionResult& r) {
        if (r.P1) m_form.P1 = *r.P1;
        if (r.txt_P1) m_form.txt_P1 = *r.txt_P1;
        if (r.lbll) m_form.lbll = *r.lbll;
        if (r.lblr) m_form.lblr = *r.lblr;
        if (r.Label1) m_form.Label1 = *r.Label1;
        if (r.Label2) m_form.Label2 = *r.Label2;
        m_form.ProgressBar1 = r.ProgressBar1;
        m_form.lbl_status = r.lbl_status;
        m_form.lbl_cnt = r.lbl_cnt;
        m_form.lngAsmPos = r.lngAsmPos;
        m_form.lngAsmPrev = r.lngAsmPrev;
        appendNew(m_form.List_ergeb, r.List_ergeb, m_valuesShown);
        appendNew(m_form.List_ASM, r.List_ASM, m_linesShown);
    }

    // The final state: the lists exactly as the run built them, whatever a
    // handler did to them while events were let through.
    void finish(ExtractionResult&& r) {
        show(r);
        m_form.List_ergeb.items = std::move(r.List_ergeb);
        m_form.List_ASM.items = std::move(r.List_ASM);
        m_form.List_ergeb.ListIndex = -1;
        m_form.List_ASM.ListIndex = -1;
    }

private:
    static void appendNew(ListBox& box, const std::vector<std::string>& items, std::size_t& shown) {
        for (; shown < items.size(); ++shown) box.AddItem(items[shown]);
    }

    Form1& m_form;
    std::size_t m_valuesShown = 0;
    std::size_t m_linesShown = 0;
};

}  // namespace

void Form1::Parametersuche() {
    // A start that arrives through the event pump while a run is in
    // progress is refused; the running one still ends with its report.
    if (IsExtractionRunning()) return;
    ExtractionGuard guard(*this);

    List_ASM.Clear();
    cmd_exec.Visible = false;
    ProgressBar1 = 0;
    lngAsmPrev = 0;
    lngAsmPos = 1;
    lbl_status = std::string(kStatusPleaseWait);
    lbl_cnt = std::to_string(List_param.ListCount());
    List_ergeb.Clear();
    const std::string path = lbl_File;

    const ModelFile file = readModelFile(path);
    const std::string ext = GetExt(path);

    ExtractionInput input;
    input.bytes = file.bytes;
    input.state = file.state;
    input.names = List_param.items;
    input.isAssembly = ext == ".asm" || ext == ".ASM";
    input.path = path;

    FieldWriter writer(*this);
    ExtractionResult result = extractParameters(input, [&](ExtractionStep, const ExtractionResult& soFar) {
        writer.show(soFar);
        DoEvents();
    });
    writer.finish(std::move(result));

    Dateiausgeben();
}

}  // namespace wurlo
