/*
 * Turns the dependency section of a model file into a list of models and a list of the features
 * that place them. The stream hands its values one by one to a collector, which sorts them by
 * field name into the entry or model opened last. Entries are held back raw and resolved against
 * the models only after reading has stopped, so an entry may name a model that comes later in the
 * stream. A table is returned only if the model list was read to its announced length; otherwise
 * the caller gets nullopt, not a partial list.
 */
#include "typed/dependency_table.h"

#include <algorithm>

#include "typed/component_records.h"
#include "typed/sections.h"
#include "typed/tagged_stream.h"

namespace wurlo::typed {
namespace {

// A placed component: a dependency of this kind, held by a feature.
constexpr std::int64_t kPlacedDependency = 2;
constexpr std::int64_t kFeatureObject = 3;

// One dependency as read, not yet checked. The defaults match no placement, so an entry that lacks
// its model, kind or object type drops out in finish().
struct Entry {
    std::int64_t model = -1;
    std::int64_t kind = 0;
    std::int64_t objectId = 0;
    std::int64_t objectType = 0;
};

// Collects both lists; done once the model list has given as many models
// as it announced, each with its generic's name (the last of its fields
// read here). The section ends in data of another form in some releases,
// so reading stops there instead of at the section's end.
class TableCollector {
public:
    explicit TableCollector(TaggedStream& stream) : m_stream(stream) {}

    // Returns false to stop the stream, which happens on the value that completes the last model.
    // Entries that follow that value are not collected.
    bool take(const StreamValue& v) {
        switch (roleOf(v.field)) {
            case Role::Entries:
                // Any value of this field other than an opening, such as the array's head, leaves
                // no entry open, so stray values cannot land in the previous one.
                if (v.kind == ValueKind::Open) m_entries.emplace_back();
                m_inEntry = v.kind == ValueKind::Open;
                break;
            case Role::Models:
                m_inEntry = false;
                if (v.kind == ValueKind::StructArray) m_announcedModels = v.integer;
                if (v.kind == ValueKind::Open) m_table.models.emplace_back();
                m_inModel = v.kind == ValueKind::Open;
                break;
            case Role::ToModel:
            case Role::DependencyKind:
            case Role::ObjectId:
            case Role::ObjectType:
                if (m_inEntry && v.kind == ValueKind::Integer) takeEntryValue(roleOf(v.field), v.integer);
                break;
            case Role::ModelKind:
            case Role::ModelName:
            case Role::GenericName:
                // An integer inside an entry is the entry's, whatever its name.
                if (m_inModel && !(m_inEntry && v.kind == ValueKind::Integer))
                    takeModelValue(roleOf(v.field), v);
                break;
            case Role::Unknown:
            case Role::None:
                break;
        }
        return !done();
    }

    // With 2 models announced, this holds once two have been opened and both have given their
    // generic's name. An announced count of 0 is done at once, while -1 means that no head has
    // been seen.
    [[nodiscard]] bool done() const {
        return m_announcedModels >= 0 && m_modelsDone == m_announcedModels &&
               static_cast<std::int64_t>(m_table.models.size()) == m_announcedModels;
    }

    // Call once, after reading, as it moves the table out. With two models, an entry of model 1,
    // kind 2, object 40 and object type 3 becomes the placement {1, 40}; the same entry with model
    // 2 is dropped. Callers index `models` by a placement without a check of their own, so the
    // range test here must stay.
    DependencyTable finish() {
        for (const Entry& e : m_entries) {
            if (e.kind != kPlacedDependency || e.objectType != kFeatureObject) continue;
            if (e.model < 0 || static_cast<std::size_t>(e.model) >= m_table.models.size()) continue;
            m_table.placements.push_back({static_cast<std::size_t>(e.model), e.objectId});
        }
        return std::move(m_table);
    }

private:
    // What a field's name makes it, looked at once per field. A field of
    // none of these names changes nothing: it is muted.
    enum class Role : unsigned char {
        // Must stay the first, zero value: growing m_roles fills the new places with it, which
        // marks those fields as not looked at yet.
        Unknown,
        None,
        Entries,
        Models,
        ToModel,
        DependencyKind,
        ObjectId,
        ObjectType,
        ModelKind,
        ModelName,
        GenericName,
    };
    Role roleOf(int field) {
        const auto index = static_cast<std::size_t>(field);
        // At least doubles, so rising field numbers do not cause a resize each time.
        if (index >= m_roles.size()) m_roles.resize(std::max<std::size_t>(index + 1, 2 * m_roles.size()));
        Role& role = m_roles[index];
        if (role == Role::Unknown) {
            const std::string_view name = m_stream.field(field)->name;
            role = name == "dep_db"         ? Role::Entries
                   : name == "model_db"     ? Role::Models
                   : name == "to_model_id"  ? Role::ToModel
                   : name == "dep_type"     ? Role::DependencyKind
                   : name == "obj_id"       ? Role::ObjectId
                   : name == "obj_type"     ? Role::ObjectType
                   : name == "model_t_type" ? Role::ModelKind
                   : name == "model_name"   ? Role::ModelName
                   : name == "generic_name" ? Role::GenericName
                                            : Role::None;
            if (role == Role::None) {
                m_stream.mute(field);
                m_stream.setMuting(true);
            }
        }
        return role;
    }

    void takeEntryValue(Role role, std::int64_t value) {
        Entry& e = m_entries.back();
        if (role == Role::ToModel) e.model = value;
        if (role == Role::DependencyKind) e.kind = value;
        if (role == Role::ObjectId) e.objectId = value;
        if (role == Role::ObjectType) e.objectType = value;
    }

    // Needs an open model, which take() ensures through m_inModel.
    void takeModelValue(Role role, const StreamValue& v) {
        DependencyModel& m = m_table.models.back();
        if (role == Role::ModelKind && v.kind == ValueKind::Integer) m.kind = componentKindOfCode(v.integer);
        if (role == Role::ModelName && v.kind == ValueKind::Text) m.name = storedTextToUtf8(v.bytes);
        if (role == Role::GenericName && v.kind == ValueKind::Text) {
            m.generic = storedTextToUtf8(v.bytes);
            // Closing the model here keeps a repeated generic name from counting it twice. An
            // empty text counts too, and leaves `generic` empty as for a model that is no
            // instance.
            m_inModel = false;
            ++m_modelsDone;
        }
    }

    TaggedStream& m_stream;
    std::vector<Role> m_roles;
    DependencyTable m_table;
    std::vector<Entry> m_entries;
    bool m_inEntry = false;
    bool m_inModel = false;
    std::int64_t m_announcedModels = -1;
    std::int64_t m_modelsDone = 0;
};

}  // namespace

std::optional<DependencyTable> readDependencyTable(std::string_view data) {
    const auto section = findSection(data, "DEPDB_DATA");
    if (!section) return std::nullopt;
    TaggedStream stream(data, section->begin, section->end);
    TableCollector collector(stream);
    stream.run([&](const StreamValue& v) { return collector.take(v); });
    // The collector's state decides, not how the stream ended: a section that breaks off before
    // the last model is complete gives no table.
    if (!collector.done()) return std::nullopt;
    return collector.finish();
}

std::string componentName(const DependencyModel& model) {
    if (model.generic.empty()) return model.name;
    return model.name + "<" + model.generic + ">";
}

}  // namespace wurlo::typed
