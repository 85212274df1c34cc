/*
 * Tests the helpers that strip detail from failure messages: statement_summary keeps only a SQL
 * statement's verb and table, without_quoted_parts masks anything quoted, and url_without_secrets
 * drops credentials, query and fragment. The last two tests send report_failure through a sink
 * installed with set_failure_sink, which records into the file-level reports vector. They check
 * that a failed file write is reported once with its path and error text, and that reports made
 * after the sink is cleared are dropped.
 */
#include "core/failure_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/replacing_file.h"

namespace {

TEST(StatementSummary, names_the_first_word_and_the_table_only) {
    struct Case {
        const char* statement;
        const char* summary;
    };
    // The verb is upper-cased and backquotes around the table are dropped. A quote escaped with a
    // backslash or doubled does not end the string, so the text inside it is never taken for a
    // from clause. With no from outside quotes, only the verb is given.
    const Case cases[] = {
        {"select * from bill where shopid='S1' and ctime between 1 and 2", "SELECT on bill"},
        {"UPDATE `bill` SET fee=0.38 WHERE id='7'", "UPDATE on bill"},
        {"insert into members (name, pwd) values ('李四', 'e10adc39')", "INSERT on members"},
        {"delete from members where name='x' limit 1", "DELETE on members"},
        {"set names GBK", "SET"},
        // A value that looks like a clause is never read as one.
        {"select a from t where b = 'x from secret' ", "SELECT on t"},
        {"select 'from secret' from t", "SELECT on t"},
        {"select a where b='it\\'s from secret'", "SELECT"},
        {"select a where b='it''s from secret'", "SELECT"},
        {"select count(*) from mall.orders o where o.id='1'", "SELECT on mall.orders"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statement_summary(c.statement), c.summary) << c.statement;
    }
}

TEST(WithoutQuotedParts, hides_what_a_server_message_quotes) {
    EXPECT_EQ(
        without_quoted_parts("Access denied for user 'xh_pay'@'10.0.0.7' (using password: YES)"),
        "Access denied for user '…'@'…' (using password: YES)");
    EXPECT_EQ(without_quoted_parts("Unknown column \"pwd\" in `t`"), "Unknown column '…' in '…'");
    EXPECT_EQ(without_quoted_parts("unterminated 'secret"), "unterminated '…'");
    EXPECT_EQ(without_quoted_parts("Lost connection to server during query"),
              "Lost connection to server during query");
}

TEST(UrlWithoutSecrets, keeps_scheme_host_and_path) {
    EXPECT_EQ(url_without_secrets("http://user:pw@up.example:8080/app/v.txt?token=1#x"),
              "http://up.example:8080/app/v.txt");
    EXPECT_EQ(url_without_secrets("http://127.0.0.1/unserialize.php"),
              "http://127.0.0.1/unserialize.php");
}

// The sinks below fill this vector, and it outlives any single test, so each test clears it first.
std::vector<std::pair<FailureArea, std::string>> reports;

TEST(FailureReports, a_file_that_cannot_be_written_is_reported_with_its_path) {
    reports.clear();
    set_failure_sink(
        [](FailureArea area, const std::string& message) { reports.emplace_back(area, message); });
    // The folder does not exist, so the write fails with ENOENT, whose message the report must
    // carry.
    const std::string path = "/nonexistent-xinghe-folder/Conf.ini";
    EXPECT_FALSE(replace_file_contents(path, "x"));
    EXPECT_TRUE(replace_file_contents(
        (std::filesystem::temp_directory_path() / ("xinghe-ok-" + std::to_string(::getpid())))
            .string(),
        "x"));
    // The sink is removed before the assertions, so a failed ASSERT cannot leave it installed for
    // later tests.
    set_failure_sink(nullptr);
    std::filesystem::remove(std::filesystem::temp_directory_path() /
                            ("xinghe-ok-" + std::to_string(::getpid())));

    // Exactly one report is expected: the successful write to the temporary folder must add
    // nothing.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, FailureArea::file);
    EXPECT_NE(reports[0].second.find(path), std::string::npos) << reports[0].second;
    EXPECT_NE(reports[0].second.find("No such file or directory"), std::string::npos);
}

TEST(FailureReports, a_report_after_the_sink_is_taken_away_goes_nowhere) {
    reports.clear();
    set_failure_sink(
        [](FailureArea area, const std::string& message) { reports.emplace_back(area, message); });
    report_failure(FailureArea::http, "kept");
    set_failure_sink(nullptr);
    report_failure(FailureArea::http, "dropped");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, "kept");
}

}  // namespace
