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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wurlo::typed {

struct StreamField {
    std::string name;
    std::uint8_t kind = 0;          // 00 struct, 01 integer, 02 real, 03/0A text, ...
    std::uint64_t fixedLength = 0;  // elements of its last array value (later values leave out the count)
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

struct StreamResult {
    StreamEnd end = StreamEnd::Finished;
    std::size_t position = 0;  // where reading ended
    std::string problem;       // for Damaged: what did not fit, in English
};

class TaggedStream {
public:
    // Reads data[begin, end). `end` is clamped to the data.
    TaggedStream(std::string_view data, std::size_t begin, std::size_t end);

    // The visitor returns false to stop.
    StreamResult run(const std::function<bool(const StreamValue&)>& visit);

    [[nodiscard]] const std::vector<StreamField>& fields() const { return m_fields; }
    // The field with this 1-based number, or nullptr.
    [[nodiscard]] const StreamField* field(int number) const;

private:
    std::string_view m_data;
    std::size_t m_begin;
    std::size_t m_end;
    std::vector<StreamField> m_fields;
};

// The integer at `pos`: 00-7F one byte, 80-BF two, C0-DF three, EA/EB three
// or four more bytes big-endian, F6 -1, F5 followed by the negated integer.
// Returns the bytes used, 0 when no integer starts there.
[[nodiscard]] std::size_t readStreamInteger(std::string_view data, std::size_t pos, std::size_t end,
                                            std::int64_t& value);

}  // namespace wurlo::typed
