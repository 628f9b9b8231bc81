// A second program on the same settings file: saves the name list of the
// given writer again and again through the real shutdown sequence, so that
// a test can run two of these at once and look at the file afterwards.
//   settings_writer CONFIG_FOLDER WRITER_ID ROUNDS
#include <QCoreApplication>
#include <QSettings>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/settings/qt_settings_store.h"
#include "form/form1.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: settings_writer CONFIG_FOLDER WRITER_ID ROUNDS\n";
        return 2;
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(argv[1]));
    const std::string id = argv[2];
    const int rounds = std::atoi(argv[3]);
    wurlo::QtSettingsStore store;
    for (int round = 0; round < rounds; ++round) {
        wurlo::Form1 form;
        form.store = &store;
        form.txt_Pfad = "/out/" + id;
        form.List_param.Clear();
        // Each writer keeps its own list length, so that a torn save shows.
        const int names = id == "a" ? 3 : 5;
        for (int i = 0; i < names; ++i) form.List_param.AddItem(id + "-" + std::to_string(i));
        form.Form_Unload();
        if (const wurlo::Status saved = store.writeStatus(); !saved) {
            std::cerr << saved.error().message() << '\n';
            return 1;
        }
    }
    return 0;
}
