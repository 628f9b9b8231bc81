// The index keeps what a model file holds beyond its parameters: the same
// mass, material, units and preview the typed reader reads from the file,
// each picture once, an older index's entries read again for them without
// counting as changes, and no picture kept that no file refers to.

#include "index/stored_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "index/index_scan.h"
#include "index/index_schema.h"
#include "index/vault_index.h"
#include "tests/support/real_data.h"
#include "tests/support/temp_dir.h"
#include "text/path_text.h"
#include "typed/typed_reader.h"

namespace wurlo::index {
namespace {

namespace fs = std::filesystem;

Result<ScanCounts> scan(VaultIndex& index, const fs::path& folder) {
    ScanOptions options;
    options.folder = fromFsPath(folder);
    options.jobs = 4;
    return scanFolder(index, options);
}

int64_t number(VaultIndex& index, const std::string& sql) {
    Result<int64_t> n = firstNumber(index.db(), sql);
    EXPECT_TRUE(n) << sql;
    return n ? *n : -1;
}

int64_t idOf(VaultIndex& index, const std::string& path) {
    Result<Statement> st = index.db().prepare("SELECT id FROM files WHERE path = ?1");
    EXPECT_TRUE(st);
    st->bind(1, path);
    Result<bool> row = st->step();
    return row && *row ? st->columnInt(0) : 0;
}

// What the file itself says, against what the index holds of it.
void expectFactsOfFile(VaultIndex& index, int64_t id, const typed::TypedModel& m, const std::string& name) {
    Result<StoredFacts> facts = factsOfFile(index, id);
    ASSERT_TRUE(facts) << facts.error().message();
    EXPECT_TRUE(facts->read) << name;
    ASSERT_EQ(facts->mass.has_value(), m.mass.has_value()) << name;
    if (m.mass) {
        EXPECT_EQ(facts->mass->volume, m.mass->volume) << name;
        EXPECT_EQ(facts->mass->surfaceArea, m.mass->surfaceArea) << name;
        EXPECT_EQ(facts->mass->density, m.mass->density) << name;
        EXPECT_EQ(facts->mass->mass, m.mass->mass) << name;
        EXPECT_EQ(facts->mass->centreOfGravity, m.mass->centreOfGravity) << name;
        EXPECT_EQ(facts->mass->defaultDensity, m.mass->defaultDensity) << name;
    }
    EXPECT_EQ(facts->material, m.material ? std::optional<std::string>(m.material->name) : std::nullopt)
        << name;
    EXPECT_EQ(facts->materialDensity, m.material ? m.material->density : std::nullopt) << name;
    EXPECT_EQ(facts->units, m.units.empty() ? std::nullopt : std::optional<std::string>(m.units)) << name;
    ASSERT_EQ(facts->previewHash.has_value(), m.thumbnail.has_value()) << name;
    if (!m.thumbnail) return;
    EXPECT_EQ(facts->previewWidth, m.thumbnail->width) << name;
    EXPECT_EQ(facts->previewHeight, m.thumbnail->height) << name;
    Result<std::optional<StoredPreview>> preview = previewWithHash(index, *facts->previewHash);
    ASSERT_TRUE(preview && *preview) << name;
    EXPECT_EQ((*preview)->jpeg, m.thumbnail->jpeg) << name;
}

TEST(StoredFacts, EveryRealFileKeepsWhatItsBytesSayAndEachPictureOnce) {
    WURLO_REQUIRE_REALDATA();
    test::TempDir tmp;
    Result<VaultIndex> index = VaultIndex::openForWriting(tmp.file("vault.db"), 1000);
    ASSERT_TRUE(index);
    const fs::path root = *test::realDataDir();
    ASSERT_TRUE(scan(*index, root));
    std::set<std::string> pictures;
    int withMaterial = 0;
    for (const fs::path& file : test::realModelFiles()) {
        // As the index stores it: "/" between folders on every system.
        std::string relative = fromFsPath(file.lexically_relative(root));
        std::replace(relative.begin(), relative.end(), kNativeSeparator, '/');
        const int64_t id = idOf(*index, relative);
        ASSERT_NE(id, 0) << relative;
        Result<typed::TypedModel> m = typed::readTypedFile(file, typed::ReadOptions{false, true});
        ASSERT_TRUE(m) << relative;
        expectFactsOfFile(*index, id, *m, relative);
        if (m->thumbnail) pictures.insert(m->thumbnail->jpeg);
        if (m->material) ++withMaterial;
    }
    EXPECT_GT(withMaterial, 0);
    EXPECT_EQ(number(*index, "SELECT count(*) FROM previews"), static_cast<int64_t>(pictures.size()));
}

void copyRealFile(const std::string& name, const fs::path& to) {
    const std::optional<fs::path> from = test::realModelFile(name);
    ASSERT_TRUE(from) << name;
    fs::create_directories(to.parent_path());
    fs::copy_file(*from, to, fs::copy_options::overwrite_existing);
    // The real files may be read-only; a copy the test removes must not be.
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    // Written long ago, so that an unchanged file is trusted without a read.
    fs::last_write_time(to, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// The shape of an index before it kept the facts.
void makeItTheVersionBefore(VaultIndex& index) {
    ASSERT_TRUE(
        index.db().exec("DROP INDEX files_by_material; DROP INDEX files_by_mass; DROP INDEX files_by_preview;"
                        "DROP TABLE previews;"
                        "ALTER TABLE files DROP COLUMN facts_read; ALTER TABLE files DROP COLUMN volume;"
                        "ALTER TABLE files DROP COLUMN surface_area; ALTER TABLE files DROP COLUMN density;"
                        "ALTER TABLE files DROP COLUMN mass; ALTER TABLE files DROP COLUMN default_density;"
                        "ALTER TABLE files DROP COLUMN gravity_x; ALTER TABLE files DROP COLUMN gravity_y;"
                        "ALTER TABLE files DROP COLUMN gravity_z; ALTER TABLE files DROP COLUMN material;"
                        "ALTER TABLE files DROP COLUMN material_density; ALTER TABLE files DROP COLUMN units;"
                        "ALTER TABLE files DROP COLUMN preview_hash;"
                        "PRAGMA user_version = 3;"));
}

TEST(StoredFacts, AnIndexOfTheVersionBeforeReadsItsFilesAgainWithoutCallingThemChanged) {
    WURLO_REQUIRE_REALDATA();
    test::TempDir tmp;
    const fs::path tree = tmp.path() / "tree";
    copyRealFile("bearing.prt.9", tree / "a" / "bearing.prt.9");
    copyRealFile("asm0006truck.asm.3", tree / "asm0006truck.asm.3");
    const std::string db = tmp.file("vault.db");
    {
        Result<VaultIndex> index = VaultIndex::openForWriting(db, 1000);
        ASSERT_TRUE(index);
        ASSERT_TRUE(scan(*index, tree));
        makeItTheVersionBefore(*index);
    }
    Result<VaultIndex> index = VaultIndex::openForWriting(db, 1000);
    ASSERT_TRUE(index) << index.error().message();
    EXPECT_EQ(number(*index, "PRAGMA user_version"), kSchemaVersion);
    EXPECT_EQ(number(*index, "SELECT count(*) FROM files WHERE facts_read = 0"), 2);
    const int64_t changesBefore = number(*index, "SELECT count(*) FROM changes");

    Result<ScanCounts> again = scan(*index, tree);
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_EQ(again->read, 2);
    EXPECT_EQ(number(*index, "SELECT count(*) FROM changes"), changesBefore);
    Result<typed::TypedModel> bearing =
        typed::readTypedFile(tree / "a" / "bearing.prt.9", typed::ReadOptions{false, true});
    ASSERT_TRUE(bearing);
    expectFactsOfFile(*index, idOf(*index, "a/bearing.prt.9"), *bearing, "bearing.prt.9");

    Result<ScanCounts> third = scan(*index, tree);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->read, 0);
    EXPECT_EQ(third->unchanged, 2);
}

TEST(StoredFacts, APictureStaysWhileAFileRefersToItAndGoesWithTheLast) {
    WURLO_REQUIRE_REALDATA();
    test::TempDir tmp;
    const fs::path tree = tmp.path() / "tree";
    copyRealFile("bearing.prt.9", tree / "a" / "bearing.prt.9");
    copyRealFile("bearing.prt.9", tree / "b" / "bearing.prt.9");
    Result<VaultIndex> index = VaultIndex::openForWriting(tmp.file("vault.db"), 1000);
    ASSERT_TRUE(index);
    ASSERT_TRUE(scan(*index, tree));
    ASSERT_EQ(number(*index, "SELECT count(*) FROM previews"), 1);

    fs::remove(tree / "a" / "bearing.prt.9");
    ASSERT_TRUE(scan(*index, tree));
    EXPECT_EQ(number(*index, "SELECT count(*) FROM previews"), 1) << "b still shows it";

    // Another model's bytes under the same name: its own picture only.
    copyRealFile("asm0006truck.asm.3", tree / "b" / "bearing.prt.9");
    ASSERT_TRUE(scan(*index, tree));
    Result<typed::TypedModel> truck =
        typed::readTypedFile(tree / "b" / "bearing.prt.9", typed::ReadOptions{false, true});
    ASSERT_TRUE(truck && truck->thumbnail);
    EXPECT_EQ(number(*index, "SELECT count(*) FROM previews"), 1);
    expectFactsOfFile(*index, idOf(*index, "b/bearing.prt.9"), *truck, "b/bearing.prt.9");

    fs::remove(tree / "b" / "bearing.prt.9");
    ASSERT_TRUE(scan(*index, tree));
    EXPECT_EQ(number(*index, "SELECT count(*) FROM previews"), 0);
}

}  // namespace
}  // namespace wurlo::index
