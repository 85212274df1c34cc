/*
 * Helpers that reach the test services' MariaDB databases and arrange or inspect server state for
 * tests. Connections come from the deployment settings. Environment variables exported by the test
 * script locate the server's control script, state, socket and admin account. Failures are
 * reported through gtest: EXPECT and ADD_FAILURE let the test go on, while ASSERT returns from the
 * helper at once.
 */
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <cstdlib>

#include "core/deploy_settings.h"
#include "db/db_accounts.h"

namespace {

void require_services() {
    // Only the presence of the port variable is checked, and the failure is non-fatal, so the open
    // attempt that follows still runs and reports its own failure.
    if (!std::getenv("XINGHE_DB_PORT")) {
        ADD_FAILURE() << "the test services are not running: run scripts/test";
    }
}

}  // namespace

DbConnectionOwner connect_payments_db() {
    require_services();
    DbConnectionOwner db(open_payments_db(load_deploy_settings()));
    EXPECT_NE(db, nullptr) << "PaymentsDb of the test services not reachable";
    return db;
}

DbConnectionOwner connect_mall_db() {
    require_services();
    DbConnectionOwner db(open_mall_db(load_deploy_settings()));
    EXPECT_NE(db, nullptr) << "MallDb of the test services not reachable";
    return db;
}

std::string unique_id(std::string_view prefix) {
    static std::atomic<int> counter{0};
    // Process id plus a per-process counter: prefix S in process 4321 gives S4321x1, then S4321x2,
    // so parallel processes and repeated calls do not collide.
    return std::string(prefix) + std::to_string(::getpid()) + "x" + std::to_string(++counter);
}

void services_db(const char* action) {
    const char* script = std::getenv("XINGHE_TEST_SERVICES_DB");
    const char* state = std::getenv("XINGHE_TEST_SERVICES");
    ASSERT_TRUE(script && state) << "start the services first";
    const std::string command = std::string(script) + " " + action + " " + state;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::shared_ptr<DbConnection> lend(DbConnection* db) {
    // The deleter does nothing, so dropping the last shared_ptr leaves the connection to its real
    // owner.
    return std::shared_ptr<DbConnection>(db, [](DbConnection*) {});
}

void run_sql(DbConnection* db, std::string_view statement) {
    EXPECT_TRUE(db_execute(db, statement)) << "refused: " << statement;
}

void lock_tables(DbConnection* db, const std::string& what) {
    // Each LOCK TABLES attempt then gives up after one second instead of queuing at length; the
    // loop below retries every 50 ms until a minute has passed.
    run_sql(db, "SET SESSION lock_wait_timeout = 1");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!db_execute(db, "LOCK TABLES " + what)) {
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << "refused: LOCK TABLES " << what;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reached only once the lock is held, putting the session's timeout back for the statements
    // the test runs next.
    run_sql(db, "SET SESSION lock_wait_timeout = DEFAULT");
}

std::string query_text(DbConnection* db, std::string_view statement) {
    std::string value;
    EXPECT_TRUE(db_execute(db, statement)) << "refused: " << statement;
    RecordSetOwner records(db_store_result(db));
    db_read_field(records.get(), 0, value);
    return value;
}

std::string connection_id(DbConnection* db) {
    return query_text(db, "SELECT CONNECTION_ID()");
}

void run_admin_sql(const std::string& statements) {
    const char* socket = std::getenv("XINGHE_TEST_DB_SOCKET");
    const char* admin = std::getenv("XINGHE_TEST_DB_ADMIN");
    ASSERT_TRUE(socket && admin) << "start the services first";
    // The statements go through a temporary file named with unique_id, so parallel processes do
    // not overwrite each other's; the appended semicolon ends the last statement.
    const std::string file = testing::TempDir() + "admin_" + unique_id("sql") + ".sql";
    {
        std::ofstream out(file, std::ios::binary);
        out << statements << ";\n";
    }
    // --no-defaults keeps option files from changing how the client connects; it reaches the
    // server over the socket as the admin account.
    const std::string command = std::string("mariadb --no-defaults --socket='") + socket +
                                "' -u '" + admin + "' < '" + file + "'";
    const int status = std::system(command.c_str());
    // The file is removed before the status is checked, since a failed ASSERT_EQ returns at once.
    std::remove(file.c_str());
    ASSERT_EQ(status, 0) << statements;
}

std::string session_waiting_for_lock(DbConnection* watcher, std::string_view fragment) {
    // The fragment is quoted for SQL and wrapped in % so it matches anywhere in the running
    // statement's text; the watcher's own connection is excluded, and the lowest matching id wins.
    const std::string statement =
        "SELECT ID FROM information_schema.PROCESSLIST WHERE STATE LIKE '%lock%' AND INFO LIKE "
        "'%" + db_quote(watcher, fragment) +
        "%' AND ID <> CONNECTION_ID() AND COMMAND <> 'Killed' ORDER BY ID LIMIT 1";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms; a session that starts waiting after ten seconds is not seen.
    while (std::chrono::steady_clock::now() < until) {
        if (std::string id = query_text(watcher, statement); !id.empty()) {
            return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}
