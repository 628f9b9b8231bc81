#include "engine/literal_scanner.h"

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
    std::vector<int64_t> lengths;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) return nullptr;
        patterns.push_back(texts[i].data());
        sizes.push_back(texts[i].size());
        ids.push_back(static_cast<unsigned int>(i));
        lengths.push_back(static_cast<int64_t>(texts[i].size()));
    }
    auto database = std::make_unique<Database>();
    hs_compile_error_t* error = nullptr;
    if (hs_compile_lit_multi(patterns.data(), flags.data(), ids.data(), sizes.data(),
                             static_cast<unsigned int>(texts.size()), HS_MODE_STREAM, nullptr, &database->db,
                             &error) != HS_SUCCESS) {
        hs_free_compile_error(error);
        return nullptr;
    }
    return std::shared_ptr<const LiteralScanner>(new LiteralScanner(std::move(database), std::move(lengths)));
}

LiteralScanner::LiteralScanner(std::unique_ptr<Database> database, std::vector<int64_t> lengths)
    : m_database(std::move(database)), m_lengths(std::move(lengths)) {}

LiteralScanner::~LiteralScanner() = default;

void LiteralScanner::findRemaining(WindowedBytes& bytes, int64_t from, std::vector<int64_t>& found,
                                   std::size_t& open) const {
    ThreadScratch& scratch = perThread<ThreadScratch, struct ScratchTag>();
    if (open == 0 || hs_alloc_scratch(m_database->db, &scratch.scratch) != HS_SUCCESS) return;
    hs_stream_t* stream = nullptr;
    if (hs_open_stream(m_database->db, 0, &stream) != HS_SUCCESS) return;
    Matches matches{from, &m_lengths, &found, &open};
    // Pieces that stay in the processor's cache between the read and the scan.
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    // A failed read ends the pass; the caller sees bytes.failure().
    (void)bytes.eachPiece(from, kPiece, [&](std::string_view piece) {
        // Anything but success is the callback's stop: every text is found.
        return hs_scan_stream(stream, piece.data(), static_cast<unsigned int>(piece.size()), 0,
                              scratch.scratch, onMatch, &matches) == HS_SUCCESS;
    });
    // Literals end where they are matched; nothing is pending at the end.
    hs_close_stream(stream, scratch.scratch, nullptr, nullptr);
}

#else

struct LiteralScanner::Database {};

bool LiteralScanner::built() {
    return false;
}

std::shared_ptr<const LiteralScanner> LiteralScanner::make(const std::vector<std::string>&) {
    return nullptr;
}

LiteralScanner::LiteralScanner(std::unique_ptr<Database> database, std::vector<int64_t> lengths)
    : m_database(std::move(database)), m_lengths(std::move(lengths)) {}

LiteralScanner::~LiteralScanner() = default;

void LiteralScanner::findRemaining(WindowedBytes&, int64_t, std::vector<int64_t>&, std::size_t&) const {}

#endif

}  // namespace wurlo
