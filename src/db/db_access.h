#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

// The one way every subsystem reaches a database: a read, a write, or writes
// applied together, each holding the connection for its statements and
// their answers (one thread at a time) and each saying what became of it.
// A failure is never "no rows" and never "done".

struct DbRead {
    DbOutcome outcome = DbOutcome::unreachable;
    // The stored result when outcome is done (a statement that gives no
    // result set is refused as a read).
    RecordSetOwner rows;
    bool done() const { return outcome == DbOutcome::done; }
};

// Runs a statement that only reads and stores its whole result. After a lost
// connection it is sent once more on a new one.
DbRead db_read(DbConnection* connection, const Statement& statement);

// Runs a statement that only reads and hands its rows to visit as they
// arrive, without storing the result: a long listing is then held once, by
// the caller, and never a second time by the client library. columns gets the
// result's column names before the first row. The connection stays busy
// until the last row has arrived, so visit must not use it.
//
// After a lost connection the statement is sent once more on a new one, also
// when rows had arrived already: columns is then called again, and the caller
// starts afresh there. Anything but done (the connection lost again, a
// cancel, the server failing half-way, columns or visit giving false, which
// stops the read and gives refused) means that the rows handed over are not
// the whole result.
using DbColumnsVisit = std::function<bool(const std::vector<std::string>& columns)>;
using DbRowVisit = std::function<bool(const DbRowFields& row)>;
DbOutcome db_read_rows(DbConnection* connection, const Statement& statement,
                       const DbColumnsVisit& columns, const DbRowVisit& visit);

struct DbWrite {
    DbOutcome outcome = DbOutcome::unreachable;
    // The rows it deleted, inserted or changed when done (an UPDATE that
    // leaves a row as it was does not count it).
    int64_t affected_rows = -1;
    // When refused: the server's error number, and the column its message
    // names for a value the column cannot take (1406 data too long, 1366 an
    // incorrect value), else empty.
    unsigned int server_error = 0;
    std::string refused_column;
    bool done() const { return outcome == DbOutcome::done; }
};

inline constexpr unsigned int kDbDataTooLong = 1406;

// Runs one write. A write whose answer is lost is outcome_unknown; an
// idempotent one is sent again first and is unknown only when that fails.
DbWrite db_write(DbConnection* connection, const Statement& statement,
                 DbStatementKind kind = DbStatementKind::write);

// Whether writes applied together may be run again as a whole.
enum class DbPass {
    once,
    // Gives the same rows however often it runs: after a deadlock or a lock
    // wait time-out, which roll it back, it is run once more.
    idempotent,
};

struct DbWriteTogether {
    // done: every statement applied. refused, unreachable (the connection
    // went before COMMIT was sent) and cancelled: none applied.
    // outcome_unknown: the connection went after COMMIT was sent.
    DbOutcome outcome = DbOutcome::unreachable;
    // The statement the server refused (its index), when outcome is refused
    // by one of them rather than by the COMMIT.
    std::optional<size_t> refused_statement;
    // The server's error number when refused.
    unsigned int server_error = 0;
    bool done() const { return outcome == DbOutcome::done; }
    // Refused because rows were held by another transaction (a deadlock, a
    // lock wait time-out, or a cluster's conflict at commit).
    bool rows_were_locked() const;
};

// Runs the statements in one transaction: all applied or none. Nothing
// reconnects while it is open.
DbWriteTogether db_write_together(DbConnection* connection, const std::vector<Statement>& writes,
                                  DbPass pass);

// "set names GBK" as a read: it only changes the session, so it may be sent again.
DbOutcome db_set_names(DbConnection* connection);
