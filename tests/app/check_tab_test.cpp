// The results table's "Prüfung" view: the current model and the last
// folder run's files against the rules file of the settings, errors marked;
// another rules file chosen with the tab's button; a rules file that does
// not parse said in the note with its line.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/table_window.h"
#include "app_test_support.h"
#include "mainwindow/memory_settings_store.h"
#include "mainwindow/settings_store.h"

using namespace wurlo;

namespace {

using View = app::TableWindow::View;

QString writeRules(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
    return path;
}

}  // namespace

class CheckTabTest : public QObject {
    Q_OBJECT
private slots:
    void findingsOfTheModelAndTheFolderRunWithErrorsMarked();
    void anotherRulesFileChosenInTheTab();
    void aRulesFileThatDoesNotParseIsSaidWithItsLine();
};

void CheckTabTest::findingsOfTheModelAndTheFolderRunWithErrorsMarked() {
    QTemporaryDir dir;
    MemorySettingsStore store;
    writeOption(
        &store, "Regeldatei",
        writeRules(dir, "regeln.txt", "error BENENNUNG present -- Benennung fehlt\nwarning ALT present\n")
            .toStdString());
    app::TableWindow table(&store);
    const std::string part = wurlo::test::exampleFile("deckel.prt.6").toStdString();
    const std::string other = wurlo::test::exampleFile("ritzel_z17.prt.2").toStdString();
    table.showModel(part);
    ResultTable batch;
    batch.header = {"Datei", "BENENNUNG"};
    batch.rows = {{TableCell::ofText(part), TableCell::ofText("x")},
                  {TableCell::ofText(other), TableCell::ofText("y")}};
    table.setBatchTable(batch);
    table.showView(View::Check);

    auto* view = table.findChild<QTableView*>(QStringLiteral("tableView"));
    QCOMPARE(view->model()->columnCount(), 8);
    QCOMPARE(view->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Gefunden"));
    // The model first, then the run's other file; each file's rules in order.
    QCOMPARE(test::columnTexts(view, 0),
             (QStringList{QString::fromStdString(part), QString::fromStdString(part),
                          QString::fromStdString(other), QString::fromStdString(other)}));
    QCOMPARE(test::columnTexts(view, 6), (QStringList{"error", "warning", "error", "warning"}));
    QCOMPARE(test::columnTexts(view, 7).first(), QStringLiteral("Benennung fehlt"));
    for (int row = 0; row < 4; ++row)
        QCOMPARE(view->model()->index(row, 0).data(Qt::BackgroundRole).isValid(), row % 2 == 0);
    QCOMPARE(table.findChild<QLabel*>(QStringLiteral("noteLabel"))->text(),
             QStringLiteral("2 Dateien geprüft: 2 Fehler (markiert), 2 Warnungen."));
    QVERIFY(table.findChild<QLineEdit*>(QStringLiteral("rulesFile"))->isVisibleTo(&table));

    // The rules file changed on disk and the model read again: checked anew.
    QFile rules(QString::fromStdString(readOption(&store, "Regeldatei", "")));
    QVERIFY(rules.open(QIODevice::WriteOnly));
    rules.write("warning ALT present\n");
    rules.close();
    table.showModel(part);
    QCOMPARE(test::columnTexts(view, 6), (QStringList{"warning", "warning"}));
}

void CheckTabTest::anotherRulesFileChosenInTheTab() {
    QTemporaryDir dir;
    MemorySettingsStore store;
    app::TableWindow table(&store);
    table.showModel(wurlo::test::exampleFile("deckel.prt.6").toStdString());
    table.showView(View::Check);
    auto* view = table.findChild<QTableView*>(QStringLiteral("tableView"));
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(table.findChild<QLabel*>(QStringLiteral("noteLabel"))->text(),
             QStringLiteral("Es ist keine Regeldatei gewählt."));
    const QString chosen = writeRules(dir, "andere.txt", "warning ALT absent\nerror NEU present\n");
    QStringList asked;
    table.setOpenFileChooser([&](const QString& caption, const QString&, const QString&) {
        asked << caption;
        return chosen;
    });
    table.findChild<QPushButton*>(QStringLiteral("chooseRulesButton"))->click();
    QCOMPARE(asked, QStringList{QStringLiteral("Regeldatei öffnen")});
    QCOMPARE(test::columnTexts(view, 3), QStringList{QStringLiteral("NEU")});
    QCOMPARE(table.findChild<QLineEdit*>(QStringLiteral("rulesFile"))->text(), chosen);
}

void CheckTabTest::aRulesFileThatDoesNotParseIsSaidWithItsLine() {
    QTemporaryDir dir;
    MemorySettingsStore store;
    const QString rules = writeRules(dir, "kaputt.txt", "error A present\nerror B vielleicht\n");
    writeOption(&store, "Regeldatei", rules.toStdString());
    app::TableWindow table(&store);
    table.showModel(wurlo::test::exampleFile("deckel.prt.6").toStdString());
    table.showView(View::Check);
    QCOMPARE(table.findChild<QTableView*>(QStringLiteral("tableView"))->model()->rowCount(), 0);
    QCOMPARE(table.findChild<QLabel*>(QStringLiteral("noteLabel"))->text(),
             QStringLiteral("Die Regeldatei kann nicht gelesen werden: ") + rules +
                 QStringLiteral(":2: \"vielleicht\" is not a check; see the list in docs/RULES.md"));
}

QTEST_MAIN(CheckTabTest)
#include "check_tab_test.moc"
