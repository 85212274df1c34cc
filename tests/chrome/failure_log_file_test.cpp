/*
 * Checks that failures from database connects, refused statements, HTTP requests and file writes
 * reach the support log. They must arrive without passwords, user names or quoted values. Each
 * test points install_failure_log at a file in a fresh folder of its own, then reads the file back
 * whole. Other checks cover the file and folder modes (0600 and 0700) and the size limit, which
 * rolls the log over into a ".1" file.
 */
#include "chrome/failure_log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/deploy_settings.h"
#include "core/failure_log.h"
#include "core/replacing_file.h"
#include "db/db_accounts.h"
#include "support/test_database.h"
#include "update/http_client.h"

namespace {

namespace fs = std::filesystem;

// The support log of the program, in a folder of the test's own.
class FailureLogFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The pid and test name keep runs and tests from sharing a folder. remove_all clears
        // anything left from an earlier run.
        folder_ = fs::temp_directory_path() /
                  ("xinghe-log-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        // The state/xinghe folders do not exist yet, so logging has to create them.
        path_ = folder_ / "state/xinghe/failure.log";
        install_failure_log(QString::fromStdString(path_.string()));
    }
    void TearDown() override {
        // The log is removed before its folder is deleted.
        remove_failure_log();
        fs::remove_all(folder_);
    }
    // Reads the whole file as bytes. A missing file yields an empty string.
    std::string log() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path folder_;
    fs::path path_;
};

// A marker that must never appear in the log.
constexpr char kSecret[] = "Zq9-secret-Pw";

TEST_F(FailureLogFileTest, a_refused_connect_is_logged_without_its_password_or_user) {
    const DeploySettings settings = load_deploy_settings();
    // The wrong password makes the server refuse with error 1045. The log line names host, port
    // and database, but neither user nor password.
    DbConnectionOwner db(
        db_connect(settings.db_host, kPaymentsDbUser, kSecret, kPaymentsDbName, settings.db_port));
    ASSERT_EQ(db, nullptr);

    const std::string text = log();
    EXPECT_NE(text.find("xinghe.db: connect to " + settings.db_host + ":" +
                        std::to_string(settings.db_port) + " database " + kPaymentsDbName +
                        " failed: error 1045"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(kSecret), std::string::npos) << text;
    EXPECT_EQ(text.find(kPaymentsDbUser), std::string::npos) << text;

    struct stat info;
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    // Only the owner may read or write the log, and only the owner may enter its folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path_.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FailureLogFileTest, a_refused_statement_is_logged_without_its_values) {
    DbConnectionOwner db = connect_payments_db();
    ASSERT_NE(db, nullptr);
    // An unknown table, a syntax error and an unknown column, each holding a
    // password-like value the server's own message would quote back.
    const std::string statements[] = {
        std::string("select * from no_such_table where pwd='") + kSecret + "'",
        std::string("select * from qtx_shop_member where pwd='") + kSecret + "' and and",
        std::string("update qtx_shop_sub_member set ") + "`" + kSecret + "`='x' where name='李四'",
    };
    // Each statement must fail and log its error number, verb and table, and nothing of its text.
    for (const std::string& statement : statements) {
        EXPECT_FALSE(db_execute(db.get(), statement));
    }
    const std::string value = std::string("王五") + kSecret;
    // A value passed through quoted_text must not show up in the log either. No apostrophe may
    // appear at all.
    Statement built("select * from no_such_table where name='");
    built << quoted_text(value) << "'";
    EXPECT_FALSE(db_execute(db.get(), built));

    const std::string text = log();
    EXPECT_NE(text.find("statement refused: error 1146: SELECT on no_such_table"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("statement refused: error 1064: SELECT on qtx_shop_member"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("statement refused: error 1054: UPDATE on qtx_shop_sub_member"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(kSecret), std::string::npos) << text;
    EXPECT_EQ(text.find("王五"), std::string::npos) << text;
    EXPECT_EQ(text.find("李四"), std::string::npos) << text;
    EXPECT_EQ(text.find('\''), text.npos) << "no quoted value at all: " << text;
}

TEST_F(FailureLogFileTest, http_failures_and_unwritten_files_are_logged) {
    HttpClient client;
    client.init();
    // Port 1 refuses the connection (curl error 7). The logged URL keeps host, port and path but
    // drops the user, password and query.
    client.set_url(std::string("http://user:") + kSecret + "@127.0.0.1:1/app/v.txt?key=" + kSecret);
    client.perform();
    client.cleanup();
    // The folder does not exist, so the write fails and is logged with its path.
    EXPECT_FALSE(replace_file_contents("/nonexistent-xinghe/Conf.ini", "x"));

    const std::string text = log();
    EXPECT_NE(text.find("xinghe.http: HTTP http://127.0.0.1:1/app/v.txt failed: curl 7"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("xinghe.file: file not written: /nonexistent-xinghe/Conf.ini"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(kSecret), std::string::npos) << text;
}

TEST_F(FailureLogFileTest, the_log_keeps_within_its_limit) {
    remove_failure_log();
    // Reinstalled with a 400-byte limit. Fifty entries force rollover; both files stay within the
    // limit, and the newest entry is in the current file.
    install_failure_log(QString::fromStdString(path_.string()), 400);
    for (int i = 0; i < 50; ++i) {
        report_failure(FailureArea::file, "file not written: /somewhere/" + std::to_string(i));
    }
    EXPECT_LE(fs::file_size(path_), 400u);
    EXPECT_LE(fs::file_size(path_.string() + ".1"), 400u);
    EXPECT_NE(log().find("/somewhere/49"), std::string::npos);
}

}  // namespace
