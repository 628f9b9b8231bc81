#include "typed/compressed_section.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/per_thread.h"

namespace wurlo::typed {
namespace {

Error damaged(const std::string& why) {
    return Error(ErrorKind::Damaged, "compressed section: " + why);
}

std::uint8_t byteAt(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

constexpr unsigned kInitialBits = 9;
constexpr unsigned kMaxBits = 16;
constexpr unsigned kClear = 256;  // in block mode: start the dictionary afresh
constexpr std::uint8_t kBlockMode = 0x80;
constexpr std::uint8_t kBitsMask = 0x1F;

// The codes of a compress stream: least significant bit first, in groups
// of `bits` bytes (eight codes); when the width changes or the dictionary
// is cleared, the rest of the group is padding.
class CodeReader {
public:
    explicit CodeReader(std::string_view codes) : m_codes(codes) {}

    // The next code of `bits` bits, or false at the end of the stream. A
    // code of up to 16 bits spans at most three bytes.
    bool next(unsigned bits, unsigned& code) {
        if (m_bit + bits > m_codes.size() * 8) return false;
        const std::size_t byte = m_bit / 8;
        const auto shift = static_cast<unsigned>(m_bit % 8);
        std::uint32_t word = byteAt(m_codes, byte);
        if (byte + 1 < m_codes.size()) word |= std::uint32_t{byteAt(m_codes, byte + 1)} << 8;
        if (byte + 2 < m_codes.size()) word |= std::uint32_t{byteAt(m_codes, byte + 2)} << 16;
        code = (word >> shift) & ((1u << bits) - 1);
        m_bit += bits;
        return true;
    }

    // Passes the rest of the group of codes `bits` wide that began at the
    // last change; the next group begins here.
    void skipToGroupEnd(unsigned bits) {
        const std::size_t group = std::size_t{bits} * 8;
        const std::size_t used = m_bit - m_groupStart;
        m_bit = m_groupStart + (used + group - 1) / group * group;
        m_groupStart = m_bit;
    }

private:
    std::string_view m_codes;
    std::size_t m_bit = 0;
    std::size_t m_groupStart = 0;
};

}  // namespace

bool isCompressStream(std::string_view bytes) {
    return bytes.size() >= 3 && byteAt(bytes, 0) == 0x1F && byteAt(bytes, 1) == 0x9D;
}

Result<std::string> decompressSection(std::string_view stream, std::size_t limit, std::size_t enough) {
    if (!isCompressStream(stream)) return damaged("not a compress stream");
    const std::uint8_t flags = byteAt(stream, 2);
    const unsigned maxBits = flags & kBitsMask;
    const bool blockMode = (flags & kBlockMode) != 0;
    if (maxBits < kInitialBits || maxBits > kMaxBits) return damaged("code width out of range");
    const unsigned maxCodes = 1u << maxBits;

    // The dictionary: each code above 255 is an earlier code and one byte.
    // Only entries below the next free code are read, so the tables are
    // the thread's own, kept from stream to stream instead of made anew.
    struct Dictionary {
        std::vector<std::uint16_t> prefix = std::vector<std::uint16_t>(std::size_t{1} << kMaxBits);
        std::vector<std::uint8_t> suffix = [] {
            std::vector<std::uint8_t> table(std::size_t{1} << kMaxBits);
            for (unsigned c = 0; c < 256; ++c) table[c] = static_cast<std::uint8_t>(c);
            return table;
        }();
        std::vector<std::uint8_t> stack;
    };
    Dictionary& dictionary = perThread<Dictionary, struct DictionaryTag>();
    std::vector<std::uint16_t>& prefix = dictionary.prefix;
    std::vector<std::uint8_t>& suffix = dictionary.suffix;
    std::vector<std::uint8_t>& stack = dictionary.stack;

    CodeReader reader(stream.substr(3));
    std::string out;
    // The model files' streams expand about threefold.
    out.reserve(std::min({limit, enough, stream.size() * 4}));
    unsigned bits = kInitialBits;
    unsigned freeCode = blockMode ? kClear + 1 : kClear;
    int oldCode = -1;
    std::uint8_t lastByte = 0;
    unsigned code = 0;
    while (out.size() < enough) {
        if (freeCode > (1u << bits) - 1 && bits < maxBits) {
            reader.skipToGroupEnd(bits);
            ++bits;
        }
        if (!reader.next(bits, code)) break;
        if (oldCode < 0) {
            if (code >= 256) return damaged("the first code is not a byte");
            lastByte = static_cast<std::uint8_t>(code);
            out += static_cast<char>(lastByte);
            oldCode = static_cast<int>(code);
            continue;
        }
        if (code == kClear && blockMode) {
            reader.skipToGroupEnd(bits);
            bits = kInitialBits;
            // The first code after the clear fills the slot of the clear
            // code itself, as the writer counts.
            freeCode = kClear;
            continue;
        }
        const unsigned incoming = code;
        stack.clear();
        if (code >= freeCode) {
            if (code > freeCode) return damaged("a code not yet defined");
            stack.push_back(lastByte);
            code = static_cast<unsigned>(oldCode);
        }
        while (code >= 256) {
            stack.push_back(suffix[code]);
            code = prefix[code];
        }
        lastByte = suffix[code];
        stack.push_back(lastByte);
        if (stack.size() > limit - out.size())
            return damaged("decompression bomb: more than " + std::to_string(limit) + " bytes");
        out.append(stack.rbegin(), stack.rend());
        if (freeCode < maxCodes) {
            prefix[freeCode] = static_cast<std::uint16_t>(oldCode);
            suffix[freeCode] = lastByte;
            ++freeCode;
        }
        oldCode = static_cast<int>(incoming);
    }
    return out;
}

Result<std::string> listedSectionBytes(std::string_view data, const ListedSection& section) {
    const std::string_view stored = data.substr(section.begin, section.end - section.begin);
    if (!isCompressStream(stored)) return std::string(stored);
    return decompressSection(stored);
}

}  // namespace wurlo::typed
