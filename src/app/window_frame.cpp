#include "app/window_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace wurlo::app {

bool windowsGetFrames() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QSize frameExtra(const QWidget* window) {
    return window->frameGeometry().size() - window->size();
}

void waitUntilFramed(QWidget* window, int maxMilliseconds) {
    QElapsedTimer waited;
    waited.start();
    const auto framed = [window] {
        const QWindow* handle = window->windowHandle();
        return handle && handle->isExposed() && (!windowsGetFrames() || !frameExtra(window).isNull());
    };
    while (!framed() && waited.elapsed() < maxMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(1);
    }
}

}  // namespace wurlo::app
