// wurlo-cli --thumbnail DIR: the preview picture of each model file given,
// or of every model file below a folder (--batch), written as
// DIR/<model file name>.jpg byte for byte as the file holds it (with
// --batch in the tree's relative folders below DIR).

#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "cli/line_text.h"
#include "cli/model_files_below.h"
#include "cli/modes.h"
#include "cli/run_control.h"
#include "engine/model_file.h"
#include "engine/windowed_bytes.h"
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

}  // namespace

ExitCode runThumbnails(const CliArgs& args) {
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
