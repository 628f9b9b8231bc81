#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <iostream>

#include "app/main_window.h"
#include "app/settings/qt_settings_store.h"
#include "app/start_arguments.h"
#include "version/version.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wurlo"));
    QApplication::setApplicationVersion(QLatin1String(wurlo::kVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("wurlo"));
    // The window speaks German whatever the desktop's language, and so do
    // Qt's own dialogs in it (the file dialog of the results table).
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // argc and argv no longer hold the options Qt took for itself.
    const wurlo::Result<wurlo::app::StartArguments> parsed =
        wurlo::app::parseStartArguments(wurlo::app::startArgumentBytes(argc, argv));
    if (!parsed) {
        std::cerr << "wurlo: " << parsed.error().message() << "\n\n" << wurlo::app::startUsage();
        return 2;
    }
    const wurlo::app::StartArguments& start = *parsed;
    if (start.help) {
        std::cout << wurlo::app::startUsage();
        return 0;
    }
    if (start.version) {
        std::cout << "wurlo " << wurlo::kVersion << "\n";
        return 0;
    }

    wurlo::QtSettingsStore store;
    wurlo::app::MainWindow window(&store);
    window.load(start.argumentText);
    window.show();
    return QApplication::exec();
}
