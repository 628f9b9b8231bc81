#include "report/replace_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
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
               static_cast<unsigned long long>(
                   std::chrono::steady_clock::now().time_since_epoch().count());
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

}  // namespace

std::error_code replaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) return std::make_error_code(std::errc::is_a_directory);

    std::filesystem::path temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = temporaryName(target, attempt);
        if (!std::filesystem::exists(temporary, ec) || attempt >= 100) break;
    }

    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return lastError(std::errc::io_error);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    const bool written = static_cast<bool>(out);
    errno = 0;
    out.close();
    if (!written || !out) {
        const std::error_code writeError = lastError(std::errc::io_error);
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
