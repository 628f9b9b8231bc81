#include "engine/form1.h"

#include <iostream>

#include "finder/cfindfile.h"

namespace wurlo {

void ListBox::RemoveItem(int64_t index) {
    if (index < 0 || index >= ListCount()) return;
    items.erase(items.begin() + index);
    // Removing the selected entry leaves nothing selected; the selection of
    // an entry behind the removed one moves up with it.
    if (index == ListIndex)
        ListIndex = -1;
    else if (index < ListIndex)
        --ListIndex;
}

MsgBoxResult FormHost::MsgBox(const std::string& /*text*/, MsgBoxButtons buttons) {
    return buttons == MsgBoxButtons::YesNo ? MsgBoxResult::Yes : MsgBoxResult::OK;
}

FormHost& defaultFormHost() {
    static FormHost host;
    return host;
}

Form1::Form1() : host(&defaultFormHost()) {}

Form1::~Form1() = default;

}  // namespace wurlo
