// The batch run measured against its limits, side by side in one run: all
// cores against one, against reading every collected file once, the cost of
// a file against its size and of an assembly against its records, and the
// peak memory against the largest file. It prints one table of ratios with
// the target of each line; it measures and never fails on a time.
//
//   wurlo_batch_bench [--files N] [--jobs N] [--repeat N] [--seed N] [--dir DIR] [--reports DIR]
//
// The tree (10,000 files by default) is generated into DIR, or a fresh
// temporary folder that is removed at the end; the reports go to
// --reports DIR, by default a folder beside the tree. Every report replaces
// the one before it in one output folder, so the report folder's file system
// shows in the batch lines; the "extraction alone" lines leave it out.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/threads.h"
#include "engine/extraction.h"
#include "engine/model_file.h"
#include "engine/prepared_extraction.h"
#include "form/batch_pipeline.h"
#include "form/batch_run.h"
#include "form/form1.h"
#include "peak_memory.h"
#include "tests/support/generated_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace wurlo;
using namespace wurlo::bench;
using Clock = std::chrono::steady_clock;

struct Options {
    int files = 10000;
    int jobs = 0;
    int repeat = 3;
    uint32_t seed = 2024;
    std::string dir;
    std::string reports;
    std::string memoryChild;  // internal: measure the peak memory, write it here
};

double seconds(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A form over the tree, with the files collected into List1 by a batch run.
struct BatchForm {
    BatchForm(const fs::path& tree, const fs::path& reports, int jobs) {
        form.lbl_Dir = tree.string();
        form.txt_Pfad = reports.string();
        form.List_param.items = test::treeParameterNames();
        BatchOptions options;
        options.jobs = jobs;
        (void)runDirectoryBatch(form, options);
    }
    Form1 form;
};

// Every collected file read once, on `jobs` threads, as the workers read them.
int64_t readAll(const std::vector<std::string>& paths, int jobs) {
    std::atomic<std::size_t> next{0};
    std::atomic<int64_t> bytes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < paths.size();)
                bytes += static_cast<int64_t>(readModelFile(paths[i]).bytes.size());
        });
    }
    for (std::thread& t : threads) t.join();
    return bytes;
}

// Every collected file read and extracted as a worker does it, without the
// report, on `jobs` threads.
void extractAll(const std::vector<std::string>& paths, const std::vector<std::string>& names, int jobs) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < paths.size();) (void)prepareExtraction(paths[i], names);
        });
    }
    for (std::thread& t : threads) t.join();
}

// The time of one call, the best of enough calls to fill a tenth of a second.
double perCall(const std::function<void()>& work) {
    double best = 1e30;
    double spent = 0;
    for (int n = 0; n < 3 || spent < 0.1; ++n) {
        const double s = seconds(work);
        best = std::min(best, s);
        spent += s;
    }
    return best;
}

struct Line {
    std::string what;
    std::string measured;
    double ratio;
    std::string target;
};

std::string fixed(double value, int digits = 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, value);
    return buf;
}

std::string mib(double bytes) {
    return fixed(bytes / (1024.0 * 1024.0), 1) + " MiB";
}

std::string size(int64_t bytes) {
    return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

int memoryChild(const Options& o) {
    const fs::path root(o.dir);
    BatchForm batch(root / "tree", o.reports, 1);
    resetPeakResident();
    const int64_t before = currentResident().value_or(0);
    processCollectedFiles(batch.form, o.jobs, {});
    const int64_t peak = peakResident().value_or(0);
    std::ofstream(o.memoryChild) << (peak - before) << '\n';
    return 0;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--files")
            o.files = std::stoi(value);
        else if (key == "--jobs")
            o.jobs = std::stoi(value);
        else if (key == "--repeat")
            o.repeat = std::stoi(value);
        else if (key == "--seed")
            o.seed = static_cast<uint32_t>(std::stoul(value));
        else if (key == "--dir")
            o.dir = value;
        else if (key == "--reports")
            o.reports = value;
        else if (key == "--memory-child")
            o.memoryChild = value;
    }
    o.jobs = resolveJobs(o.jobs);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    if (!o.memoryChild.empty()) return memoryChild(o);

    const bool ownDir = o.dir.empty();
    if (ownDir)
        o.dir = (fs::temp_directory_path() / ("wurlo-batch-bench-" + std::to_string(o.seed))).string();
    const fs::path root(o.dir);
    if (o.reports.empty()) o.reports = (root / "reports").string();
    const fs::path reports(o.reports);
    fs::remove_all(root / "tree");
    fs::create_directories(root / "tree");
    fs::create_directories(reports);
    fs::create_directories(root / "single");

    test::TreeSettings settings;
    settings.seed = o.seed;
    settings.files = o.files;
    settings.largeFiles = std::max(1, o.files / 2000);
    const test::GeneratedTree tree = test::generateTree(root / "tree", settings);
    std::printf("reports: %s\n", reports.string().c_str());
    std::printf("tree: %zu files, %s, largest %s, in %s\n", tree.files.size(),
                mib(static_cast<double>(tree.totalBytes)).c_str(),
                mib(static_cast<double>(tree.largestFile)).c_str(), root.string().c_str());

    // Collects List1 and warms the page cache.
    BatchForm batch(root / "tree", reports, o.jobs);
    const std::vector<std::string>& paths = batch.form.List1.items;
    const auto count = static_cast<double>(paths.size());

    const std::vector<std::string> names = test::treeParameterNames();
    double one = 1e30, all = 1e30, read = 1e30, whole = 1e30, extractOne = 1e30, extractAllCores = 1e30;
    for (int r = 0; r < o.repeat; ++r) {
        read = std::min(read, seconds([&] { readAll(paths, o.jobs); }));
        all = std::min(all, seconds([&] { processCollectedFiles(batch.form, o.jobs, {}); }));
        one = std::min(one, seconds([&] { processCollectedFiles(batch.form, 1, {}); }));
        extractAllCores = std::min(extractAllCores, seconds([&] { extractAll(paths, names, o.jobs); }));
        extractOne = std::min(extractOne, seconds([&] { extractAll(paths, names, 1); }));
        whole = std::min(whole, seconds([&] { BatchForm again(root / "tree", reports, o.jobs); }));
    }

    std::vector<Line> lines;
    const double speedup = one / all;
    lines.push_back({"all cores (" + std::to_string(o.jobs) + " jobs) vs one core",
                     fixed(one, 3) + " s / " + fixed(all, 3) + " s = " + fixed(count / all, 0) + " files/s",
                     speedup, ">= " + fixed(0.7 * o.jobs, 1) + " (0.7 x jobs)"});
    lines.push_back({"all cores vs reading every file once (" + std::to_string(o.jobs) + " threads)",
                     fixed(all, 3) + " s / " + fixed(read, 3) + " s", all / read, "<= 1.50"});
    lines.push_back({"extraction alone, no reports: all cores vs one core",
                     fixed(extractOne, 3) + " s / " + fixed(extractAllCores, 3) + " s",
                     extractOne / extractAllCores, ">= " + fixed(0.7 * o.jobs, 1) + " (0.7 x jobs)"});
    lines.push_back({"extraction alone, no reports: all cores vs reading every file once",
                     fixed(extractAllCores, 3) + " s / " + fixed(read, 3) + " s", extractAllCores / read,
                     "<= 1.50"});
    lines.push_back({"whole run (search included) vs processing alone",
                     fixed(whole, 3) + " s / " + fixed(all, 3) + " s", whole / all, "(information)"});

    // Cost per byte of one file, small to large: the file is read and
    // extracted as a worker does it.
    const auto fileCost = [&](int64_t size, bool assembly, int records) {
        const fs::path file = root / "single" /
                              ("probe_" + std::to_string(size) + "_" + std::to_string(records) +
                               (assembly ? ".asm.1" : ".prt.1"));
        const std::string bytes = test::generatedModelBytes(7, size, assembly, records, names);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return perCall([&] { (void)prepareExtraction(file.string(), names); });
    };
    const int64_t sizes[] = {4 << 10, 32 << 10, 256 << 10, 2 << 20, 8 << 20};
    double previous = 0;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const double cost = fileCost(sizes[i], false, 0) / static_cast<double>(sizes[i]);
        if (i > 0)
            lines.push_back(
                {"cost per byte, " + size(sizes[i]) + " vs " + size(sizes[i - 1]) + " file",
                 fixed(cost * 1e9 * 1024, 1) + " vs " + fixed(previous * 1e9 * 1024, 1) + " ns/KiB",
                 cost / previous, "<= 1.25 (linear)"});
        previous = cost;
    }
    // Cost per record of an assembly extracted in memory: 4 KiB of filler
    // and the records, so that the records make most of the work.
    const auto assemblyCost = [&](int records) {
        ExtractionInput input;
        const std::string bytes = test::generatedModelBytes(7, 4 << 10, true, records, names);
        input.bytes = bytes;
        input.names = names;
        input.isAssembly = true;
        double best = 1e30;
        for (int r = 0; r < 5; ++r) best = std::min(best, perCall([&] { (void)extractParameters(input); }));
        return best / records;
    };
    const int recordCounts[] = {20, 200, 2000};
    double previousPerRecord = 0;
    for (std::size_t i = 0; i < std::size(recordCounts); ++i) {
        const double perRecord = assemblyCost(recordCounts[i]);
        if (i > 0)
            lines.push_back(
                {"cost per record, " + std::to_string(recordCounts[i]) + " vs " +
                     std::to_string(recordCounts[i - 1]) + " records",
                 fixed(perRecord * 1e9, 0) + " vs " + fixed(previousPerRecord * 1e9, 0) + " ns/record",
                 perRecord / previousPerRecord, "<= 1.25 (linear)"});
        previousPerRecord = perRecord;
    }

    // The peak in a process of its own, so that nothing this one allocated
    // before hides in or adds to it.
    const fs::path memoryFile = root / "memory.txt";
    const std::string command = "\"" + fs::absolute(argv[0]).string() + "\" --dir \"" + root.string() +
                                "\" --jobs " + std::to_string(o.jobs) + " --reports \"" + reports.string() +
                                "\" --memory-child \"" + memoryFile.string() + "\"";
    if (std::system(command.c_str()) == 0) {
        int64_t peak = 0;
        std::ifstream(memoryFile) >> peak;
        const double bound =
            static_cast<double>(o.jobs) * static_cast<double>(tree.largestFile) + 8.0 * 1024 * 1024;
        lines.push_back({"peak memory of the batch vs jobs x largest file + 8 MiB",
                         mib(static_cast<double>(peak)) + " / " + mib(bound),
                         static_cast<double>(peak) / bound, "<= 1.00"});
    }

    std::size_t width = 0, measuredWidth = 0;
    for (const Line& l : lines) {
        width = std::max(width, l.what.size());
        measuredWidth = std::max(measuredWidth, l.measured.size());
    }
    std::printf("\n%-*s  %-*s  %7s  %s\n", static_cast<int>(width), "ratio", static_cast<int>(measuredWidth),
                "measured", "value", "target");
    for (const Line& l : lines)
        std::printf("%-*s  %-*s  %7s  %s\n", static_cast<int>(width), l.what.c_str(),
                    static_cast<int>(measuredWidth), l.measured.c_str(), fixed(l.ratio).c_str(),
                    l.target.c_str());

    if (ownDir) fs::remove_all(root);
    return 0;
}
