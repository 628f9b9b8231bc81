#include "engine/model_file.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace wurlo {

bool readFailureMayPass(const std::optional<Error>& error) {
    return error && (error->kind() == ErrorKind::Passing || error->kind() == ErrorKind::NoMemory);
}

ModelFile readModelFile(const std::string& path, const std::function<void()>& pump) {
    ModelFile file;
    if (path.empty()) return file;
    std::filesystem::path fsPath;
    try {
        fsPath = toFsPath(path);
    } catch (...) {
        return file;  // a name the platform cannot represent names nothing
    }
    std::error_code ec;
    const auto status = std::filesystem::status(fsPath, ec);
    if (ec || !std::filesystem::exists(status)) {
        // A path that cannot even be looked up (too long, a name the file
        // system refuses) counts as missing, as does a dangling link.
        file.state = ModelFileState::Missing;
        return file;
    }
    if (!std::filesystem::is_regular_file(status)) {
        file.state = ModelFileState::NotAFile;
        file.error = std::filesystem::is_directory(status)
                         ? Error(ErrorKind::IsAFolder, "is a folder", EISDIR)
                         : Error(ErrorKind::NotAFile, "not a regular file");
        return file;
    }

    errno = 0;
    std::ifstream in(fsPath, std::ios::binary);
    if (!in) {
        file.state = ModelFileState::Unreadable;
        file.error = Error::fromErrno(errno != 0 ? errno : EACCES, "cannot open");
        return file;
    }
    // One read of the announced length, then whatever a growing file still
    // has; a file that shrank meanwhile simply gives fewer bytes.
    const auto announced = std::filesystem::file_size(fsPath, ec);
    std::string bytes;
    if (!ec && announced > 0) {
        bytes.resize(static_cast<std::size_t>(announced));
        std::size_t done = 0;
        while (done < bytes.size() && in) {
            const std::size_t piece = std::min(kModelReadPiece, bytes.size() - done);
            in.read(bytes.data() + done, static_cast<std::streamsize>(piece));
            done += static_cast<std::size_t>(in.gcount());
            if (pump && done < bytes.size()) pump();
        }
        bytes.resize(done);
    }
    if (!in.bad() && !in.eof()) {
        char chunk[65536];
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
            bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
            if (in.eof()) break;
        }
    }
    if (in.bad()) {
        file.state = ModelFileState::Unreadable;
        file.error = Error::fromErrno(errno != 0 ? errno : EIO, "read error");
        return file;
    }
    file.state = ModelFileState::Read;
    file.error.reset();
    file.bytes = std::move(bytes);
    return file;
}

}  // namespace wurlo
