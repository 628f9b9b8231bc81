// The rules against an index of thousands of files, on one connection and
// on several, each taking ranges of ids in turn: every thread count gives
// the findings that checkModel gives file by file, in path order, although
// the ids follow no path order and a file's values repeat across files.

#include "rules/index_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "index/vault_index.h"
#include "rules/rule_check.h"
#include "rules/rules_parser.h"
#include "tests/support/temp_dir.h"
#include "text/path_text.h"

namespace wurlo::rules {
namespace {

constexpr const char* kRoot = "/vault";

constexpr const char* kRules = R"(error BENENNUNG present
error BENENNUNG matches "^Teil [0-9]+$"
warning BENENNUNG like "*7*"
error MATERIAL one-of S235, C45, 42CrMo4
warning MATERIAL not-matches "^[A-Z]"
error LAENGE is number
error LAENGE in 10 .. 500
warning ALT absent
[assembly]
error model.component "ALT_*" absent
error LAENGE absent
[name=teil1*]
warning MATERIAL != C45
[folder=f3]
error BENENNUNG like "Teil 3*"
[release=1800..1899]
error MATERIAL not-empty
)";

struct StoredParam {
    std::string name;
    std::string type;
    std::string value;
    std::optional<double> number;
};

struct StoredFile {
    int64_t id;
    std::string path;  // relative, with "/"
    int release;
    bool assembly;
    std::string problem;  // unreadable when not empty or when `unreadable`
    bool unreadable = false;
    std::vector<StoredParam> params;  // in the order stored
    std::vector<std::string> components;
};

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

std::string folded(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return name;
}

// Ids dealt out against the path order, materials and lengths that
// repeat, a second MATERIAL in some files (the first counts), unreadable
// files, assemblies with components.
std::vector<StoredFile> vaultFiles(int count) {
    const char* materials[] = {"C45", "S235", "42CrMo4", "stahl", "Stahl verzinkt"};
    std::vector<StoredFile> files;
    for (int i = 0; i < count; ++i) {
        StoredFile f;
        f.id = static_cast<int64_t>((i * 7919L) % count) + 1;
        f.assembly = i % 10 == 0;
        f.path = "f" + std::to_string(i % 13) + "/" + (f.assembly ? "gruppe" : "teil") + std::to_string(i) +
                 (f.assembly ? ".asm.1" : ".prt.1");
        f.release = i % 17 == 0 ? 0 : 1700 + i % 250;
        if (i % 97 == 0) {
            f.unreadable = true;
            if (i % 2 == 0) f.problem = "cannot read \"" + f.path + "\": damaged";
        }
        f.params.push_back({"BENENNUNG", "string", i % 31 == 0 ? "teil" : "Teil " + std::to_string(i), {}});
        f.params.push_back({"MATERIAL", "string", materials[i % 5], {}});
        if (i % 3 == 0) f.params.push_back({"material", "string", "C45", {}});
        if (i % 4 == 0)
            f.params.push_back({"LAENGE", "string", "n/a", {}});
        else
            f.params.push_back({"LAENGE", "real", std::to_string(i % 600) + ".5", i % 600 + 0.5});
        if (i % 11 == 0) f.params.push_back({"ALT", "string", "x", {}});
        if (f.assembly) f.components = {"TEIL" + std::to_string(i), i % 20 == 0 ? "ALT_LAGER" : "LAGER"};
        files.push_back(std::move(f));
    }
    return files;
}

void storeIndex(const std::string& path, const std::vector<StoredFile>& files) {
    Result<index::VaultIndex> index = index::VaultIndex::openForWriting(path, 1000);
    ASSERT_TRUE(index) << index.error().message();
    std::string sql = "BEGIN; INSERT INTO meta(key, value) VALUES ('root', " + quoted(kRoot) + ");";
    for (const StoredFile& f : files) {
        sql +=
            "INSERT INTO files(id, path, size, mtime_ns, ctime_ns, inode, device, hash, model_type, release, "
            "kind, model_key, read_ns, read_ok, complete, problem, scan_id) VALUES (" +
            std::to_string(f.id) + ", " + quoted(f.path) + ", 1, 1, 1, " + std::to_string(f.id) +
            ", 1, 1, 'PART', " + std::to_string(f.release) + ", " + (f.assembly ? "'assembly'" : "'part'") +
            ", 'x', 1, " + (f.unreadable ? "0" : "1") + ", 1, " + quoted(f.problem) + ", 1);";
        for (std::size_t c = 0; c < f.components.size(); ++c)
            sql += "INSERT INTO components(file_id, position, name, name_key, kind, quantity) VALUES (" +
                   std::to_string(f.id) + ", " + std::to_string(c) + ", " + quoted(f.components[c]) + ", " +
                   quoted(folded(f.components[c])) + ", 'part', 1);";
        for (std::size_t p = 0; p < f.params.size(); ++p) {
            const StoredParam& v = f.params[p];
            sql += "INSERT INTO params(file_id, position, name, name_key, type, value, number) VALUES (" +
                   std::to_string(f.id) + ", " + std::to_string(p) + ", " + quoted(v.name) + ", " +
                   quoted(folded(v.name)) + ", " + quoted(v.type) + ", " + quoted(v.value) + ", " +
                   (v.number ? std::to_string(*v.number) : std::string("NULL")) + ");";
        }
    }
    ASSERT_TRUE(index->db().exec(sql + "COMMIT;"));
}

std::string fullPath(const std::string& relative) {
    std::string path = relative;
    for (char& c : path)
        if (c == '/') c = kNativeSeparator;
    return std::string(kRoot) + kNativeSeparator + path;
}

// The model as the index holds it, for checkModel.
CheckedModel modelOf(const StoredFile& f) {
    CheckedModel m;
    m.path = fullPath(f.path);
    m.assembly = f.assembly;
    m.release = f.release;
    if (f.unreadable) m.unreadable = f.problem.empty() ? "cannot read \"" + m.path + "\"" : f.problem;
    for (const StoredParam& p : f.params)
        m.parameters.push_back(checkedParameter(p.name, p.type, p.value, p.number));
    m.components = f.components;
    return m;
}

TEST(IndexCheck, EveryThreadCountGivesTheFindingsOfEachFileInPathOrder) {
    const std::vector<StoredFile> files = vaultFiles(20000);
    test::TempDir dir;
    const std::string db = dir.file("vault.db");
    storeIndex(db, files);
    Result<RuleSet> rules = parseRules(kRules, "regeln.txt");
    ASSERT_TRUE(rules) << rules.error().message();

    std::vector<const StoredFile*> byPath;
    for (const StoredFile& f : files) byPath.push_back(&f);
    std::sort(byPath.begin(), byPath.end(),
              [](const StoredFile* a, const StoredFile* b) { return a->path < b->path; });
    std::vector<Finding> want;
    std::vector<std::string> wantFiles;
    for (const StoredFile* f : byPath) {
        checkModel(*rules, modelOf(*f), want);
        wantFiles.push_back(fullPath(f->path));
    }
    ASSERT_GT(want.size(), files.size());

    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        Result<index::VaultIndex> index = index::VaultIndex::openForReading(db, 1000);
        ASSERT_TRUE(index) << index.error().message();
        Result<CheckReport> report = checkIndex(*index, *rules, true, threads);
        ASSERT_TRUE(report) << report.error().message();
        EXPECT_EQ(report->fileCount, files.size());
        EXPECT_EQ(report->files, wantFiles);
        ASSERT_EQ(report->findings.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            const Finding& got = report->findings[i];
            ASSERT_EQ(got.file, want[i].file) << "finding " << i;
            ASSERT_EQ(got.line, want[i].line) << got.file;
            EXPECT_EQ(got.found, want[i].found) << got.file << " line " << got.line;
            EXPECT_EQ(got.wanted, want[i].wanted) << got.file << " line " << got.line;
            EXPECT_EQ(got.severity, want[i].severity) << got.file << " line " << got.line;
        }
    }
}

}  // namespace
}  // namespace wurlo::rules
