// The in-memory text search against the block-wise reference that reads the
// file block by block, on arbitrary bytes, texts and start positions.
//
// Input layout (little-endian):
//   u16  text length: with the top bit set its low 13 bits (so texts longer
//        than a block occur), else its low 6 bits; the reference is slow on
//        long texts, so most inputs keep them short
//   i32  start position (taken modulo 20000, negative values kept)
//   u8   filler blocks: this many times 512 filler bytes go in front of the
//        file, so that small inputs reach past the 4096-byte block boundary
//   u8   the filler byte
//   u8   number of follow-up queries (modulo 5)
//   i8   per follow-up query: the step from the previous result to its start
//   the text, then the file bytes
// The follow-up queries reuse one NextOccurrence, the way the component scan
// asks again and again from a moving position.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/search_file_for_text.h"
#include "fuzz_input.h"
#include "scratch_file.h"
#include "tests/reference/block_search_reference.h"

namespace {

std::string describe(std::string_view text, int64_t start, std::size_t size, int64_t engine,
                     int64_t reference) {
    return "text length " + std::to_string(text.size()) + ", start " + std::to_string(start) +
           ", file size " + std::to_string(size) + ": engine " + std::to_string(engine) + ", reference " +
           std::to_string(reference);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace wurlo;
    fuzz::ByteReader in(data, size);
    const uint16_t rawLength = in.u16();
    const std::size_t textLength = (rawLength & 0x8000) != 0 ? (rawLength & 0x1FFF) : (rawLength & 0x3F);
    const int64_t start = in.i32() % 20000;
    const std::size_t fillerBlocks = in.u8() % 16;
    const char filler = static_cast<char>(in.u8());
    const int followUps = in.u8() % 5;
    std::vector<int64_t> steps;
    for (int i = 0; i < followUps; ++i) steps.push_back(static_cast<int8_t>(in.u8()));
    const std::string text(in.take(textLength));
    std::string bytes(fillerBlocks * 512, filler);
    bytes += in.rest();

    const std::string& path = fuzz::writeScratchFile(bytes);
    const int64_t engine = searchBytes(bytes, text, start);
    const int64_t reference = reference::blockSearchFile(path, text, start);
    if (engine != reference)
        fuzz::mismatch("searchBytes", describe(text, start, bytes.size(), engine, reference));

    NextOccurrence next(bytes, text);
    int64_t from = start;
    int64_t last = searchBytes(next, from);
    if (last != reference)
        fuzz::mismatch("searchBytes (reused)", describe(text, from, bytes.size(), last, reference));
    for (const int64_t step : steps) {
        from = last + step;
        last = searchBytes(next, from);
        const int64_t expected = reference::blockSearchFile(path, text, from);
        if (last != expected)
            fuzz::mismatch("searchBytes (follow-up)", describe(text, from, bytes.size(), last, expected));
    }
    return 0;
}
