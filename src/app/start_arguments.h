#pragma once

// The window program's command line: wurlo [MODELFILE].

#include <QStringList>

#include <string>

namespace wurlo::app {

struct StartArguments {
    bool help = false;
    bool version = false;
    std::string argumentText;  // what start-up gets; empty: no model file
    std::string error;         // an English message for a wrong command line
};

// arguments are QCoreApplication::arguments(), the program's name first and
// Qt's own options already taken out. A single path is made absolute, so
// that the window and the report show where the file really is.
[[nodiscard]] StartArguments parseStartArguments(const QStringList& arguments);

[[nodiscard]] const char* startUsage();

}  // namespace wurlo::app
