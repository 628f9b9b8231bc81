#pragma once

// Why a file could not be written, as the window says it (German) and as the
// command-line tool says it (English): the one place each that turns an
// Error's kind into the words the user reads.

#include <string>

#include "base/error.h"

namespace wurlo {

[[nodiscard]] std::string germanWriteReason(const Error& error);
[[nodiscard]] std::string englishWriteReason(const Error& error);

// "cannot write \"TARGET\": REASON" for a table or workbook that could not
// be written.
[[nodiscard]] std::string englishFileNotWritten(const std::string& target, const Error& error);

// Why a model file could not be read, in English ("no such file", "is a
// folder", "permission denied", "read error", or the system's own words for
// anything else, such as "too many open files").
[[nodiscard]] std::string englishReadReason(const Error& error);

// The status line after a failed write, naming the path.
[[nodiscard]] std::string reportNotSavedStatus(const std::string& path, const Error& error);

}  // namespace wurlo
