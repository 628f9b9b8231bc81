#include "index/index_file_read.h"

#include <new>
#include <string_view>
#include <utility>

#include "engine/read_only_file.h"
#include "engine/windowed_bytes.h"
#include "index/content_hash.h"
#include "index/model_name.h"
#include "text/name_match.h"
#include "typed/typed_reader.h"

namespace wurlo::index {
namespace {

Error readError(const std::string& full, const Error& error) {
    return Error(error.kind(), "cannot read \"" + full + "\": " + error.message(), error.systemError());
}

std::string kindOf(const typed::TypedModel& model, const std::string& relative) {
    if (model.isAssembly()) return "assembly";
    if (!model.modelType.empty()) return "part";
    const std::string name = foldAsciiCase(relative.substr(relative.rfind('/') + 1));
    return name.find(".asm") != std::string::npos ? "assembly" : "part";
}

// The hash of a file beyond what the typed reader takes whole, one window at
// a time, so a run never holds more than a window of it.
Result<int64_t> hashWindowByWindow(WindowedBytes& bytes) {
    ContentHasher hasher;
    for (int64_t at = 0; at < bytes.size();) {
        const std::string_view piece = bytes.from(at, static_cast<int64_t>(WindowedBytes::kWindow));
        if (bytes.failure()) return *bytes.failure();
        if (piece.empty()) break;
        hasher.add(piece);
        at += static_cast<int64_t>(piece.size());
    }
    return static_cast<int64_t>(hasher.value());
}

// Parses the bytes and makes on the worker the text the one writing thread
// only binds.
void parse(std::string_view bytes, IndexedFile& r) {
    typed::ReadOptions options;
    options.thumbnailBytes = true;
    r.model = typed::readTypedModel(bytes, options);
    if (r.model.thumbnail && !r.model.thumbnail->jpeg.empty())
        r.previewHash = static_cast<int64_t>(contentHash(r.model.thumbnail->jpeg));
    r.values.reserve(r.model.parameters.size());
    r.nameKeys.reserve(r.model.parameters.size());
    for (const typed::TypedParameter& p : r.model.parameters) {
        r.values.push_back(displayValue(p));
        r.nameKeys.push_back(foldAsciiCase(p.name));
    }
}

}  // namespace

Result<IndexedFile> readFileForIndex(const std::string& full, const std::string& relative,
                                     std::optional<int64_t> storedHash, bool storedWithFacts) {
    IndexedFile r;
    // Taken before the open, so a rewrite after this moment shows in a
    // modification time at or after it, less the timestamp tick.
    r.readNs = wallClockNs();
    Result<ReadOnlyFile> opened = ReadOnlyFile::open(full);
    if (!opened) return readError(full, opened.error());
    r.stat = fileStatOf(opened->factsAtOpen());
    try {
        Result<WindowedBytes> bytes = WindowedBytes::ofFile(std::move(*opened));
        if (!bytes) return readError(full, bytes.error());
        if (bytes->size() > kWholeFileLimit) {
            Result<int64_t> hash = hashWindowByWindow(*bytes);
            if (!hash) return readError(full, hash.error());
            r.hash = *hash;
            r.sameContent = storedHash == r.hash;
            r.factsOnly = r.sameContent && !storedWithFacts;  // none to read: stored as none
            r.model.problem = Error(ErrorKind::Refused, "too large for the typed reader (more than " +
                                                            std::to_string(kWholeFileLimit >> 20) + " MiB)");
        } else {
            std::string copy;
            std::string_view whole;
            if (bytes->isWhole()) {
                whole = bytes->whole();
            } else {
                Result<std::string> all = bytes->copyAll();
                if (!all) return readError(full, all.error());
                copy = std::move(*all);
                whole = copy;
            }
            r.hash = static_cast<int64_t>(contentHash(whole));
            r.sameContent = storedHash == r.hash;
            if (r.sameContent && storedWithFacts) return r;
            r.factsOnly = r.sameContent;
            parse(whole, r);
        }
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "cannot read \"" + full + "\": not enough memory");
    }
    r.kind = kindOf(r.model, relative);
    r.modelKey = modelKey(relative);
    return r;
}

}  // namespace wurlo::index
