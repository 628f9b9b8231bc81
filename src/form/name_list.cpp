// Editing the list of parameter names: "+", "-", "Liste löschen" and a
// click on an entry.
#include "form/form1.h"
#include "text/cp1252.h"

namespace wurlo {

void Form1::cmd_add_Click() {
    // Nothing is tested: an empty or repeated name is added all the same.
    txt_feed = upperCaseCp1252Letters(txt_feed);
    List_param.AddItem(txt_feed);
}

void Form1::txt_feed_KeyPress(int& KeyAscii) {
    constexpr int kEnter = 13;
    if (KeyAscii != kEnter) return;
    cmd_add_Click();
    // Typing on after Enter starts the next name instead of extending this one.
    txt_feed.clear();
}

void Form1::cdm_rem_Click() {
    if (List_param.ListIndex < 0 || List_param.ListIndex >= List_param.ListCount()) return;
    List_param.RemoveItem(List_param.ListIndex);
}

void Form1::cmd_clear_Click() {
    List_param.Clear();
}

void Form1::List_param_Click() {
    const int64_t index = List_param.ListIndex;
    if (index < 0 || index >= List_param.ListCount()) return;
    lbl_cnt = std::to_string(index);
    txt_feed = List_param.items[static_cast<std::size_t>(index)];
}

}  // namespace wurlo
