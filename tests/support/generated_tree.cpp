#include "tests/support/generated_tree.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>

namespace wurlo::test {
namespace {

const char* const kWords[] = {"WELLE",   "DECKEL",   "GEHAEUSE", "RITZEL",  "LAGER",
                              "FLANSCH", "BOLZEN",   "MUTTER",   "SCHEIBE", "HEBEL",
                              "ZAHNRAD", "KUPPLUNG", "SPINDEL",  "PLATTE",  "WINKEL"};

std::string valueFor(std::mt19937& rng) {
    static const char* const forms[] = {"%s_%d", "%s %d", "A%d-%s", "%s(%d)", "%s.%d"};
    char buf[64];
    std::uniform_int_distribution<int> word(0, std::size(kWords) - 1), number(1, 9999), form(0, 4);
    const int f = form(rng);
    if (f == 2)
        std::snprintf(buf, sizeof buf, forms[f], number(rng), kWords[word(rng)]);
    else
        std::snprintf(buf, sizeof buf, forms[f], kWords[word(rng)], number(rng));
    return buf;
}

// Filler that looks like a model file's binary sections: no byte the value
// or the component scans would stop at or keep by chance in long runs.
void fill(std::string& out, std::mt19937& rng, int64_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    for (int64_t i = 0; i < count; ++i) {
        int c = byte(rng);
        // Keep the markers the extraction looks for out of the filler.
        if (c == '#' || c == '3' || c == 0xF7 || c == 0x14 || c == '@') c = 0x01;
        out += static_cast<char>(c);
    }
}

}  // namespace

std::vector<std::string> treeParameterNames() {
    return {"BENENNUNG", "ZEICHNUNGSNUMMER", "WERKSTOFF", "GEWICHT", "ERSTELLER", "PRUEFER", "INDEX",
            "NORM",      "OBERFLAECHE",      "BEMERKUNG"};
}

std::string generatedModelBytes(uint32_t seed, int64_t size, bool assembly, int records,
                                const std::vector<std::string>& names) {
    std::mt19937 rng(seed);
    std::string out = assembly ? "#UGC:2 ASSEMBLY 1200 690 2 all\r\n" : "#UGC:2 PART 1200 690 2 all\r\n";
    out.reserve(static_cast<std::size_t>(size) + 64);
    if (assembly) {
        std::uniform_int_distribution<int> word(0, std::size(kWords) - 1), number(1, 999), kind(1, 2);
        for (int r = 0; r < records; ++r) {
            out += "3 3 ";
            out += kWords[word(rng)];
            out += "_" + std::to_string(number(rng)) + "\r\n3 4 " + std::to_string(kind(rng)) + "\r\n";
        }
    }
    // The values lie in the second half of the file, after "#BasicData", so
    // that the found positions are far enough in for the values to be cut.
    const int64_t valuesSize = static_cast<int64_t>(names.size()) * 48 + 16;
    const int64_t before = std::max<int64_t>(size / 2 - static_cast<int64_t>(out.size()), 512);
    fill(out, rng, before);
    out += "#BasicData";
    for (const std::string& name : names) {
        fill(out, rng, 8);
        out += name;
        out += '\x00';
        out += "\x27\x88";
        out += valueFor(rng);
        out += '\x00';
        out += "\xF7\x13";
    }
    const int64_t rest = size - static_cast<int64_t>(out.size());
    fill(out, rng, std::max<int64_t>(rest, valuesSize / 8));
    return out;
}

GeneratedTree generateTree(const std::filesystem::path& root, const TreeSettings& settings) {
    namespace fs = std::filesystem;
    std::mt19937 rng(settings.seed);
    const std::vector<std::string> names = settings.names.empty() ? treeParameterNames() : settings.names;

    // Every folder of the tree, the root included.
    std::vector<fs::path> folders{root};
    for (std::size_t level = 0, begin = 0; level < static_cast<std::size_t>(settings.folderDepth); ++level) {
        const std::size_t end = folders.size();
        for (std::size_t f = begin; f < end; ++f)
            for (int s = 0; s < settings.foldersPerLevel; ++s)
                folders.push_back(folders[f] / ("ordner_" + std::to_string(level) + "_" + std::to_string(s)));
        begin = end;
    }
    for (const fs::path& folder : folders) fs::create_directories(folder);

    std::uniform_int_distribution<std::size_t> folderPick(0, folders.size() - 1);
    std::uniform_int_distribution<int> versions(1, std::max(1, settings.maxVersions));
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> records(settings.minRecords,
                                               std::max(settings.minRecords, settings.maxRecords));
    std::uniform_real_distribution<double> logSize(std::log(static_cast<double>(settings.minSize)),
                                                   std::log(static_cast<double>(settings.maxSize)));
    // A few base names recur, so that reports of different models collide.
    std::uniform_int_distribution<int> modelName(0, std::max(1, settings.files / 3));

    GeneratedTree tree;
    std::set<fs::path> written;
    int large = 0;
    while (static_cast<int>(tree.files.size()) < settings.files) {
        const bool assembly = percent(rng) < settings.assemblyPercent;
        const fs::path folder = folders[folderPick(rng)];
        const std::string base = "modell_" + std::to_string(modelName(rng));
        const int count = std::min(versions(rng), settings.files - static_cast<int>(tree.files.size()));
        for (int v = 1; v <= count; ++v) {
            int64_t size = static_cast<int64_t>(std::exp(logSize(rng)));
            if (large < settings.largeFiles && rng() % 64 == 0) {
                size = settings.largeSize;
                ++large;
            }
            const int recordCount = assembly ? records(rng) : 0;
            const std::string bytes =
                generatedModelBytes(static_cast<uint32_t>(rng()), size, assembly, recordCount, names);
            const fs::path file =
                folder / (base + (assembly ? ".asm." : ".prt.") + std::to_string(v * 2 + 1));
            if (!written.insert(file).second) continue;
            std::ofstream(file, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            tree.files.push_back(file);
            tree.totalBytes += static_cast<int64_t>(bytes.size());
            tree.largestFile = std::max(tree.largestFile, static_cast<int64_t>(bytes.size()));
        }
    }
    return tree;
}

}  // namespace wurlo::test
