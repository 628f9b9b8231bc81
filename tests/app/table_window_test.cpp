// The results table window, driven as a user does: opened from the main
// window's button on a part, an assembly and after a folder batch, sorted by
// a click on a column, narrowed by the filter, copied with Ctrl+C and saved
// as CSV and as a workbook; its place is kept between runs; an index built
// by the core is opened through the file chooser and asked.
#include "app/table_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include "app/controls.h"
#include "base/thread_start.h"
#include "index/checked_pages.h"
#include "index/index_scan.h"
#include "index/sqlite_db.h"
#include "index/vault_index.h"
#include "mainwindow/memory_settings_store.h"
#include "tests/app/app_test_support.h"
#include "tests/support/real_data.h"
#include "tests/support/xlsx_cells.h"
#include "typed/thumbnail.h"

using namespace wurlo;
using namespace wurlo::test;

namespace {

using View = app::TableWindow::View;

// The texts of the rows the view shows, in their shown order.
QList<QStringList> shownRows(QTableView* view) {
    // Reads through the view's own model, so the rows come sorted and filtered as on screen, and
    // rows scrolled out of sight are included. Cells are the display texts: a number arrives as
    // its text, an empty cell as "".
    QList<QStringList> rows;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}

// Builds the complete rows first and then picks one cell of each. value() gives an empty string
// for a column the row lacks, so a wrong column number shows up as a failed comparison and not as
// a crash.
QStringList shownColumn(QTableView* view, int column) {
    QStringList cells;
    for (const QStringList& row : shownRows(view)) cells << row.value(column);
    return cells;
}

QStringList headerOf(QTableView* view) {
    QStringList header;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        header << view->model()->headerData(column, Qt::Horizontal).toString();
    return header;
}

// Clicks the middle of a heading, away from the edges where a drag would resize the section. With
// a section that starts at 100 and is 80 wide, the click falls at x = 140.
void clickHeader(QTableView* view, int column) {
    QHeaderView* header = view->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    // The click goes to the header's viewport, because a QHeaderView is a scroll area and takes
    // its mouse events there; sectionViewportPosition() is given in the same coordinates.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

QByteArray readAll(const QString& file) {
    QFile f(file);
    // The marker text keeps a file that cannot be opened distinct from one that is there but
    // empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The command line's CSV in the German dialect the window writes, for a
// table with no field that needs quotes and no number with a fraction.
// The command line's CSV as the window writes it: ";" between cells and a
// decimal comma in the number columns (the mass; a position such as "2.1"
// is text).
QByteArray inGermanDialect(const QByteArray& standard) {
    // The split at ',' below knows nothing of quoting, so a quoted field with a comma would be cut
    // in two. The warning only explains the mismatch that follows; the conversion still runs.
    if (standard.contains('"') || standard.contains(';'))
        qWarning("the table needs quotes: compare cells instead");
    QByteArrayList lines = standard.split('\n');
    // Stays -1 when the header has no "Masse" column, as in the batch summary; then the separators
    // change and each cell keeps its text.
    qsizetype massColumn = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray& line = lines[i];
        // A CR left by the split at '\n' belongs to the line end and not to the last cell. It is
        // taken off, so that a last heading of "Masse" would still match, and put back after the
        // join.
        const bool cr = line.endsWith('\r');
        if (cr) line.chop(1);
        QByteArrayList cells = line.split(',');
        if (i == 0) {
            for (qsizetype c = 0; c < cells.size(); ++c)
                if (cells[c] == "Masse") massColumn = c;
        } else if (massColumn >= 0 && massColumn < cells.size()) {
            // Only the mass cell gets the decimal comma. Under the header "Name,Position,Masse"
            // the line "A,2.1,0.5" becomes "A;2.1;0,5": the position keeps its point.
            cells[massColumn].replace('.', ',');
        }
        line = cells.join(';') + (cr ? "\r" : "");
    }
    return lines.join('\n');
}

// Five rows in no sorted order, each with something to trip over: version 10 ahead of version 9,
// "Welle" and "welle" in different case, a comma, quotes, a tab, and counts of 12 and 2 that sort
// differently as text than as numbers. Several tests spell out these cells, so a change here
// changes their expected values too.
ResultTable crafted() {
    ResultTable table;
    table.header = {"Datei", "BENENNUNG", "Bauteile"};
    const auto row = [&table](const char* file, const char* value, const TableCell& count) {
        table.rows.push_back({TableCell::ofText(file), TableCell::ofText(value), count});
    };
    row("b/x.prt.10", "Welle", TableCell::empty());
    row("b/x.prt.9", "welle, lang", TableCell::empty());
    row("a/getriebe.asm.3", "Getriebe", TableCell::ofNumber(12, "12"));
    row("a/klein.asm.1", "Zoll \"2\"", TableCell::ofNumber(2, "2"));
    row("c/deckel.prt.6", "Deckel\tmit Tab", TableCell::empty());
    return table;
}

}  // namespace

// Qt Test runs the private slots as tests in the order they are declared, with init() before and
// cleanup() after each one. A test works either on the table opened through the main window, by
// start() and openTable(), or on a TableWindow of its own. In both cases replaced handlers take
// the place of the modal dialogs, which would otherwise block the run: texts collect in
// m_messages, and m_saveAs is the path the save dialog returns.
class TableWindowTest : public QObject {
    Q_OBJECT

private slots:
    // These three names are special to Qt Test: initTestCase() runs once before the first test,
    // init() and cleanup() run around each test and are not counted as tests themselves.
    void initTestCase();
    void init();
    void cleanup();

    void buttonSitsInTheToolStripWithItsTooltip();
    void partShowsEveryParameterWithTypeAndValue();
    void filesWithoutATableSayWhy();
    void assemblyListsComponentsWithKindAndCount();
    void batchShowsTheSummaryAndSavesItAsTheCommandLineDoes();
    void sortByAColumnGoesUpDownAndBack();
    void filterNarrowsTheRowsWhateverTheCase();
    void ctrlCCopiesTheSelectedCellsWithTheHeader();
    void csvExportWritesWhatIsShownAndSaysWhenItCannot();
    void xlsxExportGoesThroughTheWorkbookWriter();
    void xlsxExportShowsEachModelsPreview();
    void geometryIsKeptAndABadValueIgnored();
    void bomShowsTheTreeIndentedWithProblemsMarked();
    void indexAnswersAValueQueryAndAFullTextSearch();
    void indexProblemsAreSaidInGerman();
    void browserButtonOpensTheSearchOnTheServer();

private:
    // Loads the argument into the main window and shows it; without an argument no model is read.
    void start(const std::string& argument = "");
    app::TableWindow* openTable();
    template <typename W>
    W* in(app::TableWindow* table, const char* name) {
        // Looks for a widget by type and object name together. On a miss the warning names the
        // widget, so the log says which one was wanted before the null pointer is used or checked
        // by the caller.
        auto* widget = table->findChild<W*>(QString::fromLatin1(name));
        if (!widget) qWarning("no widget %s", name);
        return widget;
    }

    std::unique_ptr<TemporarySettings> m_settings;
    // The window is handed this store as a plain pointer, so cleanup() destroys the window first.
    // Declared ahead of m_w, it also outlives the window when the members are destroyed in reverse
    // order.
    std::unique_ptr<QtSettingsStore> m_store;
    std::unique_ptr<WindowUnderTest> m_w;
    std::unique_ptr<QTemporaryDir> m_files;
    // Stands in for the table's message box. The text is recorded in any case; a plain notice gets
    // OK, while a question takes the next entry of m_answers. A question nobody planned for is
    // answered No with a warning in the log, so the test neither hangs nor consents to something.
    MsgBoxResult answer(const QString& text, MsgBoxButtons buttons) {
        m_messages << text;
        if (buttons == MsgBoxButtons::OK) return MsgBoxResult::OK;
        if (m_answers.isEmpty()) {
            qWarning("unexpected question: %s", qPrintable(text));
            return MsgBoxResult::No;
        }
        return m_answers.takeFirst();
    }

    // Texts in the order they were said. Tests compare the whole list, so an additional message
    // fails them as well as a missing one.
    QStringList m_messages;
    QList<MsgBoxResult> m_answers;  // for the next questions, in order
    QList<QStringList> m_dialogs;   // caption, suggested path, filter
    // Empty means the user cancelled the dialog. The handlers read it at the time of the call, so
    // a test can set it after the window is open.
    QString m_saveAs;               // the answer of the save dialog
};

void TableWindowTest::initTestCase() {
    // Made once for the whole run; init() empties it for each test instead of making a new one.
    m_settings = std::make_unique<TemporarySettings>();
}

void TableWindowTest::init() {
    // The order matters: the settings are cleared and filled before the store and the window are
    // built on them. A test that needs other settings writes them and then builds both again.
    m_settings->clear();
    m_files = std::make_unique<QTemporaryDir>();
    // Both folder settings lead into the temporary folder, one with a trailing slash and one
    // without. The paths suggested by the save dialogs are later compared with this folder.
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    m_settings->setValue(QStringLiteral("Dir2.Path"), m_files->path());
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
    // Emptied so that checks on the whole list, such as one dialog or no message, count from the
    // start of the test.
    m_messages.clear();
    m_dialogs.clear();
    m_saveAs.clear();
}

void TableWindowTest::cleanup() {
    // The window goes first because it was given a pointer to the store, and the folder last, once
    // the window that worked on its files is gone.
    m_w.reset();
    m_store.reset();
    m_files.reset();
}

void TableWindowTest::start(const std::string& argument) {
    m_w->window().load(argument);
    m_w->window().show();
    // Waits until the window is really on screen, since the tests click its buttons by position.
    // QVERIFY returns from start() alone, so the calling test goes on with the failure already
    // recorded.
    QVERIFY(QTest::qWaitForWindowExposed(&m_w->window()));
}

app::TableWindow* TableWindowTest::openTable() {
    // Opens the table through the real button, as a user would, and then fetches the window the
    // main window keeps. Null is returned if there is none or it never appears; callers check this
    // with QVERIFY.
    QTest::mouseClick(m_w->find<QPushButton>("cmd_tabelle"), Qt::LeftButton);
    app::TableWindow* table = m_w->window().tableWindow();
    if (!table) return nullptr;
    // Handlers are replaced right after opening, before a test does anything that could raise a
    // message or a save dialog.
    table->setMessageHandler(
        [this](const QString& text, MsgBoxButtons buttons) { return answer(text, buttons); });
    table->setSaveFileChooser(
        [this](const QString& caption, const QString& suggested, const QString& filter) {
            // Keeps what the dialog would have shown, so a test can check the caption, the
            // suggested path and the file filter, then answers with m_saveAs.
            m_dialogs << QStringList{caption, suggested, filter};
            return m_saveAs;
        });
    if (!QTest::qWaitForWindowExposed(table)) return nullptr;
    return table;
}

void TableWindowTest::buttonSitsInTheToolStripWithItsTooltip() {
    start();
    auto* button = m_w->find<app::PictureButton>("cmd_tabelle");
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->toolTip(), QStringLiteral("Tabelle"));
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("Frame4"));
    // Between the report button and the banner, overlapping neither.
    const QRect banner = m_w->find<QWidget>("Image2")->geometry();
    // geometry() is relative to the parent widget, so these rectangles can be compared only as
    // long as the three widgets lie in the same parent.
    const QRect report = m_w->find<QWidget>("cmd_exec")->geometry();
    QVERIFY(!button->geometry().intersects(banner));
    QVERIFY(!button->geometry().intersects(report));
    // QRect::bottom() is the last row inside the rectangle. A report button at top 10 with height
    // 20 ends at 29, so a button starting at 30 passes and one starting at 29 does not.
    QVERIFY(button->geometry().top() > report.bottom() && button->geometry().bottom() < banner.top());

    app::TableWindow* table = openTable();
    QVERIFY(table);
    QCOMPARE(table->windowTitle(), QStringLiteral("Tabelle"));
    QVERIFY(table->isWindow());
    // A second click raises the same window.
    QTest::mouseClick(button, Qt::LeftButton);
    // The same pointer as before: the second click made no second window.
    QCOMPARE(m_w->window().tableWindow(), table);
}

void TableWindowTest::partShowsEveryParameterWithTypeAndValue() {
    const auto file = realModelFile("GB_Yang.prt.1");
    if (!file) QSKIP("no real model files");
    start(file->string());
    app::TableWindow* table = openTable();
    QVERIFY(table);
    auto* view = in<QTableView>(table, "tableView");
    QCOMPARE(table->currentView(), View::Parameters);
    QCOMPARE(headerOf(view), (QStringList{"Name", "Typ", "Wert"}));
    const QList<QStringList> rows = shownRows(view);
    // The count and the first two rows are exact, which also pins the order. The rows after them
    // are looked up anywhere in the table, with an example for each type name: Reell, Ganzzahl,
    // Ja/Nein and a Text with no value.
    QCOMPARE(rows.size(), 9);
    QCOMPARE(rows[0], (QStringList{QStringLiteral("精诚网"), "Text", "www.caxIT.com"}));
    QCOMPARE(rows[1], (QStringList{"CTYDH", "Text", "WWW.CAXIT.COM"}));
    QVERIFY(rows.contains(QStringList{"CDJZL", "Reell", "0"}));
    QVERIFY(rows.contains(QStringList{"CTYZYS", "Ganzzahl", "1"}));
    QVERIFY(rows.contains(QStringList{"CTY", "Ja/Nein", "Ja"}));
    QVERIFY(rows.contains(QStringList{"CTYBZ", "Text", ""}));
    // The View value doubles as the tab's index, so the enumerators must stay in the order of the
    // tabs. A part has no components, and no batch has run yet.
    QVERIFY(!in<QTabBar>(table, "viewTabs")->isTabEnabled(static_cast<int>(View::Components)));
    QVERIFY(!in<QTabBar>(table, "viewTabs")->isTabEnabled(static_cast<int>(View::Batch)));
    // Only the end is compared, since the folder of the real models differs from machine to
    // machine.
    QVERIFY(in<QLabel>(table, "sourceLabel")->text().endsWith(QStringLiteral("GB_Yang.prt.1")));
}

void TableWindowTest::filesWithoutATableSayWhy() {
    struct Case {
        const char* name;
        QString file;
        QString note;
    };
    const Case cases[] = {
        {"no model yet", QString(), QStringLiteral("Es ist noch kein Modell gelesen.")},
        {"example part of the older layout", exampleFile("deckel.prt.6"),
         QStringLiteral("Die Datei hat keine lesbare Parametertabelle.")},
        {"missing file", QDir(m_files->path()).filePath(QStringLiteral("fehlt.prt.1")),
         QStringLiteral("Die Datei konnte nicht gelesen werden.")},
        {"a folder", m_files->path(), QStringLiteral("Die Datei konnte nicht gelesen werden.")},
    };
    // A single window without a settings store serves the cases in turn, so each one also has to
    // replace the note left by the one before.
    app::TableWindow table(nullptr);
    for (const Case& c : cases) {
        // An empty path stands for "no model yet" and gets a note of its own, distinct from that
        // of a file that is missing or is a folder.
        table.showModel(c.file.toStdString());
        QCOMPARE(table.currentView(), View::Parameters);
        // The note comes in place of rows: the table is empty in each of the four cases.
        QCOMPARE(table.findChild<QTableView*>(QStringLiteral("tableView"))->model()->rowCount(), 0);
        QCOMPARE(table.findChild<QLabel*>(QStringLiteral("noteLabel"))->text(), c.note);
    }
}

void TableWindowTest::assemblyListsComponentsWithKindAndCount() {
    start(exampleFile("getriebe.asm.3").toStdString());
    app::TableWindow* table = openTable();
    QVERIFY(table);
    auto* tabs = in<QTabBar>(table, "viewTabs");
    QVERIFY(tabs->isTabEnabled(static_cast<int>(View::Components)));
    // Changing the current index switches the view just as a click on the tab does.
    tabs->setCurrentIndex(static_cast<int>(View::Components));
    auto* view = in<QTableView>(table, "tableView");
    QCOMPARE(headerOf(view), (QStringList{"Bauteil", "Art", "Anzahl"}));
    const QList<QStringList> rows = shownRows(view);
    // Twelve rows for this assembly; the batch test expects the same 12 as text in its Bauteile
    // column. The last row also checks that an umlaut in a component name survives the reading.
    QCOMPARE(rows.size(), 12);
    QCOMPARE(rows.front(), (QStringList{"GEHAEUSE_UNTERTEIL", "Teil", "1"}));
    QCOMPARE(rows.back(), (QStringList{QStringLiteral("ÖLSCHRAUBE_M16"), "Teil", "1"}));

    // Repeated records are counted, in the order of their first record.
    const auto real = realModelFile("baseplate.asm.2");
    // The example assembly above has been checked by now, so only the counting of repeated records
    // depends on the real files.
    if (!real) QSKIP("no real model files");
    // With the table already open, another assembly is loaded. The window stays in the components
    // view and shows the new rows: the nine records counted fold into three, 1 + 4 + 4.
    m_w->window().load(real->string());
    QTest::mouseClick(m_w->find<QPushButton>("cmd_tabelle"), Qt::LeftButton);
    QCOMPARE(table->currentView(), View::Components);
    QCOMPARE(shownRows(view),
             (QList<QStringList>{
                 {"BASEPLATE", "Teil", "1"}, {"ROUNDBOLT", "Teil", "4"}, {"SMALLNUT", "Teil", "4"}}));
    // A part afterwards has no components: the table turns to its parameters.
    m_w->window().load(exampleFile("deckel.prt.6").toStdString());
    // No click on the table button comes in between: the open table follows a load in the main
    // window by itself.
    QCOMPARE(table->currentView(), View::Parameters);
    QVERIFY(!tabs->isTabEnabled(static_cast<int>(View::Components)));
}

void TableWindowTest::batchShowsTheSummaryAndSavesItAsTheCommandLineDoes() {
    const QString tree = QDir(m_files->path()).filePath(QStringLiteral("baum"));
    QVERIFY(copyExample("getriebe.asm.3", tree));
    // This part goes into a subfolder, so the run has to descend into the tree to find it.
    QVERIFY(copyExample("ritzel_z17.prt.2", QDir(tree).filePath(QStringLiteral("teile"))));
    QVERIFY(copyExample("deckel.prt.6", tree));
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree);
    // The caption holds how many names there are, and the keys "0" and "1" hold the names. They
    // come back below as the two columns between Datei and Bauteile.
    m_settings->setValue(QStringLiteral("lbl_cnt.Caption"), QStringLiteral("2"));
    m_settings->setValue(QStringLiteral("0"), QStringLiteral("BENENNUNG"));
    m_settings->setValue(QStringLiteral("1"), QStringLiteral("MATERIAL"));
    // init() built its window before these settings were written, so the store and the window are
    // made again to start from them.
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
    start();
    app::TableWindow* table = openTable();
    QVERIFY(table);
    QCOMPARE(table->currentView(), View::Parameters);

    // The open window turns to the run when it ends.
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    // Set before the click, because the question comes up while the click is being handled. These
    // answers belong to the main window's support object and not to the table's m_answers.
    m_w->answers = {MsgBoxResult::Yes};
    QTest::mouseClick(m_w->find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);
    // Checked directly after the click, without waiting: the batch has run to its end by the time
    // the click returns.
    QCOMPARE(table->currentView(), View::Batch);
    auto* view = in<QTableView>(table, "tableView");
    QCOMPARE(headerOf(view), (QStringList{"Datei", "BENENNUNG", "MATERIAL", "Bauteile"}));
    // The order is that of the run and not alphabetical: both parts come first, the one in the
    // subfolder included, and the assembly last, although "getriebe" sorts before "teile".
    QCOMPARE(shownColumn(view, 0), (QStringList{QDir(tree).filePath(QStringLiteral("deckel.prt.6")),
                                                QDir(tree).filePath(QStringLiteral("teile/ritzel_z17.prt.2")),
                                                QDir(tree).filePath(QStringLiteral("getriebe.asm.3"))}));
    QCOMPARE(shownRows(view).back(), (QStringList{QDir(tree).filePath(QStringLiteral("getriebe.asm.3")),
                                                  QStringLiteral("Stirnradgetriebe 2-stufig"),
                                                  QStringLiteral("Baugruppe"), QStringLiteral("12")}));
    // A part leaves the count empty and does not show 0, so having no components to count differs
    // from a count of nothing.
    QCOMPARE(shownColumn(view, 3), (QStringList{"", "", "12"}));
    QCOMPARE(in<QLabel>(table, "rowCount")->text(), QStringLiteral("3 Zeilen"));

    // Saved as CSV, the command line's summary table for a German spreadsheet.
    m_saveAs = QDir(m_files->path()).filePath(QStringLiteral("fenster"));
    // The chosen name "fenster" has no suffix; the window adds ".csv", which is the name read back
    // further down.
    in<QPushButton>(table, "csvButton")->click();
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs[0][1], QDir(m_files->path()).filePath(QStringLiteral("Verzeichnis.csv")));
    QVERIFY(m_messages.isEmpty());
    const QString cliTable = QDir(m_files->path()).filePath(QStringLiteral("cli.csv"));
    QProcess cli;
    // The command line program runs on the same tree with the same two names, in the same order,
    // so that its columns match those of the window.
    cli.start(QStringLiteral(WURLO_CLI),
              {QStringLiteral("--batch"), tree, QStringLiteral("-p"), QStringLiteral("BENENNUNG"),
               QStringLiteral("-p"), QStringLiteral("MATERIAL"), QStringLiteral("-o"), m_files->path(),
               QStringLiteral("--csv"), cliTable});
    // The exit code means something only once the process has ended, so waiting comes first.
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    // Compared byte for byte after the separators are converted, so line ends, column order and
    // the order of the rows must agree too.
    QCOMPARE(readAll(m_saveAs + QStringLiteral(".csv")), inGermanDialect(readAll(cliTable)));

    // Another model file afterwards: the table shows that model again.
    m_w->window().load(exampleFile("ritzel_z17.prt.2").toStdString());
    // The view goes back to the model, but the batch tab stays enabled: the results of the run are
    // kept and can be looked at again.
    QCOMPARE(table->currentView(), View::Parameters);
    QVERIFY(in<QTabBar>(table, "viewTabs")->isTabEnabled(static_cast<int>(View::Batch)));
}

void TableWindowTest::sortByAColumnGoesUpDownAndBack() {
    app::TableWindow table(nullptr);
    table.setBatchTable(crafted());
    table.showView(View::Batch);
    table.show();
    // The headings get their final positions when the window is laid out, and the clicks below are
    // aimed at those positions.
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto* view = table.findChild<QTableView*>(QStringLiteral("tableView"));
    const QStringList original = shownColumn(view, 0);

    struct Step {
        int column;
        QStringList firstColumn;
    };
    // Texts in natural order without regard to case; numbers by value and
    // before texts; empty cells last; a third click restores the table's order.
    const Step steps[] = {
        {0, {"a/getriebe.asm.3", "a/klein.asm.1", "b/x.prt.9", "b/x.prt.10", "c/deckel.prt.6"}},
        {0, {"c/deckel.prt.6", "b/x.prt.10", "b/x.prt.9", "a/klein.asm.1", "a/getriebe.asm.3"}},
        {0, original},
        {2, {"a/klein.asm.1", "a/getriebe.asm.3", "b/x.prt.10", "b/x.prt.9", "c/deckel.prt.6"}},
        {1, {"c/deckel.prt.6", "a/getriebe.asm.3", "b/x.prt.10", "b/x.prt.9", "a/klein.asm.1"}},
    };
    // The clicks add up in one window, so the first three steps are the first, second and third
    // click on column 0. In column 2 the count 2 comes before 12, which a comparison as text would
    // reverse, and the three rows with empty counts keep their table order. In column 1 "Welle"
    // stands before "welle, lang" and "Zoll" comes last.
    for (const Step& step : steps) {
        clickHeader(view, step.column);
        QCOMPARE(shownColumn(view, 0), step.firstColumn);
        // A heading's click sorts; it selects nothing.
        QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
    }
    // The arrow stands on the last heading clicked, so what the header shows agrees with how the
    // rows are sorted.
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 1);
    // Turning to another view and back starts in the table's order.
    table.setBatchTable(crafted());
    // Setting the table afresh drops the sort by column 1 that was still in force.
    QCOMPARE(shownColumn(view, 0), original);

    // Umlauts sort beside their vowel, not after Z.
    ResultTable names;
    names.header = {"Name"};
    for (const char* name : {"ZAHNRAD", "öse", "ÖLSCHRAUBE", "OBERTEIL", "Ärmel", "AXT"})
        names.rows.push_back({TableCell::ofText(name)});
    table.setBatchTable(names);
    clickHeader(view, 0);
    // Ä counts as A here, so "Ärmel" precedes "AXT" because r comes before x; then OB, ÖL and ös
    // follow by their second letter. By plain character codes the umlauts would land behind
    // "ZAHNRAD".
    QCOMPARE(shownColumn(view, 0), (QStringList{"Ärmel", "AXT", "OBERTEIL", QStringLiteral("ÖLSCHRAUBE"),
                                                QStringLiteral("öse"), "ZAHNRAD"}));
}

void TableWindowTest::filterNarrowsTheRowsWhateverTheCase() {
    app::TableWindow table(nullptr);
    table.setBatchTable(crafted());
    table.showView(View::Batch);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto* view = table.findChild<QTableView*>(QStringLiteral("tableView"));
    auto* filter = table.findChild<QLineEdit*>(QStringLiteral("filterBox"));
    auto* count = table.findChild<QLabel*>(QStringLiteral("rowCount"));
    // Without a filter the label gives just the total; with one it reads "2 von 5 Zeilen".
    QCOMPARE(count->text(), QStringLiteral("5 Zeilen"));

    struct Case {
        const char* typed;
        QStringList files;
        QString count;
    };
    // The filter looks into all three columns and matches anywhere in a cell: "asm" is found in
    // the file names, "WELLE" in the second column, and "12" only in the count of getriebe. Quotes
    // are taken literally, so "\"2\"" finds the text Zoll "2" and not the count 2.
    const Case cases[] = {
        {"WELLE", {"b/x.prt.10", "b/x.prt.9"}, "2 von 5 Zeilen"},
        {"asm", {"a/getriebe.asm.3", "a/klein.asm.1"}, "2 von 5 Zeilen"},
        {"12", {"a/getriebe.asm.3"}, "1 von 5 Zeilen"},
        {"\"2\"", {"a/klein.asm.1"}, "1 von 5 Zeilen"},
        {"nichts davon", {}, "0 von 5 Zeilen"},
    };
    for (const Case& c : cases) {
        // keyClicks() types into what is already there, so the box is emptied before each case.
        filter->clear();
        QTest::keyClicks(filter, QString::fromUtf8(c.typed));
        // Read right after the last key with no wait: a table this small is filtered while typing.
        QCOMPARE(shownColumn(view, 0), c.files);
        QCOMPARE(count->text(), c.count);
    }
    filter->clear();
    QCOMPARE(shownColumn(view, 0).size(), 5);
    QCOMPARE(count->text(), QStringLiteral("5 Zeilen"));

    // Each view has its own filter: typed in one, the others show all rows.
    QTest::keyClicks(filter, QStringLiteral("welle"));
    QCOMPARE(count->text(), QStringLiteral("2 von 5 Zeilen"));
    table.showModel(exampleFile("getriebe.asm.3").toStdString());
    table.showView(View::Components);
    QCOMPARE(filter->text(), QString());
    // The absence of " von " means the row count is not narrowed, although "welle" is still set
    // for the batch view.
    QVERIFY(!count->text().contains(QStringLiteral(" von ")));
    QTest::keyClicks(filter, QStringLiteral("lager"));
    table.showView(View::Batch);
    // The filter text returns with its view, and the rows are narrowed by it again at once.
    QCOMPARE(filter->text(), QStringLiteral("welle"));
    QCOMPARE(count->text(), QStringLiteral("2 von 5 Zeilen"));
    table.showView(View::Components);
    QCOMPARE(filter->text(), QStringLiteral("lager"));
    table.showView(View::Batch);
    // Emptied so that the next text typed does not go behind "welle".
    filter->clear();

    // A large table is filtered once typing pauses, and then surely.
    ResultTable large;
    large.header = {"Datei"};
    for (int i = 0; i < 50000; ++i)
        large.rows.push_back({TableCell::ofText("teil_" + std::to_string(i) + ".prt.1")});
    table.setBatchTable(large);
    // The underscore ties the digits to the start of the number: of teil_0 to teil_49999, "_4999"
    // fits teil_4999 and teil_49990 to teil_49999, which makes 1 + 10 = 11 rows.
    QTest::keyClicks(filter, QStringLiteral("_4999"));
    // The macro keeps the event loop running and looks again until the text fits or its time runs
    // out, which leaves room for the delayed filtering.
    QTRY_COMPARE(count->text(), QStringLiteral("11 von 50000 Zeilen"));
}

void TableWindowTest::ctrlCCopiesTheSelectedCellsWithTheHeader() {
    app::TableWindow table(nullptr);
    table.setBatchTable(crafted());
    table.showView(View::Batch);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto* view = table.findChild<QTableView*>(QStringLiteral("tableView"));
    QClipboard* clipboard = QApplication::clipboard();

    // Nothing selected: the whole table as shown, quoted where a cell holds a tab.
    clipboard->clear();
    // Ctrl+C is a key event for the view, so the view is given the focus first.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Each row ends in a newline, and an empty count leaves a trailing tab so that the columns
    // stay aligned when pasted. The cell with a tab is put in quotes; Zoll "2" is left as it is,
    // since quotes inside a cell do not call for quoting here.
    QCOMPARE(clipboard->text(), QStringLiteral("Datei\tBENENNUNG\tBauteile\n"
                                               "b/x.prt.10\tWelle\t\n"
                                               "b/x.prt.9\twelle, lang\t\n"
                                               "a/getriebe.asm.3\tGetriebe\t12\n"
                                               "a/klein.asm.1\tZoll \"2\"\t2\n"
                                               "c/deckel.prt.6\t\"Deckel\tmit Tab\"\t\n"));

    // Two cells of two rows picked with the mouse, the second with Ctrl: the
    // rectangle they span, in the shown order, with its header.
    clickHeader(view, 2);  // numbers first: klein, getriebe, ...
    // Taken after the sort, as an index names a place in the shown order: row 0 is now klein and
    // row 1 getriebe.
    const QModelIndex first = view->model()->index(0, 0);
    const QModelIndex second = view->model()->index(1, 2);
    // visualRect() gives viewport coordinates, so the click has to go to the viewport and not to
    // the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(second).center());
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The cells picked were the file of klein and the count of getriebe. The copy fills in the
    // other two corners, and leaves out BENENNUNG, a column that lies between them but has no
    // picked cell.
    QCOMPARE(clipboard->text(), QStringLiteral("Datei\tBauteile\n"
                                               "a/klein.asm.1\t2\n"
                                               "a/getriebe.asm.3\t12\n"));
}

void TableWindowTest::csvExportWritesWhatIsShownAndSaysWhenItCannot() {
    app::TableWindow table(nullptr);
    table.setMessageHandler(
        [this](const QString& text, MsgBoxButtons buttons) { return answer(text, buttons); });
    // init() left m_saveAs empty, so the first click on the CSV button below meets a cancelled
    // dialog.
    table.setSaveFileChooser([this](const QString&, const QString&, const QString&) { return m_saveAs; });
    table.setBatchTable(crafted());
    table.showView(View::Batch);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto* csv = table.findChild<QPushButton*>(QStringLiteral("csvButton"));

    // Cancelling the dialog writes nothing and says nothing.
    csv->click();
    QVERIFY(m_messages.isEmpty());

    // Filter and sort are both set before saving: the file has to hold the two assemblies only,
    // with the count 2 ahead of 12.
    table.findChild<QLineEdit*>(QStringLiteral("filterBox"))->setText(QStringLiteral("asm"));
    clickHeader(table.findChild<QTableView*>(QStringLiteral("tableView")), 2);
    // The folder is made beforehand because the export does not create one; the last step of this
    // test relies on that.
    QVERIFY(QDir(m_files->path()).mkpath(QStringLiteral("ablage")));
    // The suffix in capitals is accepted as it is. The file is read back under this very name,
    // with no second ".csv" added.
    m_saveAs = QDir(m_files->path()).filePath(QStringLiteral("ablage/auswahl.CSV"));
    csv->click();
    QVERIFY(m_messages.isEmpty());
    // ";" between fields, for a spreadsheet program set to German.
    QCOMPARE(readAll(m_saveAs), QByteArray("\xEF\xBB\xBF"
                                           "Datei;BENENNUNG;Bauteile\r\n"
                                           "a/klein.asm.1;\"Zoll \"\"2\"\"\";2\r\n"
                                           "a/getriebe.asm.3;Getriebe;12\r\n"));
    // The filter narrowed what was saved, and the note says so.
    const QString note = table.findChild<QLabel*>(QStringLiteral("noteLabel"))->text();
    // Three things must be in the note: where the table went, how many of the rows were saved, and
    // the filter text that narrowed them.
    QVERIFY2(note.contains(m_saveAs) && note.contains(QStringLiteral("nur die 2 angezeigten von 5 Zeilen")) &&
                 note.contains(QStringLiteral("asm")),
             qPrintable(note));
    // The next dialog starts in the folder the last table went to.
    QStringList suggested;
    // Notes the suggested path and then cancels, so this click writes no file.
    table.setSaveFileChooser([&](const QString&, const QString& path, const QString&) {
        suggested << path;
        return QString();
    });
    csv->click();
    // value(0) yields an empty string if the dialog was never asked for, so that case fails the
    // comparison instead of reading past the list.
    QCOMPARE(QFileInfo(suggested.value(0)).absolutePath(),
             QDir(m_files->path()).filePath(QStringLiteral("ablage")));
    // Goes back to answering with m_saveAs, which the failing export below needs; the chooser it
    // replaces refers to the local list.
    table.setSaveFileChooser([this](const QString&, const QString&, const QString&) { return m_saveAs; });

    m_saveAs = QDir(m_files->path()).filePath(QStringLiteral("fehlt/t.csv"));
    csv->click();
    // The whole list is compared: this is the first and only message of the test, as the cancelled
    // and the successful exports were silent.
    QCOMPARE(m_messages,
             QStringList{QStringLiteral("Die Tabelle wurde nicht gespeichert (Ordner nicht gefunden):\n") +
                         m_saveAs});
}

void TableWindowTest::xlsxExportGoesThroughTheWorkbookWriter() {
    app::TableWindow table(nullptr);
    table.setMessageHandler(
        [this](const QString& text, MsgBoxButtons buttons) { return answer(text, buttons); });
    table.setSaveFileChooser([this](const QString& caption, const QString& suggested, const QString& filter) {
        m_dialogs << QStringList{caption, suggested, filter};
        return m_saveAs;
    });
    table.setExportFolder(m_files->path());
    table.setBatchTable(crafted());
    // The window is not shown here; click() on an enabled button works without it being on screen.
    table.showView(View::Batch);
    m_saveAs = QDir(m_files->path()).filePath(QStringLiteral("mappe"));
    table.findChild<QPushButton*>(QStringLiteral("xlsxButton"))->click();
    QCOMPARE(m_dialogs.size(), 1);
    // The suggestion joins the export folder set above with a name taken from the view, the same
    // "Verzeichnis" as for CSV but with the workbook's suffix.
    QCOMPARE(m_dialogs[0], (QStringList{QStringLiteral("Tabelle als Excel-Datei speichern"),
                                        QDir(m_files->path()).filePath(QStringLiteral("Verzeichnis.xlsx")),
                                        QStringLiteral("Excel-Dateien (*.xlsx)")}));
    // Written without a word; opened again, the sheet holds the table's
    // cells, the component counts as numbers.
    QCOMPARE(m_messages, QStringList{});
    // "mappe" was chosen without a suffix, so the window has to add ".xlsx".
    const QString book = m_saveAs + QStringLiteral(".xlsx");
    QVERIFY(QFile::exists(book));
    const auto cells = sheetCells(book.toStdString());
    QVERIFY(cells.has_value());
    // Gives the type and the text of a cell, or an empty list if the sheet has no such cell. That
    // lets a cell left out be told from one holding an empty text.
    const auto cell = [&cells](const char* ref) {
        const auto it = cells->find(ref);
        return it == cells->end() ? QStringList{}
                                  : QStringList{QString::fromStdString(it->second.type),
                                                QString::fromStdString(it->second.text)};
    };
    // Row 1 of the sheet is the header, so table row 0 is sheet row 2. The row "welle, lang" is
    // therefore at B3, and the count of getriebe at C4.
    QCOMPARE(cell("B1").value(1), QStringLiteral("BENENNUNG"));
    QCOMPARE(cell("B3").value(1), QStringLiteral("welle, lang"));
    // "n" is the workbook format's type for a number, so a spreadsheet can calculate with the
    // count. The empty count of the first row is not written at all.
    QCOMPARE(cell("C4"), (QStringList{"n", "12"}));
    QVERIFY(cell("C2").isEmpty());
    const auto sheet = zipEntry(book.toStdString(), "xl/worksheets/sheet1.xml");
    // A frozen pane is looked for in the sheet's XML; it keeps its rows or columns in place while
    // the rest is scrolled.
    QVERIFY(sheet && sheet->find("state=\"frozen\"") != std::string::npos);

    // A workbook that cannot be written is said in German, as a table is.
    m_saveAs = QDir(m_files->path()).filePath(QStringLiteral("fehlt/mappe.xlsx"));
    table.findChild<QPushButton*>(QStringLiteral("xlsxButton"))->click();
    QCOMPARE(m_messages,
             QStringList{QStringLiteral("Die Tabelle wurde nicht gespeichert (Ordner nicht gefunden):\n") +
                         m_saveAs});
}

void TableWindowTest::xlsxExportShowsEachModelsPreview() {
    const auto bearing = realModelFile("bearing.prt.9");
    if (!bearing) QSKIP("no real model files");
    app::TableWindow table(nullptr);
    table.setMessageHandler(
        [this](const QString& text, MsgBoxButtons buttons) { return answer(text, buttons); });
    table.setSaveFileChooser([this](const QString&, const QString&, const QString&) { return m_saveAs; });
    ResultTable rows;
    rows.header = {"Datei", "BENENNUNG"};
    // A file named twice, one without a preview, one that is not there.
    for (const std::string& file :
         {bearing->string(), bearing->string(), std::string(WURLO_EXAMPLES "/deckel.prt.6"),
          std::string("fehlt/x.prt.1")})
        rows.rows.push_back({TableCell::ofText(file), TableCell::ofText("x")});
    table.setBatchTable(rows);
    table.showView(View::Batch);
    m_saveAs = QDir(m_files->path()).filePath(QStringLiteral("bilder.xlsx"));
    table.findChild<QPushButton*>(QStringLiteral("xlsxButton"))->click();
    // Neither the part without a preview nor the missing file raises a message; the export goes
    // through.
    QCOMPARE(m_messages, QStringList{});
    const auto cells = sheetCells(m_saveAs.toStdString());
    QVERIFY(cells.has_value());
    // The table has two columns, so the previews get the next one, C, with a heading of their own.
    QCOMPARE(QString::fromStdString(cells->at("C1").text), QStringLiteral("Vorschau"));
    // Read straight from the model as the reference: the workbook has to hold these very bytes,
    // with no conversion in between.
    const std::string picture = typed::readPreviewOfFile(*bearing);
    QVERIFY(!picture.empty());
    // The workbook keeps a picture shown twice once.
    const auto stored = zipEntry(m_saveAs.toStdString(), "xl/media/image1.jpeg");
    QVERIFY(stored.has_value());
    QVERIFY(*stored == picture);
    QVERIFY(!zipEntry(m_saveAs.toStdString(), "xl/media/image2.jpeg").has_value());
    const auto drawing = zipEntry(m_saveAs.toStdString(), "xl/drawings/drawing1.xml");
    QVERIFY(drawing.has_value());
    // Each "<xdr:pic>" is one picture placed on the sheet. The search resumes one character after
    // the last find. Two are expected, for the two rows naming the bearing; the other two rows
    // have none, although four rows were saved.
    int anchors = 0;
    for (std::size_t at = drawing->find("<xdr:pic>"); at != std::string::npos;
         at = drawing->find("<xdr:pic>", at + 1))
        ++anchors;
    QCOMPARE(anchors, 2);
}

void TableWindowTest::geometryIsKeptAndABadValueIgnored() {
    // One store passes through all the windows of this test, and so plays the part of the settings
    // kept between two runs.
    MemorySettingsStore store;
    QRect placed;
    {
        app::TableWindow table(&store);
        table.setBatchTable(crafted());
        table.showView(View::Batch);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // A fresh window fits its table, within the screen.
        const QSize fitted = table.size();
        QVERIFY(fitted.width() >= 560 && fitted.height() >= 360);
        QVERIFY(fitted.width() <= table.screen()->availableSize().width());
        table.setGeometry(QRect(QPoint(40, 50), QSize(700, 420)));
        // Read back from the window because the window system may adjust what was asked for; the
        // stored text is compared with what was really granted.
        placed = table.geometry();
        table.close();
    }
    const std::string kept = store.ReadSetting(kSettingsApp, kSettingsSection, "Tabelle.Geometry", "");
    // The format is x, y, width, height, joined by commas. If the window was placed exactly as
    // asked, the text is "40,50,700,420".
    QCOMPARE(QString::fromStdString(kept), QStringLiteral("%1,%2,%3,%4")
                                               .arg(placed.x())
                                               .arg(placed.y())
                                               .arg(placed.width())
                                               .arg(placed.height()));
    {
        app::TableWindow table(&store);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // Only the size is compared, because where a new window lands can be up to the window
        // system.
        QCOMPARE(table.size(), placed.size());
    }
    // Nothing at all, no numbers, one number too few, a negative width, and four parts that are
    // not numbers. With each of them the window must open at least at its usual minimum of 560 by
    // 360, and the value that fails is named in the output.
    for (const char* bad : {"", "garbage", "1,2,3", "0,0,-5,100", "a,b,c,d"}) {
        store.WriteSetting(kSettingsApp, kSettingsSection, "Tabelle.Geometry", bad);
        app::TableWindow table(&store);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QVERIFY2(table.width() >= 560 && table.height() >= 360, bad);
    }
}

void TableWindowTest::bomShowsTheTreeIndentedWithProblemsMarked() {
    const auto top = realModelFile("asm0007.asm.2");
    if (!top) QSKIP("no real model files");
    m_settings->setValue(QStringLiteral("lbl_cnt.Caption"), QStringLiteral("2"));
    m_settings->setValue(QStringLiteral("0"), QStringLiteral("DESCRIPTION"));
    m_settings->setValue(QStringLiteral("1"), QStringLiteral("MODELED_BY"));
    // Built again so that the window starts with the two names just written, which become columns
    // of the bill.
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
    start(top->string());
    app::TableWindow* table = openTable();
    QVERIFY(table);
    auto* tabs = in<QTabBar>(table, "viewTabs");
    QVERIFY(tabs->isTabEnabled(static_cast<int>(View::Bom)));
    tabs->setCurrentIndex(static_cast<int>(View::Bom));
    auto* view = in<QTableView>(table, "tableView");
    // The chosen names stand between the file and the mass. The checks below use these positions:
    // 1 Position, 2 Name, 3 Art, 4 Menge and 10 Problem.
    QCOMPARE(headerOf(view), (QStringList{"Ebene", "Position", "Name", "Art", "Menge", "Datei", "DESCRIPTION",
                                          "MODELED_BY", "Masse", "Werkstoff", "Problem"}));
    // The tree in the order of the records, each level indented further.
    const QStringList names = shownColumn(view, 2);
    // Each level adds four spaces. BASEPLATE appears twice on purpose of the data: as a
    // subassembly and as a part inside it, told apart by the kind in column 3.
    QCOMPARE(names.mid(0, 6), (QStringList{"ASM0007", "    DECK", "    BASEPLATE", "        BASEPLATE",
                                           "        ROUNDBOLT", "        SMALLNUT"}));
    QCOMPARE(shownColumn(view, 4).mid(0, 6), (QStringList{"1", "1", "1", "1", "4", "4"}));
    QCOMPARE(shownColumn(view, 3).mid(2, 2), (QStringList{"Baugruppe", "Teil"}));
    // The part BASEPLATE has no file in the folder: its row says so and is marked.
    const QStringList problems = shownColumn(view, 10);
    QCOMPARE(problems[3], QStringLiteral("nicht gefunden"));
    QCOMPARE(view->model()->index(3, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("nicht gefunden"));
    // The mark works both ways: a row has a background colour exactly when its problem cell is not
    // empty, so sound rows must stay plain.
    for (int row = 0; row < problems.size(); ++row)
        QCOMPARE(view->model()->index(row, 0).data(Qt::BackgroundRole).isValid(), !problems[row].isEmpty());
    QVERIFY(in<QLabel>(table, "noteLabel")->text().contains(QStringLiteral("markiert")));

    // Copied without the indentation; sorted and back to the tree's order.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(3, 2)).center());
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // On screen this name has eight spaces in front of it; the copy holds the bare name under its
    // heading.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Name\nBASEPLATE\n"));
    // Up, down, and the third click brings back the table's order, which for a bill is the tree.
    // The comparison with the command line below depends on it.
    for (int click = 0; click < 3; ++click) clickHeader(view, 4);
    QCOMPARE(shownColumn(view, 2), names);

    // Saved as CSV, it is the bill the command line writes, for a German spreadsheet.
    m_saveAs = QDir(m_files->path()).filePath(QStringLiteral("stueckliste.csv"));
    in<QPushButton>(table, "csvButton")->click();
    // The suggested name is built from the assembly's name without its suffix and version:
    // asm0007.asm.2 gives asm0007_Stueckliste.csv.
    QCOMPARE(m_dialogs.back()[1], QDir(m_files->path()).filePath(QStringLiteral("asm0007_Stueckliste.csv")));
    const QString cliTable = QDir(m_files->path()).filePath(QStringLiteral("cli.csv"));
    QProcess cli;
    cli.start(QStringLiteral(WURLO_CLI),
              {QStringLiteral("--bom"), QString::fromStdString(top->string()), QStringLiteral("-p"),
               QStringLiteral("DESCRIPTION"), QStringLiteral("-p"), QStringLiteral("MODELED_BY"),
               QStringLiteral("--csv"), cliTable});
    QVERIFY(cli.waitForFinished(30000));
    // Line by line, so that a difference names its row.
    const QByteArrayList saved = readAll(m_saveAs).split('\n');
    const QByteArrayList expected = inGermanDialect(readAll(cliTable)).split('\n');
    // Compared first, so the loop over the saved lines cannot reach beyond the expected ones.
    QCOMPARE(saved.size(), expected.size());
    for (qsizetype line = 0; line < saved.size(); ++line) QCOMPARE(saved[line], expected[line]);

    // Sorted by position, the assembly itself comes first.
    clickHeader(view, 1);
    QCOMPARE(shownColumn(view, 2).value(0), QStringLiteral("ASM0007"));
    // The assembly itself has no position, yet it is sorted first, unlike the empty cells in the
    // sort test, which go last.
    QCOMPARE(shownColumn(view, 1).mid(0, 3), (QStringList{"", "1", "2"}));
    // Two more clicks complete the round of three and leave the table unsorted, as the flat bill
    // is compared with the command line's row order next.
    clickHeader(view, 1);
    clickHeader(view, 1);

    // The flat bill: each file once with its total quantity, as --flat gives it.
    auto* flat = in<QCheckBox>(table, "bomFlat");
    QVERIFY(flat->isVisible());
    // Ticking the box rebuilds the shown table, and the export that follows writes this flat form.
    flat->click();
    m_saveAs = QDir(m_files->path()).filePath(QStringLiteral("flach.csv"));
    in<QPushButton>(table, "csvButton")->click();
    const QString cliFlat = QDir(m_files->path()).filePath(QStringLiteral("cli_flat.csv"));
    cli.start(QStringLiteral(WURLO_CLI),
              {QStringLiteral("--bom"), QString::fromStdString(top->string()), QStringLiteral("-p"),
               QStringLiteral("DESCRIPTION"), QStringLiteral("-p"), QStringLiteral("MODELED_BY"),
               QStringLiteral("--flat"), QStringLiteral("--csv"), cliFlat});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(readAll(m_saveAs), inGermanDialect(readAll(cliFlat)));
    // The tree repeats a file wherever it is used, while the flat bill adds such rows up, so it
    // must be shorter.
    QVERIFY(shownRows(view).size() < names.size());
    QVERIFY(shownColumn(view, 0).value(0).isEmpty());  // no levels in a flat bill

    // A part has no bill: the table turns to its parameters.
    m_w->window().load(exampleFile("deckel.prt.6").toStdString());
    QCOMPARE(table->currentView(), View::Parameters);
    QVERIFY(!tabs->isTabEnabled(static_cast<int>(View::Bom)));
}

void TableWindowTest::indexAnswersAValueQueryAndAFullTextSearch() {
    const auto part = realModelFile("GB_Yang.prt.1");
    const auto assembly = realModelFile("asm0007.asm.2");
    if (!part || !assembly) QSKIP("no real model files");
    const QDir root(m_files->path());
    QVERIFY(root.mkpath(QStringLiteral("vault/teile")));
    QVERIFY(QFile::copy(QString::fromStdString(part->string()), root.filePath("vault/teile/GB_Yang.prt.1")));
    QVERIFY(QFile::copy(QString::fromStdString(assembly->string()), root.filePath("vault/asm0007.asm.2")));
    const std::string dbPath = root.filePath(QStringLiteral("vault.db")).toStdString();
    {
        Result<index::VaultIndex> db = index::VaultIndex::openForWriting(dbPath, 1000);
        QVERIFY(db);
        index::ScanOptions options;
        options.folder = root.filePath(QStringLiteral("vault")).toStdString();
        options.jobs = 1;
        Result<index::ScanCounts> counts = index::scanFolder(*db, options);
        QVERIFY(counts);
        // One part and one assembly were copied, and both must have been read; otherwise the
        // searches below would ask an incomplete index.
        QCOMPARE(counts->read, 2);
    }
    // The index of the settings fills the line; the chooser replaces it.
    m_settings->setValue(QStringLiteral("Indexdatei"), root.filePath(QStringLiteral("vorher.db")));
    // The window has to start with this path in its settings, so it is built again after the path
    // is written.
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
    start();
    app::TableWindow* table = openTable();
    QVERIFY(table);
    auto* tabs = in<QTabBar>(table, "viewTabs");
    tabs->setCurrentIndex(static_cast<int>(View::Index));
    auto* line = in<QLineEdit>(table, "indexFile");
    QVERIFY(line->isVisible());
    // No file of this name was made: the line merely shows the setting.
    QCOMPARE(line->text(), root.filePath(QStringLiteral("vorher.db")));
    QStringList asked;
    // Records the caption and returns the index built above, in place of the file dialog.
    table->setOpenFileChooser([&](const QString& caption, const QString&, const QString&) {
        asked << caption;
        return QString::fromStdString(dbPath);
    });
    in<QPushButton>(table, "openIndexButton")->click();
    QCOMPARE(asked, QStringList{QStringLiteral("Index öffnen")});
    QCOMPARE(line->text(), QString::fromStdString(dbPath));
    QVERIFY(m_messages.isEmpty());
    // The chosen index is kept for the next session and the timed run.
    QCOMPARE(m_settings->value(QStringLiteral("Indexdatei")).toString(), QString::fromStdString(dbPath));

    // Conditions joined by ";" must all hold; the name list gives the columns.
    table->setNameList({"CTYDH", "CTYZYS"});
    auto* view = in<QTableView>(table, "tableView");
    auto* query = in<QLineEdit>(table, "queryBox");
    // Kept to check later that the columns of the answer leave the window's size alone.
    const QSize sizeBefore = table->size();
    // Created before the first query, so no answer can be missed. It counts on through the later
    // queries, each of which waits for the next signal.
    QSignalSpy answered(table, &app::TableWindow::indexQueryAnswered);
    query->setFocus();
    QTest::keyClicks(query, QStringLiteral("CTYDH~caxit; CTYZYS=1"));
    QTest::keyClick(query, Qt::Key_Return);
    // Asked on a worker: Enter returns at once, and the answer follows.
    QCOMPARE(answered.count(), 0);
    // Runs the event loop until the answer signal arrives or ten seconds have passed. The table
    // must not be read before that.
    QVERIFY(answered.wait(10000));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QCOMPARE(table->size(), sizeBefore);  // a wide answer does not widen the window
    // A busy cursor set for the query must be gone once the answer is in.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(headerOf(view), (QStringList{"Datei", "CTYDH", "CTYZYS", "Bauteile"}));
    QList<QStringList> rows = shownRows(view);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0][0].endsWith(QStringLiteral("GB_Yang.prt.1")), qPrintable(rows[0][0]));
    // Datei is followed by the two listed parameters in their order; the count at the end is
    // empty, as the hit is a part.
    QCOMPARE(rows[0].mid(1), (QStringList{"WWW.CAXIT.COM", "1", ""}));
    query->clear();
    // The first condition still holds for the part, but its CTYZYS is 1. No rows therefore shows
    // that one failing condition is enough to drop a file.
    QTest::keyClicks(query, QStringLiteral("CTYDH~caxit; CTYZYS=2"));
    // The button starts the same search as Enter did.
    in<QPushButton>(table, "searchButton")->click();
    QVERIFY(answered.wait(10000));
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(in<QLabel>(table, "noteLabel")->text(), QStringLiteral("Keine Treffer."));

    // Any other text searches every value, in any case.
    query->clear();
    QTest::keyClicks(query, QStringLiteral("caxit"));
    QTest::keyClick(query, Qt::Key_Return);
    QVERIFY(answered.wait(10000));
    QCOMPARE(headerOf(view), (QStringList{"Datei", "Parameter", "Wert"}));
    rows = shownRows(view);
    // Two hits in one file, one row for each value found, in the order in which the part's
    // parameter table lists them.
    QCOMPARE(shownColumn(view, 2), (QStringList{"www.caxIT.com", "WWW.CAXIT.COM"}));
    QCOMPARE(shownColumn(view, 1), (QStringList{QStringLiteral("精诚网"), "CTYDH"}));
    // A system that gives no thread gets its answer all the same, at once.
    {
        // As long as this object lives no thread can be started. The block ends its effect before
        // the remaining steps.
        RefuseThreadStarts refused;
        const qsizetype before = answered.count();
        query->clear();
        QTest::keyClicks(query, QStringLiteral("caxit"));
        QTest::keyClick(query, Qt::Key_Return);
        // Counted right after the key press, with no wait: the query ran within the call, so its
        // signal has already been sent. Counting from "before" leaves the earlier answers out.
        QCOMPARE(answered.count(), before + 1);
        QCOMPARE(shownColumn(view, 2), (QStringList{"www.caxIT.com", "WWW.CAXIT.COM"}));
        QVERIFY(!QApplication::overrideCursor());
    }
    // The same filter and exports as the other views.
    QTest::keyClicks(in<QLineEdit>(table, "filterBox"), QStringLiteral("ctydh"));
    // Two hits are narrowed to the one whose Parameter cell is CTYDH, again whatever the case.
    QCOMPARE(view->model()->rowCount(), 1);
    m_saveAs = root.filePath(QStringLiteral("treffer.csv"));
    in<QPushButton>(table, "csvButton")->click();
    QCOMPARE(m_dialogs.back()[1], root.filePath(QStringLiteral("Index.csv")));
    QVERIFY(readAll(m_saveAs).contains("CTYDH"));
    QVERIFY(!readAll(m_saveAs).contains("www.caxIT.com"));
}

void TableWindowTest::indexProblemsAreSaidInGerman() {
    const QDir root(m_files->path());
    const QString garbage = root.filePath(QStringLiteral("kaputt.db"));
    {
        QFile f(garbage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 equal bytes, and so no header that SQLite would recognise as a database.
        f.write(QByteArray(4096, '\x5a'));
    }
    const QString newer = root.filePath(QStringLiteral("neuer.db"));
    {
        // The block closes the database again before a window tries to open the file.
        Result<index::Database> db = index::Database::open(newer.toStdString(), true);
        QVERIFY(db);
        // Its pages carry checksums as every index's do, so that it is its
        // schema that is refused, not damage.
        QVERIFY(index::reserveChecksumBytes(db->handle()));
        // application_id and user_version are header fields SQLite leaves to the application. With
        // the first one set the file is taken for an index, and the schema number 999 then leads
        // to the message about a newer version.
        QVERIFY(
            db->exec("PRAGMA application_id = 1465011279; PRAGMA user_version = 999; CREATE TABLE meta(k);"));
    }
    struct Case {
        const char* name;
        QString file;  // empty: none chosen
        QString query;
        QString message;
    };
    // The last case pairs a blank query with the garbage file: its search must end with the
    // request for input and not with a complaint about the file.
    const Case cases[] = {
        {"no index chosen", QString(), QStringLiteral("x"),
         QStringLiteral("Der Index konnte nicht geöffnet werden: es ist keine Indexdatei gewählt.")},
        {"missing file", root.filePath(QStringLiteral("fehlt.db")), QStringLiteral("x"),
         QStringLiteral("Der Index konnte nicht geöffnet werden: die Datei ist nicht vorhanden.\n") +
             root.filePath(QStringLiteral("fehlt.db"))},
        {"garbage file", garbage, QStringLiteral("A=1"),
         QStringLiteral("Der Index konnte nicht geöffnet werden: die Datei ist kein WURLO-Index.\n") +
             garbage},
        {"newer schema", newer, QStringLiteral("x"),
         QStringLiteral(
             "Der Index konnte nicht geöffnet werden: er stammt von einer neueren WURLO-Version.\n") +
             newer},
        {"empty query", garbage, QStringLiteral("  "),
         QStringLiteral("Bitte einen Suchtext oder eine Bedingung NAME=WERT eingeben.")},
    };
    // Each case gets a window of its own, so no chosen file carries over to the next.
    for (const Case& c : cases) {
        app::TableWindow table(nullptr);
        table.setMessageHandler(
            [this](const QString& text, MsgBoxButtons buttons) { return answer(text, buttons); });
        m_messages.clear();
        if (!c.file.isEmpty()) {
            table.setOpenFileChooser([&](const QString&, const QString&, const QString&) { return c.file; });
            table.chooseIndexFile();
            // A file that is no index is said as soon as it is chosen, and again at the search.
            if (c.message.startsWith(QStringLiteral("Der Index"))) QCOMPARE(m_messages.value(0), c.message);
            // Only an index that opens is kept as the chosen one.
            QVERIFY(!m_settings->value(QStringLiteral("Indexdatei")).isValid());
            // The message from choosing the file is dropped, so the checks below see what the
            // search itself says.
            m_messages.clear();
        }
        QSignalSpy answered(&table, &app::TableWindow::indexQueryAnswered);
        table.runIndexQuery(c.query);
        // A query that is refused still sends its signal, exactly once. The macro also accepts an
        // answer that came during the call, before there was anything to wait for.
        QTRY_COMPARE(answered.count(), 1);
        // Nobody called showView(): asking a query turns the table to the index view by itself.
        QCOMPARE(table.currentView(), View::Index);
        QVERIFY2(!m_messages.isEmpty(), c.name);
        QCOMPARE(m_messages.back(), c.message);
        QCOMPARE(table.findChild<QTableView*>(QStringLiteral("tableView"))->model()->rowCount(), 0);
    }
}

void TableWindowTest::browserButtonOpensTheSearchOnTheServer() {
    struct Case {
        const char* name;
        QString address;  // [Optionen] Webadresse; empty: not set
        QString query;
        QString opened;   // the address opened; empty: none
        QString message;  // what the window says; empty: nothing
    };
    // In the address the query follows "/?q=", and the slash is added only where the setting lacks
    // it. "=" becomes %3D, ";" becomes %3B and a space %20, while "~" stays; "Ö" is written as its
    // two UTF-8 bytes, %C3%96.
    const Case cases[] = {
        {"no address, no button", {}, {}, {}, {}},
        {"a search on the server",
         QStringLiteral("http://wurlo.example:8080/"),
         QStringLiteral("MATERIAL=C45; BENENNUNG~welle"),
         QStringLiteral("http://wurlo.example:8080/?q=MATERIAL%3DC45%3B%20BENENNUNG~welle"),
         {}},
        {"text in any letters",
         QStringLiteral("https://intern/wurlo"),
         QStringLiteral("Ölschraube"),
         QStringLiteral("https://intern/wurlo/?q=%C3%96lschraube"),
         {}},
        {"nothing to search",
         QStringLiteral("http://wurlo.example"),
         QStringLiteral("  "),
         {},
         QStringLiteral("Bitte einen Suchtext oder eine Bedingung NAME=WERT eingeben.")},
        {"not a web address",
         QStringLiteral("ftp://wurlo.example"),
         QStringLiteral("x"),
         {},
         QStringLiteral(
             "Die Webadresse in den Einstellungen ist keine http- oder https-Adresse: ftp://wurlo.example")},
    };
    for (const Case& c : cases) {
        // The comparisons below do not mention the case, so it is logged in advance.
        qInfo("case: %s", c.name);
        // Written before the store and the window are built, since the address decides whether the
        // window has the button at all.
        m_settings->setValue(QStringLiteral("Webadresse"), c.address);
        m_messages.clear();
        m_store = std::make_unique<QtSettingsStore>();
        m_w = std::make_unique<WindowUnderTest>(m_store.get());
        start();
        app::TableWindow* table = openTable();
        QVERIFY(table);
        in<QTabBar>(table, "viewTabs")->setCurrentIndex(static_cast<int>(View::Index));
        // Searched for directly and not through in(), which would log a warning in the first case,
        // where no button is the right result.
        auto* button = table->findChild<QPushButton*>(QStringLiteral("openInBrowserButton"));
        if (c.address.isEmpty()) {
            QVERIFY(button == nullptr);
            continue;
        }
        QVERIFY(button != nullptr);
        QVERIFY(button->isVisible());
        QStringList opened;
        // Takes the place of the call that would start a browser, and notes the addresses instead.
        table->setUrlOpener([&](const QString& url) { opened << url; });
        in<QLineEdit>(table, "queryBox")->setText(c.query);
        button->click();
        // The whole list is compared: exactly one address is opened in the good cases, and none
        // when the window answers with a message.
        QCOMPARE(opened, c.opened.isEmpty() ? QStringList{} : QStringList{c.opened});
        QCOMPARE(m_messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// moc output, required because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TableWindowTest)
#include "table_window_test.moc"
