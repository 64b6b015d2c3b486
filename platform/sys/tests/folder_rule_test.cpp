// The one rule every folder text of the program follows, wherever it comes
// from: what it names, and the words that say why one is refused.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/sys/files.h"
#include "platform/sys/folder_rule.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"

namespace {

TEST(StaysInsideDriveFolders, NoParentFolderAndNoRootOfTheSystem) {
    const std::pair<const char*, bool> cases[] = {
        {"C:\\V7\\DATA\\", true},
        {"C:/V7/DATA/", true},
        {"c:", true},
        {"\\RES\\", true},
        {"V7\\RES", true},
        {"C:\\V7..\\X..Y\\", true},
        {"", true},
        {"C:\\..\\X\\", false},
        {"C:/../X/", false},
        {"C:..", false},
        {"D:\\V7\\..", false},
        {"..\\X", false},
        {"/tmp/X", false},
        {"C:\\V7/../../X\\", false},
    };
    for (const auto& [path, inside] : cases)
        EXPECT_EQ(sys::stays_inside_drive_folders(path), inside) << path;
}

// Every folder text, wherever it comes from, is judged by one rule: a drive
// the station has, then its root or folders below it. Anything else is named
// with its reason, never taken as a folder of the program's own.
TEST(FolderRule, OneRuleClassifiesEveryFolderText) {
    sys::TempDir dir;
    dir.make_station();
    ASSERT_FALSE(sys::drive_mapped('Q'));
    ASSERT_TRUE(sys::make_dirs("C:\\"));
    ASSERT_TRUE(sys::make_dirs("D:\\"));
    struct Case {
        const char* folder;
        sys::FolderKind kind;
        const char* refusal;
    } cases[] = {
        {"C:\\V7\\DATA\\", sys::FolderKind::drive, ""},
        {"C:/V7/DATA/", sys::FolderKind::drive, ""},
        {"c:", sys::FolderKind::drive, ""},
        {"C:\\", sys::FolderKind::drive, ""},
        {"d:\\results", sys::FolderKind::drive, ""},
        {"", sys::FolderKind::empty, "names no drive"},
        {"ESCF\\", sys::FolderKind::no_drive, "names no drive"},
        {"LOG\\", sys::FolderKind::no_drive, "names no drive"},
        {"_x", sys::FolderKind::no_drive, "names no drive"},
        {"1:\\X\\", sys::FolderKind::no_drive, "names no drive"},
        {"..\\X\\", sys::FolderKind::no_drive, "names no drive"},
        {"C:ESCF\\", sys::FolderKind::no_drive, "does not begin at the root of drive C:"},
        {"/srv/x/", sys::FolderKind::host, "names no drive"},
        {"\\V7\\REF\\", sys::FolderKind::host, "names no drive"},
        {"\\\\server\\share\\", sys::FolderKind::network,
         "is a network folder, not one on a drive"},
        {"//server/share/", sys::FolderKind::network, "is a network folder, not one on a drive"},
        {"C:\\..\\..\\X\\", sys::FolderKind::outside, "leads outside the drive folders"},
        {"C:/V7/../../X/", sys::FolderKind::outside, "leads outside the drive folders"},
        {"Q:\\X\\", sys::FolderKind::unmapped, "is on drive Q:, which is not mapped"},
        {"q:", sys::FolderKind::unmapped, "is on drive q:, which is not mapped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(sys::classify_folder(c.folder), c.kind);
        EXPECT_EQ(sys::is_drive_folder(c.folder), c.kind == sys::FolderKind::drive);
        EXPECT_EQ(sys::folder_refusal(c.folder), c.refusal);
    }
    // A drive mapped to a folder that exists is the station's.
    sys::TempDir other;
    sys::map_drive('Q', other.path());
    EXPECT_EQ(sys::classify_folder("Q:\\X\\"), sys::FolderKind::drive);
}

// What no file or folder name may hold, and what a file dialog, a folder box
// and a stored folder may.
TEST(FolderRule, WhatANameMayHold) {
    for (const char c : std::string("AZaz09 ._-()&`~'!#$%+,;=@[]{}^\xE9"))
        EXPECT_TRUE(sys::name_may_hold(c)) << c;
    for (const char c : std::string("<>:\"|?*\\/\t\x01\x1F"))
        EXPECT_FALSE(sys::name_may_hold(c)) << int(c);
}

}  // namespace
