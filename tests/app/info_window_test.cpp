// The info window: its texts and links, where it opens for large and small
// screens, the slide-in, and that it opens once and closes with the main window.
#include "app/info_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/controls.h"
#include "app/text_conv.h"
#include "app/twips.h"
#include "infowindow/info_links.h"
#include "infowindow/info_text.h"
#include "tests/app/app_test_support.h"

using namespace wurlo;
using namespace wurlo::test;

class InfoWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void textsLinksAndLayout();
    void placement_data();
    void placement();
    void slideInEndsAtOrJustAboveItsWidth();
    void secondInfoClickDoesNotMoveIt();
    void exitButtonClosesItAndTheNextClickPlacesItAfresh();

private:
    app::InfoWindow* openInfo();

    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<QtSettingsStore> m_store;
    std::unique_ptr<WindowUnderTest> m_w;
};

void InfoWindowTest::initTestCase() {
    m_settings = std::make_unique<TemporarySettings>();
}

void InfoWindowTest::init() {
    m_store = std::make_unique<QtSettingsStore>();
    m_w = std::make_unique<WindowUnderTest>(m_store.get());
    m_w->window().load("");
    m_w->window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_w->window()));
}

void InfoWindowTest::cleanup() {
    m_w.reset();
}

app::InfoWindow* InfoWindowTest::openInfo() {
    QTest::mouseClick(m_w->find<QPushButton>("cmd_info"), Qt::LeftButton);
    return m_w->window().infoWindow();
}

void InfoWindowTest::textsLinksAndLayout() {
    app::InfoWindow* info = openInfo();
    QVERIFY(info);
    QVERIFY(info->isVisible());
    QVERIFY(!info->parentWidget());  // no owner window
    QVERIFY(!info->isModal());
    QCOMPARE(info->windowTitle(), QStringLiteral("Info"));
    QVERIFY(!info->windowIcon().isNull());
    QCOMPARE(info->size(), QSize(312, 213));

    auto* heading = info->findChild<QLabel*>(QStringLiteral("Label1"));
    QCOMPARE(heading->text(), QStringLiteral("Parameter aus Pro/ENGINEER Datei auslesen"));
    QCOMPARE(heading->geometry(), app::twipsRect(120, 120, 3735, 255));

    auto* text = info->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    QCOMPARE(text->geometry(), app::twipsRect(120, 360, 3135, 2055));
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!text->isReadOnly());
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    const int count = static_cast<int>(infoTextLines().size());
    QCOMPARE(lines.size(), count + 1);  // each line ends in a line break
    QCOMPARE(lines.back(), QString());
    for (int i = 0; i < count; ++i) QCOMPARE(lines[i], app::toQt(infoTextLines()[static_cast<size_t>(i)]));
    QCOMPARE(lines[0], QStringLiteral("Dieses Programm dient zum Darstellen "));

    auto* picture = info->findChild<app::PictureBox*>(QStringLiteral("Image1"));
    QCOMPARE(picture->geometry(), app::twipsRect(3240, 360, 1500, 1185));
    QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), QSize(100, 79));

    auto* exit = info->findChild<app::PictureButton*>(QStringLiteral("cmd_exit"));
    QCOMPARE(exit->geometry(), app::twipsRect(4080, 2640, 495, 495));
    QVERIFY(!exit->icon().isNull());
    QVERIFY(exit->text().isEmpty());

    struct Link {
        const char* name;
        QRect twips;
        QString shown;
        QString opens;
    };
    const Link links[] = {
        {"Label11", QRect(2040, 2640, 1815, 255), app::toQt(infoMailAddress()), app::toQt(infoMailLink())},
        {"Label10", QRect(1080, 2880, 2835, 255), app::toQt(infoWebAddress()), app::toQt(infoWebLink())},
    };
    QVERIFY(infoMailLink().starts_with("mailto:"));
    for (const Link& link : links) {
        auto* label = info->findChild<app::LinkLabel*>(QString::fromLatin1(link.name));
        QVERIFY2(label, link.name);
        QCOMPARE(label->geometry(),
                 app::twipsRect(link.twips.x(), link.twips.y(), link.twips.width(), link.twips.height()));
        QCOMPARE(label->text(), link.shown);
        QVERIFY(label->font().underline());
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        m_w->opened.clear();
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(m_w->opened.size(), size_t(1));
        QCOMPARE(m_w->opened.front().toString(), link.opens);
    }
}

void InfoWindowTest::placement_data() {
    QTest::addColumn<QSize>("screen");     // pixels
    QTest::addColumn<QPoint>("mainAt");    // pixels, outer edge
    QTest::addColumn<QPoint>("expected");  // pixels, outer edge of the info window

    // The main window is 576 wide, the info window 312.
    QTest::newRow("large screen: right of the main window")
        << QSize(1280, 1024) << QPoint(100, 80) << QPoint(676, 80);
    QTest::newRow("right edge exactly on the screen's")
        << QSize(1024, 768) << QPoint(136, 40) << QPoint(712, 40);
    QTest::newRow("near the right edge: left of it")
        << QSize(1280, 1024) << QPoint(600, 50) << QPoint(288, 50);
    QTest::newRow("no room on the left either: at 0") << QSize(1024, 768) << QPoint(200, 30) << QPoint(0, 30);
    QTest::newRow("1024x767 is small: corner") << QSize(1024, 767) << QPoint(100, 80) << QPoint(0, 0);
    QTest::newRow("800x600: corner") << QSize(800, 600) << QPoint(100, 80) << QPoint(0, 0);
}

void InfoWindowTest::placement() {
    QFETCH(QSize, screen);
    QFETCH(QPoint, mainAt);
    QFETCH(QPoint, expected);
    m_w->window().setScreenSizeOverride(screen);
    m_w->window().move(mainAt);
    QCOMPARE(m_w->window().frameGeometry().topLeft(), mainAt);
    app::InfoWindow* info = openInfo();
    QVERIFY(info);
    QCOMPARE(info->frameGeometry().topLeft(), expected);
}

void InfoWindowTest::slideInEndsAtOrJustAboveItsWidth() {
    app::InfoWindow* info = openInfo();
    QVERIFY(info);
    const std::vector<double>& widths = info->slideInWidths();
    QVERIFY(widths.size() > 10);  // it grew in steps, not at once
    QVERIFY(widths.front() < 200);
    QVERIFY(widths.back() >= 4680);
    QVERIFY(widths.back() < 4680 + 200);
    for (size_t i = 1; i < widths.size(); ++i) {
        QVERIFY(widths[i] > widths[i - 1]);
        QVERIFY(widths[i] - widths[i - 1] <= 200);
    }
    QCOMPARE(app::toTwips(info->width()), static_cast<int>(widths.back()));
}

void InfoWindowTest::secondInfoClickDoesNotMoveIt() {
    app::InfoWindow* info = openInfo();
    QVERIFY(info);
    info->move(40, 60);
    const size_t steps = info->slideInWidths().size();
    QCOMPARE(openInfo(), info);
    QCOMPARE(info->frameGeometry().topLeft(), QPoint(40, 60));
    QCOMPARE(info->slideInWidths().size(), steps);
}

void InfoWindowTest::exitButtonClosesItAndTheNextClickPlacesItAfresh() {
    m_w->window().setScreenSizeOverride(QSize(1280, 1024));
    m_w->window().move(100, 80);
    QPointer<app::InfoWindow> info = openInfo();
    QVERIFY(info);
    info->move(40, 60);
    QTest::mouseClick(info->findChild<app::PictureButton*>(QStringLiteral("cmd_exit")), Qt::LeftButton);
    QTRY_VERIFY(!info);
    QVERIFY(!m_w->window().infoWindow());

    m_w->window().move(150, 90);
    info = openInfo();
    QVERIFY(info);
    QCOMPARE(info->frameGeometry().topLeft(), QPoint(726, 90));
    QVERIFY(info->slideInWidths().size() > 10);
}

QTEST_MAIN(InfoWindowTest)
#include "info_window_test.moc"
