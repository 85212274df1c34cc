// Settings in a folder the user may not add files to: a writable file there
// is still updated, in place; Conf.ini is made private before it takes the
// remembered password.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/session.h"
#include "core/settings_file.h"
#include "login/remembered_credentials.h"
#include "support/as_ordinary_user.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so the CRLF line ends take part in the comparisons below.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SettingsFallback : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place inside pattern's buffer and creates the
        // folder. A null return means no folder was made, so the test stops there.
        std::string pattern = (fs::temp_directory_path() / "xinghe-fallback-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        conf_ = (dir_ / "Conf.ini").string();
        // The toggle and credential calls get no path, yet they act on conf_ in this folder. This
        // variable, set to the folder, is the only thing the fixture gives them to find it.
        setenv("XINGHE_RUN_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XINGHE_RUN_DIR");
        // A 0555 folder does not let its entries be removed, so its write right comes back before
        // remove_all.
        fs::permissions(dir_, fs::perms(0755));
        fs::remove_all(dir_);
    }
    // The folder mode is set last: while the folder is still writable, the ofstream can create
    // Conf.ini and its mode can be set.
    void put_conf(const std::string& bytes, fs::perms file_mode, fs::perms folder_mode) {
        std::ofstream(conf_, std::ios::binary) << bytes;
        fs::permissions(conf_, file_mode);
        fs::permissions(dir_, folder_mode);
    }
    // Counts every entry of the folder; a count of one shows that no second file was left beside
    // Conf.ini.
    size_t files_in_folder() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
    std::string conf_;
};

// With the folder at 0555 nothing new can be created or renamed into it, so both writes can only
// succeed by rewriting the 0666 file itself. The mode and entry count checked after the block
// confirm that.
TEST_F(SettingsFallback, writable_file_in_a_read_only_folder_is_written_in_place) {
    put_conf("[Conf]\r\nUID=\r\nuser=8F8ED8186E8A1\r\n", fs::perms(0666), fs::perms(0555));
    {
        AsOrdinaryUser user;
        // Root passes over permission bits, so the test only means something when the dropped
        // rights are really bound by them.
        if (!user.bound_by_permissions()) {
            GTEST_SKIP() << "cannot drop root's rights here";
        }
        EXPECT_TRUE(write_setting(conf_, "Conf", "UID", "1"));
        EXPECT_EQ(read_setting(conf_, "Conf", "UID"), "1");
        // Shorter than before: nothing of the old bytes is left at the end.
        EXPECT_TRUE(write_setting(conf_, "Conf", "user", "A"));
    }
    EXPECT_EQ(file_bytes(conf_), "[Conf]\r\nUID=1\r\nuser=A\r\n");
    EXPECT_EQ(mode_of(conf_), 0666u);
    EXPECT_EQ(files_in_folder(), 1u);
}

// Conf.ini is at 0644 in a 0555 folder, so once the rights are dropped neither the file nor the
// folder takes a write.
TEST_F(SettingsFallback, the_remember_toggle_says_when_conf_ini_cannot_be_saved) {
    put_conf("[Conf]\r\nUID=\r\n", fs::perms(0644), fs::perms(0555));
    Session session;
    {
        AsOrdinaryUser user;
        if (!user.bound_by_permissions()) {
            GTEST_SKIP() << "cannot drop root's rights here";
        }
        // Starting from an empty UID, a toggle that saves writes UID=1 and leaves remembering
        // false, as the next test shows. Here saving fails, so remembering keeps its old value of
        // true.
        const RememberToggle toggle = toggle_remember(session);
        EXPECT_FALSE(toggle.saved);
        EXPECT_TRUE(toggle.remembering) << "the setting stays as it was";
    }
    // The bytes are unchanged, so the failed toggle left no partial write behind.
    EXPECT_EQ(file_bytes(conf_), "[Conf]\r\nUID=\r\n");
    const std::string message = settings_not_saved_message(conf_);
    EXPECT_NE(message.find(conf_), std::string::npos);
}

// Same start as the test above, but with the file at 0666: the write goes into the existing file,
// so the folder's 0555 does not matter.
TEST_F(SettingsFallback, the_remember_toggle_works_in_place_too) {
    put_conf("[Conf]\r\nUID=\r\n", fs::perms(0666), fs::perms(0555));
    Session session;
    {
        AsOrdinaryUser user;
        if (!user.bound_by_permissions()) {
            GTEST_SKIP() << "cannot drop root's rights here";
        }
        const RememberToggle toggle = toggle_remember(session);
        EXPECT_TRUE(toggle.saved);
        EXPECT_FALSE(toggle.remembering);
    }
    EXPECT_EQ(file_bytes(conf_), "[Conf]\r\nUID=1\r\n");
}

// Runs without dropped rights in a 0755 folder. Only the mode change from 0644 to 0600 and a
// non-empty Passwd entry are checked, not the stored form of the password.
TEST_F(SettingsFallback, remembered_credentials_go_into_a_file_only_its_owner_reads) {
    put_conf("[Conf]\r\nUID=\r\n", fs::perms(0644), fs::perms(0755));
    ASSERT_TRUE(remember_credentials("shop1", "pass1234"));
    EXPECT_EQ(mode_of(conf_), 0600u);
    EXPECT_NE(read_setting(conf_, "Conf", "Passwd"), "");
}

}  // namespace
