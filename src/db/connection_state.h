#pragma once

// What the database layer's files share about a connection and a stored
// result. Nothing outside db/ includes this.

#include <mysql.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/db_host_list.h"
#include "db/database.h"

struct DbConnection {
    // Held by the thread that sends a statement and reads its answer: the
    // protocol has one conversation at a time, and a second thread in the
    // middle of it would get the other's rows.
    std::mutex in_use;
    // Null after a lost connection: the next statement opens it again
    // (never inside a transaction, which went with the connection).
    MYSQL* mysql = nullptr;
    // The last statement produced a result set that nobody has stored yet.
    bool result_pending = false;
    // The server's error number of the last statement (0 when it ran).
    unsigned int last_error = 0;
    // The last statement left the client: its answer, not its sending, was lost.
    bool last_sent = false;
    // Between START TRANSACTION and its COMMIT or ROLLBACK.
    bool in_transaction = false;
    // What the connection was opened with, to open it again; never changed
    // afterwards, so db_cancel may read them from another thread. nodes are
    // the servers it may be opened on, in the order they are tried: one, or
    // the nodes of a cluster.
    std::vector<DbHostPort> nodes;
    std::string user;
    std::string password;
    std::string database;
    DbTls tls;
    // The server's id of the current session, the target of "KILL QUERY".
    std::atomic<unsigned long> thread_id{0};
    std::atomic<bool> cancel_requested{false};
    // Whether the current session is encrypted; read without waiting for
    // a statement in progress.
    std::atomic<bool> encrypted{false};
    // The socket of the current session, for db_cancel to shut down from
    // another thread; -1 while there is none. Changed and used under
    // socket_mutex only, so that a cancel never shuts a reused descriptor.
    std::mutex socket_mutex;
    int socket = -1;
    // The node of the current session (an index into nodes): a lost session
    // is opened again on the next one, and a KILL QUERY goes to this one.
    // Changed under socket_mutex only.
    size_t node = 0;
};

struct RecordSet {
    MYSQL_RES* result = nullptr;
    std::vector<std::string> column_names;  // UTF-8
    size_t row_count = 0;
    size_t cursor = 0;  // 0-based; row_count = past the last row
    // Every row and its field lengths, for reads in any order; made at the
    // first such read. A long listing walked once in order never needs them
    // (a million rows of ten fields would hold another 90 MB).
    mutable std::vector<MYSQL_ROW> rows;
    mutable std::vector<unsigned long> lengths;  // rows.size() x column count
    mutable bool indexed = false;
};

namespace db_detail {

// Opening and reopening (connection.cpp).

// A new client session on the connection's account, in GBK, encrypted as
// the connection asks, on the first of its nodes that answers, starting at
// first_node and going round the list once; each node gets the connect
// time-out, the whole attempt kDbConnectAttemptSeconds. opened_node is the
// node that answered; refusal (when given) says why one was refused for its
// encryption.
MYSQL* open_mysql(const DbConnection& target, size_t first_node, size_t& opened_node,
                  DbTlsRefusal* refusal = nullptr);
// Takes mysql, opened on node, as the connection's session (socket, thread id).
void adopt_mysql(DbConnection& connection, MYSQL* mysql, size_t node);
// Closes the connection's session; the next statement opens a new one.
void drop_mysql(DbConnection& connection);
// Opens the connection again with the same account and character set, and
// "set names GBK" as at its first opening, on the node after the one it was
// on (the same one for a single server): a cluster node that went away or
// left the cluster is tried last. False leaves it without a session; the
// next statement tries again.
bool reopen(DbConnection& connection);
// Errors after which the session is of no further use.
bool connection_lost(unsigned int error);
// A cluster node that is not part of the cluster's primary component
// refuses every statement with this error before running it: nothing was
// applied, and another node may take it.
inline constexpr unsigned int kNodeNotInCluster = 1047;  // ER_UNKNOWN_COM_ERROR (WSREP not ready)

// Running statements (statement_run.cpp); the caller holds in_use.

// Sends a built statement, or a text as it is, and deals with a lost
// connection as its kind allows. A statement already sent once before this
// call (first_attempt 1) is not sent a third time; attempts (when given) is
// left at how many times it was sent.
DbOutcome run(DbConnection& connection, const Statement* built, std::string_view text,
              DbStatementKind kind, int first_attempt = 0, int* attempts = nullptr);
DbOutcome begin_transaction(DbConnection& connection);
// Lost on its way, a commit may or may not have been applied.
DbOutcome commit(DbConnection& connection);
// Ends an open transaction without applying it; when even that fails the
// session is closed, which makes the server drop the transaction.
void rollback(DbConnection& connection);
void notify_observer(std::string_view statement);

// Reading results (record_set.cpp); the caller holds in_use.
RecordSet* store_result(DbConnection& connection);

// Hands the fields of a row that arrived over to a reader (streamed_read.cpp).
struct RowHandOver {
    static DbRowFields fields(char** row, const unsigned long* lengths, int columns) {
        return DbRowFields(row, lengths, columns);
    }
};

}  // namespace db_detail
