#include "index/index_schema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "index/checked_pages.h"
#include "index/index_query.h"
#include "index/vault_index.h"
#include "tests/support/temp_dir.h"
#include "text/path_text.h"

namespace wurlo::index {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A database made by hand through SQLite, then closed; `checked`: its
// pages carry checksums, as an index's do.
void makeDatabase(const fs::path& p, const std::string& sql, bool checked = false) {
    Result<Database> db = Database::open(p.string(), true);
    ASSERT_TRUE(db) << db.error().message();
    if (checked) {
        ASSERT_TRUE(reserveChecksumBytes(db->handle()));
    }
    ASSERT_TRUE(db->exec(sql)) << sql;
}

TEST(IndexSchema, FilesThatAreNoIndexAreRefusedAndLeftAsTheyWere) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;   // written as they are, unless sql is set
        const char* sql;     // a database made by SQLite
        const char* reason;  // part of the message
    } cases[] = {
        {"garbage.db", std::string("not a database at all\n\x01\x02", 24), nullptr, "not a WURLO index"},
        {"short.db", "SQLite", nullptr, "not a WURLO index"},
        {"other.db", "", "CREATE TABLE t(x); INSERT INTO t VALUES (1);", "another program"},
        {"newer.db", "", "PRAGMA application_id = 1465011279; PRAGMA user_version = 5; CREATE TABLE meta(k);",
         "newer schema"},
    };
    for (const auto& c : cases) {
        const fs::path p = dir.path() / c.name;
        if (c.sql != nullptr)
            makeDatabase(p, c.sql, std::string(c.name) == "newer.db");
        else
            write(p, c.bytes);
        const std::string before = contents(p);
        for (const bool writing : {true, false}) {
            Result<VaultIndex> index = writing ? VaultIndex::openForWriting(p.string(), 100)
                                               : VaultIndex::openForReading(p.string(), 100);
            ASSERT_FALSE(index) << c.name;
            EXPECT_EQ(index.error().kind(), ErrorKind::Refused) << c.name;
            EXPECT_NE(index.error().message().find(c.reason), std::string::npos) << index.error().message();
        }
        EXPECT_EQ(contents(p), before) << c.name;
        EXPECT_FALSE(fs::exists(p.string() + "-wal")) << c.name;
    }
}

TEST(IndexSchema, ModelFileNamesAndFoldersAreNoIndexPaths) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "folder.db");
    for (const char* name : {"vault.prt", "vault.asm.3", "folder.db"}) {
        Result<VaultIndex> index = VaultIndex::openForWriting((dir.path() / name).string(), 100);
        ASSERT_FALSE(index) << name;
        EXPECT_FALSE(fs::is_regular_file(dir.path() / name)) << name;
    }
}

TEST(IndexSchema, NewIndexHasTheCurrentVersion) {
    test::TempDir dir;
    const std::string path = (dir.path() / "new.db").string();
    {
        Result<VaultIndex> index = VaultIndex::openForWriting(path, 100);
        ASSERT_TRUE(index) << index.error().message();
    }
    Result<Database> db = Database::open(path, false);
    ASSERT_TRUE(db);
    Result<Statement> st = db->prepare("PRAGMA user_version");
    ASSERT_TRUE(st);
    ASSERT_TRUE(st->step().value());
    EXPECT_EQ(st->columnInt(0), kSchemaVersion);
}

TEST(IndexSchema, VersionOneIsMigratedAndItsValuesBecomeSearchable) {
    test::TempDir dir;
    const std::string path = (dir.path() / "old.db").string();
    {
        Result<Database> db = Database::open(path, true);
        ASSERT_TRUE(db);
        ASSERT_TRUE(applySchema(*db, 0, 1));
        ASSERT_TRUE(db->exec(
            "INSERT INTO meta VALUES ('root', '/vault');"
            "INSERT INTO scans(id, started_ns, finished_ns) VALUES (1, 0, 1);"
            "INSERT INTO files(id, path, size, mtime_ns, ctime_ns, inode, device, hash, model_type, release, "
            "kind, "
            "model_key, read_ns, read_ok, complete, problem, scan_id) "
            "VALUES (1, 'a/welle.prt.2', 10, 0, 0, 1, 1, 7, 'PART', 1836, 'part', 'welle', 5, 1, 1, '', 1);"
            "INSERT INTO params(file_id, position, name, name_key, type, value) "
            "VALUES (1, 0, 'MATERIAL', 'material', 'string', 'Stahl verzinkt');"));
    }
    Result<VaultIndex> index = VaultIndex::openForReading(path, 1000);
    ASSERT_TRUE(index) << index.error().message();
    Result<ResultTable> hits = searchValues(*index, "verz");
    ASSERT_TRUE(hits) << hits.error().message();
    ASSERT_EQ(hits->rows.size(), 1U);
    // The stored path below the root, joined by the system's separator.
    EXPECT_EQ(hits->rows[0][0].text,
              std::string("/vault") + kNativeSeparator + "a" + kNativeSeparator + "welle.prt.2");
    EXPECT_EQ(hits->rows[0][2].text, "Stahl verzinkt");

    Result<Statement> st = index->db().prepare("PRAGMA user_version");
    ASSERT_TRUE(st);
    ASSERT_TRUE(st->step().value());
    EXPECT_EQ(st->columnInt(0), kSchemaVersion);
    // Its pages were rewritten with their checksums.
    EXPECT_TRUE(pagesCarryChecksums(index->db().handle()));
}

TEST(IndexSchema, ASecondWriterWaitsThenGivesUp) {
    test::TempDir dir;
    const std::string path = (dir.path() / "busy.db").string();
    Result<VaultIndex> first = VaultIndex::openForWriting(path, 100);
    ASSERT_TRUE(first);
    Result<VaultIndex> second = VaultIndex::openForWriting(path, 200);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind(), ErrorKind::Busy);
    // A reader is not held up.
    Result<VaultIndex> reader = VaultIndex::openForReading(path, 100);
    EXPECT_TRUE(reader) << reader.error().message();
}

}  // namespace
}  // namespace wurlo::index
