#pragma once

#include <string>
#include <string_view>

typedef struct st_mysql MYSQL;

// Lines for the failure log (core/failure_log.h) about the database: the
// server's error number and, where it cannot hold a value, its text. Never a
// password, a user name or a statement's values.

// A connect that failed: host, port, database, error number and text (none
// without mysql), and why it was refused for its encryption when it was.
void report_connect_failure(MYSQL* mysql, const std::string& host, int port,
                            const std::string& database, const std::string& tls_reason = {});

// A statement that failed on the wire bytes (GBK): a lost connection with
// the error's number and text, or a refused statement with its number, the
// statement's first word and its table.
void report_statement_failure(MYSQL* mysql, std::string_view wire);
