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

// The status line after a failed write, naming the path.
[[nodiscard]] std::string reportNotSavedStatus(const std::string& path, const Error& error);

}  // namespace wurlo
