#include "engine/literal_scanner.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#ifdef WURLO_HAVE_VECTORSCAN
#include <hs/hs.h>
#endif

#include "base/per_thread.h"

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

namespace {

// Pieces that stay in the processor's cache between the read and the scan.
constexpr std::size_t kPiece = std::size_t{256} << 10;

// A rest at least this long is scanned in parts at once, each by a thread of
// its own: starting them costs far less than the pass over the rest.
constexpr int64_t kPartsFrom = int64_t{16} << 20;
constexpr std::size_t kMostParts = 4;

}  // namespace

// One stream over consecutive pieces, with what it found: for each text its
// first occurrence in the stream (or before it, as given), or -1.
class LiteralScanner::PieceScan {
public:
    PieceScan(const std::vector<std::string>& texts, const std::vector<int64_t>& lengths, std::size_t seam)
        : m_texts(&texts), m_seam(seam) {
        m_matches.lengths = &lengths;
    }
    ~PieceScan() {
        if (m_stream != nullptr) hs_close_stream(m_stream, m_scratch, nullptr, nullptr);
        if (m_ownScratch) hs_free_scratch(m_scratch);
    }
    PieceScan(const PieceScan&) = delete;
    PieceScan& operator=(const PieceScan&) = delete;

    // False where the stream or the scratch space cannot be had.
    bool open(const hs_database_t* db, hs_scratch_t* scratch, bool cloneScratch,
              const std::vector<int64_t>& found, std::size_t open) {
        m_found = found;
        m_open = open;
        m_matches.found = &m_found;
        m_matches.open = &m_open;
        if (cloneScratch) {
            if (hs_clone_scratch(scratch, &m_scratch) != HS_SUCCESS) return false;
            m_ownScratch = true;
        } else {
            m_scratch = scratch;
        }
        return hs_open_stream(db, 0, &m_stream) == HS_SUCCESS;
    }

    // Scans the piece that begins at `at`; false once every text is found.
    bool scan(int64_t at, std::string_view piece) {
        if (!m_started) {
            m_started = true;
            m_matches.base = at;
        }
        if (hs_scan_stream(m_stream, piece.data(), static_cast<unsigned int>(piece.size()), 0, m_scratch,
                           onMatch, &m_matches) != HS_SUCCESS)
            return false;
        // The matcher of the library's release in Debian 12 misses a text
        // that ends a few bytes before the end of the bytes one call is
        // given (tests/engine/windowed_bytes_test.cpp shows it): the last
        // bytes of every piece, with enough of the pieces before for the
        // longest text, are searched once more for each text still open.
        const int64_t end = at + static_cast<int64_t>(piece.size());
        if (piece.size() >= m_seam) {
            m_tail.assign(piece.substr(piece.size() - m_seam));
        } else {
            m_tail.append(piece);
            if (m_tail.size() > m_seam) m_tail.erase(0, m_tail.size() - m_seam);
        }
        const int64_t tailStart = end - static_cast<int64_t>(m_tail.size());
        for (std::size_t i = 0; i < m_found.size(); ++i) {
            if (m_found[i] >= 0) continue;
            const std::size_t hit = m_tail.find((*m_texts)[i]);
            if (hit == std::string::npos) continue;
            m_found[i] = tailStart + static_cast<int64_t>(hit);
            --m_open;
        }
        return m_open > 0;
    }

    // Ends the stream; matches it held back are reported.
    void close() {
        if (m_stream != nullptr) hs_close_stream(m_stream, m_scratch, onMatch, &m_matches);
        m_stream = nullptr;
    }

    [[nodiscard]] const std::vector<int64_t>& found() const { return m_found; }

private:
    const std::vector<std::string>* m_texts;
    const std::size_t m_seam;
    hs_stream_t* m_stream = nullptr;
    hs_scratch_t* m_scratch = nullptr;
    bool m_ownScratch = false;
    bool m_started = false;
    std::vector<int64_t> m_found;
    std::size_t m_open = 0;
    Matches m_matches;
    std::string m_tail;  // the last bytes scanned so far
};

void LiteralScanner::findRemaining(WindowedBytes& bytes, int64_t from, std::vector<int64_t>& found,
                                   std::size_t& open) const {
    ThreadScratch& scratch = perThread<ThreadScratch, struct ScratchTag>();
    if (open == 0 || hs_alloc_scratch(m_database->db, &scratch.scratch) != HS_SUCCESS) return;
    const std::size_t seam = static_cast<std::size_t>(m_longest) + kSeamGuard;
    const std::size_t parts =
        std::min<std::size_t>(kMostParts, std::max(1U, std::thread::hardware_concurrency()));
    if (bytes.size() - from >= kPartsFrom && parts > 1 && !bytes.isWhole()) {
        std::vector<std::unique_ptr<PieceScan>> scans;
        bool ready = true;
        for (std::size_t p = 0; p < parts && ready; ++p) {
            scans.push_back(std::make_unique<PieceScan>(m_texts, m_lengths, seam));
            ready = scans.back()->open(m_database->db, scratch.scratch, true, found, open);
        }
        if (ready) {
            findInParts(bytes, from, scans, found, open);
            return;
        }
    }
    PieceScan scan(m_texts, m_lengths, seam);
    if (!scan.open(m_database->db, scratch.scratch, false, found, open)) return;
    int64_t at = from;
    // A failed read ends the pass; the caller sees bytes.failure().
    (void)bytes.eachPiece(from, kPiece, [&](std::string_view piece) {
        const bool more = scan.scan(at, piece);
        at += static_cast<int64_t>(piece.size());
        return more;
    });
    scan.close();
    found = scan.found();
    open = static_cast<std::size_t>(std::count(found.begin(), found.end(), -1));
}

void LiteralScanner::findInParts(WindowedBytes& bytes, int64_t from,
                                 std::vector<std::unique_ptr<PieceScan>>& scans, std::vector<int64_t>& found,
                                 std::size_t& open) const {
    // Each part reaches a longest text minus one byte into the next, so
    // every occurrence lies wholly in the part where it begins; the first
    // occurrence of a text is the earliest over the parts.
    const std::size_t parts = scans.size();
    // Per text, the earliest part that found it: a later part stops once
    // every text is found by it or by a part before it.
    std::vector<std::atomic<std::size_t>> firstPart(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) firstPart[i] = found[i] >= 0 ? 0 : parts;
    (void)bytes.eachPieceInParts(
        from, kPiece, parts, m_longest - 1, [&](std::size_t part, int64_t at, std::string_view piece) {
            PieceScan& scan = *scans[part];
            const bool more = scan.scan(at, piece);
            bool left = false;
            for (std::size_t i = 0; i < found.size(); ++i) {
                if (scan.found()[i] >= 0) {
                    std::size_t earliest = firstPart[i];
                    while (part < earliest && !firstPart[i].compare_exchange_weak(earliest, part)) {
                    }
                } else if (firstPart[i] >= part) {
                    left = true;
                }
            }
            return more && left;
        });
    for (const std::unique_ptr<PieceScan>& scan : scans) scan->close();
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const std::unique_ptr<PieceScan>& scan : scans) {
            const int64_t at = scan->found()[i];
            if (at >= 0 && (found[i] < 0 || at < found[i])) found[i] = at;
        }
    }
    open = static_cast<std::size_t>(std::count(found.begin(), found.end(), -1));
}

#else

struct LiteralScanner::Database {};

bool LiteralScanner::built() {
    return false;
}

std::shared_ptr<const LiteralScanner> LiteralScanner::make(const std::vector<std::string>&) {
    return nullptr;
}

void LiteralScanner::findRemaining(WindowedBytes&, int64_t, std::vector<int64_t>&, std::size_t&) const {}

#endif

LiteralScanner::LiteralScanner(std::unique_ptr<Database> database, std::vector<std::string> texts)
    : m_database(std::move(database)), m_texts(std::move(texts)) {
    for (const std::string& t : m_texts) {
        m_lengths.push_back(static_cast<int64_t>(t.size()));
        m_longest = std::max(m_longest, static_cast<int64_t>(t.size()));
    }
}

LiteralScanner::~LiteralScanner() = default;

}  // namespace wurlo
