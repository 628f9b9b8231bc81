#include "engine/extraction.h"

#include <algorithm>

#include "engine/search_file_for_text.h"
#include "text/cp1252.h"

namespace wurlo {
namespace {

constexpr std::string_view kBasicDataMarker = "#BasicData";
constexpr std::string_view kNewerFormatText = "Wildfire 3.0";
constexpr std::string_view kNewerEndMarker = "\x14\xE3";
constexpr std::string_view kOlderEndMarker = "\xF7\x13";
constexpr int64_t kFirstNewerRelease = 1368;
// How much of the file's start the first-line test is sure to see; the
// window loaded at the start usually holds far more.
constexpr int64_t kHeaderLookahead = 4096;

constexpr std::string_view kRecordMarker = "3 3 ";
constexpr int64_t kRecordMarkerOffset = 8;
constexpr std::string_view kModelTypeMarker = "@model_type";
constexpr std::string_view kNextFieldMarker = "3 4 ";
constexpr int64_t kNameWindowExtension = 20;
constexpr std::string_view kExcludedPrefix = "ASSEMBLY";

constexpr int kTrimPasses = 20;
constexpr double kFullBar = 3600;

bool isAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// Characters a parameter value keeps; everything else, all codes from 128
// up among them, is dropped.
bool acceptedInValue(unsigned char c) {
    switch (c) {
        case '_':
        case '.':
        case '-':
        case ')':
        case '(':
        case ' ':
            return true;
        default:
            return isAsciiAlnum(c);
    }
}

// Characters a component name keeps (Windows-1252 umlauts included).
bool acceptedInComponent(unsigned char c) {
    switch (c) {
        case 0xFC:
        case 0xF6:
        case 0xE4:
        case 0xDC:
        case 0xD6:
        case 0xC4:
        case '_':
        case '-':
            return true;
        default:
            return isAsciiAlnum(c);
    }
}

bool endsComponent(unsigned char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// The byte at a 1-based position, or nothing past either end.
std::optional<unsigned char> byteAt(WindowedBytes& bytes, int64_t position) {
    if (position < 1 || position > bytes.size()) return std::nullopt;
    return bytes.at(position - 1);
}

std::string decimal(int64_t value) {
    return std::to_string(value);
}

// The parameter loop; leaves the loop at the first empty name.
void extractValues(const ExtractionInput& input, WindowedBytes& bytes, ExtractionResult& result,
                   const ExtractionProgress& progress) {
    const bool readable = input.state == ModelFileState::Read;

    if (readable) {
        NextOccurrence marker(bytes, kBasicDataMarker);
        result.basePosition = searchBytes(marker, 1);
        NextOccurrence newerText(bytes, kNewerFormatText);
        result.newerFormat =
            headerReleaseUsesNewerLayout(bytes.from(0, kHeaderLookahead)) || searchBytes(newerText, 1) != 0;
    }
    NextOccurrence endMarker(bytes, result.newerFormat ? kNewerEndMarker : kOlderEndMarker);

    // The names up to the first empty one, each searched from the base
    // position; all of them in one pass over the file.
    const std::size_t searched = static_cast<std::size_t>(
        std::find(input.names.begin(), input.names.end(), std::string()) - input.names.begin());
    std::vector<std::optional<std::string>> encoded;
    encoded.reserve(searched);
    for (std::size_t i = 0; i < searched; ++i) encoded.push_back(utf8ToCp1252(input.names[i]));
    std::vector<std::optional<NextOccurrence>> nameSearch(searched);
    std::vector<NextOccurrence*> all;
    for (std::size_t i = 0; i < searched; ++i) {
        if (!encoded[i]) continue;
        nameSearch[i].emplace(bytes, *encoded[i]);
        all.push_back(&*nameSearch[i]);
    }
    const int64_t nameOffset = result.basePosition > 1 ? result.basePosition - 1 : 0;
    if (readable && nameOffset < bytes.size()) searchAllFrom(all, nameOffset);

    // The ends of the last cleaned value, as the file's bytes; converted
    // only when someone looks (the progress hook, the final result), since
    // a batch worker sees only the last name's.
    std::string edgeLeft;
    std::string edgeRight;
    bool edgesPending = false;
    const auto publishEdges = [&] {
        if (!edgesPending) return;
        result.lbll = cp1252ToUtf8(edgeLeft);
        result.lblr = cp1252ToUtf8(edgeRight);
        edgesPending = false;
    };

    const auto count = static_cast<int64_t>(input.names.size());
    for (int64_t i = 0; i < count; ++i) {
        const std::string& name = input.names[static_cast<std::size_t>(i)];
        result.P1 = name;
        if (name.empty()) break;

        const auto& text = encoded[static_cast<std::size_t>(i)];
        const int64_t nameLength = text ? static_cast<int64_t>(text->size()) : 0;
        const int64_t found =
            text ? searchBytes(*nameSearch[static_cast<std::size_t>(i)], result.basePosition) : 0;
        const int64_t end = searchBytes(endMarker, found);
        // At most half the found position away, else nothing is taken; a
        // marker missing after the name gives a negative count.
        const int64_t distance = end - found;
        const int64_t taken = 2 * distance <= found ? distance : 0;

        if (!readable) {
            result.lbl_status = input.state == ModelFileState::Unreadable
                                    ? std::string(kStatusUnreadablePrefix) + input.path
                                    : std::string(kStatusNoFile);
            if (progress) progress(ExtractionStep::Name, result);
            continue;
        }

        std::string built;
        for (int64_t h = 1; h <= taken; ++h) {
            const auto c = byteAt(bytes, found + nameLength + h);
            if (!c) break;
            if (acceptedInValue(*c)) built += static_cast<char>(*c);
        }
        std::string value = cp1252ToUtf8(cleanValue(std::move(built), &edgeLeft, &edgeRight));
        edgesPending = true;

        result.txt_P1 = value;
        result.List_ergeb.push_back(std::move(value));
        result.ProgressBar1 = kFullBar / static_cast<double>(count) * static_cast<double>(i + 1);
        result.Label1 = decimal(found);
        result.Label2 = decimal(end);
        if (progress) {
            publishEdges();
            progress(ExtractionStep::Name, result);
        }
    }
    publishEdges();
}

// The component scan of an assembly. A file that could not be read is
// scanned as empty text.
void listComponents(WindowedBytes& text, ExtractionResult& result, const ExtractionProgress& progress) {
    result.List_ASM.emplace_back(kAssemblyHeader);

    // Every pass searches on from where the last one stopped, and a missing
    // "@model_type" would otherwise send each pass to the end of the file.
    NextOccurrence records(text, kRecordMarker);
    NextOccurrence modelType(text, kModelTypeMarker);
    NextOccurrence nextField(text, kNextFieldMarker);

    int64_t& pos = result.lngAsmPos;
    int64_t& prev = result.lngAsmPrev;
    while (prev <= pos) {
        const int64_t record = searchBytes(records, prev);
        pos = record + kRecordMarkerOffset;
        result.Label1 = decimal(pos);

        const int64_t typeAt = searchBytes(modelType, pos);
        const int64_t end = typeAt > 0 ? typeAt - 1 : searchBytes(nextField, pos);
        result.Label2 = decimal(end);

        std::string name;
        const int64_t last = end - pos + kNameWindowExtension;
        for (int64_t k = 0; k <= last; ++k) {
            const auto c = byteAt(text, pos + k);
            if (!c || endsComponent(*c)) break;
            if (acceptedInComponent(*c)) name += static_cast<char>(*c);
        }
        result.txt_P1 = cp1252ToUtf8(name);
        if (name.compare(0, kExcludedPrefix.size(), kExcludedPrefix) != 0)
            result.List_ASM.push_back(*result.txt_P1);
        if (progress) progress(ExtractionStep::AssemblyPass, result);

        if (prev > pos) break;
        prev = pos;
        // Without a further record every pass would land on the same spot;
        // the pass that found none is the last. For files with records the
        // test above has already ended the scan at that pass.
        if (record == 0) break;
    }
}

}  // namespace

std::string cleanValue(std::string built, std::string* lbll, std::string* lblr) {
    if (built.size() > 1) built.erase(0, 1);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(kTrimPasses); ++k) {
        const std::size_t probe = std::min(k, built.size());
        const std::string_view head(built.data(), probe);
        const std::string_view tail(built.data() + built.size() - probe, probe);
        // Only the last pass's ends are shown.
        if (k == static_cast<std::size_t>(kTrimPasses)) {
            if (lbll) *lbll = head;
            if (lblr) *lblr = tail;
        }
        if (head == tail && built.size() > 2 * k + 1) built.erase(built.size() - (k + 1));
    }
    if (built == "3" || built.empty()) return std::string(kValueNotSet);
    return built;
}

bool headerReleaseUsesNewerLayout(std::string_view bytes) {
    constexpr std::string_view prefix = "#UGC:2 ";
    if (bytes.substr(0, prefix.size()) != prefix) return false;
    std::size_t i = prefix.size();
    const auto isFieldEnd = [&](std::size_t at) {
        return at >= bytes.size() || bytes[at] == ' ' || bytes[at] == '\r' || bytes[at] == '\n';
    };
    const std::size_t typeStart = i;
    while (!isFieldEnd(i)) ++i;
    if (i == typeStart || i >= bytes.size() || bytes[i] != ' ') return false;
    ++i;
    int64_t release = 0;
    std::size_t digits = 0;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
        if (digits < 12) release = release * 10 + (bytes[i] - '0');
        ++digits;
        ++i;
    }
    if (digits == 0 || !isFieldEnd(i)) return false;
    return digits > 12 || release >= kFirstNewerRelease;
}

ExtractionResult extractParameters(const ExtractionInput& input, const ExtractionProgress& progress) {
    ExtractionResult result;
    result.modelFileState = input.state;
    result.modelFileError = input.error;
    result.lbl_cnt = decimal(static_cast<int64_t>(input.names.size()));
    if (input.state == ModelFileState::Unreadable)
        result.lbl_status = std::string(kStatusUnreadablePrefix) + input.path;
    // A file that could not be read is looked at as empty bytes.
    const bool readable = input.state == ModelFileState::Read;
    std::optional<WindowedBytes> inMemory;
    if (!readable || !input.source) inMemory.emplace(readable ? input.bytes : std::string_view{});
    WindowedBytes& bytes = inMemory ? *inMemory : *input.source;
    extractValues(input, bytes, result, progress);
    if (input.isAssembly) listComponents(bytes, result, progress);
    if (readable) result.verdict = judgeModelFile(bytes, result.basePosition != 0);
    return result;
}

}  // namespace wurlo
