#include "index/readers_on_one_commit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "index/vault_index.h"
#include "tests/support/temp_dir.h"

namespace wurlo::index {
namespace {

int64_t counterSeenBy(Database& db) {
    Result<Statement> st = db.prepare("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'counter'");
    EXPECT_TRUE(st);
    Result<bool> row = st->step();
    EXPECT_TRUE(row && *row);
    return st->columnInt(0);
}

// A new index whose meta table holds a number under "counter".
void makeIndexWithCounter(const std::string& path, int value) {
    Result<VaultIndex> index = VaultIndex::openForWriting(path, 1000);
    ASSERT_TRUE(index) << index.error().message();
    ASSERT_TRUE(
        index->db().exec("INSERT INTO meta(key, value) VALUES ('counter', '" + std::to_string(value) + "')"));
}

TEST(ReadersOnOneCommit, AllReadTheSameCommitWhileAWriterCommits) {
    test::TempDir dir;
    const std::string path = dir.file("vault.db");
    makeIndexWithCounter(path, 0);
    // A writer of its own: bursts of commits as fast as it can, as a scan
    // makes them, with short pauses, so that some openings meet commits and
    // some do not, however fast the machine.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        Result<Database> db = Database::open(path, false);
        ASSERT_TRUE(db);
        db->setBusyTimeout(1000);
        while (!stop) {
            const auto burstEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
            while (!stop && std::chrono::steady_clock::now() < burstEnd)
                (void)db->exec("UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE key = 'counter'");
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    int lined = 0;
    int64_t firstSeen = -1;
    int64_t lastSeen = -1;
    for (int round = 0; round < 200; ++round) {
        Result<std::vector<Database>> readers = openReadersOnOneCommit(path, 4, 1000);
        if (!readers) {
            ASSERT_EQ(readers.error().kind(), ErrorKind::Busy) << readers.error().message();
            continue;
        }
        ASSERT_EQ(readers->size(), 4U);
        const int64_t seen = counterSeenBy(readers->front());
        for (Database& db : *readers) EXPECT_EQ(counterSeenBy(db), seen) << "round " << round;
        // A snapshot stays while the writer goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (Database& db : *readers) EXPECT_EQ(counterSeenBy(db), seen) << "round " << round;
        if (firstSeen < 0) firstSeen = seen;
        lastSeen = seen;
        ++lined;
    }
    stop = true;
    writer.join();
    EXPECT_GT(lined, 0) << "the readers were never lined up";
    EXPECT_GT(lastSeen, firstSeen) << "the writer did not commit between the openings";
}

TEST(ReadersOnOneCommit, OneReaderNeedsNoCheck) {
    test::TempDir dir;
    const std::string path = dir.file("vault.db");
    makeIndexWithCounter(path, 7);
    Result<std::vector<Database>> readers = openReadersOnOneCommit(path, 1, 1000);
    ASSERT_TRUE(readers) << readers.error().message();
    ASSERT_EQ(readers->size(), 1U);
    EXPECT_EQ(counterSeenBy(readers->front()), 7);
}

TEST(ReadersOnOneCommit, AMissingIndexIsAnError) {
    test::TempDir dir;
    Result<std::vector<Database>> readers = openReadersOnOneCommit(dir.file("none.db"), 3, 100);
    ASSERT_FALSE(readers);
    EXPECT_NE(readers.error().kind(), ErrorKind::Busy);
}

}  // namespace
}  // namespace wurlo::index
