/*
 * Tests how the program picks the folder it runs in. A folder named by the variable wins. A
 * program folder holding its own version.json, as a portable copy does, runs there. Otherwise a
 * private folder under the user's data home is used. find_run_directory only decides.
 * prepare_run_directory also creates the private folder with mode 0700 and copies in the installed
 * version.json, and an upgrade refreshes that copy. Each fixture test builds a throwaway tree and
 * passes its paths through RunDirectoryPlaces.
 */
#include "core/run_directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The version file the package installs; copies are compared with it byte for byte.
const std::string kInstalledVersion = "[system]\r\nversion=2.0.4\r\n";

// The updater the package installs, as a program finds it from its own folder
// (here the test program's, built for the default prefix /usr/local).
std::string installed_updater() {
    // /proc/self/exe resolves to the running test binary, so the expected updater sits in lib
    // beside that binary's bin folder.
    return fs::read_symlink("/proc/self/exe").parent_path().string() + "/../lib/xinghe/updata";
}

// A program folder, a package data folder and a home of the test's own.
class RunDirectoryTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name make each root unique, and any leftover from an earlier run
        // is removed first.
        root_ = fs::temp_directory_path() /
                ("xinghe-rundir-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "usr/bin");
        fs::create_directories(root_ / "usr/share/xinghe");
        write(root_ / "usr/share/xinghe/version.json", kInstalledVersion);
        places_.program_folder = (root_ / "usr/bin").string();
        places_.installed_version_file = (root_ / "usr/share/xinghe/version.json").string();
        // data_home is set but never created, so tests can tell whether a call made it.
        places_.data_home = (root_ / "home/.local/share").string();
    }
    void TearDown() override { fs::remove_all(root_); }

    static void write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::set<std::string> program_folder_entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(places_.program_folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path root_;
    RunDirectoryPlaces places_;
};

TEST_F(RunDirectoryTest, the_variable_names_the_run_directory_whatever_else_is_there) {
    write(root_ / "usr/bin/version.json", kInstalledVersion);
    fs::create_directories(root_ / "chosen");
    // The result has the trailing slashes removed, and the program folder's own version.json does
    // not change the choice.
    places_.run_dir_variable = (root_ / "chosen").string() + "//";

    EXPECT_EQ(find_run_directory(places_), (root_ / "chosen").string());
    EXPECT_EQ(prepare_run_directory(places_), (root_ / "chosen").string());
    EXPECT_FALSE(fs::exists(places_.data_home)) << "no folder of the user's made";
}

TEST_F(RunDirectoryTest, a_portable_copy_runs_in_its_own_folder) {
    write(root_ / "usr/bin/version.json", "[system]\r\nversion=1.9\r\n");

    EXPECT_EQ(find_run_directory(places_), places_.program_folder);
    EXPECT_EQ(prepare_run_directory(places_), places_.program_folder);
    EXPECT_FALSE(fs::exists(places_.data_home));
    // A portable copy's own version.json stays as it was, not replaced by the installed 2.0.4.
    EXPECT_EQ(read(root_ / "usr/bin/version.json"), "[system]\r\nversion=1.9\r\n");
}

TEST_F(RunDirectoryTest, an_installed_program_runs_in_a_private_folder_of_the_user) {
    const std::set<std::string> before = program_folder_entries();

    EXPECT_EQ(find_run_directory(places_), (root_ / "home/.local/share/xinghe").string());
    EXPECT_FALSE(fs::exists(places_.data_home)) << "finding makes nothing";
    const std::string dir = prepare_run_directory(places_);

    const fs::path expected = root_ / "home/.local/share/xinghe";
    EXPECT_EQ(dir, expected.string());
    struct stat info;
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the owner may read, write or enter the private folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(read(expected / "version.json"), kInstalledVersion);
    EXPECT_EQ(program_folder_entries(), before) << "nothing written beside the program";

    // A later start keeps what the user's folder holds.
    write(expected / "Conf.ini", "[Conf]\r\nUID=1\r\n");
    EXPECT_EQ(prepare_run_directory(places_), expected.string());
    EXPECT_EQ(read(expected / "Conf.ini"), "[Conf]\r\nUID=1\r\n");
}

TEST_F(RunDirectoryTest, an_upgraded_package_brings_its_version_into_the_users_folder) {
    // Preparing once copies 2.0.4. After the package's file changes to 2.0.5, preparing again must
    // overwrite the copy.
    const fs::path version = fs::path(prepare_run_directory(places_)) / "version.json";
    write(places_.installed_version_file, "[system]\r\nversion=2.0.5\r\n");

    prepare_run_directory(places_);

    EXPECT_EQ(read(version), "[system]\r\nversion=2.0.5\r\n");
}

TEST_F(RunDirectoryTest, an_existing_users_folder_is_used_as_it_is) {
    fs::create_directories(root_ / "home/.local/share/xinghe");
    // The folder already exists with mode 0750. It is accepted as it is and still receives
    // version.json.
    fs::permissions(root_ / "home/.local/share/xinghe",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    const std::string dir = prepare_run_directory(places_);

    EXPECT_EQ(read(fs::path(dir) / "version.json"), kInstalledVersion);
}

TEST_F(RunDirectoryTest, an_installed_program_starts_only_the_installed_updater) {
    const std::string dir = prepare_run_directory(places_);
    // An updater placed in the user's run folder is not chosen; with no variable set, updater_path
    // gives the package's updater.
    write(fs::path(dir) / "updata", "#!/bin/sh\n");
    // updater_path takes its folders from XINGHE_RUN_DIR and XDG_DATA_HOME, so both are saved here
    // and restored at the end.
    const char* previous = getenv("XINGHE_RUN_DIR");
    const std::string kept = previous ? previous : "";
    const char* home = getenv("XDG_DATA_HOME");
    const std::string kept_home = home ? home : "";
    unsetenv("XINGHE_RUN_DIR");
    setenv("XDG_DATA_HOME", places_.data_home.c_str(), 1);
    EXPECT_EQ(updater_path(), installed_updater());
    EXPECT_NE(updater_path(), (fs::path(dir) / "updata").string());
    // A folder of its own named by XINGHE_RUN_DIR: its updater, when it has one.
    fs::create_directories(root_ / "chosen");
    // A named folder without an updater still falls back to the package's updater. Once the folder
    // holds one, that one is used.
    setenv("XINGHE_RUN_DIR", (root_ / "chosen").c_str(), 1);
    EXPECT_EQ(updater_path(), installed_updater());
    write(root_ / "chosen/updata", "#!/bin/sh\n");
    EXPECT_EQ(updater_path(), (root_ / "chosen/updata").string());
    if (home) {
        setenv("XDG_DATA_HOME", kept_home.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    if (previous) {
        setenv("XINGHE_RUN_DIR", kept.c_str(), 1);
    } else {
        unsetenv("XINGHE_RUN_DIR");
    }
}

// This test works on the real environment rather than the fixture, so no folder needs to exist.
// run_directory drops the trailing slash, and run_file joins a name to the result.
TEST(RunDirectory, run_files_are_found_in_the_folder_the_variable_names) {
    const char* previous = getenv("XINGHE_RUN_DIR");
    const std::string kept = previous ? previous : "";
    setenv("XINGHE_RUN_DIR", "/tmp/xinghe-somewhere/", 1);
    EXPECT_EQ(run_directory(), "/tmp/xinghe-somewhere");
    EXPECT_EQ(run_file("Conf.ini"), "/tmp/xinghe-somewhere/Conf.ini");
    EXPECT_EQ(updater_path(), installed_updater())
        << "no updater in the run directory: the package's";
    if (previous) {
        setenv("XINGHE_RUN_DIR", kept.c_str(), 1);
    } else {
        unsetenv("XINGHE_RUN_DIR");
    }
}

}  // namespace
