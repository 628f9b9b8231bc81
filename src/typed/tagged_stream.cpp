#include "typed/tagged_stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <limits>

#include "typed/real_code.h"
#include "typed/stream_tokens.h"

// Keeps a step in the walk's loop even where the compiler would call it:
// the call and its saved registers cost as much as the step's own work.
#if defined(__GNUC__)
#define WURLO_IN_WALK [[gnu::always_inline]] inline
#else
#define WURLO_IN_WALK inline
#endif

namespace wurlo::typed {
namespace {

constexpr std::size_t kMaxNameLength = 255;
// Nested arrays of structures deeper than this are not seen in model files;
// the oldest are forgotten so that the stack cannot grow without bound.
constexpr std::size_t kMaxArrayNesting = 64;
// A field jump that follows a real of unknown length lies this close.
constexpr std::size_t kMaxRealSearch = 10;
constexpr std::int64_t kMaxArrayDimension = std::numeric_limits<std::int32_t>::max();

std::uint8_t at(std::string_view data, std::size_t pos) {
    return static_cast<std::uint8_t>(data[pos]);
}

// What the walk does at a byte: which kind of value starts there, or which
// token it is. Looked up in one table instead of asked in a row of
// comparisons, whose outcome changes from byte to byte.
enum class Step : std::uint8_t { Plain, Open, Null, Array, Jump, Declare, CloseN, Close };

constexpr std::array<Step, 256> kStepAt = [] {
    std::array<Step, 256> steps{};
    for (unsigned b = 0; b < 256; ++b) {
        const auto t = static_cast<std::uint8_t>(b);
        Step s = Step::Plain;  // an integer, a real's code or a text's first byte
        if (token::isOpen(t))
            s = Step::Open;
        else if (t == token::kNull)
            s = Step::Null;
        else if (t == token::kArray || t == token::kMatrix)
            s = Step::Array;
        else if (t == token::kJump)
            s = Step::Jump;
        else if (t == token::kDeclare)
            s = Step::Declare;
        else if (t == token::kCloseN)
            s = Step::CloseN;
        else if (token::isCloseOfFixedDepth(t))
            s = Step::Close;
        steps[b] = s;
    }
    return steps;
}();

// readStreamInteger with its most frequent form, one byte, decided here.
inline std::size_t integerAt(std::string_view data, std::size_t pos, std::size_t end, std::int64_t& value) {
    if (pos < end && at(data, pos) < token::kInteger2First) {
        value = at(data, pos);
        return 1;
    }
    return readStreamInteger(data, pos, end, value);
}

// The first NUL in data[from, end), or npos. Texts and names are short:
// eight bytes are looked at at once, which finds their end sooner than a
// library call would start and without a guess at every byte.
std::size_t nulAt(std::string_view data, std::size_t from, std::size_t end) {
    constexpr std::size_t kShort = 64;
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const std::size_t shortEnd = std::min(end, from + kShort);
    std::size_t i = from;
    for (; i + sizeof(std::uint64_t) <= shortEnd; i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, data.data() + i, sizeof word);
        // The lowest flagged byte is the first NUL; flags above it may be
        // false. The bytes are taken in memory order on any machine.
        const std::uint64_t flags = (word - kOnes) & ~word & kHighBits;
        if (flags != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<std::size_t>(std::countr_zero(flags)) / 8;
            break;  // big-endian: the byte loop below finds it
        }
    }
    for (; i < shortEnd; ++i) {
        if (data[i] == '\0') return i;
    }
    if (shortEnd >= end) return std::string_view::npos;
    return data.substr(0, end).find('\0', shortEnd);
}

// E0, a kind below 20, a name of letters, digits, '_' and '()' and its NUL.
bool looksLikeDeclaration(std::string_view d, std::size_t q, std::size_t end) {
    if (q + 3 >= end || at(d, q) != token::kDeclare || at(d, q + 1) > fieldkind::kMaxKind) return false;
    const unsigned char first = at(d, q + 2);
    if (!std::isalpha(first) && first != '_') return false;
    for (std::size_t i = q + 3; i < end && i < q + 3 + kMaxNameLength; ++i) {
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

TaggedStream::TaggedStream(std::string_view data, std::size_t begin, std::size_t end)
    : m_data(data), m_begin(std::min(begin, data.size())), m_end(std::min(end, data.size())) {
    if (m_end < m_begin) m_end = m_begin;
}

void TaggedStream::restart() {
    m_fields.clear();
    // Sections declare a few hundred fields: room for them at once.
    constexpr std::size_t kUsualFields = 512;
    m_fields.reserve(kUsualFields);
    m_successor.assign(1, 0);
    m_successor.reserve(kUsualFields + 1);
    m_arrays.clear();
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

bool TaggedStream::next(StreamValue& v) {
    while (m_pos < m_end) {
        const std::size_t start = m_pos;
        const std::uint8_t b = at(m_data, m_pos);
        bool fits = true;
        switch (kStepAt[b]) {
            case Step::Jump:
                fits = jump();
                break;
            case Step::Declare:
                fits = declare();
                break;
            case Step::CloseN:
                fits = closeLevels();
                break;
            case Step::Close:
                ++m_pos;
                break;
            default:
                v = StreamValue{};
                if (value(b, v)) {
                    m_before[0] = m_before[1];
                    m_before[1] = m_latest;
                    m_latest = {v.offset, v.length};
                    if (m_muting && m_fields[static_cast<std::size_t>(v.field) - 1].muted) continue;
                    return true;
                }
                fits = false;
                break;
        }
        // Every step leaves the position at its start when it fails.
        if (!fits) {
            m_result = {StreamEnd::Damaged, start, std::move(m_problem)};
            m_pos = m_end;
            return false;
        }
    }
    if (m_result.end == StreamEnd::Damaged) return false;
    if (!m_arrays.empty())
        m_result = {StreamEnd::Damaged, m_pos, "section ends inside an array of structures"};
    else
        m_result = {StreamEnd::Finished, m_pos, {}};
    return false;
}

// E0 kind NAME 00.
bool TaggedStream::declare() {
    if (m_pos + 2 >= m_end) return fail("declaration cut short");
    const std::uint8_t kind = at(m_data, m_pos + 1);
    if (kind > fieldkind::kMaxKind) return fail("declaration of an unknown kind");
    const std::size_t nameEnd = std::min(m_end, m_pos + 2 + kMaxNameLength + 1);
    const std::size_t nul = nulAt(m_data, m_pos + 2, nameEnd);
    if (nul == std::string_view::npos) return fail("field name without end");
    m_fields.push_back({m_data.substr(m_pos + 2, nul - m_pos - 2), 0, kind, false});
    m_successor.push_back(0);
    m_jumpTarget = static_cast<int>(m_fields.size());
    m_pos = nul + 1;
    return true;
}

// F7 n.
inline bool TaggedStream::jump() {
    std::int64_t n = 0;
    const std::size_t used = integerAt(m_data, m_pos + 1, m_end, n);
    if (used == 0 || n < 1 || n > fieldCount()) return fail("jump to an unknown field");
    m_jumpTarget = static_cast<int>(n);
    m_pos += 1 + used;
    return true;
}

// F4 n. Structures also end without a close (values of a field outside
// them follow), so closes tell nothing the reader needs: skipped.
bool TaggedStream::closeLevels() {
    std::int64_t n = 0;
    const std::size_t used = integerAt(m_data, m_pos + 1, m_end, n);
    if (used == 0) return fail("close cut short");
    m_pos += 1 + used;
    return true;
}

// The steps every value takes are inline: they run a few thousand times per
// section, and a call each would cost more than the work they do.

// The field of a value that starts here: the one a jump or declaration
// named; after a null element of the open array of structures, its next
// element; else the one that followed the previous field the last time,
// else the open array of structures' field; 0 when none is known.
inline int TaggedStream::fieldOfNextValue() const {
    int f = m_jumpTarget;
    if (f == 0 && m_previousHeldNothing && !m_arrays.empty() && m_arrays.back().field == m_previous)
        return m_previous;
    if (f == 0 && m_previous > 0) f = m_successor[static_cast<std::size_t>(m_previous)];
    if (f == 0 && !m_arrays.empty()) f = m_arrays.back().field;
    return f;
}

inline void TaggedStream::rememberSuccessor(int f) {
    // An array head or a null element followed by an element of the same
    // array says nothing about what follows the field inside an element;
    // a field that follows its own open value (a tree) does.
    if (m_previous > 0 && !(m_previous == f && m_previousHeldNothing))
        m_successor[static_cast<std::size_t>(m_previous)] = f;
    m_previous = f;
    m_jumpTarget = 0;
}

// One value starting with byte `b`; fills `v` and moves past it.
WURLO_IN_WALK bool TaggedStream::value(std::uint8_t b, StreamValue& v) {
    const Step kind = kStepAt[b];
    const int f = fieldOfNextValue();
    if (f == 0) return fail("value without a field");
    rememberSuccessor(f);
    StreamField& field = m_fields[static_cast<std::size_t>(f) - 1];

    v.field = f;
    v.offset = m_pos;
    ValueStep step;
    if (kind == Step::Open) {
        v.kind = ValueKind::Open;
        step.used = 1;
    } else if (kind == Step::Null) {
        v.kind = ValueKind::Null;
        step.used = 1;
    } else if (kind == Step::Array) {
        if (!arrayValue(b, field, v, step)) return false;
    } else if (field.fixedLength > 0 && !fieldkind::isStruct(field.kind)) {
        if (!arrayWithoutCount(field, v, step)) return false;
    } else {
        step.used = scalar(field.kind, m_pos, v);
        if (step.used == 0) {
            m_problem = "value does not fit its field \"" + std::string(field.name) + "\"";
            return false;
        }
    }

    countArrayElement(f);
    if (step.elements) {
        if (m_arrays.size() >= kMaxArrayNesting) m_arrays.erase(m_arrays.begin());
        m_arrays.push_back(*step.elements);
        m_jumpTarget = step.elements->field;
    }
    v.length = step.used;
    m_previousHeldNothing = v.kind == ValueKind::Null || v.kind == ValueKind::StructArray;
    m_pos += step.used;
    return true;
}

// A value of the open array of structures' field is one of its elements.
inline void TaggedStream::countArrayElement(int f) {
    if (!m_arrays.empty() && m_arrays.back().field == f) {
        if (--m_arrays.back().remaining == 0) m_arrays.pop_back();
    }
}

// F8 n or F9 r c, then either F7 s FB (an array of structures whose
// elements follow as values of field s) or the n (r x c) elements.
bool TaggedStream::arrayValue(std::uint8_t b, StreamField& field, StreamValue& v, ValueStep& step) {
    std::int64_t rows = 0;
    std::int64_t cols = 1;
    std::size_t p = m_pos + 1;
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
            step.used = q + 2 + sn - m_pos;
            if (count > 0) step.elements = ArrayFrame{static_cast<int>(s), count};
            return true;
        }
    }
    const std::size_t e = elements(field.kind, p, count);
    if (e == 0 && count > 0) return fail("array element does not fit");
    field.fixedLength = count;
    v.kind = ValueKind::Array;
    v.integer = static_cast<std::int64_t>(count);
    step.used = p + e - m_pos;
    return true;
}

// A field that held an array before: later values leave out the count.
bool TaggedStream::arrayWithoutCount(const StreamField& field, StreamValue& v, ValueStep& step) {
    const std::size_t e = elements(field.kind, m_pos, field.fixedLength);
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

// Reads one element of a field of this kind; returns the bytes used, 0 if
// it does not fit.
inline std::size_t TaggedStream::scalar(std::uint8_t kind, std::size_t p, StreamValue& v) const {
    if (fieldkind::isText(kind)) return text(p, v);
    if (kind == fieldkind::kReal) return real(p, v);
    if (fieldkind::isStruct(kind)) return 0;
    std::int64_t n = 0;
    const std::size_t used = integerAt(m_data, p, m_end, n);
    if (used == 0) return 0;
    v.kind = ValueKind::Integer;
    v.integer = n;
    return used;
}

// Text up to its NUL, after an escape where its first byte is a token's.
inline std::size_t TaggedStream::text(std::size_t p, StreamValue& v) const {
    std::size_t q = p;
    if (at(m_data, q) == token::kTextEscape)
        ++q;
    else if (at(m_data, q) >= token::kFirstToken)
        return 0;
    const std::size_t nul = nulAt(m_data, q, m_end);
    if (nul == std::string_view::npos) return 0;
    v.kind = ValueKind::Text;
    v.bytes = m_data.substr(q, nul - q);
    return nul + 1 - p;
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
