// wurlo-cli --thumbnail DIR: the preview picture of each model file given,
// of every model file below a folder (--batch), or of every file an index
// holds (--index, without reading the files), written as
// DIR/<model file name>.jpg byte for byte as the file holds it (with
// --batch and --index in the tree's relative folders below DIR).

#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "cli/index_wait.h"
#include "cli/line_text.h"
#include "cli/model_files_below.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "engine/model_file.h"
#include "engine/windowed_bytes.h"
#include "index/stored_facts.h"
#include "index/vault_index.h"
#include "text/path_text.h"
#include "typed/thumbnail.h"

namespace wurlo::cli {
namespace {

namespace fs = std::filesystem;

// As the typed reader: a file is read whole, up to this size.
constexpr int64_t kWholeFileLimit = int64_t{160} << 20;

// The preview of one file; false where the file could not be read (the
// reason is on stderr then). `picture` stays empty for a file without one.
bool readPreview(const std::string& file, std::string& picture) {
    OpenedModelFile opened = openModelFile(file);
    auto fail = [&](const std::string& why) {
        std::cerr << "wurlo-cli: cannot read \"" << lineText(file) << "\": " << lineText(why) << "\n";
        return false;
    };
    if (opened.state != ModelFileState::Read)
        return fail(opened.error ? opened.error->message() : std::string("no such file"));
    std::string whole;
    std::string_view bytes;
    if (opened.bytes->isWhole()) {
        bytes = opened.bytes->whole();
    } else if (opened.bytes->size() > kWholeFileLimit) {
        return fail("too large (more than " + std::to_string(kWholeFileLimit >> 20) + " MiB)");
    } else {
        Result<std::string> all = opened.bytes->copyAll();
        if (!all) return fail(all.error().message());
        whole = std::move(*all);
        bytes = whole;
    }
    try {
        if (auto thumbnail = typed::readThumbnail(bytes, true)) picture = std::move(thumbnail->jpeg);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory");
    }
    return true;
}

// Writes one preview; false (and a line on stderr) where it could not be.
bool writePreview(const fs::path& target, const std::string& picture) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const Status written = replaceFileContents(target, picture);
    if (!written) {
        std::cerr << "wurlo-cli: cannot write \"" << lineText(fromFsPath(target))
                  << "\": " << lineText(written.error().message()) << "\n";
        return false;
    }
    return true;
}

// The model files of the run with the place of each one's picture.
struct Job {
    std::string file;
    fs::path target;
};

// The picture's name: the model file's whole name and ".jpg" (path's +=,
// which works on the system's own characters, UTF-16 on Windows).
fs::path pictureName(const fs::path& modelFile) {
    fs::path name = modelFile.filename();
    name += ".jpg";
    return name;
}

bool collectJobs(const CliArgs& args, std::vector<Job>& jobs) {
    const fs::path dir = toFsPath(*args.thumbnailDir);
    if (!args.batchDir) {
        for (const std::string& file : args.modelFiles)
            jobs.push_back({file, dir / pictureName(toFsPath(file))});
        return true;
    }
    const fs::path tree = toFsPath(*args.batchDir);
    bool ok = true;
    const std::vector<std::string> files = modelFilesBelow(*args.batchDir, args.latest, ok);
    for (const std::string& file : files) {
        const fs::path path = toFsPath(file);
        const fs::path relative = path.lexically_relative(tree);
        const fs::path folder = relative.empty() ? fs::path() : relative.parent_path();
        jobs.push_back({file, dir / folder / pictureName(path)});
    }
    return ok;
}

// A stored path that stays below the folder it is joined to: relative,
// without a ".." or a root of its own.
bool staysBelow(const fs::path& relative) {
    if (relative.empty() || relative.has_root_path()) return false;
    for (const fs::path& part : relative)
        if (part == "..") return false;
    return true;
}

ExitCode thumbnailsFromIndex(const CliArgs& args) {
    Result<index::VaultIndex> db = index::VaultIndex::openForReading(*args.indexPath, lockWaitMilliseconds());
    if (!db) {
        std::cerr << "wurlo-cli: " << lineText(db.error().message()) << "\n";
        return ExitCode::Failure;
    }
    Result<std::string> root = index::metaValue(db->db(), "root");
    if (!root) {
        std::cerr << "wurlo-cli: " << lineText(root.error().message()) << "\n";
        return ExitCode::Failure;
    }
    const fs::path dir = toFsPath(*args.thumbnailDir);
    bool ok = true;
    const Status walked = index::forEachFilePreview(*db, [&](const index::FilePreview& file) -> Status {
        if (runStopRequested()) return Error(ErrorKind::Stopped, "stopped");
        const fs::path relative = toFsPath(file.path);
        if (!staysBelow(relative)) {
            std::cerr << "wurlo-cli: the index names \"" << lineText(file.path)
                      << "\", which is no path below its folder\n";
            ok = false;
        } else if (!file.factsRead) {
            std::cerr << "wurlo-cli: \"" << lineText(index::fullPath(*root, file.path))
                      << "\" was indexed before previews were kept; scan the index again\n";
            ok = false;
        } else if (!file.preview) {
            std::cerr << "wurlo-cli: no preview in \"" << lineText(index::fullPath(*root, file.path))
                      << "\"\n";
        } else if (!writePreview(dir / relative.parent_path() / pictureName(relative), file.preview->jpeg)) {
            ok = false;
        }
        return {};
    });
    if (!walked && walked.error().kind() != ErrorKind::Stopped) {
        std::cerr << "wurlo-cli: " << lineText(walked.error().message()) << "\n";
        return ExitCode::Failure;
    }
    return ok ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace

ExitCode runThumbnails(const CliArgs& args) {
    if (args.indexPath) return thumbnailsFromIndex(args);
    std::vector<Job> jobs;
    bool ok = collectJobs(args, jobs);
    for (const Job& job : jobs) {
        if (runStopRequested()) break;
        std::string picture;
        if (!readPreview(job.file, picture)) {
            ok = false;
            continue;
        }
        if (picture.empty()) {
            std::cerr << "wurlo-cli: no preview in \"" << lineText(job.file) << "\"\n";
            continue;
        }
        if (!writePreview(job.target, picture)) ok = false;
    }
    return ok ? ExitCode::Ok : ExitCode::Failure;
}

}  // namespace wurlo::cli
