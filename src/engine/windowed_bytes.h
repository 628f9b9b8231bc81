#pragma once

// The bytes of one model file as the extraction sees them: either bytes
// already in memory, or an open file looked at through a window of a few MiB
// that is read on demand. The window's buffer belongs to the calling thread
// and is handed on from file to file, so a batch of thousands of files
// faults in no fresh memory per file, and a file of any size costs at most
// one window. A file that fits into one window is read whole at the start,
// once; larger files are read window by window, each byte only when a
// search or a cut gets there, so searches that end early never read the rest.
//
// Positions are 0-based byte offsets. A view returned by from() stays valid
// until the next call of from(), at() or reserve() on the same object.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "engine/read_only_file.h"

namespace wurlo {

// A growable block of memory without zeroing, reused across files.
struct WindowBuffer {
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;
};

class WindowedBytes {
public:
    // The size of the window: files up to this size are read in one piece.
    static constexpr std::size_t kWindow = std::size_t{8} << 20;

    // Over bytes in memory; they must outlive the object.
    explicit WindowedBytes(std::string_view whole);
    ~WindowedBytes();
    WindowedBytes(WindowedBytes&& other) noexcept;
    WindowedBytes& operator=(WindowedBytes&&) = delete;
    WindowedBytes(const WindowedBytes&) = delete;
    WindowedBytes& operator=(const WindowedBytes&) = delete;

    // Over an open file: reads the first window (the whole file when it
    // fits). `pump` runs after every further window read, so a window stays
    // responsive while hundreds of MiB pass. Errors: NoMemory when no window
    // can be had, the read's error otherwise.
    // `window` other than kWindow is for tests of window edges.
    [[nodiscard]] static Result<WindowedBytes> ofFile(ReadOnlyFile file, std::function<void()> pump = {},
                                                      std::size_t window = kWindow);

    [[nodiscard]] int64_t size() const { return m_size; }

    // All bytes are in memory, and whole() holds them.
    [[nodiscard]] bool isWhole() const { return m_windowStart == 0 && m_windowLength == m_size; }
    [[nodiscard]] std::string_view whole() const { return {m_window, static_cast<std::size_t>(m_size)}; }

    // The longest view one call can give.
    [[nodiscard]] int64_t capacity() const { return m_capacity; }

    // Makes views of at least `count` bytes possible (a long text must fit
    // into one window with the bytes around it). False, with failure() set
    // to NoMemory, when the memory cannot be had.
    [[nodiscard]] bool reserve(int64_t count);

    // The bytes from `offset` to the end of the loaded window: at least
    // `minimum` of them (capped at capacity()) unless the file ends first;
    // empty past the end. A window is read only when the loaded one holds
    // too few. When a read fails or the file turns out shorter than it was,
    // the view is short and failure() says why; the caller's result must
    // then not be used.
    [[nodiscard]] std::string_view from(int64_t offset, int64_t minimum);

    // The bytes from `offset` to the end, in pieces of at most `piece` bytes
    // handed to `take` in order until it returns false: what the loaded
    // window holds as it is, the rest read into a small buffer of the
    // thread's own that stays in the processor's cache, so that one pass
    // over a large file does not first copy it through the whole window.
    // The window is left as it was. False where a read failed or the file
    // turned out shorter (failure() says why).
    [[nodiscard]] bool eachPiece(int64_t offset, std::size_t piece,
                                 const std::function<bool(std::string_view)>& take);

    // The bytes from `offset` to the end cut into `parts` stretches of
    // about equal length, each reaching `overlap` bytes into the next, read
    // and handed to `take` at once, each stretch on a thread of its own (the
    // first on the calling thread): take(part, pieceOffset, piece) gets the
    // pieces of one stretch in order, and returning false ends that
    // stretch. `take` runs on several threads at once. Where threads cannot
    // be had, the stretches run one after the other on the calling thread.
    // False where a read failed or the file turned out shorter (failure()
    // says why). Only for a file: over bytes in memory, eachPiece.
    [[nodiscard]] bool eachPieceInParts(
        int64_t offset, std::size_t piece, std::size_t parts, int64_t overlap,
        const std::function<bool(std::size_t, int64_t, std::string_view)>& take);

    // The byte at `offset`, or nothing past the end (or after a failure).
    [[nodiscard]] std::optional<unsigned char> at(int64_t offset) {
        if (offset >= m_windowStart && offset < m_windowStart + m_windowLength)
            return static_cast<unsigned char>(m_window[offset - m_windowStart]);
        const std::string_view s = from(offset, 1);
        if (s.empty()) return std::nullopt;
        return static_cast<unsigned char>(s.front());
    }

    // Every byte at once, for a reader that needs the whole file in memory.
    // Errors: NoMemory, or the read's error (also when the file has become
    // shorter).
    [[nodiscard]] Result<std::string> copyAll();

    // The first failure of a read after the start, if any.
    [[nodiscard]] const std::optional<Error>& failure() const { return m_failure; }

private:
    WindowedBytes() = default;
    bool load(int64_t offset, int64_t needed);

    const char* m_window = nullptr;
    int64_t m_windowStart = 0;
    int64_t m_windowLength = 0;
    int64_t m_size = 0;
    int64_t m_capacity = 0;
    int64_t m_nextRead = 0;  // how much the next window read asks for
    // Only for a file.
    std::optional<ReadOnlyFile> m_file;
    WindowBuffer m_buffer;
    std::function<void()> m_pump;
    std::optional<Error> m_failure;
};

}  // namespace wurlo
