#include "typed/dependency_table.h"

#include "typed/component_records.h"
#include "typed/sections.h"
#include "typed/tagged_stream.h"

namespace wurlo::typed {
namespace {

// A placed component: a dependency of this kind, held by a feature.
constexpr std::int64_t kPlacedDependency = 2;
constexpr std::int64_t kFeatureObject = 3;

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
    explicit TableCollector(const TaggedStream& stream) : m_stream(stream) {}

    bool take(const StreamValue& v) {
        const std::string_view name = m_stream.field(v.field)->name;
        if (name == "dep_db") {
            if (v.kind == ValueKind::Open) m_entries.emplace_back();
            m_inEntry = v.kind == ValueKind::Open;
        } else if (name == "model_db") {
            m_inEntry = false;
            if (v.kind == ValueKind::StructArray) m_announcedModels = v.integer;
            if (v.kind == ValueKind::Open) m_table.models.emplace_back();
            m_inModel = v.kind == ValueKind::Open;
        } else if (m_inEntry && v.kind == ValueKind::Integer) {
            Entry& e = m_entries.back();
            if (name == "to_model_id") e.model = v.integer;
            if (name == "dep_type") e.kind = v.integer;
            if (name == "obj_id") e.objectId = v.integer;
            if (name == "obj_type") e.objectType = v.integer;
        } else if (m_inModel) {
            DependencyModel& m = m_table.models.back();
            if (name == "model_t_type" && v.kind == ValueKind::Integer)
                m.kind = componentKindOfCode(v.integer);
            if (name == "model_name" && v.kind == ValueKind::Text) m.name = storedTextToUtf8(v.bytes);
            if (name == "generic_name" && v.kind == ValueKind::Text) {
                m.generic = storedTextToUtf8(v.bytes);
                m_inModel = false;
                ++m_modelsDone;
            }
        }
        return !done();
    }

    [[nodiscard]] bool done() const {
        return m_announcedModels >= 0 && m_modelsDone == m_announcedModels &&
               static_cast<std::int64_t>(m_table.models.size()) == m_announcedModels;
    }

    DependencyTable finish() {
        for (const Entry& e : m_entries) {
            if (e.kind != kPlacedDependency || e.objectType != kFeatureObject) continue;
            if (e.model < 0 || static_cast<std::size_t>(e.model) >= m_table.models.size()) continue;
            m_table.placements.push_back({static_cast<std::size_t>(e.model), e.objectId});
        }
        return std::move(m_table);
    }

private:
    const TaggedStream& m_stream;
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
    if (!collector.done()) return std::nullopt;
    return collector.finish();
}

std::string componentName(const DependencyModel& model) {
    if (model.generic.empty()) return model.name;
    return model.name + "<" + model.generic + ">";
}

}  // namespace wurlo::typed
