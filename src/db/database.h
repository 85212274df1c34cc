#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/tls_mode.h"
#include "db/statement.h"

// The client's thin layer over the MySQL client library. Every operation
// fails quietly: a null connection or record set is the "0" handle, which
// each operation accepts and answers with its failure result without
// touching the network. Nothing throws and nothing is shown. The subsystems
// reach the databases through db/db_access.h, which says what became of each
// statement; the operations here serve the record sets it hands over and
// statements written out by hand (tests, the demo data).
//
// Statements and values are UTF-8 here; the wire speaks GBK.

struct DbConnection;
// The complete stored result of one statement with a row cursor on row 1.
struct RecordSet;

// Connects in GBK with bounded waits: kDbConnectTimeoutSeconds for the
// server to answer at all, kDbReadWriteTimeoutSeconds for any one answer (a
// long listing stays well inside it). The library's own reconnect stays off:
// it would come back without the session's character set.
//
// host may list the nodes of a cluster, "host[:port], host[:port], ..."
// (port is the default of an entry without one): the first that answers is
// taken, each node within the connect time-out and the whole list within
// kDbConnectAttemptSeconds, and a session lost later is opened again on the
// next node. A connect that fails names every node tried in the failure log.
DbConnection* db_connect(const std::string& host, const std::string& user,
                         const std::string& password, const std::string& database, int port);
void db_close(DbConnection* connection);

// How a connection is encrypted: deploy.ini's db_tls and db_tls_ca. The CA,
// when given, checks the server's certificate chain in every mode but off
// (as --ssl-ca does for MariaDB's own clients); verify also checks the host
// name, against the system's CAs when none is given.
struct DbTls {
    TlsMode mode = TlsMode::preferred;
    std::string ca_file;
};

// Why a connect was refused for its encryption.
enum class DbTlsRefusal {
    none,                     // not refused for its encryption
    no_tls_offered,           // required or verify, and the server offers no TLS
    certificate_not_trusted,  // the certificate is not signed by the CA
    host_name_mismatch,       // verify: the certificate is made out to another name
    ca_file_unreadable,       // db_tls_ca names a file that cannot be read
};

// db_connect with the given encryption; refusal (when given) says why a
// connect that failed was refused for it. Every later reconnect of the
// connection keeps the encryption.
DbConnection* db_connect(const std::string& host, const std::string& user,
                         const std::string& password, const std::string& database, int port,
                         const DbTls& tls, DbTlsRefusal* refusal = nullptr);

// Whether the connection's current session is encrypted.
bool db_encrypted(DbConnection* connection);

inline constexpr unsigned kDbConnectTimeoutSeconds = 10;
// The whole of one connect over a list of cluster nodes: two nodes that do
// not answer at all and a third that does.
inline constexpr unsigned kDbConnectAttemptSeconds = 2 * kDbConnectTimeoutSeconds + 5;
inline constexpr unsigned kDbReadWriteTimeoutSeconds = 120;

// What became of a statement, for callers that must tell the user more than
// "it failed".
enum class DbOutcome {
    done,             // the server ran it
    refused,          // the server answered with an error (or it was not sent)
    unreachable,      // the connection is gone and could not be made again
    outcome_unknown,  // a write was lost on the way: it may or may not have been applied
    cancelled,        // stopped by db_cancel
};

// How a statement may be treated when the connection turns out to be gone.
// Outside a transaction every kind reconnects (once, with the same account,
// character set and "set names GBK"), so that the next statement finds a
// working connection; only reads and idempotent writes are sent a second
// time. Inside a transaction nothing reconnects.
enum class DbStatementKind {
    read,
    // Never sent twice: it may have been applied before the connection went.
    write,
    // Gives the same rows whether it runs once or twice, so it may be re-run.
    idempotent_write,
};

// Stops the statement running on the connection, from any thread, at once:
// its socket is shut down, so the thread waiting for the answer returns even
// from a server that stopped answering, and a "KILL QUERY" goes out on a
// connection of its own from a thread nobody waits for. Until
// db_clear_cancel, every later statement on the connection is cancelled
// without being sent, so work in progress cannot go on with its next step.
void db_cancel(DbConnection* connection);
void db_clear_cancel(DbConnection* connection);
bool db_cancel_requested(const DbConnection* connection);

// A statement that reads (select, show, set) is re-run once after a lost
// connection has been made again; any other one is not.
bool db_execute(DbConnection* connection, std::string_view statement);
// Sends a built statement: each piece converted to GBK once and each quoted
// value escaped for the connection. An empty statement, or one that is not
// well formed, is not sent (false).
bool db_execute(DbConnection* connection, const Statement& statement);
// "set names GBK": the connection's statements and values in GBK.
bool db_set_names_gbk(DbConnection* connection);
// The rows the last statement on the connection deleted, inserted or changed
// (an UPDATE that leaves a row as it was does not count it); -1 for a null
// connection or when the last statement failed.
int64_t db_affected_rows(DbConnection* connection);
RecordSet* db_store_result(DbConnection* connection);
void db_free_result(RecordSet* records);

int64_t db_row_count(const RecordSet* records);
// Moves the cursor one row on; false when it was already past the last row.
bool db_next_row(RecordSet* records);
bool db_first_row(RecordSet* records);

// Reads a column of the row under the cursor (the last row once the cursor
// has passed it). Columns by name match case-sensitively. NULL reads as
// empty text or 0. On failure the value is left as it was.
bool db_read_field(const RecordSet* records, std::string_view column, std::string& value);
bool db_read_field(const RecordSet* records, std::string_view column, int& value);
bool db_read_field(const RecordSet* records, std::string_view column, float& value);
bool db_read_field(const RecordSet* records, int column, std::string& value);
bool db_read_field(const RecordSet* records, int column, int& value);
bool db_read_field(const RecordSet* records, int column, float& value);

// For walking a large result without the cursor: the index of the first
// column named exactly so (-1 when there is none), and the GBK bytes of a
// field of a row (0-based) as stored, without a copy; NULL gives no bytes
// and is_null. False outside the result. The bytes live as long as the set.
int db_column_index(const RecordSet* records, std::string_view column);
bool db_field_bytes(const RecordSet* records, int64_t row, int column, std::string_view& gbk,
                    bool& is_null);

namespace db_detail {
struct RowHandOver;
}

// The fields of one row, as the walk below and a streamed read
// (db/db_access.h) hand them over.
class DbRowFields {
public:
    // The GBK bytes of a field as stored, without a copy, valid while the set
    // lives; NULL gives no bytes and is_null. False outside the row.
    bool field(int column, std::string_view& gbk, bool& is_null) const;

private:
    friend bool db_for_each_row(RecordSet*, const std::function<bool(const DbRowFields&)>&);
    friend struct db_detail::RowHandOver;
    DbRowFields(char** row, const unsigned long* lengths, int columns)
        : row_(row), lengths_(lengths), columns_(columns) {}
    char** row_;
    const unsigned long* lengths_;
    int columns_;
};

// Hands every row of the set to visit, first to last, without the cursor and
// without the per-row tables reads in any order need. Stops when visit gives
// false; false then, and for a null set.
bool db_for_each_row(RecordSet* records, const std::function<bool(const DbRowFields&)>& visit);

RecordSet* db_find_records(DbConnection* connection, std::string_view table,
                           std::string_view columns, std::string_view condition,
                           std::string_view order);
bool db_insert_record(DbConnection* connection, std::string_view table,
                      std::string_view assignments);
bool db_update_record(DbConnection* connection, std::string_view table,
                      std::string_view assignments, std::string_view condition);
// The same with built pieces, whose values the connection quotes.
RecordSet* db_find_records(DbConnection* connection, std::string_view table,
                           std::string_view columns, const Statement& condition,
                           std::string_view order);
bool db_insert_record(DbConnection* connection, std::string_view table,
                      const Statement& assignments);
bool db_update_record(DbConnection* connection, std::string_view table,
                      const Statement& assignments, const Statement& condition);

// Escapes a text for pasting between the single quotes of a statement sent on
// the connection, honouring its character set and its server's escaping mode.
// Ordinary texts come back unchanged. The client's own statements quote
// through Statement; this serves statements written out by hand (tests, the
// demo data).
std::string db_quote(DbConnection* connection, std::string_view text);

// Sees every statement before it is sent (tests compare them with what the
// screens should send). Pass an empty function to stop.
void db_set_statement_observer(std::function<void(std::string_view)> observer);

struct DbConnectionCloser {
    void operator()(DbConnection* connection) const { db_close(connection); }
};
struct RecordSetFreer {
    void operator()(RecordSet* records) const { db_free_result(records); }
};
using DbConnectionOwner = std::unique_ptr<DbConnection, DbConnectionCloser>;
using RecordSetOwner = std::unique_ptr<RecordSet, RecordSetFreer>;
