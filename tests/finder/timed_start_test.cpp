#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "form/form1.h"
#include "tests/support/fake_form_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree.h"

namespace wurlo {
namespace {

using test::FakeFormHost;
using test::folderText;
using test::makeTree;
using test::TempDir;

// A local wall-clock time on an ordinary day.
std::chrono::system_clock::time_point localTime(int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 5;
    tm.tm_mday = 12;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

struct TimedStart : ::testing::Test {
    TimedStart() {
        makeTree(tmp.path(), {"a.prt.1"});
        form.host = &host;
        form.lbl_Dir = folderText(tmp.path());
        form.txt_Pfad = folderText(reports.path());
    }

    // Ticks once at the given time; true when the tick ran a batch.
    bool tickAt(int hour, int minute, int second) {
        host.now = localTime(hour, minute, second);
        const int64_t before = form.lngMatchCount;
        form.Timer1_Timer();
        return form.lngMatchCount != before;
    }

    TempDir tmp;
    TempDir reports;
    FakeFormHost host;
    Form1 form;
};

TEST_F(TimedStart, ClockIsTwoDigitTwentyFourHourTime) {
    struct Row {
        int h, m, s;
        const char* text;
    };
    const Row rows[] = {
        {9, 5, 0, "09:05:00"}, {0, 0, 7, "00:00:07"}, {23, 59, 59, "23:59:59"}, {13, 4, 30, "13:04:30"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_FALSE(tickAt(row.h, row.m, row.s));
        EXPECT_EQ(form.lbl_time, row.text);
    }
}

TEST_F(TimedStart, StartsWhenTheChosenHourIsTheClocksHour) {
    struct Row {
        const char* name;
        const char* choice;
        int h, m, s;
        bool runs;
    };
    const Row rows[] = {
        {"no choice", "keine", 14, 0, 0, false},
        {"a second before the hour", "14", 13, 59, 59, false},
        {"the turn of the hour", "14", 14, 0, 0, true},
        {"chosen while the hour runs", "14", 14, 35, 10, true},
        {"midnight", "00", 0, 0, 0, true},
        {"just before one o'clock", "00", 0, 59, 59, true},
        {"one digit never matches", "1", 1, 0, 0, false},
        {"capital Keine is an hour no clock has", "Keine", 14, 0, 0, false},
        {"empty text", "", 14, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        form.combo_zeit = row.choice;
        EXPECT_EQ(tickAt(row.h, row.m, row.s), row.runs);
        EXPECT_EQ(form.combo_zeit, row.runs ? "keine" : row.choice);
    }
    EXPECT_TRUE(host.boxes.empty()) << "a timed run asks nothing";
}

TEST_F(TimedStart, ChoiceIsResetBeforeTheRunAndStartsOneRunOnly) {
    form.combo_zeit = "14";
    std::vector<std::string> choiceDuringRun;
    host.onDoEvents = [&] { choiceDuringRun.push_back(form.combo_zeit); };
    EXPECT_TRUE(tickAt(14, 0, 0));
    ASSERT_FALSE(choiceDuringRun.empty());
    EXPECT_EQ(choiceDuringRun.front(), "keine");
    EXPECT_FALSE(tickAt(14, 0, 1));
    EXPECT_FALSE(tickAt(14, 0, 0)) << "the same hour the next day";
}

TEST_F(TimedStart, TheHostHearsOfEveryTimedRunAndOfNoOtherRun) {
    form.cmd_verzeichnis_Click();
    EXPECT_EQ(host.timedRunsFinished, 0) << "a run by the button";
    form.combo_zeit = "14";
    EXPECT_TRUE(tickAt(14, 0, 0));
    EXPECT_EQ(host.timedRunsFinished, 1);
    EXPECT_FALSE(tickAt(14, 0, 1));
    EXPECT_EQ(host.timedRunsFinished, 1);
    // Due while busy: told when the postponed run has run.
    form.combo_zeit = "15";
    {
        ExtractionGuard extraction(form);
        EXPECT_FALSE(tickAt(15, 0, 0));
    }
    EXPECT_EQ(host.timedRunsFinished, 1);
    EXPECT_TRUE(tickAt(15, 0, 1));
    EXPECT_EQ(host.timedRunsFinished, 2);
}

TEST_F(TimedStart, DueDuringABatchRunStartsWhenThatRunEnds) {
    form.combo_zeit = "14";
    host.now = localTime(14, 0, 0);
    int ticksInside = 0;
    host.onDoEvents = [&] {
        if (ticksInside++ == 0) form.Timer1_Timer();  // the timer ticks inside the button's run
    };
    form.cmd_verzeichnis_Click();
    EXPECT_EQ(form.combo_zeit, "keine");
    EXPECT_EQ(form.lngMatchCount, 2) << "the button's run, then the timed one";
    EXPECT_EQ(form.List1.ListCount(), 1);
}

TEST_F(TimedStart, DueDuringAnExtractionStartsAtTheFirstIdleTick) {
    form.combo_zeit = "14";
    {
        ExtractionGuard extraction(form);
        EXPECT_FALSE(tickAt(14, 0, 0));
        EXPECT_EQ(form.combo_zeit, "keine");
        EXPECT_FALSE(tickAt(14, 0, 1)) << "still busy";
    }
    EXPECT_TRUE(tickAt(14, 0, 2));
    EXPECT_FALSE(tickAt(14, 0, 3));
}

}  // namespace
}  // namespace wurlo
