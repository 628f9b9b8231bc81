#pragma once

// The steps of the tagged stream's walk that every value takes, inline, so
// that a reader's TaggedStream::run is one loop with the walk and the
// reader's own work in it, without a call per value. Included by
// typed/tagged_stream.h only; the rarer steps are in tagged_stream.cpp.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "typed/byte_search.h"
#include "typed/stream_tokens.h"
#include "typed/tagged_stream.h"

// Keeps a step in the walk's loop even where the compiler would call it:
// the call and its saved registers cost as much as the step's own work.
#if defined(__GNUC__)
#define WURLO_IN_WALK [[gnu::always_inline]] inline
#else
#define WURLO_IN_WALK inline
#endif

namespace wurlo::typed {
namespace walk {

// Nested arrays of structures deeper than this are not seen in model files;
// the oldest are forgotten so that the stack cannot grow without bound.
inline constexpr std::size_t kMaxArrayNesting = 64;
// Field names are no longer than this.
inline constexpr std::size_t kMaxNameLength = 255;

inline std::uint8_t at(std::string_view data, std::size_t pos) {
    return static_cast<std::uint8_t>(data[pos]);
}

// What the walk does at a byte: which kind of value starts there, or which
// token it is. Looked up in one table instead of asked in a row of
// comparisons, whose outcome changes from byte to byte.
enum class Step : std::uint8_t { Plain, Open, Null, Array, Jump, Declare, CloseN, Close };

inline constexpr std::array<Step, 256> kStepAt = [] {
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

// readStreamInteger with its most frequent forms, one and two bytes and
// minus one, decided here.
inline std::size_t integerAt(std::string_view data, std::size_t pos, std::size_t end, std::int64_t& value) {
    if (pos < end) {
        const std::uint8_t b = at(data, pos);
        if (b < token::kInteger2First) {
            value = b;
            return 1;
        }
        if (b < token::kInteger3First && pos + 1 < end) {
            value = (static_cast<std::int64_t>(b & 0x3F) << 8) | at(data, pos + 1);
            return 2;
        }
        if (b == token::kMinusOne) {
            value = -1;
            return 1;
        }
    }
    return readStreamInteger(data, pos, end, value);
}

// How a field's values are read, from its kind and the length its last
// array value fixed.
constexpr ValueForm formOf(std::uint8_t kind, std::uint64_t fixedLength) {
    if (fixedLength > 0 && !fieldkind::isStruct(kind)) return ValueForm::CountedArray;
    if (fieldkind::isText(kind)) return ValueForm::Text;
    if (kind == fieldkind::kReal) return ValueForm::Real;
    if (fieldkind::isStruct(kind)) return ValueForm::Struct;
    return ValueForm::Integer;
}

// The first NUL in data[from, end), or npos. Texts and names are short:
// their first bytes are looked at eight at a time, the rest by the library.
inline std::size_t nulAt(std::string_view data, std::size_t from, std::size_t end) {
    constexpr std::size_t kShort = 64;
    const std::size_t shortEnd = std::min(end, from + kShort);
    if (const std::size_t at = firstByteOrEnd(data, '\0', from, shortEnd); at < shortEnd) return at;
    if (shortEnd >= end) return std::string_view::npos;
    return data.substr(0, end).find('\0', shortEnd);
}

}  // namespace walk

template <bool kKeepValuesBefore>
WURLO_IN_WALK bool TaggedStream::next(StreamValue& v) {
    std::size_t pos = m_pos;
    while (pos < m_end) {
        const std::size_t start = pos;
        const std::uint8_t b = walk::at(m_data, pos);
        bool fits = true;
        Taken taken = Taken::Walked;
        switch (walk::kStepAt[b]) {
            case walk::Step::Jump:
                fits = jump(pos);
                break;
            case walk::Step::Declare:
                fits = declare(pos);
                break;
            case walk::Step::CloseN:
                fits = closeLevels(pos);
                break;
            case walk::Step::Close:
                ++pos;
                break;
            case walk::Step::Open:
                taken = valueThen<walk::Step::Open, kKeepValuesBefore>(b, v, pos);
                break;
            case walk::Step::Null:
                taken = valueThen<walk::Step::Null, kKeepValuesBefore>(b, v, pos);
                break;
            case walk::Step::Array:
                taken = valueThen<walk::Step::Array, kKeepValuesBefore>(b, v, pos);
                break;
            case walk::Step::Plain:
                taken = valueThen<walk::Step::Plain, kKeepValuesBefore>(b, v, pos);
                break;
        }
        if (taken == Taken::HandedOver) {
            m_pos = pos;
            return true;
        }
        fits = fits && taken != Taken::Failed;
        // Every step leaves the position at its start when it fails.
        if (!fits) {
            m_result = {StreamEnd::Damaged, start, std::move(m_problem)};
            m_pos = m_end;
            return false;
        }
    }
    m_pos = pos;
    if (m_result.end == StreamEnd::Damaged) return false;
    if (m_openArray.field != 0)
        m_result = {StreamEnd::Damaged, m_pos, "section ends inside an array of structures"};
    else
        m_result = {StreamEnd::Finished, m_pos, {}};
    return false;
}

// E0 kind NAME 00.
WURLO_IN_WALK bool TaggedStream::declare(std::size_t& pos) {
    if (pos + 2 >= m_end) return fail("declaration cut short");
    const std::uint8_t kind = walk::at(m_data, pos + 1);
    if (kind > fieldkind::kMaxKind) return fail("declaration of an unknown kind");
    const std::size_t nameEnd = std::min(m_end, pos + 2 + walk::kMaxNameLength + 1);
    const std::size_t nul = walk::nulAt(m_data, pos + 2, nameEnd);
    if (nul == std::string_view::npos) return fail("field name without end");
    m_fields.push_back({m_data.substr(pos + 2, nul - pos - 2), 0, kind, false, walk::formOf(kind, 0)});
    m_successor.push_back(0);
    m_jumpTarget = static_cast<int>(m_fields.size());
    pos = nul + 1;
    return true;
}

// F7 n.
inline bool TaggedStream::jump(std::size_t& pos) {
    std::int64_t n = 0;
    const std::size_t used = walk::integerAt(m_data, pos + 1, m_end, n);
    if (used == 0 || n < 1 || n > fieldCount()) return fail("jump to an unknown field");
    m_jumpTarget = static_cast<int>(n);
    pos += 1 + used;
    return true;
}

// F4 n. Structures also end without a close (values of a field outside
// them follow), so closes tell nothing the reader needs: skipped.
inline bool TaggedStream::closeLevels(std::size_t& pos) {
    std::int64_t n = 0;
    const std::size_t used = walk::integerAt(m_data, pos + 1, m_end, n);
    if (used == 0) return fail("close cut short");
    pos += 1 + used;
    return true;
}

// The field of a value that starts here: the one a jump or declaration
// named; after a null element of the open array of structures, its next
// element; else the one that followed the previous field the last time,
// else the open array of structures' field; 0 when none is known.
inline int TaggedStream::fieldOfNextValue() const {
    int f = m_jumpTarget;
    if (f == 0 && m_previousHeldNothing && m_openArray.field != 0 && m_openArray.field == m_previous)
        return m_previous;
    if (f == 0 && m_previous > 0) f = m_successor[static_cast<std::size_t>(m_previous)];
    if (f == 0) f = m_openArray.field;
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

// One value starting with byte `b`, whose step is `kStep`; fills `v`,
// moves past it and says whether the visitor gets it.
// value() sets the field, kind, place and length of every value it reads;
// the rest is cleared here for the kinds that leave it unset.
template <walk::Step kStep, bool kKeepValuesBefore>
WURLO_IN_WALK TaggedStream::Taken TaggedStream::valueThen(std::uint8_t b, StreamValue& v, std::size_t& pos) {
    v.integer = 0;
    v.real.reset();
    v.bytes = {};
    const StreamField* field = value<kStep>(b, v, pos);
    if (field == nullptr) return Taken::Failed;
    if constexpr (kKeepValuesBefore) {
        m_before[0] = m_before[1];
        m_before[1] = m_latest;
        m_latest = {v.offset, v.length};
    }
    return m_muting && field->muted ? Taken::Walked : Taken::HandedOver;
}

// One value starting with byte `b`; fills `v` and moves past it. Returns
// the value's field, nullptr where the value does not fit.
template <walk::Step kStep>
WURLO_IN_WALK StreamField* TaggedStream::value(std::uint8_t b, StreamValue& v, std::size_t& pos) {
    const int f = fieldOfNextValue();
    if (f == 0) {
        fail("value without a field");
        return nullptr;
    }
    rememberSuccessor(f);
    StreamField& field = m_fields[static_cast<std::size_t>(f) - 1];

    v.field = f;
    v.offset = pos;
    ValueStep step;
    if constexpr (kStep == walk::Step::Open) {
        v.kind = ValueKind::Open;
        step.used = 1;
    } else if constexpr (kStep == walk::Step::Null) {
        v.kind = ValueKind::Null;
        step.used = 1;
    } else if constexpr (kStep == walk::Step::Array) {
        if (!arrayValue(b, pos, field, v, step)) return nullptr;
    } else {
        switch (field.form) {
            case ValueForm::CountedArray:
                if (!arrayWithoutCount(pos, field, v, step)) return nullptr;
                break;
            case ValueForm::Integer: {
                std::int64_t n = 0;
                step.used = walk::integerAt(m_data, pos, m_end, n);
                v.kind = ValueKind::Integer;
                v.integer = n;
                break;
            }
            case ValueForm::Text:
                step.used = text(pos, v);
                break;
            case ValueForm::Real:
                step.used = real(pos, v);
                break;
            case ValueForm::Struct:
                break;
        }
        if (step.used == 0) {
            m_problem = "value does not fit its field \"" + std::string(field.name) + "\"";
            return nullptr;
        }
    }

    countArrayElement(f);
    if constexpr (kStep == walk::Step::Array) {
        if (step.elements) {
            if (m_openArray.field != 0) {
                if (m_outerArrays.size() + 1 >= walk::kMaxArrayNesting)
                    m_outerArrays.erase(m_outerArrays.begin());
                m_outerArrays.push_back(m_openArray);
            }
            m_openArray = *step.elements;
            m_jumpTarget = step.elements->field;
        }
    }
    v.length = step.used;
    if constexpr (kStep == walk::Step::Null)
        m_previousHeldNothing = true;
    else if constexpr (kStep == walk::Step::Array)
        m_previousHeldNothing = v.kind == ValueKind::StructArray;
    else
        m_previousHeldNothing = false;
    pos += step.used;
    return &field;
}

// A value of the open array of structures' field is one of its elements.
inline void TaggedStream::countArrayElement(int f) {
    if (m_openArray.field == f && --m_openArray.remaining == 0) {
        if (m_outerArrays.empty()) {
            m_openArray = {};
        } else {
            m_openArray = m_outerArrays.back();
            m_outerArrays.pop_back();
        }
    }
}

// Reads one element of a field of this kind; returns the bytes used, 0 if
// it does not fit.
inline std::size_t TaggedStream::scalar(std::uint8_t kind, std::size_t p, StreamValue& v) const {
    if (fieldkind::isText(kind)) return text(p, v);
    if (kind == fieldkind::kReal) return real(p, v);
    if (fieldkind::isStruct(kind)) return 0;
    std::int64_t n = 0;
    const std::size_t used = walk::integerAt(m_data, p, m_end, n);
    if (used == 0) return 0;
    v.kind = ValueKind::Integer;
    v.integer = n;
    return used;
}

// Text up to its NUL, after an escape where its first byte is a token's.
inline std::size_t TaggedStream::text(std::size_t p, StreamValue& v) const {
    std::size_t q = p;
    if (walk::at(m_data, q) == token::kTextEscape)
        ++q;
    else if (walk::at(m_data, q) >= token::kFirstToken)
        return 0;
    const std::size_t nul = walk::nulAt(m_data, q, m_end);
    if (nul == std::string_view::npos) return 0;
    v.kind = ValueKind::Text;
    v.bytes = m_data.substr(q, nul - q);
    return nul + 1 - p;
}

}  // namespace wurlo::typed
