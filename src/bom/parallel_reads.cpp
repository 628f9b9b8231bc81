#include "bom/parallel_reads.h"

#include <algorithm>
#include <exception>
#include <new>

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

void readInParallel(const std::vector<std::string>& files, const ModelReader& reader, int jobs,
                    const std::function<bool()>& stop,
                    const std::function<void(std::size_t, Result<typed::TypedModel>&&)>& take) {
    const auto threads = static_cast<std::size_t>(resolveJobs(jobs));
    spreadWork(files.size(), std::max<std::size_t>(threads, 1), [&](std::size_t i) {
        if (stop && stop())
            take(i, Error(ErrorKind::Stopped, "stopped"));
        else
            take(i, readGuarded(reader, files[i]));
    });
}

}  // namespace wurlo::bom
