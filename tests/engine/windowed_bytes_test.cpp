// Reading a model file through a window: the extraction must give exactly
// what it gives on the whole file in memory, whatever the window's size and
// wherever names, markers and values fall against its edges; a file cut
// short while it is read is a read error, never a value.

#include "engine/windowed_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/thread_start.h"
#include "engine/extraction.h"
#include "engine/literal_scanner.h"
#include "engine/model_file.h"
#include "engine/multi_text_searcher.h"
#include "engine/read_only_file.h"
#include "engine/search_file_for_text.h"
#include "form/form1.h"
#include "tests/support/real_data.h"
#include "tests/support/temp_dir.h"
#include "text/cp1252.h"

namespace wurlo {
namespace {

// Windows around the search block (4096), a tiny one that forces a window
// to grow for long names, and one much larger than the files.
constexpr std::size_t kWindows[] = {64, 4095, 4097, 10007, std::size_t{1} << 20};

void expectSameExtraction(const std::string& path, const std::vector<std::string>& names, bool isAssembly,
                          const std::string& what) {
    const ModelFile whole = readModelFile(path);
    ASSERT_EQ(whole.state, ModelFileState::Read) << what;
    ExtractionInput input;
    input.bytes = whole.bytes;
    input.names = names;
    input.isAssembly = isAssembly;
    const ExtractionResult expected = extractParameters(input);
    for (const std::size_t window : kWindows) {
        OpenedModelFile file = openModelFile(path, {}, window);
        ASSERT_EQ(file.state, ModelFileState::Read) << what;
        ExtractionInput windowed = input;
        windowed.bytes = {};
        windowed.source = &*file.bytes;
        const ExtractionResult got = extractParameters(windowed);
        const std::string where = what + ", window " + std::to_string(window);
        EXPECT_FALSE(file.bytes->failure()) << where;
        EXPECT_EQ(got.List_ergeb, expected.List_ergeb) << where;
        EXPECT_EQ(got.List_ASM, expected.List_ASM) << where;
        EXPECT_EQ(got.Label1, expected.Label1) << where;
        EXPECT_EQ(got.Label2, expected.Label2) << where;
        EXPECT_EQ(got.lbll, expected.lbll) << where;
        EXPECT_EQ(got.lblr, expected.lblr) << where;
        EXPECT_EQ(got.basePosition, expected.basePosition) << where;
        EXPECT_EQ(got.newerFormat, expected.newerFormat) << where;
        EXPECT_EQ(got.lngAsmPos, expected.lngAsmPos) << where;
        EXPECT_EQ(got.lngAsmPrev, expected.lngAsmPrev) << where;
    }
}

TEST(WindowedExtraction, SameAsOnTheWholeFileForEveryWindow) {
    std::mt19937 rng(13u);
    const std::string longName(5000, 'L');  // longer than a block and than the small windows
    const std::vector<std::string> tokens = {
        "#BasicData", "Wildfire 3.0", "\x14\xE3", "\xF7\x13",          "3 3 ",
        "3 4 ",       "@model_type",  "\n",       "ASSEMBLY",          "BENENNUNG",
        "MATERIAL",   "GEWICHT",      "ZB",       "STAHL_42",          "3",
        "(1).",       "\x00\x27\x88", longName,   "BENENNUNGBENENNUNG"};
    const std::vector<std::string> names = {"BENENNUNG", "MATERIAL", "ZB",       "GEWICHT",
                                            longName,    "NIRGENDS", "BENENNUNG"};
    test::TempDir dir;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(tokens.size()) - 1);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int round = 0; round < 40; ++round) {
        std::uniform_int_distribution<int> gap(0, round % 2 == 0 ? 3000 : 60);
        std::string bytes = round % 3 == 0 ? "#UGC:2 ASSEMBLY 1412 0\n" : "";
        const std::size_t size = 2000 + static_cast<std::size_t>(round) * 2500;
        while (bytes.size() < size) {
            bytes += tokens[static_cast<std::size_t>(pick(rng))];
            for (int g = gap(rng); g > 0; --g) bytes += static_cast<char>(letter(rng));
        }
        const std::string path = dir.file("gen.asm.1");
        test::writeBytes(path, bytes);
        std::vector<std::string> some;
        for (const std::string& n : names) some.push_back(cp1252ToUtf8(n));
        some.resize(1 + static_cast<std::size_t>(round) % some.size());
        expectSameExtraction(path, some, round % 2 == 0, "round " + std::to_string(round));
    }
}

TEST(WindowedExtraction, RealModelFiles) {
    WURLO_REQUIRE_REALDATA();
    const std::vector<std::string> names = {"DESCRIPTION", "MODELED_BY", "PART_TYPE",
                                            "TITLE",       "MATL",       "BENENNUNG"};
    for (const auto& file : test::realModelFiles()) {
        const std::string name = file.filename().string();
        expectSameExtraction(file.string(), names, name.find(".asm") != std::string::npos, name);
    }
}

TEST(MultiTextSearcher, FindsWhatEachTextFindsAlone) {
    std::mt19937 rng(20261222u);
    const std::vector<std::string> alphabets = {"ab", std::string("\x00\x01\x10\x11", 4), "  x",
                                                "abcdefghijklmnopqrstuvwxyz"};
    const std::size_t lengths[] = {4, 5, 9, 17, 100, 700, 4096};
    test::TempDir dir;
    for (const std::string& alphabet : alphabets) {
        std::uniform_int_distribution<std::size_t> pickByte(0, alphabet.size() - 1);
        const auto randomText = [&](std::size_t length) {
            std::string out(length, '\0');
            for (char& c : out) c = alphabet[pickByte(rng)];
            return out;
        };
        for (int round = 0; round < 30; ++round) {
            // Every third haystack is longer than the stretch the pair table
            // searches before it hands the rest to the literal scanner.
            const std::string haystack = randomText(3000 + rng() % (round % 3 == 0 ? 250000 : 30000));
            // Texts of mixed lengths, some cut from the haystack so that they
            // occur, one a duplicate and one a prefix of another.
            std::vector<std::string> texts;
            for (int t = 0; t < 6; ++t) {
                const std::size_t length = lengths[rng() % std::size(lengths)];
                if (t % 2 == 0 && haystack.size() > length)
                    texts.push_back(haystack.substr(rng() % (haystack.size() - length), length));
                else
                    texts.push_back(randomText(length));
            }
            texts.push_back(texts[0]);
            texts.push_back(texts[1].substr(0, 4));
            const MultiTextSearcher searcher(texts);
            test::writeBytes(dir.path() / "h.prt.1", haystack);
            for (const int64_t from : {int64_t{0}, static_cast<int64_t>(rng() % haystack.size())}) {
                std::vector<int64_t> expected;
                for (const std::string& t : texts) {
                    const auto at = haystack.find(t, static_cast<std::size_t>(from));
                    expected.push_back(at == std::string::npos ? -1 : static_cast<int64_t>(at));
                }
                WindowedBytes inMemory(haystack);
                EXPECT_EQ(searcher.findFirst(inMemory, from), expected) << "in memory, from " << from;
                for (const std::size_t window : {std::size_t{4099}, std::size_t{9000}}) {
                    OpenedModelFile file = openModelFile(dir.file("h.prt.1"), {}, window);
                    ASSERT_TRUE(file.bytes);
                    EXPECT_EQ(searcher.findFirst(*file.bytes, from), expected)
                        << "window " << window << ", from " << from;
                }
            }
        }
    }
}

// The rest of a file goes to the literal scanner piece by piece: a name that
// ends anywhere near the end of a piece, of the window or of the file is
// found where it begins, as one search from the start finds it.
TEST(MultiTextSearcher, NamesEndingNearAPieceOrTheFileEndAreFound) {
    std::mt19937 rng(20270104u);
    test::TempDir dir;
    const std::size_t window = 100000;
    // The scanner's pieces are 256 KiB, counted from the end of the window.
    const int64_t pieceEnd = static_cast<int64_t>(window) + (int64_t{256} << 10);
    const std::vector<std::string> texts = {"NEAR_WINDOW_END", "NEAR_PIECE_END", "NEAR_FILE_END",
                                            "NOWHERE_NAME", "ALSO_NOWHERE"};
    const MultiTextSearcher searcher(texts);
    for (int64_t before = 0; before <= 40; ++before) {
        std::string haystack(400000, '\0');
        for (char& c : haystack) c = static_cast<char>('a' + rng() % 26);
        const auto endAt = [&](int64_t end, const std::string& text) {
            haystack.replace(static_cast<std::size_t>(end - before) - text.size(), text.size(), text);
        };
        endAt(static_cast<int64_t>(window), texts[0]);
        endAt(pieceEnd, texts[1]);
        endAt(static_cast<int64_t>(haystack.size()), texts[2]);
        test::writeBytes(dir.path() / "nah.prt.1", haystack);
        std::vector<int64_t> expected;
        for (const std::string& t : texts) {
            const auto at = haystack.find(t);
            expected.push_back(at == std::string::npos ? -1 : static_cast<int64_t>(at));
        }
        OpenedModelFile file = openModelFile(dir.file("nah.prt.1"), {}, window);
        ASSERT_TRUE(file.bytes);
        EXPECT_EQ(searcher.findFirst(*file.bytes, 0), expected) << before << " bytes before the ends";
    }
}

// A long rest of a file is scanned in parts at once: texts that straddle
// the parts' borders, that occur in several parts or only in the last, and
// that are absent must come out as one pass from the start finds them.
TEST(LiteralScanner, ALongRestScannedInPartsFindsEveryFirstOccurrence) {
    if (!LiteralScanner::built()) GTEST_SKIP() << "built without Vectorscan";
    std::mt19937 rng(20270104u);
    std::string haystack(std::size_t{20} << 20, '\0');
    for (char& c : haystack) c = static_cast<char>('a' + rng() % 26);
    const int64_t from = 70001;
    const auto rest = static_cast<int64_t>(haystack.size()) - from;
    std::vector<std::string> texts;
    const auto place = [&](int64_t at, const std::string& text) {
        haystack.replace(static_cast<std::size_t>(at), text.size(), text);
    };
    // Every border of 2, 3 and 4 parts, with a text across it, one that
    // ends just before it and one that begins on it.
    for (const int64_t parts : {2, 3, 4}) {
        const int64_t stretch = (rest + parts - 1) / parts;
        for (int64_t p = 1; p < parts; ++p) {
            const int64_t border = from + p * stretch;
            const std::string tag = std::to_string(parts) + "_" + std::to_string(p);
            texts.push_back("ACROSS_" + tag);
            place(border - 5, texts.back());
            texts.push_back("BEFORE_" + tag);
            place(border - static_cast<int64_t>(texts.back().size()), texts.back());
            texts.push_back("ON_" + tag);
            place(border, texts.back());
        }
    }
    // Twice, in the first and in the last quarter: the first one counts.
    texts.push_back("TWICE_TEXT");
    place(from + rest / 5, texts.back());
    place(from + rest - 100, texts.back());
    texts.push_back("ONLY_LAST_TEXT");
    place(static_cast<int64_t>(haystack.size()) - 14, texts.back());
    // Before `from` only: not found.
    texts.push_back("BEFORE_FROM");
    place(10, texts.back());
    texts.push_back("NOWHERE_TEXT");

    test::TempDir dir;
    test::writeBytes(dir.path() / "lang.prt.1", haystack);
    const std::shared_ptr<const LiteralScanner> scanner = LiteralScanner::make(texts);
    ASSERT_TRUE(scanner);
    std::vector<int64_t> expected;
    for (const std::string& t : texts) {
        const auto at = haystack.find(t, static_cast<std::size_t>(from));
        expected.push_back(at == std::string::npos ? -1 : static_cast<int64_t>(at));
    }
    // Texts already found before the scan keep where they were found; with
    // no thread to be had, the parts run one after the other.
    for (const int round : {0, 1, 2}) {
        const bool someFound = round == 1;
        std::optional<RefuseThreadStarts> refused;
        if (round == 2) refused.emplace();
        OpenedModelFile file = openModelFile(dir.file("lang.prt.1"));
        ASSERT_TRUE(file.bytes);
        std::vector<int64_t> found(texts.size(), -1);
        std::size_t open = texts.size();
        std::vector<int64_t> want = expected;
        if (someFound) {
            found[0] = want[0] = 3;
            found[1] = want[1] = 4;
            open -= 2;
        }
        scanner->findRemaining(*file.bytes, from, found, open);
        EXPECT_FALSE(file.bytes->failure());
        EXPECT_EQ(found, want);
        EXPECT_EQ(open, static_cast<std::size_t>(std::count(want.begin(), want.end(), -1)));
    }
    // Cut short before the scan: a read error, as in one pass.
    OpenedModelFile file = openModelFile(dir.file("lang.prt.1"));
    ASSERT_TRUE(file.bytes);
    std::filesystem::resize_file(dir.file("lang.prt.1"), haystack.size() - (std::size_t{3} << 20));
    std::vector<int64_t> found(texts.size(), -1);
    std::size_t open = texts.size();
    scanner->findRemaining(*file.bytes, from, found, open);
    ASSERT_TRUE(file.bytes->failure());
    EXPECT_EQ(file.bytes->failure()->kind(), ErrorKind::ReadFailed);
}

TEST(WindowedBytes, AFileCutShortWhileItIsReadIsAReadError) {
    test::TempDir dir;
    const std::string path = dir.file("schrumpft.prt.1");
    std::string bytes(200000, 'x');
    bytes.replace(150000, 9, "BENENNUNG");
    test::writeBytes(path, bytes);
    OpenedModelFile file = openModelFile(path, {}, 4096);
    ASSERT_EQ(file.state, ModelFileState::Read);
    std::filesystem::resize_file(path, 100000);
    NextOccurrence next(*file.bytes, "BENENNUNG");
    EXPECT_EQ(next.from(0), NextOccurrence::npos);
    ASSERT_TRUE(file.bytes->failure());
    EXPECT_EQ(file.bytes->failure()->kind(), ErrorKind::ReadFailed);
    EXPECT_EQ(file.bytes->at(150000), std::nullopt);
}

// The window's run: a file that is cut short between two windows (here
// while the search for the format text goes through it) gives the
// unreadable-file status and no value rather than a value from a file that
// is no longer there.
TEST(WindowedBytes, ARunOnAFileCutShortShowsNoValue) {
    class CuttingHost : public FormHost {
    public:
        void DoEvents() override {
            if (!path.empty()) std::filesystem::resize_file(path, 1000);
            path.clear();
        }
        std::string path;
    } host;
    test::TempDir dir;
    const std::string path = dir.file("schrumpft.prt.1");
    std::string bytes(WindowedBytes::kWindow * 2 + 5000, '\x01');
    bytes.replace(100, 10, "#BasicData");
    bytes.replace(WindowedBytes::kWindow + 100, 9, "BENENNUNG");
    bytes.replace(WindowedBytes::kWindow + 109, 12, "z_WELLE_40\xF7\x13");
    test::writeBytes(path, bytes);
    Form1 form;
    form.host = &host;
    form.txt_Pfad = dir.path().string();
    form.lbl_File = path;
    form.List_param.Clear();
    form.List_param.AddItem("BENENNUNG");
    form.Parametersuche();
    ASSERT_EQ(form.List_ergeb.ListCount(), 1);
    EXPECT_EQ(form.List_ergeb.items[0], "WELLE_40");

    host.path = path;
    form.Parametersuche();
    EXPECT_EQ(form.lastModelFileState, ModelFileState::Unreadable);
    ASSERT_TRUE(form.lastModelFileError);
    EXPECT_EQ(form.lastModelFileError->message(), "read error");
    EXPECT_EQ(form.lbl_status, std::string(kStatusUnreadablePrefix) + path);
    EXPECT_TRUE(form.List_ergeb.items.empty());
    form.host = &defaultFormHost();
}

TEST(ReadOnlyFile, OnlyARegularFileIsRead) {
    test::TempDir dir;
    test::writeBytes(dir.path() / "teil.prt.1", "abc");
    std::filesystem::create_directory(dir.path() / "ordner.prt.1");
    struct Row {
        const char* name;
        bool opens;
        ErrorKind kind;
        const char* message;
    };
    const Row rows[] = {
        {"teil.prt.1", true, ErrorKind::Other, ""},
        {"ordner.prt.1", false, ErrorKind::IsAFolder, "is a folder"},
        {"fehlt.prt.1", false, ErrorKind::NotFound, "no such file"},
        {"fehlt/tiefer.prt.1", false, ErrorKind::NotFound, "no such file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Result<ReadOnlyFile> file = ReadOnlyFile::open(dir.file(row.name));
        ASSERT_EQ(file.ok(), row.opens);
        if (!row.opens) {
            EXPECT_EQ(file.error().kind(), row.kind);
            EXPECT_EQ(file.error().message(), row.message);
        }
    }
}

#ifndef _WIN32
// A FIFO without a writer would block a plain open forever, and a read from
// it later; it is refused as soon as its descriptor is looked at.
TEST(ReadOnlyFile, AFifoIsAReadErrorAndNeverBlocks) {
    test::TempDir dir;
    const std::string fifo = dir.file("rohr.prt.1");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Result<ReadOnlyFile> file = ReadOnlyFile::open(fifo);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error().message(), "read error");
    const OpenedModelFile opened = openModelFile(fifo);
    EXPECT_EQ(opened.state, ModelFileState::Unreadable);
}
#endif

}  // namespace
}  // namespace wurlo
