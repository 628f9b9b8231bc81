// The typed reader against the byte-cut run on the same real model files:
// both start from the file's bytes in memory, the byte-cut run looks for the
// same names the typed reader finds. Files come from WURLO_REALDATA (or the
// folder set at build time); without them only a generated file is measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "typed/typed_reader.h"

namespace {

namespace fs = std::filesystem;

// One file held in memory with everything both benchmarks need, so that no disk access falls into
// the timed loops.
struct Sample {
    std::string name;
    std::string bytes;
    std::vector<std::string> names;
    bool assembly = false;
};

// Reads the model once, untimed, to learn which names the byte-cut run has to look for. The reader
// gets s.bytes because the parameter has already been moved from.
Sample sampleOf(std::string name, std::string bytes) {
    Sample s{std::move(name), std::move(bytes), {}, false};
    const wurlo::typed::TypedModel m = wurlo::typed::readTypedModel(s.bytes);
    for (const auto& p : m.parameters) s.names.push_back(p.name);
    // A model without parameters still gets one name, so the byte-cut run has something to search
    // for.
    if (s.names.empty()) s.names.push_back("DESCRIPTION");
    s.assembly = m.isAssembly();
    return s;
}

// A part with a table of 40 string parameters in front of 16 MiB of filler.
Sample generated() {
    // Builds the table by hand: the first entry declares its fields, the other 39 hold only values
    // and short byte pairs in place of some declarations.
    std::string t =
        "#UGC:2 PART 1836 1160 800 1 1 15 3400 2015480 000002cc \\\n#-END_OF_UGC_HEADER\n#LargeText\n";
    auto decl = [&](int kind, const std::string& n) {
        t += '\xE0';
        t += static_cast<char>(kind);
        t += n;
        t += '\0';
    };
    decl(0, "Sld_LargeText");
    t += '\xE3';
    decl(0, "relsym_set_arr");
    t += "\xF8\x01\xF7\x02\xFB\xE3";
    decl(1, "id");
    t += '\xF6';
    decl(1, "type");
    t += '\x02';
    decl(0, "symtbl");
    // The byte 28 is the entry count, 40 in decimal, and must match the bound of the loop below.
    t += "\xF8\x28\xF7\x05\xFB";
    for (int i = 0; i < 40; ++i) {
        const std::string name = "PARAM_" + std::to_string(100 + i);
        const std::string value = "value " + std::to_string(i);
        t += '\xE3';
        // Each of these conditions puts a declaration directly in front of the value it describes,
        // so the values keep one order in all entries. Entry 1 starts with E3, "PARAM_101", 0, 27,
        // 88 20.
        if (i == 0) decl(0x0A, "name");
        t += name + '\0';
        if (i == 0) decl(1, "sym_class");
        t += '\x27';
        if (i == 0) decl(1, "attr");
        t += "\x88\x20";
        if (i == 0) decl(0, "value");
        t += '\xE3';
        if (i == 0) decl(1, "type");
        t += '\x33';
        if (i == 0) decl(0x0A, "value(s_val)");
        t += value + '\0';
        if (i == 0)
            decl(0, "bak_val");
        else
            t += "\xF7\x0C";
        t += '\xE1';
        if (i == 0)
            decl(1, "access_fn_idx");
        else
            t += "\xF7\x0D";
        t += '\xF6';
        if (i == 0) t += "\xF1\xF7\x05";
    }
    t += "\xF2#BasicData\n";
    // A xorshift generator with a fixed start value, so the filler is the same on every run. The
    // start must not be zero, since the shifts and xors would then yield zero forever.
    uint64_t state = 88172645463325252ull;
    for (std::size_t i = 0; i < (16u << 20); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const char c = static_cast<char>(state >> 56);
        // A "#" would look like the start of a section, so it becomes a space.
        t += c == '#' ? ' ' : c;
    }
    return sampleOf("generated_16MiB.prt", std::move(t));
}

// Every model file (*.prt*, *.asm*) below the real-data folder, by name.
std::vector<fs::path> realModelFiles() {
    // The environment variable wins over the folder set at build time.
    const char* env = std::getenv("WURLO_REALDATA");
    const fs::path dir = env ? fs::path(env) : fs::path(WURLO_REALDATA_DEFAULT);
    std::vector<fs::path> out;
    std::error_code ec;
    // The error-code overloads keep a missing folder from throwing: the list is then empty and
    // only the generated sample remains. An error during the walk ends it with the files found so
    // far.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The ending may stand anywhere in the name, so versioned files such as "gear.prt.12"
        // match. The comparison is case-sensitive.
        if (it->is_regular_file(ec) &&
            (name.find(".prt") != std::string::npos || name.find(".asm") != std::string::npos))
            out.push_back(it->path());
    }
    // Directory order is unspecified; sorting by file name without the folder gives the table a
    // readable order.
    std::sort(out.begin(), out.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return out;
}

// Built at the first call and kept until the program ends. The registered benchmarks hold
// references to the elements, so the vector must not grow or shrink afterwards.
std::vector<Sample>& samples() {
    static std::vector<Sample> all = [] {
        std::vector<Sample> out;
        out.push_back(generated());
        for (const fs::path& file : realModelFiles()) {
            std::ifstream in(file, std::ios::binary);
            out.push_back(sampleOf(file.filename().string(), std::string((std::istreambuf_iterator<char>(in)),
                                                                         std::istreambuf_iterator<char>())));
        }
        return out;
    }();
    return all;
}

// The input is filled before the loop, so the timing covers extractParameters alone.
void byteCut(benchmark::State& state, const Sample& s) {
    wurlo::ExtractionInput input;
    input.bytes = s.bytes;
    input.names = s.names;
    input.isAssembly = s.assembly;
    for (auto _ : state) benchmark::DoNotOptimize(wurlo::extractParameters(input));
    // Iterations times file size lets the library print a throughput, which makes files of
    // different sizes comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

// Gets no list of names: each iteration reads the whole typed model, the same call that supplied
// the names for the byte-cut run.
void typed(benchmark::State& state, const Sample& s) {
    for (auto _ : state) benchmark::DoNotOptimize(wurlo::typed::readTypedModel(s.bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

// The console output, and after it one line per file with both readers'
// time and their ratio (each pair ran one after the other).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions the library also reports aggregates such as the mean; only the
            // measured runs belong in the table.
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.benchmark_name();
            const double us = r.GetAdjustedRealTime();  // registered in microseconds
            // "ByteCut/gear.prt.1" is split at its first slash into the reader and the file
            // "gear.prt.1".
            const std::size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            const std::string file = name.substr(slash + 1);
            // A new row starts only when the file differs from that of the last row, so the two
            // runs of a file must follow each other, as main registers them. A repeated run
            // overwrites the earlier time.
            if (m_times.empty() || m_times.back().file != file) m_times.push_back({file, 0, 0});
            (name.rfind("ByteCut", 0) == 0 ? m_times.back().byteCut : m_times.back().typed) = us;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %14s %14s %16s\n", "file", "byte cut (us)", "typed (us)", "typed/byte cut");
        for (const Times& t : m_times) {
            // A time still at 0 was never measured, for instance when a filter selects only one of
            // the readers. Skipping the row also avoids a division by zero.
            if (t.byteCut <= 0 || t.typed <= 0) continue;
            std::printf("%-28s %14.1f %14.1f %16.2f\n", t.file.c_str(), t.byteCut, t.typed,
                        t.typed / t.byteCut);
        }
    }

private:
    struct Times {
        std::string file;
        double byteCut = 0;
        double typed = 0;
    };
    std::vector<Times> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    // The first call of samples() loads and reads all the files here, before any timing. Passing
    // std::cref keeps the library from copying a whole file into each registration.
    for (const Sample& s : samples()) {
        benchmark::RegisterBenchmark(("ByteCut/" + s.name).c_str(), byteCut, std::cref(s))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Typed/" + s.name).c_str(), typed, std::cref(s))
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    // An argument the library does not know ends the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    // Passing the reporter puts it in place of the default console one, whose output it still
    // prints through its base class.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
