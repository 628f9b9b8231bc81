#include "engine/windowed_bytes.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "base/per_thread.h"
#include "base/thread_start.h"

namespace wurlo {
namespace {

// A buffer much larger than the window (grown for a very long parameter
// name) is not kept for the next file.
constexpr std::size_t kLargestKeptBuffer = 4 * WindowedBytes::kWindow;

// The first read of a file larger than the window.
constexpr std::size_t kFirstPiece = std::size_t{1} << 20;

// The first read after a jump to another part of a file.
constexpr std::size_t kJumpPiece = std::size_t{64} << 10;

// The buffer the calling thread's last file gave back.
WindowBuffer& spareBuffer() {
    return perThread<WindowBuffer, struct SpareBufferTag>();
}

WindowBuffer takeBuffer(std::size_t atLeast) {
    WindowBuffer buffer = std::move(spareBuffer());
    spareBuffer() = {};
    if (buffer.capacity < atLeast) {
        buffer.data.reset();
        buffer.capacity = 0;
        buffer.data.reset(new char[atLeast]);
        buffer.capacity = atLeast;
    }
    return buffer;
}

void giveBack(WindowBuffer&& buffer) {
    if (!buffer.data || buffer.capacity > kLargestKeptBuffer) return;
    if (spareBuffer().capacity >= buffer.capacity) return;
    spareBuffer() = std::move(buffer);
}

}  // namespace

WindowedBytes::WindowedBytes(std::string_view whole)
    : m_window(whole.data()),
      m_windowLength(static_cast<int64_t>(whole.size())),
      m_size(static_cast<int64_t>(whole.size())),
      m_capacity(std::numeric_limits<int64_t>::max()) {}

WindowedBytes::~WindowedBytes() {
    giveBack(std::move(m_buffer));
}

WindowedBytes::WindowedBytes(WindowedBytes&& other) noexcept
    : m_window(other.m_window),
      m_windowStart(other.m_windowStart),
      m_windowLength(other.m_windowLength),
      m_size(other.m_size),
      m_capacity(other.m_capacity),
      m_nextRead(other.m_nextRead),
      m_file(std::move(other.m_file)),
      m_buffer(std::move(other.m_buffer)),
      m_pump(std::move(other.m_pump)),
      m_failure(std::move(other.m_failure)) {
    other.m_buffer = {};
}

Result<WindowedBytes> WindowedBytes::ofFile(ReadOnlyFile file, std::function<void()> pump,
                                            std::size_t window) {
    WindowedBytes bytes;
    try {
        bytes.m_buffer = takeBuffer(window);
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "not enough memory", ENOMEM);
    }
    bytes.m_window = bytes.m_buffer.data.get();
    bytes.m_capacity = static_cast<int64_t>(window);
    // A file that fits into the window is read whole, to its end, whatever
    // the size said at the open: a file that grew or shrank since then is
    // taken as it is now, as when it was read whole. Of a larger file only
    // a first piece is read; the reads then double up to the window, so a
    // search that ends near the start costs little more than that piece.
    const bool fits = file.sizeAtOpen() <= window;
    const std::size_t first = fits ? window : std::min(window, kFirstPiece);
    const Result<std::size_t> got = file.readAt(bytes.m_buffer.data.get(), first, 0);
    if (!got) return got.error();
    bytes.m_windowLength = static_cast<int64_t>(*got);
    bytes.m_nextRead = static_cast<int64_t>(std::min(window, 2 * first));
    bytes.m_size = *got < first
                       ? bytes.m_windowLength
                       : std::max<int64_t>(bytes.m_windowLength,
                                           static_cast<int64_t>(std::min<uint64_t>(
                                               file.sizeAtOpen(), std::numeric_limits<int64_t>::max())));
    bytes.m_file.emplace(std::move(file));
    bytes.m_pump = std::move(pump);
    return bytes;
}

Result<std::string> WindowedBytes::copyAll() {
    try {
        if (isWhole() || !m_file) return std::string(whole());
        std::string all(static_cast<std::size_t>(m_size), '\0');
        const Result<std::size_t> got = m_file->readAt(all.data(), all.size(), 0);
        if (!got) return got.error();
        if (*got < all.size()) return Error(ErrorKind::ReadFailed, "read error");
        return all;
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "not enough memory", ENOMEM);
    }
}

bool WindowedBytes::reserve(int64_t count) {
    // Bytes wholly in memory need no window.
    if (count <= m_capacity || !m_file || isWhole()) return true;
    try {
        if (m_buffer.capacity < static_cast<std::size_t>(count)) {
            WindowBuffer bigger;
            bigger.data.reset(new char[static_cast<std::size_t>(count)]);
            bigger.capacity = static_cast<std::size_t>(count);
            m_buffer = std::move(bigger);
        }
    } catch (const std::bad_alloc&) {
        if (!m_failure) m_failure = Error(ErrorKind::NoMemory, "not enough memory", ENOMEM);
        return false;
    }
    m_window = m_buffer.data.get();
    m_capacity = count;
    m_windowStart = 0;
    m_windowLength = 0;
    return true;
}

bool WindowedBytes::load(int64_t offset, int64_t needed) {
    // A read that does not go on from the loaded window is a jump, as to
    // the value of a name found far ahead: it needs only the bytes there,
    // so the reads start small again and double only while they go on.
    const bool goesOn = offset >= m_windowStart && offset <= m_windowStart + m_windowLength;
    if (!goesOn) m_nextRead = static_cast<int64_t>(kJumpPiece);
    const int64_t want =
        std::min({std::max(needed, std::min(m_nextRead, m_capacity)), m_capacity, m_size - offset});
    m_nextRead = std::min(2 * m_nextRead, m_capacity);
    const Result<std::size_t> got =
        m_file->readAt(m_buffer.data.get(), static_cast<std::size_t>(want), static_cast<uint64_t>(offset));
    m_windowStart = offset;
    m_windowLength = got ? static_cast<int64_t>(*got) : 0;
    if (!got) {
        if (!m_failure) m_failure = got.error();
    } else if (m_windowLength < want && !m_failure) {
        m_failure = Error(ErrorKind::ReadFailed, "read error");  // cut short while being read
    }
    if (m_pump) m_pump();
    return !m_failure;
}

bool WindowedBytes::eachPiece(int64_t offset, std::size_t piece,
                              const std::function<bool(std::string_view)>& take) {
    if (m_failure) return false;
    offset = std::max<int64_t>(offset, 0);
    // First what the window holds already.
    const int64_t windowEnd = m_windowStart + m_windowLength;
    while (offset >= m_windowStart && offset < windowEnd) {
        const int64_t length = std::min<int64_t>(static_cast<int64_t>(piece), windowEnd - offset);
        if (!take({m_window + (offset - m_windowStart), static_cast<std::size_t>(length)})) return true;
        offset += length;
    }
    if (offset >= m_size) return true;
    if (!m_file) return true;
    struct PieceBuffer {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    PieceBuffer& buffer = perThread<PieceBuffer, struct PieceBufferTag>();
    try {
        if (buffer.size < piece) {
            buffer.bytes.reset(new char[piece]);
            buffer.size = piece;
        }
    } catch (const std::bad_alloc&) {
        m_failure = Error(ErrorKind::NoMemory, "not enough memory", ENOMEM);
        return false;
    }
    int64_t sincePump = 0;
    while (offset < m_size) {
        const auto want =
            static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(piece), m_size - offset));
        const Result<std::size_t> got =
            m_file->readAt(buffer.bytes.get(), want, static_cast<uint64_t>(offset));
        if (!got) {
            m_failure = got.error();
            return false;
        }
        if (*got < want) {
            m_failure = Error(ErrorKind::ReadFailed, "read error");  // cut short while being read
            return false;
        }
        if (!take({buffer.bytes.get(), want})) return true;
        offset += static_cast<int64_t>(want);
        sincePump += static_cast<int64_t>(want);
        if (m_pump && sincePump >= m_capacity) {
            m_pump();
            sincePump = 0;
        }
    }
    return true;
}

bool WindowedBytes::eachPieceInParts(
    int64_t offset, std::size_t piece, std::size_t parts, int64_t overlap,
    const std::function<bool(std::size_t, int64_t, std::string_view)>& take) {
    if (m_failure || !m_file) return false;
    offset = std::max<int64_t>(offset, 0);
    if (offset >= m_size) return true;
    parts = std::max<std::size_t>(parts, 1);
    const int64_t stretch = (m_size - offset + static_cast<int64_t>(parts) - 1) / static_cast<int64_t>(parts);
    std::vector<std::optional<Error>> failures(parts);
    const ReadOnlyFile& file = *m_file;
    const auto runPart = [&, this](std::size_t part, bool pumps) {
        const int64_t begin = offset + static_cast<int64_t>(part) * stretch;
        const int64_t end = std::min(m_size, begin + stretch + overlap);
        if (begin >= end) return;
        std::unique_ptr<char[]> buffer;
        try {
            buffer.reset(new char[piece]);
        } catch (const std::bad_alloc&) {
            failures[part] = Error(ErrorKind::NoMemory, "not enough memory", ENOMEM);
            return;
        }
        int64_t sincePump = 0;
        for (int64_t at = begin; at < end;) {
            const auto want =
                static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(piece), end - at));
            const Result<std::size_t> got = file.readAt(buffer.get(), want, static_cast<uint64_t>(at));
            if (!got) {
                failures[part] = got.error();
                return;
            }
            if (*got < want) {
                failures[part] = Error(ErrorKind::ReadFailed, "read error");  // cut short while being read
                return;
            }
            if (!take(part, at, {buffer.get(), want})) return;
            at += static_cast<int64_t>(want);
            sincePump += static_cast<int64_t>(want);
            if (pumps && m_pump && sincePump >= m_capacity) {
                m_pump();
                sincePump = 0;
            }
        }
    };
    std::vector<std::thread> helpers;
    std::vector<std::size_t> leftOver;
    for (std::size_t part = 1; part < parts; ++part) {
        std::optional<std::thread> helper = tryStartThread([&runPart, part] { runPart(part, false); });
        if (helper)
            helpers.push_back(std::move(*helper));
        else
            leftOver.push_back(part);
    }
    runPart(0, true);
    for (const std::size_t part : leftOver) runPart(part, true);
    for (std::thread& helper : helpers) helper.join();
    for (std::optional<Error>& failure : failures) {
        if (failure) {
            m_failure = std::move(failure);
            return false;
        }
    }
    return true;
}

std::string_view WindowedBytes::from(int64_t offset, int64_t minimum) {
    if (offset < 0) offset = 0;
    if (offset >= m_size) return {};
    const int64_t windowEnd = m_windowStart + m_windowLength;
    const int64_t needed = std::min({std::max<int64_t>(minimum, 1), m_capacity, m_size - offset});
    const bool inWindow = offset >= m_windowStart && offset + needed <= windowEnd;
    if (!inWindow) {
        if (!m_file || m_failure) return {};
        load(offset, needed);
    }
    return {m_window + (offset - m_windowStart),
            static_cast<std::size_t>(m_windowStart + m_windowLength - offset)};
}

}  // namespace wurlo
