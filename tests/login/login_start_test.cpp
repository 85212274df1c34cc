// A machine without deploy.ini: the start-up says what is missing and ends,
// instead of handing over to the updater at every start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "login_start_probe.h"
#include "support/left_processes.h"
#include "support/platform_skips.h"

namespace {

namespace fs = std::filesystem;

// Tests reported as skipped on this platform, each with its reason; both need chown to another
// account.
const PlatformSkips kPlatformSkips{
    {"LoginStart/UntrustedRunFile.is_refused_and_nothing_is_started/deploy_ini_of_another_account",
     "only root can give a file to another account"},
    {"LoginStart/UntrustedRunFile.is_refused_and_nothing_is_started/updater_of_another_account",
     "only root can give a file to another account"},
};

class LoginStart : public testing::Test {
protected:
    void SetUp() override {
        // A directory named after the process id keeps parallel runs apart, and anything left
        // there by an earlier run is removed first.
        run_dir_ = fs::temp_directory_path() / ("xinghe-login-start-" + std::to_string(::getpid()));
        fs::remove_all(run_dir_);
        fs::create_directories(run_dir_);
        // No version.json: a check that ran would start the updater at once.
        std::ofstream(run_dir_ / "updata")
            << "#!/bin/sh\ntouch \"$(dirname \"$0\")/updater_ran\"\n";
        // The updater script only marks updater_ran when it runs; owner_all makes it executable by
        // its owner and leaves group and others without write access.
        fs::permissions(run_dir_ / "updata", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(run_dir_); }

    // The probe's exit code, without the host variables of the test services.
    int run_probe(const std::string& variables) {
        // env -u drops the services' host variables so that only deploy.ini in XINGHE_RUN_DIR
        // decides the hosts. variables lets a test add its own assignments, and the output is
        // discarded because messages go to messages.txt.
        const std::string command = "env -u XINGHE_DB_HOST -u XINGHE_UPDATE_HOST XINGHE_RUN_DIR='" +
                                    run_dir_.string() + "' " + variables + " '" +
                                    XINGHE_LOGIN_START_PROBE + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // A probe ended by a signal gives -1, which matches neither 0 nor kStartReturned.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const std::string& name) {
        std::ifstream in(run_dir_ / name);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path run_dir_;
    // An updater that was started and left running: all_ended waits for it,
    // so that its mark is there by then.
    LeftProcesses left_;
};

TEST_F(LoginStart, without_deploy_ini_says_what_is_missing_and_ends) {
    // Exit code 0, not kStartReturned, means the start-up ended the program before the window was
    // made.
    EXPECT_EQ(run_probe(""), 0);
    const std::string messages = read("messages.txt");
    EXPECT_NE(messages.find("deploy.ini"), std::string::npos) << messages;
    EXPECT_NE(messages.find(run_dir_.string()), std::string::npos) << messages;
    EXPECT_NE(messages.find("db_host"), std::string::npos) << messages;
    EXPECT_NE(messages.find("update_host"), std::string::npos) << messages;
    // Waits for any updater that was started, so the missing updater_ran below is final.
    ASSERT_TRUE(LeftProcesses::all_ended());
    EXPECT_FALSE(fs::exists(run_dir_ / "updater_ran"));
}

TEST_F(LoginStart, a_misspelt_update_host_is_named) {
    // updatehost has no underscore, so update_host counts as missing while db_host is present and
    // must not be named.
    std::ofstream(run_dir_ / "deploy.ini") << "[deploy]\ndb_host=127.0.0.1\nupdatehost=127.0.0.1\n";
    EXPECT_EQ(run_probe(""), 0);
    const std::string messages = read("messages.txt");
    EXPECT_NE(messages.find("update_host"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("db_host"), std::string::npos) << messages;
    ASSERT_TRUE(LeftProcesses::all_ended());
    EXPECT_FALSE(fs::exists(run_dir_ / "updater_ran"));
}

// Each change makes deploy.ini, the updater or the run directory writable by others or owned by
// another account; none leaves both files trusted.
enum class Change { none, group_writable, world_writable, other_owner, folder_group_writable };

struct UntrustedCase {
    const char* name;
    const char* file;  // in the run directory
    Change change;
};

// Lets gtest print the case by its name.
void PrintTo(const UntrustedCase& c, std::ostream* out) {
    *out << c.name;
}

class UntrustedRunFile : public LoginStart, public testing::WithParamInterface<UntrustedCase> {};

// A run directory whose deploy.ini or updater another account could have
// written: the start-up says which file and ends, and starts nothing. No
// version.json, so a start-up that went on would hand over to the updater.
TEST_P(UntrustedRunFile, is_refused_and_nothing_is_started) {
    const UntrustedCase& c = GetParam();
    // A complete deploy.ini, so the trust check alone decides whether the start-up goes on.
    std::ofstream(run_dir_ / "deploy.ini")
        << "[deploy]\ndb_host=127.0.0.1\nupdate_host=127.0.0.1:9\n";
    // 0644 and 0755 clear any group or others write bit the umask left, so only the case's change
    // makes a file untrusted.
    fs::permissions(run_dir_ / "deploy.ini", fs::perms(0644));
    fs::permissions(run_dir_, fs::perms(0755));
    const fs::path file = run_dir_ / c.file;
    switch (c.change) {
        case Change::none:
            break;
        case Change::group_writable:
            fs::permissions(file, fs::perms::group_write, fs::perm_options::add);
            break;
        case Change::world_writable:
            fs::permissions(file, fs::perms::others_write, fs::perm_options::add);
            break;
        case Change::other_owner:
            // Handing a file to another account needs root; otherwise the case is skipped, as
            // kPlatformSkips also records.
            if (::geteuid() != 0) {
                GTEST_SKIP() << "only root can give a file to another account";
            }
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
            break;
        case Change::folder_group_writable:
            fs::permissions(run_dir_, fs::perms::group_write, fs::perm_options::add);
            break;
    }
    EXPECT_EQ(run_probe(""), 0);
    const std::string messages = read("messages.txt");
    ASSERT_TRUE(LeftProcesses::all_ended());
    // With nothing changed, the start-up goes on and runs the updater, which shows that a missing
    // mark in the other cases comes from the refusal.
    if (c.change == Change::none) {
        EXPECT_TRUE(fs::exists(run_dir_ / "updater_ran"));
        EXPECT_EQ(messages.find("不可信任"), std::string::npos) << messages;
        return;
    }
    // The message names the full path of the file the case targets; in the folder case that is
    // deploy.ini.
    EXPECT_NE(messages.find(file.string() + " 不可信任"), std::string::npos) << messages;
    EXPECT_FALSE(fs::exists(run_dir_ / "updater_ran"));
}

INSTANTIATE_TEST_SUITE_P(
    LoginStart, UntrustedRunFile,
    testing::Values(
        UntrustedCase{"both_trusted_the_updater_runs", "updata", Change::none},
        UntrustedCase{"group_writable_deploy_ini", "deploy.ini", Change::group_writable},
        UntrustedCase{"world_writable_deploy_ini", "deploy.ini", Change::world_writable},
        UntrustedCase{"deploy_ini_of_another_account", "deploy.ini", Change::other_owner},
        UntrustedCase{"deploy_ini_in_a_group_writable_folder", "deploy.ini",
                      Change::folder_group_writable},
        UntrustedCase{"group_writable_updater", "updata", Change::group_writable},
        UntrustedCase{"world_writable_updater", "updata", Change::world_writable},
        UntrustedCase{"updater_of_another_account", "updata", Change::other_owner}),
    [](const testing::TestParamInfo<UntrustedCase>& info) { return info.param.name; });

}  // namespace
