#pragma once

// Writing a file so that a failure never destroys the file it replaces. The
// bytes go to a temporary file in the target's folder, created exclusively (a
// name that is taken is never opened, so another writer's file or one left by
// a crash is never truncated), and the temporary file is renamed over the
// target once it is complete. Until then the old file stays as it was; after
// a failure, or when a writer is dropped without commit(), the temporary file
// is removed again.
//
// Temporary names are short and of one fixed form, ".wurlo-<host>-<pid>-<n>.tmp"
// (eight hex digits for the computer, the writing process's id and a
// counter), whatever the target is called, so they fit in every folder that
// takes the target's own name. The first writer of a process into a folder
// removes the temporaries there that this computer's processes left and
// that no longer run (after a kill or a power cut), and only those: a
// folder on a share may hold the live temporaries of other computers.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/system.h"

namespace wurlo {

class ReplacingWriter {
public:
    // Creates the temporary file beside target. Fails when target is a
    // folder, its folder is missing or not writable, or the disk is full.
    [[nodiscard]] static Result<ReplacingWriter> open(const std::filesystem::path& target);

    ReplacingWriter(ReplacingWriter&& other) noexcept;
    ReplacingWriter& operator=(ReplacingWriter&& other) noexcept;
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;
    ~ReplacingWriter();  // removes the temporary file unless committed

    // Appends bytes to the temporary file (small pieces are gathered and
    // written together). After a failure the writer only
    // removes its temporary file; commit() then returns the same error.
    [[nodiscard]] Status write(std::string_view bytes);

    // Closes the temporary file and renames it over the target. On failure
    // the temporary file is gone and the target is as it was.
    [[nodiscard]] Status commit();

    // The temporary file's path, for a library that writes a file by name
    // (a workbook, a database): the file exists, empty, from open() on; such
    // a library may truncate and fill it, and must have closed it before
    // commit(). Files it adds beside it under the same name with a suffix
    // (a journal) are its own to remove.
    [[nodiscard]] const std::filesystem::path& temporaryPath() const { return m_temporary; }
    // Closes the writer's own handle on the temporary file, for a library
    // that opens it by name without sharing it (minizip on Windows): the
    // file stays, write() then fails, and commit() puts in place what the
    // library wrote.
    [[nodiscard]] Status leaveTemporaryToLibrary();
    [[nodiscard]] const std::filesystem::path& target() const { return m_target; }

private:
    // What write() gathers before it goes to the file.
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    friend Status replaceFileContents(const std::filesystem::path& target, std::string_view bytes);

    // open() without the look at the target.
    [[nodiscard]] static Result<ReplacingWriter> openTemporary(const std::filesystem::path& target);
    ReplacingWriter(std::filesystem::path target, std::filesystem::path temporary, FileHandle file);
    void discard();
    Status fail(const Error& systemFailure);
    Status flushBuffer();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    FileHandle m_file = kNoFile;
    std::string m_buffer;
    std::optional<Error> m_failure;
    bool m_done = false;
};

// Writes bytes to target in one go, replacing an existing file. A folder in
// the target's place fails as in open(), found by the failed rename.
[[nodiscard]] Status replaceFileContents(const std::filesystem::path& target, std::string_view bytes);

// True for a file name of the temporaries' form (".wurlo-<host>-<pid>-<n>.tmp",
// possibly followed by a suffix that a library added), so that listings can
// leave them out.
[[nodiscard]] bool isTemporaryFileName(std::string_view fileName);

// The temporary name this computer gives for a process id and a counter.
[[nodiscard]] std::string temporaryFileName(int64_t processId, uint64_t number);

// Removes the temporary files in folder that a process of this computer
// left and that no longer runs, and returns how many. Files of running
// processes (this one included), of other computers, and every other file
// stay. A folder that cannot be listed removes nothing.
int64_t removeStaleTemporaries(const std::filesystem::path& folder);

}  // namespace wurlo
