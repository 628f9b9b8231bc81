// The window's guard against a run inside a run, under a flood: while an
// extraction or a batch is in progress, hundreds of clicks on another file,
// Enter presses in the file name box, clicks on the batch button and clock
// ticks arrive through the event pump. None of them may start a second run:
// no other report appears, no question is asked, and the window ends with
// the results of the run the user started.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "tests/app/app_test_support.h"
#include "tests/reliability/model_fixture.h"

using namespace wurlo;
using namespace wurlo::test;

namespace {

void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// Runs `floodOnce` at every pass of the event loop while the form is busy,
// as if the user kept clicking and typing during the run.
class Flood {
public:
    Flood(Form1& form, std::function<void()> floodOnce) : m_form(form), m_floodOnce(std::move(floodOnce)) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (!m_form.IsBusy() || m_inside) return;
            m_inside = true;
            m_floodOnce();
            ++rounds;
            m_inside = false;
        });
        m_timer.start();
    }
    ~Flood() { m_timer.stop(); }

    int rounds = 0;

private:
    Form1& m_form;
    std::function<void()> m_floodOnce;
    QTimer m_timer;
    bool m_inside = false;
};

}  // namespace

class ReentryFloodTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_settings = std::make_unique<TemporarySettings>(); }
    void init();
    void cleanup();
    void floodDuringAnExtraction();
    void floodDuringABatch();

private:
    [[nodiscard]] QString path(const QString& name) const { return QDir(m_files.path()).filePath(name); }
    [[nodiscard]] QString report(const char* base) const {
        return QDir(m_out.path()).filePath(QString::fromLatin1(base) + QStringLiteral("__Parameter.txt"));
    }
    void floodOnce(int clicks);

    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<QtSettingsStore> m_store;
    std::unique_ptr<WindowUnderTest> m_w;
    QTemporaryDir m_files;
    QTemporaryDir m_out;
};

void ReentryFloodTest::init() {
    m_settings->clear();
    // A large file with many names, so that the run lets events through many
    // times: after every piece read and after every name.
    std::string big = partWithValue("GROSS_A") + std::string(40 * 1024 * 1024, '.');
    writeFile(path(QStringLiteral("a.prt.1")), big);
    writeFile(path(QStringLiteral("b.prt.1")), partWithValue("KLEIN_B"));
    m_settings->setValue(QStringLiteral("Dir1.Path"), m_files.path());
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), m_out.path());
    m_settings->setValue(QStringLiteral("lbl_cnt.Caption"), QStringLiteral("30"));
    for (int i = 0; i < 30; ++i) m_settings->setValue(QString::number(i), QStringLiteral("BENENNUNG"));
    m_settings->setValue(QStringLiteral("Werte"), QStringLiteral("Text"));  // the pump after every name
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
    m_w->window().load("");
    m_w->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_w->window()));
    // The clock ticks every millisecond instead of every second.
    m_w->form().Timer1.Interval = 1;
    m_w->window().showState();
}

void ReentryFloodTest::cleanup() {
    QVERIFY2(m_w->answers.empty(), "a prepared answer was not used");
    m_w.reset();
}

void ReentryFloodTest::floodOnce(int clicks) {
    for (int i = 0; i < clicks; ++i) {
        QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
        clickItem(m_w->find<QListWidget>("File1"), QStringLiteral("b.prt.1"));
        auto* name = m_w->find<QLineEdit>("txt_file");
        name->setText(QStringLiteral("b.prt.1"));
        QTest::keyClick(name, Qt::Key_Return);
        QTest::mouseClick(m_w->find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);
    }
}

void ReentryFloodTest::floodDuringAnExtraction() {
    Form1& f = m_w->form();
    Flood flood(f, [this] { floodOnce(5); });
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    clickItem(m_w->find<QListWidget>("File1"), QStringLiteral("a.prt.1"));
    QVERIFY(!f.IsBusy());
    QVERIFY2(flood.rounds * 5 * 4 >= 100, qPrintable(QString::number(flood.rounds)));
    QCOMPARE(QString::fromStdString(f.lbl_File), path(QStringLiteral("a.prt.1")));
    QCOMPARE(f.List_ergeb.ListCount(), 30);
    for (const std::string& value : f.List_ergeb.items)
        QCOMPARE(QString::fromStdString(value), QStringLiteral("GROSS_A"));
    QCOMPARE(QString::fromStdString(f.lbl_status), QStringLiteral("Datei gespeichert"));
    QVERIFY(QFile::exists(report("a")));
    QVERIFY2(!QFile::exists(report("b")), "a second extraction ran inside the first");
    QVERIFY(m_w->questions.isEmpty());
}

void ReentryFloodTest::floodDuringABatch() {
    Form1& f = m_w->form();
    Flood flood(f, [this] { floodOnce(5); });
    m_w->answers = {MsgBoxResult::Yes};
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    QTest::mouseClick(m_w->find<QPushButton>("cmd_verzeichnis"), Qt::LeftButton);
    QVERIFY(!f.IsBusy());
    QVERIFY2(flood.rounds * 5 * 4 >= 100, qPrintable(QString::number(flood.rounds)));
    // One question, the one that started the run; the list was filled once.
    QCOMPARE(m_w->questions.size(), 1);
    QCOMPARE(f.List1.ListCount(), 2);
    QCOMPARE(QString::fromStdString(f.List1.items[0]), path(QStringLiteral("a.prt.1")));
    QCOMPARE(QString::fromStdString(f.List1.items[1]), path(QStringLiteral("b.prt.1")));
    QCOMPARE(QString::fromStdString(f.lbl_File), path(QStringLiteral("b.prt.1")));
    QCOMPARE(f.List_ergeb.ListCount(), 30);
    QCOMPARE(QString::fromStdString(f.List_ergeb.items.front()), QStringLiteral("KLEIN_B"));
    QVERIFY(QFile::exists(report("a")));
    QVERIFY(QFile::exists(report("b")));
}

QTEST_MAIN(ReentryFloodTest)
#include "reentry_flood_test.moc"
