// A change of either drive list moves its folder list to that drive.
#include <string>

#include "form/form1.h"
#include "mainwindow/platform_folders.h"

namespace wurlo {

namespace {

// Returns whether the folder list moved. A drive without a medium or out of
// reach leaves the folder where it was, and the drive list goes back to the
// drive of that folder.
bool moveToDrive(DriveList& drive, DirList& dir) {
    const std::string folder = driveFolder(drive.Drive);
    if (!Form1::DirExists(folder)) {
        const std::string current = driveOfFolder(dir.Path, listDrives());
        if (!current.empty()) drive.Drive = current;
        return false;
    }
    dir.Path = folder;
    return true;
}

}  // namespace

void Form1::Drive1_Change() {
    if (moveToDrive(Drive1, Dir1)) Dir1_Change();
}

void Form1::Drive2_Change() {
    if (moveToDrive(Drive2, Dir2)) Dir2_Change();
}

}  // namespace wurlo
