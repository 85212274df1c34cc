#include "export/export_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"
#include "support/test_run_directory.h"

namespace {

TEST(ExportFolder, is_kept_in_the_run_directory_while_it_exists) {
    TestRunDirectory run_dir;
    TempFolder folders;
    const std::string first = folders.file("月报");
    const std::string second = folders.file("second");
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);

    EXPECT_EQ(remembered_export_folder(), "") << "nothing kept yet";
    ASSERT_TRUE(remember_export_folder(first));
    EXPECT_EQ(remembered_export_folder(), first);
    // GBK on disk, as every settings file of the client.
    EXPECT_NE(run_dir.read("export.ini").find("\xD4\xC2\xB1\xA8"), std::string::npos);

    ASSERT_TRUE(remember_export_folder(second));
    EXPECT_EQ(remembered_export_folder(), second);

    // Gone since: not offered any more, and not kept in its place.
    std::filesystem::remove(second);
    EXPECT_EQ(remembered_export_folder(), "");
    EXPECT_FALSE(remember_export_folder(second));
    EXPECT_FALSE(remember_export_folder(""));
}

TEST(ExportFolder, a_name_gbk_cannot_hold_is_not_kept) {
    TestRunDirectory run_dir;
    TempFolder folders;
    const std::string kept = folders.file("kept");
    // U+1F4C1, which GBK lacks: kept as "?" it would name another folder.
    const std::string other = folders.file("\xF0\x9F\x93\x81");
    std::filesystem::create_directories(kept);
    std::filesystem::create_directories(other);
    ASSERT_TRUE(remember_export_folder(kept));
    EXPECT_FALSE(remember_export_folder(other));
    EXPECT_EQ(remembered_export_folder(), kept);
}

}  // namespace
