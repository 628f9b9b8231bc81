#include "index/scan_store.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "index/model_name.h"
#include "typed/typed_model.h"

namespace wurlo::index {
namespace {

std::optional<double> numberOf(const typed::TypedParameter& p) {
    if (p.type == typed::ParamType::Real) return p.real;
    if (p.type == typed::ParamType::Integer) return static_cast<double>(p.integer);
    return std::nullopt;
}

// Parameters go in up to this many rows per statement: one step for a
// file's parameters costs the writer much less than one per parameter.
constexpr std::size_t kParamsAtOnce = 16;

// The prepared statements of one scan.
struct Writer {
    Statement insertFile;
    Statement updateFile;
    Statement updateFigures;
    Statement insertComponent;
    Statement selectParams;
    Statement deleteParams;
    Statement deleteComponents;
    Statement deleteFile;
    Statement insertChange;
    Statement insertValueChange;
    Statement updateFacts;
    Statement insertPreview;
    Statement deleteUnusedPreview;
    std::vector<Statement> insertParams;  // [k - 1] inserts k rows
};

Result<Writer> prepareWriter(Database& db) {
    const char* sql[] = {
        "INSERT INTO files(path, size, mtime_ns, ctime_ns, inode, device, hash, model_type, release, kind, "
        "model_key, read_ns, read_ok, complete, problem, scan_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 1, ?13, ?14, ?15)",
        "UPDATE files SET size = ?2, mtime_ns = ?3, ctime_ns = ?4, inode = ?5, device = ?6, hash = ?7, "
        "model_type = ?8, release = ?9, kind = ?10, read_ns = ?12, complete = ?13, problem = ?14, scan_id = "
        "?15 "
        "WHERE id = ?1",
        "UPDATE files SET size = ?2, mtime_ns = ?3, ctime_ns = ?4, inode = ?5, device = ?6, read_ns = ?7 "
        "WHERE id = ?1",
        "INSERT INTO components(file_id, position, name, name_key, kind, quantity) VALUES (?1, ?2, ?3, ?4, "
        "?5, ?6)",
        "SELECT name, value FROM params WHERE file_id = ?1 ORDER BY position",
        "DELETE FROM params WHERE file_id = ?1",
        "DELETE FROM components WHERE file_id = ?1",
        "DELETE FROM files WHERE id = ?1",
        "INSERT INTO changes(scan_id, at_ns, path, change) VALUES (?1, ?2, ?3, ?4)",
        "INSERT INTO value_changes(change_id, position, name, old_value, new_value) VALUES (?1, ?2, ?3, ?4, "
        "?5)",
        "UPDATE files SET facts_read = 1, volume = ?2, surface_area = ?3, density = ?4, mass = ?5, "
        "default_density = ?6, gravity_x = ?7, gravity_y = ?8, gravity_z = ?9, material = ?10, "
        "material_density = ?11, units = ?12, preview_hash = ?13 WHERE id = ?1",
        "INSERT OR IGNORE INTO previews(hash, width, height, jpeg) VALUES (?1, ?2, ?3, ?4)",
        "DELETE FROM previews WHERE hash = ?1 AND NOT EXISTS (SELECT 1 FROM files WHERE preview_hash = ?1)",
    };
    std::vector<Statement> st;
    for (const char* s : sql) {
        Result<Statement> p = db.prepare(s);
        if (!p) return p.error();
        st.push_back(std::move(*p));
    }
    Writer w{std::move(st[0]),  std::move(st[1]),
             std::move(st[2]),  std::move(st[3]),
             std::move(st[4]),  std::move(st[5]),
             std::move(st[6]),  std::move(st[7]),
             std::move(st[8]),  std::move(st[9]),
             std::move(st[10]), std::move(st[11]),
             std::move(st[12]), {}};
    // Row k of a statement binds ?1 (the file), then 6k + 2 .. 6k + 7.
    std::string insert = "INSERT INTO params(file_id, position, name, name_key, type, value, number) VALUES ";
    for (std::size_t k = 0; k < kParamsAtOnce; ++k) {
        if (k > 0) insert += ", ";
        insert += "(?1";
        for (std::size_t c = 0; c < 6; ++c) insert += ", ?" + std::to_string(6 * k + c + 2);
        insert += ")";
        Result<Statement> p = db.prepare(insert);
        if (!p) return p.error();
        w.insertParams.push_back(std::move(*p));
    }
    return w;
}

}  // namespace

class ScanStore::Statements {
public:
    Statements(VaultIndex& index, Writer writer, int64_t scanId, int64_t startNs)
        : m_index(index), m_w(std::move(writer)), m_scanId(scanId), m_startNs(startNs) {}

    Status storeRead(const std::string& relative, const StoredFile* stored, const IndexedFile& r) {
        if (r.sameContent) {
            m_w.updateFigures.bind(1, stored->id)
                .bind(2, r.stat.size)
                .bind(3, r.stat.mtimeNs)
                .bind(4, r.stat.ctimeNs)
                .bind(5, r.stat.inode)
                .bind(6, r.stat.device)
                .bind(7, r.readNs);
            if (Status s = m_w.updateFigures.run(); !s) return s;
            return r.factsOnly ? storeFacts(stored->id, r, stored) : Status{};
        }
        std::vector<std::pair<std::string, std::string>> oldValues;
        int64_t fileId = 0;
        if (stored != nullptr) {
            fileId = stored->id;
            m_w.selectParams.bind(1, fileId);
            for (;;) {
                Result<bool> row = m_w.selectParams.step();
                if (!row) {
                    m_w.selectParams.reset();
                    return row.error();
                }
                if (!*row) break;
                oldValues.emplace_back(m_w.selectParams.columnText(0), m_w.selectParams.columnText(1));
            }
            m_w.selectParams.reset();
            m_w.deleteParams.bind(1, fileId);
            if (Status s = m_w.deleteParams.run(); !s) return s;
            m_w.deleteComponents.bind(1, fileId);
            if (Status s = m_w.deleteComponents.run(); !s) return s;
        }
        Statement& st = stored != nullptr ? m_w.updateFile : m_w.insertFile;
        const typed::TypedModel& m = r.model;
        // Every text bound below lives in `f` or `r` until the statement has
        // run, so none is copied.
        if (stored != nullptr)
            st.bind(1, fileId);
        else
            st.bindUncopied(1, relative);
        st.bind(2, r.stat.size)
            .bind(3, r.stat.mtimeNs)
            .bind(4, r.stat.ctimeNs)
            .bind(5, r.stat.inode)
            .bind(6, r.stat.device)
            .bind(7, r.hash)
            .bindUncopied(8, m.modelType)
            .bind(9, int64_t{m.release})
            .bindUncopied(10, r.kind)
            .bindUncopied(11, r.modelKey)
            .bind(12, r.readNs)
            .bind(13, int64_t{m.complete ? 1 : 0})
            .bindUncopied(
                14, m.complete || !m.problem ? std::string_view("") : std::string_view(m.problem->message()))
            .bind(15, m_scanId);
        if (Status s = st.run(); !s) return s;
        if (stored == nullptr) fileId = sqlite3_last_insert_rowid(m_index.db().handle());

        std::vector<std::pair<std::string, std::string>> newValues;
        // Only a file stored before has values to compare.
        if (stored != nullptr)
            for (std::size_t i = 0; i < m.parameters.size(); ++i)
                newValues.emplace_back(m.parameters[i].name, r.values[i]);
        for (std::size_t first = 0; first < m.parameters.size(); first += kParamsAtOnce) {
            const std::size_t rows = std::min(kParamsAtOnce, m.parameters.size() - first);
            Statement& insert = m_w.insertParams[rows - 1];
            insert.bind(1, fileId);
            for (std::size_t k = 0; k < rows; ++k) {
                const std::size_t i = first + k;
                const typed::TypedParameter& p = m.parameters[i];
                const int at = static_cast<int>(6 * k + 2);
                insert.bind(at, static_cast<int64_t>(i))
                    .bindUncopied(at + 1, p.name)
                    .bindUncopied(at + 2, r.nameKeys[i])
                    .bindUncopied(at + 3, std::string_view(paramTypeName(p.type)))
                    .bindUncopied(at + 4, r.values[i])
                    .bind(at + 5, numberOf(p));
            }
            if (Status s = insert.run(); !s) return s;
        }
        if (Status s = storeComponents(fileId, m); !s) return s;
        if (Status s = storeFacts(fileId, r, stored); !s) return s;
        return recordChange(relative, stored != nullptr ? "changed" : "added", oldValues, newValues,
                            stored != nullptr);
    }

    Status removeFile(const std::string& relative, const StoredFile& stored) {
        const int64_t id = stored.id;
        if (stored.previewHash) m_maybeUnused.push_back(*stored.previewHash);
        m_w.deleteParams.bind(1, id);
        if (Status s = m_w.deleteParams.run(); !s) return s;
        m_w.deleteComponents.bind(1, id);
        if (Status s = m_w.deleteComponents.run(); !s) return s;
        m_w.deleteFile.bind(1, id);
        if (Status s = m_w.deleteFile.run(); !s) return s;
        return recordChange(relative, "removed", {}, {}, false);
    }

    Status dropUnusedPreviews() {
        for (const int64_t hash : m_maybeUnused) {
            m_w.deleteUnusedPreview.bind(1, hash);
            if (Status s = m_w.deleteUnusedPreview.run(); !s) return s;
        }
        m_maybeUnused.clear();
        return {};
    }

private:
    // The mass, material, units and preview; the picture itself once per
    // content.
    Status storeFacts(int64_t fileId, const IndexedFile& r, const StoredFile* stored) {
        if (stored != nullptr && stored->previewHash && stored->previewHash != r.previewHash)
            m_maybeUnused.push_back(*stored->previewHash);
        const typed::TypedModel& m = r.model;
        const std::optional<double> none;
        Statement& st = m_w.updateFacts;
        st.bind(1, fileId);
        if (m.mass) {
            const typed::MassProperties& mp = *m.mass;
            st.bind(2, mp.volume).bind(3, mp.surfaceArea).bind(4, mp.density).bind(5, mp.mass);
            st.bind(6, int64_t{mp.defaultDensity ? 1 : 0});
            for (int axis = 0; axis < 3; ++axis)
                st.bind(7 + axis,
                        mp.centreOfGravity ? std::optional<double>((*mp.centreOfGravity)[axis]) : none);
        } else {
            for (int at = 2; at <= 9; ++at) st.bindNull(at);
            st.bind(6, int64_t{0});
        }
        if (m.material) {
            st.bindUncopied(10, m.material->name).bind(11, m.material->density);
        } else {
            st.bindNull(10).bindNull(11);
        }
        if (!m.units.empty())
            st.bindUncopied(12, m.units);
        else
            st.bindNull(12);
        if (r.previewHash) {
            st.bind(13, *r.previewHash);
        } else {
            st.bindNull(13);
        }
        // Versions and copies share their picture: it is written once.
        if (r.previewHash && m_previewsStored.insert(*r.previewHash).second) {
            m_w.insertPreview.bind(1, *r.previewHash)
                .bind(2, int64_t{m.thumbnail->width})
                .bind(3, int64_t{m.thumbnail->height})
                .bindBlobUncopied(4, m.thumbnail->jpeg);
            if (Status s = m_w.insertPreview.run(); !s) return s;
        }
        return st.run();
    }

    // One row per distinct component name, in the order of first
    // appearance, with the number of times the assembly holds it.
    Status storeComponents(int64_t fileId, const typed::TypedModel& m) {
        std::vector<std::pair<const typed::Component*, int64_t>> distinct;
        std::unordered_map<std::string, std::size_t> at;
        for (const typed::Component& c : m.components) {
            const auto [it, inserted] = at.emplace(c.name, distinct.size());
            if (inserted)
                distinct.emplace_back(&c, 1);
            else
                ++distinct[it->second].second;
        }
        int64_t position = 0;
        for (const auto& [c, quantity] : distinct) {
            m_w.insertComponent.bind(1, fileId)
                .bind(2, position++)
                .bind(3, c->name)
                .bind(4, modelKey(c->name))
                .bind(5, std::string_view(typed::componentKindName(c->kind)))
                .bind(6, quantity);
            if (Status s = m_w.insertComponent.run(); !s) return s;
        }
        return {};
    }

    Status recordChange(const std::string& relative, const char* change,
                        const std::vector<std::pair<std::string, std::string>>& oldValues,
                        const std::vector<std::pair<std::string, std::string>>& newValues, bool withValues) {
        m_w.insertChange.bind(1, m_scanId)
            .bind(2, m_startNs)
            .bindUncopied(3, relative)
            .bindUncopied(4, std::string_view(change));
        if (Status s = m_w.insertChange.run(); !s) return s;
        if (!withValues) return {};
        const int64_t changeId = sqlite3_last_insert_rowid(m_index.db().handle());
        // Parameters compared by name, in the new order, then those that
        // are gone; the first of several of one name counts.
        std::unordered_map<std::string, const std::string*> before;
        for (const auto& [name, value] : oldValues) before.emplace(name, &value);
        std::unordered_set<std::string> seen;
        int64_t position = 0;
        auto add = [&](const std::string& name, const std::string* oldValue,
                       const std::string* newValue) -> Status {
            m_w.insertValueChange.bind(1, changeId).bind(2, position++).bind(3, name);
            if (oldValue != nullptr) m_w.insertValueChange.bind(4, *oldValue);
            if (newValue != nullptr) m_w.insertValueChange.bind(5, *newValue);
            return m_w.insertValueChange.run();
        };
        for (const auto& [name, value] : newValues) {
            if (!seen.insert(name).second) continue;
            const auto it = before.find(name);
            if (it == before.end()) {
                if (Status s = add(name, nullptr, &value); !s) return s;
            } else if (*it->second != value) {
                if (Status s = add(name, it->second, &value); !s) return s;
            }
        }
        for (const auto& [name, value] : oldValues) {
            if (!seen.insert(name).second) continue;
            if (Status s = add(name, &value, nullptr); !s) return s;
        }
        return {};
    }

    VaultIndex& m_index;
    Writer m_w;
    int64_t m_scanId;
    int64_t m_startNs;
    std::vector<int64_t> m_maybeUnused;            // previews a changed or removed file referred to
    std::unordered_set<int64_t> m_previewsStored;  // by this scan
};

Result<ScanStore> ScanStore::prepare(VaultIndex& index, int64_t scanId, int64_t startNs) {
    Result<Writer> writer = prepareWriter(index.db());
    if (!writer) return writer.error();
    return ScanStore(std::make_unique<Statements>(index, std::move(*writer), scanId, startNs));
}

ScanStore::ScanStore(std::unique_ptr<Statements> statements) : m_statements(std::move(statements)) {}
ScanStore::~ScanStore() = default;
ScanStore::ScanStore(ScanStore&&) noexcept = default;
ScanStore& ScanStore::operator=(ScanStore&&) noexcept = default;

Status ScanStore::storeRead(const std::string& relative, const StoredFile* stored, const IndexedFile& file) {
    return m_statements->storeRead(relative, stored, file);
}

Status ScanStore::removeFile(const std::string& relative, const StoredFile& stored) {
    return m_statements->removeFile(relative, stored);
}

Status ScanStore::dropUnusedPreviews() {
    return m_statements->dropUnusedPreviews();
}

}  // namespace wurlo::index
