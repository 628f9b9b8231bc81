#include "base/replace_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "base/system.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryPrefix = ".wurlo-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// A path's UTF-8 text: path::string() would convert to the ANSI code page on
// Windows, and fail for a name beyond it.
[[nodiscard]] std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

[[nodiscard]] std::string quoted(const fs::path& path) {
    return "\"" + utf8Of(path) + "\"";
}

// A name the file system refuses reads EINVAL on some systems: it is a name
// the file system does not take, as ENAMETOOLONG.
[[nodiscard]] Error nameError(int errnum, const std::string& message) {
    if (errnum == EINVAL) return Error(ErrorKind::NameTooLong, message, errnum);
    return Error::fromErrno(errnum, message);
}

[[nodiscard]] fs::path folderOf(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The first writer of this process into a folder clears what dead processes
// left there; later writers into the same folder skip the listing. They do
// not wait for it either: it removes no file of a running process, and a
// folder of thousands of reports takes milliseconds to list.
void clearFolderOnce(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<fs::path> cleared;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!cleared.insert(folder).second) return;
    }
    removeStaleTemporaries(folder);
}

// Eight hex digits of this computer's name (FNV-1a), fixed for the process.
[[nodiscard]] const std::string& computerTag() {
    static const std::string tag = [] {
        uint32_t hash = 2166136261U;
        for (const char c : computerName()) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619U;
        }
        constexpr char kHex[] = "0123456789abcdef";
        std::string text(8, '0');
        for (int i = 7; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kHex[hash & 0xf];
        return text;
    }();
    return tag;
}

[[nodiscard]] fs::path temporaryBeside(const fs::path& target, uint64_t number) {
    return folderOf(target) / temporaryFileName(currentProcessId(), number);
}

// The error for a target that could not be written: a folder in the
// target's place is said as such, whatever step it made fail (the create
// or the rename), so that the check costs nothing when the write succeeds.
[[nodiscard]] Error targetError(const fs::path& target, Error error) {
    std::error_code ec;
    if (fs::is_directory(target, ec))
        return Error(ErrorKind::IsAFolder,
                     "cannot write " + quoted(target) + ": a folder of that name exists", EISDIR);
    return error;
}

struct TemporaryOwner {
    std::string_view computer;
    int64_t processId = 0;
};

[[nodiscard]] bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The computer and process in a temporary file's name, or nothing for
// other names.
[[nodiscard]] std::optional<TemporaryOwner> ownerOfTemporary(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix)) return std::nullopt;
    name.remove_prefix(kTemporaryPrefix.size());
    if (name.size() < 9 || name[8] != '-' || !std::all_of(name.begin(), name.begin() + 8, isHexDigit))
        return std::nullopt;
    TemporaryOwner owner{name.substr(0, 8), 0};
    name.remove_prefix(9);
    std::size_t i = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        if (owner.processId > (INT64_MAX - 9) / 10) return std::nullopt;
        owner.processId = owner.processId * 10 + (name[i] - '0');
    }
    if (i == 0 || i >= name.size() || name[i] != '-') return std::nullopt;
    std::size_t j = ++i;
    while (j < name.size() && name[j] >= '0' && name[j] <= '9') ++j;
    if (j == i || !name.substr(j).starts_with(kTemporarySuffix)) return std::nullopt;
    return owner;
}

}  // namespace

ReplacingWriter::ReplacingWriter(fs::path target, fs::path temporary, FileHandle file)
    : m_target(std::move(target)), m_temporary(std::move(temporary)), m_file(file) {}

ReplacingWriter::ReplacingWriter(ReplacingWriter&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_temporary(std::move(other.m_temporary)),
      m_file(std::exchange(other.m_file, kNoFile)),
      m_buffer(std::move(other.m_buffer)),
      m_failure(std::move(other.m_failure)),
      m_done(std::exchange(other.m_done, true)) {}

ReplacingWriter& ReplacingWriter::operator=(ReplacingWriter&& other) noexcept {
    if (this != &other) {
        discard();
        m_target = std::move(other.m_target);
        m_temporary = std::move(other.m_temporary);
        m_file = std::exchange(other.m_file, kNoFile);
        m_buffer = std::move(other.m_buffer);
        m_failure = std::move(other.m_failure);
        m_done = std::exchange(other.m_done, true);
    }
    return *this;
}

ReplacingWriter::~ReplacingWriter() {
    discard();
}

void ReplacingWriter::discard() {
    if (m_file != kNoFile) (void)closeFile(std::exchange(m_file, kNoFile));
    m_buffer.clear();
    if (m_done) return;
    m_done = true;
    std::error_code ignored;
    fs::remove(m_temporary, ignored);
}

Result<ReplacingWriter> ReplacingWriter::open(const fs::path& target) {
    std::error_code ec;
    if (fs::is_directory(target, ec)) return targetError(target, Error(ErrorKind::IsAFolder, "", EISDIR));
    return openTemporary(target);
}

Result<ReplacingWriter> ReplacingWriter::openTemporary(const fs::path& target) {
    clearFolderOnce(folderOf(target));

    static std::atomic<uint64_t> counter{0};
    // A taken name (a file left by an earlier process of the same id) moves
    // on to the next number; it is never opened.
    constexpr int kAttempts = 1000;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        fs::path temporary = temporaryBeside(target, counter++);
        Result<FileHandle> file = createNewFile(temporary);
        if (file) return ReplacingWriter(target, std::move(temporary), *file);
        const int err = file.error().systemError();
        if (err != EEXIST)
            return targetError(target,
                               nameError(err, "cannot create a temporary file beside " + quoted(target)));
    }
    return Error(ErrorKind::Other, "no free temporary file name beside " + quoted(target), EEXIST);
}

Status ReplacingWriter::fail(const Error& systemFailure) {
    m_failure = Error::fromErrno(systemFailure.systemError(), "cannot write " + quoted(m_target));
    discard();
    return *m_failure;
}

Status ReplacingWriter::flushBuffer() {
    if (m_buffer.empty()) return {};
    const Status written = writeToFile(m_file, m_buffer);
    m_buffer.clear();
    if (!written) return fail(written.error());
    return {};
}

Status ReplacingWriter::write(std::string_view bytes) {
    if (m_failure) return *m_failure;
    if (m_file == kNoFile)
        return Error(ErrorKind::Other, "write to " + quoted(m_target) + " after it was finished");
    // Small pieces (the rows of a table) gather in the buffer; a large one
    // goes to the file at once, after what was gathered before it.
    if (m_buffer.size() + bytes.size() <= kBufferBytes) {
        m_buffer.append(bytes);
        return {};
    }
    if (Status flushed = flushBuffer(); !flushed) return flushed;
    if (bytes.size() < kBufferBytes) {
        m_buffer.assign(bytes);
        return {};
    }
    if (Status written = writeToFile(m_file, bytes); !written) return fail(written.error());
    return {};
}

Status ReplacingWriter::leaveTemporaryToLibrary() {
    if (m_failure) return *m_failure;
    if (m_file == kNoFile) return {};
    if (Status flushed = flushBuffer(); !flushed) return flushed;
    if (Status closed = closeFile(std::exchange(m_file, kNoFile)); !closed) return fail(closed.error());
    return {};
}

Status ReplacingWriter::commit() {
    if (m_failure) return *m_failure;
    if (m_done) return Error(ErrorKind::Other, "commit of " + quoted(m_target) + " after it was finished");
    if (m_file != kNoFile) {
        if (Status flushed = flushBuffer(); !flushed) return flushed;
        startWritingOut(m_file);
        if (Status closed = closeFile(std::exchange(m_file, kNoFile)); !closed) return fail(closed.error());
    }
    if (Status renamed = renameOver(m_temporary, m_target); !renamed) {
        m_failure = targetError(m_target, nameError(renamed.error().systemError(),
                                                    "cannot put " + quoted(m_target) + " in place"));
        discard();
        return *m_failure;
    }
    m_done = true;
    return {};
}

Status replaceFileContents(const fs::path& target, std::string_view bytes) {
    // No look at the target first: a folder in its place makes the rename
    // fail, and the error then says so. A batch writes thousands of reports
    // this way, and the look would cost a system call each.
    Result<ReplacingWriter> writer = ReplacingWriter::openTemporary(target);
    if (!writer) return writer.error();
    if (Status written = writer->write(bytes); !written) return written;
    return writer->commit();
}

bool isTemporaryFileName(std::string_view fileName) {
    return ownerOfTemporary(fileName).has_value();
}

std::string temporaryFileName(int64_t processId, uint64_t number) {
    std::string name(kTemporaryPrefix);
    name += computerTag();
    name += '-';
    name += std::to_string(processId);
    name += '-';
    name += std::to_string(number);
    name += kTemporarySuffix;
    return name;
}

int64_t removeStaleTemporaries(const fs::path& folder) {
    int64_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = utf8Of(it->path().filename());
        const std::optional<TemporaryOwner> owner = ownerOfTemporary(name);
        if (!owner || owner->computer != computerTag() || processIsRunning(owner->processId)) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

}  // namespace wurlo
