#include "db/database.h"

#include <malloc.h>
#include <mysql.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <vector>

#include "core/number_text.h"
#include "core/text_encoding.h"
#include "db/db_failure_report.h"

struct DbConnection {
    // Null after a lost connection could not be made again: the next
    // statement tries once more before it is sent.
    MYSQL* mysql = nullptr;
    // The last statement produced a result set that nobody has stored yet.
    bool result_pending = false;
    DbOutcome last_outcome = DbOutcome::done;
    // What the connection was opened with, to open it again; never changed
    // afterwards, so db_cancel may read them from another thread.
    std::string host;
    std::string user;
    std::string password;
    std::string database;
    int port = 0;
    // The server's id of the current session, the target of "KILL QUERY".
    std::atomic<unsigned long> thread_id{0};
    std::atomic<bool> cancel_requested{false};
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

namespace {

std::once_flag library_once;

std::atomic<bool> observer_set{false};
std::mutex observer_mutex;
std::function<void(std::string_view)> statement_observer;

void notify_observer(std::string_view statement) {
    if (!observer_set.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard lock(observer_mutex);
    if (statement_observer) {
        statement_observer(statement);
    }
}

// Drops a result set that the previous statement left unread, so the next
// statement is not refused as out of sync.
void discard_pending(DbConnection* connection) {
    if (!connection->result_pending) {
        return;
    }
    connection->result_pending = false;
    if (MYSQL_RES* result = mysql_store_result(connection->mysql)) {
        mysql_free_result(result);
    }
}

// The row a read looks at: the one under the cursor, or the last row once
// the cursor has passed it; nullopt-like -1 when there are no rows.
long current_row(const RecordSet* records) {
    if (records->row_count == 0) {
        return -1;
    }
    size_t row = records->cursor < records->row_count ? records->cursor : records->row_count - 1;
    return static_cast<long>(row);
}

void index_rows(const RecordSet* records) {
    if (records->indexed) {
        return;
    }
    records->indexed = true;
    const size_t columns = records->column_names.size();
    records->rows.reserve(records->row_count);
    records->lengths.reserve(records->row_count * columns);
    mysql_data_seek(records->result, 0);
    while (MYSQL_ROW row = mysql_fetch_row(records->result)) {
        unsigned long* lengths = mysql_fetch_lengths(records->result);
        records->rows.push_back(row);
        records->lengths.insert(records->lengths.end(), lengths, lengths + columns);
    }
}

int column_by_name(const RecordSet* records, std::string_view name) {
    for (size_t i = 0; i < records->column_names.size(); ++i) {
        if (records->column_names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Results of this many rows or more are given back to the system when freed.
constexpr size_t kLargeResultRows = 10000;

// The raw GBK bytes of a field of a row; false outside the result. A NULL
// value gives is_null true.
bool field_of_row(const RecordSet* records, size_t row, int column, std::string_view& bytes,
                  bool& is_null) {
    if (!records || column < 0 || static_cast<size_t>(column) >= records->column_names.size() ||
        row >= records->row_count) {
        return false;
    }
    index_rows(records);
    size_t columns = records->column_names.size();
    const char* data = records->rows[row][column];
    is_null = data == nullptr;
    bytes = is_null ? std::string_view()
                    : std::string_view(
                          data, records->lengths[row * columns + static_cast<size_t>(column)]);
    return true;
}

// The raw GBK bytes of a field under the cursor; false when the read must
// fail. A NULL value gives is_null true.
bool raw_field(const RecordSet* records, int column, std::string_view& bytes, bool& is_null) {
    if (!records) {
        return false;
    }
    long row = current_row(records);
    if (row < 0) {
        return false;
    }
    return field_of_row(records, static_cast<size_t>(row), column, bytes, is_null);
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

MYSQL* open_mysql(const DbConnection& target) {
    std::call_once(library_once, [] { mysql_library_init(0, nullptr, nullptr); });
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        return nullptr;
    }
    // The library must know the connection speaks GBK before the first byte
    // is sent: its escaping depends on it, and "set names" alone does not
    // tell it when the server does not report the change.
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "gbk");
    my_bool reconnect = 0;
    mysql_options(mysql, MYSQL_OPT_RECONNECT, &reconnect);
    // Without them a host that does not answer holds the caller for the
    // kernel's TCP time-out, and a server that stops answering for ever.
    unsigned int connect_timeout = kDbConnectTimeoutSeconds;
    unsigned int read_write_timeout = kDbReadWriteTimeoutSeconds;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &read_write_timeout);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &read_write_timeout);
    if (!mysql_real_connect(mysql, target.host.c_str(), target.user.c_str(),
                            target.password.c_str(), target.database.c_str(),
                            static_cast<unsigned int>(target.port), nullptr, 0)) {
        report_connect_failure(mysql, target.host, target.port, target.database);
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

// Errors after which the connection is of no further use.
bool connection_lost(unsigned int error) {
    switch (error) {
        case 2006:  // CR_SERVER_GONE_ERROR
        case 2013:  // CR_SERVER_LOST
        case 2055:  // CR_SERVER_LOST_EXTENDED
        case 1927:  // ER_CONNECTION_KILLED
        case 1053:  // ER_SERVER_SHUTDOWN
        case 4031:  // ER_CLIENT_INTERACTION_TIMEOUT (MySQL 8)
        case 2002:  // CR_CONNECTION_ERROR
        case 2003:  // CR_CONN_HOST_ERROR
            return true;
        default:
            return false;
    }
}

// Opens the connection again with the same account and character set, and
// "set names GBK" as at its first opening. False leaves it without a
// connection; the next statement tries again.
bool reopen(DbConnection* connection) {
    if (connection->mysql) {
        mysql_close(connection->mysql);
        connection->mysql = nullptr;
    }
    connection->result_pending = false;
    connection->thread_id = 0;
    MYSQL* mysql = open_mysql(*connection);
    if (!mysql) {
        return false;
    }
    static constexpr std::string_view set_names = "set names GBK";
    if (mysql_real_query(mysql, set_names.data(), set_names.size()) != 0) {
        mysql_close(mysql);
        return false;
    }
    connection->mysql = mysql;
    connection->thread_id = mysql_thread_id(mysql);
    return true;
}

DbOutcome finish(DbConnection* connection, DbOutcome outcome) {
    connection->last_outcome = outcome;
    return outcome;
}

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

// Sends a statement (built, or a text as it is) and deals with a lost
// connection as its kind allows.
DbOutcome run(DbConnection* connection, const Statement* built, std::string_view text,
              DbStatementKind kind) {
    for (int attempt = 0;; ++attempt) {
        if (connection->cancel_requested) {
            return finish(connection, DbOutcome::cancelled);
        }
        if (!connection->mysql && !reopen(connection)) {
            return finish(connection, DbOutcome::unreachable);
        }
        discard_pending(connection);
        // A write must not be lost on a connection the server has long
        // closed (idle time-out, restart): see first whether it is still there,
        // while nothing has been sent.
        if (attempt == 0 && kind != DbStatementKind::read && mysql_ping(connection->mysql) != 0) {
            if (connection->cancel_requested) {
                return finish(connection, DbOutcome::cancelled);
            }
            if (!reopen(connection)) {
                return finish(connection, DbOutcome::unreachable);
            }
        }
        std::string wire;
        if (built) {
            // Escaping depends on the connection, so a statement is rendered
            // for the connection it goes out on.
            if (!render_for_wire(connection->mysql, *built, wire)) {
                return finish(connection, DbOutcome::refused);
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
        if (mysql_real_query(connection->mysql, wire.data(), wire.size()) == 0) {
            connection->result_pending = mysql_field_count(connection->mysql) > 0;
            if (connection->cancel_requested && kind == DbStatementKind::read) {
                // Finished just as it was stopped: the caller asked not to
                // have it, and a read leaves nothing behind.
                discard_pending(connection);
                return finish(connection, DbOutcome::cancelled);
            }
            return finish(connection, DbOutcome::done);
        }
        const unsigned int error = mysql_errno(connection->mysql);
        report_statement_failure(connection->mysql, wire);
        if (connection->cancel_requested) {
            // Killed on request ("KILL QUERY" rolls back the statement it stops).
            return finish(connection, DbOutcome::cancelled);
        }
        if (!connection_lost(error)) {
            return finish(connection, DbOutcome::refused);
        }
        const bool reopened = reopen(connection);
        if (kind == DbStatementKind::write) {
            // It may have been applied before the connection went: sending it
            // again could apply it twice. The caller tells the user.
            return finish(connection, DbOutcome::outcome_unknown);
        }
        if (!reopened) {
            return finish(connection, DbOutcome::unreachable);
        }
        if (attempt > 0) {
            // Lost twice in a row: the server is not there for long enough.
            return finish(connection, DbOutcome::unreachable);
        }
    }
}

}  // namespace

DbConnection* db_connect(const std::string& host, const std::string& user,
                         const std::string& password, const std::string& database, int port) {
    auto* connection = new DbConnection;
    connection->host = host;
    connection->user = user;
    connection->password = password;
    connection->database = database;
    connection->port = port;
    connection->mysql = open_mysql(*connection);
    if (!connection->mysql) {
        delete connection;
        return nullptr;
    }
    connection->thread_id = mysql_thread_id(connection->mysql);
    return connection;
}

void db_close(DbConnection* connection) {
    if (!connection) {
        return;
    }
    if (connection->mysql) {
        mysql_close(connection->mysql);
    }
    delete connection;
}

DbOutcome db_run(DbConnection* connection, const Statement& statement, DbStatementKind kind) {
    if (!connection) {
        return DbOutcome::unreachable;
    }
    if (statement.empty() || !statement.well_formed()) {
        return finish(connection, DbOutcome::refused);
    }
    return run(connection, &statement, {}, kind);
}

DbOutcome db_last_outcome(const DbConnection* connection) {
    return connection ? connection->last_outcome : DbOutcome::unreachable;
}

void db_cancel(DbConnection* connection) {
    if (!connection) {
        return;
    }
    connection->cancel_requested = true;
    const unsigned long target = connection->thread_id;
    if (target == 0) {
        return;
    }
    // A connection of its own: the one to stop is busy with the statement.
    MYSQL* killer = open_mysql(*connection);
    if (!killer) {
        return;
    }
    const std::string kill = "KILL QUERY " + std::to_string(target);
    mysql_real_query(killer, kill.data(), kill.size());
    mysql_close(killer);
}

void db_clear_cancel(DbConnection* connection) {
    if (connection) {
        connection->cancel_requested = false;
    }
}

DbOutcome db_begin_transaction(DbConnection* connection) {
    // Nothing is applied by it, so it may be sent again.
    return db_run(connection, Statement("START TRANSACTION"), DbStatementKind::idempotent_write);
}

DbOutcome db_commit(DbConnection* connection) {
    // Lost on its way, a commit may or may not have been applied.
    return db_run(connection, Statement("COMMIT"), DbStatementKind::write);
}

void db_rollback(DbConnection* connection) {
    if (!connection || !connection->mysql) {
        return;
    }
    discard_pending(connection);
    static constexpr std::string_view rollback = "ROLLBACK";
    notify_observer(rollback);
    if (mysql_real_query(connection->mysql, rollback.data(), rollback.size()) != 0) {
        reopen(connection);
    }
}

bool db_cancel_requested(const DbConnection* connection) {
    return connection && connection->cancel_requested;
}

bool db_execute(DbConnection* connection, std::string_view statement) {
    if (!connection) {
        return false;
    }
    return run(connection, nullptr, statement, kind_of(statement)) == DbOutcome::done;
}

bool db_execute(DbConnection* connection, const Statement& statement) {
    if (!connection) {
        return false;
    }
    const auto& pieces = statement.pieces();
    const DbStatementKind kind =
        pieces.empty() ? DbStatementKind::write : kind_of(pieces.front().text);
    return db_run(connection, statement, kind) == DbOutcome::done;
}

bool db_set_names_gbk(DbConnection* connection) {
    return db_execute(connection, std::string_view("set names GBK"));
}

int64_t db_affected_rows(DbConnection* connection) {
    if (!connection || !connection->mysql) {
        return -1;
    }
    my_ulonglong rows = mysql_affected_rows(connection->mysql);
    return rows == static_cast<my_ulonglong>(-1) ? -1 : static_cast<int64_t>(rows);
}

RecordSet* db_store_result(DbConnection* connection) {
    if (!connection || !connection->result_pending) {
        return nullptr;
    }
    connection->result_pending = false;
    MYSQL_RES* result = mysql_store_result(connection->mysql);
    if (!result) {
        return nullptr;
    }
    auto* records = new RecordSet;
    records->result = result;
    unsigned int columns = mysql_num_fields(result);
    MYSQL_FIELD* fields = mysql_fetch_fields(result);
    records->column_names.reserve(columns);
    for (unsigned int i = 0; i < columns; ++i) {
        records->column_names.push_back(
            from_gbk(std::string_view(fields[i].name, fields[i].name_length)));
    }
    records->row_count = static_cast<size_t>(mysql_num_rows(result));
    return records;
}

void db_free_result(RecordSet* records) {
    if (!records) {
        return;
    }
    const bool large = records->row_count >= kLargeResultRows;
    mysql_free_result(records->result);
    delete records;
    if (large) {
        // The library holds a stored result in many small blocks among the
        // program's other allocations: freed, they would stay with the
        // process, and the next long listing would come on top of them.
        malloc_trim(0);
    }
}

int64_t db_row_count(const RecordSet* records) {
    return records ? static_cast<int64_t>(records->row_count) : 0;
}

bool db_next_row(RecordSet* records) {
    if (!records || records->cursor >= records->row_count) {
        return false;
    }
    ++records->cursor;
    return true;
}

bool db_first_row(RecordSet* records) {
    if (!records) {
        return false;
    }
    records->cursor = 0;
    return true;
}

bool db_read_field(const RecordSet* records, int column, std::string& value) {
    std::string_view bytes;
    bool is_null = false;
    if (!raw_field(records, column, bytes, is_null)) {
        return false;
    }
    value = from_gbk(bytes);
    return true;
}

bool db_read_field(const RecordSet* records, int column, int& value) {
    std::string_view bytes;
    bool is_null = false;
    if (!raw_field(records, column, bytes, is_null)) {
        return false;
    }
    value = text_to_int(bytes);
    return true;
}

bool db_read_field(const RecordSet* records, int column, float& value) {
    std::string_view bytes;
    bool is_null = false;
    if (!raw_field(records, column, bytes, is_null)) {
        return false;
    }
    value = static_cast<float>(text_to_number(bytes));
    return true;
}

bool db_read_field(const RecordSet* records, std::string_view column, std::string& value) {
    return records && db_read_field(records, column_by_name(records, column), value);
}

bool db_read_field(const RecordSet* records, std::string_view column, int& value) {
    return records && db_read_field(records, column_by_name(records, column), value);
}

bool db_read_field(const RecordSet* records, std::string_view column, float& value) {
    return records && db_read_field(records, column_by_name(records, column), value);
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
    if (!db_execute(connection, statement)) {
        return nullptr;
    }
    return db_store_result(connection);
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
    if (!connection || !connection->mysql ||
        !append_escaped(connection->mysql, to_gbk(text), escaped)) {
        // Never sent: a statement on no connection fails before it leaves.
        return escape_for_literal(text);
    }
    return from_gbk(escaped);
}

void db_set_statement_observer(std::function<void(std::string_view)> observer) {
    std::lock_guard lock(observer_mutex);
    statement_observer = std::move(observer);
    observer_set.store(static_cast<bool>(statement_observer), std::memory_order_release);
}

int db_column_index(const RecordSet* records, std::string_view column) {
    return records ? column_by_name(records, column) : -1;
}

bool db_field_bytes(const RecordSet* records, int64_t row, int column, std::string_view& gbk,
                    bool& is_null) {
    return row >= 0 && field_of_row(records, static_cast<size_t>(row), column, gbk, is_null);
}

bool DbRowFields::field(int column, std::string_view& gbk, bool& is_null) const {
    if (column < 0 || column >= columns_) {
        return false;
    }
    const char* data = row_[column];
    is_null = data == nullptr;
    gbk = is_null ? std::string_view() : std::string_view(data, lengths_[column]);
    return true;
}

bool db_for_each_row(RecordSet* records, const std::function<bool(const DbRowFields&)>& visit) {
    if (!records) {
        return false;
    }
    const int columns = static_cast<int>(records->column_names.size());
    mysql_data_seek(records->result, 0);
    while (MYSQL_ROW row = mysql_fetch_row(records->result)) {
        if (!visit(DbRowFields(row, mysql_fetch_lengths(records->result), columns))) {
            return false;
        }
    }
    return true;
}
