#pragma once

// What the core needs from whoever shows Form1: the event pump, message
// boxes, the busy pointer, the shell, the info window and the clock. The
// window implements it with Qt, the command-line tool with stderr, and tests
// with fakes that record what was asked.

#include <chrono>
#include <string>

namespace wurlo {

enum class MsgBoxButtons { OK, YesNo };
enum class MsgBoxResult { OK, Yes, No };

class FormHost {
public:
    virtual ~FormHost() = default;

    // Shows the fields and processes pending GUI events; the core calls it at
    // the points where the screen must catch up.
    virtual void DoEvents() {}

    // A message box titled "Wurlo", without icon. The default answers with
    // the first button (OK or Yes).
    virtual MsgBoxResult MsgBox(const std::string& text, MsgBoxButtons buttons);

    // The application-wide mouse pointer: arrow with hourglass while busy.
    virtual void SetBusyPointer(bool /*busy*/) {}

    // Hands a file to the program the desktop associates with its type.
    virtual void OpenWithShell(const std::string& /*file*/) {}

    // Shows the info window (modeless) and closes it at shutdown.
    virtual void ShowInfoWindow() {}
    virtual void CloseInfoWindow() {}

    // A timed start has run its batch over lbl_Dir; the window then brings
    // the user's vault index up to date, when one is chosen.
    virtual void TimedRunFinished() {}

    // True once the run in progress is to end early: the window is closing,
    // or the command-line tool got a signal or lost its output. A run asks it
    // between files and folder entries (see runDirectoryBatch), so no new
    // file is started and the file in hand is completed.
    virtual bool StopRequested() { return false; }

    // The local wall clock; tests fix it.
    virtual std::chrono::system_clock::time_point Now() { return std::chrono::system_clock::now(); }
};

// The host a Form1 has until someone sets another one.
FormHost& defaultFormHost();

}  // namespace wurlo
