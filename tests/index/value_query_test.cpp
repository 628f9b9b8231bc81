#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/thread_start.h"
#include "index/index_query.h"
#include "index/vault_index.h"
#include "tests/support/descriptors_taken.h"
#include "tests/support/temp_dir.h"
#include "text/path_text.h"

namespace wurlo::index {
namespace {

struct StoredParam {
    std::string name;
    std::string value;
    // Empty is stored as NULL, which makes the value a text even when it reads as a number, like
    // NR with "12".
    std::optional<double> number;
};

struct StoredFile {
    int64_t id;
    std::string path;  // relative, with "/"
    std::vector<StoredParam> params;
    std::vector<int> quantities;  // an assembly's components; empty for a part
    std::string facts;            // "column = value, ..." of the files table, or empty
};

constexpr const char* kRoot = "/vault";

// Makes an SQL text literal, with a single quote inside doubled as SQL asks: O'Ring becomes
// 'O''Ring'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Lowers A to Z by adding 32 and leaves other bytes alone, so UTF-8 sequences stay whole.
// MATERIAL, Material and material thus get the same name_key, which the tests with two spellings
// in one file rely on.
std::string foldedName(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return name;
}

// Writes the files into a new index the way `order` says: a list of
// (file, parameter position) in the order the rows are inserted, so that a
// test decides whether a file's values lie together and in position order.
void storeIndex(const std::string& path, const std::vector<StoredFile>& files,
                const std::vector<std::pair<std::size_t, std::size_t>>& order) {
    Result<VaultIndex> index = VaultIndex::openForWriting(path, 1000);
    ASSERT_TRUE(index) << index.error().message();
    std::string sql = "BEGIN; INSERT INTO meta(key, value) VALUES ('root', " + quoted(kRoot) + ");";
    for (const StoredFile& f : files) {
        const bool assembly = !f.quantities.empty();
        sql +=
            "INSERT INTO files(id, path, size, mtime_ns, ctime_ns, inode, device, hash, model_type, release, "
            "kind, model_key, read_ns, read_ok, complete, problem, scan_id) VALUES (" +
            std::to_string(f.id) + ", " + quoted(f.path) + ", 1, 1, 1, " + std::to_string(f.id) +
            ", 1, 1, 'PART', 1, " + (assembly ? "'assembly'" : "'part'") + ", 'x', 1, 1, 1, '', 1);";
        if (!f.facts.empty())
            sql +=
                "UPDATE files SET facts_read = 1, " + f.facts + " WHERE id = " + std::to_string(f.id) + ";";
        for (std::size_t c = 0; c < f.quantities.size(); ++c)
            sql += "INSERT INTO components(file_id, position, name, name_key, kind, quantity) VALUES (" +
                   std::to_string(f.id) + ", " + std::to_string(c) + ", 'T', 't', 'part', " +
                   std::to_string(f.quantities[c]) + ");";
    }
    for (const auto& [file, position] : order) {
        const StoredParam& p = files[file].params[position];
        sql += "INSERT INTO params(file_id, position, name, name_key, type, value, number) VALUES (" +
               std::to_string(files[file].id) + ", " + std::to_string(position) + ", " + quoted(p.name) +
               ", " + quoted(foldedName(p.name)) + ", 'string', " + quoted(p.value) + ", " +
               (p.number ? std::to_string(*p.number) : std::string("NULL")) + ");";
    }
    ASSERT_TRUE(index->db().exec(sql + "COMMIT;"));
}

// Every row in file order, each file's values in position order.
std::vector<std::pair<std::size_t, std::size_t>> naturalOrder(const std::vector<StoredFile>& files) {
    // Two files with two values and one value give (0,0), (0,1), (1,0).
    std::vector<std::pair<std::size_t, std::size_t>> order;
    for (std::size_t f = 0; f < files.size(); ++f)
        for (std::size_t p = 0; p < files[f].params.size(); ++p) order.emplace_back(f, p);
    return order;
}

// Every file's last value first, then every file's one before, and so on:
// each file's values far apart and in reverse position order.
std::vector<std::pair<std::size_t, std::size_t>> lastPositionFirst(const std::vector<StoredFile>& files) {
    // The longest list of values sets how many passes are made over the files.
    std::size_t most = 0;
    for (const StoredFile& f : files) most = std::max(most, f.params.size());
    std::vector<std::pair<std::size_t, std::size_t>> order;
    // The test comes before the decrement, so the body sees most - 1 down to 0, and an empty
    // fixture gives no pass. Files with three values and one value give (0,2), (0,1), (0,0),
    // (1,0); the shorter file is left out of the passes for positions it does not have.
    for (std::size_t p = most; p-- > 0;)
        for (std::size_t f = 0; f < files.size(); ++f)
            if (p < files[f].params.size()) order.emplace_back(f, p);
    return order;
}

// A question, its columns, and how many files it finds, counted from the
// fixture's list.
struct CountedQuestion {
    std::vector<std::string> conditions;
    std::vector<std::string> columns;
    std::size_t files;
};

std::string fullPath(const std::string& relative) {
    // The root as the scan was given it, the rest joined by the system.
    std::string path = relative;
    for (char& c : path)
        if (c == '/') c = kNativeSeparator;
    return std::string(kRoot) + kNativeSeparator + path;
}

// The table as text: the header, then one line of cells per row.
std::vector<std::vector<std::string>> texts(const ResultTable& table) {
    std::vector<std::vector<std::string>> out{table.header};
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        // Keeps the text and drops the cell's kind, so a test that cares about kinds has to
        // compare them separately.
        for (const TableCell& cell : row) cells.push_back(cell.text);
        out.push_back(cells);
    }
    return out;
}

// Opens a connection of its own for each question, so no state of an earlier question is carried
// over. A failure to open is handed back as the result; the conditions must be ones that
// parseValueCondition accepts.
Result<ResultTable> ask(const std::string& path, const std::vector<std::string>& conditions,
                        const std::vector<std::string>& columns, int mostThreads = 0) {
    Result<VaultIndex> index = VaultIndex::openForReading(path, 1000);
    if (!index) return index.error();
    std::vector<ValueCondition> parsed;
    for (const std::string& c : conditions) parsed.push_back(*parseValueCondition(c));
    return queryByValues(*index, parsed, columns, mostThreads);
}

TEST(ValueQuery, AnswersWithTheFilesAndValuesAsStored) {
    // Ids follow no path order; one assembly holds MATERIAL twice.
    const std::vector<StoredFile> files = {
        {3,
         "b/zahnrad.prt.1",
         {{"BENENNUNG", "Zahnrad", {}}, {"MATERIAL", "C45", {}}, {"LAENGE", "50.8", 50.8}},
         {},
         "mass = 2.5, material = 'STEEL', units = 'mmNs'"},
        {1,
         "welle.prt.2",
         {{"MATERIAL", "c45", {}}, {"BENENNUNG", "Welle", {}}, {"LAENGE", "50.80", 50.8}},
         {},
         "mass = 0.4, material = 'Stahl'"},
        {2,
         "a/gruppe.asm.1",
         {{"BENENNUNG", "Getriebe Ölwanne", {}},
          {"MATERIAL", "C45", {}},
          {"GEWICHT", "3", 3},
          {"MATERIAL", "S235", {}}},
         {2, 3},
         "mass = 7"},
        {4,
         "a/teil.prt.1",
         {{"BENENNUNG", "ÖLWANNE", {}}, {"Material", "S235", {}}, {"NR", "12", {}}},
         {},
         {}},
        {5, "c/leer.prt.1", {}, {}, {}},
        {6, "Ü/messing.prt.1", {{"MATERIAL", "Messing", {}}}, {}, {}},
        {7, "u/messing.prt.1", {{"MATERIAL", "Messing", {}}}, {}, {}},
        {8, "Z/messing.prt.1", {{"MATERIAL", "Messing", {}}}, {}, {}},
    };
    test::TempDir dir;
    const std::string db = dir.file("vault.db");
    storeIndex(db, files, naturalOrder(files));

    const std::string gruppe = fullPath("a/gruppe.asm.1"), teil = fullPath("a/teil.prt.1"),
                      zahnrad = fullPath("b/zahnrad.prt.1"), welle = fullPath("welle.prt.2");
    const struct {
        const char* what;
        std::vector<std::string> conditions;
        std::vector<std::string> columns;
        std::vector<std::vector<std::string>> rows;  // the header first
    } cases[] = {
        {"equal is exact; without columns the names in order of first appearance",
         {"MATERIAL=C45"},
         {},
         {{"Datei", "BENENNUNG", "MATERIAL", "GEWICHT", "LAENGE", "Bauteile"},
          {gruppe, "Getriebe Ölwanne", "C45", "3", "", "5"},
          {zahnrad, "Zahnrad", "C45", "", "50.8", ""}}},
        {"numbers as numbers, shown as stored",
         {"LAENGE=5.08e1"},
         {"BENENNUNG", "laenge"},
         {{"Datei", "BENENNUNG", "laenge", "Bauteile"},
          {zahnrad, "Zahnrad", "50.8", ""},
          {welle, "Welle", "50.80", ""}}},
        {"a text that reads as a number still matches a text value",
         {"NR=12"},
         {"NR"},
         {{"Datei", "NR", "Bauteile"}, {teil, "12", ""}}},
        {"and only as that text", {"NR=12.0"}, {"NR"}, {{"Datei", "NR", "Bauteile"}}},
        {"contains ignores case, umlauts too; a column asked twice is filled twice",
         {"BENENNUNG~ölwanne"},
         {"MATERIAL", "material"},
         {{"Datei", "MATERIAL", "material", "Bauteile"},
          {gruppe, "C45", "C45", "5"},
          {teil, "S235", "S235", ""}}},
        {"the row that matched does not decide the value shown: the first of a name counts",
         {"MATERIAL=S235"},
         {"MATERIAL"},
         {{"Datei", "MATERIAL", "Bauteile"}, {gruppe, "C45", "5"}, {teil, "S235", ""}}},
        {"several conditions are met together",
         {"BENENNUNG~WANNE", "MATERIAL=S235", "GEWICHT=3"},
         {"BENENNUNG"},
         {{"Datei", "BENENNUNG", "Bauteile"}, {gruppe, "Getriebe Ölwanne", "5"}}},
        {"a file met by two of its values comes once",
         {"MATERIAL~5"},
         {"MATERIAL", "FEHLT"},
         {{"Datei", "MATERIAL", "FEHLT", "Bauteile"},
          {gruppe, "C45", "", "5"},
          {teil, "S235", "", ""},
          {zahnrad, "C45", "", ""},
          {welle, "c45", "", ""}}},
        {"paths in the order of their bytes, as SQLite compares them",
         {"MATERIAL=Messing"},
         {},
         {{"Datei", "MATERIAL", "Bauteile"},
          {fullPath("Z/messing.prt.1"), "Messing", ""},
          {fullPath("u/messing.prt.1"), "Messing", ""},
          {fullPath("Ü/messing.prt.1"), "Messing", ""}}},
        {"nothing met", {"MATERIAL=Kupfer"}, {}, {{"Datei", "Bauteile"}}},
        {"a comparison takes numbers, shown as stored",
         {"LAENGE>50"},
         {"LAENGE"},
         {{"Datei", "LAENGE", "Bauteile"}, {zahnrad, "50.8", ""}, {welle, "50.80", ""}}},
        {"its bound is kept or not as the sign says",
         {"GEWICHT<=3", "LAENGE<100"},
         {},
         {{"Datei", "Bauteile"}}},
        {"and a single bound",
         {"GEWICHT<=3"},
         {"GEWICHT"},
         {{"Datei", "GEWICHT", "Bauteile"}, {gruppe, "3", "5"}}},
        {"below the bound", {"GEWICHT<3"}, {"GEWICHT"}, {{"Datei", "GEWICHT", "Bauteile"}}},
        {"a text that reads as a number is no number to compare",
         {"NR>11"},
         {"NR"},
         {{"Datei", "NR", "Bauteile"}}},
        {"a fact alone: the files' names, then the fact",
         {"model.mass>0.5"},
         {},
         {{"Datei", "BENENNUNG", "MATERIAL", "GEWICHT", "LAENGE", "model.mass", "Bauteile"},
          {gruppe, "Getriebe Ölwanne", "C45", "3", "", "7", "5"},
          {zahnrad, "Zahnrad", "C45", "", "50.8", "2.5", ""}}},
        {"a fact with a parameter, and facts as columns",
         {"model.material=STEEL", "MATERIAL=C45"},
         {"model.material", "model.units", "model.volume"},
         {{"Datei", "model.material", "model.units", "model.volume", "Bauteile"},
          {zahnrad, "STEEL", "mmNs", "", ""}}},
        {"a fact's text contains in any case",
         {"model.material~stahl"},
         {"model.mass"},
         {{"Datei", "model.mass", "Bauteile"}, {welle, "0.4", ""}}},
    };
    for (const auto& c : cases) {
        Result<ResultTable> table = ask(db, c.conditions, c.columns);
        ASSERT_TRUE(table) << c.what << ": " << table.error().message();
        EXPECT_EQ(texts(*table), c.rows) << c.what;
    }
}

TEST(ValueQuery, RowsStoredOutOfOrderGiveTheSameTableOnManyFiles) {
    // A vault as a merge or many rescans may leave it: ids in no path
    // order, each file's values spread between other files' values and
    // stored last position first.
    const char* materials[] = {"C45", "S235", "42CrMo4", "AlMg3", "Stahl verzinkt"};
    std::vector<StoredFile> files;
    std::mt19937 random(14);
    std::vector<int64_t> ids(3000);
    std::iota(ids.begin(), ids.end(), 1);
    std::shuffle(ids.begin(), ids.end(), random);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        StoredFile f{
            ids[i], "f" + std::to_string(i % 7) + "/teil" + std::to_string(i) + ".prt.1", {}, {}, {}};
        f.params = {{"BENENNUNG", "Teil " + std::to_string(i), {}},
                    {"MATERIAL", materials[i % 5], {}},
                    {"LAENGE", std::to_string(i % 11) + ".5", i % 11 + 0.5}};
        if (i % 3 == 0) f.params.push_back({"material", "zweites", {}});
        if (i % 13 == 0) f.quantities = {1, static_cast<int>(i % 4)};
        files.push_back(std::move(f));
    }
    const auto spread = lastPositionFirst(files);

    test::TempDir dir;
    const std::string natural = dir.file("natural.db"), scattered = dir.file("scattered.db");
    storeIndex(natural, files, naturalOrder(files));
    storeIndex(scattered, files, spread);

    const CountedQuestion cases[] = {
        {{"MATERIAL=C45"}, {}, 600},
        {{"MATERIAL~STAHL", "LAENGE=3.50"}, {"LAENGE", "BENENNUNG"}, 55},
        {{"LAENGE=10.5"}, {"MATERIAL", "material"}, 272},
        {{"MATERIAL=zweites", "MATERIAL=AlMg3"}, {}, 200},
    };
    for (const auto& c : cases) {
        Result<ResultTable> a = ask(natural, c.conditions, c.columns);
        Result<ResultTable> b = ask(scattered, c.conditions, c.columns);
        ASSERT_TRUE(a) << a.error().message();
        ASSERT_TRUE(b) << b.error().message();
        EXPECT_EQ(a->rows.size(), c.files) << c.conditions.front();
        EXPECT_EQ(texts(*a), texts(*b)) << c.conditions.front();
        EXPECT_TRUE(std::is_sorted(a->rows.begin(), a->rows.end(), [](const auto& x, const auto& y) {
            return x.front().text < y.front().text;
        }));
    }
}

TEST(ValueQuery, AQuestionOfThousandsOfFilesAskedOnSeveralThreadsGivesTheOneConnectionTable) {
    // Enough files that the leading equality walks thousands of entries,
    // stored so that a file's values lie far apart: a file two of its
    // values bring (MATERIAL and material both C45) is then brought by two
    // threads' ranges of rows.
    const char* materials[] = {"C45", "S235", "42CrMo4", "AlMg3", "Stahl verzinkt"};
    std::vector<StoredFile> files;
    for (int i = 0; i < 20000; ++i) {
        StoredFile f{
            i + 1, "f" + std::to_string(i % 13) + "/teil" + std::to_string(i) + ".prt.1", {}, {}, {}};
        f.params = {{"BENENNUNG", "Teil " + std::to_string(i), {}},
                    {"MATERIAL", materials[i % 5], {}},
                    {"LAENGE", std::to_string(i % 11) + ".5", i % 11 + 0.5}};
        if (i % 3 == 0) f.params.push_back({"material", "C45", {}});
        if (i % 17 == 0) f.quantities = {2, i % 5};
        files.push_back(std::move(f));
    }
    const auto spread = lastPositionFirst(files);
    test::TempDir dir;
    const std::string db = dir.file("vault.db");
    storeIndex(db, files, spread);

    const CountedQuestion cases[] = {
        {{"MATERIAL=C45"}, {}, 9333},
        {{"material=C45"}, {"material", "BENENNUNG"}, 9333},
        {{"LAENGE=3.5"}, {"LAENGE"}, 1818},
        {{"LAENGE>=5.5"}, {"LAENGE", "BENENNUNG"}, 10908},
        {{"LAENGE=3.50", "MATERIAL~stahl"}, {"BENENNUNG", "MATERIAL"}, 364},
        {{"MATERIAL=S235"}, {"MATERIAL", "FEHLT"}, 4000},
        {{"BENENNUNG~teil"}, {"BENENNUNG"}, 20000},
        {{"BENENNUNG~7"}, {}, 6878},
        {{"MATERIAL~4"}, {"material"}, 12000},
        {{"BENENNUNG~keins"}, {}, 0},
        {{"MATERIAL=Kupfer"}, {}, 0},
    };
    for (const auto& c : cases) {
        Result<ResultTable> one = ask(db, c.conditions, c.columns, 1);
        Result<ResultTable> several = ask(db, c.conditions, c.columns, 8);
        ASSERT_TRUE(one) << one.error().message();
        ASSERT_TRUE(several) << several.error().message();
        EXPECT_EQ(one->rows.size(), c.files) << c.conditions.front();
        EXPECT_EQ(texts(*several), texts(*one)) << c.conditions.front();
        for (std::size_t r = 0; r < std::min(one->rows.size(), several->rows.size()); ++r)
            for (std::size_t k = 0; k < one->rows[r].size(); ++k)
                EXPECT_EQ(several->rows[r][k].kind, one->rows[r][k].kind) << c.conditions.front();
    }

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizers need descriptors of their own
    // With no file descriptor left for more connections, the question is
    // answered on the one the index was opened with.
    Result<ResultTable> expected = ask(db, {"MATERIAL=C45"}, {}, 1);
    ASSERT_TRUE(expected) << expected.error().message();
    Result<VaultIndex> index = VaultIndex::openForReading(db, 1000);
    ASSERT_TRUE(index) << index.error().message();
    ASSERT_TRUE(queryByValues(*index, {*parseValueCondition("MATERIAL=C45")}, {}, 1));  // its log opened
    std::optional<Result<ResultTable>> starved;
    {
        const test::AllDescriptorsTaken full;
        starved.emplace(queryByValues(*index, {*parseValueCondition("MATERIAL=C45")}, {}, 8));
    }
    ASSERT_TRUE(*starved) << (*starved).error().message();
    EXPECT_EQ(texts(**starved), texts(*expected));
#endif

    // With threads refused, by a process limit, the readers that could not
    // be given one are asked on the threads there are.
    for (const int granted : {0, 1, 3}) {
        SCOPED_TRACE(granted);
        Result<ResultTable> one = ask(db, {"MATERIAL=C45"}, {"BENENNUNG"}, 1);
        std::optional<Result<ResultTable>> refused;
        {
            const RefuseThreadStarts refuse(granted);
            refused.emplace(ask(db, {"MATERIAL=C45"}, {"BENENNUNG"}, 8));
        }
        ASSERT_TRUE(one) << one.error().message();
        ASSERT_TRUE(*refused) << (*refused).error().message();
        EXPECT_EQ(texts(**refused), texts(*one));
    }
}

}  // namespace
}  // namespace wurlo::index
