#include "mainwindow/command_line.h"

namespace wurlo {

std::string joinArguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (&argument != &arguments.front()) text += ' ';
        text += argument;
    }
    return text;
}

std::optional<std::string> modelFileFromArgument(const std::string& argumentText) {
    std::string path = argumentText;
    // Only a path that really is quoted loses its ends; an unquoted path
    // arrives whole.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace wurlo
