#include "report/replace_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace wurlo {
namespace {

[[nodiscard]] std::error_code lastError(std::errc fallback) {
    const int err = errno;
    return err != 0 ? std::error_code(err, std::generic_category()) : std::make_error_code(fallback);
}

// A name beside the target that no other writer uses: a hidden name with the
// target's name, a per-process random number and a counter, so that two
// writers (threads or programs) never share a temporary file.
[[nodiscard]] std::filesystem::path temporaryName(const std::filesystem::path& target, int attempt) {
    static const unsigned long long processTag = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device() ^
               static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    }();
    static std::atomic<unsigned> counter{0};
    // Built as a path, not through string(), so that a name the ANSI code
    // page cannot hold survives on Windows.
    std::filesystem::path name(".");
    name += target.filename();
    name += ".tmp" + std::to_string(processTag % 1000000007ULL) + "-" + std::to_string(counter++) + "-" +
            std::to_string(attempt);
    std::filesystem::path temporary = target;
    temporary.replace_filename(name);
    return temporary;
}

// Opens a file for writing that must not exist yet ("x": exclusive
// creation); nullptr with errno set when it exists or cannot be created.
[[nodiscard]] std::FILE* createNewFile(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wbx");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

}  // namespace

std::error_code replaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) return std::make_error_code(std::errc::is_a_directory);

    // The temporary file is created only if its name is free, so a file of
    // that name (another writer's, or one left by a crash) is never
    // truncated; a taken name moves on to the next.
    std::filesystem::path temporary;
    std::FILE* out = nullptr;
    for (int attempt = 0; !out; ++attempt) {
        temporary = temporaryName(target, attempt);
        errno = 0;
        out = createNewFile(temporary);
        if (!out && (errno != EEXIST || attempt >= 100)) return lastError(std::errc::io_error);
    }
    // Unbuffered: the report goes to the file in one write.
    std::setvbuf(out, nullptr, _IONBF, 0);
    errno = 0;
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    std::error_code writeError = written ? std::error_code{} : lastError(std::errc::io_error);
    errno = 0;
    // A network share may report a failed write only when the file is closed.
    if (std::fclose(out) != 0 && written) {
        written = false;
        writeError = lastError(std::errc::io_error);
    }
    if (!written) {
        std::filesystem::remove(temporary, ec);
        return writeError;
    }

    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return ec;
    }
    return {};
}

}  // namespace wurlo
