#pragma once

// The tagged stream of a model file's binary sections: field declarations,
// field jumps, predicted successors, structures, arrays and packed numbers.
// The reader walks it token by token and hands every value to a visitor,
// together with the number of the field it belongs to.
//
// Field numbers count from 1 at the section's first declaration. A value
// without a jump in front of it belongs to the field that followed the
// previous field the last time (after a null element of an array of
// structures: to that array's next element). Reading stops at the section's
// end, when the visitor says so, or at the first byte that does not fit; it
// never reads past the given range and every step consumes at least one
// byte. A section that ends while an array of structures still waits for
// elements is damaged. The token bytes are in typed/stream_tokens.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wurlo::typed {
namespace walk {
enum class Step : std::uint8_t;  // in typed/tagged_stream_walk.h
}

// How a value of a field that starts with an integer's, a real's or a
// text's byte is read: decided from the field's kind once, and again when
// an array value of the field fixes the length of later ones.
enum class ValueForm : std::uint8_t { Integer, Real, Text, Struct, CountedArray };

struct StreamField {
    std::string_view name;          // in the data the stream reads
    std::uint64_t fixedLength = 0;  // elements of its last array value (later values leave out the count)
    std::uint8_t kind = 0;          // 00 struct, 01 integer, 02 real, 03/0A text, ...
    bool muted = false;             // its values are walked but not handed over (see TaggedStream::mute)
    ValueForm form = ValueForm::Integer;  // follows from kind and fixedLength
};

enum class ValueKind { Open, Null, Integer, Real, Text, Array, StructArray };

struct StreamValue {
    int field = 0;  // 1-based field number
    ValueKind kind = ValueKind::Null;
    std::int64_t integer = 0;    // Integer; element count for Array and StructArray
    std::optional<double> real;  // Real: empty when not decodable
    std::string_view bytes;      // Text: the bytes without escape and NUL; Real: the raw value bytes
    std::size_t offset = 0;      // where the value starts in the data
    std::size_t length = 0;      // bytes it takes
};

enum class StreamEnd {
    Finished,  // the section's end was reached
    Stopped,   // the visitor asked to stop
    Damaged,   // a byte that does not fit, or data cut short
};

// Where a value stood in the data.
struct ValueSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

struct StreamResult {
    StreamEnd end = StreamEnd::Finished;
    std::size_t position = 0;  // where reading ended
    std::string problem;       // for Damaged: what did not fit, in English
};

class TaggedStream {
public:
    // Reads data[begin, end). `end` is clamped to the data.
    TaggedStream(std::string_view data, std::size_t begin, std::size_t end);
    ~TaggedStream();
    TaggedStream(const TaggedStream&) = delete;
    TaggedStream& operator=(const TaggedStream&) = delete;

    // Walks the section from its start and hands every value to `visit`,
    // which returns false to stop. A template, so that the visitor's work is
    // done in the caller's loop instead of behind a call per value.
    template <class Visit>
    StreamResult run(Visit&& visit) {
        return walk<false>(visit);
    }
    // Like run, and valuesBefore() answers while the visitor runs; the
    // other walks leave out that bookkeeping at every value.
    template <class Visit>
    StreamResult runKeepingValuesBefore(Visit&& visit) {
        return walk<true>(visit);
    }

    // A reader that has learnt from a field's first value that no later
    // value of it can change what it reads mutes the field: while muting is
    // on, its values are still walked (they decide how the stream goes on)
    // but no longer handed to the visitor. Most values of a section belong
    // to fields no reader looks at, and handing each over costs as much as
    // walking it. Muting is off at the start of every walk; a walk starts
    // with no field muted.
    void mute(int field) {
        if (field >= 1 && static_cast<std::size_t>(field) <= m_fields.size())
            m_fields[static_cast<std::size_t>(field) - 1].muted = true;
    }
    void unmuteAll() {
        for (StreamField& f : m_fields) f.muted = false;
    }
    void setMuting(bool on) { m_muting = on; }
    // In a walk by runKeepingValuesBefore: the two values walked before the
    // one being handed over, muted or not, the earlier first; a span of
    // length 0 where there was none.
    [[nodiscard]] const ValueSpan* valuesBefore() const { return m_before; }

    [[nodiscard]] const std::vector<StreamField>& fields() const { return m_fields; }
    // The field with this 1-based number, or nullptr.
    [[nodiscard]] const StreamField* field(int number) const {
        if (number < 1 || static_cast<std::size_t>(number) > m_fields.size()) return nullptr;
        return &m_fields[static_cast<std::size_t>(number) - 1];
    }

private:
    // An array of structures still giving its elements to `field`.
    struct ArrayFrame {
        int field = 0;
        std::uint64_t remaining = 0;
    };
    // What reading one value found besides its bytes.
    struct ValueStep {
        std::size_t used = 0;                // bytes the value takes
        std::optional<ArrayFrame> elements;  // an array of structures whose elements follow
    };

    template <bool kKeepValuesBefore, class Visit>
    StreamResult walk(Visit& visit) {
        restart();
        StreamValue v;
        while (next<kKeepValuesBefore>(v)) {
            if (!visit(static_cast<const StreamValue&>(v))) return {StreamEnd::Stopped, m_pos, {}};
        }
        return m_result;
    }
    void restart();
    // The next value, or false where the walk ended (m_result says how).
    template <bool kKeepValuesBefore>
    bool next(StreamValue& v);

    // The steps of the walk. Each returns false where the bytes do not fit,
    // with m_problem saying why and the position left at the step's start.
    // The position is next()'s own variable, handed to the steps by
    // reference: kept in the stream, it would go through memory at every
    // step, since any store in the walk may be to it.
    bool declare(std::size_t& pos);
    bool jump(std::size_t& pos);
    bool closeLevels(std::size_t& pos);
    // What became of a value: it does not fit, it was walked past (its
    // field is muted), or it goes to the visitor.
    enum class Taken : std::uint8_t { Failed, Walked, HandedOver };
    template <walk::Step kStep, bool kKeepValuesBefore>
    Taken valueThen(std::uint8_t b, StreamValue& v, std::size_t& pos);
    template <walk::Step kStep>
    StreamField* value(std::uint8_t b, StreamValue& v, std::size_t& pos);
    bool arrayValue(std::uint8_t b, std::size_t pos, StreamField& field, StreamValue& v, ValueStep& step);
    bool arrayWithoutCount(std::size_t pos, const StreamField& field, StreamValue& v, ValueStep& step);
    bool fail(const char* why);

    [[nodiscard]] int fieldOfNextValue() const;
    void rememberSuccessor(int f);
    void countArrayElement(int f);
    [[nodiscard]] std::size_t elements(std::uint8_t kind, std::size_t p, std::uint64_t count) const;
    [[nodiscard]] std::size_t scalar(std::uint8_t kind, std::size_t p, StreamValue& v) const;
    [[nodiscard]] std::size_t text(std::size_t p, StreamValue& v) const;
    [[nodiscard]] std::size_t real(std::size_t p, StreamValue& v) const;
    [[nodiscard]] bool jumpToKnownFieldAt(std::size_t q) const;
    [[nodiscard]] std::int64_t fieldCount() const { return static_cast<std::int64_t>(m_fields.size()); }

    bool m_ownsRoom = false;  // m_fields and m_successor are the thread's kept room
    std::string_view m_data;
    std::size_t m_begin;
    std::size_t m_end;
    std::vector<StreamField> m_fields;

    // The state the stream itself keeps during a walk: the field a jump
    // named, the field of the previous value, which field followed each
    // field the last time, and the arrays of structures still open.
    std::size_t m_pos = 0;  // where the walk stands between calls of next()
    int m_jumpTarget = 0;   // the field a jump or declaration named for the next value
    int m_previous = 0;     // the field of the previous value
    bool m_previousHeldNothing = false;
    std::vector<int> m_successor;  // per field number: the field that followed it the last time
    // The innermost array of structures still open (field 0: none) is at
    // hand, since every value asks for it; the ones it is nested in wait
    // below it, the innermost last.
    ArrayFrame m_openArray;
    std::vector<ArrayFrame> m_outerArrays;
    bool m_muting = false;
    ValueSpan m_before[2];  // the two values before the latest one (runKeepingValuesBefore)
    ValueSpan m_latest;     // the latest value (runKeepingValuesBefore)
    std::string m_problem;  // what did not fit, for the step that failed
    StreamResult m_result;  // how the walk ended, once next() returned false
};

// The integer at `pos`: 00-7F one byte, 80-BF two, C0-DF three, EA/EB three
// or four more bytes big-endian, F6 -1, F5 followed by the negated integer.
// Returns the bytes used, 0 when no integer starts there.
[[nodiscard]] std::size_t readStreamInteger(std::string_view data, std::size_t pos, std::size_t end,
                                            std::int64_t& value);

}  // namespace wurlo::typed

#include "typed/tagged_stream_walk.h"
