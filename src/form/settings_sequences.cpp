// Restoring the user's choices at start-up and saving them at shutdown.
#include <string>

#include "form/form1.h"
#include "mainwindow/name_count.h"
#include "mainwindow/platform_folders.h"
#include "mainwindow/settings_store.h"

namespace wurlo {

namespace {

// The text a store yields for "txt_Pfad.Text" before the output folder was
// ever saved; no folder is called that.
constexpr const char* kFirstRunMarker = "C::";

}  // namespace

void Form1::RestoreSettings() {
    // Drives first, since a drive change moves its folder list; the stored
    // folders then win over the folder that the drive change chose.
    const std::string homeDrive = driveOfFolder(defaultFolder(), listDrives());

    const std::string drive1 = readOption(store, "Drive1.Drive", homeDrive);
    if (DirExists(drive1)) {
        Drive1.Drive = drive1;
        Drive1_Change();
    }
    const std::string drive2 = readOption(store, "Drive2.Drive", homeDrive);
    if (DirExists(drive2)) {
        Drive2.Drive = drive2;
        Drive2_Change();
    }
    const std::string dir1 = readOption(store, "Dir1.Path", defaultFolder());
    if (DirExists(dir1)) {
        Dir1.Path = dir1;
        Dir1_Change();
    }
    const std::string dir2 = readOption(store, "Dir2.Path", defaultFolder());
    if (DirExists(dir2)) {
        Dir2.Path = dir2;
        Dir2_Change();
    }

    // The output folder text is taken as stored, without a test; an empty
    // text is a choice too and keeps the panel closed.
    txt_Pfad = readOption(store, "txt_Pfad.Text", kFirstRunMarker);
    if (txt_Pfad == kFirstRunMarker) {
        txt_Pfad = defaultFolder();
        Frame5.Visible = true;
    }

    txt_file = readOption(store, "txt_file.Text", "test.prt.1");

    // A count that is no usable number is treated as if none were stored.
    const std::string defaultCount = "1";
    lbl_cnt = readOption(store, "lbl_cnt.Caption", defaultCount);
    std::optional<int32_t> last = lastNameIndex(lbl_cnt);
    if (!last) {
        lbl_cnt = defaultCount;
        last = 0;
    }
    for (int32_t i = 0; i <= *last; ++i)
        List_param.AddItem(readOption(store, std::to_string(i), "BENENNUNG"));

    chk_Tabelle = valueSourceFromSetting(readOption(store, kValueSourceKey, "")) == ValueSource::Table;
}

void Form1::SaveSettings() {
    // The count comes from the list itself, so an index that lbl_cnt held
    // after a click never reaches the store.
    lbl_cnt = std::to_string(List_param.ListCount());
    writeOption(store, "Drive1.Drive", Drive1.Drive);
    writeOption(store, "Dir1.Path", Dir1.Path);
    writeOption(store, "Drive2.Drive", Drive2.Drive);
    writeOption(store, "Dir2.Path", Dir2.Path);
    writeOption(store, "txt_Pfad.Text", txt_Pfad);
    writeOption(store, "lbl_cnt.Caption", lbl_cnt);
    // Keys at and above the count keep their old names; they are never read.
    for (int64_t i = 0; i < List_param.ListCount(); ++i)
        writeOption(store, std::to_string(i), List_param.items[static_cast<std::size_t>(i)]);
    writeOption(store, kValueSourceKey, valueSourceSetting(valueSource()));
    // One rewrite of the file for the whole save; a failure is in the
    // store's writeStatus() when this returns, for the front end to report.
    flushOptions(store);
}

}  // namespace wurlo
