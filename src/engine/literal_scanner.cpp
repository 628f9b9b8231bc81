#include "engine/literal_scanner.h"

#include <algorithm>
#include <utility>

#ifdef WURLO_HAVE_VECTORSCAN
#include <hs/hs.h>
#endif

namespace wurlo {

#ifdef WURLO_HAVE_VECTORSCAN

struct LiteralScanner::Database {
    hs_database_t* db = nullptr;
    ~Database() { hs_free_database(db); }
};

namespace {

// The calling thread's scratch space, grown to fit every database it scans.
struct ThreadScratch {
    hs_scratch_t* scratch = nullptr;
    ~ThreadScratch() { hs_free_scratch(scratch); }
};

// How far before the end of a scan call a missed match may end, with room
// to spare (the misses seen end 3 to 9 bytes before it).
constexpr std::size_t kSeamGuard = 32;

struct Matches {
    int64_t base = 0;  // where the stream began in the bytes
    const std::vector<int64_t>* lengths = nullptr;
    std::vector<int64_t>* found = nullptr;
    std::size_t* open = nullptr;
};

int onMatch(unsigned int id, unsigned long long /*from*/, unsigned long long to, unsigned int /*flags*/,
            void* context) {
    auto& m = *static_cast<Matches*>(context);
    int64_t& slot = (*m.found)[id];
    if (slot < 0) {
        slot = m.base + static_cast<int64_t>(to) - (*m.lengths)[id];
        --*m.open;
    }
    return *m.open == 0 ? 1 : 0;  // 1 ends the scan: every text is found
}

}  // namespace

bool LiteralScanner::built() {
    return true;
}

std::shared_ptr<const LiteralScanner> LiteralScanner::make(const std::vector<std::string>& texts) {
    if (texts.empty() || hs_valid_platform() != HS_SUCCESS) return nullptr;
    std::vector<const char*> patterns;
    std::vector<std::size_t> sizes;
    std::vector<unsigned int> flags(texts.size(), HS_FLAG_SINGLEMATCH);
    std::vector<unsigned int> ids;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) return nullptr;
        patterns.push_back(texts[i].data());
        sizes.push_back(texts[i].size());
        ids.push_back(static_cast<unsigned int>(i));
    }
    auto database = std::make_unique<Database>();
    hs_compile_error_t* error = nullptr;
    if (hs_compile_lit_multi(patterns.data(), flags.data(), ids.data(), sizes.data(),
                             static_cast<unsigned int>(texts.size()), HS_MODE_STREAM, nullptr, &database->db,
                             &error) != HS_SUCCESS) {
        hs_free_compile_error(error);
        return nullptr;
    }
    return std::shared_ptr<const LiteralScanner>(new LiteralScanner(std::move(database), texts));
}

LiteralScanner::LiteralScanner(std::unique_ptr<Database> database, std::vector<std::string> texts)
    : m_database(std::move(database)), m_texts(std::move(texts)) {
    for (const std::string& t : m_texts) {
        m_lengths.push_back(static_cast<int64_t>(t.size()));
        m_longest = std::max(m_longest, static_cast<int64_t>(t.size()));
    }
}

LiteralScanner::~LiteralScanner() = default;

void LiteralScanner::findRemaining(WindowedBytes& bytes, int64_t from, std::vector<int64_t>& found,
                                   std::size_t& open) const {
    thread_local ThreadScratch scratch;
    if (open == 0 || hs_alloc_scratch(m_database->db, &scratch.scratch) != HS_SUCCESS) return;
    hs_stream_t* stream = nullptr;
    if (hs_open_stream(m_database->db, 0, &stream) != HS_SUCCESS) return;
    Matches matches{from, &m_lengths, &found, &open};
    // Pieces that stay in the processor's cache between the read and the scan.
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    // The matcher of the library's release in Debian 12 misses a text that
    // ends a few bytes before the end of the bytes one scan call is given
    // (tests/engine/windowed_bytes_test.cpp shows it). The last bytes of
    // every piece, with enough of the pieces before for the longest text,
    // are therefore searched once more for each text still open.
    const std::size_t seam = static_cast<std::size_t>(m_longest) + kSeamGuard;
    std::string tail;  // the last `seam` bytes scanned so far
    int64_t end = from;
    // A failed read ends the pass; the caller sees bytes.failure().
    (void)bytes.eachPiece(from, kPiece, [&](std::string_view piece) {
        // Anything but success is the callback's stop: every text is found.
        if (hs_scan_stream(stream, piece.data(), static_cast<unsigned int>(piece.size()), 0, scratch.scratch,
                           onMatch, &matches) != HS_SUCCESS)
            return false;
        end += static_cast<int64_t>(piece.size());
        if (piece.size() >= seam) {
            tail.assign(piece.substr(piece.size() - seam));
        } else {
            tail.append(piece);
            if (tail.size() > seam) tail.erase(0, tail.size() - seam);
        }
        const int64_t tailStart = end - static_cast<int64_t>(tail.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (found[i] >= 0) continue;
            const std::size_t at = tail.find(m_texts[i]);
            if (at == std::string::npos) continue;
            found[i] = tailStart + static_cast<int64_t>(at);
            --open;
        }
        return open > 0;
    });
    // Matches in the last bytes of a stream may be held back until it is
    // closed: they are reported here.
    hs_close_stream(stream, scratch.scratch, onMatch, &matches);
}

#else

struct LiteralScanner::Database {};

bool LiteralScanner::built() {
    return false;
}

std::shared_ptr<const LiteralScanner> LiteralScanner::make(const std::vector<std::string>&) {
    return nullptr;
}

LiteralScanner::LiteralScanner(std::unique_ptr<Database> database, std::vector<std::string> texts)
    : m_database(std::move(database)), m_texts(std::move(texts)) {
    for (const std::string& t : m_texts) {
        m_lengths.push_back(static_cast<int64_t>(t.size()));
        m_longest = std::max(m_longest, static_cast<int64_t>(t.size()));
    }
}

LiteralScanner::~LiteralScanner() = default;

void LiteralScanner::findRemaining(WindowedBytes&, int64_t, std::vector<int64_t>&, std::size_t&) const {}

#endif

}  // namespace wurlo
