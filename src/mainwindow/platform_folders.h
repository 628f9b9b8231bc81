#pragma once

// Drives and standard folders of the system the program runs on. A "drive"
// is what the drive lists offer: on Windows a drive letter with its colon
// ("c:"), elsewhere the mount path of a volume ("/" for the root). All texts
// are UTF-8 (on Linux the native bytes).

#include <string>
#include <string_view>
#include <vector>

namespace wurlo {

// The drives to offer: on Windows the drive letters that exist; elsewhere
// "/" and the mounted volumes a user browses (disks, removable media,
// network shares), never the system's own pseudo file systems. "/" or the
// first letter first, the rest in natural order.
[[nodiscard]] std::vector<std::string> listDrives();

// The mount paths of browsable volumes in a mount table written like
// /proc/self/mounts (device, mount path, type, options, two numbers; a blank
// inside a path written as \040). "/" is always among them. Unsorted,
// without duplicates.
[[nodiscard]] std::vector<std::string> volumesFromMountTable(std::string_view table);

// The drive among drives that holds folder: the drive letter of a Windows
// path, else the longest mount path that contains it. Empty when none does.
[[nodiscard]] std::string driveOfFolder(const std::string& folder, const std::vector<std::string>& drives);

// The folder a drive list change moves to: the drive's current folder. That
// is the process's current folder when it lies on the drive, otherwise the
// drive's root (on Linux the mount path itself).
[[nodiscard]] std::string driveFolder(const std::string& drive);

// Where the lists stand before anything is restored: the current folder of
// the process.
[[nodiscard]] std::string startFolder();

// The folder used where nothing was stored yet: "C:\" on Windows, the
// user's home folder elsewhere ("/" when there is none).
[[nodiscard]] std::string defaultFolder();

}  // namespace wurlo
