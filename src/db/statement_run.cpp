// Sending statements, each under the policy of its kind: what is re-sent
// after a lost connection, what is reported as of unknown outcome, and that
// nothing reconnects inside a transaction.
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>

#include "core/text_encoding.h"
#include "db/connection_state.h"
#include "db/db_failure_report.h"

namespace db_detail {

namespace {

std::atomic<bool> observer_set{false};
std::mutex observer_mutex;
// Shared, so that it is called outside the lock: an observer may send a
// statement of its own (a test that kills a connection between two).
std::shared_ptr<const std::function<void(std::string_view)>> statement_observer;

// Drops a result set that the previous statement left unread, so the next
// statement is not refused as out of sync.
void discard_pending(DbConnection& connection) {
    if (!connection.result_pending) {
        return;
    }
    connection.result_pending = false;
    if (MYSQL_RES* result = mysql_store_result(connection.mysql)) {
        mysql_free_result(result);
    }
}

// The GBK bytes of a value escaped for the connection, appended to wire;
// false when the library cannot escape them.
bool append_escaped(MYSQL* mysql, std::string_view gbk, std::string& wire) {
    const size_t at = wire.size();
    wire.resize(at + gbk.size() * 2 + 1);
    unsigned long length =
        mysql_real_escape_string(mysql, wire.data() + at, gbk.data(), gbk.size());
    if (length == static_cast<unsigned long>(-1)) {
        wire.resize(at);
        return false;
    }
    wire.resize(at + length);
    return true;
}

void append_gbk(std::string_view utf8, std::string& wire) {
    if (is_ascii(utf8)) {
        wire += utf8;
    } else {
        wire += to_gbk(utf8);
    }
}

// The bytes a statement goes out as. Escaping happens on the bytes the
// server will parse, in the connection's character set, so that no
// double-byte character can swallow an escape.
bool render_for_wire(MYSQL* mysql, const Statement& statement, std::string& wire) {
    for (const Statement::Piece& piece : statement.pieces()) {
        if (piece.kind != Statement::Kind::quoted) {
            append_gbk(piece.text, wire);
        } else if (is_ascii(piece.text)) {
            if (!append_escaped(mysql, piece.text, wire)) {
                return false;
            }
        } else if (!append_escaped(mysql, to_gbk(piece.text), wire)) {
            return false;
        }
    }
    return true;
}

// A statement whose connection went after it was sent: its outcome, or
// none when it is to be sent again on the session opened anew.
std::optional<DbOutcome> lost_after_sending(DbConnection& connection, DbStatementKind kind,
                                            int attempt) {
    if (connection.in_transaction) {
        // The server dropped the transaction with the session: nothing of it
        // was applied, and no later statement may go out on a new session as
        // if it were still open.
        return DbOutcome::unreachable;
    }
    const bool reopened = reopen(connection);
    if (kind == DbStatementKind::write) {
        // It may have been applied before the connection went: sending it
        // again could apply it twice. The caller tells the user.
        return DbOutcome::outcome_unknown;
    }
    if (reopened && attempt == 0) {
        return std::nullopt;
    }
    // A read lost twice, or with no server to read from, applied nothing; an
    // idempotent write that could not be sent again may have been applied.
    return kind == DbStatementKind::read ? DbOutcome::unreachable : DbOutcome::outcome_unknown;
}

}  // namespace

void notify_observer(std::string_view statement) {
    if (!observer_set.load(std::memory_order_acquire)) {
        return;
    }
    std::shared_ptr<const std::function<void(std::string_view)>> observer;
    {
        std::lock_guard lock(observer_mutex);
        observer = statement_observer;
    }
    if (observer) {
        (*observer)(statement);
    }
}

DbOutcome run(DbConnection& connection, const Statement* built, std::string_view text,
              DbStatementKind kind, int first_attempt, int* attempts) {
    connection.last_error = 0;
    connection.last_sent = false;
    if (attempts) {
        *attempts = first_attempt;
    }
    for (int attempt = first_attempt;; ++attempt) {
        if (connection.cancel_requested) {
            return DbOutcome::cancelled;
        }
        if (!connection.mysql) {
            if (connection.in_transaction) {
                return DbOutcome::unreachable;
            }
            if (!reopen(connection)) {
                return DbOutcome::unreachable;
            }
        }
        discard_pending(connection);
        // A write must not be lost on a connection the server has long
        // closed (idle time-out, restart): see first whether it is still
        // there, while nothing has been sent. Inside a transaction a gone
        // session is found by the statement itself, and ends the transaction.
        if (attempt == 0 && kind != DbStatementKind::read && !connection.in_transaction &&
            mysql_ping(connection.mysql) != 0) {
            if (connection.cancel_requested) {
                return DbOutcome::cancelled;
            }
            if (!reopen(connection)) {
                return DbOutcome::unreachable;
            }
        }
        std::string wire;
        if (built) {
            // Escaping depends on the connection, so a statement is rendered
            // for the connection it goes out on.
            if (!render_for_wire(connection.mysql, *built, wire)) {
                return DbOutcome::refused;
            }
            if (attempt == 0 && observer_set.load(std::memory_order_acquire)) {
                notify_observer(from_gbk(wire));
            }
        } else {
            if (attempt == 0) {
                notify_observer(text);
            }
            wire = to_gbk(text);
        }
        connection.last_sent = true;
        if (attempts) {
            *attempts = attempt + 1;
        }
        if (mysql_real_query(connection.mysql, wire.data(), wire.size()) == 0) {
            connection.last_error = 0;
            connection.result_pending = mysql_field_count(connection.mysql) > 0;
            if (connection.cancel_requested && kind == DbStatementKind::read) {
                // Finished just as it was stopped: the caller asked not to
                // have it, and a read leaves nothing behind.
                discard_pending(connection);
                return DbOutcome::cancelled;
            }
            return DbOutcome::done;
        }
        const unsigned int error = mysql_errno(connection.mysql);
        connection.last_error = error;
        report_statement_failure(connection.mysql, wire);
        const bool lost = connection_lost(error);
        if (connection.cancel_requested) {
            if (!lost) {
                // Stopped by "KILL QUERY", which rolls back the statement.
                return DbOutcome::cancelled;
            }
            // The socket was shut under it: an answer that did not come.
            drop_mysql(connection);
            const bool may_be_applied = kind != DbStatementKind::read && !connection.in_transaction;
            return may_be_applied ? DbOutcome::outcome_unknown : DbOutcome::cancelled;
        }
        if (error == kNodeNotInCluster) {
            // A cluster node cut off from the others refused it before it
            // ran: nothing of it was applied, so any kind may go to another
            // node. A transaction opened there can be committed nowhere.
            connection.last_sent = false;
            drop_mysql(connection);
            if (!connection.in_transaction && attempt == 0 && reopen(connection)) {
                continue;
            }
            return DbOutcome::unreachable;
        }
        if (!lost) {
            return DbOutcome::refused;
        }
        drop_mysql(connection);
        if (const std::optional<DbOutcome> outcome =
                lost_after_sending(connection, kind, attempt)) {
            return *outcome;
        }
    }
}

DbOutcome begin_transaction(DbConnection& connection) {
    // Nothing is applied by it, so it may be sent again.
    const DbOutcome outcome =
        run(connection, nullptr, "START TRANSACTION", DbStatementKind::idempotent_write);
    if (outcome == DbOutcome::done) {
        connection.in_transaction = true;
        return outcome;
    }
    // Lost twice on its way, it opened nothing that could be applied.
    return outcome == DbOutcome::outcome_unknown ? DbOutcome::unreachable : outcome;
}

DbOutcome commit(DbConnection& connection) {
    const DbOutcome outcome = run(connection, nullptr, "COMMIT", DbStatementKind::write);
    if (outcome == DbOutcome::done) {
        connection.in_transaction = false;
        return outcome;
    }
    if (outcome == DbOutcome::refused) {
        // Refused (a deadlock or a cluster's conflict at commit): rolled back.
        rollback(connection);
        return outcome;
    }
    const bool sent = connection.last_sent;
    rollback(connection);
    return sent ? DbOutcome::outcome_unknown : outcome;
}

void rollback(DbConnection& connection) {
    connection.in_transaction = false;
    if (!connection.mysql) {
        return;
    }
    discard_pending(connection);
    static constexpr std::string_view statement = "ROLLBACK";
    notify_observer(statement);
    if (mysql_real_query(connection.mysql, statement.data(), statement.size()) != 0) {
        drop_mysql(connection);
    }
}

}  // namespace db_detail

using namespace db_detail;

namespace {

// select, show and set read or only change the session: sending them twice
// does no harm. Everything else counts as a write.
DbStatementKind kind_of(std::string_view statement) {
    size_t at = 0;
    while (at < statement.size() && std::isspace(static_cast<unsigned char>(statement[at]))) {
        ++at;
    }
    std::string word;
    while (at < statement.size() && std::isalpha(static_cast<unsigned char>(statement[at]))) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(statement[at])));
        ++at;
    }
    return word == "select" || word == "show" || word == "set" ? DbStatementKind::read
                                                               : DbStatementKind::write;
}

}  // namespace

bool db_execute(DbConnection* connection, std::string_view statement) {
    if (!connection) {
        return false;
    }
    std::lock_guard lock(connection->in_use);
    return run(*connection, nullptr, statement, kind_of(statement)) == DbOutcome::done;
}

bool db_execute(DbConnection* connection, const Statement& statement) {
    if (!connection) {
        return false;
    }
    std::lock_guard lock(connection->in_use);
    if (statement.empty() || !statement.well_formed()) {
        return false;
    }
    return run(*connection, &statement, {}, kind_of(statement.pieces().front().text)) ==
           DbOutcome::done;
}

bool db_set_names_gbk(DbConnection* connection) {
    return db_execute(connection, std::string_view("set names GBK"));
}

int64_t db_affected_rows(DbConnection* connection) {
    if (!connection) {
        return -1;
    }
    std::lock_guard lock(connection->in_use);
    if (!connection->mysql) {
        return -1;
    }
    my_ulonglong rows = mysql_affected_rows(connection->mysql);
    return rows == static_cast<my_ulonglong>(-1) ? -1 : static_cast<int64_t>(rows);
}

RecordSet* db_find_records(DbConnection* connection, std::string_view table,
                           std::string_view columns, std::string_view condition,
                           std::string_view order) {
    return db_find_records(connection, table, columns, Statement(condition), order);
}

bool db_insert_record(DbConnection* connection, std::string_view table,
                      std::string_view assignments) {
    return db_insert_record(connection, table, Statement(assignments));
}

bool db_update_record(DbConnection* connection, std::string_view table,
                      std::string_view assignments, std::string_view condition) {
    return db_update_record(connection, table, Statement(assignments), Statement(condition));
}

RecordSet* db_find_records(DbConnection* connection, std::string_view table,
                           std::string_view columns, const Statement& condition,
                           std::string_view order) {
    Statement statement;
    statement << "select " << columns << " from " << table;
    if (!condition.empty()) {
        statement << " where " << condition;
    }
    if (!order.empty()) {
        statement << " order by " << order;
    }
    if (!connection) {
        return nullptr;
    }
    std::lock_guard lock(connection->in_use);
    if (run(*connection, &statement, {}, DbStatementKind::read) != DbOutcome::done) {
        return nullptr;
    }
    return store_result(*connection);
}

bool db_insert_record(DbConnection* connection, std::string_view table,
                      const Statement& assignments) {
    Statement statement;
    statement << "insert into " << table << " set " << assignments;
    return db_execute(connection, statement);
}

bool db_update_record(DbConnection* connection, std::string_view table,
                      const Statement& assignments, const Statement& condition) {
    Statement statement;
    statement << "update " << table << " set " << assignments;
    if (!condition.empty()) {
        statement << " where " << condition;
    }
    return db_execute(connection, statement);
}

std::string db_quote(DbConnection* connection, std::string_view text) {
    std::string escaped;
    if (!connection) {
        return escape_for_literal(text);
    }
    std::lock_guard lock(connection->in_use);
    if (!connection->mysql || !append_escaped(connection->mysql, to_gbk(text), escaped)) {
        // Never sent: a statement on no connection fails before it leaves.
        return escape_for_literal(text);
    }
    return from_gbk(escaped);
}

void db_set_statement_observer(std::function<void(std::string_view)> observer) {
    const bool set = static_cast<bool>(observer);
    std::lock_guard lock(observer_mutex);
    statement_observer =
        set ? std::make_shared<const std::function<void(std::string_view)>>(std::move(observer))
            : nullptr;
    observer_set.store(set, std::memory_order_release);
}
