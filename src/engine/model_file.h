#pragma once

// Opening a model file and telling apart why it could not be read. The file
// is opened once, without blocking, and judged through the open descriptor
// (engine/read_only_file.h): only a regular file is read, and the name is
// never looked up a second time.

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/error.h"
#include "engine/windowed_bytes.h"
#include "text/path_text.h"

namespace wurlo {

enum class ModelFileState {
    Read,        // the bytes are the whole file (possibly empty)
    Missing,     // nothing exists under that path
    NotAFile,    // something exists, but it is a folder
    Unreadable,  // it could not be opened or read (no permission, not a
                 // regular file, a read error, not enough memory, ...)
};

// The state a failure to open or read gives.
[[nodiscard]] ModelFileState modelFileStateOf(const Error& error);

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
// For files of unknown size prefer openModelFile, whose memory is bounded.
inline constexpr std::size_t kModelReadPiece = std::size_t{8} << 20;
[[nodiscard]] ModelFile readModelFile(const std::string& path, const std::function<void()>& pump = {});

struct OpenedModelFile {
    ModelFileState state = ModelFileState::Missing;
    std::optional<Error> error;          // why it was not read; empty when state is Read
    std::optional<WindowedBytes> bytes;  // set when state is Read
};

// Opens the file and reads its first window (engine/windowed_bytes.h); the
// rest is read as the extraction gets there, with `pump` after each window.
// `window` other than the default is for tests of window edges.
[[nodiscard]] OpenedModelFile openModelFile(const std::string& path, std::function<void()> pump = {},
                                            std::size_t window = WindowedBytes::kWindow);

}  // namespace wurlo
