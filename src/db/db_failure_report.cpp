/*
 * Builds the database's failure-log lines from the client library's error state and passes each to
 * report_failure under the database area. A statement failure is split into a lost connection,
 * logged with the server's text, and a refusal, logged with only its number and a summary of the
 * statement.
 */
#include "db/db_failure_report.h"

#include <errmsg.h>
#include <mysql.h>

#include "core/failure_log.h"
#include "core/text_encoding.h"
#include "db/database.h"

namespace {

// The server's text goes through without_quoted_parts first; with_text false gives the number
// alone.
std::string error_of(MYSQL* mysql, bool with_text) {
    std::string line = "error " + std::to_string(mysql_errno(mysql));
    if (with_text) {
        line += ": " + without_quoted_parts(mysql_error(mysql));
    }
    return line;
}

}  // namespace

void report_connect_failure(MYSQL* mysql, const std::string& host, int port,
                            const std::string& database, const std::string& tls_reason) {
    std::string line = "connect to " + host + ":" + std::to_string(port) + " database " + database;
    // A non-empty tls_reason makes the line say refused instead of failed and puts the reason
    // before the error.
    if (!tls_reason.empty()) {
        line += " refused: " + tls_reason;
        if (mysql) {
            line += ": " + error_of(mysql, true);
        }
    } else {
        line += " failed: " + (mysql ? error_of(mysql, true) : std::string("no session"));
    }
    report_failure(FailureArea::database, line);
}

void report_no_node_answered(const std::vector<DbHostPort>& tried,
                             const std::vector<DbHostPort>& not_tried,
                             const std::string& database) {
    auto names = [](const std::vector<DbHostPort>& nodes) {
        std::string text;
        for (const DbHostPort& node : nodes) {
            // The first node gets no separator because text is still empty: nodes a:1 and b:2 give
            // "a:1, b:2".
            text += (text.empty() ? "" : ", ") + db_host_port_text(node);
        }
        return text;
    };
    std::string line = "no node of the list answered for database " + database + "; tried " +
                       (tried.empty() ? std::string("none") : names(tried));
    if (!not_tried.empty()) {
        line += "; not tried within " + std::to_string(kDbConnectAttemptSeconds) +
                " s: " + names(not_tried);
    }
    report_failure(FailureArea::database, line);
}

void report_statement_failure(MYSQL* mysql, std::string_view wire) {
    const unsigned int error = mysql_errno(mysql);
    // Only these three numbers count as a lost connection; any other error is logged as a refusal.
    if (error == CR_SERVER_GONE_ERROR || error == CR_SERVER_LOST ||
        error == CR_SSL_CONNECTION_ERROR) {
        report_failure(FailureArea::database, "connection lost: " + error_of(mysql, true));
        return;
    }
    // The server's text of a refused statement quotes the statement near the
    // fault, values included: only its number goes to the log. The summary
    // is read from UTF-8, where no byte of a Chinese character can pass for
    // a quote or a backslash.
    report_failure(FailureArea::database, "statement refused: " + error_of(mysql, false) + ": " +
                                              statement_summary(from_gbk(wire)));
}
