#include "report/write_failure.h"

#include <cerrno>
#include <system_error>

namespace wurlo {

std::string germanWriteReason(const Error& e) {
    switch (e.kind()) {
        case ErrorKind::NotFound:
        case ErrorKind::NotAFolder:
            return "Ordner nicht gefunden";
        case ErrorKind::NoPermission:
            return "keine Schreibberechtigung";
        case ErrorKind::IsAFolder:
            return "ein Ordner dieses Namens ist vorhanden";
        case ErrorKind::NoSpace:
            return "kein Platz auf dem Datenträger";
        case ErrorKind::NameTooLong:
            return "ungültiger Dateiname";
        // A file that another program holds open (on Windows).
        case ErrorKind::Busy:
            return "von einem anderen Programm geöffnet";
        default:
            return "Schreibfehler";
    }
}

std::string englishWriteReason(const Error& e) {
    switch (e.kind()) {
        case ErrorKind::NotFound:
        case ErrorKind::NotAFolder:
            return "no such folder";
        case ErrorKind::NoPermission:
            return "permission denied";
        case ErrorKind::IsAFolder:
            return "a folder of that name exists";
        case ErrorKind::NoSpace:
            return "no space left on the device";
        case ErrorKind::NameTooLong:
            return "invalid file name";
        case ErrorKind::Busy:
            return "in use by another program";
        default:
            return "write error";
    }
}

std::string englishFileNotWritten(const std::string& target, const Error& error) {
    const std::string reason =
        error.kind() == ErrorKind::IsAFolder ? "is a folder" : englishWriteReason(error);
    return "cannot write \"" + target + "\": " + reason;
}

std::string englishReadReason(const Error& e) {
    switch (e.kind()) {
        case ErrorKind::NotFound:
        case ErrorKind::NotAFolder:
        case ErrorKind::NameTooLong:
            return "no such file";
        case ErrorKind::IsAFolder:
            return "is a folder";
        case ErrorKind::NotAFile:
            return e.systemError() == EISDIR ? "is a folder" : "not a regular file";
        case ErrorKind::NoPermission:
            return "permission denied";
        case ErrorKind::ReadFailed:
            return "read error";
        case ErrorKind::NoMemory:
            return "not enough memory";
        default:
            break;
    }
    if (e.systemError() == 0) return "read error";
    std::string words = std::generic_category().message(e.systemError());
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z')
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
    return words;
}

std::string reportNotSavedStatus(const std::string& path, const Error& error) {
    return "Datei nicht gespeichert (" + germanWriteReason(error) + "): " + path;
}

}  // namespace wurlo
