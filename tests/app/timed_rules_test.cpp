// The nightly run with a rules file chosen ([Optionen] Regeldatei): the
// files the timed run found are checked, the findings are written beside
// the reports as Pruefung.csv and Pruefung.xlsx, and the status line says
// what was found, or why the rules could not be used.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <ctime>

#include "app/main_window.h"
#include "app_test_support.h"

using namespace wurlo;
using namespace wurlo::test;

class TimedRulesTest : public WindowTestCase {
    Q_OBJECT
private slots:
    void initTestCase() { startTestCase(); }
    void init() { startTest(); }
    void cleanup() { endTest(); }
    void timedRunWritesTheFindingsBesideTheReports_data();
    void timedRunWritesTheFindingsBesideTheReports();
};

void TimedRulesTest::timedRunWritesTheFindingsBesideTheReports_data() {
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("written");
    QTest::newRow("findings") << QByteArray("warning BENENNUNG present\n")
                              << QStringLiteral("Prüfung: 2 Dateien, 0 Fehler, 2 Warnungen") << true;
    QTest::newRow("rules that do not parse")
        << QByteArray("warning BENENNUNG sometimes\n")
        << QStringLiteral("Prüfung nicht möglich: die Regeldatei ist fehlerhaft") << false;
}

void TimedRulesTest::timedRunWritesTheFindingsBesideTheReports() {
    QFETCH(QByteArray, rules);
    QFETCH(QString, status);
    QFETCH(bool, written);
    const QDir files(m_files->path());
    const QString tree = files.filePath(QStringLiteral("tree"));
    QVERIFY(copyExample("deckel.prt.6", tree));
    QVERIFY(copyExample("getriebe.asm.3", tree));
    const QString rulesFile = files.filePath(QStringLiteral("regeln.txt"));
    {
        QFile file(rulesFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rules);
    }
    const QString out = files.filePath(QStringLiteral("out"));
    QVERIFY(files.mkpath(out));
    m_settings->setValue(QStringLiteral("Dir1.Path"), tree);
    m_settings->setValue(QStringLiteral("txt_Pfad.Text"), out + QLatin1Char('/'));
    m_settings->setValue(QStringLiteral("Regeldatei"), rulesFile);
    const auto at = localTime(2024, 5, 14, 3);
    m_w->window().host().setClock([at] { return at; });
    m_w->window().load("");
    m_w->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_w->window()));
    QTest::mouseClick(m_w->find<QPushButton>("cmd_file"), Qt::LeftButton);
    auto* hour = m_w->find<QComboBox>("combo_zeit")->lineEdit();
    hour->setFocus();
    hour->selectAll();
    QTest::keyClick(hour, Qt::Key_Backspace);
    QTest::keyClicks(hour, QStringLiteral("03"));

    QTRY_COMPARE_WITH_TIMEOUT(m_w->find<QLabel>("lbl_status")->text(), status, 10000);
    QCOMPARE(QFile::exists(QDir(out).filePath(QStringLiteral("Pruefung.csv"))), written);
    QCOMPARE(QFile::exists(QDir(out).filePath(QStringLiteral("Pruefung.xlsx"))), written);
    if (written) {
        QFile csv(QDir(out).filePath(QStringLiteral("Pruefung.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray text = csv.readAll();
        QVERIFY(text.contains("deckel.prt.6"));
        QVERIFY(text.contains("getriebe.asm.3"));
    }
}

QTEST_MAIN(TimedRulesTest)
#include "timed_rules_test.moc"
