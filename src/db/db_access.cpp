/*
 * Carries out the reads and writes of db_access.h on top of the shared helpers run, store_result,
 * begin_transaction, commit and rollback. Each entry point takes the connection's in_use lock for
 * all of its statements and answers, checks a built statement before anything is sent, and turns
 * the helper's result into the outcome the caller sees. Writes applied together go through
 * one_pass, which an idempotent pass may repeat once after a deadlock or lock wait time-out. A
 * refused single write also yields the server's error number and the column its message names.
 */
#include "db/db_access.h"

#include "db/connection_state.h"

using namespace db_detail;

namespace {

constexpr unsigned int kDeadlock = 1213;          // ER_LOCK_DEADLOCK
constexpr unsigned int kLockWaitTimeout = 1205;   // ER_LOCK_WAIT_TIMEOUT

// Opens a transaction and sends each write in order as a write that is never re-sent; an empty or
// malformed one counts as refused without being sent. On the first write that is not done, the
// error is copied before rollback so it stays the failing write's, and the pass stops. Example:
// with three writes where index 1 is refused, index 0 was already sent, rollback undoes it, and
// refused_statement is 1.
DbWriteTogether one_pass(DbConnection& connection, const std::vector<Statement>& writes) {
    DbWriteTogether result;
    result.outcome = begin_transaction(connection);
    if (result.outcome != DbOutcome::done) {
        return result;
    }
    for (size_t i = 0; i < writes.size(); ++i) {
        const Statement& write = writes[i];
        const DbOutcome outcome = write.empty() || !write.well_formed()
                                      ? DbOutcome::refused
                                      : run(connection, &write, {}, DbStatementKind::write);
        if (outcome == DbOutcome::done) {
            continue;
        }
        result.server_error = connection.last_error;
        rollback(connection);
        result.outcome = outcome;
        if (outcome == DbOutcome::refused) {
            result.refused_statement = i;
        }
        return result;
    }
    // A refused COMMIT leaves refused_statement empty, which is how it differs from a refused
    // write.
    result.outcome = commit(connection);
    if (result.outcome == DbOutcome::refused) {
        result.server_error = connection.last_error;
    }
    return result;
}

// The column a server's data error names: "... for column 'name' at row 1".
std::string column_named_in(std::string_view message) {
    static constexpr std::string_view kColumn = "column '";
    const size_t start = message.find(kColumn);
    if (start == std::string_view::npos) {
        return {};
    }
    // Example: for "Data too long for column 'name' at row 1", from lands just past the opening
    // quote and end on the closing one, giving name; a message with no closing quote gives empty
    // text.
    const size_t from = start + kColumn.size();
    const size_t end = message.find('\'', from);
    return end == std::string_view::npos ? std::string() : std::string(message.substr(from, end - from));
}

}  // namespace

// Only a refusal with one of these two numbers counts; any other outcome, unreachable included, is
// never retried by db_write_together.
bool DbWriteTogether::rows_were_locked() const {
    return outcome == DbOutcome::refused &&
           (server_error == kDeadlock || server_error == kLockWaitTimeout);
}

DbRead db_read(DbConnection* connection, const Statement& statement) {
    DbRead read;
    // A null connection gets the default unreachable, without taking any lock.
    if (!connection) {
        return read;
    }
    // The lock is held until the rows are stored, so no other thread's statement can come between
    // sending this one and reading its answer.
    std::lock_guard lock(connection->in_use);
    if (statement.empty() || !statement.well_formed()) {
        read.outcome = DbOutcome::refused;
        return read;
    }
    read.outcome = run(*connection, &statement, {}, DbStatementKind::read);
    if (read.outcome != DbOutcome::done) {
        return read;
    }
    read.rows.reset(store_result(*connection));
    if (!read.rows) {
        // No result set, or its rows did not arrive in full.
        const bool lost = connection->mysql && connection_lost(mysql_errno(connection->mysql));
        if (lost) {
            drop_mysql(*connection);
        }
        // A cancel is checked first because db_cancel shuts the socket, which would otherwise read
        // as a lost connection.
        read.outcome = connection->cancel_requested ? DbOutcome::cancelled
                       : lost                       ? DbOutcome::unreachable
                                                    : DbOutcome::refused;
    }
    return read;
}

DbWrite db_write(DbConnection* connection, const Statement& statement, DbStatementKind kind) {
    DbWrite write;
    if (!connection) {
        return write;
    }
    std::lock_guard lock(connection->in_use);
    if (statement.empty() || !statement.well_formed()) {
        write.outcome = DbOutcome::refused;
        return write;
    }
    write.outcome = run(*connection, &statement, {}, kind);
    // The error number and column are read only while a session exists.
    if (write.outcome == DbOutcome::refused && connection->mysql) {
        write.server_error = connection->last_error;
        write.refused_column = column_named_in(mysql_error(connection->mysql));
    }
    if (write.outcome == DbOutcome::done) {
        // The library's all-ones value for an unknown count becomes -1, never a huge positive
        // count.
        const my_ulonglong rows = mysql_affected_rows(connection->mysql);
        write.affected_rows = rows == static_cast<my_ulonglong>(-1) ? -1 : static_cast<int64_t>(rows);
    }
    return write;
}

DbWriteTogether db_write_together(DbConnection* connection, const std::vector<Statement>& writes,
                                  DbPass pass) {
    if (!connection) {
        return {};
    }
    std::lock_guard lock(connection->in_use);
    DbWriteTogether result = one_pass(*connection, writes);
    // There is a second pass only for an idempotent pass that was refused for held rows with no
    // cancel pending. Its result replaces the first whatever it is, so there is at most one retry.
    if (pass == DbPass::idempotent && result.rows_were_locked() &&
        !connection->cancel_requested) {
        result = one_pass(*connection, writes);
    }
    return result;
}

// Sent as a read so that run may send it again after reconnecting. A null connection is
// unreachable here, not refused.
DbOutcome db_set_names(DbConnection* connection) {
    if (!connection) {
        return DbOutcome::unreachable;
    }
    std::lock_guard lock(connection->in_use);
    return run(*connection, nullptr, "set names GBK", DbStatementKind::read);
}
