// Start-up on an arbitrary settings store: the program must come up with a
// usable name list whatever the store holds, and what it then saves must
// bring the next start-up to the same state.
//
// Input: text lines. "[name]" switches to that section (keys start in
// "Optionen"), "key=value" stores value under key, splitting at the first
// "=". Any bytes are allowed, also in keys and values.

#include <cstdint>
#include <string>
#include <string_view>

#include "form/form1.h"
#include "fuzz_input.h"
#include "mainwindow/memory_settings_store.h"
#include "mainwindow/name_count.h"

namespace {

void fillStore(wurlo::MemorySettingsStore& store, std::string_view text) {
    std::string section = wurlo::kSettingsSection;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = std::string(line.substr(1, line.size() - 2));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        store.WriteSetting(wurlo::kSettingsApp, section, std::string(line.substr(0, eq)),
                           std::string(line.substr(eq + 1)));
    }
}

std::string listText(const wurlo::ListBox& list) {
    std::string out;
    for (const auto& item : list.items) out += "[" + item + "]";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace wurlo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MemorySettingsStore store;
    fillStore(store, text);

    Form1 first;
    first.store = &store;
    first.Form_Load("");

    const std::optional<int32_t> last = lastNameIndex(first.lbl_cnt);
    if (!last) fuzz::mismatch("lbl_cnt", "no usable count after start-up: [" + first.lbl_cnt + "]");
    const int64_t expectedNames = *last < 0 ? 0 : static_cast<int64_t>(*last) + 1;
    if (first.List_param.ListCount() != expectedNames)
        fuzz::mismatch("List_param", std::to_string(first.List_param.ListCount()) + " names for count [" +
                                         first.lbl_cnt + "]");

    MemorySettingsStore saved;
    first.store = &saved;
    first.Form_Unload();

    Form1 second;
    second.store = &saved;
    second.Form_Load("");
    if (second.List_param.items != first.List_param.items)
        fuzz::mismatch("List_param after saving",
                       listText(first.List_param) + " became " + listText(second.List_param));
    if (second.txt_Pfad != first.txt_Pfad)
        fuzz::mismatch("txt_Pfad after saving", "[" + first.txt_Pfad + "] became [" + second.txt_Pfad + "]");
    if (second.Dir1.Path != first.Dir1.Path || second.Dir2.Path != first.Dir2.Path)
        fuzz::mismatch("folders after saving", first.Dir1.Path + " | " + first.Dir2.Path + " became " +
                                                   second.Dir1.Path + " | " + second.Dir2.Path);
    if (second.Drive1.Drive != first.Drive1.Drive || second.Drive2.Drive != first.Drive2.Drive)
        fuzz::mismatch("drives after saving", first.Drive1.Drive + " | " + first.Drive2.Drive + " became " +
                                                  second.Drive1.Drive + " | " + second.Drive2.Drive);
    return 0;
}
