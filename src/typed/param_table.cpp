#include "typed/param_table.h"

#include <algorithm>
#include <optional>
#include <string>

#include "typed/sections.h"
#include "typed/tagged_stream.h"

namespace wurlo::typed {
namespace {

constexpr int kUserParameter = 39;
constexpr std::string_view kMaterialParameter = "PTC_MATERIAL_NAME";
constexpr int kModelSetId = -1;
constexpr int kMassPropertySetId = -2;
constexpr int kPartSet = 2;
constexpr int kAssemblySet = 1;

constexpr int kString = 51;
constexpr int kReal = 50;
constexpr int kInteger = 52;
constexpr int kYesNo = 53;
constexpr int kNoValue = 58;

Error damaged(std::string message) {
    return Error(ErrorKind::Damaged, std::move(message));
}

std::string hexBytes(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Which field of the stream plays which part; found by name and order, as
// the numbers differ from release to release.
struct Roles {
    int setArray = 0, setId = 0, setType = 0, recordArray = 0;
    int name = 0, symClass = 0, value = 0, valueType = 0, backup = 0;
};

struct Record {
    // Constructed by hand: a record is made for every slot of every set
    // read, and value-initialising one would clear all of its bytes first.
    Record() {}  // NOLINT(modernize-use-equals-default)

    bool named = false;
    std::string_view name;  // the stored bytes, in the file's data
    std::optional<std::int64_t> symClass;
    std::optional<std::int64_t> valueType;
    std::optional<StreamValue> value;
    bool done = false;  // the value (or the backup that follows it) was seen
};

struct Set {
    std::int64_t id = 0;
    std::int64_t type = 0;
    std::int64_t expected = -1;  // records announced by the array count; -1 unknown
    std::int64_t started = 0;
    std::vector<Record> records;
    [[nodiscard]] bool finished() const {
        if (expected < 0) return false;
        if (started < expected) return false;
        return records.empty() || records.back().done || expected == 0;
    }
};

// Fills a parameter made in its list, so that its texts are built in place
// instead of built and then moved.
void toParameter(const Record& r, TypedParameter& p) {
    p.name = storedTextToUtf8(r.name);
    p.typeCode = r.valueType ? static_cast<int>(*r.valueType) : 0;
    const StreamValue* v = r.value ? &*r.value : nullptr;
    const bool null = v == nullptr || v->kind == ValueKind::Null;
    switch (p.typeCode) {
        case kString:
            p.type = ParamType::String;
            if (null) {
                p.decoded = true;
            } else if (v->kind == ValueKind::Text) {
                p.decoded = true;
                p.text = storedTextToUtf8(v->bytes);
            }
            break;
        case kReal:
            p.type = ParamType::Real;
            if (v && v->kind == ValueKind::Real && v->real) {
                p.decoded = true;
                p.real = *v->real;
            }
            break;
        case kInteger:
            p.type = ParamType::Integer;
            if (v && v->kind == ValueKind::Integer) {
                p.decoded = true;
                p.integer = v->integer;
            }
            break;
        case kYesNo:
            p.type = ParamType::YesNo;
            if (v && v->kind == ValueKind::Integer && (v->integer == 0 || v->integer == 1)) {
                p.decoded = true;
                p.integer = v->integer;
            }
            break;
        case kNoValue:
            p.type = ParamType::NoValue;
            p.decoded = true;
            break;
        default:
            p.type = ParamType::Unknown;
            break;
    }
    if (!p.decoded && v) p.raw = hexBytes(v->bytes);
}

// What a field's name told the reader, looked at once per field: in front
// of the table whether it is the table's array, in the table which part it
// plays. Every value then goes by its field's part, not its name.
enum class Part : std::uint8_t {
    Unknown,  // its name was not looked at yet
    Other,
    NamesTable,
    SetId,
    SetType,
    RecordArray,
    Name,
    SymClass,
    Value,
    ValueType,
    Backup,
    HeldValue,  // value(s_val), value(d_val), ...
};

// One walk of the parameter section: the sets of the table and their
// records, until the model's own set (and the mass properties, if asked
// for) is through.
class ParameterTableReader {
public:
    ParameterTableReader(std::string_view data, const Section& section, const TypedModel& model,
                         const ReadOptions& options)
        : m_stream(data, section.begin, section.end),
          m_options(options),
          m_wantedType(model.isAssembly() ? kAssemblySet
                                          : (model.modelType.rfind("PART", 0) == 0 ? kPartSet : 0)) {}

    void read(TypedModel& model) {
        const StreamResult result = m_stream.run([this](const StreamValue& v) { return visit(v); });
        model.tableFound = m_roles.setArray != 0;
        if (!model.tableFound) {
            model.problem = result.end == StreamEnd::Damaged
                                ? damaged("parameter section damaged before the table: " + result.problem)
                                : Error(ErrorKind::NotFound, "no parameter table");
            return;
        }
        closeLastSet(result);
        if (m_modelSet < 0)
            judgeWithoutModelSet(result, model);
        else
            takeModelSet(result, model);
        takeMassProperties(model);
    }

private:
    // The walk's visitor: false ends the walk.
    bool visit(const StreamValue& v) {
        if (m_roles.setArray == 0) return visitBeforeTable(v);
        const int f = v.field;
        if (f < m_roles.setArray) return false;  // back in the fields before the table: it has ended
        const Part part = partInTable(f);
        if (f == m_roles.setArray) {
            if (v.kind != ValueKind::Open) return true;
            return openSet();
        }
        if (m_openSet == nullptr) return true;
        if (part == Part::SetId || part == Part::SetType || part == Part::RecordArray)
            takeSetValue(*m_openSet, part, v);
        else if (m_openRecord != nullptr)
            takeRecordValue(*m_openRecord, part, v);
        // Only a new set and the parts that count or close records change
        // whether a set is through; after any other value the answer is the
        // one it was.
        const bool mayEnd = m_setsChanged || part == Part::SetType || part == Part::RecordArray ||
                            part == Part::Value || part == Part::Backup || part == Part::HeldValue;
        m_setsChanged = false;
        m_stream.setMuting(true);
        return !mayEnd || !readingIsThrough();
    }

    // Everything in front of the table is skipped, its fields muted.
    bool visitBeforeTable(const StreamValue& v) {
        Part& before = noteOf(m_partBefore, v.field);
        if (before == Part::Unknown) {
            const std::string_view name = m_stream.field(v.field)->name;
            before = name == "relsym_set_arr" || name == "relpar_sets" ? Part::NamesTable : Part::Other;
            if (before == Part::Other) {
                m_stream.mute(v.field);
                m_stream.setMuting(true);
            }
        }
        if (before == Part::NamesTable && v.kind == ValueKind::StructArray) {
            m_roles.setArray = v.field;
            m_setsExpected = v.integer;
            // From here on a value of a field in front of the table ends it.
            m_stream.unmuteAll();
        }
        return true;
    }

    // The part a field of the table plays, decided at its first value.
    Part partInTable(int f) {
        Part& part = noteOf(m_partInTable, f);
        if (part != Part::Unknown) return part;
        part = givePart(f, m_stream.field(f)->name);
        // A field of the table that plays no part is passed over, except
        // right after a set opens, when the next value, whatever its field,
        // asks whether the reading is through.
        if (part == Part::Other && f > m_roles.setArray) {
            m_stream.mute(f);
            m_stream.setMuting(!m_setsChanged);
        }
        return part;
    }

    static Part& noteOf(std::vector<Part>& notes, int field) {
        const auto i = static_cast<std::size_t>(field) - 1;
        // Fields are declared one by one as the walk goes: grow in steps.
        if (i >= notes.size()) notes.resize(std::max(i + 1, 2 * notes.size() + 64), Part::Unknown);
        return notes[i];
    }

    // The part a field of the table plays, from its name and the parts given
    // before it; each part goes to the first field that fits.
    Part givePart(int f, std::string_view name) {
        Roles& r = m_roles;
        if (r.setId == 0 && name == "id") {
            r.setId = f;
            return Part::SetId;
        }
        if (r.setType == 0 && r.recordArray == 0 && name == "type" && f != r.setId) {
            r.setType = f;
            return Part::SetType;
        }
        // A set may hold its records in two tables: the user's and system
        // parameters in `symtbl`, a few more system ones in `alt_symtbl`.
        if (name == "symtbl" || name == "param_arr" || name == "alt_symtbl") {
            if (r.recordArray == 0) r.recordArray = f;
            return Part::RecordArray;
        }
        if (!r.recordArray || f <= r.recordArray) return Part::Other;
        if (r.name == 0 && (name == "name" || name == "sym")) {
            r.name = f;
            return Part::Name;
        }
        if (r.symClass == 0 && name == "sym_class") {
            r.symClass = f;
            return Part::SymClass;
        }
        if (r.value == 0 && name == "value") {
            r.value = f;
            return Part::Value;
        }
        if (r.value && r.valueType == 0 && name == "type" && f > r.value) {
            r.valueType = f;
            return Part::ValueType;
        }
        if (r.backup == 0 && (name == "bak_val" || name == "bak_value")) {
            r.backup = f;
            return Part::Backup;
        }
        if (r.value && f > r.value && name.rfind("value(", 0) == 0) return Part::HeldValue;
        return Part::Other;
    }

    // A new element of the table's array of sets; false when the table
    // announced fewer.
    bool openSet() {
        // A set that the next one follows before it gave a table of records
        // declares none: a model without user parameters.
        if (!m_sets.empty() && m_sets.back().expected < 0) m_sets.back().expected = 0;
        checkModelSet();
        if (static_cast<std::int64_t>(m_sets.size()) >= m_setsExpected && m_setsExpected >= 0) return false;
        m_openSet = &m_sets.emplace_back();
        m_openRecord = nullptr;
        m_inValue = false;
        m_setsChanged = true;
        m_stream.setMuting(false);
        return true;
    }

    [[nodiscard]] bool isModelSet(const Set& s) const {
        return s.id == kModelSetId &&
               (m_wantedType ? s.type == m_wantedType : (s.type == kPartSet || s.type == kAssemblySet));
    }
    void checkModelSet() {
        if (m_modelSet >= 0 && !m_modelSetDone && m_sets[static_cast<std::size_t>(m_modelSet)].finished())
            m_modelSetDone = true;
    }
    [[nodiscard]] bool massSetDone() const {
        return m_massSet >= 0 && m_sets[static_cast<std::size_t>(m_massSet)].finished();
    }

    // Everything needed is read once the model's set and the mass properties
    // are through, or the last set is.
    bool readingIsThrough() {
        checkModelSet();
        if (static_cast<std::int64_t>(m_sets.size()) == m_setsExpected && m_sets.back().finished())
            return true;
        return m_modelSetDone && (!m_options.massProperties || massSetDone());
    }

    // The set's own values: its id, its type, the head and the openings of
    // its table of records.
    void takeSetValue(Set& set, Part part, const StreamValue& v) {
        if (part == Part::SetId && v.kind == ValueKind::Integer && set.records.empty()) {
            set.id = v.integer;
        } else if (part == Part::SetType && v.kind == ValueKind::Integer && set.records.empty()) {
            set.type = v.integer;
            const int index = static_cast<int>(m_sets.size()) - 1;
            if (m_modelSet < 0 && isModelSet(set)) m_modelSet = index;
            if (m_massSet < 0 && set.id == kMassPropertySetId) m_massSet = index;
        } else if (part == Part::RecordArray) {
            takeRecordArrayValue(set, v);
        }
    }

    void takeRecordArrayValue(Set& set, const StreamValue& v) {
        if (v.kind == ValueKind::StructArray) {
            set.expected = set.expected < 0 ? v.integer : set.expected + v.integer;
            // One allocation for the records the set announces, within
            // reason: a damaged count must not reserve gigabytes.
            constexpr std::int64_t kMaxReserved = 4096;
            set.records.reserve(
                static_cast<std::size_t>(std::clamp<std::int64_t>(v.integer, 0, kMaxReserved)));
            // A second count in a damaged set may have moved its records.
            m_openRecord = set.records.empty() ? nullptr : &set.records.back();
            if (v.integer == 0) checkModelSet();
        } else if (v.kind == ValueKind::Null) {
            if (set.expected < 0)
                set.expected = 0;
            else
                ++set.started;
            checkModelSet();
        } else if (v.kind == ValueKind::Open) {
            checkModelSet();
            ++set.started;
            m_openRecord = &set.records.emplace_back();
            m_inValue = false;
        }
    }

    // A value inside the open record.
    void takeRecordValue(Record& r, Part part, const StreamValue& v) {
        switch (part) {
            case Part::Name:
                if (r.named) break;
                if (v.kind == ValueKind::Text) {
                    r.named = true;
                    r.name = v.bytes;
                } else if (v.kind == ValueKind::Null) {
                    r.named = true;
                }
                break;
            case Part::SymClass:
                if (!r.symClass && v.kind == ValueKind::Integer) r.symClass = v.integer;
                break;
            case Part::Value:
                if (r.done) break;
                m_inValue = v.kind == ValueKind::Open;
                if (v.kind == ValueKind::Null) r.done = true;
                break;
            case Part::Backup:
                m_inValue = false;
                r.done = true;
                break;
            case Part::ValueType:
                if (m_inValue && !r.valueType && v.kind == ValueKind::Integer) r.valueType = v.integer;
                break;
            case Part::HeldValue:
                if (m_inValue && !r.value) {
                    r.value = v;
                    r.done = true;
                }
                break;
            default:
                break;
        }
    }

    // The last set, too, may declare no records: the table then ends
    // without its table of records.
    void closeLastSet(const StreamResult& result) {
        if (result.end != StreamEnd::Damaged && !m_sets.empty() && m_sets.back().expected < 0 &&
            static_cast<std::int64_t>(m_sets.size()) == m_setsExpected)
            m_sets.back().expected = 0;
        checkModelSet();
    }

    void judgeWithoutModelSet(const StreamResult& result, TypedModel& model) const {
        // Every set was read and none is the model's: nothing is missing.
        if (result.end != StreamEnd::Damaged && static_cast<std::int64_t>(m_sets.size()) == m_setsExpected) {
            model.complete = true;
            return;
        }
        model.complete = false;
        model.problem = result.end == StreamEnd::Damaged
                            ? damaged("table damaged before the model's own set: " + result.problem)
                            : Error(ErrorKind::NotFound, "no parameter set of the model itself");
    }

    void takeModelSet(const StreamResult& result, TypedModel& model) const {
        const Set& own = m_sets[static_cast<std::size_t>(m_modelSet)];
        const bool oldForm = m_roles.symClass == 0;
        model.parameters.reserve(own.records.size());
        for (const Record& r : own.records) {
            if (r.name.empty() || !r.done) continue;  // unused slot, or cut short
            if (!oldForm && r.symClass != kUserParameter) {
                // The system parameter naming the material: the one kept.
                if (r.name == kMaterialParameter) {
                    TypedParameter material;
                    toParameter(r, material);
                    if (material.type == ParamType::String) model.materialParameter = material.text;
                }
                continue;  // -39 leftovers, system and dimension parameters
            }
            toParameter(r, model.parameters.emplace_back());
        }
        model.complete = m_modelSetDone;
        if (!m_modelSetDone) {
            model.problem = damaged(result.end == StreamEnd::Damaged
                                        ? "table damaged at byte " + std::to_string(result.position) + ": " +
                                              result.problem
                                        : "table ends early");
        }
    }

    void takeMassProperties(TypedModel& model) const {
        if (m_massSet < 0) return;
        for (const Record& r : m_sets[static_cast<std::size_t>(m_massSet)].records) {
            if (!r.name.empty() && r.done) toParameter(r, model.massProperties.emplace_back());
        }
    }

    TaggedStream m_stream;
    const ReadOptions& m_options;
    const int m_wantedType;  // the set type of the model's own set; 0 either
    Roles m_roles;
    std::vector<Part> m_partBefore;   // per field: its part in front of the table
    std::vector<Part> m_partInTable;  // per field: its part in the table
    std::vector<Set> m_sets;
    std::int64_t m_setsExpected = -1;
    int m_modelSet = -1;  // index into m_sets
    int m_massSet = -1;
    bool m_modelSetDone = false;
    // The set and the record being read, kept at hand instead of looked up
    // for every value; both change only where a set or a record opens.
    Set* m_openSet = nullptr;
    Record* m_openRecord = nullptr;
    bool m_inValue = false;      // between a record's value and its backup
    bool m_setsChanged = false;  // a set was opened since the last look at the end
};

}  // namespace

void readParameterTable(std::string_view data, TypedModel& model, const ReadOptions& options) {
    const std::optional<Section> large = findSection(data, "LargeText");
    if (!large) {
        model.problem = Error(ErrorKind::NotFound, "no parameter section");
        return;
    }
    ParameterTableReader(data, *large, model, options).read(model);
}

}  // namespace wurlo::typed
