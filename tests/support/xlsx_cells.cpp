#include "tests/support/xlsx_cells.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace wurlo::test {
namespace {

uint32_t le(const std::string& b, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::optional<std::string> inflateRaw(const std::string& packed, std::size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

std::string unescapeXml(std::string s) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::char_traits<char>::length(from), to);
    }
    return s;
}

}  // namespace

std::optional<std::string> zipEntry(const std::filesystem::path& zip, const std::string& name) {
    std::ifstream in(zip, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The end-of-central-directory record lies in the last 64 KiB + 22 bytes.
    const std::size_t eocd = b.rfind(std::string("PK\x05\x06", 4));
    if (eocd == std::string::npos || eocd + 22 > b.size()) return std::nullopt;
    const uint32_t entries = le(b, eocd + 10, 2);
    std::size_t at = le(b, eocd + 16, 4);
    for (uint32_t i = 0; i < entries; ++i) {
        if (at + 46 > b.size() || b.compare(at, 4, std::string("PK\x01\x02", 4)) != 0) return std::nullopt;
        const uint32_t method = le(b, at + 10, 2);
        const uint32_t packedSize = le(b, at + 20, 4);
        const uint32_t size = le(b, at + 24, 4);
        const uint32_t nameLength = le(b, at + 28, 2);
        const uint32_t extraLength = le(b, at + 30, 2);
        const uint32_t commentLength = le(b, at + 32, 2);
        const uint32_t local = le(b, at + 42, 4);
        const std::string entryName = b.substr(at + 46, nameLength);
        at += 46 + nameLength + extraLength + commentLength;
        if (entryName != name) continue;
        if (local + 30 > b.size()) return std::nullopt;
        const std::size_t data = local + 30 + le(b, local + 26, 2) + le(b, local + 28, 2);
        if (data + packedSize > b.size()) return std::nullopt;
        const std::string packed = b.substr(data, packedSize);
        if (method == 0) return packed;
        if (method == 8) return inflateRaw(packed, size);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::map<std::string, SheetCell>> sheetCells(const std::filesystem::path& workbook, int sheet) {
    const auto xml = zipEntry(workbook, "xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
    if (!xml) return std::nullopt;
    // Scanned by hand: a regular expression over a long cell overflows the
    // stack of std::regex.
    const auto between = [](const std::string& text, std::size_t from, const std::string& open,
                            const std::string& close, std::size_t limit) -> std::optional<std::string> {
        const std::size_t a = text.find(open, from);
        if (a == std::string::npos || a >= limit) return std::nullopt;
        const std::size_t b = text.find('>', a) + 1;
        const std::size_t e = text.find(close, b);
        if (e == std::string::npos || e > limit) return std::nullopt;
        return text.substr(b, e - b);
    };
    std::vector<std::string> shared;
    if (const auto strings = zipEntry(workbook, "xl/sharedStrings.xml")) {
        for (std::size_t at = strings->find("<si>"); at != std::string::npos;
             at = strings->find("<si>", at + 1)) {
            const std::size_t end = strings->find("</si>", at);
            shared.push_back(unescapeXml(between(*strings, at, "<t", "</t>", end).value_or("")));
        }
    }
    std::map<std::string, SheetCell> cells;
    const std::string& x = *xml;
    for (std::size_t at = x.find("<c r=\""); at != std::string::npos; at = x.find("<c r=\"", at + 1)) {
        const std::size_t refStart = at + 6;
        const std::string ref = x.substr(refStart, x.find('"', refStart) - refStart);
        const std::size_t tagEnd = x.find('>', at);
        const std::string attributes = x.substr(at, tagEnd - at);
        SheetCell c;
        c.type = "n";
        if (const std::size_t t = attributes.find(" t=\""); t != std::string::npos)
            c.type = attributes.substr(t + 4, attributes.find('"', t + 4) - (t + 4));
        if (x[tagEnd - 1] != '/') {
            const std::size_t end = x.find("</c>", tagEnd);
            if (c.type == "inlineStr") {
                c.text = unescapeXml(between(x, tagEnd, "<t", "</t>", end).value_or(""));
            } else {
                c.text = unescapeXml(between(x, tagEnd, "<v", "</v>", end).value_or(""));
                if (c.type == "s") {
                    const std::size_t index = std::stoul(c.text);
                    c.text = index < shared.size() ? shared[index] : std::string();
                }
            }
        }
        cells[ref] = c;
    }
    return cells;
}

}  // namespace wurlo::test
