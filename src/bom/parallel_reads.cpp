#include "bom/parallel_reads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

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
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            if (stop && stop())
                slots[i].emplace(Error(ErrorKind::Stopped, "stopped"));
            else
                slots[i].emplace(readGuarded(reader, files[i]));
        }
    };
    std::size_t threads = jobs > 0 ? static_cast<std::size_t>(jobs) : std::thread::hardware_concurrency();
    threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(files.size(), 1));
    std::vector<std::thread> pool;
    try {
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked: the ones there are (and this one) share the files.
    }
    work();
    for (std::thread& t : pool) t.join();
    std::vector<Result<typed::TypedModel>> out;
    out.reserve(files.size());
    for (auto& slot : slots) out.push_back(std::move(*slot));
    return out;
}

}  // namespace wurlo::bom
