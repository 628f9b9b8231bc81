#pragma once

// The component records of one binary section: each value of a holder
// structure field opens a record, whose kind and name follow as values of
// the first fields named like the layout's kind field and "name" declared
// after the holder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "typed/sections.h"
#include "typed/typed_model.h"

namespace wurlo::typed {

struct RecordLayout {
    std::string_view holder;     // the structure field each record is a value of
    std::string_view kindField;  // the integer field with 2 part, 1 assembly
    // The holder is an array of structures that announces how many records
    // it has, each record opening with its id.
    bool countedList = false;
    // The byte of the holder's name that the search for its declarations
    // looks at besides the first: one that rarely stands that far behind it.
    std::size_t holderSearchedBy = 0;
};

// One per placed component, duplicates kept; also in the deleted features.
inline constexpr RecordLayout kComponentFeatures{"model_ptr", "object_type", false, 6};
// The solid's member list.
inline constexpr RecordLayout kMemberList{"members", "type", true, 3};

struct ComponentRecord {
    Component component;
    // The component's id (the id of the feature that places it, or of the
    // member); empty where the record does not show it.
    std::optional<std::int64_t> id;
    // A record of the deleted features the model keeps for reference: it is
    // not a component any more.
    bool deleted = false;
    std::size_t offset = 0;  // where the record starts in the data
};

struct SectionComponents {
    std::vector<ComponentRecord> found;
    bool complete = true;
    std::string problem;  // why the list may be incomplete, in English
};

// A stored object type as a kind: 2 part, 1 assembly.
[[nodiscard]] ComponentKind componentKindOfCode(std::int64_t code);

// The records of `layout` in `section`. Where the stream cannot be followed,
// the later records are found by the bytes they start with, and the result
// says so (unless a counted list was found whole).
[[nodiscard]] SectionComponents readComponentRecords(std::string_view data, const Section& section,
                                                     const RecordLayout& layout);

}  // namespace wurlo::typed
