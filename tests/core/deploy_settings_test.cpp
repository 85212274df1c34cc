/*
 * Checks how deploy settings are layered: built-in values first, then the [deploy] section of an
 * INI file, then environment variables, with an unusable port falling back to 3306. It also checks
 * which file is chosen: the one in the run directory comes before a system-wide path. The
 * installed system-wide file must set no key, yet show each key as a commented-out line. The
 * DeployEnvironmentTest fixture supplies dir_, write_deploy_ini and the expected password
 * constants.
 */
#include "core/deploy_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/settings_file.h"
#include "support/deploy_environment.h"

namespace {

using DeploySettingsTest = DeployEnvironmentTest;

// With no file written and no variable set, every field comes from the built-in values. The hosts
// are only checked to be non-empty.
TEST_F(DeploySettingsTest, built_in_defaults_without_file_or_environment) {
    DeploySettings settings = load_deploy_settings();
    EXPECT_EQ(settings.db_host, "127.0.0.1");
    EXPECT_EQ(settings.db_port, 3306);
    EXPECT_EQ(settings.payments_db_password, kPaymentsDbPassword);
    EXPECT_EQ(settings.mall_db_password, kMallDbPassword);
    EXPECT_FALSE(settings.update_host.empty());
    EXPECT_FALSE(settings.decode_host.empty());
}

TEST_F(DeploySettingsTest, deploy_ini_replaces_defaults_and_environment_replaces_both) {
    write_deploy_ini(
        "[deploy]\r\ndb_host=db.internal\r\ndb_port=3307\r\n"
        "update_host=updates.internal:8080\r\n");
    // The variable beats the file's 3307, so 4406 is expected. db_host and update_host still come
    // from the file, and the password keeps its built-in value.
    setenv("XINGHE_DB_PORT", "4406", 1);
    DeploySettings settings = load_deploy_settings();
    EXPECT_EQ(settings.db_host, "db.internal");
    EXPECT_EQ(settings.db_port, 4406);
    EXPECT_EQ(settings.update_host, "updates.internal:8080");
    EXPECT_EQ(settings.payments_db_password, kPaymentsDbPassword);
}

TEST_F(DeploySettingsTest, a_port_that_is_not_a_port_falls_back_to_3306) {
    write_deploy_ini("[deploy]\ndb_port=abc\n");
    EXPECT_EQ(load_deploy_settings().db_port, 3306);
    // 70000 is above 65535, the largest TCP port, so it is refused just like the text abc.
    write_deploy_ini("[deploy]\ndb_port=70000\n");
    EXPECT_EQ(load_deploy_settings().db_port, 3306);
}

TEST_F(DeploySettingsTest, the_run_directorys_file_comes_before_the_system_wide_one) {
    const std::string system_file = (dir_ / "system-deploy.ini").string();
    EXPECT_EQ(deploy_settings_file(system_file), system_file);
    write_deploy_ini("[deploy]\r\ndb_host=db.internal\r\n");
    // Once deploy.ini exists in dir_, it wins over the system-wide path passed in, and the form
    // without an argument finds the same file.
    EXPECT_EQ(deploy_settings_file(system_file), (dir_ / "deploy.ini").string());
    EXPECT_EQ(deploy_settings_file(), (dir_ / "deploy.ini").string());
}

TEST_F(DeploySettingsTest, the_installed_system_wide_file_sets_nothing_until_edited) {
    const std::string installed = XINGHE_SHARE_LINUX_DIR "/deploy.ini";
    ASSERT_TRUE(std::filesystem::exists(installed));
    for (const char* key :
         {"db_host", "db_port", "payments_db_password", "mall_db_password", "update_host",
          "decode_host", "support_phone", "support_account", "db_tls", "db_tls_ca"}) {
        EXPECT_EQ(read_setting(installed, "deploy", key), "") << key;
        std::ifstream in(installed);
        std::string line;
        bool explained = false;
        while (std::getline(in, line)) {
            // rfind with position 0 can only match at the start of the line, so this tests for the
            // exact prefix ';key='.
            explained = explained || line.rfind(std::string(";") + key + "=", 0) == 0;
        }
        EXPECT_TRUE(explained) << key << " is not in the file, commented out";
    }
}

}  // namespace
