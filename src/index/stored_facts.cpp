/*
 * Reads the mass properties, texts and preview pictures stored for model files, and changes
 * nothing in the index. The functions prepare a statement on the index's connection, bind, step,
 * and copy the row into a plain struct, so the results outlive the statement. Columns are read by
 * position: a SELECT list and the column numbers below it must change together. A NULL column
 * becomes nullopt and a missing row a normal empty answer, while a failed prepare or step is
 * returned as an Error.
 */
#include "index/stored_facts.h"

namespace wurlo::index {
namespace {

std::optional<double> optionalNumber(const Statement& st, int column) {
    return st.columnIsNull(column) ? std::nullopt : std::optional<double>(st.columnDouble(column));
}

std::optional<std::string> optionalText(const Statement& st, int column) {
    return st.columnIsNull(column) ? std::nullopt : std::optional<std::string>(st.columnText(column));
}

}  // namespace

// The LEFT JOIN keeps the row of a file without a picture; p.width and p.height are then NULL.
Result<StoredFacts> factsOfFile(VaultIndex& index, int64_t fileId) {
    Result<Statement> st = index.db().prepare(
        "SELECT f.facts_read, f.volume, f.surface_area, f.density, f.mass, f.default_density, f.gravity_x, "
        "f.gravity_y, f.gravity_z, f.material, f.material_density, f.units, f.preview_hash, p.width, "
        "p.height FROM files f LEFT JOIN previews p ON p.hash = f.preview_hash WHERE f.id = ?1");
    if (!st) return st.error();
    st->bind(1, fileId);
    Result<bool> row = st->step();
    if (!row) return row.error();
    StoredFacts facts;
    // An unknown id gives the default facts, with read false, just like a file whose facts were
    // not read yet.
    if (!*row) return facts;
    facts.read = st->columnInt(0) != 0;
    // The volume decides whether there is a mass at all: where it is NULL, columns 2 to 8 are not
    // looked at.
    if (!st->columnIsNull(1)) {
        StoredMass& m = facts.mass.emplace();
        m.volume = st->columnDouble(1);
        m.surfaceArea = optionalNumber(*st, 2);
        m.density = optionalNumber(*st, 3);
        m.mass = optionalNumber(*st, 4);
        m.defaultDensity = st->columnInt(5) != 0;
        // The centre needs all three coordinates; one NULL among them leaves it unset.
        if (!st->columnIsNull(6) && !st->columnIsNull(7) && !st->columnIsNull(8))
            m.centreOfGravity =
                std::array<double, 3>{st->columnDouble(6), st->columnDouble(7), st->columnDouble(8)};
    }
    facts.material = optionalText(*st, 9);
    facts.materialDensity = optionalNumber(*st, 10);
    facts.units = optionalText(*st, 11);
    // A preview whose picture is gone (an entry left by a stopped scan)
    // counts as none.
    if (!st->columnIsNull(12) && !st->columnIsNull(13)) {
        facts.previewHash = st->columnInt(12);
        facts.previewWidth = static_cast<int>(st->columnInt(13));
        facts.previewHeight = static_cast<int>(st->columnInt(14));
    }
    return facts;
}

Result<std::vector<std::optional<int64_t>>> previewHashesOfPaths(VaultIndex& index,
                                                                 const std::vector<std::string>& paths) {
    Result<Statement> st = index.db().prepare(
        "SELECT f.preview_hash FROM files f JOIN previews p ON p.hash = f.preview_hash WHERE f.path = ?1");
    if (!st) return st.error();
    std::vector<std::optional<int64_t>> hashes;
    hashes.reserve(paths.size());
    for (const std::string& path : paths) {
        st->bind(1, path);
        Result<bool> row = st->step();
        if (!row) return row.error();
        // One entry is added for each path, found or not, so hashes[i] belongs to paths[i]. The
        // inner join gives no row for an unknown path, a file without a preview hash, or a hash
        // whose picture is gone, and all three become nullopt.
        hashes.push_back(*row ? std::optional<int64_t>(st->columnInt(0)) : std::nullopt);
        // SQLite refuses to bind a statement that was stepped and not reset, so the next path
        // would fail without this.
        st->reset();
    }
    return hashes;
}

Result<std::optional<StoredPreview>> previewWithHash(VaultIndex& index, int64_t hash) {
    Result<Statement> st = index.db().prepare("SELECT width, height, jpeg FROM previews WHERE hash = ?1");
    if (!st) return st.error();
    st->bind(1, hash);
    Result<bool> row = st->step();
    if (!row) return row.error();
    if (!*row) return std::optional<StoredPreview>();
    return std::optional<StoredPreview>(StoredPreview{static_cast<int>(st->columnInt(0)),
                                                      static_cast<int>(st->columnInt(1)), st->columnBlob(2)});
}

Status forEachFilePreview(VaultIndex& index, const std::function<Status(const FilePreview&)>& each) {
    // Declared before the statement, so it is destroyed after it and COMMIT runs once the
    // statement is gone. `each` is called inside this transaction and cannot begin another one on
    // the same connection.
    ReadSnapshot snapshot(index.db());
    Result<Statement> st = index.db().prepare(
        "SELECT f.path, f.facts_read, p.width, p.height, p.jpeg FROM files f LEFT JOIN previews p ON p.hash "
        "= "
        "f.preview_hash ORDER BY f.path");
    if (!st) return st.error();
    for (;;) {
        Result<bool> row = st->step();
        if (!row) return row.error();
        if (!*row) return {};
        FilePreview file{st->columnText(0), st->columnInt(1) != 0, std::nullopt};
        // No jpeg means that the join found no picture; the file is still reported, without a
        // preview.
        if (!st->columnIsNull(4))
            file.preview = StoredPreview{static_cast<int>(st->columnInt(2)),
                                         static_cast<int>(st->columnInt(3)), st->columnBlob(4)};
        if (Status s = each(file); !s) return s;
    }
}

}  // namespace wurlo::index
