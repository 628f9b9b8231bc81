#include "typed/tagged_stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <limits>

#include "base/per_thread.h"
#include "typed/real_code.h"
#include "typed/stream_tokens.h"
#include "typed/tagged_stream_walk.h"

namespace wurlo::typed {
namespace {

using walk::at;
using walk::integerAt;
using walk::nulAt;

// A field jump that follows a real of unknown length lies this close.
constexpr std::size_t kMaxRealSearch = 10;
constexpr std::int64_t kMaxArrayDimension = std::numeric_limits<std::int32_t>::max();

// E0, a kind below 20, a name of letters, digits, '_' and '()' and its NUL.
bool looksLikeDeclaration(std::string_view d, std::size_t q, std::size_t end) {
    if (q + 3 >= end || at(d, q) != token::kDeclare || at(d, q + 1) > fieldkind::kMaxKind) return false;
    const unsigned char first = at(d, q + 2);
    if (!std::isalpha(first) && first != '_') return false;
    for (std::size_t i = q + 3; i < end && i < q + 3 + walk::kMaxNameLength; ++i) {
        const unsigned char c = at(d, i);
        if (c == 0) return true;
        if (!std::isalnum(c) && c != '_' && c != '(' && c != ')') return false;
    }
    return false;
}

}  // namespace

std::size_t readStreamInteger(std::string_view data, std::size_t pos, std::size_t end, std::int64_t& value) {
    end = std::min(end, data.size());
    if (pos >= end) return 0;
    const std::uint8_t b = at(data, pos);
    const std::size_t left = end - pos - 1;
    if (b < token::kInteger2First) {
        value = b;
        return 1;
    }
    if (b < token::kInteger3First) {
        if (left < 1) return 0;
        value = (static_cast<std::int64_t>(b & 0x3F) << 8) | at(data, pos + 1);
        return 2;
    }
    if (b < token::kFirstToken) {
        if (left < 2) return 0;
        value = (static_cast<std::int64_t>(b & 0x1F) << 16) |
                (static_cast<std::int64_t>(at(data, pos + 1)) << 8) | at(data, pos + 2);
        return 3;
    }
    if (b == token::kInteger3 || b == token::kInteger4) {
        const std::size_t n = b == token::kInteger3 ? 3 : 4;
        if (left < n) return 0;
        std::int64_t v = 0;
        for (std::size_t i = 1; i <= n; ++i) v = (v << 8) | at(data, pos + i);
        value = v;
        return n + 1;
    }
    if (b == token::kMinusOne) {
        value = -1;
        return 1;
    }
    if (b == token::kNegate) {
        // One level only: a doubled sign is not a number.
        if (pos + 1 < end && at(data, pos + 1) == token::kNegate) return 0;
        std::int64_t v = 0;
        const std::size_t n = readStreamInteger(data, pos + 1, end, v);
        if (n == 0) return 0;
        value = -v;
        return n + 1;
    }
    return 0;
}

namespace {

// The room a walk needs for its fields, kept per thread from one stream to
// the next: a file's few walks would otherwise each allocate it afresh, which
// costs as much as walking a small section. A stream made while another
// holds the room makes its own.
struct WalkRoom {
    std::vector<StreamField> fields;
    std::vector<int> successor;
    bool taken = false;
};

WalkRoom& walkRoom() {
    return perThread<WalkRoom, struct WalkRoomTag>();
}

}  // namespace

TaggedStream::TaggedStream(std::string_view data, std::size_t begin, std::size_t end)
    : m_data(data), m_begin(std::min(begin, data.size())), m_end(std::min(end, data.size())) {
    if (m_end < m_begin) m_end = m_begin;
    WalkRoom& room = walkRoom();
    if (!room.taken) {
        room.taken = true;
        m_ownsRoom = true;
        m_fields = std::move(room.fields);
        m_successor = std::move(room.successor);
    }
}

TaggedStream::~TaggedStream() {
    if (!m_ownsRoom) return;
    WalkRoom& room = walkRoom();
    room.taken = false;
    // The room a damaged section made grow past any real one is given back.
    constexpr std::size_t kMaxKeptFields = 4096;
    if (m_fields.capacity() > kMaxKeptFields || m_successor.capacity() > kMaxKeptFields + 1) return;
    m_fields.clear();
    room.fields = std::move(m_fields);
    room.successor = std::move(m_successor);
}

void TaggedStream::restart() {
    m_fields.clear();
    // Sections declare a few hundred fields: room for them at once.
    constexpr std::size_t kUsualFields = 512;
    m_fields.reserve(kUsualFields);
    m_successor.assign(1, 0);
    m_successor.reserve(kUsualFields + 1);
    m_openArray = {};
    m_outerArrays.clear();
    m_pos = m_begin;
    m_jumpTarget = 0;
    m_previous = 0;
    m_previousHeldNothing = false;
    m_muting = false;
    m_before[0] = m_before[1] = m_latest = {};
    m_problem.clear();
    m_result = {};
}

bool TaggedStream::fail(const char* why) {
    m_problem = why;
    return false;
}

// The steps every value takes are inline: they run a few thousand times per
// section, and a call each would cost more than the work they do.

// F8 n or F9 r c, then either F7 s FB (an array of structures whose
// elements follow as values of field s) or the n (r x c) elements.
bool TaggedStream::arrayValue(std::uint8_t b, std::size_t pos, StreamField& field, StreamValue& v,
                              ValueStep& step) {
    std::int64_t rows = 0;
    std::int64_t cols = 1;
    std::size_t p = pos + 1;
    std::size_t n = integerAt(m_data, p, m_end, rows);
    if (n == 0 || rows < 0) return fail("array count cut short");
    p += n;
    if (b == token::kMatrix) {
        n = integerAt(m_data, p, m_end, cols);
        if (n == 0 || cols < 0) return fail("array size cut short");
        p += n;
    }
    if (rows > kMaxArrayDimension || cols > kMaxArrayDimension) return fail("array too large");
    const auto count = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);

    if (b == token::kArray) {
        std::size_t q = p;
        if (q < m_end && token::isCloseOfFixedDepth(at(m_data, q))) ++q;
        std::int64_t s = 0;
        std::size_t sn = 0;
        if (q < m_end && at(m_data, q) == token::kJump && (sn = integerAt(m_data, q + 1, m_end, s)) > 0 &&
            q + 1 + sn < m_end && at(m_data, q + 1 + sn) == token::kStructElements) {
            if (s < 1 || s > fieldCount()) return fail("array of an unknown field");
            v.kind = ValueKind::StructArray;
            v.integer = static_cast<std::int64_t>(count);
            step.used = q + 2 + sn - pos;
            if (count > 0) step.elements = ArrayFrame{static_cast<int>(s), count};
            return true;
        }
    }
    const std::size_t e = elements(field.kind, p, count);
    if (e == 0 && count > 0) return fail("array element does not fit");
    field.fixedLength = count;
    field.form = walk::formOf(field.kind, count);
    v.kind = ValueKind::Array;
    v.integer = static_cast<std::int64_t>(count);
    step.used = p + e - pos;
    return true;
}

// A field that held an array before: later values leave out the count.
bool TaggedStream::arrayWithoutCount(std::size_t pos, const StreamField& field, StreamValue& v,
                                     ValueStep& step) {
    const std::size_t e = elements(field.kind, pos, field.fixedLength);
    if (e == 0) return fail("array element does not fit");
    v.kind = ValueKind::Array;
    v.integer = static_cast<std::int64_t>(field.fixedLength);
    step.used = e;
    return true;
}

// Reads `count` elements with their repeat marks; returns the bytes used
// or 0. Repeats cost no bytes per element, so the count is only compared.
std::size_t TaggedStream::elements(std::uint8_t kind, std::size_t p, std::uint64_t count) const {
    const std::size_t start = p;
    std::uint64_t seen = 0;
    bool any = false;
    while (seen < count) {
        if (p >= m_end) return 0;
        const std::uint8_t c = at(m_data, p);
        if (token::isShortRepeat(c)) {
            if (!any) return 0;
            seen += token::shortRepeatCount(c);
            ++p;
            continue;
        }
        if (c == token::kRepeatN) {
            std::int64_t n = 0;
            const std::size_t used = integerAt(m_data, p + 1, m_end, n);
            if (!any || used == 0 || n < 0) return 0;
            seen += static_cast<std::uint64_t>(n);
            p += 1 + used;
            continue;
        }
        if (c == token::kNull) {
            ++p;
        } else {
            StreamValue ignored;
            const std::size_t used = scalar(kind, p, ignored);
            if (used == 0) return 0;
            p += used;
        }
        any = true;
        ++seen;
    }
    return p - start;
}

// A real by its code. Reals of unknown length are looked for up to the
// next declaration or field jump, so that the rest of the stream stays
// readable; their value stays undecoded.
std::size_t TaggedStream::real(std::size_t p, StreamValue& v) const {
    const RealCode rc = decodeReal(m_data.substr(0, m_end), p);
    v.kind = ValueKind::Real;
    if (rc.length > 0) {
        v.real = rc.value;
        v.bytes = m_data.substr(p, rc.length);
        return rc.length;
    }
    const std::size_t limit = std::min(m_end, p + kMaxRealSearch);
    for (std::size_t q = p + 1; q + 1 < limit + 1 && q < m_end; ++q) {
        if (looksLikeDeclaration(m_data, q, m_end) || jumpToKnownFieldAt(q)) {
            v.real.reset();
            v.bytes = m_data.substr(p, q - p);
            return q - p;
        }
    }
    return 0;
}

// F7 n with a declared n, alone or after a close of fixed depth.
bool TaggedStream::jumpToKnownFieldAt(std::size_t q) const {
    std::size_t j = q;
    if (token::isCloseOfFixedDepth(at(m_data, q)) && at(m_data, q) != token::kClose0 && q + 1 < m_end)
        j = q + 1;
    if (at(m_data, j) != token::kJump) return false;
    std::int64_t n = 0;
    return integerAt(m_data, j + 1, m_end, n) > 0 && n >= 1 && n <= fieldCount();
}

}  // namespace wurlo::typed
