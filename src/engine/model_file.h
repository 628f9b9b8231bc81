#pragma once

// Reading a model file whole, once per extraction run, and telling apart why
// it could not be read.

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/error.h"
#include "engine/path_text.h"

namespace wurlo {

enum class ModelFileState {
    Read,        // the bytes are the whole file (possibly empty)
    Missing,     // nothing exists under that path
    NotAFile,    // something exists, but it is a folder or another non-file
    Unreadable,  // a regular file that could not be opened or read
};

struct ModelFile {
    ModelFileState state = ModelFileState::Missing;
    std::string bytes;  // Windows-1252 bytes; empty unless state is Read
    // Why it was not read, with the system's error number as it was seen;
    // empty when state is Read.
    std::optional<Error> error = Error(ErrorKind::NotFound, "no such file", ENOENT);
};

// A failure that may pass when tried again (too many open files, no memory,
// interrupted): such a read is no result, so the previous report stays.
[[nodiscard]] bool readFailureMayPass(const std::optional<Error>& error);

// Reads the whole file. A hidden file is read like any other. A large file
// is read in pieces of kModelReadPiece bytes with `pump` called after each,
// so a window stays responsive while hundreds of MiB come off the disk.
inline constexpr std::size_t kModelReadPiece = std::size_t{8} << 20;
[[nodiscard]] ModelFile readModelFile(const std::string& path, const std::function<void()>& pump = {});

}  // namespace wurlo
