// A machine without deploy.ini: the start-up says what is missing and ends,
// instead of handing over to the updater at every start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "login_start_probe.h"

namespace {

namespace fs = std::filesystem;

class LoginStart : public testing::Test {
protected:
    void SetUp() override {
        run_dir_ = fs::temp_directory_path() / ("xinghe-login-start-" + std::to_string(::getpid()));
        fs::remove_all(run_dir_);
        fs::create_directories(run_dir_);
        // No version.json: a check that ran would start the updater at once.
        std::ofstream(run_dir_ / "updata")
            << "#!/bin/sh\ntouch \"$(dirname \"$0\")/updater_ran\"\n";
        fs::permissions(run_dir_ / "updata", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(run_dir_); }

    // The probe's exit code, without the host variables of the test services.
    int run_probe(const std::string& variables) {
        const std::string command = "env -u XINGHE_DB_HOST -u XINGHE_UPDATE_HOST XINGHE_RUN_DIR='" +
                                    run_dir_.string() + "' " + variables + " '" +
                                    XINGHE_LOGIN_START_PROBE + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string read(const std::string& name) {
        std::ifstream in(run_dir_ / name);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path run_dir_;
};

TEST_F(LoginStart, without_deploy_ini_says_what_is_missing_and_ends) {
    EXPECT_EQ(run_probe(""), 0);
    const std::string messages = read("messages.txt");
    EXPECT_NE(messages.find("deploy.ini"), std::string::npos) << messages;
    EXPECT_NE(messages.find(run_dir_.string()), std::string::npos) << messages;
    EXPECT_NE(messages.find("db_host"), std::string::npos) << messages;
    EXPECT_NE(messages.find("update_host"), std::string::npos) << messages;
    // Time enough for an updater that had been started to leave its mark.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(run_dir_ / "updater_ran"));
}

TEST_F(LoginStart, a_misspelt_update_host_is_named) {
    std::ofstream(run_dir_ / "deploy.ini") << "[deploy]\ndb_host=127.0.0.1\nupdatehost=127.0.0.1\n";
    EXPECT_EQ(run_probe(""), 0);
    const std::string messages = read("messages.txt");
    EXPECT_NE(messages.find("update_host"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("db_host"), std::string::npos) << messages;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(run_dir_ / "updater_ran"));
}

}  // namespace
