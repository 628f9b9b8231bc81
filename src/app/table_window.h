#pragma once

// The results table window ("Tabelle"): the current model's parameters and
// components, the summary of the last folder batch run, or the rows a
// vault index gives for a value query or a full-text search, as a table that
// can be sorted by any column, narrowed by a filter text, copied to the
// clipboard as tab-separated text (Ctrl+C, with the header row) and saved
// as CSV or as an Excel workbook. What is copied and saved is what the
// table shows: the rows that pass the filter, in the order shown.
//
// The tables themselves come from the core; this window only shows them.
// Its place and size are kept per user under "Tabelle.Geometry".

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "form/form_host.h"
#include "table/result_table.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace wurlo {
class SettingsStore;
}

namespace wurlo::app {

class CheckBar;
class VersionsBar;
class ModelFactsHeader;
class ResultTableModel;
class RowPreviews;
struct RowLook;
class TableSortProxy;

class TableWindow : public QWidget {
    Q_OBJECT
public:
    enum class View {
        Parameters = 0,
        Components = 1,
        Batch = 2,
        Bom = 3,
        Index = 4,
        Check = 5,
        Versions = 6
    };

    // Asks for the file to save to: caption, suggested path, file type
    // filter; an empty answer cancels.
    using SaveFileChooser = std::function<QString(const QString&, const QString&, const QString&)>;
    // Asks for an existing file to open, with the same arguments.
    using OpenFileChooser = std::function<QString(const QString&, const QString&, const QString&)>;
    // A message box or question (title "Wurlo", no icon); the default shows it.
    using MessageHandler = std::function<MsgBoxResult(const QString& text, MsgBoxButtons buttons)>;

    // store may be null; it must outlive the window.
    explicit TableWindow(SettingsStore* store, QWidget* parent = nullptr);
    ~TableWindow() override;

    // Reads the model file's typed parameters and components; an empty path
    // shows empty tables.
    void showModel(const std::string& file);
    void setBatchTable(const ResultTable& table);
    // The names of the list, the parameter columns of the bill of materials
    // (up to the first empty name, as the list is read).
    // Returns whether they changed; a shown bill is then built anew by the
    // next showModel or showView.
    bool setNameList(const std::vector<std::string>& names);
    void showView(View view);
    // The model's parameters, or its components when it has only those or
    // they are in view already.
    void showModelView();
    [[nodiscard]] View currentView() const;

    // Where a window without a kept place first opens: centred on this
    // rectangle (the main window's frame), within its screen.
    void setFirstPlace(const QRect& around) { m_firstPlace = around; }

    // The folder the save dialogs start in until a table has been saved;
    // then they start where the last one went.
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }

    // The table as shown: header and the filtered rows in their shown order.
    [[nodiscard]] ResultTable shownTable() const;
    // The selected cells (every row and column that holds one) as
    // tab-separated text with the header row; all shown rows when nothing
    // is selected.
    [[nodiscard]] QString selectionText() const;
    void copySelection();
    void exportCsv();
    void exportXlsx();

    // The index the Index view asks; prefilled from the settings key
    // "Indexdatei" when that is set.
    void setIndexFile(const std::string& path);
    [[nodiscard]] const std::string& indexFile() const { return m_indexFile; }
    void chooseIndexFile();
    // NAME=VALUE or NAME~TEXT, several joined by ";" that must all hold,
    // queries by value with the name list's names as columns; any other
    // text searches every value. Problems go to the message handler. The
    // index is asked on a worker thread (on this one when the system gives
    // none), so the window stays usable; the answer is shown when it
    // arrives, and indexQueryAnswered() then says so (at once for a
    // question refused before it is asked). Only the answer to the last
    // question asked is shown.
    void runIndexQuery(const QString& text);
    // "Im Browser öffnen": the search box's text on the web server of the
    // settings key "Webadresse" (wurlo-cli --serve); the button is there
    // only when that key is set.
    void openInBrowser();

    // The bill of materials as a tree (each component under its assembly)
    // or flat (each component file once, with its total quantity).
    void setBomFlat(bool flat);

    // What a worker brings back from the index.
    struct IndexAnswer;

signals:
    void indexQueryAnswered();

public:
    // Dialogs, replaceable for tests.
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setOpenFileChooser(OpenFileChooser chooser) { m_chooseOpenFile = std::move(chooser); }
    void setMessageHandler(MessageHandler handler) { m_message = std::move(handler); }
    using UrlOpener = std::function<void(const QString& url)>;
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildTabs();
    void buildIndexBar();
    void buildViewBars();
    void buildTable();
    void buildButtons();
    void buildLayout();
    void connectInputs();
    void applyView();
    void buildBom();
    void showCheck();
    // The small preview of the model file named in a row's cell.
    [[nodiscard]] QPixmap previewOfRow(const ResultTable& table, int row, std::size_t fileColumn) const;
    // The bill's "Datei" column (bom::bomTable).
    static constexpr std::size_t kBomFileColumn = 5;
    void sortClicked(int column);
    void updateCounts();
    [[nodiscard]] QString suggestedName(const QString& extension) const;
    [[nodiscard]] QString chooseTarget(const QString& caption, const QString& extension,
                                       const QString& filter);
    [[nodiscard]] QString askForFile(const QString& caption, const QString& suggested, const QString& filter);
    MsgBoxResult tell(const QString& text, MsgBoxButtons buttons);
    void exportWith(const QString& caption, const QString& extension, const QString& filter,
                    const std::function<Status(const ResultTable&, const std::filesystem::path&)>& write);
    void indexAnswerArrived(int ticket, const QString& query, const IndexAnswer& answer);
    void showIndexAnswer(const IndexAnswer& answer, const QString& query);
    [[nodiscard]] QString& filterOf(View view);
    void restoreGeometry();
    void saveGeometry();
    [[nodiscard]] QSize fittingSize() const;

    SettingsStore* m_store;
    ResultTableModel* m_model = nullptr;
    TableSortProxy* m_proxy = nullptr;
    QTabBar* m_tabs = nullptr;
    QLabel* m_source = nullptr;
    QLineEdit* m_filter = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_note = nullptr;
    ModelFactsHeader* m_facts = nullptr;        // the preview, mass, material and units above the parameters
    std::unique_ptr<RowPreviews> m_previews;    // the small previews of the rows, read as they are painted
    std::vector<std::string> m_componentFiles;  // the file of each row of m_components; empty: not found
    QPushButton* m_copy = nullptr;
    QPushButton* m_csv = nullptr;
    QPushButton* m_xlsx = nullptr;
    QPushButton* m_close = nullptr;
    QWidget* m_indexBar = nullptr;
    QLineEdit* m_indexLine = nullptr;
    QLineEdit* m_queryBox = nullptr;
    QPushButton* m_search = nullptr;
    QCheckBox* m_bomFlat = nullptr;
    CheckBar* m_checkBar = nullptr;        // the "Prüfung" view's rules file and findings
    VersionsBar* m_versionsBar = nullptr;  // the "Versionen" view's pair and previews

    std::string m_modelFile;
    std::shared_ptr<const ResultTable> m_parameters;
    std::shared_ptr<const ResultTable> m_components;
    std::shared_ptr<const ResultTable> m_batch;
    // The bill of materials of the model, built when its view is first
    // shown for this model and these names (it reads every component file).
    std::shared_ptr<const ResultTable> m_bom;
    std::vector<RowLook> m_bomLooks;
    std::shared_ptr<const ResultTable> m_indexRows;
    std::string m_indexFile;
    QString m_indexQuery;  // the text the shown rows answer
    std::string m_bomNote;
    bool m_bomStale = true;
    std::vector<std::string> m_names;
    std::string m_modelNote;
    bool m_modelIsAssembly = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_placed = false;     // the geometry was set once
    bool m_fitted = false;     // the size is the fitted one, not the user's
    bool m_ownResize = false;  // a resize of the window's own is going on
    QString m_exportFolder;
    QString m_lastSaveFolder;  // where the last table was saved; the dialogs start there
    QString m_filters[static_cast<int>(View::Versions) + 1];  // each view's own filter text
    int m_queryTicket = 0;                 // counts the questions asked; an older answer is dropped
    int m_queriesRunning = 0;              // questions whose answer has not come back yet
    std::map<int, std::thread> m_workers;  // the thread of each question on its way
    QRect m_firstPlace;
    QTimer m_filterDelay;  // a large table is filtered once typing pauses
    SaveFileChooser m_chooseFile;
    OpenFileChooser m_chooseOpenFile;
    UrlOpener m_openUrl;
    std::string m_webAddress;  // [Optionen] Webadresse; empty: no button
    MessageHandler m_message;
};

}  // namespace wurlo::app
