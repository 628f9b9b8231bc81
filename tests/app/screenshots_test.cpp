// Renders the windows to PNG files in the build folder, so that a person can
// look at the layout: captions cut off, controls that overlap, pictures.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/info_window.h"
#include "app/table_window.h"
#include "tests/app/app_test_support.h"
#include "tests/support/real_data.h"

using namespace wurlo;
using namespace wurlo::test;

class ScreenshotsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void standardSize();
    void filePanelOpen();
    void outputPanelOpen();
    void afterAssemblyRun();
    void infoWindow();
    void tableWindow();
    void billOfMaterials();
    void folderRunReadingStoppedAndFinished();
    void statusLines();
    void modelFacts();
    void versions();

private:
    void save(QWidget& widget, const char* name);
    // The table window of a model file in one of its views, saved as `name`.
    void saveTableView(const std::string& file, app::TableWindow::View view, const char* name);

    std::unique_ptr<TemporarySettings> m_settings;
    QTemporaryDir m_out;
};

void ScreenshotsTest::initTestCase() {
    m_settings = std::make_unique<TemporarySettings>();
    QVERIFY(QDir().mkpath(QStringLiteral(WURLO_SCREENSHOT_DIR)));
}

void ScreenshotsTest::init() {
    m_settings->clear();
    // A stored output folder keeps the output panel closed; the file panel
    // lists the examples.
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_out.path() + QLatin1Char('/'));
    m_settings->setValue(QStringLiteral("Dir1.Path"), examplesDir());
    m_settings->setValue(QStringLiteral("Dir2.Path"), m_out.path());
    m_settings->setValue(QStringLiteral("lbl_cnt.Caption"), QStringLiteral("4"));
    m_settings->setValue(QStringLiteral("0"), QStringLiteral("BENENNUNG"));
    m_settings->setValue(QStringLiteral("1"), QStringLiteral("MATERIAL"));
    m_settings->setValue(QStringLiteral("2"), QStringLiteral("GEWICHT"));
    m_settings->setValue(QStringLiteral("3"), QStringLiteral("ZEICHNUNGSNR"));
}

void ScreenshotsTest::save(QWidget& widget, const char* name) {
    // Pictures taken at a scale factor carry it in their names.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString prefix = scale.isEmpty() ? QString() : QStringLiteral("scale") + scale + QLatin1Char('_');
    const QString file =
        QDir(QStringLiteral(WURLO_SCREENSHOT_DIR)).filePath(prefix + QString::fromLatin1(name));
    QVERIFY2(widget.grab().save(file), qPrintable(file));
    qInfo("wrote %s", qPrintable(file));
}

void ScreenshotsTest::standardSize() {
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load("");
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    save(w.window(), "main_standard.png");
}

void ScreenshotsTest::filePanelOpen() {
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load("");
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    QTest::mouseClick(w.find<QPushButton>("cmd_file"), Qt::LeftButton);
    save(w.window(), "main_file_panel.png");
}

void ScreenshotsTest::outputPanelOpen() {
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load("");
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    QTest::mouseClick(w.find<QPushButton>("cmd_opts"), Qt::LeftButton);
    save(w.window(), "main_output_panel.png");
}

void ScreenshotsTest::afterAssemblyRun() {
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load(exampleFile("getriebe.asm.3").toStdString());
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    save(w.window(), "main_after_assembly_run.png");
    // The whole layout, with the component list and the probe display below.
    w.window().resize(972, 701);
    save(w.window(), "main_after_assembly_run_whole.png");
}

void ScreenshotsTest::infoWindow() {
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load("");
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    QTest::mouseClick(w.find<QPushButton>("cmd_info"), Qt::LeftButton);
    QVERIFY(w.window().infoWindow());
    save(*w.window().infoWindow(), "info_window.png");
}

void ScreenshotsTest::tableWindow() {
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load(exampleFile("getriebe.asm.3").toStdString());
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    QTest::mouseClick(w.find<QPushButton>("cmd_tabelle"), Qt::LeftButton);
    app::TableWindow* table = w.window().tableWindow();
    QVERIFY(table);
    QVERIFY(QTest::qWaitForWindowExposed(table));
    QCOMPARE(table->currentView(), app::TableWindow::View::Components);
    QTest::qWait(50);
    save(*table, "table_components.png");

    // After a batch over the examples, one row per file.
    w.form().lbl_Dir = examplesDir().toStdString();
    w.answers = {MsgBoxResult::Yes};
    QTest::mouseClick(w.find<QPushButton>("cmd_file"), Qt::LeftButton);
    QTest::mouseClick(w.find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);
    QCOMPARE(table->currentView(), app::TableWindow::View::Batch);
    QTest::qWait(50);
    save(*table, "table_batch.png");
    save(w.window(), "main_with_table_button.png");
}

void ScreenshotsTest::saveTableView(const std::string& file, app::TableWindow::View view, const char* name) {
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load(file);
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    QTest::mouseClick(w.find<QPushButton>("cmd_tabelle"), Qt::LeftButton);
    app::TableWindow* table = w.window().tableWindow();
    QVERIFY(table);
    QVERIFY(QTest::qWaitForWindowExposed(table));
    table->showView(view);
    QTest::qWait(50);
    save(*table, name);
}

void ScreenshotsTest::billOfMaterials() {
    const auto top = test::realModelFile("asm0007.asm.2");
    if (!top) QSKIP("no real model files");
    saveTableView(top->string(), app::TableWindow::View::Bom, "table_bom.png");
}

void ScreenshotsTest::folderRunReadingStoppedAndFinished() {
    // Enough files that the reading is seen, and stopped, half way.
    QTemporaryDir tree;
    constexpr int kFiles = 2000;
    const QString first = QDir(tree.path()).filePath(QStringLiteral("deckel.prt.6"));
    QVERIFY(QFile::copy(exampleFile("deckel.prt.6"), first));
    for (int i = 1; i < kFiles; ++i)
        QVERIFY(QFile::copy(first, QDir(tree.path()).filePath(QStringLiteral("teil%1.prt.1").arg(i))));
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree.path());
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load("");
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));

    for (const bool stop : {true, false}) {
        bool seen = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            Form1& f = w.form();
            // What the user sees: the count in the status line, some files read.
            const QString shown = w.find<QLabel>("lbl_status")->text();
            if (!f.IsBatchRunning() || !shown.startsWith(QStringLiteral("Datei ")) ||
                f.batchTable.rows.empty())
                return;
            watcher.stop();
            seen = true;
            if (!stop) return;
            save(w.window(), "main_run_reading.png");
            QTest::keyClick(w.find<QLineEdit>("txt_feed"), Qt::Key_Escape);
        });
        watcher.start(0);
        QTest::mouseClick(w.find<QPushButton>("cmd_file"), Qt::LeftButton);
        w.answers = {MsgBoxResult::Yes};
        QTest::mouseClick(w.find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);
        QVERIFY2(seen, "the reading was never seen");
        save(w.window(), stop ? "main_run_stopped.png" : "main_run_finished.png");
    }
}

void ScreenshotsTest::statusLines() {
    QTemporaryDir files;
    const QString cut = QDir(files.path()).filePath(QStringLiteral("abgeschnitten.prt.1"));
    {
        QFile example(exampleFile("deckel.prt.6"));
        QVERIFY(example.open(QIODevice::ReadOnly));
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(example.read(1000));
    }
    const QString empty = QDir(files.path()).filePath(QStringLiteral("leer.prt.1"));
    QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
    struct Shot {
        const char* name;
        QString model;
        QString output;  // the report folder; empty: the one of init()
    };
    const Shot shots[] = {
        {"status_report_not_saved.png", exampleFile("ritzel_z17.prt.2"),
         QDir(files.path()).filePath(QStringLiteral("ein/ordner/der/nicht/da/ist"))},
        {"status_damaged_file.png", cut, {}},
        {"status_no_model_file.png", empty, {}},
    };
    for (const Shot& shot : shots) {
        if (!shot.output.isEmpty()) m_settings->setValue(QStringLiteral("txt_Pfad.Text"), shot.output + '/');
        QtSettingsStore store;
        WindowUnderTest w(&store);
        w.window().load(shot.model.toStdString());
        w.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
        save(w.window(), shot.name);
        init();
    }
}

// The parameters of a part with its preview, mass, material and units.
void ScreenshotsTest::modelFacts() {
    const auto part = test::realModelFile("bearing.prt.9");
    if (!part) QSKIP("no real model files");
    saveTableView(part->string(), app::TableWindow::View::Parameters, "table_parameters_facts.png");
}

// Two versions of a model compared, their previews side by side.
void ScreenshotsTest::versions() {
    const auto bearing = test::realModelFile("bearing.prt.9");
    const auto mirrored = test::realModelFile("bearing_mir.prt.1");
    if (!bearing || !mirrored) QSKIP("no real model files");
    QTemporaryDir dir;
    QVERIFY(
        QFile::copy(QString::fromStdString(bearing->string()), dir.filePath(QStringLiteral("lager.prt.1"))));
    QVERIFY(
        QFile::copy(QString::fromStdString(mirrored->string()), dir.filePath(QStringLiteral("lager.prt.2"))));
    QtSettingsStore store;
    app::TableWindow table(&store);
    table.showModel(dir.filePath(QStringLiteral("lager.prt.2")).toStdString());
    table.showView(app::TableWindow::View::Versions);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTest::qWait(50);
    save(table, "table_versions.png");
}

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
