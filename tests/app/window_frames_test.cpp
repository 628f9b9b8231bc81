// The windows on a desktop whose window manager frames them (run through
// tests/support/with_desktop.sh): the main window's outer size is the
// layout's, so no strip of the lower lists shows below its standard size;
// the info window's frame stands level with the main window's; and the
// info window's slide-in reaches the screen at each step.
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/info_window.h"
#include "tests/app/app_test_support.h"

using namespace wurlo;
using namespace wurlo::test;

namespace {

bool framed(const QWidget& window) {
    return window.frameGeometry().size() != window.size();
}

// Records the width at which each paint of the info window happened.
class PaintWidths : public QObject {
public:
    std::vector<int> widths;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Form2"))
            widths.push_back(static_cast<QWidget*>(watched)->width());
        return false;
    }
};

}  // namespace

class WindowFramesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowsOuterSizeIsTheLayouts();
    void infoWindowStandsLevelAndSlidesInVisibly();

private:
    std::unique_ptr<TemporarySettings> m_settings;
};

void WindowFramesTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a desktop with a window manager");
    m_settings = std::make_unique<TemporarySettings>();
}

void WindowFramesTest::mainWindowsOuterSizeIsTheLayouts() {
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load("");
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    QTRY_VERIFY_WITH_TIMEOUT(framed(w.window()), 10000);
    // The standard size is the outer size: 8640 x 6885 twips.
    QTRY_COMPARE_WITH_TIMEOUT(w.window().frameGeometry().size(), QSize(576, 459), 10000);
    QVERIFY(w.window().height() < 459);
}

void WindowFramesTest::infoWindowStandsLevelAndSlidesInVisibly() {
    QtSettingsStore store;
    WindowUnderTest w(&store);
    w.window().load("");
    w.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
    QTRY_VERIFY_WITH_TIMEOUT(framed(w.window()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(w.window().frameGeometry().size(), QSize(576, 459), 10000);

    PaintWidths paints;
    qApp->installEventFilter(&paints);
    QTest::mouseClick(w.find<QPushButton>("cmd_info"), Qt::LeftButton);
    qApp->removeEventFilter(&paints);
    app::InfoWindow* info = w.window().infoWindow();
    QVERIFY(info);
    QTRY_VERIFY_WITH_TIMEOUT(framed(*info), 10000);
    QCOMPARE(info->frameGeometry().top(), w.window().frameGeometry().top());

    // Painted while it grew, not only at its full width.
    const size_t steps = info->slideInWidths().size();
    QVERIFY(steps > 10);
    const auto partial = std::count_if(paints.widths.begin(), paints.widths.end(),
                                       [&](int width) { return width < info->width(); });
    QVERIFY2(static_cast<size_t>(partial) >= steps / 2, qPrintable(QString::number(partial)));
}

QTEST_MAIN(WindowFramesTest)
#include "window_frames_test.moc"
