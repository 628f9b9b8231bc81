#pragma once

// The window program's command line: wurlo [MODELFILE].

#include <QStringList>
#include <string>
#include <vector>

#include "base/error.h"

namespace wurlo::app {

struct StartArguments {
    bool help = false;
    bool version = false;
    std::string argumentText;  // what start-up gets; empty: no model file
};

// The program's arguments as the record's text, the program's name first
// and Qt's own options already taken out (argc and argv after the
// application object has read them). On Linux these are argv's bytes: a
// file manager hands over a model file's name as it is on disk, and a
// Windows-1252 name would not survive a trip through QString. On Windows
// argv is in the ANSI code page, so the arguments come from Qt there.
[[nodiscard]] std::vector<std::string> startArgumentBytes(int argc, const char* const* argv);

// arguments as startArgumentBytes gives them. A single path is made
// absolute, so that the window and the report show where the file really is.
// A wrong command line is an Error of kind Usage with an English message.
[[nodiscard]] Result<StartArguments> parseStartArguments(const std::vector<std::string>& arguments);

[[nodiscard]] const char* startUsage();

}  // namespace wurlo::app
