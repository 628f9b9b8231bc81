// The bill of materials over 1,000 distinct model files against the typed
// read of the same files as a folder run: both as whole wurlo-cli commands,
// run in turn, the median of each and their ratio printed. It measures and
// prints, never judges.
//
//   bom_bench [RUNS]   (default 7)

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The heading main prints states the number of files as fixed text, so it has to change together
// with these two counts.
constexpr int kSubAssemblies = 40;
constexpr int kPartsEach = 24;             // distinct parts per sub-assembly
// Every generated file is padded to exactly this size, since its structured beginning is far
// shorter.
constexpr std::size_t kFileSize = 96'000;  // about the size of a small real part file

// Appends one field declaration: the byte E0, the kind, the name and a closing zero byte. The zero
// is added as a char because a zero inside a string literal would end the literal when it is
// appended.
void decl(std::string& out, int kind, const std::string& name) {
    out += '\xE0';
    out += static_cast<char>(kind);
    out += name;
    out += '\0';
}

// A model file of the layout the examples script writes for bills: the
// components in the text header, the parameters as the model's own typed
// set, then filler without any marker up to the file size.
std::string modelFile(bool assembly, const std::string& title, const std::vector<std::string>& parts,
                      const std::vector<std::string>& subAssemblies, std::mt19937& rng) {
    std::string out = "#UGC:2 ";
    out += assembly ? "ASSEMBLY" : "PART";
    out += " 1420 760 800 1 1 15 2800 2007001 00000b4c \\\n#-END_OF_UGC_HEADER\n";
    std::vector<std::pair<std::string, int>> components;
    // The kind is 1 for an assembly and 2 for a part, the same values the "type" field further
    // down gives the model itself. Sub-assemblies come before parts.
    for (const auto& s : subAssemblies) components.emplace_back(s, 1);
    for (const auto& p : parts) components.emplace_back(p, 2);
    if (!components.empty()) {
        // The number in brackets counts the entries with their repeats: a sub-assembly with 24
        // parts listed twice writes [48].
        out += "#P_OBJECT 6\n@P_object 1 0\n0 1 ->\n@depend 2 0\n1 2 [" + std::to_string(components.size()) +
               "]\n";
        for (std::size_t i = 0; i < components.size(); ++i) {
            const auto& [name, kind] = components[i];
            out += "2 2 \n";
            // Only the first record declares the fields, model_name as 3 and model_type as 4. The
            // later ones refer to them by number, so "3 3 TEIL_0_1" is a name and "3 4 2" a type.
            if (i == 0)
                out +=
                    "@model_name 3 10\n3 3 " + name + "\n@model_type 4 1\n3 4 " + std::to_string(kind) + "\n";
            else
                out += "3 3 " + name + "\n3 4 " + std::to_string(kind) + "\n";
        }
        out += "#END_OF_P_OBJECT\n";
    }
    out += "#BasicData\n";
    decl(out, 0, "Sld_BasicData");
    out += "\xE3\xF1#LargeText\n";
    const std::vector<std::pair<std::string, std::string>> params = {{"BENENNUNG", title},
                                                                     {"MATERIAL", "42CrMo4"},
                                                                     {"ZEICHNUNGSNR", "BB-" + title},
                                                                     {"GEWICHT", "1.25 kg"}};
    decl(out, 0, "Sld_LargeText");
    out += '\xE3';
    decl(out, 0, "relsymdata");
    out += '\xE3';
    decl(out, 0, "relsym_set_arr");
    out += "\xF8\x01\xF7\x03\xFB\xE3";
    decl(out, 1, "id");
    out += '\xF6';
    decl(out, 1, "type");
    out += static_cast<char>(assembly ? 1 : 2);
    decl(out, 0, "symtbl");
    out += "\xF8";
    // The entry count is one byte taken from the list, 4 here, so it follows when a parameter is
    // added.
    out += static_cast<char>(params.size());
    out += "\xF7\x06\xFB";
    // The first entry declares each field in front of its value. The others carry the values alone
    // in the same order, so a field added to one branch needs its counterpart in the other.
    for (std::size_t i = 0; i < params.size(); ++i) {
        const auto& [name, value] = params[i];
        if (i == 0) {
            out += '\xE3';
            decl(out, 0x0A, "name");
            out += name + '\0';
            decl(out, 1, "sym_class");
            out += '\x27';
            decl(out, 1, "attr");
            out += "\x88\x20";
            decl(out, 0, "value");
            out += '\xE3';
            decl(out, 1, "type");
            out += '\x33';
            decl(out, 0x0A, "value(s_val)");
            out += value + '\0';
            decl(out, 0, "bak_val");
            out += "\xF1\xE3\xF7\x0B\x33" + value + '\0';
            decl(out, 1, "access_fn_idx");
            out += "\xF6\xF1\xF7\x06";
        } else {
            // The second entry thus becomes E3, "MATERIAL", 0, 27 88 20 E3 33, "42CrMo4", 0 and
            // the closing bytes, without any declaration.
            out += '\xE3' + name + '\0' + "\x27\x88\x20\xE3\x33" + value + '\0' + "\xF7\x0D\xE1\xF7\x0E\xF6";
        }
    }
    out += "\xF2\xF1#FillerData\n";
    // The range leaves out ASCII, so no "#" can start a section in the filler, and stops below E0,
    // the byte that opens a declaration.
    std::uniform_int_distribution<int> byte(0x80, 0xDF);
    while (out.size() < kFileSize) out += static_cast<char>(byte(rng));
    return out;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before any
// command reads it.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// top.asm.1 holding every sub-assembly; each holding its own parts, each
// part twice: 1 + 40 + 960 = 1,001 distinct files.
void makeTree(const fs::path& dir) {
    // One generator with a fixed seed runs through all the files: the filler differs from file to
    // file, yet the tree is the same on each run of one build.
    std::mt19937 rng(2024);
    std::vector<std::string> subs;
    for (int s = 0; s < kSubAssemblies; ++s) {
        const std::string sub = "BG_" + std::to_string(s);
        subs.push_back(sub);
        std::vector<std::string> parts;
        for (int p = 0; p < kPartsEach; ++p) {
            const std::string part = "TEIL_" + std::to_string(s) + "_" + std::to_string(p);
            parts.push_back(part);
            parts.push_back(part);
            // The file carries the component's name in lower case plus the extension, while the
            // component records use upper case. Both are built from the same two indices and must
            // stay in step.
            write(dir / ("teil_" + std::to_string(s) + "_" + std::to_string(p) + ".prt.1"),
                  modelFile(false, part, {}, {}, rng));
        }
        write(dir / ("bg_" + std::to_string(s) + ".asm.1"), modelFile(true, sub, parts, {}, rng));
    }
    // The top assembly comes last because its component list is complete only after the loop.
    write(dir / "top.asm.1", modelFile(true, "TOP", {}, subs, rng));
}

// Wall-clock time of the whole command, with the start of the shell and of the process. A status
// of -1 means that no child process could be started; the time is returned even then.
double seconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status == -1) std::cerr << "cannot run: " << command << '\n';
    return s;
}

// Takes a copy, so sorting leaves the caller's list in its order. With an even number of runs it
// picks the upper of the two middle values, the third of four. The list must not be empty, which
// main ensures with at least one run.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi and is raised to 1, as a negative number is.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path dir = fs::temp_directory_path() / "wurlo-bom-bench";
    // Files left from an earlier run would be picked up by the folder run and change its work, so
    // the folder starts empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    makeTree(dir);
    const std::string cli = WURLO_CLI;
    // Output is discarded so that the speed of the terminal stays out of the times.
    const std::string quiet = " >/dev/null 2>&1";
    const std::string bom = "\"" + cli + "\" --bom \"" + (dir / "top.asm.1").string() + "\"" + quiet;
    const std::string flat =
        "\"" + cli + "\" --bom \"" + (dir / "top.asm.1").string() + "\" --flat --json" + quiet;
    const std::string typed = "\"" + cli + "\" --typed --no-report --batch \"" + dir.string() + "\"" + quiet;
    // One of each first, unmeasured, so both find the files in the cache.
    seconds(bom);
    seconds(typed);
    std::vector<double> b, f, t;
    // Taking turns spreads a slow spell of the machine over all three commands instead of charging
    // it to one.
    for (int i = 0; i < runs; ++i) {
        b.push_back(seconds(bom));
        t.push_back(seconds(typed));
        f.push_back(seconds(flat));
    }
    std::cout << "1,001 distinct model files of " << kFileSize / 1000 << " kB, " << runs
              << " runs each in turn, medians:\n";
    std::cout << "  --bom (multi-level, text)        " << median(b) << " s\n";
    std::cout << "  --bom --flat --json              " << median(f) << " s\n";
    std::cout << "  --typed --no-report --batch DIR  " << median(t) << " s\n";
    // The ratio is taken between the two medians, not as the median of the ratios of single
    // rounds.
    std::cout << "  ratio --bom / --typed --batch    " << median(b) / median(t)
              << "  (target: at most 1.5)\n";
    std::cout << "  ratio --flat / --typed --batch   " << median(f) / median(t) << '\n';
    // Setting this variable to any value keeps the tree for a look at the files; the next run
    // still deletes it at its start.
    if (std::getenv("WURLO_BENCH_KEEP") == nullptr) fs::remove_all(dir);
    return 0;
}
