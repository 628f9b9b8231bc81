#include "typed/thumbnail.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#include "typed/compressed_section.h"
#include "typed/sections.h"

namespace wurlo::typed {
namespace {

std::uint8_t byteAt(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

unsigned twoBytesAt(std::string_view s, std::size_t i) {
    return (unsigned{byteAt(s, i)} << 8) | byteAt(s, i + 1);
}

// Frame headers: C0-CF except C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic coding conditions).
bool isFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and RST0-RST7.
bool standsAlone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

}  // namespace

std::optional<JpegSize> jpegSize(std::string_view jpeg) {
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8) return std::nullopt;
    std::size_t p = 2;
    while (p + 4 <= jpeg.size()) {
        if (byteAt(jpeg, p) != 0xFF) return std::nullopt;
        const std::uint8_t marker = byteAt(jpeg, p + 1);
        if (marker == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        if (standsAlone(marker)) {
            p += 2;
            continue;
        }
        // The picture data begins, or the picture ends, before any frame.
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        const unsigned length = twoBytesAt(jpeg, p + 2);
        if (length < 2 || jpeg.size() - (p + 2) < length) return std::nullopt;
        if (isFrameHeader(marker)) {
            if (length < 7) return std::nullopt;
            const auto height = static_cast<int>(twoBytesAt(jpeg, p + 5));
            const auto width = static_cast<int>(twoBytesAt(jpeg, p + 7));
            if (width == 0 || height == 0) return std::nullopt;
            return JpegSize{width, height};
        }
        p += 2 + length;
    }
    return std::nullopt;
}

namespace {

bool endsAsAPicture(std::string_view jpeg) {
    return jpeg.size() >= 4 && byteAt(jpeg, jpeg.size() - 2) == 0xFF && byteAt(jpeg, jpeg.size() - 1) == 0xD9;
}

std::optional<Thumbnail> pictureOf(std::string_view jpeg, std::size_t bytes, bool checkEnd) {
    if (checkEnd && !endsAsAPicture(jpeg)) return std::nullopt;
    const auto size = jpegSize(jpeg);
    if (!size) return std::nullopt;
    Thumbnail t;
    t.bytes = bytes;
    t.width = size->width;
    t.height = size->height;
    return t;
}

}  // namespace

std::optional<Thumbnail> readThumbnail(std::string_view data, bool withBytes) {
    const auto section = findListedSection(data, "THMB_IMG_MAIN");
    if (!section) return std::nullopt;
    const std::string_view stored = data.substr(section->begin, section->end - section->begin);
    if (!isCompressStream(stored)) {
        auto t = pictureOf(stored, stored.size(), true);
        if (t && withBytes) t->jpeg = std::string(stored);
        return t;
    }
    if (!withBytes && section->dataLength > 0) {
        // The frame header stands in the first few hundred bytes.
        constexpr std::size_t kHead = 1024;
        const Result<std::string> head = decompressSection(stored, kMaxDecompressedSection, kHead);
        if (!head) return std::nullopt;
        if (auto t = pictureOf(*head, static_cast<std::size_t>(section->dataLength), false)) return t;
        // A frame header further in: the whole picture decides.
    }
    Result<std::string> whole = decompressSection(stored);
    if (!whole) return std::nullopt;
    auto t = pictureOf(*whole, whole->size(), true);
    if (t && withBytes) t->jpeg = std::move(*whole);
    return t;
}

std::string readPreviewOfFile(const std::filesystem::path& path, std::uintmax_t largestFile) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > largestFile) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return {};
    }
    auto picture = readThumbnail(bytes, true);
    return picture ? std::move(picture->jpeg) : std::string();
}

}  // namespace wurlo::typed
