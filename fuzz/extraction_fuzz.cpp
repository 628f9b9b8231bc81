// The whole extraction run against the step-by-step reference run, on
// arbitrary file bytes and parameter names: values, component lines and
// every field the run leaves behind must agree.
//
// Input layout:
//   u8   flags: bit 0 = the file is an assembly
//   u8   filler blocks: this many times 512 filler bytes go in front of the
//        file, so that small inputs reach past the 4096-byte block boundary
//        and names lie far enough in for the half-distance bound
//   u8   the filler byte
//   u8   number of names (modulo 7)
//   per name: u8 length, then the name's Windows-1252 bytes
//   the file bytes

#include <cstdint>
#include <string>
#include <vector>

#include "engine/extraction.h"
#include "fuzz_input.h"
#include "scratch_file.h"
#include "tests/reference/extraction_reference.h"
#include "text/cp1252.h"

namespace {

template <typename T>
void expectEqual(const char* field, const T& engine, const T& reference) {
    if (engine == reference) return;
    if constexpr (std::is_same_v<T, std::string>) {
        wurlo::fuzz::mismatch(field, "engine \"" + engine + "\", reference \"" + reference + "\"");
    } else if constexpr (std::is_arithmetic_v<T>) {
        wurlo::fuzz::mismatch(
            field, "engine " + std::to_string(engine) + ", reference " + std::to_string(reference));
    } else {
        std::string detail = "engine " + std::to_string(engine.size()) + " entries:";
        for (const auto& e : engine) detail += " [" + e + "]";
        detail += "\nreference " + std::to_string(reference.size()) + " entries:";
        for (const auto& r : reference) detail += " [" + r + "]";
        wurlo::fuzz::mismatch(field, detail);
    }
}

std::vector<std::string> toUtf8(const std::vector<std::string>& cp1252) {
    std::vector<std::string> out;
    for (const auto& s : cp1252) out.push_back(wurlo::cp1252ToUtf8(s));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace wurlo;
    fuzz::ByteReader in(data, size);
    const bool isAssembly = (in.u8() & 1) != 0;
    const std::size_t fillerBlocks = in.u8() % 16;
    const char filler = static_cast<char>(in.u8());
    const int nameCount = in.u8() % 7;
    std::vector<std::string> names;
    for (int i = 0; i < nameCount; ++i) names.emplace_back(in.take(in.u8()));
    std::string bytes(fillerBlocks * 512, filler);
    bytes += in.rest();

    ExtractionInput input;
    input.bytes = bytes;
    input.isAssembly = isAssembly;
    input.names = toUtf8(names);
    const ExtractionResult engine = extractParameters(input);

    const std::string& path = fuzz::writeScratchFile(bytes);
    const reference::LiteralRun literal =
        reference::literalExtraction(path, names, isAssembly, headerReleaseUsesNewerLayout(bytes));

    expectEqual("List_ergeb", engine.List_ergeb, toUtf8(literal.values));
    expectEqual("List_ASM", engine.List_ASM, toUtf8(literal.components));
    expectEqual("P1", engine.P1.value_or("P1"), cp1252ToUtf8(literal.P1));
    expectEqual("txt_P1", engine.txt_P1.value_or("txt_P1"), cp1252ToUtf8(literal.txt_P1));
    expectEqual("lbll", engine.lbll.value_or(""), cp1252ToUtf8(literal.lbll));
    expectEqual("lblr", engine.lblr.value_or(""), cp1252ToUtf8(literal.lblr));
    expectEqual("Label1", engine.Label1.value_or(""), literal.Label1);
    expectEqual("Label2", engine.Label2.value_or(""), literal.Label2);
    expectEqual("ProgressBar1", engine.ProgressBar1, literal.ProgressBar1);
    expectEqual("lngAsmPos", engine.lngAsmPos, literal.lngAsmPos);
    expectEqual("lngAsmPrev", engine.lngAsmPrev, literal.lngAsmPrev);
    return 0;
}
