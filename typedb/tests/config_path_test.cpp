/*
 * Checks what ensure_config_path does to a type's data and statistics folders: the text of the
 * path, the question about a missing folder, and the result. BoxScript supplies the answers and
 * records the boxes shown, and the folders are made under a temporary station.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/testing/box_script.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "typedb/config_path.h"
#include "typedb/tests/fixture.h"

namespace {

class ConfigPathTest : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        station.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\"));  // the station's drive C:
    }
    sys::TempDir station;
};

TEST_F(ConfigPathTest, TypeFoldersGetTheirBackslashAndExist) {
    ASSERT_TRUE(sys::make_dirs("C:\\DATA"));
    std::strcpy(g_typedb.loaded.setup.DAT_PATH[1], "C:\\DATA");
    // A bare drive is accepted as it stands: no backslash is added and no box appears.
    std::strcpy(g_typedb.loaded.setup.STAT_PATH[2], "C:");
    BoxScript boxes;
    EXPECT_EQ(ensure_config_path(kConfigDatPath, 1), 0);
    EXPECT_STREQ(g_typedb.loaded.setup.DAT_PATH[1], "C:\\DATA\\");
    EXPECT_EQ(ensure_config_path(kConfigStatPath, 2), 0);
    EXPECT_STREQ(g_typedb.loaded.setup.STAT_PATH[2], "C:");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ConfigPathTest, MissingFolderIsCreatedOnYesAndKeptOnNo) {
    std::strcpy(g_typedb.loaded.setup.STAT_PATH[0], "C:\\V7\\RES");
    {
        // The inner scope ends this script before the next one starts, so the Yes below meets a
        // fresh list of boxes.
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        EXPECT_EQ(ensure_config_path(kConfigStatPath, 0), 1);
        EXPECT_FALSE(sys::dir_exists("C:\\V7\\RES"));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "Create Path");
    }
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    EXPECT_EQ(ensure_config_path(kConfigStatPath, 0), 0);
    EXPECT_TRUE(sys::dir_exists("C:\\V7\\RES"));
    EXPECT_TRUE(boxes.done());
}

TEST_F(ConfigPathTest, OtherSelectorsAndSystemsDoNothing) {
    // This path lacks both its backslash and its folder, so any work done on it would show as
    // changed text or a box. A selector or system out of range still returns 0, the same as
    // success.
    std::strcpy(g_typedb.loaded.setup.DAT_PATH[0], "C:\\X");
    BoxScript boxes;
    EXPECT_EQ(ensure_config_path(3, 0), 0);
    EXPECT_EQ(ensure_config_path(kConfigDatPath, 3), 0);
    EXPECT_EQ(ensure_config_path(kConfigDatPath, -1), 0);
    EXPECT_STREQ(g_typedb.loaded.setup.DAT_PATH[0], "C:\\X");
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
