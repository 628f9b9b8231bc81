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

// Drops one local path on the window, as a file manager's drag ends.
void dropOn(QWidget* window, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QVERIFY2(enter.isAccepted(), qPrintable(path));
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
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
    void enterActsOnTheFocusedButtonAndTheNameBox();
    void stopPictureAnswersTheKeyboardAndEscape();
    void folderRunLooksUnavailableWhileARunIsInProgress();
    void captionsTakeTheDesktopFontWhereTheyFit();
    void droppedFileRunsAndDroppedFolderAsksForTheFolderRun();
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
        QVERIFY2(shown.endsWith(QStringLiteral(".asm.12")), qPrintable(shown));
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), name);
    }
    QVERIFY(
        m_w->find<app::ElidingLabel>("lbl_status")->shownText().startsWith(QStringLiteral("Datei nicht")));

    // A text that fits has no tooltip of its own.
    f.lbl_status = "Datei gespeichert";
    m_w->window().showState();
    QVERIFY(m_w->find<QLabel>("lbl_status")->toolTip().isEmpty());
}

void WindowHabitsTest::enterActsOnTheFocusedButtonAndTheNameBox() {
    start();
    auto* names = m_w->find<QListWidget>("List_param");
    auto* box = m_w->find<QLineEdit>("txt_feed");

    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("material"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(itemsOf(names), (QStringList{QStringLiteral("BENENNUNG"), QStringLiteral("MATERIAL")}));

    // Tab to "+" and Enter: the name box's text is added again.
    QTest::keyClick(box, Qt::Key_Tab);
    auto* add = m_w->find<QPushButton>("cmd_add");
    QCOMPARE(QApplication::focusWidget(), add);
    QTest::keyClick(add, Qt::Key_Return);
    QCOMPARE(names->count(), 3);

    // Enter on "-" removes the selected name.
    names->setCurrentRow(2);
    auto* remove = m_w->find<QPushButton>("cdm_rem");
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Enter);
    QCOMPARE(itemsOf(names), (QStringList{QStringLiteral("BENENNUNG"), QStringLiteral("MATERIAL")}));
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

    dropOn(&m_w->window(), QDir(cad).filePath(QStringLiteral("deckel.prt.6")));
    QCOMPARE(m_w->find<QLabel>("lbl_File")->text(), QDir(cad).filePath(QStringLiteral("deckel.prt.6")));
    QVERIFY(QFile::exists(reportFileFor(m_files->path(), QStringLiteral("deckel.prt.6"))));
    QVERIFY(m_w->questions.isEmpty());

    m_w->answers = {MsgBoxResult::Yes};
    dropOn(&m_w->window(), cad);
    QCOMPARE(m_w->questions,
             QStringList{QStringLiteral(
                 "Wollen Sie jetzt das gesamte Verzeichnis nach Parametern durchsuchen lassen ?")});
    QCOMPARE(itemsOf(m_w->find<QListWidget>("List1")),
             (QStringList{QDir(cad).filePath(QStringLiteral("deckel.prt.6")),
                          QDir(cad).filePath(QStringLiteral("teile/ritzel_z17.prt.2"))}));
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
