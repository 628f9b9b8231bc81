// What a user of a modern desktop expects of the main window, each driven
// through real key, mouse and drop events: the file list keeps the keyboard's
// choice, long paths and messages can be read whole, Enter acts on the
// focused control, the stop picture answers the keyboard, a run in progress
// shows the folder run as unavailable, captions follow the desktop's font,
// and model files and folders can be dropped on the window.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/browse_lists.h"
#include "app/controls.h"
#include "tests/app/app_test_support.h"

using namespace wurlo;
using namespace wurlo::test;

namespace {

// Drops one local path on the window, as a file manager's drag ends. The
// source offers a copy or a move and, with Shift held, proposes the move;
// the window must answer every stage with a copy. False when the window
// refused the drag.
bool dropOn(QWidget* window, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = window->rect().center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) return false;
    if (enter.dropAction() != Qt::CopyAction) {
        qWarning("drag entered as action %d", int(enter.dropAction()));
        return false;
    }
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    if (drop.proposedAction() != Qt::MoveAction) qWarning("the source did not propose the move");
    QApplication::sendEvent(window, &drop);
    if (!drop.isAccepted() || drop.dropAction() != Qt::CopyAction) {
        qWarning("dropped as action %d", int(drop.dropAction()));
        return false;
    }
    return true;
}

QString folderQuestion(const QString& folder) {
    return QStringLiteral("Wollen Sie jetzt das gesamte Verzeichnis nach Parametern durchsuchen lassen ?\n") +
           folder;
}

}  // namespace

class WindowHabitsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileListKeepsTheKeyboardChoiceWhileTheClockTicks();
    void longPathsAndMessagesCanBeReadWhole();
    void reportThatCannotBeWrittenSaysWhyInFull();
    void emptyForeignOrDamagedFilesAreNamedSoInTheStatus();
    void enterActsOnTheFocusedButtonAndTheNameBox();
    void stopPictureAnswersTheKeyboardAndEscape();
    void folderRunLooksUnavailableWhileARunIsInProgress();
    void captionsTakeTheDesktopFontWhereTheyFit();
    void droppedFileRunsAndDroppedFolderAsksForTheFolderRun();
    void droppedFolderAnsweredNoLeavesTheFilePanel();
    void typeAheadInTheFolderListFindsIndentedNames();
    void dropOfAnythingElseIsRefused();

private:
    void start();
    QString folder(const QString& name) const { return QDir(m_files->path()).filePath(name); }

    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<QtSettingsStore> m_store;
    std::unique_ptr<WindowUnderTest> m_w;
    std::unique_ptr<QTemporaryDir> m_files;
};

void WindowHabitsTest::initTestCase() {
    m_settings = std::make_unique<TemporarySettings>();
}

void WindowHabitsTest::init() {
    m_settings->clear();
    m_files = std::make_unique<QTemporaryDir>();
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
}

void WindowHabitsTest::cleanup() {
    QVERIFY2(m_w->answers.empty(), "a prepared answer was not used");
    m_w.reset();
    m_files.reset();
}

void WindowHabitsTest::start() {
    m_w->window().load("");
    m_w->window().show();
    m_w->window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_w->window()));
}

void WindowHabitsTest::fileListKeepsTheKeyboardChoiceWhileTheClockTicks() {
    const QString first = folder(QStringLiteral("first"));
    const QString second = QDir(first).filePath(QStringLiteral("second"));
    QVERIFY(copyExample("deckel.prt.6", first));
    for (const char* name : {"abtriebswelle.prt.5", "antriebswelle.prt.7", "deckel.prt.6", "ritzel_z17.prt.2",
                             "zahnrad_z51.prt.2"})
        QVERIFY(copyExample(name, second));
    m_settings->setValue(QStringLiteral("Dir1.Path"), first);
    start();
    auto* files = m_w->find<app::FileList>("File1");
    auto* folders = m_w->find<app::FolderList>("Dir1");

    // A file is picked, the panel opened again and another folder chosen.
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    const auto picked = files->findItems(QStringLiteral("deckel.prt.6"), Qt::MatchExactly);
    QVERIFY(!picked.isEmpty());
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(picked.front()).center());
    QVERIFY(m_w->find<QLabel>("lbl_File")->text().endsWith(QStringLiteral("first/deckel.prt.6")));
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    chooseFolder(folders, second);
    QCOMPARE(files->count(), 5);

    // Tab into the file list, three steps down, then the clock ticks.
    folders->setFocus();
    QTest::keyClick(folders, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), files);
    for (int i = 0; i < 3; ++i) QTest::keyClick(files, Qt::Key_Down);
    const QString chosen = files->currentItem()->text();
    QTest::qWait(1500);
    QCOMPARE(files->currentItem()->text(), chosen);

    // Enter processes the file the highlight is on.
    QTest::keyClick(files, Qt::Key_Return);
    QCOMPARE(m_w->find<QLabel>("lbl_File")->text(), QDir(second).filePath(chosen));
}

void WindowHabitsTest::longPathsAndMessagesCanBeReadWhole() {
    start();
    const QString deep = QStringLiteral("/vault/") + QString(30, QLatin1Char('x')) +
                         QStringLiteral("/projekt/") + QString(40, QLatin1Char('y')) +
                         QStringLiteral("/baugruppen/getriebe_endmontage.asm.12");
    Form1& f = m_w->form();
    f.lbl_File = deep.toStdString();
    f.lbl_status = "Datei nicht gespeichert (Ordner nicht gefunden): " + deep.toStdString();
    m_w->window().showState();

    for (const char* name : {"lbl_File", "lbl_status"}) {
        auto* label = m_w->find<app::ElidingLabel>(name);
        QVERIFY2(label, name);
        // The whole text stays the label's text and is its tooltip; what is
        // drawn is shortened in the middle, so the file name stays in view.
        QCOMPARE(label->toolTip(), label->text());
        const QString shown = label->shownText();
        QVERIFY2(shown.size() < label->text().size(), name);
        QVERIFY2(shown.endsWith(QStringLiteral(".asm.12")) || shown.endsWith(QStringLiteral(".asm.1")),
                 qPrintable(shown));
        QVERIFY2(QFontMetrics(label->shownFont()).horizontalAdvance(shown) <= label->contentsRect().width(),
                 name);
    }
    // The reason is never what is cut.
    QVERIFY(m_w->find<app::ElidingLabel>("lbl_status")
                ->shownText()
                .startsWith(QStringLiteral("Datei nicht gespeichert (Ordner nicht gefunden): ")));

    // A text that fits has no tooltip of its own.
    f.lbl_status = "Datei gespeichert";
    m_w->window().showState();
    QVERIFY(m_w->find<QLabel>("lbl_status")->toolTip().isEmpty());
}

void WindowHabitsTest::reportThatCannotBeWrittenSaysWhyInFull() {
    const QString cad = folder(QStringLiteral("cad"));
    QVERIFY(copyExample("deckel.prt.6", cad));
    // Deep output folders, so that the status line cannot hold the path.
    const QString deep =
        folder(QString(40, QLatin1Char('x')) + QLatin1Char('/') + QString(40, QLatin1Char('y')));
    const QString blocked = QDir(deep).filePath(QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(QDir(blocked).filePath(QStringLiteral("deckel__Parameter.txt"))));
    struct Case {
        QString output;
        QString reason;
    };
    const Case cases[] = {
        {QDir(deep).filePath(QStringLiteral("fehlt")), QStringLiteral("Ordner nicht gefunden")},
        {blocked, QStringLiteral("ein Ordner dieses Namens ist vorhanden")},
    };
    for (const Case& c : cases) {
        m_settings->clear();
        m_settings->setValue(QStringLiteral("Dir1.Path"), cad);
        m_settings->setValue(QStringLiteral("txt_Pfad.Text"), c.output + QLatin1Char('/'));
        m_store = std::make_unique<QtSettingsStore>();
        m_w = std::make_unique<WindowUnderTest>(m_store.get());
        start();
        QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
        clickItem(m_w->find<QListWidget>("File1"), QStringLiteral("deckel.prt.6"));

        auto* status = m_w->find<app::ElidingLabel>("lbl_status");
        const QString head = QStringLiteral("Datei nicht gespeichert (") + c.reason + QStringLiteral("): ");
        QVERIFY2(status->text().startsWith(head), qPrintable(status->text()));
        QVERIFY2(status->shownText().startsWith(head), qPrintable(status->shownText()));
        QVERIFY2(status->shownText().size() < status->text().size(), qPrintable(status->shownText()));
        QVERIFY(QFontMetrics(status->shownFont()).horizontalAdvance(status->shownText()) <=
                status->contentsRect().width());
        QVERIFY(status->shownFont().pixelSize() >= 8);
        QCOMPARE(status->toolTip(), status->text());
        // No report path for a report that was never written.
        QCOMPARE(m_w->find<QLabel>("Pfad")->text(), QString());
        QVERIFY(!m_w->find<QWidget>("cmd_exec")->isVisible());
    }
}

void WindowHabitsTest::emptyForeignOrDamagedFilesAreNamedSoInTheStatus() {
    const QString cad = folder(QStringLiteral("cad"));
    QVERIFY(copyExample("deckel.prt.6", cad));
    QFile example(QDir(cad).filePath(QStringLiteral("deckel.prt.6")));
    QVERIFY(example.open(QIODevice::ReadOnly));
    const QByteArray whole = example.readAll();
    QByteArray noise(100 * 1024, '\0');
    quint32 seed = 24;
    for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* file;
        QByteArray bytes;
        QString text;   // the status with values cut from the text
        QString table;  // the status with values from the parameter table
    };
    const Case cases[] = {
        {"leer.prt.1", QByteArray(), QStringLiteral("Keine Modelldatei: Datei gespeichert, ohne Werte"),
         QStringLiteral("Keine Modelldatei: Datei gespeichert, ohne Werte")},
        {"rauschen.prt.1", noise, QStringLiteral("Keine Modelldatei: Datei gespeichert, ohne Werte"),
         QStringLiteral("Keine Modelldatei: Datei gespeichert, ohne Werte")},
        {"abgeschnitten.prt.1", whole.left(1000),
         QStringLiteral("Modelldatei besch\u00e4digt: Datei gespeichert"),
         QStringLiteral("Modelldatei besch\u00e4digt: Datei gespeichert (Textwerte)")},
    };
    for (const Case& c : cases) {
        QFile file(QDir(cad).filePath(QString::fromLatin1(c.file)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
    }
    for (const bool fromTable : {false, true}) {
        m_settings->clear();
        m_settings->setValue(QStringLiteral("Dir1.Path"), cad);
        m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_files->path() + QLatin1Char('/'));
        m_settings->setValue(QStringLiteral("Werte"),
                             fromTable ? QStringLiteral("Tabelle") : QStringLiteral("Text"));
        m_store = std::make_unique<QtSettingsStore>();
        m_w = std::make_unique<WindowUnderTest>(m_store.get());
        start();
        QCOMPARE(m_w->form().chk_Tabelle, fromTable);
        for (const Case& c : cases) {
            QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
            clickItem(m_w->find<QListWidget>("File1"), QString::fromLatin1(c.file));
            QCOMPARE(m_w->find<QLabel>("lbl_status")->text(), fromTable ? c.table : c.text);
        }
        // A whole model file is saved without a word more.
        QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
        clickItem(m_w->find<QListWidget>("File1"), QStringLiteral("deckel.prt.6"));
        QVERIFY2(m_w->find<QLabel>("lbl_status")->text().startsWith(QStringLiteral("Datei gespeichert")),
                 qPrintable(m_w->find<QLabel>("lbl_status")->text()));
    }
}

void WindowHabitsTest::enterActsOnTheFocusedButtonAndTheNameBox() {
    start();
    auto* names = m_w->find<QListWidget>("List_param");
    auto* box = m_w->find<QLineEdit>("txt_feed");

    // Enter adds the name and empties the box, so the next name starts afresh.
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("description"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QString());
    QTest::keyClicks(box, QStringLiteral("modeled_by"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QString());
    QCOMPARE(itemsOf(names), (QStringList{QStringLiteral("BENENNUNG"), QStringLiteral("DESCRIPTION"),
                                          QStringLiteral("MODELED_BY")}));

    // Tab to "+" and Enter: the name box's text is added, and stays.
    QTest::keyClicks(box, QStringLiteral("material"));
    QTest::keyClick(box, Qt::Key_Tab);
    auto* add = m_w->find<QPushButton>("cmd_add");
    QCOMPARE(QApplication::focusWidget(), add);
    QTest::keyClick(add, Qt::Key_Return);
    QCOMPARE(names->count(), 4);
    QCOMPARE(names->item(3)->text(), QStringLiteral("MATERIAL"));
    QCOMPARE(box->text(), QStringLiteral("MATERIAL"));

    // Enter on "-" removes the selected name.
    names->setCurrentRow(3);
    auto* remove = m_w->find<QPushButton>("cdm_rem");
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Enter);
    QCOMPARE(itemsOf(names), (QStringList{QStringLiteral("BENENNUNG"), QStringLiteral("DESCRIPTION"),
                                          QStringLiteral("MODELED_BY")}));
}

void WindowHabitsTest::stopPictureAnswersTheKeyboardAndEscape() {
    const QString tree = folder(QStringLiteral("tree"));
    QVERIFY(copyExample("deckel.prt.6", tree));
    QVERIFY(copyExample("ritzel_z17.prt.2", QDir(tree).filePath(QStringLiteral("tief"))));
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree);
    start();
    auto* stop = m_w->find<app::PictureBox>("img_stop");
    QVERIFY(stop->focusPolicy() & Qt::TabFocus);

    for (const bool byEscape : {false, true}) {
        // As soon as the run lets events through, the user opens the panel
        // again and stops the run: Tab to the picture and Space, or Esc.
        bool stopped = false;
        QTimer presser;
        connect(&presser, &QTimer::timeout, this, [&] {
            if (!m_w->form().img_stop.Enabled) return;
            presser.stop();
            QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
            if (byEscape) {
                QTest::keyClick(m_w->find<QLineEdit>("txt_file"), Qt::Key_Escape);
            } else {
                stop->setFocus(Qt::TabFocusReason);
                QTest::keyClick(stop, Qt::Key_Space);
            }
            stopped = true;
        });
        presser.start(0);
        QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
        m_w->answers = {MsgBoxResult::Yes};
        QTest::mouseClick(m_w->find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);
        QVERIFY(stopped);
        // The stop is said every other time, as the stop counter flips.
        QCOMPARE(m_w->form().lbl_stop, std::string(byEscape ? "0" : "1"));
        m_w->questions.clear();
        QCOMPARE(itemsOf(m_w->find<QListWidget>("List1")),
                 QStringList{QDir(tree).filePath(QStringLiteral("deckel.prt.6"))});
    }
    // Esc with no run in progress does nothing.
    QTest::keyClick(m_w->find<QLineEdit>("txt_feed"), Qt::Key_Escape);
    QVERIFY(m_w->questions.isEmpty());
}

void WindowHabitsTest::folderRunLooksUnavailableWhileARunIsInProgress() {
    const QString tree = folder(QStringLiteral("tree"));
    QVERIFY(copyExample("deckel.prt.6", tree));
    QVERIFY(copyExample("ritzel_z17.prt.2", QDir(tree).filePath(QStringLiteral("tief"))));
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree);
    start();
    auto* button = m_w->find<QPushButton>("cmd_verzeichnis");

    bool seen = false;
    bool enabledDuringRun = true;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (!m_w->form().IsBusy()) return;
        watcher.stop();
        seen = true;
        enabledDuringRun = button->isEnabled();
    });
    watcher.start(0);
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    m_w->answers = {MsgBoxResult::Yes};
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(!enabledDuringRun);
    QVERIFY(button->isEnabled());
}

void WindowHabitsTest::captionsTakeTheDesktopFontWhereTheyFit() {
    const QFont desktop = QApplication::font();
    for (const int pixels : {13, 9}) {
        QFont font = desktop;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        QtSettingsStore store;
        WindowUnderTest w(&store);
        w.window().load("");
        // A caption with room to spare is drawn at the desktop's size.
        QCOMPARE(w.find<QWidget>("Frame2")->font().pixelSize(), pixels);
        // The hour box shows "keine" whole, at a size that can be read.
        auto* hours = w.find<QComboBox>("combo_zeit");
        QVERIFY(hours->font().pixelSize() >= 9);
        w.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
        QLineEdit* edit = hours->lineEdit();
        QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= edit->contentsRect().width() - 4,
                 qPrintable(QString::number(hours->font().pixelSize())));
    }
    QApplication::setFont(desktop);
}

void WindowHabitsTest::droppedFileRunsAndDroppedFolderAsksForTheFolderRun() {
    const QString cad = folder(QStringLiteral("cad"));
    QVERIFY(copyExample("deckel.prt.6", cad));
    QVERIFY(copyExample("ritzel_z17.prt.2", QDir(cad).filePath(QStringLiteral("teile"))));
    start();

    const QString model = QDir(cad).filePath(QStringLiteral("deckel.prt.6"));
    QVERIFY(dropOn(&m_w->window(), model));
    QCOMPARE(m_w->find<QLabel>("lbl_File")->text(), model);
    QVERIFY(QFile::exists(reportFileFor(m_files->path(), QStringLiteral("deckel.prt.6"))));
    QVERIFY2(QFile::exists(model), "the dropped file is where it was");
    QVERIFY(m_w->questions.isEmpty());

    m_w->answers = {MsgBoxResult::Yes};
    QVERIFY(dropOn(&m_w->window(), cad));
    QCOMPARE(m_w->questions, QStringList{folderQuestion(cad)});
    QCOMPARE(itemsOf(m_w->find<QListWidget>("List1")),
             (QStringList{QDir(cad).filePath(QStringLiteral("deckel.prt.6")),
                          QDir(cad).filePath(QStringLiteral("teile/ritzel_z17.prt.2"))}));
}

void WindowHabitsTest::droppedFolderAnsweredNoLeavesTheFilePanel() {
    const QString first = folder(QStringLiteral("first"));
    const QString other = folder(QStringLiteral("other"));
    QVERIFY(copyExample("deckel.prt.6", first));
    QVERIFY(copyExample("ritzel_z17.prt.2", other));
    m_settings->setValue(QStringLiteral("Dir1.Path"), first);
    start();
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    auto* files = m_w->find<app::FileList>("File1");
    QCOMPARE(itemsOf(files), QStringList{QStringLiteral("deckel.prt.6")});

    m_w->answers = {MsgBoxResult::No};
    QVERIFY(dropOn(&m_w->window(), other));
    QCOMPARE(m_w->questions, QStringList{folderQuestion(other)});
    QCOMPARE(m_w->find<app::FolderList>("Dir1")->folder(), first.toStdString());
    QCOMPARE(itemsOf(files), QStringList{QStringLiteral("deckel.prt.6")});
    QCOMPARE(m_w->find<QLabel>("lbl_Dir")->text(), first);
    QCOMPARE(m_w->find<QListWidget>("List1")->count(), 0);
}

void WindowHabitsTest::typeAheadInTheFolderListFindsIndentedNames() {
    const QString root = folder(QStringLiteral("root"));
    for (const char* name : {"alpha", "beta", "bolzen", "gamma"})
        QVERIFY(QDir().mkpath(QDir(root).filePath(QString::fromLatin1(name))));
    m_settings->setValue(QStringLiteral("Dir1.Path"), root);
    start();
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    auto* folders = m_w->find<app::FolderList>("Dir1");
    folders->setFocus();
    QVERIFY(folders->currentItem()->text().startsWith(QLatin1Char(' ')));

    QTest::keyClick(folders, Qt::Key_G);
    QCOMPARE(folders->currentItem()->text().trimmed(), QStringLiteral("gamma"));
    // Letters typed together make one name; the same letter later steps on.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(folders, QStringLiteral("bo"));
    QCOMPARE(folders->currentItem()->text().trimmed(), QStringLiteral("bolzen"));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(folders, Qt::Key_A);
    QCOMPARE(folders->currentItem()->text().trimmed(), QStringLiteral("alpha"));
    // Enter chooses the entry the keys found.
    QTest::keyClick(folders, Qt::Key_Return);
    QCOMPARE(m_w->find<QLabel>("lbl_Dir")->text(), QDir(root).filePath(QStringLiteral("alpha")));
}

void WindowHabitsTest::dropOfAnythingElseIsRefused() {
    start();
    const QString notes = folder(QStringLiteral("notes.txt"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& path : {notes, folder(QStringLiteral("missing.prt.1"))}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(&m_w->window(), &enter);
        QVERIFY2(!enter.isAccepted(), qPrintable(path));
    }
}

QTEST_MAIN(WindowHabitsTest)
#include "window_habits_test.moc"
