#include "core/deploy_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/deploy_settings.h"
#include "core/run_directory.h"
#include "support/deploy_environment.h"

namespace {

using DeployCheck = DeployEnvironmentTest;

TEST_F(DeployCheck, names_the_hosts_neither_deploy_ini_nor_the_environment_gives) {
    struct Case {
        const char* deploy_ini;  // nullptr: no file
        const char* db_variable;
        const char* update_variable;
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, {"db_host", "update_host"}},
        {"[deploy]\ndb_host=10.0.0.5\nupdat_host=10.0.0.6\n", nullptr, nullptr, {"update_host"}},
        {"[deploy]\ndb_host=10.0.0.5\nupdate_host=\n", nullptr, nullptr, {"update_host"}},
        {"[deploy]\nupdate_host=10.0.0.6\n", nullptr, nullptr, {"db_host"}},
        {"[deploy]\ndb_host=10.0.0.5\nupdate_host=10.0.0.6\n", nullptr, nullptr, {}},
        {nullptr, "10.0.0.5", "10.0.0.6:8080", {}},
        {"[deploy]\ndb_host=10.0.0.5\n", nullptr, "10.0.0.6", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deploy_ini ? c.deploy_ini : "no deploy.ini");
        std::filesystem::remove(dir_ / "deploy.ini");
        if (c.deploy_ini) {
            write_deploy_ini(c.deploy_ini);
        }
        for (auto [name, value] : {std::pair{"XINGHE_DB_HOST", c.db_variable},
                                   std::pair{"XINGHE_UPDATE_HOST", c.update_variable}}) {
            if (value) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
        const DeploySettings settings = load_deploy_settings();
        EXPECT_EQ(unconfigured_deploy_keys(settings), c.missing);
        const std::string message = unconfigured_deployment_message(settings, run_directory());
        EXPECT_EQ(message.empty(), c.missing.empty()) << message;
        if (!message.empty()) {
            EXPECT_NE(message.find("deploy.ini"), std::string::npos) << message;
            EXPECT_NE(message.find(dir_.string()), std::string::npos) << message;
            for (const std::string& key : c.missing) {
                EXPECT_NE(message.find(key), std::string::npos) << message;
            }
        }
    }
}

}  // namespace
