#include "typed/component_records.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "typed/stream_tokens.h"
#include "typed/tagged_stream.h"

namespace wurlo::typed {
namespace {

// A name as the component records store it: printable, up to NUL.
std::optional<std::string_view> nameAt(std::string_view data, std::size_t pos, std::size_t end) {
    constexpr std::size_t kMaxName = 80;
    std::size_t i = pos;
    while (i < end && i - pos <= kMaxName) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == 0) break;
        if (c < 0x20 || c == 0x7F || c >= token::kFirstToken) return std::nullopt;
        ++i;
    }
    if (i == pos || i >= end || data[i] != '\0') return std::nullopt;
    return data.substr(pos, i - pos);
}

// After a part of the section the reader cannot follow, the later records
// are found by the bytes every one of them starts with: the values before
// the holder (`lead`), the holder's opening, the kind and the name. Returns
// how many were found.
std::size_t scanRecords(std::string_view data, std::size_t from, std::size_t end, std::string_view lead,
                        bool idInFront, std::size_t limit, std::vector<ComponentRecord>& out) {
    // The values in front can be long texts; compared whole at every byte
    // they would make the scan quadratic. Their last bytes, directly before
    // the holder, tell the records apart just as well.
    constexpr std::size_t kMaxLead = 32;
    if (lead.size() > kMaxLead) lead = lead.substr(lead.size() - kMaxLead);
    end = std::min(end, data.size());
    std::size_t found = 0;
    for (std::size_t p = from; p + 3 < end && found < limit; ++p) {
        std::size_t q = p;
        if (!lead.empty()) {
            if (lead.size() >= end - p) break;
            if (data.substr(p, lead.size()) != lead) continue;
            q += lead.size();
        }
        if (!token::isOpen(static_cast<std::uint8_t>(data[q]))) continue;
        ++q;
        std::optional<std::int64_t> id;
        if (idInFront) {
            std::int64_t value = 0;
            const std::size_t n = readStreamInteger(data, q, end, value);
            if (n == 0 || value < 0) continue;
            id = value;
            q += n;
        }
        if (q >= end) break;
        const auto kind = static_cast<unsigned char>(data[q]);
        if (kind != 1 && kind != 2) continue;
        const auto name = nameAt(data, q + 1, end);
        if (!name) continue;
        out.push_back({{storedTextToUtf8(*name), componentKindOfCode(kind)}, id, false, p});
        ++found;
        p = q + name->size();
    }
    return found;
}

std::string damageText(const Section& section, const StreamResult& r) {
    return "section " + section.name + " damaged at byte " + std::to_string(r.position) + ": " + r.problem;
}

// The structure that holds the features a model deleted but keeps, with
// their records, for the references that still point at them.
constexpr std::string_view kDeletedFeatures = "alumni_feats";
constexpr std::string_view kNextDeleted = "next_feat_ptr";

// Follows the values of one walk over a section and collects its records.
class RecordCollector {
public:
    RecordCollector(std::string_view data, TaggedStream& stream, const RecordLayout& layout)
        : m_data(data), m_stream(stream), m_layout(layout) {}

    // Takes the next value of the stream; false once a counted list has
    // given every record it announced, with its name.
    bool take(const StreamValue& v) {
        const unsigned names = namesOf(v.field);
        noteFeatureId(v, names);
        if (m_state == State::BeforeHolder) {
            if (names & kIsHolder) foundHolder(v);
        } else if (v.field > m_holderField) {
            learnRecordField(v.field, names);
        }
        if (m_state != State::BeforeHolder) recordValue(v, names);
        return !(m_layout.countedList && m_announced >= 0 &&
                 static_cast<std::int64_t>(m_found.size()) >= m_announced && m_state == State::RecordNamed);
    }

    [[nodiscard]] bool holderSeen() const { return m_state != State::BeforeHolder; }

    // The records found while the stream could be followed, without a last
    // one whose name never came (it was cut off).
    SectionComponents finish() {
        SectionComponents out;
        out.found = std::move(m_found);
        if (!out.found.empty() && out.found.back().component.name.empty()) out.found.pop_back();
        return out;
    }

    // How many more records a scan after damage may find: for a counted
    // list what it announced and was not yet read, else any number.
    [[nodiscard]] std::size_t recordsStillDue(std::size_t found) const {
        if (!m_layout.countedList || m_announced < 0) return SIZE_MAX;
        const auto announced = static_cast<std::size_t>(m_announced);
        return announced - std::min(found, announced);
    }
    [[nodiscard]] bool isWhole(std::size_t found) const {
        return m_layout.countedList && static_cast<std::int64_t>(found) == m_announced;
    }
    [[nodiscard]] const std::string& lead() const { return m_lead; }

private:
    // What a field's name is to the collector, looked at once per field
    // instead of compared at each of its values.
    static constexpr unsigned kLookedAt = 1, kIsHolder = 2, kIsId = 4, kIsKind = 8, kIsName = 16,
                              kIsDeletedFeatures = 32, kIsNextDeleted = 64;
    unsigned namesOf(int field) {
        const auto index = static_cast<std::size_t>(field);
        if (index >= m_names.size()) m_names.resize(std::max<std::size_t>(index + 1, 2 * m_names.size()), 0);
        unsigned& names = m_names[index];
        if (names == 0) {
            const std::string_view name = m_stream.field(field)->name;
            names = kLookedAt;
            if (name == m_layout.holder) names |= kIsHolder;
            if (name == "id") names |= kIsId;
            if (name == m_layout.kindField) names |= kIsKind;
            if (name == "name") names |= kIsName;
            if (name == kDeletedFeatures) names |= kIsDeletedFeatures;
            if (name == kNextDeleted) names |= kIsNextDeleted;
            // A field of none of these names changes nothing the collector
            // keeps: its later values are walked without being handed over.
            if (names == kLookedAt) {
                m_stream.mute(field);
                m_stream.setMuting(true);
            }
        }
        return names;
    }

    enum class State {
        BeforeHolder,    // the holder has not had a value yet
        BetweenRecords,  // the last holder value was no record (an array head, a null)
        InRecord,        // a record is open and waits for its name
        RecordNamed,     // the open record has its name; later names belong to others
    };

    void foundHolder(const StreamValue& v) {
        m_holderField = v.field;
        m_state = State::BetweenRecords;
        if (m_layout.countedList) {
            if (v.kind == ValueKind::StructArray) m_announced = v.integer;
            return;
        }
        // Component features are told apart after damage by the values that
        // stand in front of every holder.
        const ValueSpan* before = m_stream.valuesBefore();
        for (int i = 0; i < 2; ++i) {
            if (before[i].length > 0)
                m_lead += std::string(m_data.substr(before[i].offset, before[i].length));
        }
    }

    // The record's kind and name fields are the first so named after the holder.
    void learnRecordField(int field, unsigned names) {
        if (m_kindField == 0 && (names & kIsKind))
            m_kindField = field;
        else if (m_nameField == 0 && (names & kIsName))
            m_nameField = field;
    }

    void recordValue(const StreamValue& v, unsigned names) {
        if (v.field == m_holderField && v.kind != ValueKind::StructArray) {
            if (v.kind == ValueKind::Open) {
                m_state = State::InRecord;
                ComponentRecord record;
                record.deleted = m_inDeletedFeatures;
                record.offset = v.offset;
                if (!m_layout.countedList) record.id = m_featureId;
                m_found.push_back(std::move(record));
                m_memberIdDue = m_layout.countedList;
            } else {
                m_state = State::BetweenRecords;
            }
            return;
        }
        const bool open = m_state == State::InRecord || m_state == State::RecordNamed;
        if (!open) return;
        ComponentRecord& record = m_found.back();
        if (m_memberIdDue && v.kind == ValueKind::Integer && (names & kIsId)) {
            // A member's id is the first of its fields.
            record.id = v.integer;
            m_memberIdDue = false;
        }
        if (v.field == m_kindField && v.kind == ValueKind::Integer) {
            record.component.kind = componentKindOfCode(v.integer);
        } else if (m_state == State::InRecord && v.field == m_nameField && v.kind == ValueKind::Text) {
            record.component.name = storedTextToUtf8(v.bytes);
            m_state = State::RecordNamed;
        }
    }

    // A feature's id is the first field of every feature, declared before
    // any other field of that name: the latest value of the lowest-numbered
    // field named "id" is the id of the feature being read. The deleted
    // features are a chain instead: each one opens with its id and holds the
    // next one.
    void noteFeatureId(const StreamValue& v, unsigned names) {
        if (m_layout.countedList) return;
        if (v.kind == ValueKind::Open &&
            ((names & kIsDeletedFeatures) || (m_inDeletedFeatures && (names & kIsNextDeleted)))) {
            m_inDeletedFeatures = true;
            m_deletedIdDue = true;
            m_featureId.reset();
            return;
        }
        if (!(names & kIsId) || v.kind != ValueKind::Integer) return;
        if (m_inDeletedFeatures) {
            if (m_deletedIdDue) m_featureId = v.integer;
            m_deletedIdDue = false;
            return;
        }
        if (m_featureIdField == 0 || v.field < m_featureIdField) m_featureIdField = v.field;
        if (v.field == m_featureIdField) m_featureId = v.integer;
    }

    std::string_view m_data;
    TaggedStream& m_stream;
    const RecordLayout& m_layout;
    State m_state = State::BeforeHolder;
    int m_holderField = 0;
    int m_kindField = 0;
    int m_nameField = 0;
    std::int64_t m_announced = -1;  // records of a counted list, once its head was read
    std::vector<unsigned> m_names;  // per field number: namesOf's answer, 0 not looked at yet
    std::string m_lead;             // what precedes the holder in every record
    std::vector<ComponentRecord> m_found;
    bool m_inDeletedFeatures = false;  // past the opening of the deleted features
    bool m_deletedIdDue = false;       // a deleted feature opened and has not shown its id
    int m_featureIdField = 0;
    std::optional<std::int64_t> m_featureId;
    bool m_memberIdDue = false;  // the open member has not shown its id yet
};

SectionComponents readFrom(std::string_view data, const Section& section, const RecordLayout& layout,
                           bool restarted);

// Where the reader lost the stream before the first record, it starts again
// a few declarations in front of the holder's declaration: the first record
// declares its fields as it goes, so it reads without what came before.
std::optional<SectionComponents> restartBefore(std::string_view data, const Section& section,
                                               const RecordLayout& layout) {
    constexpr int kMaxTries = 8;
    std::string needle(1, static_cast<char>(token::kDeclare));
    needle += static_cast<char>(fieldkind::kStruct);
    needle += layout.holder;
    needle += '\0';
    const std::size_t decl = data.substr(0, section.end).find(needle, section.begin);
    if (decl == std::string_view::npos) return std::nullopt;
    std::size_t start = decl;
    for (int i = 0; i < kMaxTries && start > section.begin; ++i) {
        start = data.substr(0, start).rfind(static_cast<char>(token::kDeclare));
        if (start == std::string_view::npos || start < section.begin) break;
        SectionComponents c = readFrom(data, Section{section.name, start, section.end}, layout, true);
        if (!c.found.empty()) return c;
    }
    return std::nullopt;
}

// Records found after damage or after a restart were not seen by a walk
// that passed the opening of the deleted features: where the section opens
// them, every record behind that point is a deleted one.
void markDeleted(std::string_view data, const Section& section, SectionComponents& out) {
    std::string needle(1, static_cast<char>(token::kDeclare));
    needle += static_cast<char>(fieldkind::kStruct);
    needle += kDeletedFeatures;
    needle += '\0';
    const std::string_view in = data.substr(0, section.end);
    for (std::size_t p = in.find(needle, section.begin); p != std::string_view::npos;
         p = in.find(needle, p + 1)) {
        const std::size_t value = p + needle.size();
        if (value >= in.size() || !token::isOpen(static_cast<std::uint8_t>(in[value]))) continue;
        for (ComponentRecord& r : out.found) {
            if (r.offset >= value) r.deleted = true;
        }
        return;
    }
}

SectionComponents readFrom(std::string_view data, const Section& section, const RecordLayout& layout,
                           bool restarted) {
    TaggedStream stream(data, section.begin, section.end);
    RecordCollector collector(data, stream, layout);
    const StreamResult r =
        stream.runKeepingValuesBefore([&](const StreamValue& v) { return collector.take(v); });
    SectionComponents out = collector.finish();
    if (r.end != StreamEnd::Damaged) return out;

    if (!collector.holderSeen() && !restarted) {
        if (auto again = restartBefore(data, section, layout)) {
            again->complete = false;
            if (again->problem.empty()) again->problem = damageText(section, r);
            markDeleted(data, section, *again);
            return *again;
        }
    }
    out.complete = false;
    out.problem = damageText(section, r);
    if (collector.holderSeen()) {
        scanRecords(data, r.position, section.end, collector.lead(), layout.countedList,
                    collector.recordsStillDue(out.found.size()), out.found);
        if (collector.isWhole(out.found.size())) {
            // The list says how long it is, and every member was found.
            out.complete = true;
            out.problem.clear();
        }
        markDeleted(data, section, out);
    }
    return out;
}

}  // namespace

ComponentKind componentKindOfCode(std::int64_t code) {
    if (code == 2) return ComponentKind::Part;
    if (code == 1) return ComponentKind::Assembly;
    return ComponentKind::Unknown;
}

SectionComponents readComponentRecords(std::string_view data, const Section& section,
                                       const RecordLayout& layout) {
    return readFrom(data, section, layout, false);
}

}  // namespace wurlo::typed
