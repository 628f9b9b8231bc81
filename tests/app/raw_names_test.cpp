// File and folder names that are not UTF-8, as model files copied from old
// Windows shares have them (Windows-1252 bytes), driven through the window:
// the lists show them readably and hand the record the exact bytes, so the
// folder is entered, the file is read and the report gets the right name.
// A name on the command line reaches the record as its bytes too, the report
// is opened under its own name and a message shows such a name readably.
#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/app_host.h"
#include "app/browse_lists.h"
#include "app/start_arguments.h"
#include "app/text_conv.h"
#include "tests/app/app_test_support.h"
#include "text/path_text.h"

using namespace wurlo;
using namespace wurlo::test;

namespace {

// "Prüfstand" and "Gehäuse.prt.1" in Windows-1252; the second name also
// exists in UTF-8, which reads the same, with other contents.
const std::string kFolder =
    "Pr\xFC"
    "fstand";
const std::string kModel =
    "Geh\xE4"
    "use.prt.1";
const std::string kModelUtf8 =
    "Geh\xC3\xA4"
    "use.prt.1";
const std::string kReport =
    "Geh\xE4"
    "use__Parameter.txt";

QListWidgetItem* entryWithBytes(QListWidget* list, const std::string& bytes) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toByteArray() == app::toBytes(bytes)) return list->item(i);
    return nullptr;
}

bool copyTo(const char* example, const std::string& target) {
    std::error_code error;
    std::filesystem::copy_file(toFsPath(app::fromQt(exampleFile(example))), toFsPath(target), error);
    return !error;
}

// Makes a folder for the current folder while it lives, by its bytes.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) : m_before(std::filesystem::current_path()) {
        std::filesystem::current_path(toFsPath(folder));
    }
    ~CurrentFolder() { std::filesystem::current_path(m_before); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_before;
};

}  // namespace

class RawNamesTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windows1252NamesReachTheRecordAsTheyAre();
    void commandLineNameReachesTheRecordAsItIs();
    void commandLineRules_data();
    void commandLineRules();
    void reportIsOpenedUnderItsOwnBytes();
    void messageShowsANameReadably();
    void shownText_data();
    void shownText();

private:
    // A folder with a Windows-1252 name in the temporary folder; empty when
    // the file system refuses the name.
    std::string makeWindows1252Folder();
};

void RawNamesTest::initTestCase() {
    startTestCase();
}

void RawNamesTest::init() {
    startTest();
}

void RawNamesTest::cleanup() {
    // QTemporaryDir removes by names as text and leaves a Windows-1252 one.
    const std::string files = app::fromQt(m_files->path());
    m_w.reset();
    std::error_code error;
    std::filesystem::remove_all(toFsPath(files), error);
    endTest();
}

std::string RawNamesTest::makeWindows1252Folder() {
    const std::string folder = app::fromQt(m_files->path()) + "/" + kFolder;
    std::error_code error;
    std::filesystem::create_directory(toFsPath(folder), error);
    if (error || !std::filesystem::is_directory(toFsPath(folder))) return {};
    return folder;
}

void RawNamesTest::windows1252NamesReachTheRecordAsTheyAre() {
#ifdef _WIN32
    QSKIP("file names are UTF-16 on Windows; every name is valid text there");
#endif
    const std::string folder = makeWindows1252Folder();
    if (folder.empty()) QSKIP("the file system refuses names that are not UTF-8");
    QVERIFY(copyTo("ritzel_z17.prt.2", folder + "/" + kModel));
    QVERIFY(copyTo("deckel.prt.6", folder + "/" + kModelUtf8));

    m_settings->setValue(QStringLiteral("Dir1.Path"), m_files->path());
    m_settings->setValue(QStringLiteral("Dir2.Path"), m_files->path());
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    m_w->window().load("");
    m_w->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_w->window()));
    Form1& f = m_w->form();
    const QString shownFolder = QDir(m_files->path()).filePath(QStringLiteral("Prüfstand"));

    // The output folder: chosen in its list, it is the output folder at once.
    QTest::mouseClick(m_w->find<QPushButton>("cmd_opts"), Qt::LeftButton);
    auto* outputFolders = m_w->find<app::FolderList>("Dir2");
    QListWidgetItem* outputEntry = entryWithBytes(outputFolders, folder);
    QVERIFY(outputEntry);
    QCOMPARE(outputEntry->text().trimmed(), QStringLiteral("Prüfstand"));
    outputFolders->setCurrentItem(outputEntry);
    QTest::keyClick(outputFolders, Qt::Key_Return);
    QCOMPARE(app::toBytes(f.Dir2.Path), app::toBytes(folder));
    QCOMPARE(app::toBytes(f.txt_Pfad), app::toBytes(folder));
    QCOMPARE(m_w->find<QLineEdit>("txt_Pfad")->text(), shownFolder);
    QTest::mouseClick(m_w->find<QPushButton>("cmd_exitdatei"), Qt::LeftButton);
    QCOMPARE(app::toBytes(f.txt_Pfad), app::toBytes(folder));  // the shown text did not replace it

    // The file panel: the folder is entered and lists both names readably.
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    auto* folders = m_w->find<app::FolderList>("Dir1");
    QListWidgetItem* folderEntry = entryWithBytes(folders, folder);
    QVERIFY(folderEntry);
    QCOMPARE(folderEntry->text().trimmed(), QStringLiteral("Prüfstand"));
    folders->setCurrentItem(folderEntry);
    QTest::keyClick(folders, Qt::Key_Return);
    QCOMPARE(app::toBytes(f.Dir1.Path), app::toBytes(folder));
    QCOMPARE(m_w->find<QLabel>("lbl_Dir")->text(), shownFolder);
    auto* files = m_w->find<QListWidget>("File1");
    QCOMPARE(files->count(), 2);
    for (int i = 0; i < files->count(); ++i)
        QCOMPARE(files->item(i)->text(), QStringLiteral("Gehäuse.prt.1"));

    // A click on the Windows-1252 one reads that file, not its UTF-8 twin,
    // and writes the report under the Windows-1252 name.
    QListWidgetItem* fileEntry = entryWithBytes(files, kModel);
    QVERIFY(fileEntry);
    files->scrollToItem(fileEntry);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(fileEntry).center());
    QCOMPARE(app::toBytes(f.lbl_File), app::toBytes(folder + "/" + kModel));
    QCOMPARE(app::toBytes(f.txt_file), app::toBytes(kModel));
    QCOMPARE(m_w->find<QListWidget>("List_ergeb")->count(), 1);
    QCOMPARE(m_w->find<QListWidget>("List_ergeb")->item(0)->text(), QStringLiteral("Ritzel z17 m2.5"));
    // The example file holds no parameter table: its value is cut from the text.
    QCOMPARE(m_w->find<QLabel>("lbl_status")->text(),
             QStringLiteral("Datei gespeichert (Textwerte, keine Tabelle)"));
    QCOMPARE(app::toBytes(f.Pfad), app::toBytes(folder + "/" + kReport));
    QVERIFY(std::filesystem::is_regular_file(toFsPath(folder + "/" + kReport)));
    QCOMPARE(m_w->find<QLabel>("lbl_File")->text(), shownFolder + QStringLiteral("/Gehäuse.prt.1"));
    QCOMPARE(m_w->find<QLineEdit>("txt_file")->text(), QStringLiteral("Gehäuse.prt.1"));
    QCOMPARE(m_w->find<QLabel>("Pfad")->text(), shownFolder + QStringLiteral("/Gehäuse__Parameter.txt"));
    // The list marks the picked file by its bytes, not by the text it shows.
    QCOMPARE(files->currentItem(), fileEntry);

    // Enter in the untouched name box sets the same file again: the box's
    // shown text never went back to the record.
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    QTest::keyClick(m_w->find<QLineEdit>("txt_file"), Qt::Key_Return);
    QCOMPARE(app::toBytes(f.lbl_File), app::toBytes(folder + "/" + kModel));

    // The report button hands the desktop the report's own bytes.
    QTest::mouseClick(m_w->find<QPushButton>("cmd_exec"), Qt::LeftButton);
    QCOMPARE(m_w->opened.size(), size_t(1));
    QVERIFY(m_w->opened.front().toEncoded().endsWith("/Pr%FCfstand/Geh%E4use__Parameter.txt"));
    QCOMPARE(QByteArray::fromPercentEncoding(m_w->opened.front().toEncoded()),
             QByteArray("file://") + app::toBytes(folder + "/" + kReport));
}

// "Open with" in a file manager starts the program with the file's path as
// it is on disk; relative to the current folder when started from a shell.
void RawNamesTest::commandLineNameReachesTheRecordAsItIs() {
#ifdef _WIN32
    QSKIP("file names are UTF-16 on Windows; the arguments come from Qt there");
#endif
    const std::string folder = makeWindows1252Folder();
    if (folder.empty()) QSKIP("the file system refuses names that are not UTF-8");
    const std::string model = folder + "/" + kModel;
    QVERIFY(copyTo("ritzel_z17.prt.2", model));

    const char* absolute[] = {"wurlo", model.c_str(), nullptr};
    QCOMPARE(app::toBytes(app::parseStartArguments(app::startArgumentBytes(2, absolute))->argumentText),
             app::toBytes(model));

    // Relative to a current folder whose own name is Windows-1252; the
    // window then reads the file and writes its report under its name.
    std::string argumentText;
    {
        const CurrentFolder current(folder);
        const char* relative[] = {"wurlo", kModel.c_str(), nullptr};
        const auto start = app::parseStartArguments(app::startArgumentBytes(2, relative));
        QVERIFY(start.ok());
        argumentText = start->argumentText;
    }
    QCOMPARE(app::toBytes(argumentText), app::toBytes(model));

    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    m_w->window().load(argumentText);
    m_w->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_w->window()));
    Form1& f = m_w->form();
    QCOMPARE(app::toBytes(f.lbl_File), app::toBytes(model));
    QCOMPARE(m_w->find<QListWidget>("List_ergeb")->count(), 1);
    QCOMPARE(m_w->find<QListWidget>("List_ergeb")->item(0)->text(), QStringLiteral("Ritzel z17 m2.5"));
    QVERIFY(std::filesystem::is_regular_file(toFsPath(app::fromQt(m_files->path()) + "/" + kReport)));
    QVERIFY(m_w->find<QLabel>("lbl_File")->text().endsWith(QStringLiteral("/Prüfstand/Gehäuse.prt.1")));
}

// The rules of the command line hold for its bytes: options, "--", a path
// in double quotes and a path split at its blanks stay as they were.
void RawNamesTest::commandLineRules_data() {
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("argumentText");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<bool>("help");
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    QTest::newRow("none") << QByteArrayList{} << QByteArray() << QByteArray() << false;
    QTest::newRow("help") << QByteArrayList{"-h"} << QByteArray() << QByteArray() << true;
    QTest::newRow("unknown option named by its bytes")
        << QByteArrayList{"-\xE4"} << QByteArray() << QByteArray("unknown option \"-\xE4\"") << false;
    QTest::newRow("after --, a path may begin with -")
        << QByteArrayList{"--", "-Geh\xE4use.prt.1"} << here + "/-Geh\xE4use.prt.1" << QByteArray() << false;
    QTest::newRow("absolute path as it is") << QByteArrayList{"/cad/Geh\xE4use.prt.1"}
                                            << QByteArray("/cad/Geh\xE4use.prt.1") << QByteArray() << false;
    QTest::newRow("path in quotes is not made absolute")
        << QByteArrayList{"\"Geh\xE4use.prt.1\""} << QByteArray("\"Geh\xE4use.prt.1\"") << QByteArray()
        << false;
    QTest::newRow("path split at its blank is joined, not made absolute")
        << QByteArrayList{"Neues", "Geh\xE4use.prt.1"} << QByteArray("Neues Geh\xE4use.prt.1") << QByteArray()
        << false;
}

void RawNamesTest::commandLineRules() {
#ifdef _WIN32
    QSKIP("the arguments come from Qt on Windows");
#endif
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, argumentText);
    QFETCH(QByteArray, error);
    QFETCH(bool, help);
    std::vector<std::string> bytes{"wurlo"};
    for (const QByteArray& argument : arguments) bytes.push_back(app::fromBytes(argument));
    const auto start = app::parseStartArguments(bytes);
    if (!error.isEmpty()) {
        QVERIFY(!start.ok());
        QCOMPARE(start.error().kind(), ErrorKind::Usage);
        QCOMPARE(app::toBytes(start.error().message()), error);
        return;
    }
    QVERIFY(start.ok());
    QCOMPARE(app::toBytes(start->argumentText), argumentText);
    QCOMPARE(start->help, help);
}

// The report's address keeps every byte of its name, also when the report
// path is relative to a current folder with a Windows-1252 name.
void RawNamesTest::reportIsOpenedUnderItsOwnBytes() {
#ifdef _WIN32
    QSKIP("file names are UTF-16 on Windows; every name is valid text there");
#endif
    const std::string folder = makeWindows1252Folder();
    if (folder.empty()) QSKIP("the file system refuses names that are not UTF-8");
    const QByteArray expected = QByteArray("file://") + app::toBytes(folder + "/" + kReport);
    const QUrl absolute = app::AppHost::fileUrl(folder + "/" + kReport);
    QVERIFY(absolute.isValid());
    QVERIFY(absolute.isLocalFile());
    QVERIFY(absolute.toEncoded().endsWith("/Pr%FCfstand/Geh%E4use__Parameter.txt"));
    QCOMPARE(QByteArray::fromPercentEncoding(absolute.toEncoded()), expected);
    // What the desktop is handed is the encoded form; parsed again it is the
    // same address.
    QCOMPARE(QUrl::fromEncoded(absolute.toEncoded()), absolute);

    const CurrentFolder current(folder);
    QCOMPARE(QByteArray::fromPercentEncoding(app::AppHost::fileUrl(kReport).toEncoded()), expected);
    QCOMPARE(QByteArray::fromPercentEncoding(app::AppHost::fileUrl("./alt/../" + kReport).toEncoded()),
             expected);
    // Characters with a meaning in an address are only part of the name.
    const QUrl marks = app::AppHost::fileUrl("Geh\xE4use #2?%41.txt");
    QVERIFY(marks.isLocalFile());
    QCOMPARE(QByteArray::fromPercentEncoding(marks.toEncoded()),
             QByteArray("file://") + app::toBytes(folder) + "/Geh\xE4use #2?%41.txt");
}

void RawNamesTest::messageShowsANameReadably() {
    m_w->window().host().MsgBox("Datei nicht gefunden: /cad/" + kFolder + "/" + kModel, MsgBoxButtons::OK);
    QCOMPARE(m_w->questions,
             QStringList{QStringLiteral("Datei nicht gefunden: /cad/Prüfstand/Gehäuse.prt.1")});
}

// What a name looks like in the window: UTF-8 where the bytes are UTF-8,
// Windows-1252 for every byte that is not part of a UTF-8 sequence.
void RawNamesTest::shownText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8 as it is") << QByteArray("Geh\xC3\xA4use.prt.1") << QStringLiteral("Gehäuse.prt.1");
    QTest::newRow("Windows-1252 name") << QByteArray("Geh\xE4use.prt.1") << QStringLiteral("Gehäuse.prt.1");
    QTest::newRow("UTF-8 folders above a Windows-1252 one") << QByteArray(
                                                                   "/home/j\xC3\xB6rg/Pr\xFC"
                                                                   "fstand")
                                                            << QStringLiteral("/home/jörg/Prüfstand");
    QTest::newRow("Windows-1252 beyond Latin-1")
        << QByteArray("\x80 \x96 Ma\xDF") << QStringLiteral("€ – Maß");
    QTest::newRow("UTF-8 lead byte cut off at the end") << QByteArray("Ma\xC3") << QStringLiteral("MaÃ");
    QTest::newRow("overlong form is no UTF-8") << QByteArray("\xC0\xAF") << QStringLiteral("À¯");
}

void RawNamesTest::shownText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(app::toQtDisplay(app::fromBytes(bytes)), shown);
}

QTEST_MAIN(RawNamesTest)
#include "raw_names_test.moc"
