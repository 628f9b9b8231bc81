#include "bom/parallel_reads.h"

#include <algorithm>
#include <exception>
#include <new>
#include <thread>

#include "base/spread_work.h"
#include "base/threads.h"

namespace wurlo::bom {
namespace {

Result<typed::TypedModel> readGuarded(const ModelReader& reader, const std::string& file) {
    try {
        return reader(file);
    } catch (const std::bad_alloc&) {
        return Error(ErrorKind::NoMemory, "not enough memory to read it");
    } catch (const std::exception& e) {
        return Error(ErrorKind::Other, e.what());
    }
}

}  // namespace

std::vector<Result<typed::TypedModel>> readInParallel(const std::vector<std::string>& files,
                                                      const ModelReader& reader, int jobs,
                                                      const std::function<bool()>& stop) {
    std::vector<std::optional<Result<typed::TypedModel>>> slots(files.size());
    const std::size_t threads = static_cast<std::size_t>(resolveJobs(jobs));
    spreadWork(files.size(), std::max<std::size_t>(threads, 1), [&](std::size_t i) {
        if (stop && stop())
            slots[i].emplace(Error(ErrorKind::Stopped, "stopped"));
        else
            slots[i].emplace(readGuarded(reader, files[i]));
    });
    std::vector<Result<typed::TypedModel>> out;
    out.reserve(files.size());
    for (auto& slot : slots) out.push_back(std::move(*slot));
    return out;
}

}  // namespace wurlo::bom
