#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/db_host_list.h"

typedef struct st_mysql MYSQL;

// Lines for the failure log (core/failure_log.h) about the database: the
// server's error number and, where it cannot hold a value, its text. Never a
// password, a user name or a statement's values.

// A connect that failed: host, port, database, error number and text (none
// without mysql), and why it was refused for its encryption when it was.
void report_connect_failure(MYSQL* mysql, const std::string& host, int port,
                            const std::string& database, const std::string& tls_reason = {});

// A connect over a list of nodes that none answered: the nodes tried, and
// those the attempt's time ran out before.
void report_no_node_answered(const std::vector<DbHostPort>& tried,
                             const std::vector<DbHostPort>& not_tried,
                             const std::string& database);

// A statement that failed on the wire bytes (GBK): a lost connection with
// the error's number and text, or a refused statement with its number, the
// statement's first word and its table.
void report_statement_failure(MYSQL* mysql, std::string_view wire);
