#include "form/batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "finder/cfindfile.h"
#include "form/form1.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/real_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree.h"
#include "text/name_match.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;
using test::FakeFormHost;
using test::folderText;
using test::makeTree;
using test::TempDir;

const std::string kSep(1, static_cast<char>(fs::path::preferred_separator));
const std::string kQuestionText =
    "Wollen Sie jetzt das gesamte Verzeichnis nach Parametern durchsuchen lassen ?";
const std::string kStopped = "Die Suche wurde abgebrochen !";
const std::string kNothing = "Keine Dateien gefunden";

// A form over a temporary tree, with the recording host.
struct BatchFixture : ::testing::Test {
    BatchFixture() {
        form.host = &host;
        form.Frame3.Visible = true;
        root = folderText(tmp.path());
        form.lbl_Dir = root;
        // The reports of the processed files go beside the tree, never into
        // the folder the tests run in.
        form.txt_Pfad = folderText(reports.path());
    }

    // The question names the folder the run would go through.
    [[nodiscard]] std::string question() const { return kQuestionText + "\n" + root; }

    [[nodiscard]] std::string at(const std::string& relative) const {
        std::string path = root;
        for (const char c : "/" + relative) path += (c == '/') ? kSep[0] : c;
        return path;
    }

    TempDir tmp;
    TempDir reports;
    FakeFormHost host;
    Form1 form;
    std::string root;
};

using BatchRun = BatchFixture;

TEST_F(BatchRun, CollectsPartsThenAssembliesAndProcessesThemInThatOrder) {
    makeTree(tmp.path(), {"sub/a2.asm.1", "sub/p3.prt.1", "z.asm.1", "p2.prt.10", "p2.prt.9", "x.prt.1/",
                          "readme.txt", "sub/deeper/p4.PRT.2"});
    ASSERT_EQ(form.nSearch, nullptr);
    std::vector<std::string> processed;
    const Result<BatchSummary> result = runDirectoryBatch(form, [&](int64_t index) {
        EXPECT_EQ(form.lbl_File, form.List1.items[static_cast<std::size_t>(index)]);
        processed.push_back(form.lbl_File);
    });
    const std::vector<std::string> expected = {at("p2.prt.9"),     at("p2.prt.10"),           at("x.prt.1"),
                                               at("sub/p3.prt.1"), at("sub/deeper/p4.PRT.2"), at("z.asm.1"),
                                               at("sub/a2.asm.1")};
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result->processed, 7);
    EXPECT_EQ(form.List1.items, expected);
    EXPECT_EQ(processed, expected);
    EXPECT_TRUE(form.List1.Visible);
    EXPECT_FALSE(form.Frame3.Visible);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_NE(form.nSearch, nullptr) << "the run makes the finder it needs";
    EXPECT_FALSE(form.IsBusy());
}

TEST_F(BatchRun, SearchPassesShowTheStopImageAndTheBusyPointer) {
    makeTree(tmp.path(), {"a.prt.1", "b.asm.1"});
    struct Seen {
        bool busy;
        bool stopEnabled;
        bool stopVisible;
    };
    std::vector<Seen> atMatches;
    host.onDoEvents = [&] {
        if (form.List1.ListCount() > static_cast<int64_t>(atMatches.size()))
            atMatches.push_back({host.busy, form.img_stop.Enabled, form.img_stop.Visible});
    };
    form.img_stop = {false, false};
    std::vector<bool> busyWhileProcessing;
    (void)runDirectoryBatch(form, [&](int64_t) { busyWhileProcessing.push_back(host.busy); });

    ASSERT_EQ(atMatches.size(), 2U);
    for (const Seen& seen : atMatches) {
        EXPECT_TRUE(seen.busy);
        EXPECT_TRUE(seen.stopEnabled);
        EXPECT_TRUE(seen.stopVisible);
    }
    EXPECT_EQ(busyWhileProcessing, (std::vector<bool>{false, false}));
    EXPECT_EQ(host.pointerChanges, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(form.img_stop.Enabled);
    EXPECT_FALSE(form.img_stop.Visible);
}

TEST_F(BatchRun, MatchCountKeepsGrowingAcrossRuns) {
    makeTree(tmp.path(), {"a.prt.1", "b.prt.1", "c.prt.1", "d.asm.1", "sub/e.asm.1"});
    std::vector<std::string> statuses;
    // Only the counts: the extraction puts its own texts there in between.
    host.onDoEvents = [&] {
        const std::string& status = form.lbl_status;
        const bool count = !status.empty() && status.find_first_not_of("0123456789") == std::string::npos;
        if (count && (statuses.empty() || statuses.back() != status)) statuses.push_back(status);
    };
    (void)runDirectoryBatch(form);
    fs::remove(tmp.path() / "a.prt.1");
    fs::remove(tmp.path() / "b.prt.1");
    (void)runDirectoryBatch(form);
    EXPECT_EQ(statuses, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(form.lngMatchCount, 8);
    EXPECT_EQ(form.List1.ListCount(), 3) << "List1 holds the second run only";
}

TEST_F(BatchRun, StopDuringFirstPassKeepsWhatTheStartFolderHolds) {
    makeTree(tmp.path(), {"p1.prt.1", "p2.prt.1", "a1.asm.1", "sub/p3.prt.1", "sub/a2.asm.1"});
    // The user clicks the stop image while the first match is being shown.
    host.onDoEvents = [&] {
        if (form.lbl_status == "1" && !form.bStopSearch) form.img_stop_Click();
    };
    std::vector<std::string> processed;
    (void)runDirectoryBatch(form, [&](int64_t) { processed.push_back(form.lbl_File); });
    // The start folder's listing runs to its end, sub is never entered, and
    // the second pass still collects the start folder's assembly.
    const std::vector<std::string> expected = {at("p1.prt.1"), at("p2.prt.1"), at("a1.asm.1")};
    EXPECT_EQ(form.List1.items, expected);
    EXPECT_EQ(processed, expected) << "the stop shortens the search, not the processing";
    EXPECT_EQ(host.boxTexts(), (std::vector<std::string>{kStopped}));
    EXPECT_TRUE(form.cmd_verzeichnis.Enabled);
}

TEST_F(BatchRun, StopDuringProcessingEndsTheRunAfterTheFileInHand) {
    // With one job and with workers: the stop asked after the second file
    // lets no further file begin, and the summary says how far it came.
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        makeTree(tmp.path(), {"a.prt.1", "b.prt.1", "c.prt.1", "d.prt.1", "e.prt.1"});
        form.lbl_stop = "0";
        host.boxes.clear();
        BatchOptions options;
        options.jobs = jobs;
        std::vector<std::string> statuses;
        options.afterEachFile = [&](int64_t index) {
            EXPECT_TRUE(form.img_stop.Enabled && form.img_stop.Visible) << "the stop picture answers";
            if (index == 1) form.img_stop_Click();
        };
        host.onDoEvents = [&] {
            if (statuses.empty() || statuses.back() != form.lbl_status) statuses.push_back(form.lbl_status);
        };
        const Result<BatchSummary> run = runDirectoryBatch(form, options);
        ASSERT_TRUE(run.ok());
        EXPECT_TRUE(run->stopped);
        EXPECT_EQ(run->collected, 5);
        EXPECT_EQ(run->processed, 2);
        EXPECT_EQ(host.boxTexts(), (std::vector<std::string>{kStopped}));
        EXPECT_FALSE(form.img_stop.Enabled || form.img_stop.Visible);
        EXPECT_EQ(batchSummaryStatus(*run), "Abgebrochen: 2 von 5 gelesen, 2 gespeichert, 0 Fehler");
        for (const std::string& status : statuses)
            EXPECT_NE(status, "please wait...") << "the count stays in the status line while files are read";
    }
}

TEST_F(BatchRun, StopWhileAFileIsReadIsTakenBeforeTheNextFile) {
    makeTree(tmp.path(), {"a.prt.1", "b.prt.1", "c.prt.1"});
    form.List_param.items = {"A", "B", "C"};
    std::vector<std::string> shown;
    host.onDoEvents = [&] {
        if (shown.empty() || shown.back() != form.lbl_status) shown.push_back(form.lbl_status);
        // The click comes while the second file's names are searched.
        if (form.lbl_status == "Datei 2 von 3" && !form.bStopSearch) form.img_stop_Click();
    };
    BatchOptions options;
    options.jobs = 1;
    const Result<BatchSummary> run = runDirectoryBatch(form, options);
    ASSERT_TRUE(run.ok());
    EXPECT_TRUE(run->stopped);
    EXPECT_EQ(run->processed, 2);
    EXPECT_EQ(form.lbl_File, at("b.prt.1"));
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Datei 1 von 3"), shown.end());
}

TEST_F(BatchRun, StopMessageShowsOnEveryOddClickAcrossRuns) {
    makeTree(tmp.path(), {"a.prt.1", "sub/b.prt.1"});
    int clicksThisRun = 0;
    int clicksWanted = 0;
    host.onDoEvents = [&] {
        while (clicksThisRun < clicksWanted) {
            ++clicksThisRun;
            form.img_stop_Click();
        }
    };
    auto runWithClicks = [&](int clicks) {
        clicksThisRun = 0;
        clicksWanted = clicks;
        host.boxes.clear();
        (void)runDirectoryBatch(form);
        return host.boxTexts();
    };
    EXPECT_EQ(runWithClicks(2), (std::vector<std::string>{kStopped})) << "first click shows it, second not";
    EXPECT_EQ(runWithClicks(1), (std::vector<std::string>{kStopped})) << "third click, in the next run";
    EXPECT_EQ(runWithClicks(1), (std::vector<std::string>{})) << "fourth click";
    EXPECT_EQ(form.List1.items, (std::vector<std::string>{at("a.prt.1")})) << "it stopped all the same";
    EXPECT_EQ(runWithClicks(0), (std::vector<std::string>{}));
    EXPECT_EQ(form.List1.items, (std::vector<std::string>{at("a.prt.1"), at("sub/b.prt.1")}))
        << "a run after a stopped one searches the whole tree again";
}

TEST_F(BatchRun, NothingFoundSaysSoOnceAfterBothPasses) {
    makeTree(tmp.path(), {"readme.txt", "sub/drawing.drw.1"});
    form.List1.AddItem("from an earlier run");
    const Result<BatchSummary> result =
        runDirectoryBatch(form, [](int64_t) { ADD_FAILURE() << "nothing to process"; });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), ErrorKind::NotFound);
    EXPECT_TRUE(host.boxTexts().empty()) << "the run itself shows no box";

    form.Verzeichnissuche();
    EXPECT_EQ(host.boxTexts(), (std::vector<std::string>{kNothing}));
    EXPECT_EQ(host.boxes[0].buttons, MsgBoxButtons::OK);
    EXPECT_EQ(form.List1.ListCount(), 0);
    EXPECT_TRUE(form.List1.Visible);
    EXPECT_FALSE(form.Frame3.Visible);
    EXPECT_FALSE(host.busy);
}

TEST_F(BatchRun, FinderErrorEndsTheRunAndRestoresTheWindow) {
    makeTree(tmp.path(), {"a.prt.1", "b.asm.1"});
    host.onDoEvents = [&] {
        if (form.List1.ListCount() == 1) throw std::runtime_error("the event pump failed");
    };
    const Result<BatchSummary> result =
        runDirectoryBatch(form, [](int64_t) { ADD_FAILURE() << "no processing"; });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), ErrorKind::Other);
    EXPECT_NE(result.error().message().find("the event pump failed"), std::string::npos);
    EXPECT_FALSE(host.busy);
    EXPECT_FALSE(form.img_stop.Enabled);
    EXPECT_FALSE(form.img_stop.Visible);
    EXPECT_EQ(form.List1.items, (std::vector<std::string>{at("a.prt.1")})) << "the second pass never ran";
    EXPECT_FALSE(form.IsBusy());

    form.List1.Clear();
    form.Verzeichnissuche();
    EXPECT_EQ(host.boxTexts(), (std::vector<std::string>{"Fehler bei sStartSearch"})) << "the window says it";

    host.onDoEvents = nullptr;
    EXPECT_TRUE(runDirectoryBatch(form).ok()) << "the next run works again";
}

TEST_F(BatchRun, FinderMadeElsewhereIsWiredToTheForm) {
    makeTree(tmp.path(), {"a.prt.1"});
    form.nSearch = std::make_unique<cFindFile>();
    (void)runDirectoryBatch(form);
    EXPECT_EQ(form.List1.items, (std::vector<std::string>{at("a.prt.1")}));
    EXPECT_GT(host.doEventsCalls, 0);
}

TEST_F(BatchRun, EveryFileLeavesItsReportAndTheLastOneProcessedWins) {
    // Two versions of one model and an assembly: all three are extracted,
    // the two versions write the same report, and the higher one, processed
    // later, is what that report holds when the run ends.
    const fs::path examples = WURLO_EXAMPLES;
    fs::create_directories(tmp.path() / "sub");
    fs::copy_file(examples / "deckel.prt.6", tmp.path() / "teil.prt.9");
    fs::copy_file(examples / "ritzel_z17.prt.2", tmp.path() / "sub" / "teil.prt.10");
    fs::copy_file(examples / "getriebe.asm.3", tmp.path() / "getriebe.asm.3");
    const fs::path out = tmp.path() / "out";
    fs::create_directory(out);
    form.txt_Pfad = folderText(out);

    std::vector<std::string> saved;
    (void)runDirectoryBatch(form, [&](int64_t) {
        EXPECT_TRUE(form.LastReportSaved()) << form.lbl_File;
        saved.push_back(form.Pfad);
    });
    ASSERT_EQ(saved.size(), 3U);
    EXPECT_EQ(saved[0], saved[1]);
    EXPECT_EQ(fs::path(saved[2]).filename(), "getriebe__Parameter.txt");
    const std::string teil = test::readBytes(out / "teil__Parameter.txt");
    EXPECT_NE(teil.find(at("sub/teil.prt.10")), std::string::npos);
    EXPECT_NE(teil.find("Ritzel z17 m2.5"), std::string::npos);
    EXPECT_EQ(teil.find("Lagerdeckel"), std::string::npos);
    // The window shows the last file processed.
    EXPECT_EQ(form.lbl_File, at("getriebe.asm.3"));
    EXPECT_EQ(form.List_ergeb.items, (std::vector<std::string>{"Stirnradgetriebe 2-stufig"}));
    EXPECT_FALSE(form.List_ASM.items.empty());
}

TEST_F(BatchRun, RealModelTreeIsCollectedInFullAndEveryFileReported) {
    WURLO_REQUIRE_REALDATA();
    form.lbl_Dir = folderText(*test::realDataDir());
    std::vector<std::string> parts;
    std::vector<std::string> assemblies;
    // The finder writes every separator as the system's own.
    for (fs::path file : test::realModelFiles()) {
        file.make_preferred();
        const std::string name = folderText(file.filename());
        if (wildcardMatch("*.prt.*", name))
            parts.push_back(folderText(file));
        else if (wildcardMatch("*.asm.*", name))
            assemblies.push_back(folderText(file));
    }
    ASSERT_FALSE(parts.empty());
    ASSERT_FALSE(assemblies.empty());

    int64_t saved = 0;
    const Result<BatchSummary> result =
        runDirectoryBatch(form, [&](int64_t) { saved += form.LastReportSaved() ? 1 : 0; });
    ASSERT_TRUE(result.ok());
    const auto split = form.List1.items.begin() + static_cast<std::ptrdiff_t>(parts.size());
    std::vector<std::string> collectedParts(form.List1.items.begin(), split);
    std::vector<std::string> collectedAssemblies(split, form.List1.items.end());
    std::sort(collectedParts.begin(), collectedParts.end());
    std::sort(collectedAssemblies.begin(), collectedAssemblies.end());
    std::sort(parts.begin(), parts.end());
    std::sort(assemblies.begin(), assemblies.end());
    EXPECT_EQ(collectedParts, parts);
    EXPECT_EQ(collectedAssemblies, assemblies);
    EXPECT_EQ(saved, form.List1.ListCount());
}

TEST_F(BatchRun, TheWindowsRunKeepsItsSummaryForTheResultsTable) {
    const fs::path examples = WURLO_EXAMPLES;
    fs::copy_file(examples / "ritzel_z17.prt.2", tmp.path() / "ritzel_z17.prt.2");
    fs::copy_file(examples / "getriebe.asm.3", tmp.path() / "getriebe.asm.3");
    form.List_param.items = {"BENENNUNG", "GEWICHT"};
    form.Verzeichnissuche();
    EXPECT_EQ(form.batchTableRuns, 1);

    const ResultTable& t = form.batchTable;
    EXPECT_EQ(t.header, (std::vector<std::string>{"Datei", "BENENNUNG", "GEWICHT", "Bauteile"}));
    ASSERT_EQ(t.rows.size(), 2U);
    EXPECT_EQ(t.rows[0][0].text, at("ritzel_z17.prt.2"));
    EXPECT_EQ(t.rows[0][1].text, "Ritzel z17 m2.5");
    EXPECT_EQ(t.rows[0][3].kind, TableCell::Kind::Empty);
    EXPECT_EQ(t.rows[1][0].text, at("getriebe.asm.3"));
    EXPECT_EQ(t.rows[1][1].text, "Stirnradgetriebe 2-stufig");
    EXPECT_EQ(t.rows[1][3].kind, TableCell::Kind::Number);
    EXPECT_EQ(t.rows[1][3].number, 12);

    // A run that finds nothing leaves an empty summary, not the last one.
    fs::remove(tmp.path() / "ritzel_z17.prt.2");
    fs::remove(tmp.path() / "getriebe.asm.3");
    form.Verzeichnissuche();
    EXPECT_TRUE(form.batchTable.rows.empty());
}

using BatchButton = BatchFixture;

TEST_F(BatchButton, YesRunsTheBatch) {
    makeTree(tmp.path(), {"a.prt.1"});
    form.cmd_verzeichnis_Click();
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes[0].text, question());
    EXPECT_EQ(host.boxes[0].buttons, MsgBoxButtons::YesNo);
    EXPECT_EQ(form.List1.items, (std::vector<std::string>{at("a.prt.1")}));
}

TEST_F(BatchButton, NoLeavesEverythingAsItWas) {
    makeTree(tmp.path(), {"a.prt.1"});
    form.List1.AddItem("kept");
    host.answers = {MsgBoxResult::No};
    form.cmd_verzeichnis_Click();
    EXPECT_EQ(host.boxTexts(), (std::vector<std::string>{question()}));
    EXPECT_EQ(form.List1.items, (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(form.Frame3.Visible);
    EXPECT_EQ(form.lngMatchCount, 0);
    EXPECT_EQ(form.nSearch, nullptr);
    EXPECT_TRUE(host.pointerChanges.empty());
}

TEST_F(BatchButton, WindowRunEndsWithItsSummaryInTheStatusLine) {
    makeTree(tmp.path(), {"a.prt.1", "b.asm.1"});
    fs::create_directories(reports.path() / "b__Parameter.txt");  // the second report cannot be written
    form.Verzeichnissuche();
    EXPECT_EQ(form.lbl_status, "Fertig: 2 von 2 gelesen, 1 gespeichert, 1 Fehler");
}

TEST_F(BatchButton, DroppedFolderIsNamedInTheQuestionAndTakenOnlyOnYes) {
    makeTree(tmp.path(), {"drop/a.prt.1"});
    const std::string dropped = at("drop");
    form.Dir1.Path = root;
    form.lbl_Dir = root;
    form.File1.Path = root;
    host.answers = {MsgBoxResult::No};
    form.dropFolder(dropped);
    EXPECT_EQ(host.boxTexts(), (std::vector<std::string>{kQuestionText + "\n" + dropped}));
    EXPECT_EQ(form.Dir1.Path, root) << "the file panel stays where it was";
    EXPECT_EQ(form.File1.Path, root);
    EXPECT_EQ(form.lbl_Dir, root);
    EXPECT_EQ(form.List1.ListCount(), 0);

    host.answers = {MsgBoxResult::Yes};
    form.dropFolder(dropped);
    EXPECT_EQ(form.Dir1.Path, dropped);
    EXPECT_EQ(form.lbl_Dir, dropped);
    EXPECT_EQ(form.List1.items, (std::vector<std::string>{at("drop/a.prt.1")}));
}

TEST_F(BatchButton, StartsInsideARunAreRefused) {
    makeTree(tmp.path(), {"a.prt.1", "b.prt.1", "sub/c.asm.1"});
    bool tried = false;
    host.onDoEvents = [&] {
        if (tried || form.List1.ListCount() != 1) return;
        tried = true;
        // The file panel shown again and the button clicked, or the run
        // started by any other route, while the first search is running.
        form.cmd_verzeichnis_Click();
        form.Verzeichnissuche();
        EXPECT_EQ(runDirectoryBatch(form).error().kind(), ErrorKind::Busy);
    };
    form.cmd_verzeichnis_Click();
    EXPECT_TRUE(tried);
    EXPECT_EQ(host.boxTexts(), (std::vector<std::string>{question()})) << "no second question";
    EXPECT_EQ(form.List1.items, (std::vector<std::string>{at("a.prt.1"), at("b.prt.1"), at("sub/c.asm.1")}));
    EXPECT_EQ(form.lngMatchCount, 3);
}

TEST_F(BatchButton, WindowRunKeepsOneSummaryRowPerFileInProcessingOrder) {
    makeTree(tmp.path(), {"sub/b.asm.1", "a.prt.1", "sub/c.prt.2"});
    form.List_param.items = {"BENENNUNG", "MATERIAL"};
    form.Verzeichnissuche();
    EXPECT_EQ(form.batchTableRuns, 1);
    EXPECT_EQ(form.batchTable.header,
              (std::vector<std::string>{"Datei", "BENENNUNG", "MATERIAL", "Bauteile"}));
    std::vector<std::string> files;
    for (const auto& row : form.batchTable.rows) {
        EXPECT_EQ(row.size(), form.batchTable.header.size());
        files.push_back(row.front().text);
    }
    EXPECT_EQ(files, (std::vector<std::string>{at("a.prt.1"), at("sub/c.prt.2"), at("sub/b.asm.1")}));

    // A second run starts a table of its own, with the names of its start.
    std::filesystem::remove(tmp.path() / "a.prt.1");
    form.List_param.items = {"BENENNUNG"};
    form.Verzeichnissuche();
    EXPECT_EQ(form.batchTableRuns, 2);
    EXPECT_EQ(form.batchTable.header, (std::vector<std::string>{"Datei", "BENENNUNG", "Bauteile"}));
    EXPECT_EQ(form.batchTable.rows.size(), 2U);
}

TEST_F(BatchButton, RefusedRunLeavesTheSummaryOfTheRunInProgress) {
    makeTree(tmp.path(), {"a.prt.1", "b.prt.1"});
    int nested = 0;
    host.onDoEvents = [&] {
        if (form.List1.ListCount() != 1 || nested > 0) return;
        ++nested;
        form.Verzeichnissuche();
    };
    form.Verzeichnissuche();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(form.batchTableRuns, 1);
    EXPECT_EQ(form.batchTable.rows.size(), 2U);
}

TEST_F(BatchButton, RefusedWhileAnExtractionRuns) {
    makeTree(tmp.path(), {"a.prt.1"});
    {
        ExtractionGuard extraction(form);
        form.cmd_verzeichnis_Click();
        form.Verzeichnissuche();
    }
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(form.List1.ListCount(), 0);
    form.cmd_verzeichnis_Click();
    EXPECT_EQ(form.List1.ListCount(), 1);
}

}  // namespace
}  // namespace wurlo
