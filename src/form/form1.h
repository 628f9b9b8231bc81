#pragma once

// The main window's whole working state as a plain record, with the
// program's operations as members. Every field is named after the control
// that shows it; the window binds each field to the widget of the same name
// and the command-line tool drives the same record without any window.
//
// Text: every string field holds UTF-8 (on Linux paths are the native bytes).
// Model files are Windows-1252; the extraction converts at its edges, so all
// lengths and positions inside a model file count Windows-1252 bytes.
// Positions and counts are 64-bit so that large files and trees never wrap.

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "engine/model_file.h"
#include "engine/model_file_verdict.h"
#include "engine/value_source.h"
#include "form/form_host.h"
#include "infowindow/window_geometry.h"
#include "table/result_table.h"

namespace wurlo {

class cFindFile;
class SettingsStore;
struct ReportWrite;

// A list box: ordered entries and the selected index (-1 = none).
struct ListBox {
    std::vector<std::string> items;
    int64_t ListIndex = -1;
    bool Visible = true;

    [[nodiscard]] int64_t ListCount() const { return static_cast<int64_t>(items.size()); }
    void AddItem(std::string text) { items.push_back(std::move(text)); }
    void Clear() {
        items.clear();
        ListIndex = -1;
    }
    void RemoveItem(int64_t index);
};

// A control whose only state is whether it is shown and usable.
struct ControlFlags {
    bool Visible = true;
    bool Enabled = true;
};

// A frame (container); Left is in twips and only the file panel moves.
struct Frame {
    bool Visible = true;
    int Left = 0;
};

struct DriveList {
    std::string Drive;  // on Linux the mount path, "/" for the root
};

struct DirList {
    std::string Path;  // full folder path, no trailing separator except at a root
};

struct FileList {
    std::string Path;      // folder listed
    std::string FileName;  // name picked, without folder
    std::string Pattern = "*.prt.*;*.asm.*";
};

struct TimerState {
    bool Enabled = false;
    int Interval = 0;  // milliseconds
};

// combo_zeit's text while no hour is chosen for the timed start; the tick
// compares with it, and a timed run sets it back.
inline constexpr const char* kNoHourChosen = "keine";

class Form1 {
public:
    Form1();
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // ---- content fields -------------------------------------------------
    std::string lbl_File;
    ListBox List_param{{"BENENNUNG"}};
    ListBox List_ergeb;
    ListBox List_ASM;
    std::string P1 = "P1";
    std::string txt_P1 = "txt_P1";
    std::string lbll;
    std::string lblr;
    std::string Label1;
    std::string Label2;
    std::string lbl_status = "STATUS";
    std::string lbl_cnt;
    double ProgressBar1 = 3600;  // bar width in twips, 0 to 3600 (full)
    std::string Pfad;
    std::string txt_Pfad;
    std::string txt_file;
    std::string txt_feed;
    ListBox List1;
    std::string lbl_Dir;
    std::string combo_zeit = kNoHourChosen;
    std::string lbl_time = "Uhrzeit";
    std::string lbl_stop = "0";
    // "Werte aus der Parametertabelle lesen": values and components from the
    // model's parameter table instead of the byte cut; ticked until a stored
    // choice says otherwise.
    bool chk_Tabelle = kDefaultValueSource == ValueSource::Table;

    // ---- browsing controls ----------------------------------------------
    DriveList Drive1;
    DirList Dir1;
    FileList File1;
    DriveList Drive2;
    DirList Dir2;

    // ---- visibility and enabled flags -----------------------------------
    ControlFlags cmd_exec{false, true};
    Frame Frame3{false, 8520};
    Frame Frame4{true, 7740};
    Frame Frame5{false, 1440};
    Frame Frame2{true, 120};
    ControlFlags Image1{true, true};
    ControlFlags img_stop{true, false};
    ControlFlags cmd_verzeichnis{true, true};
    TimerState Timer1;

    WindowGeometry Me;

    // ---- window-level variables -----------------------------------------
    bool bStopSearch = false;
    int64_t lngMatchCount = 0;
    int64_t lngAsmPos = 0;
    int64_t lngAsmPrev = 0;
    std::unique_ptr<cFindFile> nSearch;

    // How the last extraction found its model file: read, missing, not a
    // file, or unreadable. Set by every run; the command-line tool takes its
    // exit status from it.
    ModelFileState lastModelFileState = ModelFileState::Missing;
    // Why it was not read, as the run met it; empty when it was read.
    std::optional<Error> lastModelFileError = Error(ErrorKind::NotFound, "no such file", ENOENT);

    // The type of each List_ergeb entry as the parameter table gave it
    // ("string", "real", "integer", "yes/no"), empty for a value cut from
    // the text or a name the table lacks. Set by every run; the summary
    // table takes numbers as numbers from it.
    std::vector<std::string> lastValueTypes;
    // The report the last Dateiausgeben wrote or tried to write, also when
    // it could not be written (Pfad then stays empty: the window's grey
    // path names only a report that was written).
    std::string lastReportPath;
    // The last run was to read the parameter table, found none it could
    // read and cut the values from the text.
    bool lastTableFallback = false;
    // What the bytes of the last file read say of it: a model file, none,
    // or a damaged one (engine/model_file_verdict.h).
    ModelFileVerdict lastModelFileVerdict = ModelFileVerdict::Model;
    // The summary of the window's last folder batch run (engine/
    // summary_table.h), one row per processed file as wurlo-cli --csv writes
    // it, and how many runs have filled it, so that a view can tell a new run
    // from the one it shows.
    ResultTable batchTable;
    int64_t batchTableRuns = 0;

    // ---- what the window (or a test, or the command-line tool) provides --
    // Never null; the default host pumps nothing and answers every question
    // with its first button.
    FormHost* host;
    SettingsStore* store = nullptr;

    // ---- operations -----------------------------------------------------
    // Each group names the file that defines it. The handler layer
    // (CMake target wurlo_form) is exactly these files; the pure modules they
    // call never see this record.

    // form/parametersuche.cpp
    void Parametersuche();
    // form/form1.cpp: the record's names for the pure helpers of
    // engine/search_file_for_text.h and report/path_split.h.
    [[nodiscard]] static bool DirExists(const std::string& Path);
    [[nodiscard]] static bool FileExists(const std::string& sFile);
    [[nodiscard]] static int64_t SearchFileForText(const std::string& sFile, const std::string& sText,
                                                   int64_t lngStart);
    [[nodiscard]] static std::string GetExt(const std::string& path);
    [[nodiscard]] static std::string Zerlege(const std::string& path);
    // form/dateiausgeben.cpp
    void Dateiausgeben();
    // The end of Dateiausgeben for a report already written (by a batch
    // worker, through writeReport in report/report_write.h): Pfad, the
    // status line and the open button as the write left them.
    void Dateiausgeben(const ReportWrite& written);
    // form/verzeichnissuche.cpp
    void Verzeichnissuche();

    // True while Parametersuche or a batch run is in progress; a start that
    // arrives through the event pump meanwhile is refused.
    [[nodiscard]] bool IsExtractionRunning() const { return m_extractionRunning; }
    [[nodiscard]] bool IsBatchRunning() const { return m_batchRunning; }
    [[nodiscard]] bool IsBusy() const { return m_extractionRunning || m_batchRunning; }

    // True when the last Dateiausgeben wrote its report; else
    // LastReportWrite() says why it did not.
    [[nodiscard]] bool LastReportSaved() const { return m_lastReportWrite.ok(); }
    [[nodiscard]] const Status& LastReportWrite() const { return m_lastReportWrite; }

    // ---- event handlers -------------------------------------------------
    // form/startup.cpp: start-up, shutdown and the exit button.
    void Form_Load(const std::string& argumentText);
    void Form_Unload();
    void cmd_exit_Click();

    // form/file_panel.cpp: the file panel and the window's width rule.
    void cmd_file_Click();
    void cmd_close_Click();
    void Dir1_Change();
    void File1_Click();
    void txt_file_KeyPress(int& KeyAscii);
    void ResetWindowWidth();
    // form/drive_change.cpp: both drive lists.
    void Drive1_Change();
    void Drive2_Change();

    // form/name_list.cpp: the list of parameter names.
    void cmd_add_Click();
    // Enter in the name box: the name is added and the box emptied for the
    // next one.
    void txt_feed_KeyPress(int& KeyAscii);
    void cdm_rem_Click();
    void cmd_clear_Click();
    void List_param_Click();

    // form/output_panel.cpp: the output folder panel and the open button.
    void cmd_opts_Click();
    void cmd_Datei_Click();
    void cmd_exitdatei_Click();
    void Dir2_Change();
    void cmd_exec_Click();
    void chk_Tabelle_Click();

    // form/verzeichnissuche.cpp: the folder run and the finder's events.
    void cmd_verzeichnis_Click();
    void img_stop_Click();
    void nSearch_MatchFound(const std::string& sFilename, const std::string& sFilePath);
    void nSearch_StopSearch(bool& Cancel);
    // A folder or model file dropped on the window. A folder asks the folder
    // run's question for it and becomes the file panel's folder only on Yes;
    // a model file is picked as a click in the file list picks it.
    void dropFolder(const std::string& folder);
    void dropModelFile(const std::string& folder, const std::string& fileName);
    // form/timed_start.cpp: the one-second tick and the start at an hour.
    void Timer1_Timer();

    // form/info_window_handler.cpp
    void cmd_info_Click();

    // form/settings_sequences.cpp: the settings sequences of start-up
    // and shutdown.
    void RestoreSettings();
    void SaveSettings();

    // The value source the checkbox chooses.
    [[nodiscard]] ValueSource valueSource() const {
        return chk_Tabelle ? ValueSource::Table : ValueSource::Text;
    }

    // Lets the window catch up: shows the fields and processes pending events.
    void DoEvents() { host->DoEvents(); }

private:
    bool m_extractionRunning = false;
    bool m_batchRunning = false;
    Status m_lastReportWrite = Error(ErrorKind::Other, "no report written yet");
    bool m_timedStartPending = false;
    bool m_unloaded = false;  // shutdown has run; it runs only once

    friend class ExtractionGuard;
    friend class BatchGuard;
};

// Marks a run of the record as under way for the lifetime of the guard.
class RunGuard {
public:
    ~RunGuard() { m_running = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

protected:
    explicit RunGuard(bool& running) : m_running(running) { m_running = true; }

private:
    bool& m_running;
};

// An extraction is running.
class ExtractionGuard : public RunGuard {
public:
    explicit ExtractionGuard(Form1& form) : RunGuard(form.m_extractionRunning) {}
};

// A batch run is running.
class BatchGuard : public RunGuard {
public:
    explicit BatchGuard(Form1& form) : RunGuard(form.m_batchRunning) {}
};

}  // namespace wurlo
