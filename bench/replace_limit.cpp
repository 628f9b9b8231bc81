// The safe-replace limit of an output folder: N reports of one size, each
// created exclusively under a temporary name, written, closed and renamed
// over its report, into one folder, by one thread or by several at once.
// A batch run can write its reports no faster than this, whatever its
// extraction costs; it is the yardstick the batch is measured against, whole
// process against whole process.
//
//   wurlo_replace_limit --reports DIR [--files N] [--names K] [--bytes N] [--threads N]
//
// File i replaces report i mod K (K = N unless given), as the versions of
// one model share a report in a batch; a second run replaces the first
// run's reports as a batch does.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string reports;
    int files = 3000;
    int names = 0;
    std::size_t bytes = 400;
    int threads = 1;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--reports")
            o.reports = value;
        else if (key == "--files")
            o.files = std::stoi(value);
        else if (key == "--names")
            o.names = std::stoi(value);
        else if (key == "--bytes")
            o.bytes = static_cast<std::size_t>(std::stoul(value));
        else if (key == "--threads")
            o.threads = std::max(1, std::stoi(value));
    }
    if (o.names <= 0) o.names = o.files;
    return o;
}

bool replaceOne(const std::string& folder, int index, int name, const std::string& text) {
    const std::string target = folder + "/report_" + std::to_string(name) + "__Parameter.txt";
    const std::string temporary = folder + "/.r" + std::to_string(::getpid()) + "-" + std::to_string(index);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    if (o.reports.empty()) {
        std::fprintf(stderr, "usage: %s --reports DIR [--files N] [--bytes N] [--threads N]\n", argv[0]);
        return 2;
    }
    const std::string text(o.bytes, 'x');
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t) {
        threads.emplace_back([&] {
            for (int i; (i = next++) < o.files;)
                if (!replaceOne(o.reports, i, i % o.names, text)) ++failed;
        });
    }
    for (std::thread& t : threads) t.join();
    if (failed > 0) std::fprintf(stderr, "%d reports could not be written\n", failed.load());
    return failed > 0 ? 1 : 0;
}
