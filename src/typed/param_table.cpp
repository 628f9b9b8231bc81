#include "typed/param_table.h"

#include <algorithm>
#include <optional>
#include <string>

#include "typed/sections.h"
#include "typed/tagged_stream.h"

namespace wurlo::typed {
namespace {

constexpr int kUserParameter = 39;
constexpr int kModelSetId = -1;
constexpr int kMassPropertySetId = -2;
constexpr int kPartSet = 2;
constexpr int kAssemblySet = 1;

constexpr int kString = 51;
constexpr int kReal = 50;
constexpr int kInteger = 52;
constexpr int kYesNo = 53;
constexpr int kNoValue = 58;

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

}  // namespace

void readParameterTable(std::string_view data, TypedModel& model, const ReadOptions& options) {
    const std::optional<Section> large = findSection(data, "LargeText");
    if (!large) {
        model.problem = "no parameter section";
        return;
    }

    const int wantedType =
        model.isAssembly() ? kAssemblySet : (model.modelType.rfind("PART", 0) == 0 ? kPartSet : 0);
    TaggedStream stream(data, large->begin, large->end);
    Roles roles;
    std::vector<Set> sets;
    std::int64_t setsExpected = -1;
    int modelSet = -1;  // index into sets
    int massSet = -1;
    bool modelSetDone = false;
    bool inValue = false;      // between a record's value and its backup
    bool setsChanged = false;  // a set was opened since the last look at the end

    // What each field's name told, looked at once per field: in front of
    // the table whether it is the table's array, in the table which part
    // it plays. Every value then goes by its field's part, not its name.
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
    // The part a field of the table plays, from its name and the parts
    // given before it; each part goes to the first field that fits.
    auto givePart = [&](int f, std::string_view name) {
        if (roles.setId == 0 && name == "id") {
            roles.setId = f;
            return Part::SetId;
        }
        if (roles.setType == 0 && roles.recordArray == 0 && name == "type" && f != roles.setId) {
            roles.setType = f;
            return Part::SetType;
        }
        // A set may hold its records in two tables: the user's and system
        // parameters in `symtbl`, a few more system ones in `alt_symtbl`.
        if (name == "symtbl" || name == "param_arr" || name == "alt_symtbl") {
            if (roles.recordArray == 0) roles.recordArray = f;
            return Part::RecordArray;
        }
        if (!roles.recordArray || f <= roles.recordArray) return Part::Other;
        if (roles.name == 0 && (name == "name" || name == "sym")) {
            roles.name = f;
            return Part::Name;
        }
        if (roles.symClass == 0 && name == "sym_class") {
            roles.symClass = f;
            return Part::SymClass;
        }
        if (roles.value == 0 && name == "value") {
            roles.value = f;
            return Part::Value;
        }
        if (roles.value && roles.valueType == 0 && name == "type" && f > roles.value) {
            roles.valueType = f;
            return Part::ValueType;
        }
        if (roles.backup == 0 && (name == "bak_val" || name == "bak_value")) {
            roles.backup = f;
            return Part::Backup;
        }
        if (roles.value && f > roles.value && name.rfind("value(", 0) == 0) return Part::HeldValue;
        return Part::Other;
    };

    // The set and the record being read, kept at hand instead of looked up
    // for every value; both change only where a set or a record opens.
    Set* openSet = nullptr;
    Record* openRecord = nullptr;
    auto isModelSet = [&](const Set& s) {
        return s.id == kModelSetId &&
               (wantedType ? s.type == wantedType : (s.type == kPartSet || s.type == kAssemblySet));
    };
    auto checkModelSet = [&]() {
        if (modelSet >= 0 && !modelSetDone && sets[static_cast<std::size_t>(modelSet)].finished())
            modelSetDone = true;
    };

    // The set's own values: its id, its type, the head and the openings of
    // its table of records.
    auto takeSetValue = [&](Set& set, Part part, const StreamValue& v) {
        if (part == Part::SetId && v.kind == ValueKind::Integer && set.records.empty()) {
            set.id = v.integer;
        } else if (part == Part::SetType && v.kind == ValueKind::Integer && set.records.empty()) {
            set.type = v.integer;
            if (modelSet < 0 && isModelSet(set)) modelSet = static_cast<int>(sets.size()) - 1;
            if (massSet < 0 && set.id == kMassPropertySetId) massSet = static_cast<int>(sets.size()) - 1;
        } else if (part == Part::RecordArray) {
            if (v.kind == ValueKind::StructArray) {
                set.expected = set.expected < 0 ? v.integer : set.expected + v.integer;
                // One allocation for the records the set announces, within
                // reason: a damaged count must not reserve gigabytes.
                constexpr std::int64_t kMaxReserved = 4096;
                set.records.reserve(
                    static_cast<std::size_t>(std::clamp<std::int64_t>(v.integer, 0, kMaxReserved)));
                // A second count in a damaged set may have moved its records.
                openRecord = set.records.empty() ? nullptr : &set.records.back();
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
                openRecord = &set.records.emplace_back();
                inValue = false;
            }
        }
    };

    // A value inside the open record.
    auto takeRecordValue = [&](Record& r, Part part, const StreamValue& v) {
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
                inValue = v.kind == ValueKind::Open;
                if (v.kind == ValueKind::Null) r.done = true;
                break;
            case Part::Backup:
                inValue = false;
                r.done = true;
                break;
            case Part::ValueType:
                if (inValue && !r.valueType && v.kind == ValueKind::Integer) r.valueType = v.integer;
                break;
            case Part::HeldValue:
                if (inValue && !r.value) {
                    r.value = v;
                    r.done = true;
                }
                break;
            default:
                break;
        }
    };

    const StreamResult result = stream.run([&](const StreamValue& v) {
        const int f = v.field;
        // The parts kept in the stream's notes of the field: [0] in front
        // of the table, [1] in it.
        std::uint8_t* const notes = stream.notes(f);

        if (roles.setArray == 0) {
            // Everything in front of the table is skipped.
            auto before = static_cast<Part>(notes[0]);
            if (before == Part::Unknown) {
                const std::string_view name = stream.field(f)->name;
                before = name == "relsym_set_arr" || name == "relpar_sets" ? Part::NamesTable : Part::Other;
                notes[0] = static_cast<std::uint8_t>(before);
                if (before == Part::Other) {
                    stream.mute(f);
                    stream.setMuting(true);
                }
            }
            if (before == Part::NamesTable && v.kind == ValueKind::StructArray) {
                roles.setArray = f;
                setsExpected = v.integer;
                model.tableFound = true;
                // From here on a value of a field in front of the table ends it.
                stream.unmuteAll();
            }
            return true;
        }
        if (f < roles.setArray) return false;  // back in the fields before the table: it has ended
        auto part = static_cast<Part>(notes[1]);
        if (part == Part::Unknown) {
            part = givePart(f, stream.field(f)->name);
            notes[1] = static_cast<std::uint8_t>(part);
            // A field of the table that plays no part is passed over, except
            // right after a set opens, when the next value, whatever its
            // field, asks whether the reading is through.
            if (part == Part::Other && f > roles.setArray) {
                stream.mute(f);
                stream.setMuting(!setsChanged);
            }
        }

        if (f == roles.setArray) {
            if (v.kind == ValueKind::Open) {
                // A set that the next one follows before it gave a table of
                // records declares none: a model without user parameters.
                if (!sets.empty() && sets.back().expected < 0) sets.back().expected = 0;
                checkModelSet();
                if (static_cast<std::int64_t>(sets.size()) >= setsExpected && setsExpected >= 0) return false;
                openSet = &sets.emplace_back();
                openRecord = nullptr;
                inValue = false;
                setsChanged = true;
                stream.setMuting(false);
            }
            return true;
        }
        if (openSet == nullptr) return true;
        if (part == Part::SetId || part == Part::SetType || part == Part::RecordArray)
            takeSetValue(*openSet, part, v);
        else if (openRecord != nullptr)
            takeRecordValue(*openRecord, part, v);
        // Only a new set and the parts that count or close records change
        // whether a set is through; after any other value the answer below
        // is the one it was.
        const bool mayEnd = setsChanged || part == Part::SetType || part == Part::RecordArray ||
                            part == Part::Value || part == Part::Backup || part == Part::HeldValue;
        setsChanged = false;
        stream.setMuting(true);
        if (!mayEnd) return true;
        checkModelSet();
        // Everything needed is read once the model's set and the mass
        // properties are through, or the last set is.
        if (static_cast<std::int64_t>(sets.size()) == setsExpected && sets.back().finished()) return false;
        if (modelSetDone &&
            (!options.massProperties || (massSet >= 0 && sets[static_cast<std::size_t>(massSet)].finished())))
            return false;
        return true;
    });

    if (!model.tableFound) {
        model.problem = result.end == StreamEnd::Damaged
                            ? "parameter section damaged before the table: " + result.problem
                            : "no parameter table";
        return;
    }
    // The last set, too, may declare no records: the table then ends
    // without its table of records.
    if (result.end != StreamEnd::Damaged && !sets.empty() && sets.back().expected < 0 &&
        static_cast<std::int64_t>(sets.size()) == setsExpected)
        sets.back().expected = 0;
    checkModelSet();
    if (modelSet < 0) {
        model.complete = false;
        model.problem = result.end == StreamEnd::Damaged
                            ? "table damaged before the model's own set: " + result.problem
                            : "no parameter set of the model itself";
        if (result.end != StreamEnd::Damaged && static_cast<std::int64_t>(sets.size()) == setsExpected) {
            // Every set was read and none is the model's: nothing is missing.
            model.complete = true;
            model.problem.clear();
        }
    } else {
        const Set& own = sets[static_cast<std::size_t>(modelSet)];
        const bool oldForm = roles.symClass == 0;
        model.parameters.reserve(own.records.size());
        for (const Record& r : own.records) {
            if (r.name.empty() || !r.done) continue;  // unused slot, or cut short
            if (!oldForm && r.symClass != kUserParameter)
                continue;  // -39 leftovers, system and dimension parameters
            toParameter(r, model.parameters.emplace_back());
        }
        model.complete = modelSetDone;
        if (!modelSetDone) {
            model.problem =
                result.end == StreamEnd::Damaged
                    ? "table damaged at byte " + std::to_string(result.position) + ": " + result.problem
                    : "table ends early";
        }
    }
    for (const Set& s : sets) {
        if (s.id != kMassPropertySetId) continue;
        for (const Record& r : s.records) {
            if (!r.name.empty() && r.done) toParameter(r, model.massProperties.emplace_back());
        }
        break;
    }
}

}  // namespace wurlo::typed
