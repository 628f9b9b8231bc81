#include "typed/compressed_section.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/real_data.h"
#include "tests/support/temp_dir.h"
#include "typed/sections.h"

namespace wurlo::typed {
namespace {

using namespace std::string_literals;

// Writes codes as a compress stream without block mode: each code after
// the first defines the next dictionary entry, the width grows when the
// next entry no longer fits, and the rest of the group of codes is padding
// then, as the format's writer leaves it.
class CodeWriter {
public:
    explicit CodeWriter(unsigned maxBits) : m_maxBits(maxBits) {
        m_out = "\x1F\x9D";
        m_out += static_cast<char>(maxBits);
    }
    void put(unsigned code) {
        if (m_count > 0 && m_free > (1u << m_bits) - 1 && m_bits < m_maxBits) {
            padGroup();
            ++m_bits;
        }
        for (unsigned i = 0; i < m_bits; ++i) bit((code >> i) & 1u);
        if (m_count > 0 && m_free < (1u << m_maxBits)) ++m_free;
        ++m_count;
    }
    std::string finish() {
        if (m_bitCount % 8) m_out += static_cast<char>(m_byte);
        return m_out;
    }

private:
    void bit(unsigned b) {
        m_byte |= b << (m_bitCount % 8);
        ++m_bitCount;
        ++m_groupBits;
        if (m_bitCount % 8 == 0) {
            m_out += static_cast<char>(m_byte);
            m_byte = 0;
        }
    }
    void padGroup() {
        const std::size_t group = std::size_t{m_bits} * 8;
        while (m_groupBits % group) bit(0);
        m_groupBits = 0;
    }
    unsigned m_maxBits;
    unsigned m_bits = 9;
    unsigned m_free = 256;
    std::size_t m_count = 0;
    std::size_t m_bitCount = 0;
    std::size_t m_groupBits = 0;
    unsigned m_byte = 0;
    std::string m_out;
};

// Codes that each repeat the run of zeros before them and one zero more:
// n codes give about n * n / 2 zeros, the densest a stream can expand.
std::string runOfZeros(unsigned codes, unsigned maxBits = 16) {
    CodeWriter w(maxBits);
    w.put(0);
    for (unsigned i = 0; i + 1 < codes; ++i) w.put(256 + i);
    return w.finish();
}

// The streams the writer above makes decode to what they stand for, across
// the width changes (9 to 16 bits) and the full dictionary, and a broken
// stream is refused, never read past its end.
TEST(CompressedSection, DecodesAcrossWidthChangesAndRefusesBrokenStreams) {
    const unsigned n = 70000;  // past the dictionary's 65,536 entries
    CodeWriter w(16);
    std::string expected;
    for (unsigned i = 0; i < n; ++i) {
        // Byte codes only: each stands for itself.
        const unsigned byte = (i * 7) % 251;
        w.put(byte);
        expected += static_cast<char>(byte);
    }
    const std::string stream = w.finish();
    const Result<std::string> out = decompressSection(stream);
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(*out, expected);

    const Result<std::string> zeros = decompressSection(runOfZeros(600));
    ASSERT_TRUE(zeros);
    EXPECT_EQ(zeros->size(), std::size_t{600} * 601 / 2);
    EXPECT_EQ(zeros->find_first_not_of('\0'), std::string::npos);

    struct Row {
        const char* what;
        std::string stream;
    } broken[] = {
        {"no magic", "\x1F\x9E\x10\x00\x00"},
        {"too short", "\x1F\x9D"},
        {"a code width above 16", std::string("\x1F\x9D\x11\x41\x00", 5)},
        {"a code width below 9", std::string("\x1F\x9D\x08\x41\x00", 5)},
        {"a first code that is no byte", std::string("\x1F\x9D\x10\xFF\x01", 5)},
        {"a code not yet defined",
         [] {
             CodeWriter c(16);
             c.put('A');
             c.put(300);
             return c.finish();
         }()},
    };
    for (const Row& row : broken) {
        SCOPED_TRACE(row.what);
        const Result<std::string> r = decompressSection(row.stream);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), ErrorKind::Damaged);
    }
    // Cut short anywhere, a stream gives a prefix of its bytes or an error.
    for (std::size_t size = 3; size < 400; ++size) {
        const Result<std::string> r = decompressSection(std::string_view(stream).substr(0, size));
        if (r) {
            EXPECT_EQ(expected.compare(0, r->size(), *r), 0) << size;
        }
    }
}

// A stream that expands without limit is stopped at the bound, with no more
// than the bound held: 200 KB of codes would give about 2 GB of zeros.
TEST(CompressedSection, StopsADecompressionBombAtTheBound) {
    const std::string bomb = runOfZeros(100000);
    ASSERT_LT(bomb.size(), std::size_t{256} * 1024);
    struct Row {
        std::size_t limit;
    } rows[] = {{1000}, {std::size_t{1} << 20}, {kMaxDecompressedSection}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.limit);
        const Result<std::string> r = decompressSection(bomb, row.limit);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), ErrorKind::Damaged);
        EXPECT_NE(r.error().message().find("decompression bomb"), std::string::npos);
    }
    // Exactly the bound is taken.
    const std::size_t exact = std::size_t{600} * 601 / 2;
    EXPECT_TRUE(decompressSection(runOfZeros(600), exact));
    EXPECT_FALSE(decompressSection(runOfZeros(600), exact - 1));
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a standard decoder makes of the stream, or nullopt where it refuses
// the stream.
std::optional<std::string> standardDecode(const std::string& stream, const std::filesystem::path& dir) {
    const std::filesystem::path in = dir / "section.Z";
    const std::filesystem::path out = dir / "section";
    std::ofstream(in, std::ios::binary) << stream;
    const std::string command = "gzip -dc < '" + in.string() + "' > '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return readAll(out);
}

// The names every table of contents of the file lists, read line by line
// as the format gives them (the reader is not asked, so that a table it
// misses still shows).
std::vector<std::string> listedNames(const std::string& data) {
    std::vector<std::string> names;
    for (std::size_t table = data.find("#UGC_TOC "); table != std::string::npos;
         table = data.find("#UGC_TOC ", table + 1)) {
        std::istringstream header(data.substr(table + 9, 40));
        int form = 0, lines = 0, width = 0;
        if (!(header >> form >> lines >> width) || width < 20) continue;
        for (int i = 1; i <= lines; ++i) {
            const std::string line = data.substr(table + static_cast<std::size_t>(i * width), width);
            const std::string name = line.substr(0, line.find(' '));
            if (!name.empty() && name[0] != '#' && name != "NEXT_TOC_ENTRY" &&
                name != "EMPTY_SPACE_FOR_REUSE")
                names.push_back(name);
        }
    }
    return names;
}

// Every compressed section of the real files decodes to what a standard
// decoder gives, and to the length the table of contents states.
TEST(CompressedSection, AgreesWithAStandardDecoderOnRealFiles) {
    WURLO_REQUIRE_REALDATA();
    if (std::system("gzip --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip on this machine";
    const test::TempDir dir;
    int streams = 0;
    int refused = 0;
    for (const auto& path : test::realModelFiles()) {
        SCOPED_TRACE(path.filename().string());
        const std::string data = readAll(path);
        for (const std::string& name : listedNames(data)) {
            const auto section = findListedSection(data, name);
            ASSERT_TRUE(section.has_value()) << name;
            const std::string_view stored =
                std::string_view(data).substr(section->begin, section->end - section->begin);
            if (!isCompressStream(stored)) continue;
            SCOPED_TRACE(name);
            const Result<std::string> ours = decompressSection(stored);
            const auto theirs = standardDecode(std::string(stored), dir.path());
            // The DispDataTable sections of kind c, and three of kind 12,
            // start like a compress stream but are none: both refuse them.
            ASSERT_EQ(ours.ok(), theirs.has_value()) << (ours ? "" : ours.error().message());
            ++streams;
            if (!ours) {
                ++refused;
                continue;
            }
            EXPECT_EQ(*ours, *theirs);
            // Kinds a and 12 state the decompressed length.
            if (section->kind == "a" || section->kind == "12") {
                EXPECT_EQ(ours->size(), section->dataLength);
            }
        }
    }
    EXPECT_EQ(streams, 360);
    EXPECT_EQ(refused, 56);
}

}  // namespace
}  // namespace wurlo::typed
