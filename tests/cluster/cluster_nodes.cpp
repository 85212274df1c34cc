/*
 * Test helpers for a three-node wsrep database cluster. They read the node addresses from the
 * environment and run administrator SQL on a node over its Unix socket through the mariadb
 * command-line client. Through a services script they also kill, start and wait for nodes.
 * ClusterNodes records in two flag arrays, indexed 1 to 3, which nodes a test killed or cut off,
 * and its destructor undoes exactly those. Failures are reported through gtest assertions, so the
 * helpers must run inside a test.
 */
#include "cluster/cluster_nodes.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/test_database.h"

namespace {

// scripts/services/db <action> <node> <state>
void services_node(const char* action, int node) {
    const char* script = std::getenv("XINGHE_TEST_SERVICES_DB");
    const char* state = std::getenv("XINGHE_TEST_SERVICES");
    // An ASSERT in a void helper returns only from this helper, so the caller keeps running after
    // a failure.
    ASSERT_TRUE(script && state) << "start the services first";
    const std::string command =
        std::string(script) + " " + action + " " + std::to_string(node) + " " + state;
    // A non-zero exit status from the script fails the test, and the full command line is shown.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string node_socket(int node) {
    const char* dir = std::getenv("XINGHE_TEST_CLUSTER_DIR");
    // Each node has its own socket under the cluster directory: node 2 is <dir>/node2/mysqld.sock.
    return std::string(dir ? dir : "") + "/node" + std::to_string(node) + "/mysqld.sock";
}

// The node's own view: out of the primary component until it rejoins.
bool node_in_cluster(int node) {
    // -N -B prints the status row as a tab-separated name and value with no header. cut keeps the
    // value, and grep -qx succeeds only on exactly "Primary", so a node that cannot be reached
    // counts as out.
    const std::string command = "mariadb --no-defaults -N -B --socket='" + node_socket(node) +
                                "' -e \"SHOW STATUS LIKE 'wsrep_cluster_status'\" 2>/dev/null "
                                "| cut -f2 | grep -qx Primary";
    return std::system(command.c_str()) == 0;
}

}  // namespace

std::vector<DbHostPort> cluster_nodes() {
    const char* hosts = std::getenv("XINGHE_DB_HOST");
    const char* nodes = std::getenv("XINGHE_TEST_CLUSTER_NODES");
    if (!hosts || !nodes) {
        ADD_FAILURE() << "the test cluster is not running: run scripts/test --cluster";
        return {};
    }
    // Entries without a port get 3306. A list that does not parse yields an empty vector here
    // rather than a failure.
    return parse_db_host_list(hosts, 3306).value_or(std::vector<DbHostPort>{});
}

std::string cluster_node_text(int node) {
    const std::vector<DbHostPort> nodes = cluster_nodes();
    // Nodes are 1-based, so node 0 or any node past the list's size fails the test and yields an
    // empty string.
    if (node < 1 || static_cast<size_t>(node) > nodes.size()) {
        ADD_FAILURE() << "no node " << node;
        return {};
    }
    return db_host_port_text(nodes[static_cast<size_t>(node) - 1]);
}

int session_node(DbConnection* db) {
    std::string name;
    if (db_execute(db, "SELECT @@wsrep_node_name")) {
        RecordSetOwner records(db_store_result(db));
        db_read_field(records.get(), 0, name);
    }
    // The text after the four-letter "node" prefix gives the number ("node2" gives 2); an empty
    // name from a failed query, or any other form, gives 0.
    return name.starts_with("node") ? std::atoi(name.c_str() + 4) : 0;
}

void run_node_admin_sql(int node, const std::string& statements) {
    // The statements are fed to the client from a file rather than placed on the command line, so
    // their quotes need no shell escaping; unique_id keeps each call's file name distinct.
    const std::string file = testing::TempDir() + "node_admin_" + unique_id("sql") + ".sql";
    {
        // The inner block closes the stream, so the file is written out before the client reads
        // it.
        std::ofstream out(file, std::ios::binary);
        // The trailing ";" ends the last statement, so callers pass their statements without one.
        out << statements << ";\n";
    }
    const std::string command =
        "mariadb --no-defaults --socket='" + node_socket(node) + "' < '" + file + "'";
    const int status = std::system(command.c_str());
    // The file is removed before the assertion, because a failed ASSERT returns from the function
    // at once.
    std::remove(file.c_str());
    ASSERT_EQ(status, 0) << statements;
}

void ClusterNodes::kill_node(int node) {
    // The flag is set before the script runs, so the destructor restarts the node even if the kill
    // assertion fails; at() throws for an index past 3.
    killed_.at(static_cast<size_t>(node)) = true;
    services_node("kill", node);
}

void ClusterNodes::cut_off_node(int node) {
    cut_off_.at(static_cast<size_t>(node)) = true;
    // gmcast.isolate=1 makes the node drop its links to the other nodes.
    run_node_admin_sql(node, "SET GLOBAL wsrep_provider_options = 'gmcast.isolate=1'");
    // The node notices that it is alone once the others' time-out has passed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 100 ms for at most 20 s; the check after the loop fails the test if the node
    // still reports Primary.
    while (node_in_cluster(node) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(node_in_cluster(node)) << "node " << node << " still in the cluster";
}

ClusterNodes::~ClusterNodes() {
    // Nodes 1 to 3 use array slots 1 to 3, and slot 0 stays unused.
    for (int node = 1; node <= 3; ++node) {
        if (killed_.at(static_cast<size_t>(node))) {
            services_node("start", node);
        }
        if (cut_off_.at(static_cast<size_t>(node))) {
            // The node is un-isolated first and then waited for, so the next test finds it synced
            // with the others.
            run_node_admin_sql(node, "SET GLOBAL wsrep_provider_options = 'gmcast.isolate=0'");
            services_node("wait", node);
        }
    }
}
