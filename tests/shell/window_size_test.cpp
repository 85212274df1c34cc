/*
 * Tests that a kept window size survives a write and read of an INI file, and that contents
 * without a whole, positive width and height in the [MainWindow] section read back as no size.
 */
#include "shell/window_size.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.h"

namespace {

TEST(WindowSize, reads_back_what_it_wrote) {
    TempFolder folder;
    const std::string path = folder.file("window.ini");
    // Both a normal and a maximised size must come back field for field.
    for (const KeptWindowSize& size :
         {KeptWindowSize{1200, 700, false}, KeptWindowSize{934, 522, true}}) {
        ASSERT_TRUE(write_window_size(path, size));
        const std::optional<KeptWindowSize> read = read_window_size(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->width, size.width);
        EXPECT_EQ(read->height, size.height);
        EXPECT_EQ(read->maximised, size.maximised);
    }
}

TEST(WindowSize, a_file_without_a_usable_size_keeps_none) {
    // The rejected contents are: an empty file, a missing height, a non-numeric height, a negative
    // width, a zero width, a width with a unit, and the wrong section.
    const char* const contents[] = {
        "",
        "[MainWindow]\r\nwidth=1200\r\n",
        "[MainWindow]\r\nwidth=1200\r\nheight=abc\r\n",
        "[MainWindow]\r\nwidth=-5\r\nheight=700\r\n",
        "[MainWindow]\r\nwidth=0\r\nheight=700\r\n",
        "[MainWindow]\r\nwidth=1200px\r\nheight=700\r\n",
        "[Other]\r\nwidth=1200\r\nheight=700\r\n",
    };
    TempFolder folder;
    const std::string path = folder.file("window.ini");
    for (const char* content : contents) {
        // The file is written in binary so the \r\n line ends reach it unchanged.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        EXPECT_FALSE(read_window_size(path).has_value()) << content;
    }
    // A file that does not exist also gives no size.
    EXPECT_FALSE(read_window_size(folder.file("missing.ini")).has_value());
}

}  // namespace
