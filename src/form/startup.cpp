// Start-up with the command-line run, and shutdown.
#include <optional>
#include <string>

#include "finder/cfindfile.h"
#include "form/batch_run.h"
#include "form/form1.h"
#include "infowindow/window_geometry.h"
#include "mainwindow/command_line.h"
#include "mainwindow/platform_folders.h"

namespace wurlo {

namespace {

constexpr int kTimerInterval = 1000;  // milliseconds

// Before anything is restored the four lists stand at the current folder of
// the process, which is where they stay when a stored value is rejected. A
// front end that placed them already keeps its choice.
void placeBrowsingLists(Form1& form) {
    const std::vector<std::string> drives = listDrives();
    if (form.Dir1.Path.empty()) {
        form.Dir1.Path = startFolder();
        if (form.Drive1.Drive.empty()) form.Drive1.Drive = driveOfFolder(form.Dir1.Path, drives);
    }
    if (form.Dir2.Path.empty()) {
        form.Dir2.Path = startFolder();
        if (form.Drive2.Drive.empty()) form.Drive2.Drive = driveOfFolder(form.Dir2.Path, drives);
    }
    // What follows a folder list follows it from the first moment on.
    form.Dir1_Change();
    form.Dir2_Change();
}

}  // namespace

void Form1::Form_Load(const std::string& argumentText) {
    placeBrowsingLists(*this);

    attachFinder(*this);
    img_stop.Enabled = false;
    img_stop.Visible = false;
    List_param.Clear();
    List_ergeb.Clear();
    Timer1.Enabled = true;
    Timer1.Interval = kTimerInterval;
    ProgressBar1 = 0;
    RestoreSettings();
    Me.Width = kStandardWindowWidth;
    Me.Height = kStandardWindowHeight;

    const std::optional<std::string> modelFile = modelFileFromArgument(argumentText);
    if (!modelFile) return;
    lbl_File = *modelFile;
    Image1.Visible = false;
    Frame4.Visible = true;
    ResetWindowWidth();
    List_ASM.Clear();
    cmd_exec.Visible = false;
    Frame2.Visible = true;
    // The window is shown only after this returns, with the results and the
    // report of the file already there.
    if (!IsBusy()) Parametersuche();
}

void Form1::Form_Unload() {
    // The exit button and the window's close command both end here; the
    // settings are saved once.
    if (m_unloaded) return;
    m_unloaded = true;
    SaveSettings();
    host->CloseInfoWindow();
}

void Form1::cmd_exit_Click() {
    // The window closes itself after this; its close event then finds the
    // shutdown done.
    Form_Unload();
}

}  // namespace wurlo
