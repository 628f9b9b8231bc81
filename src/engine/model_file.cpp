#include "engine/model_file.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/read_only_file.h"

namespace wurlo {

bool readFailureMayPass(const std::optional<Error>& error) {
    return error && (error->kind() == ErrorKind::Transient || error->kind() == ErrorKind::NoMemory);
}

ModelFileState modelFileStateOf(const Error& error) {
    switch (error.kind()) {
        case ErrorKind::NotFound:
        case ErrorKind::NotAFolder:
        case ErrorKind::NameTooLong:
            // A path that cannot even be looked up (too long, a name the
            // file system refuses) counts as missing, as does a dangling link.
            return ModelFileState::Missing;
        case ErrorKind::IsAFolder:
            return ModelFileState::NotAFile;
        default:
            return ModelFileState::Unreadable;
    }
}

ModelFile readModelFile(const std::string& path, const std::function<void()>& pump) {
    ModelFile file;
    const auto fail = [&](Error error) {
        file.state = modelFileStateOf(error);
        file.error = std::move(error);
        file.bytes.clear();
        return std::move(file);
    };
    Result<ReadOnlyFile> opened = ReadOnlyFile::open(path);
    if (!opened) return fail(opened.error());
    try {
        // One read of the announced length, then whatever a growing file
        // still has; a file that shrank meanwhile simply gives fewer bytes.
        std::string bytes;
        bytes.resize(static_cast<std::size_t>(opened->sizeAtOpen()));
        std::size_t done = 0;
        for (;;) {
            if (done == bytes.size()) bytes.resize(done + std::max<std::size_t>(65536, done / 4));
            const std::size_t piece = std::min(kModelReadPiece, bytes.size() - done);
            const Result<std::size_t> got = opened->readAt(bytes.data() + done, piece, done);
            if (!got) return fail(got.error());
            done += *got;
            if (*got < piece) break;
            if (pump && done < opened->sizeAtOpen()) pump();
        }
        bytes.resize(done);
        file.bytes = std::move(bytes);
    } catch (const std::bad_alloc&) {
        return fail(Error(ErrorKind::NoMemory, "not enough memory"));
    }
    file.state = ModelFileState::Read;
    file.error.reset();
    return file;
}

OpenedModelFile openModelFile(const std::string& path, std::function<void()> pump, std::size_t window) {
    OpenedModelFile file;
    const auto fail = [&](Error error) {
        file.state = modelFileStateOf(error);
        file.error = std::move(error);
        return std::move(file);
    };
    Result<ReadOnlyFile> opened = ReadOnlyFile::open(path);
    if (!opened) return fail(opened.error());
    Result<WindowedBytes> bytes = WindowedBytes::ofFile(std::move(*opened), std::move(pump), window);
    if (!bytes) return fail(bytes.error());
    file.state = ModelFileState::Read;
    file.bytes.emplace(std::move(*bytes));
    return file;
}

}  // namespace wurlo
