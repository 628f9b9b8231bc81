#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <iostream>

#include "app/browse_lists.h"
#include "app/caption_fit.h"
#include "app/controls.h"
#include "app/info_window.h"
#include "app/pictures.h"
#include "app/table_window.h"
#include "app/text_conv.h"
#include "app/twips.h"
#include "app/window_frame.h"
#include "mainwindow/settings_store.h"
#include "text/name_match.h"
#include "version/version.h"

namespace wurlo::app {

namespace {

// While a run pumps, the screen is brought up to date at most this often,
// so that a large list is not compared thousands of times a second.
constexpr qint64 PumpShowIntervalMs = 10;

constexpr int Enter = 13;

// Labels, text boxes and lists show paths among other texts; a name that is
// not UTF-8 is shown readably. Nothing shown here goes back to the record
// except what the user types.
void showText(QLabel* widget, const std::string& text) {
    const QString shown = toQtDisplay(text);
    if (widget->text() == shown) return;
    widget->setText(shown);
    if (auto* eliding = qobject_cast<ElidingLabel*>(widget)) eliding->updateToolTip();
}

void showText(QLineEdit* widget, const std::string& text) {
    const QString shown = toQtDisplay(text);
    if (widget->text() == shown) return;
    const QSignalBlocker quiet(widget);
    widget->setText(shown);
}

void showList(QListWidget* widget, const ListBox& list, std::vector<std::string>& shown) {
    const QSignalBlocker quiet(widget);
    if (list.items != shown) {
        const bool appended =
            list.items.size() > shown.size() && std::equal(shown.begin(), shown.end(), list.items.begin());
        if (!appended) {
            widget->clear();
            shown.clear();
        }
        for (size_t i = shown.size(); i < list.items.size(); ++i) {
            widget->addItem(toQtDisplay(list.items[i]));
            shown.push_back(list.items[i]);
        }
    }
    const int row =
        list.ListIndex >= 0 && list.ListIndex < list.ListCount() ? static_cast<int>(list.ListIndex) : -1;
    const auto selected = widget->selectedItems();
    const int selectedRow = selected.isEmpty() ? -1 : widget->row(selected.front());
    if (selectedRow != row) {
        if (row < 0)
            widget->clearSelection();
        else
            widget->setCurrentRow(row);
    }
    widget->setVisible(list.Visible);
}

void showFlags(QWidget* widget, const ControlFlags& flags) {
    widget->setVisible(flags.Visible);
    widget->setEnabled(flags.Enabled);
}

void showFrame(QWidget* widget, const Frame& frame) {
    const int left = toPixels(frame.Left);
    if (widget->x() != left) widget->move(left, widget->y());
    widget->setVisible(frame.Visible);
}

}  // namespace

template <typename Handler>
void MainWindow::runHandler(Handler&& handler) {
    if (m_unloaded) return;
    copyGeometryIn();
    try {
        handler();
    } catch (const std::exception& e) {
        reportUnexpected(e.what());
    } catch (...) {
        reportUnexpected("");
    }
    if (m_unloaded) return;
    copyGeometryOut();
    showState();
    followRunsInTable();
}

MainWindow::MainWindow(SettingsStore* store, QWidget* parent) : QWidget(parent), m_host(*this) {
    m_form.host = &m_host;
    m_form.store = store;

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("WURLO ") + QLatin1String(kVersion));
    setWindowIcon(appIcon());
    // A font the size of the classic dialog font, so that every caption fits
    // the control that the layout gives it.
    setFont(layoutFont(font()));
    // The design size; start-up gives the window its standard size, which
    // shows only the upper part of the layout.
    resize(toPixels(14580), toPixels(10515));

    buildMainWindowUi(this, m_ui);
    // Enter on a focused button clicks it, as Space does.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);
    // The stop picture is reached by Tab while a batch runs, and Esc stops
    // the batch from anywhere in the window.
    m_ui.img_stop->setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    fitCaptions(this);
    setTabOrder();
    connectInputs();
    m_appliedGeometry = m_form.Me;
    showState();
}

MainWindow::~MainWindow() {
    m_timer.stop();
    delete m_info;
    delete m_table;
}

void MainWindow::setTabOrder() {
    const MainWindowUi& u = m_ui;
    QWidget* const chain[] = {
        u.txt_feed, u.cmd_add,  u.List_param,      u.List_ergeb,    u.cmd_clear,  u.cdm_rem,   u.cmd_file,
        u.cmd_info, u.cmd_opts, u.cmd_exec,        u.cmd_tabelle,   u.cmd_exit,   u.Drive1,    u.Dir1,
        u.File1,    u.txt_file, u.cmd_verzeichnis, u.img_stop,      u.combo_zeit, u.cmd_close, u.txt_Pfad,
        u.Drive2,   u.Dir2,     u.cmd_Datei,       u.cmd_exitdatei, u.List_ASM,   u.List1,
    };
    for (size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The name box has the focus when the window opens.
    u.txt_feed->setFocus();
}

void MainWindow::load(const std::string& argumentText) {
    runHandler([this, &argumentText] { m_form.Form_Load(argumentText); });
    if (m_form.store && !m_form.store->readStatus()) {
        // A value or a file of the settings beyond its bound was not used.
        const std::string why = m_form.store->readStatus().error().message();
        std::cerr << "wurlo: the settings were not read wholly: " << why << '\n';
        const std::string text = "Die Einstellungen konnten nicht ganz gelesen werden.\n" + why;
        m_form.store->clearReadError();
        m_host.ask(text, MsgBoxButtons::OK);
    }
}

void MainWindow::showState() {
    const Form1& f = m_form;
    MainWindowUi& u = m_ui;

    // Content fields, in the order of the record.
    showText(u.lbl_File, f.lbl_File);
    showList(u.List_param, f.List_param, m_shownParam);
    showList(u.List_ergeb, f.List_ergeb, m_shownErgeb);
    showList(u.List_ASM, f.List_ASM, m_shownAsm);
    showText(u.P1, f.P1);
    showText(u.txt_P1, f.txt_P1);
    showText(u.lbll, f.lbll);
    showText(u.lblr, f.lblr);
    showText(u.Label1, f.Label1);
    showText(u.Label2, f.Label2);
    showText(u.lbl_status, f.lbl_status);
    showText(u.lbl_cnt, f.lbl_cnt);
    const int barWidth = std::clamp(toPixels(f.ProgressBar1), 0, toPixels(3600));
    if (u.ProgressBar1->width() != barWidth) u.ProgressBar1->resize(barWidth, u.ProgressBar1->height());
    showText(u.Pfad, f.Pfad);
    showText(u.txt_Pfad, f.txt_Pfad);
    showText(u.txt_file, f.txt_file);
    showText(u.txt_feed, f.txt_feed);
    showList(u.List1, f.List1, m_shownList1);
    showText(u.lbl_Dir, f.lbl_Dir);
    if (u.combo_zeit->currentText() != toQt(f.combo_zeit)) {
        const QSignalBlocker quiet(u.combo_zeit);
        u.combo_zeit->setEditText(toQt(f.combo_zeit));
    }
    showText(u.lbl_time, f.lbl_time);
    showText(u.lbl_stop, f.lbl_stop);
    if (u.chk_Tabelle->isChecked() != f.chk_Tabelle) {
        const QSignalBlocker quiet(u.chk_Tabelle);
        u.chk_Tabelle->setChecked(f.chk_Tabelle);
    }

    // Browsing controls. A panel that opens reads its folders afresh, so that
    // files made meanwhile are listed.
    const bool frame3Opens = f.Frame3.Visible && !m_frame3Shown;
    const bool frame5Opens = f.Frame5.Visible && !m_frame5Shown;
    m_frame3Shown = f.Frame3.Visible;
    m_frame5Shown = f.Frame5.Visible;
    u.Drive1->showDrive(f.Drive1.Drive);
    u.Dir1->showFolder(f.Dir1.Path, frame3Opens);
    u.File1->showFolder(f.File1.Path, f.File1.Pattern, frame3Opens);
    u.File1->showPicked(f.File1.FileName);
    u.Drive2->showDrive(f.Drive2.Drive);
    u.Dir2->showFolder(f.Dir2.Path, frame5Opens);

    // Visibility and enabled flags.
    showFlags(u.cmd_exec, f.cmd_exec);
    showFrame(u.Frame3, f.Frame3);
    showFrame(u.Frame4, f.Frame4);
    showFrame(u.Frame5, f.Frame5);
    showFrame(u.Frame2, f.Frame2);
    showFlags(u.Image1, f.Image1);
    showFlags(u.img_stop, f.img_stop);
    showFlags(u.cmd_verzeichnis, f.cmd_verzeichnis);
    // The core refuses a second run while one is in progress; the button says so.
    if (f.IsBusy()) u.cmd_verzeichnis->setEnabled(false);
    if (f.Timer1.Enabled && f.Timer1.Interval > 0) {
        if (!m_timer.isActive() || m_timer.interval() != f.Timer1.Interval) m_timer.start(f.Timer1.Interval);
    } else {
        m_timer.stop();
    }

    m_busyShown = f.IsBusy();
    m_stopShown = f.img_stop.Enabled;
    m_sinceShown.start();
}

void MainWindow::connectInputs() {
    MainWindowUi& u = m_ui;
    Form1& f = m_form;

    // Text typed by the user.
    connect(u.txt_Pfad, &QLineEdit::textEdited, this,
            [&f](const QString& text) { f.txt_Pfad = fromQt(text); });
    connect(u.txt_file, &QLineEdit::textEdited, this,
            [&f](const QString& text) { f.txt_file = fromQt(text); });
    connect(u.txt_feed, &QLineEdit::textEdited, this,
            [&f](const QString& text) { f.txt_feed = fromQt(text); });
    connect(u.combo_zeit, &QComboBox::editTextChanged, this,
            [&f](const QString& text) { f.combo_zeit = fromQt(text); });
    // Enter in the name box adds the name and empties the box.
    connect(u.txt_feed, &QLineEdit::returnPressed, this, [this] {
        runHandler([this] {
            int key = Enter;
            m_form.txt_feed_KeyPress(key);
        });
    });
    connect(u.txt_file, &QLineEdit::returnPressed, this, [this] {
        runHandler([this] {
            int key = Enter;
            m_form.txt_file_KeyPress(key);
        });
    });

    // Selections: a list's index is its selected entry, -1 when none is
    // selected (a list that merely has the keyboard focus selects nothing).
    // A click on an entry of the name list runs its click handler, and so
    // does the keyboard moving the selection; a mouse press that moves the
    // selection waits for the click.
    const std::pair<QListWidget*, ListBox*> lists[] = {{u.List_param, &f.List_param},
                                                       {u.List_ergeb, &f.List_ergeb},
                                                       {u.List_ASM, &f.List_ASM},
                                                       {u.List1, &f.List1}};
    for (const auto& [widget, list] : lists) {
        connect(widget, &QListWidget::itemSelectionChanged, this, [this, widget = widget, list = list] {
            const auto selected = widget->selectedItems();
            list->ListIndex = selected.isEmpty() ? -1 : widget->row(selected.front());
            if (list == &m_form.List_param && !m_mouseDownInNames && list->ListIndex >= 0)
                runFormHandler(&Form1::List_param_Click);
        });
    }
    u.List_param->viewport()->installEventFilter(this);
    connect(u.List_param, &QListWidget::itemClicked, this,
            [this] { runFormHandler(&Form1::List_param_Click); });

    // The browsing lists hand over the bytes of the chosen entry; the record
    // takes them, then the list's handler runs.
    const auto bindChoice = [this](auto* list, auto signal, std::string* field, void (Form1::*handler)()) {
        connect(list, signal, this, [this, field, handler](const std::string& chosen) {
            *field = chosen;
            runFormHandler(handler);
        });
    };
    bindChoice(u.Drive1, &DriveList::driveChosen, &m_form.Drive1.Drive, &Form1::Drive1_Change);
    bindChoice(u.Dir1, &FolderList::folderChosen, &m_form.Dir1.Path, &Form1::Dir1_Change);
    bindChoice(u.File1, &FileList::filePicked, &m_form.File1.FileName, &Form1::File1_Click);
    bindChoice(u.Drive2, &DriveList::driveChosen, &m_form.Drive2.Drive, &Form1::Drive2_Change);
    bindChoice(u.Dir2, &FolderList::folderChosen, &m_form.Dir2.Path, &Form1::Dir2_Change);

    // Buttons and pictures.
    const std::pair<QAbstractButton*, void (Form1::*)()> buttons[] = {
        {u.cmd_file, &Form1::cmd_file_Click},
        {u.cmd_close, &Form1::cmd_close_Click},
        {u.cmd_info, &Form1::cmd_info_Click},
        {u.cmd_opts, &Form1::cmd_opts_Click},
        {u.cmd_exec, &Form1::cmd_exec_Click},
        {u.cmd_verzeichnis, &Form1::cmd_verzeichnis_Click},
        {u.cmd_add, &Form1::cmd_add_Click},
        {u.cdm_rem, &Form1::cdm_rem_Click},
        {u.cmd_clear, &Form1::cmd_clear_Click},
        {u.cmd_Datei, &Form1::cmd_Datei_Click},
        {u.cmd_exitdatei, &Form1::cmd_exitdatei_Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this,
                [this, handler = handler] { runFormHandler(handler); });
    connect(u.cmd_exit, &QAbstractButton::clicked, this, [this] {
        runFormHandler(&Form1::cmd_exit_Click);
        close();
    });
    connect(u.img_stop, &PictureBox::clicked, this, [this] { runFormHandler(&Form1::img_stop_Click); });
    // The box's state goes into the record by any way of toggling it (mouse,
    // Space); the handler then keeps it.
    connect(u.chk_Tabelle, &QCheckBox::toggled, this, [this](bool checked) {
        m_form.chk_Tabelle = checked;
        runFormHandler(&Form1::chk_Tabelle_Click);
    });
    connect(u.cmd_tabelle, &QAbstractButton::clicked, this, &MainWindow::showTableWindow);

    connect(&m_timer, &QTimer::timeout, this, [this] { runFormHandler(&Form1::Timer1_Timer); });
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        keepOuterSize();
        if (!frameExtra(this).isNull() || ++m_framePolls >= 200) m_frameTimer.stop();
    });
}

void MainWindow::runFormHandler(void (Form1::*handler)()) {
    runHandler([this, handler] { (m_form.*handler)(); });
}

void MainWindow::reportUnexpected(const char* what) {
    m_host.SetBusyPointer(false);
    if (m_unloaded) return;
    // Kept as the record's text: a file name in it stays as its bytes.
    std::string text = "Unerwarteter Fehler.";
    if (what && *what) text += std::string("\n") + what;
    m_host.MsgBox(text, MsgBoxButtons::OK);
}

void MainWindow::pumpEvents() {
    copyGeometryOut();
    // A run that starts or ends is shown at once (the folder run's button
    // greys out), and so is the stop picture coming and going between the
    // phases of a folder run; everything else at most every
    // PumpShowIntervalMs.
    if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= PumpShowIntervalMs ||
        m_form.IsBusy() != m_busyShown || m_form.img_stop.Enabled != m_stopShown)
        showState();
    QCoreApplication::processEvents();
    // A close handled just now does not end the run here: the run asks
    // AppHost::StopRequested between files and ends itself there. The
    // closed window's geometry is no longer the record's.
    if (m_unloaded && !m_inUnload) return;
    copyGeometryIn();
}

QSize MainWindow::screenSize() const {
    if (m_screenOverride.isValid()) return m_screenOverride;
    const QScreen* s = screen();
    return s ? s->geometry().size() : QSize(1024, 768);
}

QPoint MainWindow::screenOrigin() const {
    if (m_screenOverride.isValid()) return {0, 0};
    const QScreen* s = screen();
    return s ? s->geometry().topLeft() : QPoint(0, 0);
}

void MainWindow::copyGeometryIn() {
    WindowGeometry& me = m_form.Me;
    const QRect frame = frameGeometry().translated(-screenOrigin());
    me.Left = toTwips(frame.x());
    me.Top = toTwips(frame.y());
    me.Width = toTwips(frame.width());
    me.Height = toTwips(frame.height());
    me.Minimized = isMinimized();
    me.Maximized = isMaximized();
    const QSize screenPixels = screenSize();
    me.ScreenWidth = toTwips(screenPixels.width());
    me.ScreenHeight = toTwips(screenPixels.height());
    m_appliedGeometry = me;
}

void MainWindow::copyGeometryOut() {
    const WindowGeometry& me = m_form.Me;
    WindowGeometry& was = m_appliedGeometry;
    if (me.Width != was.Width || me.Height != was.Height) {
        // Me holds the outer size; Qt sizes the inside.
        m_frameExtra = frameGeometry().size() - size();
        resize(std::max(1, toPixels(me.Width) - m_frameExtra.width()),
               std::max(1, toPixels(me.Height) - m_frameExtra.height()));
    }
    // Only a position that a handler set is applied, so that a new window
    // stays where the window system placed it.
    if (me.Left != was.Left || me.Top != was.Top) {
        move(QPoint(toPixels(me.Left), toPixels(me.Top)) + screenOrigin());
        m_positionApplied = true;
    }
    was = me;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui.List_param->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_mouseDownInNames = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_mouseDownInNames = false;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// The one local file or folder a drag carries, or an empty text.
QString droppedPath(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    return data->urls().front().toLocalFile();
}

bool isDroppable(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) return true;
    const std::string name = fromBytes(QFile::encodeName(info.fileName()));
    return info.isFile() && (wildcardMatch("*.prt.*", name) || wildcardMatch("*.asm.*", name));
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (m_unloaded || !isDroppable(droppedPath(event->mimeData()))) return;
    // Only ever a copy: a source told "moved" may delete the user's file.
    if (!(event->possibleActions() & Qt::CopyAction)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = droppedPath(event->mimeData());
    if (m_unloaded || !isDroppable(path) || !(event->possibleActions() & Qt::CopyAction)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QFileInfo info(path);
    if (info.isDir()) {
        const std::string folder = fromBytes(QFile::encodeName(info.absoluteFilePath()));
        runHandler([this, &folder] { m_form.dropFolder(folder); });
    } else {
        const std::string folder = fromBytes(QFile::encodeName(info.absolutePath()));
        const std::string name = fromBytes(QFile::encodeName(info.fileName()));
        runHandler([this, &folder, &name] { m_form.dropModelFile(folder, name); });
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Esc from any control that leaves the key to the window stops a folder
    // run, as the stop picture does.
    if (event->key() == Qt::Key_Escape && m_form.img_stop.Enabled && m_form.img_stop.Visible) {
        runFormHandler(&Form1::img_stop_Click);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window system tells the size of the frame only once the window is
    // shown; the outer size set before then is kept.
    // A window manager frames the window a little later: until the frame is
    // known (or five seconds have passed), the outer size and position are kept.
    keepOuterSize();
    if (!windowsGetFrames()) return;
    m_framePolls = 0;
    m_frameTimer.start(25);
}

void MainWindow::keepOuterSize() {
    const QSize extra = frameExtra(this);
    if (extra == m_frameExtra || isMaximized() || isMinimized() || isFullScreen()) return;
    const QSize outer = size() + m_frameExtra;
    m_frameExtra = extra;
    resize(outer - extra);
    // A position the record set was given before the frame was known; given
    // again, it now places the frame, not the inside, where the record says.
    if (m_positionApplied)
        move(QPoint(toPixels(m_appliedGeometry.Left), toPixels(m_appliedGeometry.Top)) + screenOrigin());
}

void MainWindow::showInfoWindow() {
    if (m_info) {
        // Already open: shown again where it is, without placing it anew.
        m_info->show();
        m_info->raise();
        m_info->activateWindow();
        return;
    }
    m_info = new InfoWindow([this](const std::string& link) { m_host.openLink(link); });
    m_info->setAttribute(Qt::WA_DeleteOnClose);
    m_info->placeAndSlideIn(m_form.Me, screenOrigin());
}

InfoWindow* MainWindow::infoWindow() const {
    return m_info;
}

void MainWindow::showTableWindow() {
    if (m_unloaded) return;
    if (!m_table) {
        m_table = new TableWindow(m_form.store);
        m_table->setFirstPlace(frameGeometry());
        m_tableViewPending = true;
    }
    // Opening reads the model again: it may have been saved meanwhile.
    refreshTableWindow(true);
    m_table->show();
    m_table->raise();
    m_table->activateWindow();
}

TableWindow* MainWindow::tableWindow() const {
    return m_table;
}

void MainWindow::followRunsInTable() {
    const Form1& f = m_form;
    // What happened last decides the view the table turns to: a new batch
    // run or another model file.
    if (f.batchTableRuns != m_seenBatchRuns) {
        m_seenBatchRuns = f.batchTableRuns;
        m_lastRunWasBatch = true;
        m_tableViewPending = true;
    } else if (f.lbl_File != m_seenFile && !f.IsBatchRunning()) {
        m_lastRunWasBatch = false;
        m_tableViewPending = true;
    }
    m_seenFile = f.lbl_File;
    // A batch run in progress is shown when it ends: handlers that run
    // during it (the clock ticks every second) would copy its table anew.
    if (m_table && m_table->isVisible() && !f.IsBatchRunning()) refreshTableWindow(false);
}

void MainWindow::refreshTableWindow(bool rereadModel) {
    const Form1& f = m_form;
    if (f.batchTableRuns != m_tableBatchRuns || f.batchTable.rows.size() != m_tableBatchRows) {
        m_table->setBatchTable(f.batchTable);
        m_tableBatchRuns = f.batchTableRuns;
        m_tableBatchRows = f.batchTable.rows.size();
    }
    const bool namesChanged = m_table->setNameList(f.List_param.items);
    if (rereadModel || f.lbl_File != m_tableFile) {
        m_table->showModel(f.lbl_File);
        m_tableFile = f.lbl_File;
    } else if (namesChanged && m_table->currentView() == TableWindow::View::Bom) {
        m_table->showView(TableWindow::View::Bom);
    }
    // The reports' folder, where the user looks for output first.
    m_table->setExportFolder(toQtDisplay(Form1::DirExists(f.txt_Pfad) ? f.txt_Pfad : f.Dir2.Path));
    if (!m_tableViewPending) return;
    m_tableViewPending = false;
    if (m_lastRunWasBatch && f.batchTableRuns > 0)
        m_table->showView(TableWindow::View::Batch);
    else
        m_table->showModelView();
}

void MainWindow::closeInfoWindow() {
    if (m_info) m_info->close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_unloaded) {
        copyGeometryIn();
        // The table window keeps its place with the other settings.
        if (m_table) m_table->close();
        m_inUnload = true;
        m_unloaded = true;
        try {
            m_form.Form_Unload();
        } catch (...) {
            // Shutdown cannot be refused; the window closes whatever happened.
        }
        m_inUnload = false;
        closeInfoWindow();
        m_host.SetBusyPointer(false);
        m_timer.stop();
        if (m_form.store && !m_form.store->writeStatus()) {
            // Also on stderr, for a start from a script or a file manager log.
            std::cerr << "wurlo: the settings could not be saved: "
                      << m_form.store->writeStatus().error().message() << '\n';
            const std::string text = "Die Einstellungen konnten nicht gespeichert werden.\n" +
                                     m_form.store->writeStatus().error().message();
            m_form.store->clearWriteError();
            m_host.ask(text, MsgBoxButtons::OK);
        }
    }
    event->accept();
}

}  // namespace wurlo::app
