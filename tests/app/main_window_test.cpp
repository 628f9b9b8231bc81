// The main window driven through its widgets: start-up, the file panel, the
// output folder panel, the name list, the batch run with its question and
// stop picture, the clock, and shutdown. Every test starts on an empty store.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <ctime>

#include "app/app_host.h"
#include "app/browse_lists.h"
#include "app/controls.h"
#include "app/info_window.h"
#include "app/twips.h"
#include "mainwindow/memory_settings_store.h"
#include "tests/app/app_test_support.h"

using namespace wurlo;
using namespace wurlo::test;

namespace {

void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// A store that counts the writes of each key, to see that shutdown saves once.
class CountingStore : public MemorySettingsStore {
public:
    std::map<std::string, int> writes;
    void WriteSetting(const std::string& app, const std::string& section, const std::string& key,
                      const std::string& value) override {
        ++writes[key];
        MemorySettingsStore::WriteSetting(app, section, key, value);
    }
    std::string read(const std::string& key) const {
        return ReadSetting(kSettingsApp, kSettingsSection, key, "<none>");
    }
};

}  // namespace

class MainWindowTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupOnAnEmptyStore();
    void startupWithAModelFileRunsBeforeTheWindowShows();
    void fileListShowsModelFilesOnlyWhateverTheirCase();
    void pickingAFileRunsTheExtraction();
    void enterInTheFileNameSetsTheFileWithoutARun();
    void folderAndDriveChangesReachTheFileList();
    void outputPanelButtonsAndWhatTheyStore();
    void reportButtonOpensTheReportOnlyWhileItExists();
    void reportIsOpenedAsAnAbsoluteFileWhateverItsPath();
    void driveListShowsTheRecordsDriveAfterARefusedPick();
    void nameListButtons();
    void batchAskedFirstAndRunOnYesOnly();
    void stopPictureCutsTheSearchShort();
    void escAndTheStopPictureEndTheRunWhileFilesAreRead();
    void clockTickAtTheChosenHourStartsTheBatch();
    void timedRunUpdatesTheChosenIndex_data();
    void timedRunUpdatesTheChosenIndex();
    void exitButtonAndCloseSaveTheStoreOnce();
    void closingDuringABatchEndsItAndSavesOnce();
    void messageBoxHasGermanButtonsAndNoIcon();
    void busyPointerIsTheHourglass();

private:
    void start(const std::string& argument = "");
    QString folder(const QString& name) const { return QDir(m_files->path()).filePath(name); }
};

void MainWindowTest::initTestCase() {
    startTestCase();
}

void MainWindowTest::init() {
    startTest();
}

void MainWindowTest::cleanup() {
    QVERIFY2(m_w->answers.empty(), "a prepared answer was not used");
    endTest();
}

void MainWindowTest::start(const std::string& argument) {
    m_w->window().load(argument);
    m_w->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_w->window()));
}

void MainWindowTest::startupOnAnEmptyStore() {
    start();
    Form1& f = m_w->form();
    // The output folder panel opens with the platform's default folder in
    // place of a drive letter.
    QVERIFY(m_w->find<QWidget>("Frame5")->isVisible());
    QCOMPARE(m_w->find<QLineEdit>("txt_Pfad")->text(), QDir::homePath());
    QCOMPARE(itemsOf(m_w->find<QListWidget>("List_param")), QStringList{QStringLiteral("BENENNUNG")});
    QVERIFY(itemsOf(m_w->find<QListWidget>("List_ergeb")).isEmpty());
    QCOMPARE(m_w->find<QLabel>("lbl_status")->text(), QStringLiteral("STATUS"));
    QCOMPARE(m_w->find<QLabel>("ProgressBar1")->width(), 0);
    QCOMPARE(m_w->find<QLineEdit>("txt_file")->text(), QStringLiteral("test.prt.1"));
    QCOMPARE(m_w->find<QComboBox>("combo_zeit")->currentText(), QStringLiteral("keine"));
    QVERIFY(!m_w->find<QWidget>("cmd_exec")->isVisible());
    QVERIFY(!m_w->find<QWidget>("img_stop")->isVisible());
    QVERIFY(!m_w->find<QWidget>("Frame3")->isVisible());
    QVERIFY(f.Timer1.Enabled);
    QCOMPARE(f.Timer1.Interval, 1000);
    QCOMPARE(m_w->window().frameGeometry().size(), QSize(576, 459));
    // The folder lists stand somewhere real, and the panel's label follows.
    QVERIFY(QDir(QString::fromStdString(f.Dir1.Path)).exists());
    QCOMPARE(m_w->find<QLabel>("lbl_Dir")->text(), QString::fromStdString(f.Dir1.Path));
}

void MainWindowTest::startupWithAModelFileRunsBeforeTheWindowShows() {
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    m_settings->setValue(QStringLiteral("lbl_cnt.Caption"), QStringLiteral("2"));
    m_settings->setValue(QStringLiteral("0"), QStringLiteral("BENENNUNG"));
    m_settings->setValue(QStringLiteral("1"), QStringLiteral("MATERIAL"));
    const QString model = exampleFile("getriebe.asm.3");

    m_w->window().load(model.toStdString());
    QVERIFY(!m_w->window().isVisible());
    QCOMPARE(m_w->find<QLabel>("lbl_File")->text(), model);
    QCOMPARE(itemsOf(m_w->find<QListWidget>("List_ergeb")),
             (QStringList{QStringLiteral("Stirnradgetriebe 2-stufig"), QStringLiteral("Baugruppe")}));
    const QStringList components = itemsOf(m_w->find<QListWidget>("List_ASM"));
    QVERIFY(components.size() > 12);
    QVERIFY(components.contains(QStringLiteral("ÖLSCHRAUBE_M16")));
    const QString report = reportFileFor(m_files->path(), QStringLiteral("getriebe.asm.3"));
    QVERIFY(QFile::exists(report));
    QVERIFY(m_w->find<QLabel>("Pfad")->text().endsWith(QStringLiteral("getriebe__Parameter.txt")));
    QVERIFY(!m_w->find<QWidget>("cmd_exec")->isHidden());
    QVERIFY(m_w->find<QWidget>("Image1")->isHidden());

    m_w->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_w->window()));
    QVERIFY(m_w->find<QWidget>("cmd_exec")->isVisible());
}

void MainWindowTest::fileListShowsModelFilesOnlyWhateverTheirCase() {
    const QString cad = folder(QStringLiteral("cad"));
    QVERIFY(QDir().mkpath(cad));
    for (const char* name :
         {"welle.prt.3", "welle.prt.4", "HAUS.ASM.1", "notes.txt", "welle.prt", "plan.drw.1"}) {
        QFile file(QDir(cad).filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_settings->setValue(QStringLiteral("Dir1.Path"), cad);
    start();
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    QCOMPARE(itemsOf(m_w->find<QListWidget>("File1")),
             (QStringList{QStringLiteral("HAUS.ASM.1"), QStringLiteral("welle.prt"),
                          QStringLiteral("welle.prt.3"), QStringLiteral("welle.prt.4")}));
}

void MainWindowTest::pickingAFileRunsTheExtraction() {
    m_settings->setValue(QStringLiteral("Dir1.Path"), examplesDir());
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    start();
    auto* panel = m_w->find<QWidget>("Frame3");
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->x(), app::toPixels(1000));
    QCOMPARE(m_w->window().frameGeometry().width(), 576);  // opening does not widen the window

    clickItem(m_w->find<QListWidget>("File1"), QStringLiteral("ritzel_z17.prt.2"));
    QVERIFY(!panel->isVisible());
    QCOMPARE(m_w->find<QLabel>("lbl_File")->text(),
             QDir(examplesDir()).filePath(QStringLiteral("ritzel_z17.prt.2")));
    QCOMPARE(m_w->find<QLineEdit>("txt_file")->text(), QStringLiteral("ritzel_z17.prt.2"));
    QCOMPARE(itemsOf(m_w->find<QListWidget>("List_ergeb")), QStringList{QStringLiteral("Ritzel z17 m2.5")});
    QVERIFY(QFile::exists(reportFileFor(m_files->path(), QStringLiteral("ritzel_z17.prt.2"))));
    QVERIFY(m_w->find<QWidget>("cmd_exec")->isVisible());
    QCOMPARE(m_w->find<QLabel>("ProgressBar1")->width(), app::toPixels(3600));
}

void MainWindowTest::enterInTheFileNameSetsTheFileWithoutARun() {
    const QString cad = folder(QStringLiteral("cad"));
    QVERIFY(copyExample("ritzel_z17.prt.2", cad));
    m_settings->setValue(QStringLiteral("Dir1.Path"), cad);
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    start();
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    clickItem(m_w->find<QListWidget>("File1"), QStringLiteral("ritzel_z17.prt.2"));
    const QStringList results = itemsOf(m_w->find<QListWidget>("List_ergeb"));
    QVERIFY(!results.isEmpty());

    auto* panel = m_w->find<QWidget>("Frame3");
    auto* name = m_w->find<QLineEdit>("txt_file");
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    typeInto(name, QString());
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY2(panel->isVisible(), "Enter in an empty box does nothing");

    typeInto(name, QStringLiteral("test.prt.1"));
    QVERIFY(panel->isVisible());  // typing alone does nothing
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(!panel->isVisible());
    QCOMPARE(m_w->find<QLabel>("lbl_File")->text(), QDir(cad).filePath(QStringLiteral("test.prt.1")));
    QCOMPARE(name->text(), QStringLiteral("test.prt.1"));
    QCOMPARE(itemsOf(m_w->find<QListWidget>("List_ergeb")), results);  // no run
    QVERIFY(!m_w->find<QWidget>("cmd_exec")->isVisible());
}

void MainWindowTest::folderAndDriveChangesReachTheFileList() {
    const QString cad = folder(QStringLiteral("cad"));
    QVERIFY(copyExample("deckel.prt.6", folder(QStringLiteral("cad/sub"))));
    m_settings->setValue(QStringLiteral("Dir1.Path"), cad);
    start();
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    auto* folders = m_w->find<app::FolderList>("Dir1");
    QVERIFY(itemsOf(m_w->find<QListWidget>("File1")).isEmpty());

    chooseFolder(folders, QDir(cad).filePath(QStringLiteral("sub")));
    QCOMPARE(QString::fromStdString(m_w->form().Dir1.Path), QDir(cad).filePath(QStringLiteral("sub")));
    QCOMPARE(m_w->find<QLabel>("lbl_Dir")->text(), QDir(cad).filePath(QStringLiteral("sub")));
    QCOMPARE(itemsOf(m_w->find<QListWidget>("File1")), QStringList{QStringLiteral("deckel.prt.6")});

    // Back up the chain of parent folders.
    chooseFolder(folders, cad);
    QCOMPARE(m_w->find<QLabel>("lbl_Dir")->text(), cad);
    QVERIFY(itemsOf(m_w->find<QListWidget>("File1")).isEmpty());

    // The root drive moves the folder list to a folder on it.
    auto* drives = m_w->find<app::DriveList>("Drive1");
    const int root = drives->findData(QByteArray("/"));
    QVERIFY(root >= 0);
    drives->setCurrentIndex(root);
    emit drives->activated(root);
    QVERIFY(QDir(QString::fromStdString(m_w->form().Dir1.Path)).exists());
    QCOMPARE(m_w->find<QLabel>("lbl_Dir")->text(), QString::fromStdString(m_w->form().Dir1.Path));
}

void MainWindowTest::outputPanelButtonsAndWhatTheyStore() {
    const QString out = folder(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path());
    m_settings->setValue(QStringLiteral("Dir2.Path"), m_files->path());
    start();
    auto* panel = m_w->find<QWidget>("Frame5");
    auto* outputFolder = m_w->find<QLineEdit>("txt_Pfad");
    QVERIFY(!panel->isVisible());
    QTest::mouseClick(m_w->find<QPushButton>("cmd_opts"), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    QTest::mouseClick(m_w->find<QPushButton>("cmd_opts"), Qt::LeftButton);  // again: nothing changes
    QVERIFY(panel->isVisible());

    // A folder chosen in the list becomes the output folder at once...
    chooseFolder(m_w->find<app::FolderList>("Dir2"), out);
    QCOMPARE(outputFolder->text(), out);
    // ... "speichern" adds the separator and stores it, the panel stays.
    QTest::mouseClick(m_w->find<QPushButton>("cmd_Datei"), Qt::LeftButton);
    QCOMPARE(outputFolder->text(), out + QLatin1Char('/'));
    QCOMPARE(m_settings->value(QStringLiteral("txt_Pfad.Text")).toString(), out + QLatin1Char('/'));
    QVERIFY(panel->isVisible());

    // Typed text wins over the list at "OK"; the list's folder is stored too.
    typeInto(outputFolder, QStringLiteral("/tmp/getippt"));
    QTest::mouseClick(m_w->find<QPushButton>("cmd_exitdatei"), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    QCOMPARE(m_settings->value(QStringLiteral("txt_Pfad.Text")).toString(), QStringLiteral("/tmp/getippt"));
    QCOMPARE(m_settings->value(QStringLiteral("Dir2.Path")).toString(), out);

    // A root gets no separator added.
    QTest::mouseClick(m_w->find<QPushButton>("cmd_opts"), Qt::LeftButton);
    chooseFolder(m_w->find<app::FolderList>("Dir2"), QStringLiteral("/"));
    QTest::mouseClick(m_w->find<QPushButton>("cmd_Datei"), Qt::LeftButton);
    QCOMPARE(outputFolder->text(), QStringLiteral("/"));
}

void MainWindowTest::reportButtonOpensTheReportOnlyWhileItExists() {
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    start(exampleFile("deckel.prt.6").toStdString());
    auto* open = m_w->find<QPushButton>("cmd_exec");
    QVERIFY(open->isVisible());
    const QString report = reportFileFor(m_files->path(), QStringLiteral("deckel.prt.6"));
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(m_w->opened.size(), size_t(1));
    QCOMPARE(QDir::cleanPath(m_w->opened.front().toLocalFile()), report);

    QVERIFY(QFile::remove(report));
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(m_w->opened.size(), size_t(1));
    QVERIFY(open->isVisible());
}

// An empty output folder gives a report path relative to the current folder,
// and a folder may be named like a link; the report is still opened as the
// file it is.
void MainWindowTest::reportIsOpenedAsAnAbsoluteFileWhateverItsPath() {
    const QUrl relative = app::AppHost::fileUrl("welle__Parameter.txt");
    QVERIFY(relative.isLocalFile());
    QCOMPARE(relative.toLocalFile(),
             QDir::current().absoluteFilePath(QStringLiteral("welle__Parameter.txt")));
    const QUrl linkLike = app::AppHost::fileUrl("mailto:x/welle__Parameter.txt");
    QVERIFY(linkLike.isLocalFile());
    QVERIFY(linkLike.toLocalFile().endsWith(QStringLiteral("/mailto:x/welle__Parameter.txt")));
}

// The user picks a drive that cannot be read; the record keeps its drive,
// and the list must show that one again, not the refused pick.
void MainWindowTest::driveListShowsTheRecordsDriveAfterARefusedPick() {
    app::DriveList drives(nullptr);
    drives.showDrive("/");
    drives.addItem(QStringLiteral("/nicht-bereit"), QByteArray("/nicht-bereit"));
    drives.setCurrentIndex(drives.findData(QByteArray("/nicht-bereit")));
    drives.showDrive("/");
    QCOMPARE(drives.currentData().toString(), QStringLiteral("/"));
}

void MainWindowTest::nameListButtons() {
    start();
    auto* names = m_w->find<QListWidget>("List_param");
    auto* entry = m_w->find<QLineEdit>("txt_feed");
    auto* add = m_w->find<QPushButton>("cmd_add");
    // The keyboard focus alone selects nothing: no click, and "-" removes nothing.
    names->setFocus();
    QCOMPARE(m_w->form().List_param.ListIndex, -1);
    QCOMPARE(m_w->form().lbl_cnt, std::string("1"));
    QTest::mouseClick(m_w->find<QPushButton>("cdm_rem"), Qt::LeftButton);
    QCOMPARE(names->count(), 1);
    typeInto(entry, QStringLiteral("benennung"));
    QCOMPARE(m_w->form().txt_feed, std::string("benennung"));
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(entry->text(), QStringLiteral("BENENNUNG"));
    QCOMPARE(itemsOf(names), (QStringList{QStringLiteral("BENENNUNG"), QStringLiteral("BENENNUNG")}));
    typeInto(entry, QStringLiteral("material"));
    QTest::mouseClick(add, Qt::LeftButton);
    typeInto(entry, QStringLiteral("gewicht"));
    QTest::mouseClick(add, Qt::LeftButton);

    // A click on an entry puts its index and text where they belong.
    clickItem(names, QStringLiteral("MATERIAL"));
    QCOMPARE(m_w->form().lbl_cnt, std::string("2"));
    QCOMPARE(entry->text(), QStringLiteral("MATERIAL"));
    // The keyboard moving the selection counts as a click.
    QTest::keyClick(names, Qt::Key_Down);
    QCOMPARE(m_w->form().lbl_cnt, std::string("3"));
    QCOMPARE(entry->text(), QStringLiteral("GEWICHT"));

    QTest::mouseClick(m_w->find<QPushButton>("cdm_rem"), Qt::LeftButton);
    QCOMPARE(itemsOf(names), (QStringList{QStringLiteral("BENENNUNG"), QStringLiteral("BENENNUNG"),
                                          QStringLiteral("MATERIAL")}));
    // Nothing selected now: "-" does nothing.
    QTest::mouseClick(m_w->find<QPushButton>("cdm_rem"), Qt::LeftButton);
    QCOMPARE(names->count(), 3);

    QTest::mouseClick(m_w->find<QPushButton>("cmd_clear"), Qt::LeftButton);
    QCOMPARE(names->count(), 0);
    QCOMPARE(entry->text(), QStringLiteral("GEWICHT"));
}

void MainWindowTest::batchAskedFirstAndRunOnYesOnly() {
    const QString tree = folder(QStringLiteral("tree"));
    QVERIFY(copyExample("getriebe.asm.3", tree));
    QVERIFY(copyExample("ritzel_z17.prt.2", QDir(tree).filePath(QStringLiteral("teile"))));
    QVERIFY(copyExample("deckel.prt.6", tree));
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree);
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    start();
    const QString question =
        QStringLiteral("Wollen Sie jetzt das gesamte Verzeichnis nach Parametern durchsuchen lassen ?\n") +
        tree;
    auto* panel = m_w->find<QWidget>("Frame3");
    auto* found = m_w->find<QListWidget>("List1");

    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    m_w->answers = {MsgBoxResult::No};
    QTest::mouseClick(m_w->find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);
    QCOMPARE(m_w->questions, QStringList{question});
    QVERIFY(panel->isVisible());
    QCOMPARE(found->count(), 0);

    m_w->answers = {MsgBoxResult::Yes};
    QTest::mouseClick(m_w->find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);
    QCOMPARE(m_w->questions, (QStringList{question, question}));
    QVERIFY(!panel->isVisible());
    // Part files first, the start folder's own before those below it; then assemblies.
    QCOMPARE(itemsOf(found), (QStringList{QDir(tree).filePath(QStringLiteral("deckel.prt.6")),
                                          QDir(tree).filePath(QStringLiteral("teile/ritzel_z17.prt.2")),
                                          QDir(tree).filePath(QStringLiteral("getriebe.asm.3"))}));
    for (const char* model : {"deckel.prt.6", "ritzel_z17.prt.2", "getriebe.asm.3"})
        QVERIFY2(QFile::exists(reportFileFor(m_files->path(), QString::fromLatin1(model))), model);
    QCOMPARE(m_w->find<QLabel>("lbl_File")->text(), QDir(tree).filePath(QStringLiteral("getriebe.asm.3")));
    QVERIFY(!m_w->find<QWidget>("img_stop")->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(m_w->find<QWidget>("cmd_exec")->isVisible());
}

void MainWindowTest::stopPictureCutsTheSearchShort() {
    const QString tree = folder(QStringLiteral("tree"));
    QVERIFY(copyExample("deckel.prt.6", tree));
    QVERIFY(copyExample("ritzel_z17.prt.2", QDir(tree).filePath(QStringLiteral("tief"))));
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree);
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    start();
    auto* stop = m_w->find<app::PictureBox>("img_stop");

    // The run hides the file panel; as soon as the search lets events
    // through, the user opens the panel again and clicks the stop picture.
    int clicks = 0;
    QTimer clicker;
    connect(&clicker, &QTimer::timeout, this, [&] {
        if (!m_w->form().img_stop.Enabled) return;
        QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
        QVERIFY(stop->isVisible());
        QTest::mouseClick(stop, Qt::LeftButton);
        ++clicks;
        clicker.stop();
    });
    clicker.start(0);
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    m_w->answers = {MsgBoxResult::Yes};
    QTest::mouseClick(m_w->find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);

    QCOMPARE(clicks, 1);
    QVERIFY(m_w->questions.contains(QStringLiteral("Die Suche wurde abgebrochen !")));
    QCOMPARE(m_w->form().lbl_stop, std::string("1"));
    // The folder below the start folder was never entered.
    QCOMPARE(itemsOf(m_w->find<QListWidget>("List1")),
             QStringList{QDir(tree).filePath(QStringLiteral("deckel.prt.6"))});
    QVERIFY(QFile::exists(reportFileFor(m_files->path(), QStringLiteral("deckel.prt.6"))));
    QVERIFY(!stop->isVisible());
    QVERIFY(m_w->find<QWidget>("cmd_verzeichnis")->isEnabled());
}

void MainWindowTest::escAndTheStopPictureEndTheRunWhileFilesAreRead() {
    // Enough files that reading them takes many turns of the event pump.
    const QString tree = folder(QStringLiteral("tree"));
    constexpr int kFiles = 600;
    QVERIFY(copyExample("deckel.prt.6", tree));
    for (int i = 1; i < kFiles; ++i)
        QVERIFY(QFile::copy(QDir(tree).filePath(QStringLiteral("deckel.prt.6")),
                            QDir(tree).filePath(QStringLiteral("teil%1.prt.1").arg(i))));
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree);
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    start();
    auto* status = m_w->find<QLabel>("lbl_status");
    auto* stop = m_w->find<app::PictureBox>("img_stop");

    for (const bool byEscape : {true, false}) {
        // As soon as the files are being read, the user stops the run.
        QString statusAtStop;
        size_t doneAtStop = 0;
        QTimer stopper;
        connect(&stopper, &QTimer::timeout, this, [&] {
            Form1& f = m_w->form();
            // The reading has begun, with its count in the status line.
            if (!f.IsBatchRunning() || !f.img_stop.Enabled || f.lbl_status.rfind("Datei ", 0) != 0) return;
            stopper.stop();
            statusAtStop = QString::fromStdString(f.lbl_status);
            doneAtStop = f.batchTable.rows.size();
            if (byEscape) {
                QTest::keyClick(m_w->find<QLineEdit>("txt_feed"), Qt::Key_Escape);
            } else {
                QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
                QVERIFY(stop->isVisible() && stop->isEnabled());
                QTest::mouseClick(stop, Qt::LeftButton);
            }
        });
        stopper.start(0);
        QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
        m_w->answers = {MsgBoxResult::Yes};
        QTest::mouseClick(m_w->find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);

        QVERIFY2(!statusAtStop.isEmpty(), "the run was never seen reading");
        QVERIFY2(statusAtStop.startsWith(QStringLiteral("Datei ")) &&
                     statusAtStop.endsWith(QStringLiteral(" von %1").arg(kFiles)),
                 qPrintable(statusAtStop));
        // The file in hand is finished; no further file is begun.
        const size_t done = m_w->form().batchTable.rows.size();
        QVERIFY2(done <= doneAtStop + 1, qPrintable(QStringLiteral("%1 after %2").arg(done).arg(doneAtStop)));
        QVERIFY(done < size_t{kFiles});
        QCOMPARE(
            status->text(),
            QStringLiteral("Abgebrochen: %1 von %2 gelesen, %1 gespeichert, 0 Fehler").arg(done).arg(kFiles));
        QVERIFY(!stop->isVisible());
        QVERIFY(m_w->find<QWidget>("cmd_verzeichnis")->isEnabled());
        m_w->questions.clear();
    }
}

void MainWindowTest::clockTickAtTheChosenHourStartsTheBatch() {
    const QString tree = folder(QStringLiteral("tree"));
    QVERIFY(copyExample("deckel.prt.6", tree));
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree);
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    const auto at = localTime(2024, 5, 14, 14, 35);
    m_w->window().host().setClock([at] { return at; });
    start();
    QCOMPARE(m_w->find<QLabel>("lbl_time")->text(), QStringLiteral("Uhrzeit"));

    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    auto* hour = m_w->find<QComboBox>("combo_zeit");
    typeInto(hour->lineEdit(), QStringLiteral("14"));
    QCOMPARE(m_w->form().combo_zeit, std::string("14"));

    // No question: the run starts at the next tick of the one-second clock.
    QTRY_VERIFY_WITH_TIMEOUT(m_w->find<QListWidget>("List1")->count() == 1, 5000);
    QCOMPARE(m_w->find<QLabel>("lbl_time")->text(), QStringLiteral("14:35:00"));
    QCOMPARE(hour->currentText(), QStringLiteral("keine"));
    QVERIFY(m_w->questions.isEmpty());
    QVERIFY(QFile::exists(reportFileFor(m_files->path(), QStringLiteral("deckel.prt.6"))));
    // No index chosen: none is made, the status line is the run's own.
    QVERIFY(!m_w->find<QLabel>("lbl_status")->text().startsWith(QStringLiteral("Index")));
}

void MainWindowTest::timedRunUpdatesTheChosenIndex_data() {
    QTest::addColumn<QByteArray>("before");  // the index file's bytes before the run; empty: none
    QTest::addColumn<QString>("status");
    QTest::newRow("new index") << QByteArray()
                               << QStringLiteral(
                                      "Index aktualisiert: 2 gelesen, 0 unver\u00e4ndert, 0 entfernt");
    QTest::newRow("a file that is no index") << QByteArray("no database here\n")
                                             << QStringLiteral(
                                                    "Index nicht aktualisiert: die Indexdatei ist kein "
                                                    "WURLO-Index dieses Ordners");
}

void MainWindowTest::timedRunUpdatesTheChosenIndex() {
    QFETCH(QByteArray, before);
    QFETCH(QString, status);
    const QString tree = folder(QStringLiteral("tree"));
    QVERIFY(copyExample("deckel.prt.6", tree));
    QVERIFY(copyExample("getriebe.asm.3", tree));
    const QString index = folder(QStringLiteral("vault.db"));
    if (!before.isEmpty()) {
        QFile file(index);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree);
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    m_settings->setValue(QStringLiteral("Indexdatei"), index);
    const auto at = localTime(2024, 5, 14, 3);
    m_w->window().host().setClock([at] { return at; });
    start();
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    typeInto(m_w->find<QComboBox>("combo_zeit")->lineEdit(), QStringLiteral("03"));

    QTRY_COMPARE_WITH_TIMEOUT(m_w->find<QLabel>("lbl_status")->text(), status, 10000);
    QVERIFY(QFile::exists(index));
    if (!before.isEmpty()) {
        QFile file(index);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    QVERIFY(m_w->questions.isEmpty());
}

void MainWindowTest::exitButtonAndCloseSaveTheStoreOnce() {
    for (const bool byButton : {true, false}) {
        CountingStore store;
        WindowUnderTest w(&store);
        w.window().load("");
        w.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
        QTest::mouseClick(w.find<QPushButton>("cmd_info"), Qt::LeftButton);
        QPointer<app::InfoWindow> info = w.window().infoWindow();
        QVERIFY(info);
        typeInto(w.find<QLineEdit>("txt_feed"), QStringLiteral("material"));
        QTest::mouseClick(w.find<QPushButton>("cmd_add"), Qt::LeftButton);
        clickItem(w.find<QListWidget>("List_param"),
                  QStringLiteral("BENENNUNG"));  // lbl_cnt holds an index now

        if (byButton)
            QTest::mouseClick(w.find<QPushButton>("cmd_exit"), Qt::LeftButton);
        else
            w.window().close();
        QVERIFY(!w.window().isVisible());
        QTRY_VERIFY(!info);  // the info window went with it
        QCOMPARE(store.writes["lbl_cnt.Caption"], 1);
        QCOMPARE(store.read("lbl_cnt.Caption"), std::string("2"));
        QCOMPARE(store.read("0"), std::string("BENENNUNG"));
        QCOMPARE(store.read("1"), std::string("MATERIAL"));
        QCOMPARE(store.read("Dir1.Path"), w.form().Dir1.Path);
        QCOMPARE(store.read("txt_Pfad.Text"), w.form().txt_Pfad);
        w.window().close();  // a second close saves nothing more
        QCOMPARE(store.writes["lbl_cnt.Caption"], 1);
    }
}

void MainWindowTest::closingDuringABatchEndsItAndSavesOnce() {
    const QString tree = folder(QStringLiteral("tree"));
    for (const char* name : {"deckel.prt.6", "ritzel_z17.prt.2", "zahnrad_z51.prt.2"})
        QVERIFY(copyExample(name, tree));
    const QString out = folder(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    CountingStore store;
    store.WriteSetting(kSettingsApp, kSettingsSection, "Dir1.Path", tree.toStdString());
    store.WriteSetting(kSettingsApp, kSettingsSection, "txt_Pfad.Text",
                       (out + QLatin1Char('/')).toStdString());
    store.writes.clear();
    WindowUnderTest w(&store);
    w.window().load("");
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));

    // The user closes the window while the search is still collecting.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (w.form().List1.ListCount() == 0) return;
        closer.stop();
        w.window().close();
    });
    closer.start(0);
    QTest::mouseClick(w.find<QPushButton>("cmd_file"), Qt::LeftButton);
    w.answers = {MsgBoxResult::Yes};
    QTest::mouseClick(w.find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);

    QVERIFY(!w.window().isVisible());
    QVERIFY(w.window().isUnloaded());
    QCOMPARE(store.writes["lbl_cnt.Caption"], 1);
    // The run ended with the window: no file was processed, nothing more asked.
    QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
    QCOMPARE(w.questions.size(), 1);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!w.form().IsBusy());
}

void MainWindowTest::messageBoxHasGermanButtonsAndNoIcon() {
    struct Case {
        MsgBoxButtons buttons;
        const char* click;
        QStringList captions;
        MsgBoxResult answer;
    };
    const Case cases[] = {
        {MsgBoxButtons::YesNo, "Ja", {QStringLiteral("Ja"), QStringLiteral("Nein")}, MsgBoxResult::Yes},
        {MsgBoxButtons::YesNo, "Nein", {QStringLiteral("Ja"), QStringLiteral("Nein")}, MsgBoxResult::No},
        {MsgBoxButtons::OK, "OK", {QStringLiteral("OK")}, MsgBoxResult::OK},
    };
    for (const Case& c : cases) {
        QStringList seen;
        QString title;
        QMessageBox::Icon icon = QMessageBox::Information;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* button : box->buttons()) {
                seen << button->text();
                if (button->text() == QLatin1String(c.click)) button->click();
            }
        });
        const MsgBoxResult answer =
            app::AppHost::showMessageBox(nullptr, QStringLiteral("Frage ?"), c.buttons);
        QCOMPARE(answer, c.answer);
        QCOMPARE(title, QStringLiteral("Wurlo"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        seen.sort();
        QStringList expected = c.captions;
        expected.sort();
        QCOMPARE(seen, expected);
    }
}

void MainWindowTest::busyPointerIsTheHourglass() {
    app::AppHost& host = m_w->window().host();
    host.SetBusyPointer(true);
    host.SetBusyPointer(true);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    host.SetBusyPointer(false);
    QVERIFY(!QApplication::overrideCursor());
    host.SetBusyPointer(false);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
