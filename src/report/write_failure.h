#pragma once

// Why a report could not be written, as the window says it (German) and as
// the command-line tool says it (English).

#include <string>
#include <system_error>

namespace wurlo {

[[nodiscard]] std::string germanWriteReason(const std::error_code& error);
[[nodiscard]] std::string englishWriteReason(const std::error_code& error);

// The status line after a failed write, naming the path.
[[nodiscard]] std::string reportNotSavedStatus(const std::string& path, const std::error_code& error);

// The error of the last Dateiausgeben on the calling thread: empty after a
// report was written. Each thread that runs extractions has its own.
[[nodiscard]] std::error_code lastReportWriteError();
void setLastReportWriteError(const std::error_code& error);

}  // namespace wurlo
