#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

// The test services' databases, reached with the client's own accounts
// through the deployment settings that scripts/test exports.

DbConnectionOwner connect_payments_db();
DbConnectionOwner connect_mall_db();

// An id no other test process uses at the same time (tests run in parallel
// against one server), starting with prefix.
std::string unique_id(std::string_view prefix);

// Runs a statement that a test's arrangement needs; the test fails when the
// server refuses it.
void run_sql(DbConnection* db, std::string_view statement);

// LOCK TABLES what ("qtx_shop_paylog WRITE"). The request waits a second
// at a time, tried again for up to a minute: a lock request waiting in the
// queue holds back every later statement on the table, also those of another
// test program that must go on before the lock can be granted.
void lock_tables(DbConnection* db, const std::string& what);

// Records every statement sent while it lives (tests compare them with the
// statements the screens should send).
class StatementLog {
public:
    StatementLog() {
        db_set_statement_observer([this](std::string_view s) {
            std::lock_guard lock(mutex_);
            sent.emplace_back(s);
        });
    }
    ~StatementLog() { db_set_statement_observer({}); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // Read only where no other thread sends statements; else copied().
    std::vector<std::string> sent;

    // The statements sent so far, taken under the lock that a pool thread
    // appends under.
    std::vector<std::string> copied() const {
        std::lock_guard lock(mutex_);
        return sent;
    }

private:
    mutable std::mutex mutex_;
};

// Stops, starts or restarts the test MariaDB server on its data folder and
// port ("stop", "start", "restart"): for the tests of lost connections,
// which run alone.
void services_db(const char* action);

// A connection for a Session that uses it without closing it (the test
// keeps owning it).
std::shared_ptr<DbConnection> lend(DbConnection* db);

// The first column of the first row of a query, as text ("" when none).
std::string query_text(DbConnection* db, std::string_view statement);

// The server's id of the connection's session (the target of KILL).
std::string connection_id(DbConnection* db);

// Runs statements as the test server's administrator, over its socket with
// the mariadb client (accounts and grants that the client's own accounts
// cannot change); the test fails when they are refused.
void run_admin_sql(const std::string& statements);

// Waits, at most ten seconds, until a session of the watcher's account runs
// a statement that holds fragment (a text of the test's own, such as a
// unique id, so that no other test's session is meant) and waits for a lock
// that another session holds; its id, or empty text when none ever does.
// A session already killed is passed over: it stays listed for a while.
std::string session_waiting_for_lock(DbConnection* watcher, std::string_view fragment);
