#pragma once

// The main window: the widgets of the layout bound to one Form1 record.
//
// showState() copies every field into the widget of the same name and is
// the only code that sets those widgets; connectInputs() holds every
// connection that writes user input back into a field. Each event runs the
// core's handler between a copy of the window's geometry into Form1::Me and
// a copy back, and ends with showState(). Long operations of the core pump
// events through the host, so the window repaints and the stop picture
// answers while they run; the core refuses a run that would overlap another.

#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "app/app_host.h"
#include "app/main_window_ui.h"
#include "form/form1.h"

namespace wurlo {
class SettingsStore;
}

namespace wurlo::app {

class InfoWindow;
class TableWindow;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // store may be null (nothing is kept between runs); it must outlive the window.
    explicit MainWindow(SettingsStore* store, QWidget* parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] Form1& form() { return m_form; }
    [[nodiscard]] AppHost& host() { return m_host; }
    [[nodiscard]] const MainWindowUi& ui() const { return m_ui; }

    // Start-up with the program's argument text; with a model file in it the
    // extraction and its report are done when this returns. Call it once,
    // before the window is shown.
    void load(const std::string& argumentText);

    void showState();

    // The core's event pump: the screen catches up and pending events run.
    void pumpEvents();

    void showInfoWindow();
    void closeInfoWindow();
    [[nodiscard]] InfoWindow* infoWindow() const;

    // The results table window: opened (or raised) on the current model, or
    // on the last folder batch run when that came after it.
    void showTableWindow();
    [[nodiscard]] TableWindow* tableWindow() const;

    // True once shutdown has run; nothing of the core runs after it.
    [[nodiscard]] bool isUnloaded() const { return m_unloaded; }

    // The screen size the window's rules work with, in logical pixels; empty
    // (the default) means the size of the screen the window is on.
    void setScreenSizeOverride(QSize pixels) { m_screenOverride = pixels; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A model file dropped on the window is run as a click in the file list
    // would run it; a folder starts the folder run, with its question.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectInputs();
    void setTabOrder();
    template <typename Handler>
    void runHandler(Handler&& handler);
    void runFormHandler(void (Form1::*handler)());
    void copyGeometryIn();
    void copyGeometryOut();
    void keepOuterSize();
    [[nodiscard]] QSize screenSize() const;
    // The top left corner of the window's screen on the desktop. The record
    // keeps positions relative to it, so that its rules about the screen's
    // edges hold on every screen of a desktop with several.
    [[nodiscard]] QPoint screenOrigin() const;
    void reportUnexpected(const char* what);
    // After each handler: the open table window follows a new model or run.
    void followRunsInTable();
    void refreshTableWindow(bool rereadModel);

    Form1 m_form;
    AppHost m_host;
    MainWindowUi m_ui;
    QTimer m_timer;
    QTimer m_frameTimer;  // watches for the window manager's frame after the window is shown
    int m_framePolls = 0;
    bool m_positionApplied = false;  // a handler has placed the window
    QPointer<InfoWindow> m_info;
    TableWindow* m_table = nullptr;  // owned; made when first opened
    // What the table window shows of the record (the model file, the batch
    // table's run and row count), what the window saw after the last
    // handler, and whether the table should turn to the newest run.
    std::string m_tableFile;
    int64_t m_tableBatchRuns = 0;
    size_t m_tableBatchRows = 0;
    std::string m_seenFile;
    int64_t m_seenBatchRuns = 0;
    bool m_lastRunWasBatch = false;
    bool m_tableViewPending = false;
    QSize m_screenOverride;
    WindowGeometry m_appliedGeometry;  // Me as last read from or given to the window
    QElapsedTimer m_sinceShown;
    QSize m_frameExtra;  // the frame's share of the outer size when the size was last set
    bool m_unloaded = false;
    bool m_inUnload = false;
    bool m_mouseDownInNames = false;
    bool m_frame3Shown = false;
    bool m_frame5Shown = false;
    bool m_busyShown = false;  // whether a run was in progress when the record was last shown
    bool m_stopShown = false;  // whether the stop picture answered when the record was last shown

    // What the list widgets show, to update them only where the record changed.
    std::vector<std::string> m_shownParam, m_shownErgeb, m_shownAsm, m_shownList1;
};

}  // namespace wurlo::app
