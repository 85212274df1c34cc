// Reads whose rows are handed over as they arrive (mysql_use_result), for
// listings too long to be held twice.
#include <sys/socket.h>

#include "core/text_encoding.h"
#include "db/connection_state.h"
#include "db/db_access.h"
#include "db/db_failure_report.h"

using namespace db_detail;

namespace {

enum class StreamEnd {
    complete,   // every row was handed over
    stopped,    // columns or visit gave false
    cancelled,  // db_cancel
    lost,       // the connection went before the last row
    failed,     // no result set, or the server ended it with an error
};

// Leaves a result before its last row: the session is closed rather than
// read to the end, which for a long listing would take as long as the rest
// of it. Its socket is shut first, so that freeing the result reads nothing
// more.
void abandon(DbConnection& connection, MYSQL_RES* result) {
    {
        std::lock_guard lock(connection.socket_mutex);
        if (connection.socket >= 0) {
            ::shutdown(connection.socket, SHUT_RDWR);
        }
    }
    mysql_free_result(result);
    drop_mysql(connection);
}

// The statement has been sent and answered with a result set, if any.
StreamEnd hand_over_rows(DbConnection& connection, const Statement& statement,
                         const DbColumnsVisit& columns, const DbRowVisit& visit) {
    if (!connection.result_pending) {
        return StreamEnd::failed;
    }
    connection.result_pending = false;
    MYSQL* mysql = connection.mysql;
    MYSQL_RES* result = mysql_use_result(mysql);
    if (result) {
        const unsigned int count = mysql_num_fields(result);
        const MYSQL_FIELD* fields = mysql_fetch_fields(result);
        std::vector<std::string> names;
        names.reserve(count);
        for (unsigned int i = 0; i < count; ++i) {
            names.push_back(from_gbk(std::string_view(fields[i].name, fields[i].name_length)));
        }
        if (!columns(names)) {
            abandon(connection, result);
            return StreamEnd::stopped;
        }
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            // A cancel may find the rest of the rows already on their way:
            // it stops here too, not only at the shut socket.
            if (connection.cancel_requested) {
                abandon(connection, result);
                return StreamEnd::cancelled;
            }
            if (!visit(RowHandOver::fields(row, mysql_fetch_lengths(result),
                                           static_cast<int>(count)))) {
                abandon(connection, result);
                return StreamEnd::stopped;
            }
        }
    }
    const unsigned int error = mysql_errno(mysql);
    if (result) {
        mysql_free_result(result);
    }
    const bool lost = error != 0 && connection_lost(error);
    if (error != 0) {
        connection.last_error = error;
        report_statement_failure(mysql, to_gbk(statement.text()));
    }
    if (lost) {
        drop_mysql(connection);
    }
    if (connection.cancel_requested) {
        // Also when the last row came just as it was stopped: the caller
        // asked not to have it.
        return StreamEnd::cancelled;
    }
    if (error == 0) {
        return StreamEnd::complete;
    }
    return lost ? StreamEnd::lost : StreamEnd::failed;
}

}  // namespace

DbOutcome db_read_rows(DbConnection* connection, const Statement& statement,
                       const DbColumnsVisit& columns, const DbRowVisit& visit) {
    if (!connection) {
        return DbOutcome::unreachable;
    }
    std::lock_guard lock(connection->in_use);
    if (statement.empty() || !statement.well_formed()) {
        return DbOutcome::refused;
    }
    int sent = 0;
    for (;;) {
        // Sent at most twice in all: a re-run after a loss at the start
        // counts as the one a loss half-way would get.
        const DbOutcome outcome =
            run(*connection, &statement, {}, DbStatementKind::read, sent, &sent);
        if (outcome != DbOutcome::done) {
            return outcome;
        }
        switch (hand_over_rows(*connection, statement, columns, visit)) {
            case StreamEnd::complete:
                return DbOutcome::done;
            case StreamEnd::stopped:
            case StreamEnd::failed:
                return DbOutcome::refused;
            case StreamEnd::cancelled:
                return DbOutcome::cancelled;
            case StreamEnd::lost:
                if (sent >= 2) {
                    return DbOutcome::unreachable;
                }
                // Read once more from the start on a new session.
                break;
        }
    }
}
