#include "report/export_failure.h"

#include "report/write_failure.h"

namespace wurlo {

std::string germanErrorReason(const Error& error) {
    // A table is saved by the user's own hand, so a want of memory or a file
    // in use is named; everything else is said as for a report.
    switch (error.kind()) {
        case ErrorKind::NoMemory:
            return "nicht genug Speicher";
        case ErrorKind::Busy:
            return "die Datei ist in Gebrauch";
        default:
            return germanWriteReason(error);
    }
}

std::string tableNotSavedMessage(const std::string& path, const Error& error) {
    return "Die Tabelle wurde nicht gespeichert (" + germanErrorReason(error) + "):\n" + path;
}

}  // namespace wurlo
