// The engine against the block-wise path it replaced, on generated files:
// twenty parameter names from a 64 MiB part file, and the component listing
// of assemblies whose records carry no "@model_type" (1,250, 2,500 and 5,000
// records), where every pass of the block-wise path searches to the end.
//
// Both paths start from the file on disk: the engine reads it once and works
// in memory, the block-wise path opens and reads it for every search and
// reads it whole for every name. The files stay in the page cache after the
// first round, so the figures compare work, not disk speed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/extraction.h"
#include "engine/model_file.h"
#include "tests/reference/extraction_reference.h"

namespace {

namespace fs = std::filesystem;

// Generated files live in one temporary folder for the whole run.
class BenchFiles {
public:
    BenchFiles() {
        m_dir =
            fs::temp_directory_path() /
            ("wurlo-bench-" + std::to_string(fs::file_time_type::clock::now().time_since_epoch().count()));
        fs::create_directories(m_dir);
    }
    ~BenchFiles() {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_dir / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

private:
    fs::path m_dir;
};

BenchFiles& files() {
    static BenchFiles instance;
    return instance;
}

std::vector<std::string> parameterNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back("PARAM_" + std::to_string(100 + i));
    return names;
}

// Geometry-like filler: arbitrary bytes, fixed seed.
void appendFiller(std::string& bytes, std::size_t count, uint64_t& state) {
    for (std::size_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes += static_cast<char>(state >> 56);
    }
}

// A part file of the newer layout: header, a revision history that names an
// earlier release, "#BasicData" with twenty string parameters, and geometry
// up to 64 MiB.
const std::string& largePart() {
    static const std::string path = [] {
        uint64_t state = 0x9E3779B97F4A7C15ULL;
        std::string bytes = "#UGC:2 PART 1420 780 800 1 1 15 2900 2007450 00000786\n";
        appendFiller(bytes, 8000, state);
        bytes += std::string("Hostname: 'cad7'\0Wildfire 3.0\0", 30);
        appendFiller(bytes, 8000, state);
        bytes += "#BasicData\n";
        for (const auto& name : parameterNames()) {
            const std::string value = "VALUE OF " + name;
            bytes += name;
            bytes += std::string("\x00\x27\x88\x00\xE3\x33", 6) + value +
                     std::string("\x00\xF7\x14\xE3\x33", 5) + value +
                     std::string("\x00\xF7\x15\xF6\xF6\x00\xE1\xE1\xE1\xE3", 10);
            appendFiller(bytes, 1500, state);
        }
        appendFiller(bytes, (std::size_t{64} << 20) - bytes.size(), state);
        return files().write("large.prt.1", bytes);
    }();
    return path;
}

// An assembly of the older text layout whose component records end at the
// next field only: no "@model_type" anywhere.
const std::string& assemblyWith(int records) {
    static std::map<int, std::string> paths;
    auto& path = paths[records];
    if (path.empty()) {
        std::string bytes = "#UGC:2 ASSEMBLY 1415 760 800 1 1 15 2800 2007330 00000b4c\n#P_OBJECT 6\n";
        for (int i = 0; i < records; ++i) {
            const std::string name = "COMPONENT_" + std::to_string(i);
            bytes += "2 2 \n3 3 " + name + "\n3 4 2\n3 5 383\n@bom_count 6 1\n3 6 1\n@dep_type 7 1\n3 7 2\n" +
                     "@stamp 8 2\n4 8 1213614857\n4 9 " + name + ".PRT\n@comp_ids 9 1\n3 10 [1]\n4 10 " +
                     std::to_string(40 + i) + "\n";
        }
        bytes += "#END_OF_P_OBJECT\n#BasicData\n";
        path = files().write("asm" + std::to_string(records) + ".asm.1", bytes);
    }
    return path;
}

wurlo::ExtractionResult engineRun(const std::string& path, const std::vector<std::string>& names,
                                  bool isAssembly) {
    const wurlo::ModelFile file = wurlo::readModelFile(path);
    wurlo::ExtractionInput input;
    input.bytes = file.bytes;
    input.state = file.state;
    input.names = names;
    input.isAssembly = isAssembly;
    return wurlo::extractParameters(input);
}

// How many names got a value, printed beside the times so that both paths
// are seen to do the same work.
std::size_t foundValues(const std::vector<std::string>& values) {
    std::size_t found = 0;
    for (const auto& v : values) found += v != wurlo::kValueNotSet ? 1 : 0;
    return found;
}

void BM_TwentyNames_Engine(benchmark::State& state) {
    const std::string& path = largePart();
    const auto names = parameterNames();
    for (auto _ : state) {
        auto result = engineRun(path, names, false);
        benchmark::DoNotOptimize(result);
        state.counters["found"] = static_cast<double>(foundValues(result.List_ergeb));
    }
}

void BM_TwentyNames_BlockWise(benchmark::State& state) {
    const std::string& path = largePart();
    const auto names = parameterNames();
    for (auto _ : state) {
        auto result = wurlo::reference::literalExtraction(path, names, false, false);
        benchmark::DoNotOptimize(result);
        state.counters["found"] = static_cast<double>(foundValues(result.values));
    }
}

void BM_Listing_Engine(benchmark::State& state) {
    const std::string& path = assemblyWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto result = engineRun(path, {}, true);
        benchmark::DoNotOptimize(result);
        state.counters["lines"] = static_cast<double>(result.List_ASM.size());
    }
    state.SetComplexityN(state.range(0));
}

void BM_Listing_BlockWise(benchmark::State& state) {
    const std::string& path = assemblyWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto result = wurlo::reference::literalExtraction(path, {}, true, false);
        benchmark::DoNotOptimize(result);
        state.counters["lines"] = static_cast<double>(result.components.size());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_TwentyNames_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyNames_BlockWise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Listing_Engine)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Listing_BlockWise)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
