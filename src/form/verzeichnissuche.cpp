// The directory batch run and the handlers that start, stop and feed it.
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "finder/cfindfile.h"
#include "finder/latest_versions.h"
#include "form/batch_pipeline.h"
#include "form/batch_run.h"
#include "form/form1.h"
#include "form/summary_rows.h"

namespace wurlo {

namespace {

constexpr const char* kPartPattern = "*.prt.*";
constexpr const char* kAssemblyPattern = "*.asm.*";

void endSearchPass(Form1& form) {
    form.host->SetBusyPointer(false);
    form.img_stop.Enabled = false;
    form.img_stop.Visible = false;
}

// One pass of the finder over form.lbl_Dir for `pattern`, and for `also`
// when given, whose matches then go to alsoFound.
Status searchPass(Form1& form, const char* pattern, std::vector<std::string> also,
                  const std::function<void(const std::string& name, const std::string& folder)>& alsoFound) {
    cFindFile& finder = *form.nSearch;
    finder.sFileToFind(pattern);
    finder.sAlsoToFind(std::move(also));
    finder.AlsoMatchFound = [&alsoFound](std::size_t, const std::string& name, const std::string& folder) {
        alsoFound(name, folder);
    };
    finder.sSearchpath(form.lbl_Dir);
    form.img_stop.Enabled = true;
    form.img_stop.Visible = true;
    form.host->SetBusyPointer(true);
    const Status searched = finder.sStartSearch();
    finder.sAlsoToFind({});
    finder.AlsoMatchFound = nullptr;
    // The window must not stay busy with a live stop button, whatever the
    // search did.
    endSearchPass(form);
    return searched;
}

// Every "*.prt.*" below form.lbl_Dir into List1, then every "*.asm.*", as
// two passes of the finder would give them, in one walk: the assemblies
// are kept aside and added once the walk is done. A walk that a stop cut
// short is followed by the assemblies' own pass, as it always was.
Status collectModelFiles(Form1& form) {
    cFindFile& finder = *form.nSearch;
    bool cutShort = false;
    const std::function<void(bool&)> stopSearch = finder.StopSearch;
    finder.StopSearch = [&](bool& Cancel) {
        if (stopSearch) stopSearch(Cancel);
        cutShort = cutShort || Cancel;
    };
    std::vector<std::pair<std::string, std::string>> assemblies;
    const Status parts = searchPass(
        form, kPartPattern, {kAssemblyPattern},
        [&](const std::string& name, const std::string& folder) { assemblies.emplace_back(name, folder); });
    finder.StopSearch = stopSearch;
    if (!parts) return parts;
    if (cutShort || form.host->StopRequested()) return searchPass(form, kAssemblyPattern, {}, {});
    // The assemblies' pass as the window shows a pass; the stop picture
    // ends it where it is pressed.
    form.img_stop.Enabled = true;
    form.img_stop.Visible = true;
    form.host->SetBusyPointer(true);
    for (const auto& [name, folder] : assemblies) {
        if (form.bStopSearch) break;
        form.nSearch_MatchFound(name, folder);
    }
    endSearchPass(form);
    return {};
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
    form.nSearch->RunStopped = [f] { return f->host->StopRequested(); };
}

Result<BatchSummary> runDirectoryBatch(Form1& form, const BatchOptions& options) {
    // A run that arrives through the event pump of another one would clear
    // its List1 and take over the finder that is still walking.
    if (form.IsBusy()) return Error(ErrorKind::Busy, "another run is in progress");
    BatchGuard guard(form);
    attachFinder(form);

    form.List1.Clear();
    form.List1.Visible = true;
    form.Frame3.Visible = false;
    form.bStopSearch = false;

    BatchSummary run;
    // Each pass meets the same folders; each is said once.
    form.nSearch->FolderUnreachable = [&run](const std::string& folder, const Error& error) {
        for (const auto& [known, e] : run.unreachable) {
            if (known == folder) return;
        }
        run.unreachable.emplace_back(folder, error);
    };
    const Status searched = collectModelFiles(form);
    form.nSearch->FolderUnreachable = nullptr;
    if (!searched) return searched.error();

    // The stop path of a run: FormHost::StopRequested, asked by the finder
    // after every entry and by the processing before every file, ends the
    // run here or in processCollectedFiles; nothing else ends a run early.
    if (form.host->StopRequested()) {
        run.stopped = true;
        return run;
    }
    // Folders that could not be entered may hold model files: then the run
    // found none that it could reach, which is not "none found".
    if (form.List1.ListCount() == 0 && run.unreachable.empty())
        return Error(ErrorKind::NotFound, "no model files found below " + form.lbl_Dir);

    if (options.latestVersionsOnly) form.List1.items = latestVersionsOnly(form.List1.items);

    // Every collected file is processed, in the order of List1. A stop
    // during the search has shortened the search; a stop from now on ends
    // the processing, so the stop picture stays available throughout.
    run.collected = form.List1.ListCount();
    form.bStopSearch = false;
    form.img_stop.Enabled = true;
    form.img_stop.Visible = true;
    const auto countEach = [&run, &form, &options](int64_t index) {
        const bool read = form.lastModelFileState == ModelFileState::Read;
        const bool saved = form.LastReportSaved();
        run.read += read ? 1 : 0;
        run.saved += saved ? 1 : 0;
        run.failed += read && saved ? 0 : 1;
        if (options.afterEachFile) options.afterEachFile(index);
    };
    run.processed = processCollectedFiles(form, options.jobs, countEach, options.bytesInFlightLimit);
    form.img_stop.Enabled = false;
    form.img_stop.Visible = false;
    run.stopped = run.processed < run.collected && (form.bStopSearch || form.host->StopRequested());
    return run;
}

std::string batchProgressStatus(int64_t number, int64_t count) {
    return "Datei " + std::to_string(number) + " von " + std::to_string(count);
}

std::string batchSummaryStatus(const BatchSummary& run) {
    // Short enough for the status line: "x von y" already tells how many a
    // stop left.
    std::string text = run.stopped ? "Abgebrochen: " : "Fertig: ";
    text += std::to_string(run.read) + " von " + std::to_string(run.collected) + " gelesen, " +
            std::to_string(run.saved) + " gespeichert, " + std::to_string(run.failed) + " Fehler";
    return text;
}

Result<BatchSummary> runDirectoryBatch(Form1& form, const std::function<void(int64_t)>& afterEachFile) {
    BatchOptions options;
    options.afterEachFile = afterEachFile;
    return runDirectoryBatch(form, options);
}

namespace {

// A batch run of the window, which keeps its summary table for the table
// view. A refused run leaves the table of the run in progress alone.
Result<BatchSummary> runKeepingSummary(Form1& form) {
    if (form.IsBusy()) return runDirectoryBatch(form);
    const std::vector<std::string> names = form.List_param.items;
    form.batchTable = summaryTable(names);
    ++form.batchTableRuns;
    return runDirectoryBatch(form, [&form, &names](int64_t) {
        form.batchTable.rows.push_back(
            summaryCells(form, names, form.lastModelFileState == ModelFileState::Read));
    });
}

}  // namespace

// The window's batch run: the run, then its outcome in a message box.
void Form1::Verzeichnissuche() {
    const auto runAndSay = [this] {
        const Result<BatchSummary> run = runKeepingSummary(*this);
        if (run.ok()) {
            // A run the closing window ended leaves nobody to read it.
            if (host->StopRequested()) return;
            // Nothing collected, only folders it could not enter.
            if (run->collected == 0 && !run->stopped)
                host->MsgBox(kNoFilesFoundText, MsgBoxButtons::OK);
            else
                lbl_status = batchSummaryStatus(*run);
            return;
        }
        if (run.error().kind() == ErrorKind::Busy) return;
        host->MsgBox(
            run.error().kind() == ErrorKind::NotFound ? "Keine Dateien gefunden" : "Fehler bei sStartSearch",
            MsgBoxButtons::OK);
    };
    runAndSay();
    // A timed start that came due during this run begins as soon as it ends.
    while (m_timedStartPending && !IsBusy() && !host->StopRequested()) {
        m_timedStartPending = false;
        runAndSay();
    }
}

std::string folderRunQuestion(const std::string& folder) {
    return "Wollen Sie jetzt das gesamte Verzeichnis nach Parametern durchsuchen lassen ?\n" + folder;
}

void Form1::cmd_verzeichnis_Click() {
    if (IsBusy()) return;
    if (host->MsgBox(folderRunQuestion(lbl_Dir), MsgBoxButtons::YesNo) == MsgBoxResult::Yes)
        Verzeichnissuche();
}

void Form1::dropFolder(const std::string& folder) {
    if (IsBusy()) return;
    // Asked before anything moves: "Nein" leaves the file panel where it was.
    if (host->MsgBox(folderRunQuestion(folder), MsgBoxButtons::YesNo) != MsgBoxResult::Yes) return;
    Dir1.Path = folder;
    Dir1_Change();
    Verzeichnissuche();
}

void Form1::dropModelFile(const std::string& folder, const std::string& fileName) {
    if (IsBusy()) return;
    Dir1.Path = folder;
    Dir1_Change();
    File1.FileName = fileName;
    File1_Click();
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
