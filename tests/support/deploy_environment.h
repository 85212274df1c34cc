/*
 * Gives each test a scratch run directory and an environment without the variables listed in
 * kVariables. SetUp saves and unsets them and points XINGHE_RUN_DIR at the directory. TearDown
 * unsets them again, restores the saved values and deletes the directory. Tests write the
 * deploy.ini they need there with write_deploy_ini.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// A run directory of the test's own, and no XINGHE_* deployment variable
// leaking in from the test command's environment (they are put back after).
class DeployEnvironmentTest : public testing::Test {
protected:
    void SetUp() override {
        // Named by process id, so test programs running at once do not share it; tests in one
        // program reuse it one after another, since TearDown removes it.
        dir_ = std::filesystem::temp_directory_path() /
               ("xinghe-deploy-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        for (const char* name : kVariables) {
            if (const char* value = getenv(name)) {
                saved_.emplace_back(name, value);
            }
            unsetenv(name);
        }
        setenv("XINGHE_RUN_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XINGHE_RUN_DIR");
        for (const char* name : kVariables) {
            unsetenv(name);
        }
        for (const auto& [name, value] : saved_) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::filesystem::remove_all(dir_);
    }
    void write_deploy_ini(const std::string& text) {
        // Binary mode writes the text byte for byte, with no newline translation.
        std::ofstream(dir_ / "deploy.ini", std::ios::binary) << text;
    }

    static constexpr const char* kVariables[] = {
        "XINGHE_DB_HOST",          "XINGHE_DB_PORT",         "XINGHE_PAYMENTS_DB_PASSWORD",
        "XINGHE_MALL_DB_PASSWORD", "XINGHE_UPDATE_HOST",     "XINGHE_DECODE_HOST",
        "XINGHE_SUPPORT_PHONE",    "XINGHE_SUPPORT_ACCOUNT", "XINGHE_DB_TLS",
        "XINGHE_DB_TLS_CA"};
    std::filesystem::path dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};
