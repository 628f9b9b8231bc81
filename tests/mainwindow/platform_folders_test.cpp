// Drives and their folders.
#include "mainwindow/platform_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form/form1.h"

namespace wurlo {
namespace {

using Names = std::vector<std::string>;

TEST(Drives, MountTableGivesTheVolumesAUserBrowses) {
    // Taken from a desktop with a USB stick, a network share and a container runtime.
    const char* table =
        "overlay / overlay rw,relatime 0 0\n"
        "proc /proc proc rw,nosuid 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "tmpfs /dev tmpfs rw 0 0\n"
        "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
        "/dev/nvme0n1p3 /home ext4 rw 0 0\n"
        "/dev/sda1 /media/anna/USB\\040STICK vfat rw 0 0\n"
        "/dev/sdb1 /run/media/anna/Daten ext4 rw 0 0\n"
        "/dev/sdc1 /run/user/1000/x ext4 rw 0 0\n"
        "server:/export/cad /mnt/cad nfs4 rw 0 0\n"
        "//server/share /mnt/share cifs rw 0 0\n"
        "/dev/nvme0n1p3 /etc/hosts ext4 rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
        "/dev/nvme0n1p3 /home ext4 rw 0 0\n"
        "garbage\n"
        "\n";
    Names volumes = volumesFromMountTable(table);
    std::sort(volumes.begin(), volumes.end());
    EXPECT_EQ(volumes, (Names{"/", "/home", "/media/anna/USB STICK", "/mnt/cad", "/mnt/share",
                              "/run/media/anna/Daten"}));
    EXPECT_EQ(volumesFromMountTable(""), Names{"/"});
}

TEST(Drives, FolderLiesOnTheDriveWithTheLongestMountPath) {
    const Names drives{"/", "/media/usb", "/media/usb/inner", "/home"};
    struct Row {
        const char* folder;
        const char* drive;
    };
    const Row rows[] = {
        {"/", "/"},
        {"/media/usb", "/media/usb"},
        {"/media/usb/cad/v1", "/media/usb"},
        {"/media/usbstick", "/"},  // a longer name is not inside the mount
        {"/media/usb/inner/x", "/media/usb/inner"},
        {"/home/anna", "/home"},
        {"relative/path", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        EXPECT_EQ(driveOfFolder(row.folder, drives), row.drive);
    }
    EXPECT_EQ(driveOfFolder("C:\\cad", {"a:", "c:", "d:"}), "c:");
    EXPECT_EQ(driveOfFolder("d:\\", {"a:", "c:", "d:"}), "d:");
    EXPECT_EQ(driveOfFolder("E:\\", {"c:"}), "");
}

TEST(Drives, ListStartsWithTheRootAndEveryDriveHasAFolder) {
    const Names drives = listDrives();
    ASSERT_FALSE(drives.empty());
#ifndef _WIN32
    EXPECT_EQ(drives.front(), "/");
#endif
    for (const std::string& drive : drives) {
        SCOPED_TRACE(drive);
        EXPECT_TRUE(Form1::DirExists(driveFolder(drive)));
        EXPECT_EQ(driveOfFolder(driveFolder(drive), drives), drive);
    }
    EXPECT_TRUE(Form1::DirExists(startFolder()));
}

}  // namespace
}  // namespace wurlo
