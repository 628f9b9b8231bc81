// The file selection panel: opening and closing it, its folder list,
// picking a model file, typing a name, and the window's width rule.
#include <string>

#include "form/form1.h"
#include "infowindow/window_geometry.h"
#include "text/path_text.h"

namespace wurlo {

namespace {

constexpr int kPanelLeft = 1000;  // twips
constexpr int kEnter = 13;

// A folder text that already ends in a separator (a root such as "C:\" or
// "/") gets none added, so the path never holds it twice.
std::string pathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (endsInFolderSeparator(folder)) return folder + name;
    return folder + kNativeSeparator + name;
}

// Shared by the file pick and Enter: the current file is set and the panel
// gives way to the tool strip.
void chooseFile(Form1& form, const std::string& name) {
    form.lbl_File = pathInFolder(form.Dir1.Path, name);
    form.Frame3.Visible = false;
    form.cmd_exec.Visible = false;
    form.Frame4.Visible = true;
    form.ResetWindowWidth();
}

}  // namespace

void Form1::cmd_file_Click() {
    // The panel opens at the same place whatever the window's width.
    Frame3.Visible = true;
    Frame3.Left = kPanelLeft;
}

void Form1::cmd_close_Click() {
    Frame3.Visible = false;
    Frame4.Visible = true;
    ResetWindowWidth();
}

void Form1::Dir1_Change() {
    File1.Path = Dir1.Path;
    lbl_Dir = Dir1.Path;
}

void Form1::File1_Click() {
    // A running extraction reads lbl_File to the end and writes the report
    // under its name; a second pick waits for the user to try again.
    if (IsBusy() || File1.FileName.empty()) return;
    txt_file = File1.FileName;
    chooseFile(*this, File1.FileName);
    Parametersuche();
}

void Form1::txt_file_KeyPress(int& KeyAscii) {
    // The key itself goes on to the text box unchanged.
    if (KeyAscii != kEnter || txt_file.empty() || IsBusy()) return;
    chooseFile(*this, txt_file);
}

void Form1::ResetWindowWidth() {
    if (Me.Minimized || Me.Maximized) return;
    Me.Width = kStandardWindowWidth;
    // Only the right edge is kept on the screen; on a screen narrower than
    // the window the left edge goes below 0.
    if (Me.Left + Me.Width > Me.ScreenWidth) Me.Left = Me.ScreenWidth - Me.Width;
}

}  // namespace wurlo
