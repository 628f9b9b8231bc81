#pragma once

// What the core asks of the window, done with Qt: the event pump, message
// boxes, the busy pointer, the shell, the info window and the clock. Message
// boxes, the shell and the clock can be replaced, so that tests answer
// questions, record what would have been opened and fix the time.

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <string>

#include "form/form_host.h"

class QWidget;

namespace wurlo::app {

class MainWindow;

class AppHost : public FormHost {
public:
    using MessageBoxHandler = std::function<MsgBoxResult(const QString& text, MsgBoxButtons buttons)>;
    using ShellHandler = std::function<void(const QUrl& url)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit AppHost(MainWindow& window);

    void DoEvents() override;
    MsgBoxResult MsgBox(const std::string& text, MsgBoxButtons buttons) override;
    void SetBusyPointer(bool busy) override;
    void OpenWithShell(const std::string& file) override;
    void ShowInfoWindow() override;
    void CloseInfoWindow() override;
    std::chrono::system_clock::time_point Now() override;
    // Brings the vault index chosen in the settings up to date with the
    // folder the timed run went through; the outcome goes to lbl_status.
    void TimedRunFinished() override;
    // The start of the window's stop path: once the window is closed, the
    // run in progress starts no new file (FormHost::StopRequested).
    bool StopRequested() override;

    // Asks also after shutdown, when MsgBox no longer asks anything: a run
    // cut short by the closing window gets no answers.
    MsgBoxResult ask(const std::string& text, MsgBoxButtons buttons);

    void setMessageBoxHandler(MessageBoxHandler handler) { m_messageBox = std::move(handler); }
    void setShellHandler(ShellHandler handler) { m_shell = std::move(handler); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    [[nodiscard]] bool isBusyPointerShown() const { return m_busy; }

    // Hands a web or mail link of the info window to the desktop.
    void openLink(const std::string& link);

    // A file as an absolute file address, whatever its name looks like, so
    // that a relative report path opens and no path can turn into a link.
    // The address keeps every byte of the name, also one that is not UTF-8.
    [[nodiscard]] static QUrl fileUrl(const std::string& file);

    // The message box: title "Wurlo", no icon, the buttons "Ja" and "Nein"
    // or "OK". Escape answers "Nein".
    static MsgBoxResult showMessageBox(QWidget* parent, const QString& text, MsgBoxButtons buttons);

private:
    MainWindow& m_window;
    MessageBoxHandler m_messageBox;
    ShellHandler m_shell;
    Clock m_clock;
    bool m_busy = false;
};

}  // namespace wurlo::app
