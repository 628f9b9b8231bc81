// The value source in the window: the checkbox in the output folder panel,
// what it stores, and a run in each mode, on the example files (which carry
// no parameter table, so the table mode falls back to the text cut) and on
// real model files where they are on this machine.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "form/form1.h"
#include "tests/app/app_test_support.h"

using namespace wurlo;
using namespace wurlo::test;

namespace {

// The folder of real model files, or empty when it is not here.
QString realDataDir() {
    // An unset variable and one set to an empty string both give an empty QByteArray, so either
    // way the default compiled into the test is used.
    const QByteArray fromEnvironment = qgetenv("WURLO_REALDATA");
    const QString dir = fromEnvironment.isEmpty() ? QStringLiteral(WURLO_REALDATA_DEFAULT)
                                                  : QString::fromLocal8Bit(fromEnvironment);
    // A path that does not exist is turned into an empty string, which is what the caller tests
    // before it skips.
    return QDir(dir).exists() ? dir : QString();
}

}  // namespace

// The settings live for the whole run, while the store, window and output folder are rebuilt for
// each test function and each data row.
class ValueSourceWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkboxSitsInTheOutputPanelAndKeepsTheChoice();
    void storedChoiceIsShownAtStart_data();
    void storedChoiceIsShownAtStart();
    void exampleFileFallsBackToTheTextCutAndSaysSo();
    void realFilesShowTheTableValuesAndComponents();

private:
    void start(const std::string& argument = "");
    void tick(bool on);

    std::unique_ptr<TemporarySettings> m_settings;
    // Declared before the window, which gets this store as a raw pointer: members are destroyed in
    // reverse order, so the window goes first.
    std::unique_ptr<QtSettingsStore> m_store;
    std::unique_ptr<WindowUnderTest> m_w;
    std::unique_ptr<QTemporaryDir> m_out;
};

void ValueSourceWindowTest::initTestCase() {
    m_settings = std::make_unique<TemporarySettings>();
}

void ValueSourceWindowTest::init() {
    // Removes what the previous test stored. Without this a leftover "Werte" entry would break the
    // check that a fresh start has none.
    m_settings->clear();
    m_out = std::make_unique<QTemporaryDir>();
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_out->path() + QLatin1Char('/'));
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
}

void ValueSourceWindowTest::cleanup() {
    // The window goes before the store it points to. The output folder goes last, and its
    // destructor deletes it from disk with the reports in it.
    m_w.reset();
    m_store.reset();
    m_out.reset();
}

void ValueSourceWindowTest::start(const std::string& argument) {
    m_w->window().load(argument);
    m_w->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_w->window()));
}

// Through the panel, as a user does it: open "wo?", click the box, "OK".
void ValueSourceWindowTest::tick(bool on) {
    QTest::mouseClick(m_w->find<QPushButton>("cmd_opts"), Qt::LeftButton);
    auto* box = m_w->find<QCheckBox>("chk_Tabelle");
    QVERIFY(box->isVisible());
    // A click toggles, so the box is clicked only when its state differs; calling this twice with
    // the same value changes nothing. The click lands 6 pixels from the left edge, on the
    // indicator, instead of at the widget's centre.
    if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(box->isChecked(), on);
    QTest::mouseClick(m_w->find<QPushButton>("cmd_exitdatei"), Qt::LeftButton);
}

void ValueSourceWindowTest::checkboxSitsInTheOutputPanelAndKeepsTheChoice() {
    start();
    auto* box = m_w->find<QCheckBox>("chk_Tabelle");
    QVERIFY(box);
    QCOMPARE(box->parentWidget(), m_w->find<QWidget>("Frame5"));
    QCOMPARE(box->text(), QStringLiteral("Werte aus der Parametertabelle lesen"));
    // Ticked on a first start: the table's values are the default.
    QVERIFY(box->isChecked());
    QVERIFY(!m_settings->value(QStringLiteral("Werte")).isValid());
    // The whole caption fits, indicator included.
    QVERIFY(box->sizeHint().width() <= box->width());
    // It lies inside the panel, below the folder list.
    const QRect inPanel = box->geometry();
    QVERIFY(m_w->find<QWidget>("Frame5")->rect().contains(inPanel));
    QVERIFY(inPanel.top() >= m_w->find<QWidget>("Dir2")->geometry().bottom());

    QTest::mouseClick(m_w->find<QPushButton>("cmd_opts"), Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(!m_w->form().chk_Tabelle);
    // Kept at once, not only at shutdown.
    QCOMPARE(m_settings->value(QStringLiteral("Werte")).toString(), QStringLiteral("Text"));

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(m_w->form().chk_Tabelle);
    QCOMPARE(m_settings->value(QStringLiteral("Werte")).toString(), QStringLiteral("Tabelle"));
}

void ValueSourceWindowTest::storedChoiceIsShownAtStart_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::newRow("Tabelle") << QStringLiteral("Tabelle") << true;
    QTest::newRow("Text") << QStringLiteral("Text") << false;
    QTest::newRow("garbage") << QStringLiteral("\u00dcberall") << true;
}

void ValueSourceWindowTest::storedChoiceIsShownAtStart() {
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    m_settings->setValue(QStringLiteral("Werte"), stored);
    // init() built the window and store before this row's value was written, so both are built
    // again. The old window has to go first, because the assignment below frees the store it
    // points to.
    m_w.reset();
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
    start();
    QCOMPARE(m_w->find<QCheckBox>("chk_Tabelle")->isChecked(), checked);
    QCOMPARE(m_w->form().chk_Tabelle, checked);
}

void ValueSourceWindowTest::exampleFileFallsBackToTheTextCutAndSaysSo() {
    m_settings->setValue(QStringLiteral("Dir1.Path"), examplesDir());
    start();
    auto* results = m_w->find<QListWidget>("List_ergeb");
    auto* status = m_w->find<QLabel>("lbl_status");
    const auto pick = [this] {
        QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
        clickItem(m_w->find<QListWidget>("File1"), QStringLiteral("ritzel_z17.prt.2"));
    };

    // The table by default: this file has none.
    pick();
    QCOMPARE(itemsOf(results), QStringList{QStringLiteral("Ritzel z17 m2.5")});
    QCOMPARE(status->text(), QStringLiteral("Datei gespeichert (Textwerte, keine Tabelle)"));
    // The status line shows the whole message.
    QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->contentsRect().width());
    QVERIFY(QFile::exists(reportFileFor(m_out->path(), QStringLiteral("ritzel_z17.prt.2"))));

    tick(false);
    pick();
    QCOMPARE(itemsOf(results), QStringList{QStringLiteral("Ritzel z17 m2.5")});
    QCOMPARE(status->text(), QStringLiteral("Datei gespeichert"));
}

void ValueSourceWindowTest::realFilesShowTheTableValuesAndComponents() {
    const QString real = realDataDir();
    if (real.isEmpty()) QSKIP("no real model files");
    const QString part = real + QStringLiteral("/kelcamer__ProEngineerCAD/mailbox.prt.6");
    const QString assembly = real + QStringLiteral("/dmitriy-kats__OffsetMotorCADandFEA/motor.asm.16");
    QVERIFY(QFile::exists(part) && QFile::exists(assembly));
    m_settings->setValue(QStringLiteral("lbl_cnt.Caption"), QStringLiteral("3"));
    m_settings->setValue(QStringLiteral("0"), QStringLiteral("PART_TYPE"));
    m_settings->setValue(QStringLiteral("1"), QStringLiteral("SOURCE_DOC_TYPE"));
    m_settings->setValue(QStringLiteral("2"), QStringLiteral("DESCRIPTION"));
    m_settings->setValue(QStringLiteral("Werte"), QStringLiteral("Tabelle"));
    m_settings->setValue(QStringLiteral("Dir1.Path"), QFileInfo(part).path());
    m_w.reset();
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());

    // The route of "open with": the run is done before the window shows.
    start(part.toStdString());
    auto* results = m_w->find<QListWidget>("List_ergeb");
    QCOMPARE(itemsOf(results), (QStringList{QStringLiteral("Standard"), QStringLiteral("DOC"), QString()}));
    QCOMPARE(m_w->find<QLabel>("lbl_status")->text(), QStringLiteral("Datei gespeichert"));

    // Back to the text cut: the values the program always read.
    Form1 textRun;
    textRun.chk_Tabelle = false;
    textRun.lbl_File = part.toStdString();
    textRun.List_param.items = {"PART_TYPE", "SOURCE_DOC_TYPE", "DESCRIPTION"};
    textRun.txt_Pfad = m_out->path().toStdString();
    textRun.Parametersuche();
    tick(false);
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    clickItem(m_w->find<QListWidget>("File1"), QStringLiteral("mailbox.prt.6"));
    QStringList expected;
    for (const std::string& v : textRun.List_ergeb.items) expected << QString::fromStdString(v);
    QCOMPARE(itemsOf(results), expected);
    QVERIFY(expected != (QStringList{QStringLiteral("Standard"), QStringLiteral("DOC"), QString()}));

    // An assembly of a later release lists its components only from the table.
    tick(true);
    m_w->form().lbl_File = assembly.toStdString();
    m_w->form().Parametersuche();
    m_w->window().showState();
    QCOMPARE(itemsOf(m_w->find<QListWidget>("List_ASM")),
             (QStringList{QStringLiteral("folgende Teile sind in diese Baugruppe eingebaut:"),
                          QStringLiteral("ROTOR"), QStringLiteral("BEARINGS"), QStringLiteral("KEY"),
                          QStringLiteral("CYLINDER")}));
}

// Supplies main() with a QApplication. The .moc include is needed because the Q_OBJECT class is
// defined in this .cpp and not in a header.
QTEST_MAIN(ValueSourceWindowTest)
#include "value_source_window_test.moc"
