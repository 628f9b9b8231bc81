#include "index/index_schema.h"

#include <string_view>

namespace wurlo::index {
namespace {

// Each step brings the schema from version N-1 to N. A new index runs them
// all, an older one the steps it lacks; a step is never changed once
// released, later changes become new steps.
constexpr std::string_view kStepToVersion1 = R"sql(
CREATE TABLE meta(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE scans(
  id INTEGER PRIMARY KEY,
  started_ns INTEGER NOT NULL,
  finished_ns INTEGER,
  full_scan INTEGER NOT NULL DEFAULT 0,
  found INTEGER NOT NULL DEFAULT 0,
  read INTEGER NOT NULL DEFAULT 0,
  unchanged INTEGER NOT NULL DEFAULT 0,
  removed INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE files(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  ctime_ns INTEGER NOT NULL,
  inode INTEGER NOT NULL,
  device INTEGER NOT NULL,
  hash INTEGER NOT NULL,
  model_type TEXT NOT NULL,
  release INTEGER NOT NULL,
  kind TEXT NOT NULL,
  model_key TEXT NOT NULL,
  read_ns INTEGER NOT NULL,
  read_ok INTEGER NOT NULL,
  complete INTEGER NOT NULL,
  problem TEXT NOT NULL,
  scan_id INTEGER NOT NULL
);
CREATE INDEX files_by_model ON files(model_key);
CREATE TABLE params(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  file_id INTEGER NOT NULL REFERENCES files(id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  type TEXT NOT NULL,
  value TEXT NOT NULL,
  number REAL
);
CREATE INDEX params_by_file ON params(file_id);
CREATE INDEX params_by_value ON params(name_key, value);
CREATE INDEX params_by_number ON params(name_key, number) WHERE number IS NOT NULL;
CREATE TABLE components(
  file_id INTEGER NOT NULL REFERENCES files(id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  kind TEXT NOT NULL,
  quantity INTEGER NOT NULL,
  PRIMARY KEY(file_id, position)
) WITHOUT ROWID;
CREATE INDEX components_by_name ON components(name_key);
CREATE TABLE changes(
  id INTEGER PRIMARY KEY,
  scan_id INTEGER NOT NULL,
  at_ns INTEGER NOT NULL,
  path TEXT NOT NULL,
  change TEXT NOT NULL
);
CREATE INDEX changes_by_scan ON changes(scan_id);
CREATE TABLE value_changes(
  change_id INTEGER NOT NULL REFERENCES changes(id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  old_value TEXT,
  new_value TEXT
);
CREATE INDEX value_changes_by_change ON value_changes(change_id);
)sql";

// Version 2: full-text search over the parameter values. A writer adds the
// rows it inserted into params (their ids only grow) in one statement before
// each commit, many times faster than a trigger per row; a trigger takes
// out the rows deleted. No ranking is asked for, so the table keeps no
// column sizes (columnsize=0), a write less per value.
constexpr std::string_view kStepToVersion2 = R"sql(
CREATE VIRTUAL TABLE params_fts USING fts5(
  value, content='params', content_rowid='id', tokenize='unicode61 remove_diacritics 2', columnsize=0);
INSERT INTO params_fts(params_fts) VALUES('rebuild');
CREATE TRIGGER params_fts_delete AFTER DELETE ON params BEGIN
  INSERT INTO params_fts(params_fts, rowid, value) VALUES ('delete', old.id, old.value);
END;
)sql";

// Version 3: every page carries a checksum in its reserved bytes
// (index/checked_pages.h). The pages are rewritten with them before this
// step (VACUUM cannot run inside its transaction); the tables stay.
constexpr std::string_view kStepToVersion3 = "";

// Version 4: what a file holds beyond its parameters. The mass, material
// and units stand beside the file; a preview picture is kept once per
// content in a table of its own, since the versions of a model mostly
// share one. A file stored before this step has facts_read 0, so the next
// scan reads it again, however unchanged it is.
constexpr std::string_view kStepToVersion4 = R"sql(
ALTER TABLE files ADD COLUMN facts_read INTEGER NOT NULL DEFAULT 0;
ALTER TABLE files ADD COLUMN volume REAL;
ALTER TABLE files ADD COLUMN surface_area REAL;
ALTER TABLE files ADD COLUMN density REAL;
ALTER TABLE files ADD COLUMN mass REAL;
ALTER TABLE files ADD COLUMN default_density INTEGER NOT NULL DEFAULT 0;
ALTER TABLE files ADD COLUMN gravity_x REAL;
ALTER TABLE files ADD COLUMN gravity_y REAL;
ALTER TABLE files ADD COLUMN gravity_z REAL;
ALTER TABLE files ADD COLUMN material TEXT;
ALTER TABLE files ADD COLUMN material_density REAL;
ALTER TABLE files ADD COLUMN units TEXT;
ALTER TABLE files ADD COLUMN preview_hash INTEGER;
CREATE TABLE previews(
  hash INTEGER PRIMARY KEY,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  jpeg BLOB NOT NULL
);
CREATE INDEX files_by_material ON files(material) WHERE material IS NOT NULL;
CREATE INDEX files_by_mass ON files(mass) WHERE mass IS NOT NULL;
CREATE INDEX files_by_preview ON files(preview_hash) WHERE preview_hash IS NOT NULL;
)sql";

constexpr std::string_view kSteps[] = {kStepToVersion1, kStepToVersion2, kStepToVersion3, kStepToVersion4};

// The indexes no row needs to be written: a first scan leaves them out
// while it loads and makes them at the end, each in one sorted pass. Each
// is the same as the one its schema step made; a step that changes one
// changes it here too.
constexpr std::string_view kLookupIndexes[][2] = {
    {"files_by_model", "files(model_key)"},
    {"params_by_file", "params(file_id)"},
    {"params_by_value", "params(name_key, value)"},
    {"params_by_number", "params(name_key, number) WHERE number IS NOT NULL"},
    {"components_by_name", "components(name_key)"},
    {"changes_by_scan", "changes(scan_id)"},
    {"value_changes_by_change", "value_changes(change_id)"},
    {"files_by_material", "files(material) WHERE material IS NOT NULL"},
    {"files_by_mass", "files(mass) WHERE mass IS NOT NULL"},
    {"files_by_preview", "files(preview_hash) WHERE preview_hash IS NOT NULL"},
};

constexpr std::string_view kPendingKey = "lookup_indexes_pending";
static_assert(std::size(kSteps) == kSchemaVersion);

}  // namespace

Result<int64_t> indexNewValues(Database& db, int64_t indexedUpTo) {
    Result<Statement> add = db.prepare(
        "INSERT INTO params_fts(rowid, value) SELECT id, value FROM params WHERE id > ?1 ORDER BY id");
    if (!add) return add.error();
    add->bind(1, indexedUpTo);
    if (Status s = add->run(); !s) return s.error();
    return indexedValuesUpTo(db);
}

Result<int64_t> indexedValuesUpTo(Database& db) {
    return firstNumber(db, "SELECT coalesce(max(id), 0) FROM params");
}

Result<bool> lookupIndexesPending(Database& db) {
    Result<Statement> st = db.prepare("SELECT count(*) FROM meta WHERE key = ?1");
    if (!st) return st.error();
    st->bind(1, kPendingKey);
    Result<bool> row = st->step();
    if (!row) return row.error();
    return *row && st->columnInt(0) > 0;
}

Status dropLookupIndexes(Database& db) {
    // The mark first: an index without it always has every lookup index.
    Result<Statement> mark = db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES (?1, '1')");
    if (!mark) return mark.error();
    mark->bind(1, kPendingKey);
    if (Status s = mark->run(); !s) return s;
    for (const auto& [name, on] : kLookupIndexes)
        if (Status s = db.exec("DROP INDEX IF EXISTS " + std::string(name)); !s) return s;
    return {};
}

namespace {

Status makeLookupIndex(Database& db, std::string_view name, std::string_view on) {
    return db.exec("CREATE INDEX IF NOT EXISTS " + std::string(name) + " ON " + std::string(on));
}

Status clearPendingMark(Database& db) {
    Result<Statement> clear = db.prepare("DELETE FROM meta WHERE key = ?1");
    if (!clear) return clear.error();
    clear->bind(1, kPendingKey);
    return clear->run();
}

}  // namespace

Status makeLookupIndexes(Database& db) {
    for (const auto& [name, on] : kLookupIndexes)
        if (Status s = makeLookupIndex(db, name, on); !s) return s;
    return clearPendingMark(db);
}

Status makeLookupIndexesOneByOne(Database& db, const std::function<void()>& committed) {
    auto inTransactionOfItsOwn = [&](const std::function<Status()>& step) -> Status {
        Result<Transaction> tx = Transaction::begin(db);
        if (!tx) return tx.error();
        if (Status s = step(); !s) return s;
        if (Status s = tx->commit(); !s) return s;
        committed();
        return {};
    };
    for (const auto& index : kLookupIndexes)
        if (Status s = inTransactionOfItsOwn([&] { return makeLookupIndex(db, index[0], index[1]); }); !s)
            return s;
    return inTransactionOfItsOwn([&] { return clearPendingMark(db); });
}

Result<SchemaState> inspectSchema(Database& db, const std::string& path) {
    const std::string refused = "\"" + path + "\" is not a WURLO index";
    Result<int64_t> applicationId = firstNumber(db, "PRAGMA application_id");
    if (!applicationId) {
        // A file that is no database, as against an index whose first page
        // fails its checksum, which is damaged.
        const bool checksumFailed = sqlite3_extended_errcode(db.handle()) == SQLITE_IOERR_DATA;
        if (applicationId.error().kind() == ErrorKind::Damaged && !checksumFailed)
            return Error(ErrorKind::Refused, refused + " (not a database)");
        return applicationId.error();
    }
    Result<int64_t> version = firstNumber(db, "PRAGMA user_version");
    if (!version) return version.error();
    Result<int64_t> tables = firstNumber(db, "SELECT count(*) FROM sqlite_schema");
    if (!tables) return tables.error();

    SchemaState state;
    if (*applicationId == 0 && *version == 0 && *tables == 0) {
        state.empty = true;
        return state;
    }
    if (*applicationId != kApplicationId)
        return Error(ErrorKind::Refused, refused + " (a database of another program)");
    if (*version > kSchemaVersion)
        return Error(ErrorKind::Refused,
                     "\"" + path + "\" is an index of a newer schema (version " + std::to_string(*version) +
                         "; this program knows up to version " + std::to_string(kSchemaVersion) + ")");
    if (*version < 1) return Error(ErrorKind::Refused, refused + " (it has no schema version)");
    state.version = static_cast<int>(*version);
    return state;
}

Status applySchema(Database& db, int fromVersion, int toVersion) {
    Result<Transaction> tx = Transaction::begin(db);
    if (!tx) return tx.error();
    for (int v = fromVersion + 1; v <= toVersion; ++v)
        if (Status s = db.exec(kSteps[v - 1]); !s) return s;
    if (Status s = db.exec("PRAGMA application_id = " + std::to_string(kApplicationId)); !s) return s;
    if (Status s = db.exec("PRAGMA user_version = " + std::to_string(toVersion)); !s) return s;
    return tx->commit();
}

}  // namespace wurlo::index
