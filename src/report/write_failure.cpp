#include "report/write_failure.h"

namespace wurlo {
namespace {

thread_local std::error_code t_lastError;

}  // namespace

std::string germanWriteReason(const std::error_code& e) {
    if (e == std::errc::no_such_file_or_directory) return "Ordner nicht gefunden";
    if (e == std::errc::not_a_directory) return "Ordner nicht gefunden";
    if (e == std::errc::permission_denied || e == std::errc::operation_not_permitted ||
        e == std::errc::read_only_file_system)
        return "keine Schreibberechtigung";
    if (e == std::errc::is_a_directory) return "ein Ordner dieses Namens ist vorhanden";
    if (e == std::errc::no_space_on_device) return "kein Platz auf dem Datenträger";
    if (e == std::errc::filename_too_long || e == std::errc::invalid_argument) return "ungültiger Dateiname";
    return "Schreibfehler";
}

std::string englishWriteReason(const std::error_code& e) {
    if (e == std::errc::no_such_file_or_directory || e == std::errc::not_a_directory) return "no such folder";
    if (e == std::errc::permission_denied || e == std::errc::operation_not_permitted ||
        e == std::errc::read_only_file_system)
        return "permission denied";
    if (e == std::errc::is_a_directory) return "a folder of that name exists";
    if (e == std::errc::no_space_on_device) return "no space left on the device";
    if (e == std::errc::filename_too_long || e == std::errc::invalid_argument) return "invalid file name";
    return "write error";
}

std::string reportNotSavedStatus(const std::string& path, const std::error_code& error) {
    return "Datei nicht gespeichert (" + germanWriteReason(error) + "): " + path;
}

std::error_code lastReportWriteError() {
    return t_lastError;
}
void setLastReportWriteError(const std::error_code& error) {
    t_lastError = error;
}

}  // namespace wurlo
