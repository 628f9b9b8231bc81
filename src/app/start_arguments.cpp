#include "app/start_arguments.h"

#ifdef _WIN32
#include <QCoreApplication>
#endif

#include "app/text_conv.h"
#include "mainwindow/command_line.h"

namespace wurlo::app {

std::vector<std::string> startArgumentBytes(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(fromQt(argument));
#else
    for (int i = 0; i < argc && argv[i]; ++i) arguments.emplace_back(argv[i]);
#endif
    return arguments;
}

Result<StartArguments> parseStartArguments(const std::vector<std::string>& arguments) {
    StartArguments result;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            if (argument == "--")
                optionsEnded = true;
            else if (argument == "-h" || argument == "--help")
                result.help = true;
            else if (argument == "--version")
                result.version = true;
            else
                return Error(ErrorKind::Usage, "unknown option \"" + argument + "\"");
            continue;
        }
        words.push_back(argument);
    }
    if (words.size() == 1 && !words.front().empty() && words.front().front() != '"')
        words.front() = absolutePath(words.front());
    result.argumentText = joinArguments(words);
    return result;
}

const char* startUsage() {
    return "Usage: wurlo [MODELFILE]\n"
           "Opens the window. With a part or assembly file, reads its parameters and\n"
           "writes its report before the window appears.\n";
}

}  // namespace wurlo::app
