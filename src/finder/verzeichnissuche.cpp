// The directory batch run and the handlers that start, stop and feed it.
#include <cstdlib>

#include "engine/form1.h"
#include "finder/batch_pipeline.h"
#include "finder/batch_run.h"
#include "finder/cfindfile.h"
#include "finder/latest_versions.h"

namespace wurlo {

namespace {

constexpr const char* kPasses[] = {"*.prt.*", "*.asm.*"};

void endSearchPass(Form1& form) {
    form.host->SetBusyPointer(false);
    form.img_stop.Enabled = false;
    form.img_stop.Visible = false;
}

}  // namespace

void attachFinder(Form1& form) {
    if (!form.nSearch) form.nSearch = std::make_unique<cFindFile>();
    Form1* f = &form;
    form.nSearch->MatchFound = [f](std::string sFilename, std::string sFilePath) {
        f->nSearch_MatchFound(sFilename, sFilePath);
    };
    form.nSearch->StopSearch = [f](bool& Cancel) { f->nSearch_StopSearch(Cancel); };
    // The host is looked up at each call: tests and the window may set it
    // after the finder was made.
    form.nSearch->DoEvents = [f] { f->DoEvents(); };
}

BatchResult runDirectoryBatch(Form1& form, const BatchOptions& options) {
    BatchResult result;
    // A run that arrives through the event pump of another one would clear
    // its List1 and take over the finder that is still walking.
    if (form.IsBusy()) return result;
    BatchGuard guard(form);
    attachFinder(form);

    form.List1.Clear();
    form.List1.Visible = true;
    form.Frame3.Visible = false;
    form.bStopSearch = false;

    for (const char* pattern : kPasses) {
        form.nSearch->sFileToFind(pattern);
        form.nSearch->sSearchpath(form.lbl_Dir);
        form.img_stop.Enabled = true;
        form.img_stop.Visible = true;
        form.host->SetBusyPointer(true);
        try {
            form.nSearch->sStartSearch();
        } catch (const cFindFileError& error) {
            // The run ends here, without the other pass and without processing,
            // but the window must not stay busy with a live stop button.
            endSearchPass(form);
            form.host->MsgBox(error.Description, MsgBoxButtons::OK);
            result.outcome = BatchOutcome::SearchFailed;
            result.errorDescription = error.Description;
            return result;
        }
        endSearchPass(form);
    }

    if (form.List1.ListCount() == 0) {
        form.host->MsgBox(kNoFilesFoundText, MsgBoxButtons::OK);
        result.outcome = BatchOutcome::NothingFound;
        return result;
    }

    if (options.latestVersionsOnly) form.List1.items = latestVersionsOnly(form.List1.items);

    // Every collected file is processed, in the order of List1.
    result.processed =
        processCollectedFiles(form, options.jobs, options.afterEachFile, options.bytesInFlightLimit);
    result.outcome = BatchOutcome::Processed;
    return result;
}

BatchResult runDirectoryBatch(Form1& form, const std::function<void(int64_t)>& afterEachFile) {
    BatchOptions options;
    options.afterEachFile = afterEachFile;
    return runDirectoryBatch(form, options);
}

void Form1::Verzeichnissuche() {
    runDirectoryBatch(*this);
    // A timed start that came due during this run begins as soon as it ends.
    while (m_timedStartPending && !IsBusy()) {
        m_timedStartPending = false;
        runDirectoryBatch(*this);
    }
}

void Form1::cmd_verzeichnis_Click() {
    if (IsBusy()) return;
    const MsgBoxResult answer =
        host->MsgBox("Wollen Sie jetzt das gesamte Verzeichnis nach Parametern durchsuchen lassen ?",
                     MsgBoxButtons::YesNo);
    if (answer == MsgBoxResult::Yes) Verzeichnissuche();
}

void Form1::img_stop_Click() {
    bStopSearch = true;
    cmd_verzeichnis.Enabled = true;
    // The caption is read as a number, so anything but a number counts as 0.
    if (std::strtod(lbl_stop.c_str(), nullptr) == 0.0) {
        host->MsgBox("Die Suche wurde abgebrochen !", MsgBoxButtons::OK);
        lbl_stop = "1";
    } else {
        lbl_stop = "0";
    }
}

void Form1::nSearch_MatchFound(const std::string& sFilename, const std::string& sFilePath) {
    List1.AddItem(sFilePath + sFilename);
    ++lngMatchCount;
    lbl_status = std::to_string(lngMatchCount);
    DoEvents();
}

void Form1::nSearch_StopSearch(bool& Cancel) {
    if (bStopSearch) Cancel = true;
    DoEvents();
}

}  // namespace wurlo
