/*
 * Checks the settings reader and writer against real files, each case in a fresh temporary folder
 * made by SetUp. Reading gives an empty text for anything absent. Writing keeps foreign lines,
 * comments, line-break style and the spelling of existing section headers, and a refused write
 * leaves both the file and the folder's entries as they were. TearDown makes the folder writable
 * again before removing it, so cases that lock the folder still clean up. The permission cases
 * drop to an ordinary user and skip themselves where that is impossible or modes are not enforced,
 * with the reasons listed in kPlatformSkips.
 */
#include "core/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/as_ordinary_user.h"
#include "support/platform_skips.h"

namespace {

namespace fs = std::filesystem;

// The cases below act as an ordinary user; root that may not change its user
// id (a container without that right) cannot, and a file system that ignores
// modes lets every file be read.
const PlatformSkips kPlatformSkips{
    {"SettingsFileTest.read_only_folder_leaves_the_file_unchanged",
     "cannot drop root's rights here"},
    {"SettingsFileTest.unreadable_file_is_not_replaced", "cannot drop root's rights here"},
    {"SettingsFileTest.unreadable_file_is_not_replaced",
     "the file system here does not enforce modes"},
};

// Binary mode keeps CR LF pairs as stored; a file that cannot be opened inserts no characters, so
// the result is an empty string.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Binary mode writes the line breaks exactly as given; the temporary stream is closed, and so
// flushed, before the function returns.
void put_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
        // string and dir_ is taken from it only after the call succeeds.
        std::string pattern = (fs::temp_directory_path() / "xinghe-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // mkdtemp creates the folder with mode 0700, which an ordinary user could not enter.
        fs::permissions(dir_, fs::perms(0755));  // reachable by the ordinary user too
        conf_ = (dir_ / "Conf.ini").string();
    }
    void TearDown() override {
        // Write and search rights come back first because some cases leave the folder at 0555,
        // where remove_all could not delete its entries.
        fs::permissions(dir_, fs::perms(0755));
        fs::remove_all(dir_);
    }
    size_t files_in_folder() const {
        // Counts every entry, hidden ones included, so a temporary file left by a write shows up
        // as an extra entry.
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
    std::string conf_;
};

TEST_F(SettingsFileTest, missing_file_section_or_key_reads_empty) {
    // The file does not exist yet, so this is the missing-file case before the next line creates
    // it.
    EXPECT_EQ(read_setting(conf_, "Conf", "UID"), "");
    put_file(conf_, "[Conf]\r\nuser=1\r\n");
    EXPECT_EQ(read_setting(conf_, "Conf", "UID"), "");
    EXPECT_EQ(read_setting(conf_, "sxf", "user"), "");
    EXPECT_EQ(read_setting(dir_.string(), "Conf", "user"), "");  // a folder, not a file
}

TEST_F(SettingsFileTest, first_start_creates_conf_with_empty_uid_for_its_owner_only) {
    const mode_t old_umask = ::umask(0);  // the mode must not depend on the umask
    const bool written = write_setting(conf_, "Conf", "UID", "");
    ::umask(old_umask);
    // The umask is restored before this assertion, so a failed ASSERT cannot leave the process
    // with a zero umask.
    ASSERT_TRUE(written);
    EXPECT_EQ(file_bytes(conf_), "[Conf]\r\nUID=\r\n");
    EXPECT_EQ(read_setting(conf_, "Conf", "UID"), "");
    // 0600 under a zero umask shows the writer sets the mode itself and does not take the default
    // from the umask.
    EXPECT_EQ(mode_of(conf_), 0600u);
    EXPECT_EQ(files_in_folder(), 1u);  // no temporary file left behind
}

TEST_F(SettingsFileTest, existing_file_keeps_its_mode) {
    // LF-only content: the expected text shows the appended key following the file's own line
    // break, not the CR LF a new file gets.
    put_file(conf_, "[sxf]\nweixin=0.6\n");
    fs::permissions(conf_, fs::perms(0644));
    ASSERT_TRUE(write_setting(conf_, "sxf", "zhifubao", "0.38"));
    EXPECT_EQ(mode_of(conf_), 0644u);
    EXPECT_EQ(file_bytes(conf_), "[sxf]\nweixin=0.6\nzhifubao=0.38\n");
}

// Runs the round trip once per line-break style; the name generator in the instantiation names
// them crlf and lf.
class SettingsFileLineBreaks : public SettingsFileTest,
                               public testing::WithParamInterface<std::string> {};

TEST_P(SettingsFileLineBreaks, round_trip_keeps_foreign_lines_and_comments) {
    const std::string n = GetParam();
    // Mixes a leading comment, a spaced key, a blank line and a second section, so the expected
    // text shows which lines survive untouched.
    put_file(conf_, "; written by the installer" + n + "[Conf]" + n + "UID=" + n +
                        "; remembered sign-in" + n + "theme = dark" + n + n + "[Other]" + n +
                        "user=someone else" + n);
    // Section and key are given in another case than in the file; the expected text keeps the
    // header as it was but rewrites the key line with the spelling given here.
    ASSERT_TRUE(write_setting(conf_, "conf", "uid", "1"));
    // A new key in an existing section goes after that section's last key line and before its
    // trailing blank line, per the expected text.
    ASSERT_TRUE(write_setting(conf_, "Conf", "user", "8F8ED8186E8A1"));
    // An absent section is appended as a new header and key at the end of the file.
    ASSERT_TRUE(write_setting(conf_, "sxf", "weixin", "0.6"));
    EXPECT_EQ(file_bytes(conf_), "; written by the installer" + n + "[Conf]" + n + "uid=1" + n +
                                     "; remembered sign-in" + n + "theme = dark" + n +
                                     "user=8F8ED8186E8A1" + n + n + "[Other]" + n +
                                     "user=someone else" + n + "[sxf]" + n + "weixin=0.6" + n);
    // Lookups ignore case in both section and key, and the spaces around the equals sign are
    // trimmed from the value read back.
    EXPECT_EQ(read_setting(conf_, "CONF", "UID"), "1");
    EXPECT_EQ(read_setting(conf_, "Conf", "USER"), "8F8ED8186E8A1");
    EXPECT_EQ(read_setting(conf_, "other", "user"), "someone else");
    EXPECT_EQ(read_setting(conf_, "Conf", "theme"), "dark");
    EXPECT_EQ(read_setting(conf_, "SXF", "Weixin"), "0.6");
}

INSTANTIATE_TEST_SUITE_P(Breaks, SettingsFileLineBreaks, testing::Values("\r\n", "\n"),
                         [](const auto& info) { return info.param == "\n" ? "lf" : "crlf"; });

TEST_F(SettingsFileTest, gbk_text_goes_to_disk_as_gbk) {
    // A value outside ASCII: the expected bytes are its stored form, and reading must turn them
    // back into the original text.
    ASSERT_TRUE(write_setting(conf_, "Conf", "user", "星河"));
    EXPECT_EQ(file_bytes(conf_), "[Conf]\r\nuser=\xD0\xC7\xBA\xD3\r\n");
    EXPECT_EQ(read_setting(conf_, "Conf", "user"), "星河");
}

TEST_F(SettingsFileTest, read_only_folder_leaves_the_file_unchanged) {
    const std::string before = "[Conf]\r\nUID=\r\n";
    put_file(conf_, before);
    fs::permissions(conf_, fs::perms(0644));
    // With the folder at 0555 the ordinary user cannot add entries to it, while the 0644 file
    // stays readable for the checks that follow.
    fs::permissions(dir_, fs::perms(0555));
    {
        // The lowered rights last only for this block; the file and the folder are inspected after
        // it with the test's own rights.
        AsOrdinaryUser user;
        if (!user.bound_by_permissions()) {
            GTEST_SKIP() << "cannot drop root's rights here";
        }
        EXPECT_FALSE(write_setting(conf_, "Conf", "UID", "1"));
        EXPECT_EQ(read_setting(conf_, "Conf", "UID"), "");
    }
    // A refused write changes neither the file nor the folder's entry count.
    EXPECT_EQ(file_bytes(conf_), before);
    EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(SettingsFileTest, unreadable_file_is_not_replaced) {
    const std::string before = "[Conf]\r\nUID=\r\nuser=8F8ED8186E8A1\r\n";
    put_file(conf_, before);
    // No rights at all: unreadable for its owner too when the test is not root.
    fs::permissions(conf_, fs::perms::none);
    // The folder is fully open, so only the unreadable file can refuse the write.
    fs::permissions(dir_, fs::perms(0777));
    {
        AsOrdinaryUser user;
        if (!user.bound_by_permissions()) {
            GTEST_SKIP() << "cannot drop root's rights here";
        }
        // AT_EACCESS checks against the effective user now in force, the ordinary user here, so
        // success means the file system ignores modes.
        if (::faccessat(AT_FDCWD, conf_.c_str(), R_OK, AT_EACCESS) == 0) {
            GTEST_SKIP() << "the file system here does not enforce modes";
        }
        EXPECT_FALSE(write_setting(conf_, "Conf", "UID", "1"));
    }
    fs::permissions(conf_, fs::perms(0600));  // for the test's own reading
    EXPECT_EQ(file_bytes(conf_), before);
    EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(SettingsFileTest, missing_folder_fails_the_write) {
    // Two paths that cannot be written: one whose parent folder does not exist, and one naming the
    // folder itself.
    EXPECT_FALSE(write_setting((dir_ / "no such folder" / "Conf.ini").string(), "Conf", "UID", ""));
    EXPECT_FALSE(write_setting(dir_.string(), "Conf", "UID", ""));  // a folder, not a file
}

TEST_F(SettingsFileTest, symbolic_link_is_followed) {
    const fs::path target = dir_ / "real.ini";
    put_file(target, "[Conf]\nUID=\n");
    // conf_ becomes a link to the real file; after the write it must still be a link, and the
    // change must land in the target.
    fs::create_symlink(target, conf_);
    ASSERT_TRUE(write_setting(conf_, "Conf", "UID", "1"));
    EXPECT_TRUE(fs::is_symlink(conf_));
    EXPECT_EQ(file_bytes(target), "[Conf]\nUID=1\n");
}

TEST_F(SettingsFileTest, refused_value_leaves_the_file_unchanged) {
    put_file(conf_, "[Conf]\nUID=\n");
    // A value with a line break would add a line, here a section header, so the write is refused
    // and the file keeps its bytes.
    EXPECT_FALSE(write_setting(conf_, "Conf", "UID", "1\n[Other]"));
    EXPECT_EQ(file_bytes(conf_), "[Conf]\nUID=\n");
}

}  // namespace
