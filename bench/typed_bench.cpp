// The typed reader against the byte-cut run on the same real model files:
// both start from the file's bytes in memory, the byte-cut run looks for the
// same names the typed reader finds. Files come from WURLO_REALDATA (or the
// folder set at build time); without them only a generated file is measured.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "typed/typed_reader.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
    std::string name;
    std::string bytes;
    std::vector<std::string> names;
    bool assembly = false;
};

Sample sampleOf(std::string name, std::string bytes) {
    Sample s{std::move(name), std::move(bytes), {}, false};
    const wurlo::typed::TypedModel m = wurlo::typed::readTypedModel(s.bytes);
    for (const auto& p : m.parameters) s.names.push_back(p.name);
    if (s.names.empty()) s.names.push_back("DESCRIPTION");
    s.assembly = m.isAssembly();
    return s;
}

// A part with a table of 40 string parameters in front of 16 MiB of filler.
Sample generated() {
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
    t += "\xF8\x28\xF7\x05\xFB";
    for (int i = 0; i < 40; ++i) {
        const std::string name = "PARAM_" + std::to_string(100 + i);
        const std::string value = "value " + std::to_string(i);
        t += '\xE3';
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
    uint64_t state = 88172645463325252ull;
    for (std::size_t i = 0; i < (16u << 20); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const char c = static_cast<char>(state >> 56);
        t += c == '#' ? ' ' : c;
    }
    return sampleOf("generated_16MiB.prt", std::move(t));
}

std::vector<Sample>& samples() {
    static std::vector<Sample> all = [] {
        std::vector<Sample> out;
        out.push_back(generated());
        const char* env = std::getenv("WURLO_REALDATA");
        const fs::path dir = env ? fs::path(env) : fs::path(WURLO_REALDATA_DEFAULT);
        std::error_code ec;
        for (const char* file :
             {"kvt_339m3.prt", "mailbox.prt.6", "skf_61801.prt.1", "asm0006truck.asm.3", "motor.asm.16"}) {
            for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                if (it->path().filename() != file) continue;
                std::ifstream in(it->path(), std::ios::binary);
                out.push_back(sampleOf(file, std::string((std::istreambuf_iterator<char>(in)),
                                                         std::istreambuf_iterator<char>())));
                break;
            }
        }
        return out;
    }();
    return all;
}

void BM_ByteCut(benchmark::State& state) {
    const Sample& s = samples()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(s.name);
    wurlo::ExtractionInput input;
    input.bytes = s.bytes;
    input.names = s.names;
    input.isAssembly = s.assembly;
    for (auto _ : state) benchmark::DoNotOptimize(wurlo::extractParameters(input));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

void BM_Typed(benchmark::State& state) {
    const Sample& s = samples()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(s.name);
    for (auto _ : state) benchmark::DoNotOptimize(wurlo::typed::readTypedModel(s.bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

void sampleArgs(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < samples().size(); ++i) b->Arg(static_cast<int64_t>(i));
}

}  // namespace

BENCHMARK(BM_ByteCut)->Apply(sampleArgs);
BENCHMARK(BM_Typed)->Apply(sampleArgs);

BENCHMARK_MAIN();
