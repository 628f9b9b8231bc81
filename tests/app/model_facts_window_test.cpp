// The preview, mass, material and units in the table window: every preview
// of the real files as Qt decodes it, the header above the parameters, and
// the bill's total mass under the bill.
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <iterator>

#include "app/browse_lists.h"
#include "app/file_preview_tip.h"
#include "app/model_facts_header.h"
#include "app/row_previews.h"
#include "app/table_window.h"
#include "app_test_support.h"
#include "tests/support/real_data.h"
#include "typed/thumbnail.h"
#include "typed/typed_reader.h"

using namespace wurlo;
using namespace wurlo::test;

namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

typed::TypedModel modelWithPicture(const std::filesystem::path& path) {
    typed::ReadOptions options;
    options.thumbnailBytes = true;
    auto model = typed::readTypedFile(path, options);
    return model ? std::move(*model) : typed::TypedModel{};
}

}  // namespace

class ModelFactsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_settings = std::make_unique<TemporarySettings>(); }
    void everyPreviewOfTheRealFilesDecodesAs256By256();
    void headerShowsPictureMassMaterialAndUnits();
    void headerStandsAboveTheParametersOnly();
    void filePanelShowsThePreviewAsTooltip();

private:
    std::unique_ptr<TemporarySettings> m_settings;
};

void ModelFactsWindowTest::everyPreviewOfTheRealFilesDecodesAs256By256() {
    if (!realDataDir()) QSKIP("no real model files");
    int pictures = 0;
    for (const auto& path : realModelFiles()) {
        const std::string data = readAll(path);
        const auto thumbnail = typed::readThumbnail(data, true);
        if (!thumbnail) continue;
        QImage image;
        QVERIFY2(image.loadFromData(reinterpret_cast<const uchar*>(thumbnail->jpeg.data()),
                                    static_cast<int>(thumbnail->jpeg.size()), "JPEG"),
                 path.filename().string().c_str());
        QCOMPARE(image.size(), QSize(256, 256));
        ++pictures;
    }
    QCOMPARE(pictures, 43);
}

void ModelFactsWindowTest::headerShowsPictureMassMaterialAndUnits() {
    if (!realDataDir()) QSKIP("no real model files");
    app::ModelFactsHeader header;
    header.showModel(modelWithPicture(*realModelFile("bearing.prt.9")));
    auto* preview = header.findChild<QLabel*>(QStringLiteral("previewLabel"));
    auto* facts = header.findChild<QLabel*>(QStringLiteral("factsLabel"));
    QVERIFY(preview && facts);
    QCOMPARE(preview->pixmap().size(),
             QSize(app::ModelFactsHeader::kPreviewSize, app::ModelFactsHeader::kPreviewSize));
    QCOMPARE(facts->text(), QStringLiteral("Masse: 2.53764e-05 (Volumen 3242.12, Dichte 7.82708e-09)\n"
                                           "Werkstoff: STEEL (Dichte 7.82708e-09)\n"
                                           "Einheiten: millimeter Newton Second (mmNs)"));

    header.showModel(modelWithPicture(*realModelFile("bighexbolt.prt.3")));
    QVERIFY(facts->text().startsWith(
        QStringLiteral("Masse: 3028.64 (Volumen 3028.64, Dichte nicht gesetzt: die Masse ist das Volumen)\n"
                       "Werkstoff: keiner\n")));

    // A file without any of them says so.
    header.showModel(modelWithPicture(QString(exampleFile("deckel.prt.6")).toStdString()));
    QVERIFY(preview->pixmap().isNull());
    QCOMPARE(preview->text(), QStringLiteral("keine Vorschau"));
    QCOMPARE(facts->text(),
             QStringLiteral("Masse: nicht berechnet\nWerkstoff: keiner\nEinheiten: nicht angegeben"));
}

void ModelFactsWindowTest::headerStandsAboveTheParametersOnly() {
    if (!realDataDir()) QSKIP("no real model files");
    app::TableWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showModel(realModelFile("asm0007.asm.2")->string());
    window.showView(app::TableWindow::View::Parameters);
    auto* header = window.findChild<QWidget*>(QStringLiteral("factsHeader"));
    QVERIFY(header);
    QVERIFY(header->isVisible());
    window.showView(app::TableWindow::View::Bom);
    QVERIFY(!header->isVisible());
    // The bill's total mass, with what keeps it from being exact.
    const QString note = window.findChild<QLabel*>(QStringLiteral("noteLabel"))->text();
    QVERIFY2(
        note.startsWith(QStringLiteral("Gesamtmasse: 1.6107e+06 (millimeter Newton Second (mmNs)); nicht "
                                       "genau: 9 Dichte nicht gesetzt, 9 ohne Werkstoff, 2 nicht gefunden "
                                       "oder nicht lesbar.")),
        qPrintable(note));
    // Each row with a model file shows its small preview in front of the
    // name; a row without a file shows none.
    auto* view = window.findChild<QTableView*>(QStringLiteral("tableView"));
    QVERIFY(view);
    auto previewAt = [&](int row, int column) {
        return view->model()->index(row, column).data(Qt::DecorationRole).value<QPixmap>();
    };
    QCOMPARE(view->model()->index(1, 2).data().toString().trimmed(), QStringLiteral("DECK"));
    QCOMPARE(previewAt(1, 2).size(), QSize(app::RowPreviews::kSize, app::RowPreviews::kSize));
    QCOMPARE(view->model()->index(3, 2).data().toString().trimmed(), QStringLiteral("BASEPLATE"));
    QVERIFY(previewAt(3, 2).isNull());  // not found
    QVERIFY(previewAt(1, 3).isNull());  // only the name column
    window.showView(app::TableWindow::View::Components);
    QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("DECK"));
    QCOMPARE(previewAt(0, 0).size(), QSize(app::RowPreviews::kSize, app::RowPreviews::kSize));

    window.showView(app::TableWindow::View::Parameters);
    QVERIFY(header->isVisible());
}

void ModelFactsWindowTest::filePanelShowsThePreviewAsTooltip() {
    if (!realDataDir()) QSKIP("no real model files");
    const std::string bearing = realModelFile("bearing.prt.9")->string();
    const QString tip = app::previewToolTip(bearing);
    const QString prefix = QStringLiteral("<img src=\"data:image/png;base64,");
    QVERIFY(tip.startsWith(prefix));
    QImage picture;
    QVERIFY(
        picture.loadFromData(QByteArray::fromBase64(tip.mid(prefix.size()).chopped(2).toLatin1()), "PNG"));
    QCOMPARE(picture.size(), QSize(app::kToolTipPreviewSize, app::kToolTipPreviewSize));
    QCOMPARE(app::previewToolTip(QString(exampleFile("deckel.prt.6")).toStdString()),
             QStringLiteral("keine Vorschau"));

    // Asked for by hovering, the item's tooltip is its preview.
    app::FileList list(nullptr);
    list.resize(300, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.showFolder(realModelFile("bearing.prt.9")->parent_path().string(), "*.prt*");
    const QList<QListWidgetItem*> found = list.findItems(QStringLiteral("bearing.prt.9"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QVERIFY(found[0]->toolTip().isEmpty());
    list.scrollToItem(found[0]);
    const QPoint at = list.visualItemRect(found[0]).center();
    QHelpEvent hover(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &hover);
    QCOMPARE(found[0]->toolTip(), tip);
}

QTEST_MAIN(ModelFactsWindowTest)
#include "model_facts_window_test.moc"
