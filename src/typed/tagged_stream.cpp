#include "typed/tagged_stream.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "typed/real_code.h"

namespace wurlo::typed {
namespace {

constexpr std::size_t kMaxNameLength = 255;
// Nested arrays of structures deeper than this are not seen in model files;
// the oldest are forgotten so that the stack cannot grow without bound.
constexpr std::size_t kMaxArrayNesting = 64;
// A field jump that follows a real of unknown length lies this close.
constexpr std::size_t kMaxRealSearch = 10;

std::uint8_t at(std::string_view data, std::size_t pos) {
    return static_cast<std::uint8_t>(data[pos]);
}

bool isTextKind(std::uint8_t kind) {
    return kind == 0x03 || kind == 0x0A;
}
bool isStructKind(std::uint8_t kind) {
    return kind == 0x00 || kind == 0x0B;
}

// E0, a kind below 20, a name of letters, digits, '_' and '()' and its NUL.
bool looksLikeDeclaration(std::string_view d, std::size_t q, std::size_t end) {
    if (q + 3 >= end || at(d, q) != 0xE0 || at(d, q + 1) > 0x1F) return false;
    const unsigned char first = at(d, q + 2);
    if (!std::isalpha(first) && first != '_') return false;
    for (std::size_t i = q + 3; i < end && i < q + 3 + kMaxNameLength; ++i) {
        const unsigned char c = at(d, i);
        if (c == 0) return true;
        if (!std::isalnum(c) && c != '_' && c != '(' && c != ')') return false;
    }
    return false;
}

struct ArrayFrame {
    int field = 0;
    std::uint64_t remaining = 0;
};

}  // namespace

std::size_t readStreamInteger(std::string_view data, std::size_t pos, std::size_t end, std::int64_t& value) {
    end = std::min(end, data.size());
    if (pos >= end) return 0;
    const std::uint8_t b = at(data, pos);
    const std::size_t left = end - pos - 1;
    if (b < 0x80) {
        value = b;
        return 1;
    }
    if (b < 0xC0) {
        if (left < 1) return 0;
        value = (static_cast<std::int64_t>(b & 0x3F) << 8) | at(data, pos + 1);
        return 2;
    }
    if (b < 0xE0) {
        if (left < 2) return 0;
        value = (static_cast<std::int64_t>(b & 0x1F) << 16) |
                (static_cast<std::int64_t>(at(data, pos + 1)) << 8) | at(data, pos + 2);
        return 3;
    }
    if (b == 0xEA || b == 0xEB) {
        const std::size_t n = b == 0xEA ? 3 : 4;
        if (left < n) return 0;
        std::int64_t v = 0;
        for (std::size_t i = 1; i <= n; ++i) v = (v << 8) | at(data, pos + i);
        value = v;
        return n + 1;
    }
    if (b == 0xF6) {
        value = -1;
        return 1;
    }
    if (b == 0xF5) {
        // One level only: a doubled sign is not a number.
        if (pos + 1 < end && at(data, pos + 1) == 0xF5) return 0;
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

const StreamField* TaggedStream::field(int number) const {
    if (number < 1 || static_cast<std::size_t>(number) > m_fields.size()) return nullptr;
    return &m_fields[static_cast<std::size_t>(number) - 1];
}

StreamResult TaggedStream::run(const std::function<bool(const StreamValue&)>& visit) {
    m_fields.clear();
    const std::string_view d = m_data;
    const std::size_t end = m_end;
    std::size_t pos = m_begin;
    int next = 0;
    int prev = 0;
    bool prevHeldNothing = false;
    std::vector<int> successor(1, 0);
    std::vector<ArrayFrame> arrays;

    auto damaged = [&](std::size_t where, std::string why) {
        return StreamResult{StreamEnd::Damaged, where, std::move(why)};
    };
    auto fieldCount = [&]() { return static_cast<std::int64_t>(m_fields.size()); };

    // Reads one element of a field of this kind; returns the bytes used, 0 if
    // it does not fit. Reals of unknown length are looked for up to the next
    // field jump, so that the rest of the stream stays readable.
    auto scalar = [&](std::uint8_t kind, std::size_t p, StreamValue& v) -> std::size_t {
        if (isTextKind(kind)) {
            std::size_t q = p;
            if (at(d, q) == 0xE8)
                ++q;  // escape in front of a first byte that reads as a token
            else if (at(d, q) >= 0xE0)
                return 0;
            const std::size_t nul = d.substr(0, end).find('\0', q);
            if (nul == std::string_view::npos) return 0;
            v.kind = ValueKind::Text;
            v.bytes = d.substr(q, nul - q);
            return nul + 1 - p;
        }
        if (kind == 0x02) {
            const RealCode rc = decodeReal(d.substr(0, end), p);
            v.kind = ValueKind::Real;
            if (rc.length > 0) {
                v.real = rc.value;
                v.bytes = d.substr(p, rc.length);
                return rc.length;
            }
            const std::size_t limit = std::min(end, p + kMaxRealSearch);
            for (std::size_t q = p + 1; q + 1 < limit + 1 && q < end; ++q) {
                if (looksLikeDeclaration(d, q, end)) {
                    v.real.reset();
                    v.bytes = d.substr(p, q - p);
                    return q - p;
                }
                std::size_t jump = q;
                if (at(d, q) >= 0xF1 && at(d, q) <= 0xF3 && q + 1 < end) jump = q + 1;
                if (at(d, jump) != 0xF7) continue;
                std::int64_t n = 0;
                if (readStreamInteger(d, jump + 1, end, n) > 0 && n >= 1 && n <= fieldCount()) {
                    v.real.reset();
                    v.bytes = d.substr(p, q - p);
                    return q - p;
                }
            }
            return 0;
        }
        if (isStructKind(kind)) return 0;
        std::int64_t n = 0;
        const std::size_t used = readStreamInteger(d, p, end, n);
        if (used == 0) return 0;
        v.kind = ValueKind::Integer;
        v.integer = n;
        return used;
    };

    // Reads `count` elements with their repeat marks; returns the bytes used
    // or 0. Repeats cost no bytes per element, so the count is only compared.
    auto elements = [&](std::uint8_t kind, std::size_t p, std::uint64_t count) -> std::size_t {
        const std::size_t start = p;
        std::uint64_t seen = 0;
        bool any = false;
        while (seen < count) {
            if (p >= end) return 0;
            const std::uint8_t c = at(d, p);
            if (c >= 0xE4 && c <= 0xE6) {
                if (!any) return 0;
                seen += c - 0xE3u;
                ++p;
                continue;
            }
            if (c == 0xE7) {
                std::int64_t n = 0;
                const std::size_t used = readStreamInteger(d, p + 1, end, n);
                if (!any || used == 0 || n < 0) return 0;
                seen += static_cast<std::uint64_t>(n);
                p += 1 + used;
                continue;
            }
            if (c == 0xE1) {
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
    };

    while (pos < end) {
        const std::uint8_t b = at(d, pos);
        if (b == 0xE0) {
            if (pos + 2 >= end) return damaged(pos, "declaration cut short");
            const std::uint8_t kind = at(d, pos + 1);
            if (kind > 0x1F) return damaged(pos, "declaration of an unknown kind");
            const std::size_t nameEnd = std::min(end, pos + 2 + kMaxNameLength + 1);
            const std::size_t nul = d.substr(0, nameEnd).find('\0', pos + 2);
            if (nul == std::string_view::npos) return damaged(pos, "field name without end");
            m_fields.push_back({std::string(d.substr(pos + 2, nul - pos - 2)), kind, 0});
            successor.push_back(0);
            next = static_cast<int>(m_fields.size());
            pos = nul + 1;
            continue;
        }
        if (b == 0xF7) {
            std::int64_t n = 0;
            const std::size_t used = readStreamInteger(d, pos + 1, end, n);
            if (used == 0 || n < 1 || n > fieldCount()) return damaged(pos, "jump to an unknown field");
            next = static_cast<int>(n);
            pos += 1 + used;
            continue;
        }
        if (b >= 0xF0 && b <= 0xF3) {
            ++pos;
            continue;
        }
        if (b == 0xF4) {
            std::int64_t n = 0;
            const std::size_t used = readStreamInteger(d, pos + 1, end, n);
            if (used == 0) return damaged(pos, "close cut short");
            pos += 1 + used;
            continue;
        }

        int f = next;
        if (f == 0 && prev > 0) f = successor[static_cast<std::size_t>(prev)];
        if (f == 0 && !arrays.empty()) f = arrays.back().field;
        if (f == 0) return damaged(pos, "value without a field");
        // An array head or a null element followed by an element of the same
        // array says nothing about what follows the field inside an element;
        // a field that follows its own open value (a tree) does.
        if (prev > 0 && !(prev == f && prevHeldNothing)) successor[static_cast<std::size_t>(prev)] = f;
        prev = f;
        next = 0;
        StreamField& field = m_fields[static_cast<std::size_t>(f) - 1];

        StreamValue v;
        v.field = f;
        v.offset = pos;
        std::size_t used = 0;
        std::optional<ArrayFrame> push;
        if (b == 0xE2 || b == 0xE3) {
            v.kind = ValueKind::Open;
            used = 1;
        } else if (b == 0xE1) {
            v.kind = ValueKind::Null;
            used = 1;
        } else if (b == 0xF8 || b == 0xF9) {
            std::int64_t rows = 0;
            std::int64_t cols = 1;
            std::size_t p = pos + 1;
            std::size_t n = readStreamInteger(d, p, end, rows);
            if (n == 0 || rows < 0) return damaged(pos, "array count cut short");
            p += n;
            if (b == 0xF9) {
                n = readStreamInteger(d, p, end, cols);
                if (n == 0 || cols < 0) return damaged(pos, "array size cut short");
                p += n;
            }
            constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
            if (rows > kMaxCount || cols > kMaxCount) return damaged(pos, "array too large");
            const auto count = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
            // An array of structures: the elements come as values of field s.
            std::size_t q = p;
            if (q < end && at(d, q) >= 0xF0 && at(d, q) <= 0xF3) ++q;
            std::int64_t s = 0;
            std::size_t sn = 0;
            if (b == 0xF8 && q < end && at(d, q) == 0xF7 && (sn = readStreamInteger(d, q + 1, end, s)) > 0 &&
                q + 1 + sn < end && at(d, q + 1 + sn) == 0xFB) {
                if (s < 1 || s > fieldCount()) return damaged(pos, "array of an unknown field");
                v.kind = ValueKind::StructArray;
                v.integer = static_cast<std::int64_t>(count);
                used = q + 2 + sn - pos;
                if (count > 0) {
                    push = ArrayFrame{static_cast<int>(s), count};
                }
            } else {
                const std::size_t e = elements(field.kind, p, count);
                if (e == 0 && count > 0) return damaged(pos, "array element does not fit");
                field.fixedLength = count;
                v.kind = ValueKind::Array;
                v.integer = static_cast<std::int64_t>(count);
                used = p + e - pos;
            }
        } else if (field.fixedLength > 0 && !isStructKind(field.kind)) {
            // A field that held an array before: the count is left out.
            const std::size_t e = elements(field.kind, pos, field.fixedLength);
            if (e == 0) return damaged(pos, "array element does not fit");
            v.kind = ValueKind::Array;
            v.integer = static_cast<std::int64_t>(field.fixedLength);
            used = e;
        } else {
            used = scalar(field.kind, pos, v);
            if (used == 0) return damaged(pos, "value does not fit its field \"" + field.name + "\"");
        }

        if (!arrays.empty() && arrays.back().field == f) {
            if (--arrays.back().remaining == 0) arrays.pop_back();
        }
        if (push) {
            if (arrays.size() >= kMaxArrayNesting) arrays.erase(arrays.begin());
            arrays.push_back(*push);
            next = push->field;
        }
        v.length = used;
        prevHeldNothing = v.kind == ValueKind::Null || v.kind == ValueKind::StructArray;
        pos += used;
        if (!visit(v)) return {StreamEnd::Stopped, pos, {}};
    }
    return {StreamEnd::Finished, pos, {}};
}

}  // namespace wurlo::typed
