#include "report/export_failure.h"

namespace wurlo {

std::string germanErrorReason(const Error& error) {
    switch (error.kind()) {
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
        case ErrorKind::NoMemory:
            return "nicht genug Speicher";
        case ErrorKind::Busy:
            return "die Datei ist in Gebrauch";
        default:
            break;
    }
    return "Schreibfehler";
}

std::string tableNotSavedMessage(const std::string& path, const Error& error) {
    return "Die Tabelle wurde nicht gespeichert (" + germanErrorReason(error) + "):\n" + path;
}

}  // namespace wurlo
