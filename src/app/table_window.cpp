#include "app/table_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "app/app_host.h"
#include "app/check_bar.h"
#include "app/model_facts_header.h"
#include "app/pictures.h"
#include "app/result_table_model.h"
#include "app/row_previews.h"
#include "app/table_sort_proxy.h"
#include "app/text_conv.h"
#include "app/versions_bar.h"
#include "base/thread_start.h"
#include "bom/bill_of_materials.h"
#include "bom/bom_mass.h"
#include "bom/bom_table.h"
#include "bom/component_table_files.h"
#include "form/form1.h"
#include "index/folder_update.h"
#include "index/index_query.h"
#include "index/vault_index.h"
#include "mainwindow/settings_store.h"
#include "report/export_failure.h"
#include "report/table_csv.h"
#include "table/tab_separated.h"
#include "table/table_xlsx.h"
#include "text/path_text.h"
#include "typed/preview_workbook.h"
#include "typed/typed_note.h"
#include "typed/typed_reader.h"
#include "typed/typed_tables.h"
#include "web/page_address.h"

namespace wurlo::app {

namespace {

// The most rows of a bill of materials the window lists.
constexpr std::size_t kWindowBomRows = 100'000;

// Runs a file dialog with its labels in German (the accept button named by
// `accept`); the chosen file, or empty when cancelled.
QString chosenInGerman(QFileDialog& dialog, const QString& accept) {
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

constexpr const char* kGeometryKey = "Tabelle.Geometry";
constexpr int kFittedRows = 20;  // rows a fresh window shows at most
// Up to this many rows the filter follows every key; a larger table is
// filtered once typing has paused for the delay.
constexpr int kRowsFilteredAtOnce = 20000;
constexpr int kFilterDelayMs = 250;
// How long opening an index waits for a scan that is bringing its schema up
// to date; reading itself never waits for a scan.
constexpr int kIndexWaitMs = 5000;
const QSize kMinimumSize(560, 360);

QString rowsText(qsizetype count) {
    return count == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(count);
}

// "x,y,width,height" in logical pixels; false when the text is not that.
bool parseGeometry(const std::string& text, QRect& rect) {
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
    if (parts.size() != 4) return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    rect = QRect(values[0], values[1], values[2], values[3]);
    return rect.width() > 0 && rect.height() > 0;
}

// Why an index could not be opened or asked, in the window's words.
std::string indexProblemText(const Error& error) {
    switch (error.kind()) {
        case ErrorKind::NotFound:
            return "die Datei ist nicht vorhanden";
        case ErrorKind::NotAFile:
        case ErrorKind::IsAFolder:
            return "das ist keine Datei";
        case ErrorKind::NoPermission:
            return "keine Berechtigung";
        case ErrorKind::Busy:
            return "er wird gerade von einem anderen Lauf geschrieben";
        case ErrorKind::NoMemory:
            return "nicht genug Arbeitsspeicher";
        case ErrorKind::Damaged:
            return "die Datei ist beschädigt";
        case ErrorKind::Refused:
            if (error.message().find("newer schema") != std::string::npos)
                return "er stammt von einer neueren WURLO-Version";
            return "die Datei ist kein WURLO-Index";
        default:
            return "Fehler beim Lesen";
    }
}

// Every part of "A=1;B~x" as a condition; nullopt when a part is none.
std::optional<std::vector<index::ValueCondition>> valueConditions(const QString& text) {
    std::vector<index::ValueCondition> conditions;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty()) continue;
        std::optional<index::ValueCondition> condition = index::parseValueCondition(fromQt(trimmed));
        if (!condition) return std::nullopt;
        conditions.push_back(std::move(*condition));
    }
    if (conditions.empty()) return std::nullopt;
    return conditions;
}

}  // namespace

TableWindow::TableWindow(SettingsStore* store, QWidget* parent)
    : QWidget(parent, Qt::Window), m_store(store) {
    setObjectName(QStringLiteral("Tabelle"));
    setWindowTitle(QStringLiteral("Tabelle"));
    setWindowIcon(appIcon());
    build();
    showModel({});
}

TableWindow::~TableWindow() {
    // A question still on its way is waited for (its answer is dropped with
    // the window) and leaves no busy pointer behind.
    for (auto& [ticket, worker] : m_workers) worker.join();
    for (; m_queriesRunning > 0; --m_queriesRunning) QApplication::restoreOverrideCursor();
}

void TableWindow::build() {
    m_model = new ResultTableModel(this);
    m_batch = std::make_shared<const ResultTable>();
    m_proxy = new TableSortProxy(m_model, this);
    buildTabs();
    buildIndexBar();
    buildViewBars();
    buildTable();
    buildButtons();
    buildLayout();
    connectInputs();
}

// One tab per view, with what each shows as its tooltip.
void TableWindow::buildTabs() {
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("viewTabs"));
    m_tabs->addTab(QStringLiteral("Parameter"));
    m_tabs->addTab(QStringLiteral("Bauteile"));
    m_tabs->addTab(QStringLiteral("Verzeichnis"));
    m_tabs->addTab(QStringLiteral("Stückliste"));
    m_tabs->addTab(QStringLiteral("Index"));
    m_tabs->addTab(QStringLiteral("Prüfung"));
    m_tabs->addTab(QStringLiteral("Versionen"));
    m_tabs->setTabToolTip(static_cast<int>(View::Versions),
                          QStringLiteral("Was sich zwischen zwei Versionen des Modells geändert hat"));
    m_tabs->setTabToolTip(
        static_cast<int>(View::Check),
        QStringLiteral("Das Modell und den letzten Durchlauf gegen eine Regeldatei prüfen"));
    m_tabs->setTabToolTip(static_cast<int>(View::Parameters), QStringLiteral("Parameter des Modells"));
    m_tabs->setTabToolTip(static_cast<int>(View::Components), QStringLiteral("Bauteile der Baugruppe"));
    m_tabs->setTabToolTip(static_cast<int>(View::Batch),
                          QStringLiteral("Ergebnis des letzten Durchlaufs über ein Verzeichnis"));
    m_tabs->setExpanding(false);
    m_tabs->setTabEnabled(static_cast<int>(View::Batch), false);
    m_tabs->setTabToolTip(
        static_cast<int>(View::Bom),
        QStringLiteral("Alle Ebenen der Baugruppe mit Mengen und den Parametern der Namensliste"));
    m_tabs->setTabToolTip(static_cast<int>(View::Index),
                          QStringLiteral("Werte aller Modelle eines Index abfragen oder durchsuchen"));
}

// The index view's file, its query box and, with a web address set, the
// button that opens the same answer in the browser.
void TableWindow::buildIndexBar() {
    m_indexBar = new QWidget(this);
    auto* indexLabel = new QLabel(QStringLiteral("Index:"), m_indexBar);
    m_indexLine = new QLineEdit(m_indexBar);
    m_indexLine->setObjectName(QStringLiteral("indexFile"));
    m_indexLine->setReadOnly(true);
    m_indexLine->setPlaceholderText(QStringLiteral("keine Indexdatei gewählt"));
    indexLabel->setBuddy(m_indexLine);
    auto* openIndex = new QPushButton(QStringLiteral("Index öffnen …"), m_indexBar);
    openIndex->setObjectName(QStringLiteral("openIndexButton"));
    auto* queryLabel = new QLabel(QStringLiteral("Suche:"), m_indexBar);
    m_queryBox = new QLineEdit(m_indexBar);
    m_queryBox->setObjectName(QStringLiteral("queryBox"));
    m_queryBox->setClearButtonEnabled(true);
    m_queryBox->setPlaceholderText(QStringLiteral("NAME=WERT, NAME~TEXT (mehrere mit ;) oder Suchtext"));
    m_queryBox->setToolTip(QStringLiteral(
        "NAME=WERT: gleicher Wert; NAME~TEXT: Wert enthält den Text; NAME<ZAHL, <=, >, >=: Zahl "
        "vergleichen; model.mass, model.volume, model.density, model.material und model.units fragen "
        "Masse, Volumen, Dichte, Werkstoff und Einheiten. Mehrere Bedingungen, mit \";\" getrennt, "
        "müssen alle gelten. Jeder andere Text wird in allen Werten gesucht."));
    queryLabel->setBuddy(m_queryBox);
    auto* search = new QPushButton(QStringLiteral("Suchen"), m_indexBar);
    search->setObjectName(QStringLiteral("searchButton"));
    auto* indexGrid = new QGridLayout(m_indexBar);
    indexGrid->setContentsMargins(0, 0, 0, 0);
    indexGrid->addWidget(indexLabel, 0, 0);
    indexGrid->addWidget(m_indexLine, 0, 1);
    indexGrid->addWidget(openIndex, 0, 2);
    indexGrid->addWidget(queryLabel, 1, 0);
    indexGrid->addWidget(m_queryBox, 1, 1);
    indexGrid->addWidget(search, 1, 2);
    indexGrid->setColumnStretch(1, 1);
    if (m_store) m_webAddress = readOption(m_store, web::kWebAddressOption, "");
    if (m_webAddress.find_first_not_of(' ') != std::string::npos) {
        auto* browser = new QPushButton(QStringLiteral("Im Browser öffnen"), m_indexBar);
        browser->setObjectName(QStringLiteral("openInBrowserButton"));
        browser->setToolTip(toQtDisplay(m_webAddress));
        indexGrid->addWidget(browser, 1, 3);
        connect(browser, &QPushButton::clicked, this, [this] { openInBrowser(); });
    }
    m_indexBar->hide();
    if (m_store) setIndexFile(readOption(m_store, index::kIndexFileOption, ""));
    connect(openIndex, &QPushButton::clicked, this, &TableWindow::chooseIndexFile);
    const auto runQuery = [this] { runIndexQuery(m_queryBox->text()); };
    connect(m_queryBox, &QLineEdit::returnPressed, this, runQuery);
    connect(search, &QPushButton::clicked, this, runQuery);
}

// The bars the "Prüfung", "Versionen" and "Stückliste" views show above
// the table.
void TableWindow::buildViewBars() {
    m_checkBar = new CheckBar(
        m_store,
        [this](const QString& caption, const QString& start, const QString& filter) {
            if (m_chooseOpenFile) return m_chooseOpenFile(caption, start, filter);
            QFileDialog dialog(this, caption, start, filter);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            return chosenInGerman(dialog, QStringLiteral("Öffnen"));
        },
        this);
    m_checkBar->hide();
    connect(m_checkBar, &CheckBar::rulesFileChanged, this, [this] {
        if (currentView() == View::Check) applyView();
    });
    m_versionsBar = new VersionsBar(this);
    m_versionsBar->hide();
    connect(m_versionsBar, &VersionsBar::pairChanged, this, [this] {
        if (currentView() == View::Versions) applyView();
    });

    m_bomFlat = new QCheckBox(QStringLiteral("Gesamtmengen (jedes Bauteil einmal)"), this);
    m_bomFlat->setObjectName(QStringLiteral("bomFlat"));
    m_bomFlat->setToolTip(
        QStringLiteral("Jede Datei einmal mit ihrer Menge in der ganzen Baugruppe statt des Baums"));
    m_bomFlat->hide();
}

// The source line, the filter, the table itself and the note below it.
void TableWindow::buildTable() {
    m_source = new QLabel(this);
    m_source->setObjectName(QStringLiteral("sourceLabel"));
    m_source->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filterBox"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setPlaceholderText(QStringLiteral("nur Zeilen mit diesem Text zeigen"));
    m_filter->setToolTip(
        QStringLiteral("Zeigt nur die Zeilen, die den Text in einer Zelle enthalten (Strg+F)"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("rowCount"));

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("tableView"));
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    // Column widths look at the first rows only, so that a table of a
    // million rows opens at once.
    header->setResizeContentsPrecision(200);
    // A click on a heading sorts; it does not select the column as well.
    QObject::disconnect(header, &QHeaderView::sectionPressed, m_view, &QTableView::selectColumn);
    QObject::disconnect(header, SIGNAL(sectionPressed(int)), m_view, SLOT(selectColumn(int)));
    QObject::disconnect(header, SIGNAL(sectionEntered(int)), m_view, SLOT(_q_selectColumn(int)));
    m_view->installEventFilter(this);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("noteLabel"));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TableWindow::buildButtons() {
    m_copy = new QPushButton(QStringLiteral("Kopieren"), this);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_copy->setToolTip(QStringLiteral("Die gewählten Zellen mit der Kopfzeile kopieren (Strg+C)"));
    m_csv = new QPushButton(QStringLiteral("Als CSV speichern …"), this);
    m_csv->setObjectName(QStringLiteral("csvButton"));
    m_xlsx = new QPushButton(QStringLiteral("Als Excel-Datei speichern …"), this);
    m_xlsx->setObjectName(QStringLiteral("xlsxButton"));
    m_close = new QPushButton(QStringLiteral("Schließen"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
}

void TableWindow::buildLayout() {
    auto* filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    filterLabel->setBuddy(m_filter);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);
    filterRow->addSpacing(12);
    filterRow->addWidget(m_count);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_copy);
    buttonRow->addWidget(m_csv);
    buttonRow->addWidget(m_xlsx);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_close);
    m_facts = new ModelFactsHeader(this);
    m_previews = std::make_unique<RowPreviews>();
    m_view->setIconSize(QSize(RowPreviews::kSize, RowPreviews::kSize));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_indexBar);
    layout->addWidget(m_bomFlat);
    layout->addWidget(m_checkBar);
    layout->addWidget(m_versionsBar);
    layout->addWidget(m_source);
    layout->addWidget(m_facts);
    layout->addLayout(filterRow);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_note);
    layout->addLayout(buttonRow);
}

// The tabs, the filter, the keys and the buttons wired to what they do.
void TableWindow::connectInputs() {
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { applyView(); });
    m_filterDelay.setSingleShot(true);
    m_filterDelay.setInterval(kFilterDelayMs);
    const auto filterNow = [this] {
        m_filterDelay.stop();
        m_proxy->setFilterText(m_filter->text());
        updateCounts();
    };
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { filterOf(currentView()) = text; });
    connect(&m_filterDelay, &QTimer::timeout, this, filterNow);
    connect(m_filter, &QLineEdit::textChanged, this, [this, filterNow] {
        if (m_model->rowCount() > kRowsFilteredAtOnce)
            m_filterDelay.start();
        else
            filterNow();
    });
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        m_filter->setFocus();
        m_filter->selectAll();
    });
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &TableWindow::sortClicked);
    connect(m_copy, &QPushButton::clicked, this, &TableWindow::copySelection);
    connect(m_csv, &QPushButton::clicked, this, &TableWindow::exportCsv);
    connect(m_xlsx, &QPushButton::clicked, this, &TableWindow::exportXlsx);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_bomFlat, &QCheckBox::toggled, this, [this] {
        m_bomStale = true;
        if (currentView() == View::Bom) applyView();
    });
}

void TableWindow::showModel(const std::string& file) {
    m_modelFile = file;
    typed::TypedModel model;
    m_modelNote.clear();
    if (file.empty()) {
        m_modelNote = "Es ist noch kein Modell gelesen.";
    } else {
        typed::ReadOptions options;
        options.thumbnailBytes = true;  // the preview is shown
        if (auto read = typed::readTypedFile(toFsPath(file), options)) {
            model = std::move(*read);
            m_modelNote = typed::typedModelNote(model);
        } else {
            m_modelNote = "Die Datei konnte nicht gelesen werden.";
        }
    }
    m_facts->showModel(model);
    m_parameters = std::make_shared<const ResultTable>(typed::parameterTable(model));
    m_components = std::make_shared<const ResultTable>(typed::componentTable(model));
    m_componentFiles =
        model.isAssembly() ? bom::componentTableFiles(file, model) : std::vector<std::string>{};
    m_modelIsAssembly = model.isAssembly();
    m_bomStale = true;
    m_checkBar->markStale();
    m_versionsBar->markStale();
    m_tabs->setTabEnabled(static_cast<int>(View::Components), m_modelIsAssembly);
    m_tabs->setTabEnabled(static_cast<int>(View::Bom), m_modelIsAssembly);
    if ((currentView() == View::Components || currentView() == View::Bom) && !m_modelIsAssembly) {
        showView(View::Parameters);
        return;
    }
    if (currentView() != View::Batch) applyView();
}

void TableWindow::setBatchTable(const ResultTable& table) {
    m_batch = std::make_shared<const ResultTable>(table);
    m_checkBar->markStale();
    m_tabs->setTabEnabled(static_cast<int>(View::Batch), !m_batch->header.empty());
    if (currentView() == View::Batch) applyView();
}

bool TableWindow::setNameList(const std::vector<std::string>& names) {
    std::vector<std::string> used;
    for (const std::string& name : names) {
        if (name.empty()) break;
        used.push_back(name);
    }
    if (used == m_names) return false;
    m_names = std::move(used);
    m_bomStale = true;
    return true;
}

void TableWindow::showModelView() {
    // Components or a bill that are being looked at stay in view for the
    // next assembly.
    if ((currentView() == View::Components || currentView() == View::Bom) && m_modelIsAssembly) {
        applyView();
        return;
    }
    const bool onlyComponents = m_parameters->rows.empty() && !m_components->rows.empty();
    showView(onlyComponents ? View::Components : View::Parameters);
}

void TableWindow::showView(View view) {
    if (m_tabs->currentIndex() == static_cast<int>(view))
        applyView();
    else
        m_tabs->setCurrentIndex(static_cast<int>(view));
}

TableWindow::View TableWindow::currentView() const {
    return static_cast<View>(std::clamp(m_tabs->currentIndex(), 0, static_cast<int>(View::Versions)));
}

QString& TableWindow::filterOf(View view) {
    return m_filters[static_cast<int>(view)];
}

void TableWindow::applyView() {
    const View view = currentView();
    // Each view keeps its own filter.
    if (m_filter->text() != filterOf(view)) {
        const QSignalBlocker quiet(m_filter);
        m_filter->setText(filterOf(view));
    }
    m_filterDelay.stop();
    m_proxy->setFilterText(filterOf(view));
    const QString modelName = toQtDisplay(m_modelFile);
    switch (view) {
        case View::Parameters:
            m_model->setTable(m_parameters);
            m_source->setText(m_modelFile.empty() ? QString() : QStringLiteral("Modell: ") + modelName);
            m_note->setText(toQt(m_modelNote));
            break;
        case View::Components:
            m_model->setTable(m_components);
            m_model->setDecoration(0, [this](int row) {
                const auto r = static_cast<std::size_t>(row);
                return r < m_componentFiles.size() ? m_previews->previewOf(m_componentFiles[r]) : QPixmap();
            });
            m_source->setText(QStringLiteral("Baugruppe: ") + modelName);
            m_note->setText(toQt(m_modelNote));
            break;
        case View::Bom:
            if (m_bomStale) buildBom();
            // Indented by level in the name column.
            m_model->setTable(m_bom, m_bomLooks, 2);
            m_model->setDecoration(2, [this](int row) { return previewOfRow(*m_bom, row, kBomFileColumn); });
            m_source->setText(QStringLiteral("Stückliste: ") + modelName);
            m_note->setText(toQt(m_bomNote));
            break;
        case View::Batch:
            m_model->setTable(m_batch);
            m_model->setDecoration(0, [this](int row) { return previewOfRow(*m_batch, row, 0); });
            m_source->setText(QStringLiteral("Letzter Durchlauf über ein Verzeichnis: ") +
                              QStringLiteral("%1 Dateien").arg(m_batch->rows.size()));
            m_note->clear();
            break;
        case View::Index:
            m_model->setTable(m_indexRows ? m_indexRows : std::make_shared<const ResultTable>());
            m_source->setText(m_indexQuery.isEmpty() ? QString() : QStringLiteral("Suche: ") + m_indexQuery);
            m_note->setText(m_indexRows && m_indexRows->rows.empty() ? QStringLiteral("Keine Treffer.")
                                                                     : QString());
            break;
        case View::Check:
            showCheck();
            break;
        case View::Versions:
            m_versionsBar->showModel(m_modelFile);
            m_model->setTable(m_versionsBar->table());
            m_source->setText(QStringLiteral("Versionen: ") + modelName);
            m_note->setText(m_versionsBar->note());
            break;
    }
    m_indexBar->setVisible(view == View::Index);
    m_bomFlat->setVisible(view == View::Bom);
    m_checkBar->setVisible(view == View::Check);
    m_versionsBar->setVisible(view == View::Versions);
    m_facts->setVisible(view == View::Parameters && !m_modelFile.empty());
    m_note->setVisible(!m_note->text().isEmpty());
    m_sortColumn = -1;
    m_proxy->sort(-1);
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->resizeColumnsToContents();
    updateCounts();
    // The window keeps the size it opened with (or the user's): a wide
    // answer scrolls instead of pushing the window across the screen.
}

QPixmap TableWindow::previewOfRow(const ResultTable& table, int row, std::size_t fileColumn) const {
    const auto r = static_cast<std::size_t>(row);
    if (r >= table.rows.size() || fileColumn >= table.rows[r].size()) return {};
    return m_previews->previewOf(table.rows[r][fileColumn].text);
}

void TableWindow::buildBom() {
    m_bomStale = false;
    m_bomLooks.clear();
    m_bomNote.clear();
    if (m_modelFile.empty() || !m_modelIsAssembly) {
        m_bom = std::make_shared<const ResultTable>();
        return;
    }
    bom::BomOptions options;
    options.names = m_names;
    options.flat = m_bomFlat->isChecked();
    // The window holds every cell of its table; at this many rows the table
    // is far past reading and its cells still fit in bounded memory. The
    // rows where it was cut say "abgeschnitten".
    options.maxRows = kWindowBomRows;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bom::BillOfMaterials bill = bom::buildBillOfMaterials(m_modelFile, options);
    QApplication::restoreOverrideCursor();
    m_bom = std::make_shared<const ResultTable>(bom::bomTable(bill));
    m_bomLooks.reserve(bill.rowCount());
    for (std::size_t i = 0; i < bill.rowCount(); ++i) {
        const bom::BomRow row = bill.row(i);
        m_bomLooks.push_back({row.level.value_or(0), row.hasProblem(), bom::problemCellText(row)});
    }
    m_bomNote = bom::massTotalLineGerman(bom::totalMass(bill)) + ".";
    if (bill.cut) m_bomNote += " Die Stückliste wurde nach 100000 Zeilen abgeschnitten (markiert).";
    const std::size_t problems = bill.problemCount();
    if (problems == 1) m_bomNote += " 1 Zeile mit einem Problem (markiert).";
    if (problems > 1) m_bomNote += " " + std::to_string(problems) + " Zeilen mit einem Problem (markiert).";
    if (!bill.warnings.empty()) {
        if (!m_bomNote.empty()) m_bomNote += ' ';
        m_bomNote +=
            bill.warnings.size() == 1
                ? std::string(
                      "Eine Datei wurde nicht ganz gelesen; ihre Bauteile oder Parameter können fehlen.")
                : std::to_string(bill.warnings.size()) +
                      " Dateien wurden nicht ganz gelesen; ihre Bauteile oder Parameter können fehlen.";
    }
}

void TableWindow::setBomFlat(bool flat) {
    m_bomFlat->setChecked(flat);
}

// The current model and the last folder run's files against the rules.
void TableWindow::showCheck() {
    std::vector<std::string> files;
    if (!m_modelFile.empty()) files.push_back(m_modelFile);
    const auto fileColumn = std::find(m_batch->header.begin(), m_batch->header.end(), "Datei");
    if (fileColumn != m_batch->header.end()) {
        const auto at = static_cast<std::size_t>(fileColumn - m_batch->header.begin());
        for (const std::vector<TableCell>& row : m_batch->rows)
            if (row[at].text != m_modelFile) files.push_back(row[at].text);
    }
    m_checkBar->check(files);
    m_model->setTable(m_checkBar->table(), m_checkBar->looks());
    m_source->setText(toQtDisplay(m_checkBar->rulesFile()).isEmpty()
                          ? QString()
                          : QStringLiteral("Regeldatei: ") + toQtDisplay(m_checkBar->rulesFile()));
    m_note->setText(m_checkBar->note());
}

void TableWindow::sortClicked(int column) {
    // Each click on a column goes up, down, and back to the table's order.
    if (column != m_sortColumn) {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    } else if (m_sortOrder == Qt::AscendingOrder) {
        m_sortOrder = Qt::DescendingOrder;
    } else {
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
    }
    const bool large = m_model->rowCount() > kRowsFilteredAtOnce;
    if (large) QApplication::setOverrideCursor(Qt::WaitCursor);
    m_proxy->sort(m_sortColumn, m_sortOrder);
    if (large) QApplication::restoreOverrideCursor();
    m_view->horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
}

void TableWindow::updateCounts() {
    const int shown = m_proxy->rowCount();
    const int all = m_model->rowCount();
    m_count->setText(shown == all ? rowsText(all)
                                  : QStringLiteral("%1 von %2").arg(shown).arg(rowsText(all)));
    const bool any = m_model->columnCount() > 0;
    m_copy->setEnabled(any);
    m_csv->setEnabled(any);
    m_xlsx->setEnabled(any);
}

ResultTable TableWindow::shownTable() const {
    ResultTable table;
    table.header = m_model->table().header;
    const int rows = m_proxy->rowCount();
    table.rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const int source = m_proxy->mapToSource(m_proxy->index(row, 0)).row();
        table.rows.push_back(m_model->table().rows[static_cast<std::size_t>(source)]);
    }
    return table;
}

QString TableWindow::selectionText() const {
    std::set<int> rows;
    std::set<int> columns;
    for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes()) {
        rows.insert(index.row());
        columns.insert(index.column());
    }
    if (rows.empty()) {
        for (int row = 0; row < m_proxy->rowCount(); ++row) rows.insert(row);
        for (int column = 0; column < m_proxy->columnCount(); ++column) columns.insert(column);
    }
    std::vector<std::string> fields;
    for (const int column : columns)
        fields.push_back(m_model->table().header[static_cast<std::size_t>(column)]);
    std::string text = tabSeparatedRow(fields);
    for (const int row : rows) {
        const int source = m_proxy->mapToSource(m_proxy->index(row, 0)).row();
        fields.clear();
        for (const int column : columns) fields.push_back(m_model->cell(source, column).text);
        text += tabSeparatedRow(fields);
    }
    return toQtDisplay(text);
}

void TableWindow::copySelection() {
    if (m_model->columnCount() == 0) return;
    QApplication::clipboard()->setText(selectionText());
}

QString TableWindow::suggestedName(const QString& extension) const {
    const QString base = toQtDisplay(Form1::Zerlege(m_modelFile));
    switch (currentView()) {
        case View::Parameters:
            return (base.isEmpty() ? QStringLiteral("Modell") : base) + QStringLiteral("_Parameter") +
                   extension;
        case View::Components:
            return base + QStringLiteral("_Bauteile") + extension;
        case View::Bom:
            return base + QStringLiteral("_Stueckliste") + extension;
        case View::Index:
            return QStringLiteral("Index") + extension;
        case View::Check:
            return QStringLiteral("Pruefung") + extension;
        case View::Versions:
            return base + QStringLiteral("_Versionen") + extension;
        case View::Batch:
            break;
    }
    return QStringLiteral("Verzeichnis") + extension;
}

QString TableWindow::askForFile(const QString& caption, const QString& suggested, const QString& filter) {
    if (m_chooseFile) return m_chooseFile(caption, suggested, filter);
    QFileDialog dialog(this, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The window asks about an existing file itself, in its own message box.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return chosenInGerman(dialog, QStringLiteral("Speichern"));
}

QString TableWindow::chooseTarget(const QString& caption, const QString& extension, const QString& filter) {
    const QString folder = !m_lastSaveFolder.isEmpty() ? m_lastSaveFolder
                           : !m_exportFolder.isEmpty() ? m_exportFolder
                                                       : QDir::homePath();
    QString target = askForFile(caption, QDir(folder).filePath(suggestedName(extension)), filter);
    if (target.isEmpty()) return {};
    if (!target.endsWith(extension, Qt::CaseInsensitive)) target += extension;
    if (QFileInfo::exists(target) && !QFileInfo(target).isDir() &&
        tell(QStringLiteral("Die Datei ist schon vorhanden:\n") + target +
                 QStringLiteral("\nSoll sie ersetzt werden?"),
             MsgBoxButtons::YesNo) != MsgBoxResult::Yes)
        return {};
    return target;
}

void TableWindow::setIndexFile(const std::string& path) {
    m_indexFile = path;
    m_indexLine->setText(toQtDisplay(path));
    m_indexLine->setToolTip(toQtDisplay(path));
}

void TableWindow::chooseIndexFile() {
    const QString caption = QStringLiteral("Index öffnen");
    const QString start = m_indexFile.empty() ? QDir::homePath() : toQtDisplay(m_indexFile);
    const QString filter = QStringLiteral("Indexdateien (*.db *.sqlite);;Alle Dateien (*)");
    QString chosen;
    if (m_chooseOpenFile) {
        chosen = m_chooseOpenFile(caption, start, filter);
    } else {
        QFileDialog dialog(this, caption, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        chosen = chosenInGerman(dialog, QStringLiteral("Öffnen"));
    }
    if (chosen.isEmpty()) return;
    setIndexFile(fromQt(chosen));
    // A chosen file that is no index is said at once, not at the first search.
    Result<index::VaultIndex> opened = index::VaultIndex::openForReading(m_indexFile, kIndexWaitMs);
    if (!opened) {
        tell(QStringLiteral("Der Index konnte nicht geöffnet werden: ") +
                 toQt(indexProblemText(opened.error())) + QStringLiteral(".\n") + toQtDisplay(m_indexFile),
             MsgBoxButtons::OK);
        return;
    }
    // Kept for the next session, and for the timed run, which brings this
    // index up to date.
    if (m_store) {
        writeOption(m_store, index::kIndexFileOption, m_indexFile);
        flushOptions(m_store);
    }
    m_queryBox->setFocus();
    if (!m_queryBox->text().trimmed().isEmpty()) runIndexQuery(m_queryBox->text());
}

struct TableWindow::IndexAnswer {
    std::optional<Error> openFailed;  // the index could not be opened
    std::optional<Result<ResultTable>> rows;
};

namespace {

// Runs on a worker thread: touches nothing of the window.
TableWindow::IndexAnswer askIndex(const std::string& file, const std::string& query,
                                  const std::vector<std::string>& names);

}  // namespace

void TableWindow::runIndexQuery(const QString& text) {
    showView(View::Index);
    const int ticket = ++m_queryTicket;
    if (m_indexFile.empty()) {
        tell(QStringLiteral("Der Index konnte nicht geöffnet werden: es ist keine Indexdatei gewählt."),
             MsgBoxButtons::OK);
        emit indexQueryAnswered();
        return;
    }
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        tell(QStringLiteral("Bitte einen Suchtext oder eine Bedingung NAME=WERT eingeben."),
             MsgBoxButtons::OK);
        emit indexQueryAnswered();
        return;
    }
    m_note->setText(QStringLiteral("Suche läuft …"));
    m_note->show();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ++m_queriesRunning;
    const std::string file = m_indexFile;
    const std::vector<std::string> names = m_names;
    const std::string asked = fromQt(query);
    // The answer comes back to this window's thread as a queued call; the
    // window waits for its workers before it goes.
    const auto work = [this, ticket, query, file, names, asked] {
        auto answer = std::make_shared<IndexAnswer>(askIndex(file, asked, names));
        QMetaObject::invokeMethod(
            this, [this, ticket, query, answer] { indexAnswerArrived(ticket, query, *answer); },
            Qt::QueuedConnection);
    };
    if (std::optional<std::thread> worker = tryStartThread(work)) {
        m_workers.emplace(ticket, std::move(*worker));
        return;
    }
    // No thread to be had: the question is answered here, the window waits.
    indexAnswerArrived(ticket, query, askIndex(file, asked, names));
}

void TableWindow::indexAnswerArrived(int ticket, const QString& query, const IndexAnswer& answer) {
    if (const auto worker = m_workers.find(ticket); worker != m_workers.end()) {
        worker->second.join();
        m_workers.erase(worker);
    }
    --m_queriesRunning;
    QApplication::restoreOverrideCursor();
    // A question asked meanwhile has the say.
    if (ticket != m_queryTicket) return;
    showIndexAnswer(answer, query);
    emit indexQueryAnswered();
}

namespace {

TableWindow::IndexAnswer askIndex(const std::string& file, const std::string& query,
                                  const std::vector<std::string>& names) {
    TableWindow::IndexAnswer answer;
    Result<index::VaultIndex> opened = index::VaultIndex::openForReading(file, kIndexWaitMs);
    if (!opened) {
        answer.openFailed = opened.error();
        return answer;
    }
    if (const auto conditions = valueConditions(toQt(query)))
        answer.rows.emplace(index::queryByValues(*opened, *conditions, names));
    else
        answer.rows.emplace(index::searchValues(*opened, query));
    return answer;
}

}  // namespace

void TableWindow::showIndexAnswer(const IndexAnswer& answer, const QString& query) {
    if (answer.openFailed) {
        m_note->clear();
        m_note->hide();
        tell(QStringLiteral("Der Index konnte nicht geöffnet werden: ") +
                 toQt(indexProblemText(*answer.openFailed)) + QStringLiteral(".\n") +
                 toQtDisplay(m_indexFile),
             MsgBoxButtons::OK);
        return;
    }
    if (!*answer.rows) {
        m_note->clear();
        m_note->hide();
        const Error& error = answer.rows->error();
        tell(QStringLiteral("Die Suche im Index ist fehlgeschlagen: ") +
                 (error.kind() == ErrorKind::Refused ? QStringLiteral("der Text enthält nichts zu suchen")
                                                     : toQt(indexProblemText(error))) +
                 QStringLiteral("."),
             MsgBoxButtons::OK);
        return;
    }
    m_indexRows = std::make_shared<const ResultTable>(answer.rows->value());
    m_indexQuery = query;
    if (currentView() == View::Index) applyView();
}

void TableWindow::openInBrowser() {
    const QString query = m_queryBox->text().trimmed();
    if (query.isEmpty()) {
        tell(QStringLiteral("Bitte einen Suchtext oder eine Bedingung NAME=WERT eingeben."),
             MsgBoxButtons::OK);
        return;
    }
    const std::optional<std::string> address = web::searchPageAddress(m_webAddress, fromQt(query));
    if (!address) {
        tell(QStringLiteral("Die Webadresse in den Einstellungen ist keine http- oder https-Adresse: ") +
                 toQtDisplay(m_webAddress),
             MsgBoxButtons::OK);
        return;
    }
    const QString url = QString::fromStdString(*address);
    if (m_openUrl)
        m_openUrl(url);
    else
        QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

MsgBoxResult TableWindow::tell(const QString& text, MsgBoxButtons buttons) {
    return m_message ? m_message(text, buttons) : AppHost::showMessageBox(this, text, buttons);
}

void TableWindow::exportWith(
    const QString& caption, const QString& extension, const QString& filter,
    const std::function<Status(const ResultTable&, const std::filesystem::path&)>& write) {
    const QString target = chooseTarget(caption, extension, filter);
    if (target.isEmpty()) return;
    const ResultTable shown = shownTable();
    const Status written = write(shown, toFsPath(fromQt(target)));
    if (!written) {
        tell(toQt(tableNotSavedMessage(fromQt(target), written.error())), MsgBoxButtons::OK);
        return;
    }
    m_lastSaveFolder = QFileInfo(target).absolutePath();
    QString note = QStringLiteral("Gespeichert: ") + target;
    // A filter narrowed the table: the file holds only what is shown.
    const int all = m_model->rowCount();
    if (static_cast<int>(shown.rows.size()) != all)
        note += QStringLiteral(" (nur die %1 angezeigten von %2, Filter \u201E%3\u201C)")
                    .arg(shown.rows.size())
                    .arg(rowsText(all))
                    .arg(m_filter->text());
    m_note->setText(note);
    m_note->show();
}

void TableWindow::exportCsv() {
    // For a spreadsheet program set to German: ";" and decimal commas.
    exportWith(QStringLiteral("Tabelle als CSV speichern"), QStringLiteral(".csv"),
               QStringLiteral("CSV-Dateien (*.csv)"),
               [](const ResultTable& table, const std::filesystem::path& target) {
                   return writeTableCsv(table, target, CsvDialect::German);
               });
}

void TableWindow::exportXlsx() {
    // A table of model files shows each one's preview, as the command line's
    // workbooks do.
    exportWith(QStringLiteral("Tabelle als Excel-Datei speichern"), QStringLiteral(".xlsx"),
               QStringLiteral("Excel-Dateien (*.xlsx)"), typed::writeTableXlsxWithPreviews);
}

bool TableWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TableWindow::showEvent(QShowEvent* event) {
    if (!m_placed) {
        m_placed = true;
        restoreGeometry();
    }
    QWidget::showEvent(event);
}

void TableWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_ownResize && isVisible()) m_fitted = false;
}

void TableWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) saveGeometry();
}

void TableWindow::restoreGeometry() {
    QRect stored;
    if (m_store && parseGeometry(readOption(m_store, kGeometryKey, ""), stored)) {
        const QSize size = stored.size().expandedTo(minimumSizeHint());
        // A place on a screen that is no longer there is not taken.
        if (QGuiApplication::screenAt(stored.center()))
            setGeometry(QRect(stored.topLeft(), size));
        else
            resize(size);
        return;
    }
    m_ownResize = true;
    resize(fittingSize());
    m_ownResize = false;
    m_fitted = true;
    if (m_firstPlace.isValid()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(m_firstPlace.center());
        if (const QScreen* s = QGuiApplication::screenAt(m_firstPlace.center())) {
            const QRect free = s->availableGeometry();
            frame.moveLeft(
                std::clamp(frame.left(), free.left(), std::max(free.left(), free.right() - frame.width())));
            frame.moveTop(
                std::clamp(frame.top(), free.top(), std::max(free.top(), free.bottom() - frame.height())));
        }
        move(frame.topLeft());
    }
}

void TableWindow::saveGeometry() {
    if (!m_store) return;
    const QRect g = geometry();
    writeOption(
        m_store, kGeometryKey,
        QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).toStdString());
    flushOptions(m_store);
}

QSize TableWindow::fittingSize() const {
    int width = m_view->verticalHeader()->sizeHint().width() + 2 * m_view->frameWidth() +
                m_view->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_model->columnCount(); ++column) width += m_view->columnWidth(column);
    const int rows = std::min(m_proxy->rowCount(), kFittedRows);
    const int viewHeight = m_view->horizontalHeader()->sizeHint().height() +
                           rows * m_view->verticalHeader()->defaultSectionSize() + 2 * m_view->frameWidth() +
                           m_view->horizontalScrollBar()->sizeHint().height();
    const int others = sizeHint().height() - m_view->sizeHint().height();
    QSize size(width + 24, viewHeight + std::max(0, others));
    size = size.expandedTo(kMinimumSize).expandedTo(minimumSizeHint());
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableSize() * 9 / 10);
    return size;
}

}  // namespace wurlo::app
