// The results table's "Versionen" view: the versions of the current model
// beside it in its folder, the newest two compared by default with their
// previews side by side, another pair chosen, and a model with one version.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "app/table_window.h"
#include "mainwindow/memory_settings_store.h"
#include "tests/app/app_test_support.h"
#include "tests/support/real_data.h"

using namespace wurlo;

namespace {

using View = app::TableWindow::View;

}  // namespace

class VersionsTabTest : public QObject {
    Q_OBJECT
private slots:
    void theNewestTwoWithTheirPreviewsAndAnotherPair();
    void aModelWithOneVersionSaysSo();
};

void VersionsTabTest::theNewestTwoWithTheirPreviewsAndAnotherPair() {
    const auto bearing = test::realModelFile("bearing.prt.9");
    const auto mirrored = test::realModelFile("bearing_mir.prt.1");
    if (!bearing || !mirrored) QSKIP("no real model files");
    // Three versions of one model: two alike, the newest with another picture.
    QTemporaryDir dir;
    for (const auto& [source, name] : {std::pair{*bearing, "lager.prt.1"}, std::pair{*bearing, "lager.prt.2"},
                                       std::pair{*mirrored, "lager.prt.10"}})
        QVERIFY(
            QFile::copy(QString::fromStdString(source.string()), dir.filePath(QString::fromLatin1(name))));
    MemorySettingsStore store;
    app::TableWindow table(&store);
    table.showModel(dir.filePath(QStringLiteral("lager.prt.2")).toStdString());
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    auto* tabs = table.findChild<QTabBar*>(QStringLiteral("viewTabs"));
    QCOMPARE(tabs->tabText(static_cast<int>(View::Versions)), QStringLiteral("Versionen"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(static_cast<int>(View::Versions)).center());
    QCOMPARE(table.currentView(), View::Versions);

    auto* older = table.findChild<QComboBox*>(QStringLiteral("olderVersion"));
    auto* newer = table.findChild<QComboBox*>(QStringLiteral("newerVersion"));
    QCOMPARE(older->count(), 3);
    QCOMPARE(older->currentText(), QStringLiteral("lager.prt.2"));
    QCOMPARE(newer->currentText(), QStringLiteral("lager.prt.10"));
    for (const char* name : {"olderPreview", "newerPreview"}) {
        const QPixmap shown = table.findChild<QLabel*>(QString::fromLatin1(name))->pixmap();
        QVERIFY2(!shown.isNull(), name);
        QCOMPARE(shown.width(), 128);
    }
    auto* view = table.findChild<QTableView*>(QStringLiteral("tableView"));
    QVERIFY(test::columnTexts(view, 0).contains(QStringLiteral("Vorschau")));

    // The two alike: nothing changed.
    older->setCurrentIndex(0);
    newer->setCurrentIndex(1);
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(table.findChild<QLabel*>(QStringLiteral("noteLabel"))->text(),
             QStringLiteral("Die beiden Versionen stimmen überein."));
}

void VersionsTabTest::aModelWithOneVersionSaysSo() {
    MemorySettingsStore store;
    app::TableWindow table(&store);
    table.showModel(test::exampleFile("deckel.prt.6").toStdString());
    table.showView(View::Versions);
    QCOMPARE(table.findChild<QComboBox*>(QStringLiteral("olderVersion"))->count(), 1);
    QCOMPARE(table.findChild<QTableView*>(QStringLiteral("tableView"))->model()->rowCount(), 0);
    QCOMPARE(table.findChild<QLabel*>(QStringLiteral("noteLabel"))->text(),
             QStringLiteral("Im Verzeichnis liegt keine weitere Version dieses Modells."));
}

QTEST_MAIN(VersionsTabTest)
#include "versions_tab_test.moc"
