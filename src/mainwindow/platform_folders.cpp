// The one file of the main window that knows which system it runs on.
#include "mainwindow/platform_folders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "text/name_match.h"
#include "text/path_text.h"

namespace fs = std::filesystem;

namespace wurlo {

namespace {

bool isDriveLetter(std::string_view drive) {
    return drive.size() == 2 && std::isalpha(static_cast<unsigned char>(drive[0])) && drive[1] == ':';
}

// Mount tables write blank, tab, newline and backslash inside a path as a
// backslash and three octal digits.
std::string unescapeMountPath(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string_view digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool startsWithFolder(std::string_view path, std::string_view folder) {
    if (folder == "/") return !path.empty() && path.front() == '/';
    return path == folder || (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
                              path[folder.size()] == '/');
}

// Mount points that belong to the system rather than to the user's data.
bool isSystemMountPath(std::string_view path) {
    static constexpr std::string_view kSystem[] = {"/proc", "/sys",  "/dev", "/run",
                                                   "/boot", "/snap", "/etc", "/var/lib/docker"};
    if (startsWithFolder(path, "/run/media")) return false;
    return std::any_of(std::begin(kSystem), std::end(kSystem),
                       [&](std::string_view system) { return startsWithFolder(path, system); });
}

bool isNetworkType(std::string_view type) {
    static constexpr std::string_view kNetwork[] = {"nfs",   "nfs4",       "cifs", "smb3",
                                                    "smbfs", "fuse.sshfs", "afs"};
    return std::find(std::begin(kNetwork), std::end(kNetwork), type) != std::end(kNetwork);
}

}  // namespace

std::vector<std::string> volumesFromMountTable(std::string_view table) {
    std::vector<std::string> volumes{"/"};
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPath, type;
        if (!(fields >> device >> mountPath >> type)) continue;
        const std::string path = unescapeMountPath(mountPath);
        if (path.empty() || path.front() != '/' || isSystemMountPath(path)) continue;
        if (device.rfind("/dev/", 0) != 0 && !isNetworkType(type)) continue;
        if (std::find(volumes.begin(), volumes.end(), path) == volumes.end()) volumes.push_back(path);
    }
    return volumes;
}

std::vector<std::string> listDrives() {
    std::vector<std::string> drives;
#ifdef _WIN32
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        std::error_code error;
        const std::string drive{letter, ':'};
        if (fs::exists(toFsPath(drive + "\\"), error)) drives.push_back(drive);
    }
#else
    std::ifstream mounts("/proc/self/mounts");
    std::ostringstream table;
    table << mounts.rdbuf();
    for (const std::string& volume : volumesFromMountTable(table.str())) {
        std::error_code error;
        // Single files can be mounted too (containers do so); only folders are drives.
        if (fs::is_directory(toFsPath(volume), error)) drives.push_back(volume);
    }
    if (drives.empty()) drives.push_back("/");
    std::sort(drives.begin() + 1, drives.end(),
              [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
#endif
    return drives;
}

std::string driveOfFolder(const std::string& folder, const std::vector<std::string>& drives) {
    std::string best;
    for (const std::string& drive : drives) {
        if (isDriveLetter(drive)) {
            if (folder.size() >= 2 && folder[1] == ':' &&
                std::tolower(static_cast<unsigned char>(folder[0])) ==
                    std::tolower(static_cast<unsigned char>(drive[0])))
                return drive;
        } else if (startsWithFolder(folder, drive) && drive.size() > best.size()) {
            best = drive;
        }
    }
    return best;
}

std::string driveFolder(const std::string& drive) {
#ifdef _WIN32
    // A bare "c:" names the current folder of drive C.
    std::error_code error;
    const fs::path folder = fs::absolute(toFsPath(drive), error);
    if (!error) return fromFsPath(folder);
    return drive + "\\";
#else
    const std::string current = startFolder();
    if (!current.empty() && driveOfFolder(current, listDrives()) == drive) return current;
    return drive;
#endif
}

std::string startFolder() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? defaultFolder() : fromFsPath(current);
}

std::string defaultFolder() {
#ifdef _WIN32
    return "C:\\";
#else
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return "/";
    std::string folder = home;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
#endif
}

}  // namespace wurlo
