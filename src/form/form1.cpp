#include "form/form1.h"

#include <iostream>

#include "engine/search_file_for_text.h"
#include "finder/cfindfile.h"
#include "report/path_split.h"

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

// The record's helpers are the free functions of the pure modules under the
// names the handlers use.
bool Form1::DirExists(const std::string& Path) {
    return wurlo::DirExists(Path);
}
bool Form1::FileExists(const std::string& sFile) {
    return wurlo::FileExists(sFile);
}
int64_t Form1::SearchFileForText(const std::string& sFile, const std::string& sText, int64_t lngStart) {
    return wurlo::SearchFileForText(sFile, sText, lngStart);
}
std::string Form1::GetExt(const std::string& path) {
    return wurlo::GetExt(path);
}
std::string Form1::Zerlege(const std::string& path) {
    return wurlo::Zerlege(path);
}

}  // namespace wurlo
