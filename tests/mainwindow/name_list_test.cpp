// "+", "-", "Liste löschen" and a click on an entry of the name list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/form1.h"

namespace wurlo {
namespace {

using Names = std::vector<std::string>;

TEST(NameList, AddUpperCasesAndAppendsWhateverIsTyped) {
    struct Row {
        const char* typed;
        const char* added;
    };
    const Row rows[] = {
        {"benennung", "BENENNUNG"},
        {"BENENNUNG", "BENENNUNG"},  // already in the list: added again
        {"länge_ö_ü", "LÄNGE_Ö_Ü"},  // letters of Windows-1252 too
        {"maß 2", "MAß 2"},          // ß has no capital of its own there
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // A new form already holds BENENNUNG in List_param, so the expected list has two entries
        // even when the typed text is empty.
        Form1 form;
        form.List_param.ListIndex = 0;
        form.txt_feed = row.typed;
        form.cmd_add_Click();
        EXPECT_EQ(form.txt_feed, row.added);
        EXPECT_EQ(form.List_param.items, (Names{"BENENNUNG", row.added}));
        EXPECT_EQ(form.List_param.ListIndex, 0) << "the selection does not change";
    }
}

TEST(NameList, EnterAddsTheNameAndEmptiesTheBoxForTheNext) {
    Form1 form;
    for (const char* typed : {"description", "modeled_by"}) {
        form.txt_feed += typed;  // typed on after Enter, as a user does
        int key = 13;
        form.txt_feed_KeyPress(key);
        EXPECT_EQ(form.txt_feed, "");
    }
    EXPECT_EQ(form.List_param.items, (Names{"BENENNUNG", "DESCRIPTION", "MODELED_BY"}));
    int other = 'a';
    form.txt_feed = "x";
    form.txt_feed_KeyPress(other);
    EXPECT_EQ(form.txt_feed, "x") << "only Enter adds";
    EXPECT_EQ(form.List_param.ListCount(), 3);
}

TEST(NameList, RemoveTakesOnlyTheSelectedEntry) {
    Form1 form;
    form.List_param.items = {"A", "B", "C", "D", "E"};
    form.List_ergeb.items = {"1", "2", "3", "4", "5"};
    form.txt_feed = "typed";
    form.lbl_cnt = "5";

    form.cdm_rem_Click();  // nothing selected
    EXPECT_EQ(form.List_param.items, (Names{"A", "B", "C", "D", "E"}));

    // Index 2 counts from zero and means "C". The names shrink to four while List_ergeb keeps five
    // values, so the two lists no longer correspond by index until another run.
    form.List_param.ListIndex = 2;
    form.cdm_rem_Click();
    EXPECT_EQ(form.List_param.items, (Names{"A", "B", "D", "E"}));
    EXPECT_EQ(form.txt_feed, "typed");
    EXPECT_EQ(form.lbl_cnt, "5");
    EXPECT_EQ(form.List_ergeb.items.size(), 5u) << "the values of the last run stay";
}

TEST(NameList, RemoveAfterAddStillTakesTheSelectedEntry) {
    Form1 form;
    form.List_param.items = {"A", "B", "C"};
    form.List_param.ListIndex = 1;
    // The click puts "B" into txt_feed, and the typed text then replaces it. Removal goes by
    // ListIndex, still 1, and not by the text or the entry added last, so "B" goes and "NEU"
    // stays.
    form.List_param_Click();
    form.txt_feed = "neu";
    form.cmd_add_Click();
    form.cdm_rem_Click();
    EXPECT_EQ(form.List_param.items, (Names{"A", "C", "NEU"}));
}

TEST(NameList, ClearEmptiesOnlyTheList) {
    Form1 form;
    form.List_param.items = {"A", "B"};
    form.List_ergeb.items = {"1", "2"};
    form.txt_feed = "X";
    form.lbl_cnt = "1";
    form.cmd_clear_Click();
    EXPECT_TRUE(form.List_param.items.empty());
    EXPECT_EQ(form.txt_feed, "X");
    EXPECT_EQ(form.lbl_cnt, "1");
    EXPECT_EQ(form.List_ergeb.items.size(), 2u);
    form.cmd_clear_Click();  // on an empty list
    form.cdm_rem_Click();
    EXPECT_TRUE(form.List_param.items.empty());
}

TEST(NameList, ClickCopiesIndexAndText) {
    Form1 form;
    form.List_param.items = {"A", "B", "C"};
    form.List_param.ListIndex = 2;
    form.List_param_Click();
    // After a click lbl_cnt holds the zero-based index, not the number of entries.
    EXPECT_EQ(form.lbl_cnt, "2");
    EXPECT_EQ(form.txt_feed, "C");

    form.List_param.ListIndex = -1;  // a click beside the entries
    // With no entry selected the handler must return before it reads the list, and the values of
    // the last click stay.
    form.List_param_Click();
    EXPECT_EQ(form.lbl_cnt, "2");
    EXPECT_EQ(form.txt_feed, "C");
}

}  // namespace
}  // namespace wurlo
