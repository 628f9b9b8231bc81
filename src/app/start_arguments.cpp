#include "app/start_arguments.h"

#include <QDir>

#include <vector>

#include "app/text_conv.h"
#include "mainwindow/command_line.h"

namespace wurlo::app {

StartArguments parseStartArguments(const QStringList& arguments) {
    StartArguments result;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (argument == QLatin1String("--")) optionsEnded = true;
            else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) result.help = true;
            else if (argument == QLatin1String("--version")) result.version = true;
            else result.error = "unknown option \"" + fromQt(argument) + "\"";
            continue;
        }
        words.push_back(fromQt(argument));
    }
    if (words.size() == 1 && !words.front().empty() && words.front().front() != '"')
        words.front() = fromQt(QDir::current().absoluteFilePath(toQt(words.front())));
    result.argumentText = joinArguments(words);
    return result;
}

const char* startUsage() {
    return "Usage: wurlo [MODELFILE]\n"
           "Opens the window. With a part or assembly file, reads its parameters and\n"
           "writes its report before the window appears.\n";
}

}  // namespace wurlo::app
