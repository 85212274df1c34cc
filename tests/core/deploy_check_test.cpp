/*
 * Tests how the deployment settings are read from deploy.ini in the run directory and from
 * environment variables, and which start-up messages the checks give. The DeployEnvironmentTest
 * fixture supplies dir_ and write_deploy_ini. Each case rewrites the file or the variables, calls
 * load_deploy_settings, and passes the result to unconfigured_deploy_keys,
 * unconfigured_deployment_message or deployment_refusal_message. Reports sent to the failure sink
 * are collected in a global vector for the password test.
 */
#include "core/deploy_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/deploy_settings.h"
#include "core/failure_log.h"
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
    // A misspelt key or an empty value counts as missing; an environment variable fills in a key
    // that the file lacks.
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
        // The file is removed for every case, so no earlier case's file carries over.
        std::filesystem::remove(dir_ / "deploy.ini");
        if (c.deploy_ini) {
            write_deploy_ini(c.deploy_ini);
        }
        // Each variable is set or unset in every case, so none leaks over from the case before.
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
        // A message appears exactly when a key is missing, and it names deploy.ini, the run
        // directory and every missing key.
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

TEST_F(DeployCheck, db_tls_names_one_of_four_modes_or_the_start_up_refuses) {
    struct Case {
        const char* in_file;  // nullptr: not in deploy.ini
        const char* variable;
        TlsMode mode;
        bool refused;
    };
    // The variable wins over the file (verify in the file, off in the variable, gives off); the
    // mode ignores case and surrounding spaces.
    const Case cases[] = {
        {nullptr, nullptr, TlsMode::preferred, false},
        {"off", nullptr, TlsMode::off, false},
        {" Verify ", nullptr, TlsMode::verify, false},
        {"required", nullptr, TlsMode::required, false},
        {"verify", "off", TlsMode::off, false},
        // A typo never weakens the connection: refused, and verify meanwhile.
        {"yes", nullptr, TlsMode::verify, true},
        {"preferred", "ssl", TlsMode::verify, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in_file ? c.in_file : "-") + " / " +
                     (c.variable ? c.variable : "-"));
        write_deploy_ini(
            std::string("[deploy]\ndb_host=10.0.0.5\nupdate_host=10.0.0.6\ndb_tls_ca=/ca.pem\n") +
            (c.in_file ? std::string("db_tls=") + c.in_file + "\n" : ""));
        if (c.variable) {
            setenv("XINGHE_DB_TLS", c.variable, 1);
        } else {
            unsetenv("XINGHE_DB_TLS");
        }
        const DeploySettings settings = load_deploy_settings();
        EXPECT_EQ(settings.db_tls, c.mode);
        EXPECT_EQ(settings.db_tls_ca, "/ca.pem");
        const std::string message = deployment_refusal_message(settings, run_directory());
        EXPECT_EQ(message.empty(), !c.refused) << message;
        if (c.refused) {
            EXPECT_NE(message.find("db_tls"), std::string::npos) << message;
            // The refusal lists the four values that are accepted.
            EXPECT_NE(message.find("off、preferred、required 或 verify"), std::string::npos);
        }
    }
}

TEST_F(DeployCheck, db_host_is_one_server_or_a_list_of_nodes_else_the_start_up_refuses) {
    struct Case {
        const char* db_host;
        bool refused;
    };
    const Case cases[] = {
        {"10.0.0.5", false},
        {"10.0.0.11:3306, 10.0.0.12:3307, db3", false},
        {"[fd00::1]:3306, 10.0.0.12", false},
        {"10.0.0.11,", true},
        {"10.0.0.11:33o6", true},
        {"10.0.0.11:0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db_host);
        write_deploy_ini(std::string("[deploy]\ndb_host=") + c.db_host + "\nupdate_host=10.0.0.6\n");
        const DeploySettings settings = load_deploy_settings();
        const std::string message = deployment_refusal_message(settings, run_directory());
        EXPECT_EQ(message.empty(), !c.refused) << message;
        if (c.refused) {
            // The refusal quotes the rejected value exactly as it was written.
            EXPECT_NE(message.find(std::string("db_host 的值“") + c.db_host + "”无效"),
                      std::string::npos)
                << message;
        }
    }
}

// Global so that the capture-less lambda passed to set_failure_sink can reach it.
std::vector<std::string> file_reports;

TEST_F(DeployCheck, a_password_in_a_file_every_account_can_read_is_reported_once) {
    set_failure_sink(
        [](FailureArea, const std::string& message) { file_reports.push_back(message); });
    write_deploy_ini(
        "[deploy]\ndb_host=10.0.0.5\nupdate_host=10.0.0.6\npayments_db_password=pw9\n");
    const std::filesystem::path file = dir_ / "deploy.ini";
    struct Step {
        std::filesystem::perms mode;
        size_t reports_after;
    };
    // 0600 and 0640 stay silent; the first 0644, readable by every account, is reported; loading
    // again with the same mode adds no second report.
    for (const Step step :
         {Step{std::filesystem::perms(0600), 0}, Step{std::filesystem::perms(0640), 0},
          Step{std::filesystem::perms(0644), 1}, Step{std::filesystem::perms(0644), 1}}) {
        std::filesystem::permissions(file, step.mode);
        load_deploy_settings();
        EXPECT_EQ(file_reports.size(), step.reports_after);
    }
    // The sink is reset before the assertions, since a failed ASSERT ends the test early.
    set_failure_sink(nullptr);
    ASSERT_EQ(file_reports.size(), 1u);
    EXPECT_NE(file_reports[0].find(file.string()), std::string::npos) << file_reports[0];
    // The report names the file but never contains the password.
    EXPECT_EQ(file_reports[0].find("pw9"), std::string::npos);
}

TEST_F(DeployCheck, a_deploy_ini_another_account_could_write_is_not_read) {
    write_deploy_ini("[deploy]\ndb_host=10.0.0.5\nupdate_host=10.0.0.6\n");
    // 0664 lets the group write the file, which counts as another account being able to change it.
    std::filesystem::permissions(dir_ / "deploy.ini", std::filesystem::perms(0664));
    const DeploySettings settings = load_deploy_settings();
    EXPECT_EQ(settings.untrusted_file, (dir_ / "deploy.ini").string());
    // The file's values are dropped, so db_host counts as unconfigured even though the file names
    // one.
    EXPECT_FALSE(settings.db_host_configured);
    const std::string message = deployment_refusal_message(settings, run_directory());
    EXPECT_NE(message.find((dir_ / "deploy.ini").string() + " 不可信任：其他账户也可以修改它"),
              std::string::npos)
        << message;
}

}  // namespace
